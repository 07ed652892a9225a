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

SimpleCutSOTool::SimpleCutSOTool() : m_pOperator(std::make_unique<xgm::MeshPlaneCut>())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        "cutType", [this] { return GetCutType(); }, [this](int n) { SetCutType(n); }));
    set.AddIntParameter(ToolIntParameter(
        "fillType", [this] { return GetFillType(); }, [this](int n) { SetFillType(n); }));
    ToolShell::AddGroup(*this, ISurfaceCut::InterfaceName(), [this] { NotifyPotentialStateCheckpoint(); }, [] {});
    set.AddVector3fParameter(ToolVector3fParameter(
        "origin", [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        "originWorld", [this] { return GetOriginWorld(); }, [this](const Wm4::Vector3f& v) { SetOriginWorld(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        "normal", [this] { return GetNormal(); }, [this](const Wm4::Vector3f& v) { SetNormal(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        "rotation", [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    ToolShell::AddGroup(*this, ITransformable::InterfaceName(), [this] { ITransformable_EndInteraction(); }, [] {});
}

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

    Wm4::Vector3f vCentre(0.0f, 0.0f, 0.0f);
    if (pSurface != nullptr && pSurface->GetMesh() != nullptr && pSurface->GetMesh()->GetVertexCount() > 0) {
        Wm4::AxisAlignedBox3f box;
        pSurface->GetMesh()->GetBounds(box);
        vCentre = Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                0.5f * (box.Min[2] + box.Max[2]));
    }
    xgm::Frame3f plane(vCentre);
    plane.SetFromNormal(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    op.SetPlane(plane);
    m_Plane.Start(op.GetPlaneFrame());
    m_nCutType = PlaneCutOperatorType(op.GetCutType());
    m_nFillType = PlaneCutOperatorType(op.GetFillType());

    NotifyGroup(ISurfaceCut::InterfaceName());
    NotifyGroup(ITransformable::InterfaceName());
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
    FlushAsyncParameterChange(true);
    PublishFrame(ITransformable_GetFrame());
    return ToolActionApply;
}

int SimpleCutSOTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    PublishFrame(ITransformable_GetFrame());
    return ToolActionClose;
}

void SimpleCutSOTool::ApplyAsyncParameterChange(bool /*bApply*/) { ToolShell::OnStateCheckpoint(*this); }

void SimpleCutSOTool::Apply()
{
    if (m_pTarget == nullptr) {
        return;
    }
    xgm::MeshPlaneCut& op = *m_pOperator;
    m_pLastChange = CommitPlaneCut(
        *this, *m_pTarget, op,
        [&op](const std::shared_ptr<xgm::SurfaceChange>& pChange, bool* pbUVChanged,
              std::vector<std::pair<int, int>>* pNewGroups) { return op.GetChange(pChange, pbUVChanged, pNewGroups); },
        CutFailedErrorCode);
}

void SimpleCutSOTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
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
    m_bHoldsTarget = false;
}

const xgm::BitSet& SimpleCutSOTool::GetAffectedRegion(xgm::AxisBoxSet* pBoxes)
{
    Wm4::AxisAlignedBox3f box;
    const xgm::BitSet& removed = m_pOperator->GetRemovedTriangles(box);
    if (pBoxes != nullptr) {
        pBoxes->AddBox(box);
    }
    return removed;
}

// ---- ISurfaceCut ---------------------------------------------------------------------------

void SimpleCutSOTool::SetCutType(int nType)
{
    ToolShell::SetParameter(*this, m_nCutType, nType, [this] {
        m_pOperator->SetCutType(PlaneCutOperatorType(m_nCutType));
        NotifyGroup(ISurfaceCut::InterfaceName());
    });
}

void SimpleCutSOTool::SetFillType(int nType)
{
    ToolShell::SetParameter(*this, m_nFillType, nType, [this] {
        m_pOperator->SetFillType(PlaneCutOperatorType(m_nFillType));
        NotifyGroup(ISurfaceCut::InterfaceName());
    });
}

void SimpleCutSOTool::SetHardEdge(bool /*bHard*/) {}

void SimpleCutSOTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

// ---- ITransformable ------------------------------------------------------------------------

void SimpleCutSOTool::UpdatePlane()
{
    m_pOperator->SetPlane(m_Plane.GetPlane());
    NotifyGroup(ITransformable::InterfaceName());
}

void SimpleCutSOTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    if (!IsActive() || !m_Plane.MovesOrigin(vOrigin)) {
        return;
    }
    BeginParameterEdit();
    m_Plane.SetOrigin(vOrigin);
    UpdatePlane();
}

void SimpleCutSOTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (!IsActive() || !m_Plane.ChangesRotation(mRotation)) {
        return;
    }
    BeginParameterEdit();
    m_Plane.SetRotation(mRotation);
    UpdatePlane();
}

xgm::Frame3f SimpleCutSOTool::ITransformable_GetBaseFrame() { return m_Plane.GetBaseFrame(); }

xgm::Frame3f SimpleCutSOTool::ITransformable_GetFrame()
{
    return m_pOperator != nullptr ? m_pOperator->GetPlaneFrame() : m_Plane.GetBaseFrame();
}

void SimpleCutSOTool::ITransformable_EndInteraction() { ToolShell::OnStateCheckpoint(*this); }

Wm4::Vector3f SimpleCutSOTool::GetNormal() { return ITransformable_GetFrame().GetZAxis(); }

void SimpleCutSOTool::SetNormal(const Wm4::Vector3f& n)
{
    Wm4::Matrix3f R;
    if (m_Plane.RotationOnto(n, R)) {
        ITransformable_SetRotation(R);
    }
}

Wm4::Vector3f SimpleCutSOTool::GetOriginWorld() { return SceneToWorldPoint(*this, ITransformable_GetOrigin()); }

void SimpleCutSOTool::SetOriginWorld(const Wm4::Vector3f& vWorld)
{
    ITransformable_SetOrigin(WorldToScenePoint(*this, vWorld));
}

void SimpleCutSOTool::NotifyGroup(const char* pGroup)
{
    NotifyPlaneCutGroup(*this, m_SurfaceCutChangedSignal, m_TransformableChangedSignal, pGroup);
}

// ---- Builder -------------------------------------------------------------------------------

SimpleCutSOToolBuilder::SimpleCutSOToolBuilder() : ShellToolBuilder(SimpleCutSOTool::TypeID) {}

std::shared_ptr<Tool> SimpleCutSOToolBuilder::MakeTool() { return std::make_shared<SimpleCutSOTool>(); }

void SimpleCutSOToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<SimpleCutSOTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
