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

#include "libgui/toolui/ToolUI.h"

namespace fc {

class SurfaceBrushTool;

class SurfaceBrushToolUI : public ToolUI
{
public:
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    InteractionResult OnMouseHeld(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the tool as a surface brush (another kind of tool is reported
    /// and the UI then passes nothing on).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;

private:
    void ToggleParameter(const char* pName);
    void PickColor();

    std::shared_ptr<SurfaceBrushTool> m_pTool;
};

}  // namespace fc
