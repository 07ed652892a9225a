#pragma once
// The parameter interface of the attract-to-target tool: remeshing density
// and smoothing, offset from the target (scene units), refinement, normal
// threshold and the preservation and sharp-edge flags, each with an
// availability query, a getter and a setter. The signal is emitted after
// every change. The group "IAttractToTarget" calls the last two operations.

#include "base/Signal.h"

namespace fc {

class IAttractToTarget
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IAttractToTarget"; }
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kDensity = "density";
    static constexpr const char* kSmooth = "smooth";
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kOffsetWorld = "offsetWorld";
    static constexpr const char* kNormalThreshold = "normalThreshold";
    static constexpr const char* kEnableRefinement = "enableRefinement";
    static constexpr const char* kPreserveGroups = "preserveGroups";
    static constexpr const char* kPreserveBoundary = "preserveBoundary";
    static constexpr const char* kFindSharpEdges = "findSharpEdges";

    typedef xgm::Signal<> AttractChangedSignal;

    virtual ~IAttractToTarget() = default;

    virtual bool IsAvailable() { return true; }

    virtual bool HasDensity() { return true; }
    virtual float GetDensity() = 0;
    virtual void SetDensity(float fDensity) = 0;
    virtual bool HasSmooth() { return true; }
    virtual float GetSmooth() = 0;
    virtual void SetSmooth(float fSmooth) = 0;
    virtual bool HasOffset() { return true; }
    virtual float GetOffset() = 0;
    virtual void SetOffset(float fOffset) = 0;
    virtual bool HasEnableRefinement() { return true; }
    virtual bool GetEnableRefinement() = 0;
    virtual void SetEnableRefinement(bool bEnable) = 0;
    virtual bool HasNormalThreshold() { return true; }
    virtual float GetNormalThreshold() = 0;
    virtual void SetNormalThreshold(float fThreshold) = 0;
    virtual bool HasPreserveBoundary() { return true; }
    virtual bool GetPreserveBoundary() = 0;
    virtual void SetPreserveBoundary(bool bPreserve) = 0;
    virtual bool HasPreserveGroups() { return true; }
    virtual bool GetPreserveGroups() = 0;
    virtual void SetPreserveGroups(bool bPreserve) = 0;
    virtual bool HasFindSharpEdges() { return true; }
    virtual bool GetFindSharpEdges() = 0;
    virtual void SetFindSharpEdges(bool bFind) = 0;

    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    AttractChangedSignal& GetAttractChangedSignal() { return m_AttractChangedSignal; }

protected:
    AttractChangedSignal m_AttractChangedSignal;
};

}  // namespace fc
