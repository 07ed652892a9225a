#pragma once
// The parameter interface of the plane cut on a selected area: how the plane
// cuts ("cutType") and how the openings are closed ("fillType"), and whether
// caps are welded ("hardEdge"). The signal is emitted after every change;
// the parameter set's group "ISurfaceCut" calls the last two operations.

#include "base/Signal.h"

namespace fc {

class ISurfaceCut
{
public:
    typedef xgm::Signal<> SurfaceCutChangedSignal;

    /// "ISurfaceCut": the parameter group of the interface.
    static const char* InterfaceName() { return "ISurfaceCut"; }
    /// The key of the cut kind.
    static constexpr const char* kCutType = "cutType";
    /// The key of the fill kind.
    static constexpr const char* kFillType = "fillType";
    /// The key of the welded caps.
    static constexpr const char* kHardEdge = "hardEdge";

    virtual ~ISurfaceCut() = default;

    virtual bool IsSurfaceCutAvailable() { return true; }
    virtual bool HasCutType() { return true; }
    virtual int GetCutType() = 0;
    virtual void SetCutType(int nType) = 0;
    virtual bool HasFillType() { return true; }
    virtual int GetFillType() = 0;
    virtual void SetFillType(int nType) = 0;
    virtual bool HasHardEdge() { return true; }
    virtual bool GetHardEdge() = 0;
    virtual void SetHardEdge(bool bHard) = 0;
    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    SurfaceCutChangedSignal& GetSurfaceCutChangedSignal() { return m_SurfaceCutChangedSignal; }

protected:
    SurfaceCutChangedSignal m_SurfaceCutChangedSignal;
};

}  // namespace fc
