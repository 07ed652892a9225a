#pragma once
// The parameter interface of the reduce tool: goal, percentage, triangle
// budget, maximum deviation (scene units), priority, smoothing, normal
// threshold and the two preservation flags, each with an availability query,
// a getter and a setter. The signal is emitted after every change. The
// parameter set's group "IReduce" calls the last two operations.

#include "base/Signal.h"

namespace fc {

class IReduce
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IReduce"; }
    /// The key of the fraction of each region's triangles to keep.
    static constexpr const char* kPercentage = "percentage";
    /// The group's other parameter keys.
    static constexpr const char* kGoalType = "goalType";
    static constexpr const char* kTriangleCount = "triangleCount";
    static constexpr const char* kMaxDeviation = "maxDeviation";
    static constexpr const char* kMaxDeviationWorld = "maxDeviationWorld";
    static constexpr const char* kReduceMetric = "reduceMetric";
    static constexpr const char* kSmooth = "smooth";
    static constexpr const char* kNormalThreshold = "normalThreshold";
    static constexpr const char* kPreserveGroups = "preserveGroups";
    static constexpr const char* kPreserveBoundary = "preserveBoundary";
    static constexpr const char* kAdaptive = "adaptive";

    typedef xgm::Signal<> ReduceChangedSignal;

    virtual ~IReduce() = default;

    virtual bool IsReduceAvailable() { return true; }

    virtual bool HasGoalType() { return true; }
    virtual int GetGoalType() = 0;
    virtual void SetGoalType(int nGoalType) = 0;
    virtual bool HasPercentage() { return true; }
    virtual float GetPercentage() = 0;
    virtual void SetPercentage(float fPercentage) = 0;
    virtual bool HasTriangleCount() { return true; }
    virtual int GetTriangleCount() = 0;
    virtual void SetTriangleCount(int nCount) = 0;
    virtual bool HasMaxDeviation() { return true; }
    virtual float GetMaxDeviation() = 0;
    virtual void SetMaxDeviation(float fDeviation) = 0;
    virtual bool HasReduceMetric() { return true; }
    virtual int GetReduceMetric() = 0;
    virtual void SetReduceMetric(int nMetric) = 0;
    virtual bool HasSmooth() { return true; }
    virtual float GetSmooth() = 0;
    virtual void SetSmooth(float fSmooth) = 0;
    virtual bool HasNormalThreshold() { return true; }
    virtual float GetNormalThreshold() = 0;
    virtual void SetNormalThreshold(float fThreshold) = 0;
    virtual bool HasPreserveBoundary() { return true; }
    virtual bool GetPreserveBoundary() = 0;
    virtual void SetPreserveBoundary(bool bPreserve) = 0;
    virtual bool HasPreserveGroups() { return true; }
    virtual bool GetPreserveGroups() = 0;
    virtual void SetPreserveGroups(bool bPreserve) = 0;

    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    ReduceChangedSignal& GetReduceChangedSignal() { return m_ReduceChangedSignal; }

protected:
    ReduceChangedSignal m_ReduceChangedSignal;
};

}  // namespace fc
