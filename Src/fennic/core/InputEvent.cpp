/*
 * Returns input records to their idle state; the derived Reset methods first run InputEvent::Reset
 * for the shared modifiers and held time, then clear their own fields.
 */
#include "core/InputEvent.h"

namespace fc {

void InputEvent::Reset()
{
    bCtrl = false;
    bAlt = false;
    bShift = false;
    fHeldTime = 0.0f;
}

MouseEvent::MouseEvent(float x, float y) : vPosition(x, y), vPrevPosition(x, y) {}

void MouseEvent::Reset()
{
    InputEvent::Reset();
    bLeft = false;
    bRight = false;
    bMiddle = false;
    bDragCtrl = false;
    bDragAlt = false;
    bDragShift = false;
    bRayValid = false;
    fPressure = 1.0f;
}

void SlideEvent::Reset()
{
    InputEvent::Reset();
    fAmount = 0.0f;
}

}  // namespace fc
