#pragma once
// The parameter interface the join and weld-boundaries tools share: the weld
// tolerance (the join tool's is always 0 and cannot be set). The signal is
// emitted after each (re)initialisation of the edit and each tolerance change.

#include "base/Signal.h"

namespace fc {

class IStitchBoundary
{
public:
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kTolerance = "tolerance";

    typedef xgm::Signal<> StitchBoundaryChangedSignal;

    virtual ~IStitchBoundary() = default;

    virtual bool IsAvailable() = 0;
    virtual bool HasTolerance() = 0;
    virtual float GetTolerance() = 0;
    virtual void SetTolerance(float fTolerance) = 0;
    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    StitchBoundaryChangedSignal& GetStitchBoundaryChangedSignal() { return m_StitchBoundaryChangedSignal; }

protected:
    StitchBoundaryChangedSignal m_StitchBoundaryChangedSignal;
};

}  // namespace fc
