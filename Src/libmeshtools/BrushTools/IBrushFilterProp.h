#pragma once
// Implemented by the surface and volume brush tools: their stroke filters are
// the parameters of the tool's "IBrushFilterProp" parameter group
// ("holdBoundary", "preserveGroups", "restrictToGroup", "restrictToExterior",
// and for the volume brush "brushOnTarget" and "attractStrength"). The
// operations below read and write the four shared filter flags; the neutral
// answers here are those of a tool that offers none of them.

#include "base/Signal.h"

namespace fc {

class IBrushFilterProp
{
public:
    /// Emitted after every change of a filter flag (and when the active brush
    /// switches).
    typedef xgm::Signal<> FilterChangedSignal;

    virtual ~IBrushFilterProp() = default;

    /// The parameter group of the stroke filters.
    static const char* GetParameterGroupName() { return "IBrushFilterProp"; }
    /// The keys of the filters as tool parameters.
    static constexpr const char* kHoldBoundary = "holdBoundary";
    static constexpr const char* kPreserveGroups = "preserveGroups";
    static constexpr const char* kRestrictToGroup = "restrictToGroup";
    static constexpr const char* kRestrictToExterior = "restrictToExterior";
    /// The volume brush's.
    static constexpr const char* kBrushOnTarget = "brushOnTarget";
    static constexpr const char* kAttractStrength = "attractStrength";

    virtual bool IsBrushFilterAvailable() { return false; }
    virtual bool HasRestrictToGroup() { return false; }
    virtual bool GetRestrictToGroup() { return false; }
    virtual void SetRestrictToGroup(bool /*bRestrict*/) {}
    virtual bool HasRestrictToExterior() { return false; }
    virtual bool GetRestrictToExterior() { return false; }
    virtual void SetRestrictToExterior(bool /*bRestrict*/) {}
    virtual bool HasHoldBoundary() { return false; }
    virtual bool GetHoldBoundary() { return false; }
    virtual void SetHoldBoundary(bool /*bHold*/) {}
    virtual bool HasPreserveGroups() { return false; }
    virtual bool GetPreserveGroups() { return false; }
    virtual void SetPreserveGroups(bool /*bPreserve*/) {}
    // The group handlers of "IBrushFilterProp" (named after the interface, as
    // those of IMeshRefinement); nothing here.
    virtual void FilterCheckpoint() {}
    virtual void ResetFilterDefaults() {}

    FilterChangedSignal& GetFilterChangedSignal() { return m_FilterChangedSignal; }

protected:
    FilterChangedSignal m_FilterChangedSignal;
};

}  // namespace fc
