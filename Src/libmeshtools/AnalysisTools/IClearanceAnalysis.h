#pragma once
// What the clearance tool's panel and renderer see of it: the threshold (the minimum clearance,
// scene units), the two-sided switch, and the group's checkpoint and reset.
// The tool's parameters-changed and state-checkpoint signals are those of
// DistanceAnalysisTool.

namespace fc {

class IClearanceAnalysis
{
public:
    /// "IClearanceAnalysis": the parameter group, and the keys of the least
    /// clearance in scene and in world units (DistanceAnalysisTool::kSymmetric
    /// is the group's third key).
    static const char* GetParameterGroupName() { return "IClearanceAnalysis"; }
    static constexpr const char* kMinClearance = "minClearance";
    static constexpr const char* kMinClearanceWorld = "minClearanceWorld";

    virtual float GetMinClearance() const = 0;
    virtual void SetMinClearance(float f) = 0;
    virtual bool GetSymmetric() const = 0;
    virtual void SetSymmetric(bool b) = 0;
    virtual void NotifyPotentialStateCheckpoint() = 0;
    virtual void ResetToDefaults() = 0;

protected:
    ~IClearanceAnalysis() = default;
};

}  // namespace fc
