#pragma once
// What a tool offers for choosing how it flattens a region into a plane.

#include "base/Signal.h"

namespace fc {

class IPlanarParam
{
public:
    typedef xgm::Signal<> PlanarParamChangedSignal;

    virtual ~IPlanarParam() = default;

    virtual bool HasPlanarParamSettings() = 0;
    virtual bool HasFlattenMethod() = 0;
    /// 0: projection onto the best-fit plane; 1: planar parameterisation.
    virtual int GetFlattenMethod() = 0;
    virtual void SetFlattenMethod(int nMethod) = 0;
    /// Hooks around the settings; nothing here.
    virtual void OnPlanarParamCheckpoint() {}
    virtual void OnPlanarParamReset() {}

    PlanarParamChangedSignal& GetPlanarParamChangedSignal() { return m_PlanarParamChanged; }

protected:
    PlanarParamChangedSignal m_PlanarParamChanged;
};

}  // namespace fc
