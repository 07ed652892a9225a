#pragma once
// The parameter interface of the smooth boundary tool: smoothness, shape
// preservation, iterations, band rings ("expandLoops") and three options,
// each with an availability query, a getter and a setter. The signal is
// emitted after every change. The parameter set's group "ISmoothBoundary"
// calls the last two operations.

#include "base/Signal.h"

namespace fc {

class ISmoothBoundary
{
public:
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kSmoothness = "smoothness";
    static constexpr const char* kPreserveShape = "preserveShape";
    static constexpr const char* kIterations = "iterations";
    static constexpr const char* kExpandLoops = "expandLoops";
    static constexpr const char* kPreserveBoundary = "preserveBoundary";
    static constexpr const char* kPreserveGroupBorders = "preserveGroupBorders";
    static constexpr const char* kProjectToTarget = "projectToTarget";

    typedef xgm::Signal<> SmoothBoundaryChangedSignal;

    virtual ~ISmoothBoundary() = default;

    virtual bool IsAvailable() { return true; }
    virtual bool HasSmoothness() { return true; }
    virtual float GetSmoothness() = 0;
    virtual void SetSmoothness(float fSmoothness) = 0;
    virtual bool HasPreserveShape() { return true; }
    virtual float GetPreserveShape() = 0;
    virtual void SetPreserveShape(float fPreserveShape) = 0;
    virtual bool HasIterations() { return true; }
    virtual int GetIterations() = 0;
    virtual void SetIterations(int nIterations) = 0;
    virtual bool HasExpandLoops() { return true; }
    virtual int GetExpandLoops() = 0;
    virtual void SetExpandLoops(int nExpandLoops) = 0;
    virtual bool HasPreserveBoundary() { return true; }
    virtual bool GetPreserveBoundary() = 0;
    virtual void SetPreserveBoundary(bool bPreserve) = 0;
    virtual bool HasPreserveGroupBorders() { return true; }
    virtual bool GetPreserveGroupBorders() = 0;
    virtual void SetPreserveGroupBorders(bool bPreserve) = 0;
    virtual bool HasProjectToTarget() { return true; }
    virtual bool GetProjectToTarget() = 0;
    virtual void SetProjectToTarget(bool bProject) = 0;

    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    SmoothBoundaryChangedSignal& GetSmoothBoundaryChangedSignal() { return m_SmoothBoundaryChangedSignal; }

protected:
    SmoothBoundaryChangedSignal m_SmoothBoundaryChangedSignal;
};

}  // namespace fc
