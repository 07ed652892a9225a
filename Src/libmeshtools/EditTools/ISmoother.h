#pragma once
// What a tool that smooths a region publishes to its panel and its user
// interface: the smoothing type, the smoothing strength, the scale of the
// hold on the inner vertices and the number of held rings inside the
// region's border, with a changed signal emitted on every change of them.
//
// The group's checkpoint and reset do nothing here; every implementer
// supplies the rest.

#include "base/Signal.h"

namespace fc {

class ISmoother
{
public:
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kSmoothType = "smoothType";
    static constexpr const char* kSmooth = "smooth";
    static constexpr const char* kScale = "scale";
    static constexpr const char* kConstraintRings = "constraintRings";

    virtual ~ISmoother() = default;

    virtual bool HasSmoothType() const = 0;
    virtual bool CanSetSmoothType() const = 0;
    virtual int GetSmoothType() const = 0;
    virtual void SetSmoothType(int nType) = 0;
    virtual bool SupportsSmooth() const = 0;
    virtual float GetSmooth() const = 0;
    virtual void SetSmooth(float fSmooth) = 0;
    virtual bool SupportsScale() const = 0;
    virtual float GetScale() const = 0;
    virtual void SetScale(float fScale) = 0;
    virtual bool SupportsConstraintRings() const = 0;
    virtual int GetConstraintRings() const = 0;
    virtual void SetConstraintRings(int nRings) = 0;
    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    /// Emitted on every change of the values above.
    xgm::Signal<> m_SmootherChangedSignal;
};

}  // namespace fc
