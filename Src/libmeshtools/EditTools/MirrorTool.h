#pragma once
// Mirror (tool type 38, "Mirror"): makes one mesh object symmetric about a
// plane the user places with the gizmo or the panel (through ITransformable):
// the part below the plane is removed, the rest reflected and joined to it
// along the plane (xgm::MeshMirror, owned by the tool). The tool's renderer
// draws the operator's preview; accepting writes the mirror into the object
// as one undoable change.
//
// The plane is the initial frame (origin "origin", set at activation to the
// centre of the mesh's box with X = 0, normal (1, 0, 0)) with its axes turned
// by "rotation". Origin moves of at most 1.1920929e-7 (squared) and a
// rotation equal bit for bit to the current one are ignored. Plane edits are
// undo steps inside the tool: a checkpoint (the gizmo's release, the panel)
// or Update after an edit records one "[MirrorTool - ParamsChanged]" node
// holding the plane before and after the edit; a checkpoint without an edit
// records nothing. UI thread only.

#include <memory>
#include <string>

#include "Core/ITransformable.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/IMirror.h"
#include "EditTools/PlaneFramePlacement.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class MeshChangeSet;
class MeshMirror;
}  // namespace xgm

namespace fc {

class MirrorTool : public Tool, public IMirror, public ITransformable
{
public:
    static constexpr int TypeID = ToolTypeId::Mirror;
    /// Reported when the mirror cannot be computed on accept, or when its
    /// result would not be sound (coordinates that are not finite, two
    /// triangles on the same three vertices): nothing is changed.
    static constexpr unsigned int MirrorFailedErrorCode = 100;
    /// Reported by accept when the whole object lies below the plane (the
    /// mirror would empty it): nothing is changed and the tool stays open.
    static constexpr unsigned int WarningNothingAbovePlane = 1051;

    MirrorTool();
    ~MirrorTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    /// Base Activate, the "Activated" node, the plane at the box centre with X = 0.
    bool Activate() override;
    bool Deactivate() override;
    /// Records a plane edit not yet recorded, then base Update.
    void Update() override;
    /// The frame's update step: the mirrored result brought up to date for
    /// the renderer (a failure is reported, and what the operator holds is drawn).
    void PreRenderUpdate() override;
    /// Gives the target back to the scene.
    void Shutdown() override;
    /// Flushes a pending asynchronous change and publishes the plane; apply
    /// (8), or stay active (2) with a warning when nothing lies above the plane.
    int GetAcceptAction() override;
    /// The same; close (4).
    int GetCancelAction() override;
    /// Writes the mirror into the target as one undoable change; a result that
    /// fails or is not sound is taken back and reported.
    void Apply() override;
    void ApplyAsyncParameterChange(bool bApply) override;

    /// The builder's hand-over: the tool goes on top of the object's owner stack.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    /// The plane normal: the Z axis of the current frame.
    Wm4::Vector3f GetNormal();
    /// Turns the plane so that its normal is n (the rotation from (1, 0, 0) onto n).
    void SetNormal(const Wm4::Vector3f& n);
    /// The checkpoint: when updated and the plane was edited, one parameters node.
    void OnStateCheckpoint();
    /// Puts the plane of a parameters node back (undo and redo).
    void RestorePlane(const Wm4::Vector3f& vOrigin, const Wm4::Matrix3f& mRotation);

    xgm::MeshMirror* GetMirror() { return m_pOperator.get(); }
    std::shared_ptr<xgm::MeshChangeSet> GetLastChangeSet() const { return m_pLastChangeSet; }

    // ---- IMirror ----------------------------------------------------------------------
    std::shared_ptr<MeshSO> GetTargetObject() override { return m_pTarget; }
    bool ValidateMirror() override;
    const xgm::VFTriangleMesh* GetMirrorResultMesh() override;
    xgm::Frame3f GetMirrorPlaneFrame() override { return ITransformable_GetFrame(); }
    const xgm::BitSet* GetEditRegion(xgm::AxisBoxSet* pBoxes) override;

    // ---- ITransformable ---------------------------------------------------------------
    Wm4::Vector3f ITransformable_GetOrigin() override { return m_Plane.GetOrigin(); }
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_Plane.GetRotation(); }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override { return true; }
    /// The frame at (0, 0, 0) whose Z axis is (1, 0, 0).
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    /// The operator's plane frame.
    xgm::Frame3f ITransformable_GetFrame() override;
    void ITransformable_EndInteraction() override { OnStateCheckpoint(); }

private:
    /// The plane goes to the operator.
    void UpdatePlane();
    void RecordParameters(bool bInteraction);
    void ReleaseTarget();

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    std::unique_ptr<xgm::MeshMirror> m_pOperator;
    PlaneFramePlacement m_Plane{Wm4::Vector3f(1.0f, 0.0f, 0.0f)};
    bool m_bParametersChanged = false;
    /// The plane as last recorded (the old values of the next node).
    Wm4::Vector3f m_vRecordedOrigin{0.0f, 0.0f, 0.0f};
    Wm4::Matrix3f m_mRecordedRotation = Wm4::Matrix3f::ZERO;
    std::shared_ptr<xgm::MeshChangeSet> m_pLastChangeSet;
    xgm::Signal<> m_MirrorChangedSignal;
};

/// Builds the mirror on the one selected mesh object while no tool is active.
class MirrorToolBuilder : public ShellToolBuilder
{
public:
    MirrorToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
