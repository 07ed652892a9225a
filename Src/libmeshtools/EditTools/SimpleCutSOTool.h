#pragma once
// Plane Cut on a whole object (tool type 44, "SimpleCutSO"): cuts one mesh
// object with a plane the user places with the gizmo or the panel (through
// ITransformable), cutting and filling the openings as chosen (through
// ISurfaceCut), with an owned xgm::MeshPlaneCut over the whole surface. The
// tool's renderer draws the operator's cut; accepting writes it as one
// undoable change of the object.
//
// The plane is the initial frame (origin "origin", axes as set at activation)
// with its axes turned by "rotation"; its Z axis, the normal, points into the
// kept side. Activation puts it through the centre of the mesh's box with
// normal (0, 1, 0) and identity rotation, and reads "cutType" 0 and
// "fillType" 3 back from the operator. Setters do nothing while the tool is
// inactive; origin moves of at most 1.1920929e-7 (squared) and a rotation
// equal bit for bit to the current one are ignored; out-of-range cut and fill
// types are kept as given and reach the operator as 0. Edits are committed
// as undo steps inside the tool at the groups' checkpoints.
//
// A cut that cannot be computed on accept is reported through the tool's
// error handler and leaves the mesh and the history as they were. UI thread
// only.

#include <memory>
#include <string>

#include "Core/ITransformable.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/ISimpleCut.h"
#include "EditTools/ISurfaceCut.h"
#include "EditTools/PlaneFramePlacement.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class AxisBoxSet;
class BitSet;
class MeshPlaneCut;
class SurfaceChange;
}  // namespace xgm

namespace fc {

class SimpleCutSOTool : public Tool, public ITransformable, public ISurfaceCut, public ISimpleCut
{
public:
    static constexpr int TypeID = ToolTypeId::SimpleCutSO;
    /// Reported when the cut cannot be computed on accept.
    static constexpr unsigned int CutFailedErrorCode = 100;

    SimpleCutSOTool();
    ~SimpleCutSOTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    bool Activate() override;
    bool Deactivate() override;
    /// Commits pending edits, then base Update.
    void Update() override;
    /// Records every parameter's current value as one node.
    void OnBeforeDeactivate() override;
    /// Gives the target back to the scene.
    void Shutdown() override;
    /// Flushes a pending asynchronous change and publishes the plane; apply (8).
    int GetAcceptAction() override;
    /// The same; close (4).
    int GetCancelAction() override;
    /// Writes the cut into the target as one undoable change.
    void Apply() override;
    void ApplyAsyncParameterChange(bool bApply) override;

    /// The builder's hand-over: the tool goes on top of the object's owner stack.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);

    /// The operator's removed triangles, adding the region box to pBoxes when given.
    const xgm::BitSet& GetAffectedRegion(xgm::AxisBoxSet* pBoxes);
    /// The plane normal: the Z axis of the current frame.
    Wm4::Vector3f GetNormal();
    /// Turns the plane so that its normal is n (the rotation from (0, 1, 0) onto n).
    void SetNormal(const Wm4::Vector3f& n);
    /// "origin" in world coordinates (the tool manager's coordinate transform).
    Wm4::Vector3f GetOriginWorld();
    void SetOriginWorld(const Wm4::Vector3f& vWorld);
    std::shared_ptr<xgm::SurfaceChange> GetLastChange() const { return m_pLastChange; }
    xgm::Signal<>& GetTransformableChangedSignal() { return m_TransformableChangedSignal; }

    // ---- ISimpleCut ---------------------------------------------------------------------
    std::shared_ptr<MeshSO> GetTargetObject() override { return m_pTarget; }
    xgm::MeshPlaneCut* GetPlaneCut() override { return m_pOperator.get(); }

    // ---- ISurfaceCut --------------------------------------------------------------------
    int GetCutType() override { return m_nCutType; }
    void SetCutType(int nType) override;
    int GetFillType() override { return m_nFillType; }
    void SetFillType(int nType) override;
    bool GetHardEdge() override { return false; }
    void SetHardEdge(bool bHard) override;
    void NotifyPotentialStateCheckpoint() override;

    // ---- ITransformable -----------------------------------------------------------------
    Wm4::Vector3f ITransformable_GetOrigin() override { return m_Plane.GetOrigin(); }
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_Plane.GetRotation(); }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override { return true; }
    /// The frame at (0, 0, 0) whose Z axis is (0, 1, 0).
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    /// The operator's plane frame.
    xgm::Frame3f ITransformable_GetFrame() override;
    void ITransformable_EndInteraction() override;

private:
    /// The plane goes to the operator.
    void UpdatePlane();
    void NotifyGroup(const char* pGroup);
    void ReleaseTarget();

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    int m_nCutType = 0;
    int m_nFillType = 3;
    std::unique_ptr<xgm::MeshPlaneCut> m_pOperator;
    PlaneFramePlacement m_Plane{Wm4::Vector3f(0.0f, 1.0f, 0.0f)};
    std::shared_ptr<xgm::SurfaceChange> m_pLastChange;
    xgm::Signal<> m_TransformableChangedSignal;
};

/// Builds the plane cut on the one selected mesh object while no tool is
/// active.
class SimpleCutSOToolBuilder : public ShellToolBuilder
{
public:
    SimpleCutSOToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
