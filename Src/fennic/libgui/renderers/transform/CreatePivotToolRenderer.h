#pragma once
// Draws an active create-pivot tool: its target objects (with the symmetry
// plane marked on them while the tool is symmetric) in the 3D pass, and after
// the depth clear a pivot gizmo at the preview frame, highlighted and linked
// or free as the tool's "Link To Target" says, plus a plain one at the
// mirrored frame while symmetric. The preview is a pivot of the renderer's
// own that never joins the scene. The whole frame is redrawn while the tool
// is active. UI thread only.

#include <memory>
#include <vector>

#include "libgui/renderers/ToolRenderer.h"

namespace fc {

class CreatePivotTool;
class PivotSO;
class PivotSORenderer;
class SORenderer;

class CreatePivotToolRenderer : public ToolRenderer
{
public:
    typedef std::vector<std::shared_ptr<SORenderer>> SORendererList;

    /// A prototype (no tool).
    CreatePivotToolRenderer();
    CreatePivotToolRenderer(const std::shared_ptr<CreatePivotTool>& pTool, const SORendererList& vTargetRenderers);
    ~CreatePivotToolRenderer() override;

    /// A renderer for a create-pivot tool with the scene renderer's renderers
    /// of its targets ("pTool" reported for another tool, "pSORen" for a
    /// target without a renderer).
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                const std::shared_ptr<SceneRenderer>& pSceneRenderer) override;
    /// The targets, with the symmetry plane while the tool is symmetric.
    void Render(Renderer* pRenderer) override;
    /// The preview gizmos.
    void RenderOnTop(Renderer* pRenderer) override;
    /// False: the preview follows the pointer.
    bool CanReuseLastFrame() override;

    const std::shared_ptr<PivotSO>& GetPreviewPivot() const { return m_pPreviewPivot; }

private:
    std::shared_ptr<CreatePivotTool> m_pTool;
    SORendererList m_vTargetRenderers;
    std::shared_ptr<PivotSO> m_pPreviewPivot;
    std::shared_ptr<PivotSORenderer> m_pPreviewPivotRenderer;
};

}  // namespace fc
