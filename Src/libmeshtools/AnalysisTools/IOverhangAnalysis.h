#pragma once
// The parameters of an overhang analysis (group "IOverhangAnalysis"); the
// overhang and support tool is the tool that has it. The property panels are
// chosen by it.

#include "base/Signal.h"

namespace fc {

class IOverhangAnalysis
{
public:
    virtual ~IOverhangAnalysis() = default;

    /// "IOverhangAnalysis": the parameter group of the analysis.
    static const char* GetParameterGroupName() { return "IOverhangAnalysis"; }
    /// The keys of its parameters: the preset (0 for custom settings), the
    /// angle threshold in degrees, the contact tolerance and the vertical
    /// offset.
    static constexpr const char* kOverhangPreset = "overhangPreset";
    static constexpr const char* kOverhangAngleTolerance = "overhangAngleTolerance";
    static constexpr const char* kContactTolerance = "contactTolerance";
    static constexpr const char* kVerticalOffset = "verticalOffset";

    virtual bool HasOverhangAngleTolerance() const = 0;
    virtual bool HasContactTolerance() const = 0;
    virtual float GetOverhangAngleTolerance() const = 0;
    virtual void SetOverhangAngleTolerance(float fDegrees) = 0;
    virtual bool HasVerticalOffset() const = 0;
    virtual float GetContactTolerance() const = 0;
    virtual void SetContactTolerance(float f) = 0;
    virtual bool IsAnalysisEditable() const = 0;
    virtual float GetVerticalOffset() const = 0;
    virtual void SetVerticalOffset(float f) = 0;
    /// Marks a possible undo step of the analysis parameters; nothing here.
    virtual void NotifyPotentialStateCheckpoint() {}
    /// Puts the analysis parameters back to their defaults; nothing here.
    virtual void ResetToDefaults() {}

    /// Emitted after an analysis parameter changed.
    xgm::Signal<> m_OverhangAnalysisChanged;
};

}  // namespace fc
