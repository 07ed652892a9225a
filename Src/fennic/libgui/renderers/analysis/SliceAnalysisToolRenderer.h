#pragma once
// Draws the slice analysis tool's target with its faces coloured by slice
// component (SA_OverhangObjectSource) and, over it, the contours the
// analysis found too small (yellow) or too narrow (orange), 4 pixels wide.
// The analysis is brought up to date at the start of each frame (behind the
// progress window when it has to run); the contours are recorded in one
// display list, recorded again only when the features' version changes.
//
// While the tool is active the scene shows vertex colours with the source
// installed; when it ends the colour mode in force when the renderer was
// made comes back and the source is dropped (the tool puts the vertex
// colours back itself). UI thread, with the view's GL context current.

#include <cstdint>
#include <memory>

#include "base/Signal.h"
#include "geometry/GeometryBuffer.h"
#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class MeshSORenderer;
class SliceAnalysisTool;

class SliceAnalysisToolRenderer : public ToolRenderer
{
public:
    /// The registered prototype: no tool.
    SliceAnalysisToolRenderer();
    SliceAnalysisToolRenderer(const std::shared_ptr<SliceAnalysisTool>& pTool,
                              const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~SliceAnalysisToolRenderer() override;

    /// A failed precondition is reported ("pTool", "pSORen", "pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;

    void OnToolChanged();

    int GetSavedColorMode() const { return m_nSavedColorMode; }
    uint32_t GetContourList() const { return m_nContourList; }
    int GetContourListVersion() const { return m_nContourListVersion; }
    /// How often the contours were recorded.
    int GetContourRecordCount() const { return m_nRecordCount; }
    const xgm::GeometryBuffer& GetContourBuffer() const { return m_ContourBuffer; }

private:
    std::shared_ptr<SliceAnalysisTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    int m_nSavedColorMode = 0;
    xgm::GeometryBuffer m_ContourBuffer;
    uint32_t m_nContourList = 0;
    int m_nContourListVersion = 0;
    int m_nColoredSlicesVersion = 0;
    int m_nRecordCount = 0;
    bool m_bSourceInstalled = false;
    xgm::ScopedSignalConnection m_ChangeConnection;
    xgm::ScopedSignalConnection m_ActivationConnection;
};

}  // namespace fc
