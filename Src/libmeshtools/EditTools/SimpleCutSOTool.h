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

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/ISimpleCut.h"
#include "EditTools/PlaneCutToolBase.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class AxisBoxSet;
class BitSet;
class MeshPlaneCut;
class SurfaceChange;
}  // namespace xgm

namespace fc {

extern template class PlaneCutToolBase<Tool>;

class SimpleCutSOTool : public PlaneCutToolBase<Tool>, public ISimpleCut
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

    // ---- ISimpleCut ---------------------------------------------------------------------
    std::shared_ptr<MeshSO> GetTargetObject() override { return m_pTarget; }
    xgm::MeshPlaneCut* GetPlaneCut() override { return m_pOperator.get(); }

    // ---- ISurfaceCut --------------------------------------------------------------------
    bool GetHardEdge() override { return false; }

private:
    void ReleaseTarget();

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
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
