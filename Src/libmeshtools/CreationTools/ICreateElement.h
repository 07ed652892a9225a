#pragma once
// What a tool that places elements offers its panel and its user interface:
// the placement mode, the frame mode, the mirrored second element and the
// offset along the element's Y axis, each behind a query, a getter and a
// setter, and the checkpoint and reset handlers of the group
// "ICreateElement".

#include "base/Signal.h"

namespace fc {

class ICreateElement
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "ICreateElement"; }
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kPositionMode = "positionMode";
    static constexpr const char* kFrameMode = "frameMode";
    static constexpr const char* kSymmetric = "symmetric";
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kOffsetWorld = "offsetWorld";

    /// Emitted after every change of the settings.
    xgm::Signal<> m_ParametersChangedSignal;

    virtual ~ICreateElement() = default;

    virtual bool IsCreateElementEnabled() = 0;
    virtual bool HasPositionMode() = 0;
    virtual int GetPositionMode() = 0;
    virtual void SetPositionMode(int nMode) = 0;
    virtual bool HasFrameMode() = 0;
    virtual int GetFrameMode() = 0;
    virtual void SetFrameMode(int nMode) = 0;
    virtual bool HasSymmetric() = 0;
    virtual bool GetSymmetric() = 0;
    virtual void SetSymmetric(bool bSymmetric) = 0;
    virtual bool HasOffset() = 0;
    virtual float GetOffset() = 0;
    virtual void SetOffset(float fOffset) = 0;
    virtual void OnStateCheckpoint() {}
    virtual void OnResetToDefaults() {}
};

}  // namespace fc
