/*
 * Supplies the do-nothing behaviour of a handler, so that a derived class overrides only the
 * operations it cares about. The event defaults return a default-constructed result, code 0 with
 * an empty handler, which leaves the event to whoever is asked next.
 */
#include "libgui/toolui/InteractionHandler.h"

namespace fc {

InteractionHandler::~InteractionHandler() = default;

InteractionResult InteractionHandler::OnMouseDown(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseDrag(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseUp(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseMove(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseHeld(const MouseEvent&)
{
    return InteractionResult();
}

// A handler that wants the three double-click operations called as such must override this too.
bool InteractionHandler::WantsDoubleClick()
{
    return false;
}

InteractionResult InteractionHandler::OnMouseDoubleClick(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseDoubleClickDrag(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseDoubleClickUp(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseWheel(const SlideEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnKeyEvent(const KeyEvent&)
{
    return InteractionResult();
}

// Goes together with the two drawing operations below: overriding those alone has no effect while
// this answers false.
bool InteractionHandler::WantsCaptureRender()
{
    return false;
}

void InteractionHandler::RenderCapture(Renderer*) {}

void InteractionHandler::RenderCaptureOnTop(Renderer*) {}

}  // namespace fc
