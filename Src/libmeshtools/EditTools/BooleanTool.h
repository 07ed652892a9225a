#pragma once
// The boolean tool (tool type 39, "Boolean"): union, difference or
// intersection of two selected mesh objects. The first (A) receives the
// result, the second (B) leaves the scene.
//
// While active the tool holds both objects (their owner stacks) and its
// mesh boolean computes a fast preview on demand (Compute, called by the
// renderer before drawing); every setting change only marks the operator
// out of date. Accept completes the preview through the tool manager's
// guarded executor and extracts A's edit as one mesh change; a failure there
// reports error 100 and answers 16, leaving both objects unchanged. Apply
// copies B's materials into A under the ids planned at activation, applies
// the change to A, moves B's linked pivots to A and removes B; the tool
// manager's closing guard makes all of it one undo step.
//
// Settings live in fields and are handed to the operator at once; the
// operation itself lives only in the operator and is set by the command's
// initializer (BooleanInitializer), never by the defaults. UI thread only,
// apart from the operator's block jobs.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/IBoolean.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class IParallelJobManager;
class MeshBoolean;
class MeshChangeSet;
}  // namespace xgm

namespace fc {

class MeshSO;

class BooleanTool : public Tool, public IBoolean
{
public:
    static constexpr int TypeID = ToolTypeId::Boolean;
    /// The warning a preview that could not be made reports (its text is
    /// GetFailureText).
    static constexpr unsigned PreviewFailedWarning = 101;

    /// Makes the tool's own mesh boolean.
    BooleanTool();
    /// Works with the given operator instead (a stand-in in tests).
    explicit BooleanTool(std::unique_ptr<xgm::MeshBoolean> pOperator);
    ~BooleanTool() override;

    /// 39.
    int GetType() const override;
    /// "Boolean".
    std::string GetTypeName() const override;
    /// Base activation, the operator's fixed modes, the defaults, the inputs
    /// A and B, the material plan, the snapshot and the "Activated" node.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Commits a pending edit, then the base update.
    void Update() override;
    /// The frame's update step: an out-of-date preview is computed now, as a
    /// job with progress (Compute with true), before the renderer draws it.
    void PreRenderUpdate() override;
    /// Records the current values.
    void OnBeforeDeactivate() override;
    /// Base shutdown, then gives A and B back (once).
    void Shutdown() override;
    /// 8 with the change ready; after a failed completion or extraction,
    /// error 100 and 16.
    int GetAcceptAction() override;
    /// Why the last computation made no result, in the user's words, where
    /// the operator knows (the objects only touch, coincide, lie one inside
    /// the other or apart; they overlap too thinly to be refined; no level
    /// gave a sound result, and finer ones would pass the refinement's
    /// budget; refining them at all would pass it); empty otherwise.
    std::string GetFailureText() const;
    /// The last refused join of the operator's record (MeshBoolean::GetRefusedJoins)
    /// as a sentence for the user (with a space before it), or empty for none
    /// or a reason it does not know.
    static std::string LastRefusalSentence(const std::vector<std::string>& vRefused);
    /// "Boolean" and GetFailureText, for error 100 and PreviewFailedWarning.
    FailureMessage GetFailureMessage(unsigned int nErrorCode) const override;
    /// Commits a pending edit; 4.
    int GetCancelAction() override;
    /// Commits a pending edit as one undo step (a values node and a guard).
    void ApplyAsyncParameterChange(bool bApply) override;
    void Apply() override;

    /// Stores A and B and holds both (A first).
    void SetTargets(const std::shared_ptr<MeshSO>& pObjectA, const std::shared_ptr<MeshSO>& pObjectB);
    std::shared_ptr<MeshSO> GetObjectA() const { return m_pObjectA; }
    std::shared_ptr<MeshSO> GetObjectB() const { return m_pObjectB; }

    /// Brings the preview up to date when the operator is out of date: through
    /// the guarded executor with bWithProgress, else directly. A preview with
    /// progress that fails for a known reason reports PreviewFailedWarning.
    void Compute(bool bWithProgress);
    /// The operator, whose preview meshes and result state the renderer reads.
    xgm::MeshBoolean* GetMeshBoolean() const { return m_pBoolean.get(); }
    /// B's material ids and the ids they take in A, planned at activation.
    const std::map<int, int>& GetMaterialPlan() const { return m_materialMap; }

    float GetTargetLengthScale();
    void SetTargetLengthScale(float fScale);
    int GetMergeRings();
    void SetMergeRings(int nRings);
    bool GetUseIntersectionCurves();
    void SetUseIntersectionCurves(bool bUse);
    bool GetRobustMode();
    void SetRobustMode(bool bRobust);
    /// World units.
    float GetRobustModeDelta();
    void SetRobustModeDelta(float fDelta);

    // ---- IBoolean ------------------------------------------------------------------------
    bool SupportsOperationType() override;
    bool IsOperationTypeEnabled() override;
    /// The operator's operation.
    int GetOperationType() const override;
    /// 1 and 2 kept, anything else union. Works also while inactive and opens
    /// no edit; nothing for the current operation.
    void SetOperationType(int nType) override;
    bool SupportsSolutionType() override;
    void SetSolutionType(int nType) override;
    int GetSolutionType() override;
    bool SupportsMaxRefineDepth() override;
    int GetMaxRefineDepth() override;
    void SetMaxRefineDepth(int nDepth) override;
    bool SupportsPreviewIterations() override;
    int GetPreviewIterations() override;
    void SetPreviewIterations(int nIterations) override;
    bool SupportsPreserveGroupBoundaryEdges() override;
    bool GetPreserveGroupBoundaryEdges() override;
    void SetPreserveGroupBoundaryEdges(bool bPreserve) override;
    bool SupportsPostReduce() override;
    bool GetPostReduce() override;
    void SetPostReduce(bool bReduce) override;
    /// When updated: a changed value becomes one undo step.
    void OnStateCheckpoint() override;
    /// While active: back to the defaults (the operation stays).
    void OnResetToDefaults() override;

private:
    void RegisterParameters();
    void SetDefaults();
    void NotifyParametersChanged();
    void PushActivationChange(bool bActivated);
    /// Robust mode and its delta (in scene units) to the operator.
    void HandRobustModeToOperator();
    /// Ends the open snapshot: a values node and a guard when a value changed.
    bool CommitParameterEdit();
    void ReleaseTargets();
    void ReportPreviewFailure();

    std::shared_ptr<MeshSO> m_pObjectA;
    std::shared_ptr<MeshSO> m_pObjectB;
    bool m_bHoldsTargets = false;
    std::map<int, int> m_materialMap;
    int m_nSolutionType = 1;
    bool m_bPreserveGroupBoundaryEdges = true;
    bool m_bPostReduce = true;
    int m_nMaxRefineDepth = 2;
    int m_nPreviewIterations = 2;
    int m_nMergeRings = 2;
    float m_fTargetLengthScale = 1.0f;
    bool m_bUseIntersectionCurves = false;
    bool m_bRobustMode = false;
    float m_fRobustModeDelta = 0.01f;
    std::unique_ptr<xgm::MeshBoolean> m_pBoolean;
    // The job manager the operator runs its block jobs on, kept alive while
    // the operator may use it.
    std::shared_ptr<xgm::IParallelJobManager> m_pJobManager;
    std::shared_ptr<xgm::MeshChangeSet> m_pChangeSet;
    // The operator's computation whose failure was last reported.
    int m_nReportedValidation = -1;
    // The user stopped the last preview computation: the operator may hold
    // the stopped work (as a cancelled or a failed result), so Accept starts
    // it afresh.
    bool m_bPreviewStopped = false;
};

/// Builds the boolean tool on exactly two selected plain mesh objects: the
/// first becomes A, the second B.
class BooleanToolBuilder : public ShellToolBuilder
{
public:
    BooleanToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[BooleanTool - ActivationChanged (Activated)]" / "(Deactivated)".
class BooleanActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit BooleanActivationChangedHistoryNode(bool bActivated);
};
