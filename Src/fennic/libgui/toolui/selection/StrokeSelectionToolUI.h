#pragma once
// The tool UI of the stroke selection tool: a left drag over the target
// records a stroke (one sample per event that hits the surface), the cursor
// over the surface moves the brush footprint, and
//
//   wheel, ] and [   brush size x 1.1 or / 1.1
//   Left, Right      the renderer's display mode back or on (0, 1, 2)
//   -                the band laid out as rigidly as possible, or not
//   =                the region as a union of discs, or back to the band
//   C                the stroke snapped onto nearby creases, shown over the
//                    crease guide (display mode 3); while that mode shows,
//                    every finished stroke is snapped too
//   P                the working stroke's polyline shown or hidden
//   U                the geodesic error report, then display mode 2
//
// Presses and drags off the target, and other buttons, are left to the view.
// UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class StrokeSelectionTool;
class StrokeSelectionToolRenderer;

class StrokeSelectionToolUI : public ToolUI
{
public:
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    bool WantsDoubleClick() override { return true; }
    InteractionResult OnMouseDoubleClick(const MouseEvent& event) override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the tool as a stroke selection tool ("m_pTool" when it is not one).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;

    int GetStrokeState() const { return m_nStrokeState; }

private:
    /// Passes a hit of the event's pixel ray on the target to BeginStroke.
    bool HitAndMoveCursor(const MouseEvent& event);
    std::shared_ptr<StrokeSelectionToolRenderer> Renderer() const;

    std::shared_ptr<StrokeSelectionTool> m_pTool;
    int m_nStrokeState = 0;
};

}  // namespace fc
