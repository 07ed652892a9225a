#pragma once
// The base of the tools that edit the selected area of one mesh object
// (reduce, remesh, set UV, ...). Such a tool is started while the face
// selection holds triangles: its builder makes it the owner of the object
// (SetTarget), the initializer hands it the selection (SetSelectedTriangles),
// it drives one region operator over that area while the user changes
// parameters and watches the preview, writes the result as one undoable
// surface change on accept, and hands back the triangles the face selection
// comes back with (GetTrianglesToRestore).
//
// Steps, as the tool manager drives them:
//   Activate:   base Activate, the activation node, InitializeEdit (its
//               answer: a tool whose operator finds no region does not start);
//   Update:     CommitParameterChanges(true), base Update;
//   accept:     a pending asynchronous change is flushed, the edit is
//               validated (an edit that cannot be computed is reported
//               through the error handler and the tool closes without
//               applying; one whose computation the user cancelled keeps
//               the tool open), then GetEditAcceptAction;
//   Apply:      ApplyEdit, then the result triangles; a failed edit records
//               nothing, leaves the mesh as it was and keeps the selection;
//   cancel:     flush, then close (the mesh is never touched);
//   leaving:    OnBeforeDeactivate records a checkpoint of the parameter
//               values; Deactivate records the deactivation node; Shutdown
//               gives up the hold on the object.
// Nothing is recorded while the history undoes or redoes. UI thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/Tool.h"
#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {
class AxisBoxSet;
class BitSet;
}  // namespace xgm

namespace fc {

class ToolHistoryNode;

class FaceSelectionEditTool : public Tool, public ISelectedAreaManipulationTool
{
public:
    /// One edited region as the edit renderer draws it: the meshes to show
    /// (the result, or the unedited region while none exists), line geometry,
    /// and whether the region has no valid result.
    typedef xgm::MultiComponentMeshEdit::EditPreview PreviewRegion;

    /// The fatal error reported when accepting finds an edit that cannot be
    /// computed.
    static constexpr unsigned int EditFailedErrorCode = 100;
    /// The fatal error reported when accepting is refused for a reason the
    /// tool can name (GetRefusal); the tool then stays active.
    static constexpr unsigned int EditRefusedErrorCode = 101;

    FaceSelectionEditTool();
    /// Gives up the hold on the object when Shutdown has not.
    ~FaceSelectionEditTool() override;

    // ---- Tool --------------------------------------------------------------------------

    /// 0, the generic tool; each concrete tool answers its own id.
    int GetType() const override;
    /// "FaceSelectionEdit".
    std::string GetTypeName() const override;
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void OnBeforeDeactivate() override;
    void Shutdown() override;
    int GetAcceptAction() override;
    /// Flushes a pending asynchronous change; 4.
    int GetCancelAction() override;
    void Apply() override;
    void OnCameraChanged() override;
    /// CommitParameterChanges(bApply).
    void ApplyAsyncParameterChange(bool bApply) override;

    // ---- The edit ------------------------------------------------------------------------

    /// The triangles to select after the edit; the selected ones here.
    virtual void GetResultTriangles(std::set<int>& sResult);
    /// HasEditOperator.
    virtual bool HasEditROI();
    /// The region's triangles when it has any (null otherwise); with pBounds,
    /// its boxes and their union replace those of pBounds.
    virtual const xgm::BitSet* GetEditROI(xgm::AxisBoxSet* pBounds);
    /// False; a tool whose operator other code drives answers true.
    virtual bool HasOperatorAccess();
    /// Null here.
    virtual xgm::MultiComponentMeshEdit* GetOperator();
    /// Refills the preview, one record per region.
    virtual void GetPreviewRegions(std::vector<PreviewRegion>& vRegions) = 0;
    /// Changes whenever the preview changes; 0 before any result.
    virtual int GetPreviewVersion() = 0;
    /// Binds the operator to the target and the selected triangles and brings
    /// operator and tool parameters into step; false when there is nothing
    /// to edit.
    virtual bool InitializeEdit() = 0;
    virtual bool HasEditOperator() = 0;
    /// After the deactivation node; nothing here.
    virtual void OnDeactivated();
    /// Brings the operator up to date; its region's triangles, null without one.
    virtual const xgm::BitSet* GetEditROITriangles() = 0;
    /// Brings the operator up to date; its region boxes (none without one).
    virtual void GetEditROIBounds(xgm::AxisBoxSet& bounds) = 0;
    /// The accept action code when the edit can be applied.
    virtual int GetEditAcceptAction() = 0;
    /// Writes the edit into the target as one recorded surface change; false,
    /// with nothing recorded and the mesh as it was, when it cannot.
    virtual bool ApplyEdit() = 0;
    virtual std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) = 0;
    /// Ends the parameter set's open edit: a values node and, with
    /// bPushGuard, an interaction guard when a value changed.
    virtual void CommitParameterChanges(bool bPushGuard) = 0;

    /// What the edit renderer asks before drawing the preview: whether the
    /// operator exists (the arguments of the renderer are not needed).
    bool HasPreview() { return HasEditOperator(); }

    // ---- Target and selection ----------------------------------------------------------------

    /// Pushes the tool onto the object's owner stack and keeps the object;
    /// the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);

    std::shared_ptr<MeshSO> GetTargetSO() override;
    /// Replaces the selected triangles (unless given the tool's own set) and
    /// makes the result triangles a copy of them.
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override;
    /// The result triangles: the selection until Apply replaced them.
    const std::set<int>& GetTrianglesToRestore() override;

    /// Why the last accept was refused, for the tool's error box ("" when it
    /// was not).
    const std::string& GetRefusal() const { return m_sRefusal; }
    /// "Cannot Accept" and the refusal, for EditRefusedErrorCode.
    FailureMessage GetFailureMessage(unsigned int nErrorCode) const override;

protected:
    /// Unless undo or redo runs: the activation node on the history signal.
    void RecordActivationChange(bool bActivated);
    /// Whether the edit can be computed now; accepting asks it before the
    /// edit is applied. True here.
    virtual bool ValidateEdit();
    /// Whether the user cancelled the last computation of the edit (its
    /// progress window); false here.
    virtual bool IsEditCancelled();
    /// A reason, known before the edit is computed, why the edit would not
    /// give a sound result; "" here. Accepting then tells the user and keeps
    /// the tool active, so that a setting can be changed.
    virtual std::string RefusalBeforeEdit() { return std::string(); }
    /// Why the edit just failed to compute, when the tool can name it; ""
    /// here (the generic failure box, and the tool closes).
    virtual std::string EditFailureReason() { return std::string(); }

    /// The selected ids that are triangles of the target's mesh.
    std::set<unsigned> GetValidSelectedTriangles() const;

    // Shared steps of the tools that drive a region operator.

    /// Execution controller (the tool manager), the target's surface and the
    /// selected triangles; whether the operator found regions to edit.
    bool BindOperator(xgm::MultiComponentMeshEdit& op, bool bUseExecutionController, bool bUseJobManager);
    /// The recorded change of ApplyEdit: the operator fills a SurfaceChange
    /// inside the object's external-change bracket. On failure the report
    /// names pSource, any part already applied is taken back and the bracket
    /// is cancelled: nothing is recorded. A result with a vertex whose
    /// coordinates are not finite is taken back the same way (the tool then
    /// reports that the edit failed): it would be a broken mesh.
    bool ApplyOperatorEdit(xgm::MultiComponentMeshEdit& op, const char* pSource);
    /// The operator's result, validated; the region bits or null.
    static const xgm::BitSet* OperatorROITriangles(xgm::MultiComponentMeshEdit* pOp);
    static void OperatorROIBounds(xgm::MultiComponentMeshEdit* pOp, xgm::AxisBoxSet& bounds);
    static void OperatorPreviewRegions(xgm::MultiComponentMeshEdit* pOp, std::vector<PreviewRegion>& vRegions);
    static int OperatorPreviewVersion(const xgm::MultiComponentMeshEdit* pOp);
    /// The operator's output triangles as result triangles.
    static void OperatorResultTriangles(const xgm::MultiComponentMeshEdit* pOp, std::set<int>& sResult);
    /// Whether the operator computes a result (its jobs run through the
    /// execution controller it was given). An operator whose last run the
    /// user cancelled runs again.
    bool ValidateOperator(xgm::MultiComponentMeshEdit* pOp);
    /// Whether the operator's last computation was cancelled.
    static bool OperatorCancelled(const xgm::MultiComponentMeshEdit* pOp);
    /// The group-handler pattern: the tool was updated and a value changed
    /// since the open snapshot: values node and guard.
    void CommitWithGuard(bool bPushGuard);
    /// The reset handler of a parameter group: while active, a parameter
    /// edit, the defaults, the notification, and then the edit is committed
    /// as its own undo step (the property panel checks only its extra groups
    /// after a reset, so the reset closes its own edit).
    void ResetParametersAsOneStep(const std::function<void()>& setDefaults, const std::function<void()>& notify);
    /// The operator's region changed: the tool-changed signal, so that a
    /// renderer takes the new region.
    void OnOperatorROIChanged();
    /// Replaces the triangles the face selection comes back with.
    void SetResultTriangles(const std::set<int>& sTriangles) { m_ResultTriangles = sTriangles; }

private:
    xgm::ScopedSignalConnection m_ROIConnection;
    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::set<int> m_SelectedTriangles;
    std::set<int> m_ResultTriangles;
    // The last ApplyOperatorEdit took back an unsound result: coordinates
    // that are not finite, or two triangles on the same three vertices.
    bool m_bResultUnsound = false;
    std::string m_sRefusal;
};

}  // namespace fc
