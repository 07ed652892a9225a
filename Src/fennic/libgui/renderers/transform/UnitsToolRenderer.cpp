/*
 * Draws the line of a dimension in the making from two frame origins that are read from the tool's
 * active UI on each overlay pass, so no end point is stored here.
 */
#include "libgui/renderers/transform/UnitsToolRenderer.h"

#include "base/DebugAssert.h"
#include "platform/GLApi.h"
#include "tools/UnitsTool.h"
#include "libgui/toolui/transform/UnitsToolUI.h"

namespace fc {

UnitsToolRenderer::UnitsToolRenderer(const std::shared_ptr<UnitsTool>& pTool) : ToolRenderer(pTool) {}

UnitsToolRenderer::~UnitsToolRenderer() = default;

std::shared_ptr<ToolRenderer> UnitsToolRenderer::CreateForTool(const std::shared_ptr<Tool>& pTool,
                                                               const std::shared_ptr<SceneRenderer>&)
{
    const std::shared_ptr<UnitsTool> pUnits = std::dynamic_pointer_cast<UnitsTool>(pTool);
    if (pUnits == nullptr) {
        (lgASSERT)("Src/fennic/tools/UnitsToolRenderer", __LINE__, "pTool");
    }
    // After a failed cast this still makes a renderer, one with a null tool, so the caller does
    // not get null.
    return std::make_shared<UnitsToolRenderer>(pUnits);
}

void UnitsToolRenderer::RenderOverlay(Renderer*)
{
    const std::shared_ptr<UnitsToolUI> pUI = std::dynamic_pointer_cast<UnitsToolUI>(GetToolUI());
    if (pUI == nullptr || pUI->GetMode() != UnitsToolUI::MakingDimension) {
        return;
    }
    const Wm4::Vector3f a = pUI->GetStartFrame().GetOrigin();
    const Wm4::Vector3f b = pUI->GetCurrentFrame().GetOrigin();
    xgm::IGLApi& gl = xgm::GL();
    // The enable bit covers depth test and lighting and the current bit covers the colour, so the
    // one PopAttrib undoes all three changes.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_LIGHTING);
    gl.Color3f(0.83f, 0.07f, 0.07f);
    gl.Begin(GL_LINES);
    gl.Vertex3f(a[0], a[1], a[2]);
    gl.Vertex3f(b[0], b[1], b[2]);
    gl.End();
    gl.PopAttrib();
}

}  // namespace fc
