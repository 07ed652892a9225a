#pragma once
// Implemented by the tools that refine the mesh while they paint (the
// surface and volume brush tools). Their refinement settings are the
// parameters of the tool's "IMeshRefinement" parameter group
// ("enableRefinement", "refine", "reduce", "refineSmooth" and, when adaptive
// refinement is supported, "refineAdaptive"), which read and write through
// the operations below. The neutral answers here (nothing available, false,
// 0, setters doing nothing) are those of a tool that offers none of them.

#include "base/Signal.h"

namespace fc {

class IMeshRefinement
{
public:
    /// Emitted after every change of a refinement setting.
    typedef xgm::Signal<> RefinementChangedSignal;

    virtual ~IMeshRefinement() = default;

    /// The parameter group of the refinement settings.
    static const char* GetParameterGroupName() { return "IMeshRefinement"; }
    /// The keys of the refinement settings as tool parameters.
    static constexpr const char* kEnableRefinement = "enableRefinement";
    static constexpr const char* kRefine = "refine";
    static constexpr const char* kReduce = "reduce";
    static constexpr const char* kRefineSmooth = "refineSmooth";
    static constexpr const char* kRefineAdaptive = "refineAdaptive";

    /// Whether the tool offers the "refineAdaptive" setting.
    virtual bool SupportsAdaptiveRefinement() { return false; }

    virtual bool IsMeshRefinementAvailable() { return false; }
    virtual bool HasEnableRefinement() { return false; }
    virtual bool GetEnableRefinement() { return false; }
    virtual void SetEnableRefinement(bool /*bEnable*/) {}
    virtual bool HasRefine() { return false; }
    virtual float GetRefine() { return 0.0f; }
    virtual void SetRefine(float /*fRefine*/) {}
    virtual bool HasReduce() { return false; }
    virtual float GetReduce() { return 0.0f; }
    virtual void SetReduce(float /*fReduce*/) {}
    virtual bool HasRefineSmooth() { return false; }
    virtual float GetRefineSmooth() { return 0.0f; }
    virtual void SetRefineSmooth(float /*fSmooth*/) {}
    virtual bool HasRefineAdaptive() { return false; }
    virtual float GetRefineAdaptive() { return 0.0f; }
    virtual void SetRefineAdaptive(float /*fAdaptive*/) {}
    // The group handlers of "IMeshRefinement". They carry the interface's
    // name because a tool implements several interfaces whose handlers act
    // differently.
    /// The end of one user interaction with the settings; nothing here.
    virtual void RefinementCheckpoint() {}
    /// Restores the tool's refinement defaults; nothing here.
    virtual void ResetRefinementDefaults() {}

    RefinementChangedSignal& GetRefinementChangedSignal() { return m_RefinementChangedSignal; }

protected:
    RefinementChangedSignal m_RefinementChangedSignal;
};

}  // namespace fc
