#pragma once
// The settings interface of the stamp tool, reached by a dynamic cast of the
// active tool: the stamp's size (its radius in scene units), the frame it is
// pressed in, and a second value no tool offers yet. Panels and the size
// gizmo read it and listen to the change signal.

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class IStamp
{
public:
    /// Emitted after every change of the stamp size.
    typedef xgm::Signal<> StampChangedSignal;

    virtual ~IStamp() = default;

    /// "StampToolConfiguration": the parameter group of the stamp's options.
    static const char* GetParameterGroupName() { return "StampToolConfiguration"; }
    /// The key of the dimension-snapping switch.
    static constexpr const char* kSnapDimension = "snapDimension";

    virtual bool IsStampAvailable() = 0;
    virtual bool HasStampSize() = 0;
    virtual float GetStampSize() = 0;
    virtual void SetStampSize(float fSize) = 0;
    virtual bool HasStampValue() = 0;
    virtual float GetStampValue() = 0;
    virtual void SetStampValue(float fValue) = 0;
    virtual bool HasStampOrigin() = 0;
    virtual Wm4::Vector3f GetStampOrigin() = 0;
    virtual bool HasStampFrame() = 0;
    virtual xgm::Frame3f GetStampFrame() = 0;
    /// Nothing here.
    virtual void NotifyPotentialStateCheckpoint() {}
    /// Nothing here.
    virtual void ResetToDefaults() {}

    StampChangedSignal& GetStampChangedSignal() { return m_StampChangedSignal; }

protected:
    StampChangedSignal m_StampChangedSignal;
};

}  // namespace fc
