#pragma once
// What the deviation tool's panel and renderer see of it: the threshold (the maximum deviation,
// scene units), the two-sided switch, and the group's checkpoint and reset.
// The tool's parameters-changed and state-checkpoint signals are those of
// DistanceAnalysisTool.

namespace fc {

class IDeviationAnalysis
{
public:
    /// "IDeviationAnalysis": the parameter group, and the keys of the largest
    /// deviation in scene and in world units (DistanceAnalysisTool::kSymmetric
    /// is the group's third key).
    static const char* GetParameterGroupName() { return "IDeviationAnalysis"; }
    static constexpr const char* kMaxDeviation = "maxDeviation";
    static constexpr const char* kMaxDeviationWorld = "maxDeviationWorld";

    virtual float GetMaxDeviation() const = 0;
    virtual void SetMaxDeviation(float f) = 0;
    virtual bool GetSymmetric() const = 0;
    virtual void SetSymmetric(bool b) = 0;
    virtual void NotifyPotentialStateCheckpoint() = 0;
    virtual void ResetToDefaults() = 0;

protected:
    ~IDeviationAnalysis() = default;
};

}  // namespace fc
