#pragma once
// The settings interface of tools that fill a hole with a generated surface
// (the part-making tool), reached by a dynamic cast of the active tool: the
// fill type (0 COILS, 1 RotInvCoord, 2 Membrane), the bulge angle in degrees
// and the scale of the fill.
//
// The tool keeps the fill as a fill mode (ModeOfFillType) and the bulge in
// radians; it converts at its setters and getters. Setters do nothing while
// the tool is not active or when the value is unchanged; otherwise they
// store it and emit the change signal, synchronously.
// OnInteractionCompleted ends an edit: the tool records it as one undo step.

#include "base/Signal.h"

namespace fc {

class IHoleFiller
{
public:
    /// Emitted after every change of a fill setting.
    typedef xgm::Signal<> HoleFillerChangedSignal;

    enum FillType
    {
        Coils = 0,
        RotInvCoord = 1,
        Membrane = 2
    };

    /// The fill mode of a fill type: 0, 1, 2 give the modes 0, 1, 3; any
    /// other type gives mode 0.
    static int ModeOfFillType(int nType)
    {
        switch (nType) {
        case RotInvCoord:
            return 1;
        case Membrane:
            return 3;
        default:
            return 0;
        }
    }
    /// The fill type of a fill mode: mode 1 gives 1, mode 3 gives 2, any
    /// other mode 0.
    static int FillTypeOfMode(int nMode)
    {
        switch (nMode) {
        case 1:
            return RotInvCoord;
        case 3:
            return Membrane;
        default:
            return Coils;
        }
    }

    virtual ~IHoleFiller() = default;

    virtual bool IsEnabled() { return true; }

    virtual bool SupportsFillType() { return false; }
    virtual int GetFillType() { return Coils; }
    virtual void SetFillType(int /*nType*/) {}
    virtual bool SupportsBulge() { return false; }
    /// Degrees.
    virtual float GetBulge() { return 0.0f; }
    virtual void SetBulge(float /*fDegrees*/) {}
    virtual bool SupportsScale() { return false; }
    virtual float GetScale() { return 0.0f; }
    virtual void SetScale(float /*fScale*/) {}

    virtual void OnInteractionCompleted() {}

    HoleFillerChangedSignal& GetHoleFillerChangedSignal() { return m_HoleFillerChangedSignal; }

protected:
    HoleFillerChangedSignal m_HoleFillerChangedSignal;
};

}  // namespace fc
