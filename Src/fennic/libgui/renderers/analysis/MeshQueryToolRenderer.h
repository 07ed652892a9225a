#pragma once
// Draws the mesh query tool's target painted by the tool's colour mode and
// marks the queried triangle (orange), the nearest vertex (green) and the
// nearest point on the nearest edge (blue).
//
// While the tool is active the target's vertex colours are overwritten by
// the map of modes 0, 1, 4 and 5, or a per-triangle source is installed for
// modes 2 and 3, and the global mesh colour mode is vertex colour. When the
// tool becomes inactive the mesh's own vertex colours (VertexColorBackup)
// and the global colour mode come back, and the override source is dropped.
// The map is rebuilt lazily in the render pass after any change signal of
// the tool. UI thread, inside the render loop.

#include <memory>

#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libgui/renderers/analysis/VertexColorBackup.h"

namespace fc {

class MeshQueryTool;
class MeshSORenderer;

class MeshQueryToolRenderer : public ToolRenderer
{
public:
    /// The registered prototype: no tool.
    MeshQueryToolRenderer();
    MeshQueryToolRenderer(const std::shared_ptr<MeshQueryTool>& pTool,
                          const std::shared_ptr<MeshSORenderer>& pMeshSORenderer);
    ~MeshQueryToolRenderer() override;

    /// A failed precondition is reported ("pTool", "pSORen", "pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    /// Nothing.
    void RenderOnTop(Renderer* pRenderer) override;

    /// Applies the map of the tool's colour mode when it or the tool changed.
    void UpdateColorMap();
    void OnToolActivationChanged(const std::shared_ptr<Tool>& pTool);
    void OnToolChanged() { m_bColorsDirty = true; }

    int GetSavedColorMode() const { return m_nSavedColorMode; }
    int GetAppliedColorMode() const { return m_nAppliedColorMode; }
    const VertexColorBackup& GetColorBackup() const { return m_ColorBackup; }

private:
    void ApplyVertexColors(int nMode);

    std::shared_ptr<MeshQueryTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pMeshSORenderer;
    int m_nSavedColorMode = 0;
    int m_nAppliedColorMode = -1;
    bool m_bColorsDirty = false;
    bool m_bActive = false;
    VertexColorBackup m_ColorBackup;
    xgm::ScopedSignalConnection m_ActivationConnection;
    xgm::ScopedSignalConnection m_ChangeConnection;
};

}  // namespace fc
