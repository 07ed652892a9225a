#pragma once
// The parameter interface of the replace (erase and fill) tool: fill type,
// density, smoothing, scale, border rotation (radians) and new face groups,
// each with an availability query, a getter and a setter. The signal is
// emitted after every change. The group "IReplace" calls the last two.

#include "base/Signal.h"

namespace fc {

class IReplace
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IReplace"; }
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kReplaceType = "replaceType";
    static constexpr const char* kDensity = "density";
    static constexpr const char* kSmooth = "smooth";
    static constexpr const char* kScale = "scale";
    static constexpr const char* kBoundaryRotate = "boundaryRotate";
    static constexpr const char* kCreateNewGroups = "createNewGroups";

    typedef xgm::Signal<> ReplaceChangedSignal;

    virtual ~IReplace() = default;

    virtual bool IsReplaceAvailable() { return true; }

    virtual bool HasReplaceType() { return true; }
    virtual int GetReplaceType() = 0;
    virtual void SetReplaceType(int nType) = 0;
    virtual bool HasDensity() { return true; }
    virtual float GetDensity() = 0;
    virtual void SetDensity(float fDensity) = 0;
    virtual bool HasSmooth() { return true; }
    virtual float GetSmooth() = 0;
    virtual void SetSmooth(float fSmooth) = 0;
    virtual bool HasScale() { return true; }
    virtual float GetScale() = 0;
    virtual void SetScale(float fScale) = 0;
    virtual bool HasBoundaryRotate() { return true; }
    virtual float GetBoundaryRotate() = 0;
    virtual void SetBoundaryRotate(float fRadians) = 0;
    virtual bool HasCreateNewGroups() { return true; }
    virtual bool GetCreateNewGroups() = 0;
    virtual void SetCreateNewGroups(bool bCreate) = 0;

    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    ReplaceChangedSignal& GetReplaceChangedSignal() { return m_ReplaceChangedSignal; }

protected:
    ReplaceChangedSignal m_ReplaceChangedSignal;
};

}  // namespace fc
