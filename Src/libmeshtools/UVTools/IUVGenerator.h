#pragma once
// The parameter interface of the set-UV tool: the map type (0 conformal,
// 1 rigid) and the input smoothing weight, each with an availability query, a
// getter and a setter. The signal is emitted after every change. The
// parameter set's group "IUVGenerator" calls NotifyPotentialStateCheckpoint;
// the group has no reset handler.

#include "base/Signal.h"

namespace fc {

class IUVGenerator
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IUVGenerator"; }
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kMapType = "mapType";
    static constexpr const char* kInputSmoothingAlpha = "inputSmoothingAlpha";

    typedef xgm::Signal<> UVGeneratorChangedSignal;

    virtual ~IUVGenerator() = default;

    virtual bool IsUVGeneratorAvailable() { return true; }

    virtual bool HasMapType() { return true; }
    virtual int GetMapType() = 0;
    virtual void SetMapType(int nMapType) = 0;
    virtual bool HasInputSmoothingAlpha() { return true; }
    virtual float GetInputSmoothingAlpha() = 0;
    virtual void SetInputSmoothingAlpha(float fAlpha) = 0;

    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    UVGeneratorChangedSignal& GetUVGeneratorChangedSignal() { return m_UVGeneratorChangedSignal; }

protected:
    UVGeneratorChangedSignal m_UVGeneratorChangedSignal;
};

}  // namespace fc
