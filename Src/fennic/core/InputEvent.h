#pragma once
// The 3D view's own records of pointer, wheel and key input.
//
// The view does not hand Qt events to tools. It fills these small records and
// passes them by reference to the tool input handler, tool UIs, widgets and
// tools. A pointer record carries the modifier keys, the pressed button, the
// pen pressure, the position with the previous one, and the world-space ray
// through the position with the previous ray, so that every receiver can pick
// and drag without asking the camera. The records are plain values, copied
// field by field.

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

/// Modifier keys and how long the button has been held.
class InputEvent
{
public:
    InputEvent() = default;
    InputEvent(const InputEvent&) = default;
    InputEvent& operator=(const InputEvent&) = default;

    /// Modifiers cleared, held time 0.
    virtual void Reset();

    bool bCtrl = false;
    bool bAlt = false;
    bool bShift = false;
    /// Seconds the button has been held: 0 when it goes down, then 0.01 more
    /// every 10 ms of the view's repeat timer while input is captured.
    float fHeldTime = 0.0f;

protected:
    // Records are copied by value and never deleted through the base.
    ~InputEvent() = default;
};

/// One pointer event. At most one of left, right and middle is set, with
/// priority left, then right, then middle.
class MouseEvent final : public InputEvent
{
public:
    /// Everything cleared, pressure 1, position and previous position (0, 0),
    /// no ray.
    MouseEvent() = default;
    /// As above, with position and previous position both at the point.
    MouseEvent(float x, float y);
    MouseEvent(const MouseEvent&) = default;
    MouseEvent& operator=(const MouseEvent&) = default;
    ~MouseEvent() = default;

    /// Modifiers, held time, buttons, drag modifiers and ray valid cleared,
    /// pressure 1; positions and rays keep their values, so a receiver can
    /// still read where the pointer was.
    void Reset() override;

    bool bLeft = false;
    bool bRight = false;
    bool bMiddle = false;
    /// Modifiers held at the latest move or release while a button is down.
    bool bDragCtrl = false;
    bool bDragAlt = false;
    bool bDragShift = false;
    /// Pen pressure 0..1; 1 for the mouse.
    float fPressure = 1.0f;
    /// View pixels, y growing downwards (scene coordinates of the view).
    Wm4::Vector2f vPosition{0.0f, 0.0f};
    Wm4::Vector2f vPrevPosition{0.0f, 0.0f};
    Wm4::Vector3f vRayOrigin{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f vRayDirection{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f vPrevRayOrigin{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f vPrevRayDirection{0.0f, 0.0f, 0.0f};
    bool bRayValid = false;
};

/// One wheel notch: +1 for a turn away from the user, -1 otherwise.
class SlideEvent final : public InputEvent
{
public:
    explicit SlideEvent(float fAmount = 0.0f) : fAmount(fAmount) {}
    SlideEvent(const SlideEvent&) = default;
    SlideEvent& operator=(const SlideEvent&) = default;
    ~SlideEvent() = default;

    /// Modifiers cleared, held time 0, amount 0.
    void Reset() override;

    /// The amount of a Qt wheel delta: +1 for 1 or more, -1 otherwise.
    static float AmountOfDelta(int nDelta) { return nDelta >= 1 ? 1.0f : -1.0f; }

    float fAmount = 0.0f;
};

/// One key: a printable character (code 0) or one of the codes below
/// (character 0).
struct KeyEvent
{
    enum Code
    {
        NoCode = 0,
        LeftArrow = 1,
        RightArrow = 2,
        UpArrow = 3,
        DownArrow = 4,
        ShiftPressed = 5,
        ShiftReleased = 6,
        Delete = 7
    };

    /// Character ' ' and code 0.
    KeyEvent() = default;
    explicit KeyEvent(char c) : cCharacter(c), nCode(NoCode) {}
    explicit KeyEvent(int nKeyCode) : cCharacter(0), nCode(nKeyCode) {}

    char cCharacter = ' ';
    int nCode = NoCode;
};

}  // namespace fc
