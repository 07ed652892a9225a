#pragma once
// Draws an active Grow Hair tool. The overlay draws the hair: with
// "showTubes" grey lit tubes whose radii are "baseRadius" and "tipRadius"
// times the patch's tube unit, else 4-pixel lines that the patch shades per
// hair. While the UI is in length-brush mode it applies a pending brush
// stroke (so a stroke acts at most once per drawn frame) and draws the brush
// as a translucent sphere at the last surface point under the cursor: green,
// red while growing, fainter during a stroke. The sphere is one display list
// per process. The target itself is drawn by the scene. UI thread only.
// The first 3D pass narrows the target renderer to the patch's triangles (an
// edit region that keeps them in its buffers, highlighted), so that its
// buffers follow the changes there; the region ends when the tool reports a
// state change while inactive.

#include <memory>

#include "base/BitSet.h"
#include "base/Signal.h"
#include "libgui/renderers/ToolRenderer.h"
#include "sg/BufferROI.h"

namespace fc {

class HairTool;
class HairToolUI;
class MeshSORenderer;

class HairToolRenderer : public ToolRenderer
{
public:
    /// A prototype (no tool).
    HairToolRenderer();
    HairToolRenderer(const std::shared_ptr<HairTool>& pTool, const std::shared_ptr<MeshSORenderer>& pTargetRenderer);
    ~HairToolRenderer() override;

    /// A renderer over the target's mesh renderer. Reported and none: a tool
    /// of another kind ("pTool"), a target without a renderer ("pSORen") or
    /// with one that is no mesh renderer ("pMeshSORen").
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    void Render(Renderer* pRenderer) override;
    /// The hair, then the brush.
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;

    /// The brush sphere of the UI (nothing outside length-brush mode).
    static void DrawBrush(HairToolUI& ui);

    /// Ends the target's edit region when the tool is no longer active.
    void OnToolStateChanged(const std::shared_ptr<Tool>& pTool);
    /// The target renderer's edit region has been set by this renderer.
    bool IsEditROIActive() const { return m_bEditROIActive; }

private:
    void BeginEditRegion();

    std::shared_ptr<HairTool> m_pTool;
    std::shared_ptr<MeshSORenderer> m_pTargetRenderer;
    bool m_bEditROIActive = false;
    // The region's triangles and record, alive while the region is in force.
    xgm::BitSet m_EditTriangles;
    BufferROI m_EditROI;
    xgm::ScopedSignalConnection m_StateConnection;
};

}  // namespace fc
