#pragma once
// The parameter interface of the remesh tool: goal, iterations, density,
// target edge length and transition width (scene units), smoothing, normal
// threshold, boundary mode and the group and sharp-edge options, each with an
// availability query, a getter and a setter. The signal is emitted after
// every change. The parameter set's group "IRemesh" calls the last two
// operations.

#include "base/Signal.h"

namespace fc {

class IRemesh
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IRemesh"; }
    /// The group's parameter keys, as panels, hot keys and settings name them.
    static constexpr const char* kGoalType = "goalType";
    static constexpr const char* kIterations = "iterations";
    static constexpr const char* kDensity = "density";
    static constexpr const char* kEdgeLength = "edgeLength";
    static constexpr const char* kEdgeLengthWorld = "edgeLengthWorld";
    static constexpr const char* kSmooth = "smooth";
    static constexpr const char* kTransitionWidth = "transitionWidth";
    static constexpr const char* kTransitionWidthWorld = "transitionWidthWorld";
    static constexpr const char* kNormalThreshold = "normalThreshold";
    static constexpr const char* kPreserveGroups = "preserveGroups";
    static constexpr const char* kSmoothAcrossGroups = "smoothAcrossGroups";
    static constexpr const char* kFindSharpEdges = "findSharpEdges";
    static constexpr const char* kSharpThreshold = "sharpThreshold";
    static constexpr const char* kBoundaryMode = "boundaryMode";

    typedef xgm::Signal<> RemeshChangedSignal;

    virtual ~IRemesh() = default;

    virtual bool IsRemeshAvailable() { return true; }

    virtual bool HasGoalType() { return true; }
    virtual int GetGoalType() = 0;
    virtual void SetGoalType(int nGoalType) = 0;
    virtual bool HasIterations() { return true; }
    virtual int GetIterations() = 0;
    virtual void SetIterations(int nIterations) = 0;
    virtual bool HasDensity() { return true; }
    virtual float GetDensity() = 0;
    virtual void SetDensity(float fDensity) = 0;
    virtual bool HasEdgeLength() { return true; }
    virtual float GetEdgeLength() = 0;
    virtual void SetEdgeLength(float fLength) = 0;
    virtual bool HasSmooth() { return true; }
    virtual float GetSmooth() = 0;
    virtual void SetSmooth(float fSmooth) = 0;
    virtual bool HasNormalThreshold() { return true; }
    virtual float GetNormalThreshold() = 0;
    virtual void SetNormalThreshold(float fThreshold) = 0;
    virtual bool HasTransitionWidth() { return true; }
    virtual float GetTransitionWidth() = 0;
    virtual void SetTransitionWidth(float fWidth) = 0;
    virtual bool HasBoundaryMode() { return true; }
    virtual int GetBoundaryMode() = 0;
    virtual void SetBoundaryMode(int nMode) = 0;
    virtual bool HasPreserveGroups() { return true; }
    virtual bool GetPreserveGroups() = 0;
    virtual void SetPreserveGroups(bool bPreserve) = 0;
    virtual bool HasSmoothAcrossGroups() { return true; }
    virtual bool GetSmoothAcrossGroups() = 0;
    virtual void SetSmoothAcrossGroups(bool bSmooth) = 0;
    virtual bool HasFindSharpEdges() { return true; }
    virtual bool GetFindSharpEdges() = 0;
    virtual void SetFindSharpEdges(bool bFind) = 0;
    virtual bool HasSharpThreshold() { return true; }
    virtual float GetSharpThreshold() = 0;
    virtual void SetSharpThreshold(float fDegrees) = 0;

    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    RemeshChangedSignal& GetRemeshChangedSignal() { return m_RemeshChangedSignal; }

protected:
    RemeshChangedSignal m_RemeshChangedSignal;
};

}  // namespace fc
