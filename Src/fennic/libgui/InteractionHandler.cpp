/*
 * Gives capturing handlers their default behaviour: pointer events answer NotHandled and both draw
 * hooks do nothing, so a subclass overrides only what it needs.
 */
#include "libgui/InteractionHandler.h"

namespace fc {

InteractionHandler::~InteractionHandler() = default;

InteractionResult InteractionHandler::OnMouseDrag(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseUp(const MouseEvent&)
{
    return InteractionResult();
}

InteractionResult InteractionHandler::OnMouseHeld(const MouseEvent&)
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

// A subclass that draws must override this as well as the draw hooks.
bool InteractionHandler::WantsToDraw()
{
    return false;
}

void InteractionHandler::DrawOverlay(Renderer*) {}

void InteractionHandler::DrawOnTop(Renderer*) {}

}  // namespace fc
