#pragma once
// What the boolean tool offers the commands that start it and the panel that
// adjusts it: the operation it computes from its two objects and the
// operator's main settings, each behind a capability query, a getter and a
// setter, and the group's checkpoint and reset handlers (group "IBoolean").

#include "base/Signal.h"

namespace fc {

class IBoolean
{
public:
    /// The name of the parameter group that panels and hot keys edit.
    static const char* GetParameterGroupName() { return "IBoolean"; }
    /// The keys of the group's parameters.
    static constexpr const char* kOperationType = "operationType";
    static constexpr const char* kSolutionType = "solutionType";
    static constexpr const char* kMaxRefineDepth = "maxRefineDepth";
    static constexpr const char* kPreserveGroupBoundaryEdges = "preserveGroupBoundaryEdges";
    static constexpr const char* kPostReduce = "postReduce";
    static constexpr const char* kPreviewIterations = "previewIterations";
    static constexpr const char* kTargetLengthScale = "targetLengthScale";
    static constexpr const char* kMergeRings = "mergeRings";
    static constexpr const char* kUseIntersectionCurves = "useIntersectionCurves";
    static constexpr const char* kRobustMode = "robustMode";
    static constexpr const char* kRobustModeDelta = "robustModeDelta";

    enum OperationType
    {
        Union = 0,
        Difference = 1,
        Intersection = 2
    };

    /// Emitted after every change of the settings.
    xgm::Signal<> m_ParametersChangedSignal;

    virtual ~IBoolean() = default;

    virtual bool SupportsOperationType() = 0;
    virtual bool IsOperationTypeEnabled() = 0;
    virtual int GetOperationType() const = 0;
    /// Union, Difference or Intersection; any other value counts as Union.
    /// The tool recomputes only when the operation changes.
    virtual void SetOperationType(int nType) = 0;
    virtual bool SupportsSolutionType() = 0;
    virtual void SetSolutionType(int nType) = 0;
    virtual int GetSolutionType() = 0;
    virtual bool SupportsMaxRefineDepth() = 0;
    virtual int GetMaxRefineDepth() = 0;
    virtual void SetMaxRefineDepth(int nDepth) = 0;
    virtual bool SupportsPreviewIterations() = 0;
    virtual int GetPreviewIterations() = 0;
    virtual void SetPreviewIterations(int nIterations) = 0;
    virtual bool SupportsPreserveGroupBoundaryEdges() = 0;
    virtual bool GetPreserveGroupBoundaryEdges() = 0;
    virtual void SetPreserveGroupBoundaryEdges(bool bPreserve) = 0;
    virtual bool SupportsPostReduce() = 0;
    virtual bool GetPostReduce() = 0;
    virtual void SetPostReduce(bool bReduce) = 0;
    /// A panel interaction ended.
    virtual void OnStateCheckpoint() {}
    /// The panel's reset button.
    virtual void OnResetToDefaults() {}
};

}  // namespace fc
