/*
 * Supplies empty defaults for the two optional draw passes and the capture answer for drags.
 */
#include "libgui/widgets/Widget.h"

#include "SceneGraph/Camera.h"

namespace fc {

Widget::Widget() = default;

Widget::~Widget() = default;

void Widget::RenderOverlay(Renderer*) {}

void Widget::RenderOnTop(Renderer*) {}

InteractionResult Widget::CaptureSelf()
{
    // A shared_ptr must already own the widget, so this cannot run in a constructor. The weak
    // reference does not prolong its life.
    return InteractionResult::MakeCapture(std::weak_ptr<InteractionHandler>(shared_from_this()));
}

}  // namespace fc
