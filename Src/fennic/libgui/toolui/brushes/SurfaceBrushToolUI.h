#pragma once
// The tool UI of the surface brush: pointer, wheel and most keys go straight
// to the tool, which handles its own strokes; the UI adds the keys that
// switch the brush options and pick the paint colour from the mesh:
//
//   ]  / [      brush size x 1.1 / / 1.1
//   R, r        toggle "enableRefinement"
//   S           toggle symmetry (a lower-case s goes to the tool)
//   B, b        toggle "holdBoundary"
//   G, g        toggle "preserveGroups"
//   E, e        toggle "restrictToGroup"
//   P, p        take the mesh colour under the brush as the paint colour
//
// Every other key goes to the tool, whose answer is returned.
//
// While the custom symmetry plane is edited nothing reaches the tool: the
// plane's gizmo and a click on a pivot move the plane, and upper-case A ends
// the editing (SculptBrushToolUI, as in the volume brush UI).

#include "libgui/toolui/brushes/SculptBrushToolUI.h"

namespace fc {

class SurfaceBrushTool;

class SurfaceBrushToolUI : public SculptBrushToolUI
{
public:
    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the tool as a surface brush (another kind of tool is reported
    /// and the UI then passes nothing on).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;

    const std::shared_ptr<SurfaceBrushTool>& GetBoundTool() const { return m_pTool; }

private:
    // The pointer, the wheel and the other keys go to the tool (SculptBrushToolUI).
    InteractionResult OnBrushKeyEvent(const KeyEvent& event) override;
    void PickColor();

    std::shared_ptr<SurfaceBrushTool> m_pTool;
};

}  // namespace fc
