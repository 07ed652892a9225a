#pragma once
// The settings interface of the smoothing brush, reached by a dynamic cast of
// the active tool: whether boundary vertices stay where they are, and how
// neighbours are weighted (0 uniform, 1 area-corrected mean-value weights,
// offered as "Cotan Weights"). The tool also registers both as the
// parameters "holdBoundary" and "weightMode" of its group "ISmoothBrush".
//
// The setters follow the rules of IBrush: nothing while the tool is not
// active or when the value equals the stored one; otherwise the value is
// stored and the change signal emitted, synchronously.

#include "base/Signal.h"

namespace fc {

class ISmoothBrush
{
public:
    /// Emitted after every change of one of the two settings.
    typedef xgm::Signal<> SmoothBrushChangedSignal;

    virtual ~ISmoothBrush() = default;

    /// The parameter group of the two settings and their keys.
    static const char* GetParameterGroupName() { return "ISmoothBrush"; }
    static constexpr const char* kHoldBoundary = "holdBoundary";
    static constexpr const char* kWeightMode = "weightMode";

    virtual bool IsSmoothBrushAvailable() = 0;
    virtual bool HasHoldBoundary() = 0;
    virtual bool GetHoldBoundary() = 0;
    virtual void SetHoldBoundary(bool bHold) = 0;
    virtual bool HasWeightMode() = 0;
    virtual int GetWeightMode() = 0;
    virtual void SetWeightMode(int nMode) = 0;
    /// The end of one interaction with the settings; nothing here.
    virtual void NotifyPotentialStateCheckpoint() {}
    /// Back to the defaults; nothing here. (Named apart from IBrush's reset:
    /// the smoothing brush implements both.)
    virtual void ResetSmoothBrushDefaults() {}

    SmoothBrushChangedSignal& GetSmoothBrushChangedSignal() { return m_SmoothBrushChangedSignal; }

protected:
    SmoothBrushChangedSignal m_SmoothBrushChangedSignal;
};

}  // namespace fc
