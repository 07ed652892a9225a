#pragma once
// The parameters of a stability analysis (group "IStabilityAnalysis"); the
// stability tool is the tool that has it. The property panel is chosen by it.
//
// The change signal fires whenever a stability parameter changes, before the
// tool updates; the mass-properties widget redraws from it.

#include "base/Signal.h"

namespace fc {

class IStabilityAnalysis
{
public:
    /// "IStabilityAnalysis": the parameter group.
    static const char* GetParameterGroupName() { return "IStabilityAnalysis"; }
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kContactTolerance = "contactTolerance";

    typedef xgm::Signal<> StabilityChangedSignal;

    virtual ~IStabilityAnalysis() = default;

    /// The "contactTolerance" parameter, in scene units.
    virtual float GetContactTolerance() const = 0;
    virtual void SetContactTolerance(float fTolerance) = 0;
    /// The group's checkpoint: an edit may be complete. Nothing here.
    virtual void NotifyPotentialStateCheckpoint() {}
    /// The group's reset. Nothing here.
    virtual void ResetToDefaults() {}

    StabilityChangedSignal& GetStabilityChangedSignal() { return m_StabilityChangedSignal; }

protected:
    StabilityChangedSignal m_StabilityChangedSignal;
};

}  // namespace fc
