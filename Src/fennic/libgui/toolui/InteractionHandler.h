#pragma once
// What receivers of view input answer, and the interface they implement.
//
// Everything that takes pointer, wheel or key input in the 3D view is an
// InteractionHandler: tool UIs, widgets, the widget set of a tool UI, tools
// that handle their own input and short-lived handlers of the view. Each event
// operation answers with an InteractionResult: not handled (0), handled (1),
// or handled and capture (2). A capture names the handler that then gets every
// drag, the view's hold ticks and the release of the gesture straight from the
// view, without the chain of tool UIs and widgets being asked again. A
// container (the widget set, a tool UI) returns the answer of its part
// unchanged, so a capture names the part, not the container.
//
// The view keeps only a weak reference to the capturing handler: a handler
// destroyed during its gesture simply loses the rest of it.
//
// The operations keep this order: press, drag, release, hover, hold,
// double-click query, double click, double-click drag and release, wheel, key,
// and the three capture-drawing operations. The bases answer "not handled",
// false, and draw nothing. Events are passed by reference and not kept beyond
// the call.

#include <memory>

namespace fc {

class InteractionHandler;
struct KeyEvent;
class MouseEvent;
class Renderer;
class SlideEvent;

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

    /// {2, the handler}: the answer of a handler that takes the rest of the
    /// gesture (a handler capturing for itself passes a weak reference to itself).
    static InteractionResult MakeCapture(std::weak_ptr<InteractionHandler> pHandler)
    {
        return InteractionResult(Capture, std::move(pHandler));
    }

    int nCode = NotHandled;
    /// The capturing handler (code 2); empty otherwise.
    std::weak_ptr<InteractionHandler> pHandler;
};

class InteractionHandler
{
public:
    virtual ~InteractionHandler();

    /// Set by the view exactly while it holds a live capture of this handler.
    bool m_bHasCapture = false;

    /// A button was pressed.
    virtual InteractionResult OnMouseDown(const MouseEvent& event);
    /// The pointer moved with a button held.
    virtual InteractionResult OnMouseDrag(const MouseEvent& event);
    /// The button was released.
    virtual InteractionResult OnMouseUp(const MouseEvent& event);
    /// The pointer moved with no button held.
    virtual InteractionResult OnMouseMove(const MouseEvent& event);
    /// Each repeat tick while the button is held; only to the capturing handler.
    virtual InteractionResult OnMouseHeld(const MouseEvent& event);
    /// Asked before a double click is delivered as one.
    virtual bool WantsDoubleClick();
    virtual InteractionResult OnMouseDoubleClick(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClickDrag(const MouseEvent& event);
    virtual InteractionResult OnMouseDoubleClickUp(const MouseEvent& event);
    /// One wheel step the camera did not use. Answering 2 is an error.
    virtual InteractionResult OnMouseWheel(const SlideEvent& event);
    /// A key record of the view's key table. Answering 2 is an error.
    virtual InteractionResult OnKeyEvent(const KeyEvent& event);
    /// Asked every frame of the capturing handler: whether RenderCapture and
    /// RenderCaptureOnTop draw.
    virtual bool WantsCaptureRender();
    /// After the scene's overlay pass.
    virtual void RenderCapture(Renderer* pRenderer);
    /// After the depth clear and the scene's on-top pass.
    virtual void RenderCaptureOnTop(Renderer* pRenderer);
};

}  // namespace fc
