#pragma once
// The parameter interface of the offset tool: offset distance (scene units),
// density, smoothing, connected, soft-transition width and group
// preservation, each with an availability query, a getter and a setter. The
// signal is emitted after every change. The parameter set's group "IOffset"
// calls the last two operations.

#include "base/Signal.h"

namespace fc {

class IOffset
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IOffset"; }
    /// The key of the connected-offset switch.
    static constexpr const char* kConnected = "connected";
    /// The group's other parameter keys.
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kOffsetWorld = "offsetWorld";
    static constexpr const char* kDensity = "density";
    static constexpr const char* kSmooth = "smooth";
    static constexpr const char* kFixedBoundary = "fixedBoundary";
    static constexpr const char* kPreserveGroups = "preserveGroups";
    static constexpr const char* kSoften = "soften";
    static constexpr const char* kSoftenWorld = "softenWorld";

    typedef xgm::Signal<> OffsetChangedSignal;

    virtual ~IOffset() = default;

    virtual bool IsOffsetAvailable() { return true; }

    virtual bool HasOffset() { return true; }
    virtual float GetOffset() = 0;
    virtual void SetOffset(float fOffset) = 0;
    virtual bool HasDensity() { return true; }
    virtual float GetDensity() = 0;
    virtual void SetDensity(float fDensity) = 0;
    virtual bool HasSmooth() { return true; }
    virtual float GetSmooth() = 0;
    virtual void SetSmooth(float fSmooth) = 0;
    virtual bool HasConnected() { return true; }
    virtual bool GetConnected() = 0;
    virtual void SetConnected(bool bConnected) = 0;
    virtual bool HasSoften() { return true; }
    virtual float GetSoften() = 0;
    virtual void SetSoften(float fSoften) = 0;
    virtual bool HasPreserveGroups() { return true; }
    virtual bool GetPreserveGroups() = 0;
    virtual void SetPreserveGroups(bool bPreserve) = 0;

    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    OffsetChangedSignal& GetOffsetChangedSignal() { return m_OffsetChangedSignal; }

protected:
    OffsetChangedSignal m_OffsetChangedSignal;
};

}  // namespace fc
