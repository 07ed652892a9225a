/*
 * Cuts one mesh object with a movable plane. Activate gives the operator the object's surface and
 * starts the plane at the centre of the mesh bounds; Update then runs a state checkpoint on each
 * call. Accept and cancel both flush pending parameter changes and publish the final frame before
 * they return their action. Apply commits the operator's change to the target, whose pointer
 * outlives the hold released in Shutdown.
 */
#include "EditTools/SimpleCutSOTool.h"

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/PlaneCutCommit.h"
#include "EditTools/SimpleProjectionSurface.h"
#include "EditTools/ToolFrameValues.h"
#include "Operators/MeshPlaneCut.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/AxisBoxSet.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

/// "[SimpleCutSOTool - ActivationChanged (Activated)]" / "(Deactivated)".
class CutActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit CutActivationChangedHistoryNode(bool bActivated)
        : ActivationChangedHistoryNode("SimpleCutSOTool", bActivated)
    {
    }
};

void PushActivation(Tool& tool, bool bActivated)
{
    ToolShell::PushActivationChange(
        tool, [bActivated] { return std::make_shared<CutActivationChangedHistoryNode>(bActivated); });
}

}  // namespace

SimpleCutSOTool::SimpleCutSOTool()
{
    AddCutTypeParameters();
    // Activate notifies this group under the same InterfaceName, so the two must stay in step.
    ToolShell::AddGroup(*this, ISurfaceCut::InterfaceName(), [this] { NotifyPotentialStateCheckpoint(); }, [] {});
    AddPlaneParameters();
}

// Covers a tool dropped without Shutdown; after Shutdown the flag is down and this does nothing.
SimpleCutSOTool::~SimpleCutSOTool() { ReleaseTarget(); }

int SimpleCutSOTool::GetType() const { return TypeID; }

std::string SimpleCutSOTool::GetTypeName() const { return "SimpleCutSO"; }

// ---- life cycle ----------------------------------------------------------------------------

bool SimpleCutSOTool::Activate()
{
    Tool::Activate();
    xgm::MeshPlaneCut& op = *m_pOperator;
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTarget != nullptr ? m_pTarget->GetSurface() : nullptr;
    op.SetSurface(pSurface);
    op.SetProjectionSurface(std::make_shared<SimpleProjectionSurface>(pSurface));

    // With no mesh or no vertices the plane starts at the origin, and no bounds are asked for.
    // Bounds from (0, 0, 0) to (10, 4, 2) give the centre (5, 2, 1).
    Wm4::Vector3f vCentre(0.0f, 0.0f, 0.0f);
    if (pSurface != nullptr && pSurface->GetMesh() != nullptr && pSurface->GetMesh()->GetVertexCount() > 0) {
        Wm4::AxisAlignedBox3f box;
        pSurface->GetMesh()->GetBounds(box);
        vCentre = Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                0.5f * (box.Min[2] + box.Max[2]));
    }
    StartPlane(vCentre);

    // Notified after StartPlane, so listeners that read the values now get the starting plane.
    NotifyGroup(ISurfaceCut::InterfaceName());
    NotifyGroup(ITransformable::InterfaceName());
    // Begun once the starting plane is set, and before the activation record is pushed.
    ToolShell::BeginActivationSnapshot(*this);
    PushActivation(*this, true);
    return true;
}

bool SimpleCutSOTool::Deactivate()
{
    Tool::Deactivate();
    PushActivation(*this, false);
    return true;
}

void SimpleCutSOTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void SimpleCutSOTool::OnBeforeDeactivate() { RecordCurrentParameterValues(*this); }

void SimpleCutSOTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

int SimpleCutSOTool::GetAcceptAction()
{
    // The flush comes first, so the published frame includes a change that was still pending.
    FlushAsyncParameterChange(true);
    PublishFrame(ITransformable_GetFrame());
    return ToolActionApply;
}

int SimpleCutSOTool::GetCancelAction()
{
    // Cancel settles pending changes just as accept does; the two differ in the action returned.
    FlushAsyncParameterChange(true);
    PublishFrame(ITransformable_GetFrame());
    return ToolActionClose;
}

// The argument has no effect: a checkpoint is run whatever the caller passes.
void SimpleCutSOTool::ApplyAsyncParameterChange(bool /*bApply*/) { ToolShell::OnStateCheckpoint(*this); }

void SimpleCutSOTool::Apply()
{
    if (m_pTarget == nullptr) {
        return;
    }
    xgm::MeshPlaneCut& op = *m_pOperator;
    // The lambda lets the shared commit code fetch the change from this operator. It captures op
    // by reference, so the operator must live until the commit has finished with it.
    m_pLastChange = CommitPlaneCut(
        *this, *m_pTarget, op,
        [&op](const std::shared_ptr<xgm::SurfaceChange>& pChange, bool* pbUVChanged,
              std::vector<std::pair<int, int>>* pNewGroups) { return op.GetChange(pChange, pbUVChanged, pNewGroups); },
        CutFailedErrorCode);
}

void SimpleCutSOTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old target is released first, so replacing it leaves no push behind; a null target
    // leaves the tool holding nothing.
    ReleaseTarget();
    m_pTarget = pTarget;
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
        m_bHoldsTarget = true;
    }
}

void SimpleCutSOTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    // Just the flag is cleared. m_pTarget stays set because Apply still needs it after Shutdown,
    // and the lowered flag makes further calls harmless.
    m_bHoldsTarget = false;
}

// Returns the operator's own set by reference, not a copy. The box is always fetched with it but
// added only when the caller passes pBoxes.
const xgm::BitSet& SimpleCutSOTool::GetAffectedRegion(xgm::AxisBoxSet* pBoxes)
{
    Wm4::AxisAlignedBox3f box;
    const xgm::BitSet& removed = m_pOperator->GetRemovedTriangles(box);
    if (pBoxes != nullptr) {
        pBoxes->AddBox(box);
    }
    return removed;
}

// ---- Builder -------------------------------------------------------------------------------

SimpleCutSOToolBuilder::SimpleCutSOToolBuilder() : ShellToolBuilder(SimpleCutSOTool::TypeID) {}

std::shared_ptr<Tool> SimpleCutSOToolBuilder::MakeTool() { return std::make_shared<SimpleCutSOTool>(); }

void SimpleCutSOToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Expects at least one target, since front() on an empty list is undefined.
    static_cast<SimpleCutSOTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
