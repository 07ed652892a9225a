#pragma once
// The parameter interface of the soft transform (face variational move) tool:
// boundary continuity, transition type, mesh refinement, falloff by distance
// only, held boundary and the falloff distance (scene units), each with an
// availability query, a getter and a setter. The signal is emitted after
// every change. The parameter set's group "IFaceVariationalTransform" calls
// the last two operations.

#include "base/Signal.h"

namespace fc {

class IFaceVariationalTransform
{
public:
    typedef xgm::Signal<> VariationalTransformChangedSignal;

    /// "IFaceVariationalTransform": the parameter group of the interface.
    static const char* InterfaceName() { return "IFaceVariationalTransform"; }
    /// The keys of the options: the shared pivot, the continuity at the
    /// region's boundary, the transition, the refinement, the fixed boundary,
    /// the falloff across groups and the falloff distance (scene and world
    /// units).
    static constexpr const char* kSharedFrame = "sharedFrame";
    static constexpr const char* kBoundaryContinuity = "boundaryContinuity";
    static constexpr const char* kTransitionType = "transitionType";
    static constexpr const char* kRefineMesh = "refineMesh";
    static constexpr const char* kHoldBoundary = "holdBoundary";
    static constexpr const char* kFalloffFixed = "falloffFixed";
    static constexpr const char* kFalloffDistance = "falloffDistance";
    static constexpr const char* kFalloffDistanceWorld = "falloffDistanceWorld";

    virtual ~IFaceVariationalTransform() = default;

    virtual bool IsFaceVariationalTransformAvailable() { return true; }

    virtual bool HasBoundaryContinuity() { return true; }
    virtual int GetBoundaryContinuity() = 0;
    virtual void SetBoundaryContinuity(int nContinuity) = 0;
    virtual bool HasTransitionType() { return true; }
    virtual int GetTransitionType() = 0;
    virtual void SetTransitionType(int nType) = 0;
    virtual bool HasRefineMesh() { return true; }
    virtual bool GetRefineMesh() = 0;
    virtual void SetRefineMesh(bool bRefine) = 0;
    virtual bool HasFalloffFixed() { return true; }
    virtual bool GetFalloffFixed() = 0;
    virtual void SetFalloffFixed(bool bFixed) = 0;
    virtual bool HasHoldBoundary() { return true; }
    virtual bool GetHoldBoundary() = 0;
    virtual void SetHoldBoundary(bool bHold) = 0;
    virtual bool HasFalloffDistance() { return true; }
    virtual float GetFalloffDistance() = 0;
    virtual void SetFalloffDistance(float fDistance) = 0;

    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    VariationalTransformChangedSignal& GetVariationalTransformChangedSignal() { return m_VariationalChangedSignal; }

protected:
    VariationalTransformChangedSignal m_VariationalChangedSignal;
};

}  // namespace fc
