#pragma once
// What receivers of view input answer, and the handlers that capture input.
//
// A receiver (a tool UI, a widget, the view's own pivot gesture) answers each
// pointer, wheel or key record with an InteractionResult: not handled, handled,
// or handled and capture. A capture names the InteractionHandler that gets
// every drag and the release of the press it answered, and the view's repeat
// ticks while the button is held, without the tool stack being asked.

#include <memory>

namespace fc {

class InteractionHandler;
class MouseEvent;
class Renderer;

struct InteractionResult
{
    enum Code
    {
        NotHandled = 0,
        Handled = 1,
        Capture = 2
    };

    InteractionResult() = default;
    explicit InteractionResult(int nCode) : nCode(nCode) {}
    InteractionResult(int nCode, std::weak_ptr<InteractionHandler> pHandler)
        : nCode(nCode), pHandler(std::move(pHandler))
    {
    }

    int nCode = NotHandled;
    /// The capturing handler (code 2).
    std::weak_ptr<InteractionHandler> pHandler;
};

class InteractionHandler : public std::enable_shared_from_this<InteractionHandler>
{
public:
    virtual ~InteractionHandler();

    /// Set by the view while this handler holds the capture.
    bool m_bCaptured = false;

    virtual InteractionResult OnMouseDrag(const MouseEvent& event);
    virtual InteractionResult OnMouseUp(const MouseEvent& event);
    /// Each repeat tick while the button is held and this handler captures.
    virtual InteractionResult OnMouseHeld(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClickDrag(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClickUp(const MouseEvent& event);

    /// Whether the view calls DrawOverlay and DrawOnTop while this handler
    /// captures; false in the base.
    virtual bool WantsToDraw();
    virtual void DrawOverlay(Renderer* pRenderer);
    virtual void DrawOnTop(Renderer* pRenderer);
};

}  // namespace fc
