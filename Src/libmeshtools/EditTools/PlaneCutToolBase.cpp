#include "EditTools/PlaneCutToolBase.h"

#include "Core/MeshToolsAssert.h"
#include "Core/Tool.h"
#include "Core/ToolShell.h"
#include "EditTools/FaceSelectionEditTool.h"
// The tools' headers declare the two forms compiled here; they come before
// the definitions, as in a unity build that puts the tools after this file.
#include "EditTools/FacePlanarCutTool.h"
#include "EditTools/SimpleCutSOTool.h"
#include "EditTools/PlaneCutCommit.h"
#include "EditTools/ToolFrameValues.h"
#include "Operators/MeshPlaneCut.h"
#include "mesh/changes/SurfaceChange.h"

namespace fc {

template <class ToolBase>
PlaneCutToolBase<ToolBase>::PlaneCutToolBase() : m_pOperator(std::make_unique<xgm::MeshPlaneCut>())
{
}

template <class ToolBase>
PlaneCutToolBase<ToolBase>::~PlaneCutToolBase() = default;

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::PreRenderUpdate()
{
    ToolBase::PreRenderUpdate();
    fcASSERT_AS(m_pOperator->Validate(), "bForceOK");
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::AddCutTypeParameters()
{
    ToolParameterSet& set = *this->GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        ISurfaceCut::kCutType, [this] { return GetCutType(); }, [this](int n) { SetCutType(n); }));
    set.AddIntParameter(ToolIntParameter(
        ISurfaceCut::kFillType, [this] { return GetFillType(); }, [this](int n) { SetFillType(n); }));
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::AddPlaneParameters()
{
    ToolParameterSet& set = *this->GetParameterSet();
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOriginWorld, [this] { return GetOriginWorld(); },
        [this](const Wm4::Vector3f& v) { SetOriginWorld(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kNormal, [this] { return GetNormal(); }, [this](const Wm4::Vector3f& v) { SetNormal(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    ToolShell::AddGroup(*this, ITransformable::InterfaceName(), [this] { ITransformable_EndInteraction(); }, [] {});
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::StartPlane(const Wm4::Vector3f& vCentre)
{
    xgm::MeshPlaneCut& op = *m_pOperator;
    xgm::Frame3f plane(vCentre);
    plane.SetFromNormal(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    op.SetPlane(plane);
    m_Plane.Start(op.GetPlaneFrame());
    m_nCutType = PlaneCutOperatorType(op.GetCutType());
    m_nFillType = PlaneCutOperatorType(op.GetFillType());
}

// ---- ISurfaceCut ---------------------------------------------------------------------------

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::SetCutType(int nType)
{
    ToolShell::SetParameter(*this, m_nCutType, nType, [this] {
        m_pOperator->SetCutType(PlaneCutOperatorType(m_nCutType));
        NotifyGroup(ISurfaceCut::InterfaceName());
    });
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::SetFillType(int nType)
{
    ToolShell::SetParameter(*this, m_nFillType, nType, [this] {
        m_pOperator->SetFillType(PlaneCutOperatorType(m_nFillType));
        NotifyGroup(ISurfaceCut::InterfaceName());
    });
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::SetHardEdge(bool /*bHard*/)
{
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::NotifyPotentialStateCheckpoint()
{
    ToolShell::OnStateCheckpoint(*this);
}

// ---- ITransformable ------------------------------------------------------------------------

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::UpdatePlane()
{
    m_pOperator->SetPlane(m_Plane.GetPlane());
    NotifyGroup(ITransformable::InterfaceName());
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    if (!this->IsActive() || !m_Plane.MovesOrigin(vOrigin)) {
        return;
    }
    this->BeginParameterEdit();
    m_Plane.SetOrigin(vOrigin);
    UpdatePlane();
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (!this->IsActive() || !m_Plane.ChangesRotation(mRotation)) {
        return;
    }
    this->BeginParameterEdit();
    m_Plane.SetRotation(mRotation);
    UpdatePlane();
}

template <class ToolBase>
xgm::Frame3f PlaneCutToolBase<ToolBase>::ITransformable_GetBaseFrame()
{
    return m_Plane.GetBaseFrame();
}

template <class ToolBase>
xgm::Frame3f PlaneCutToolBase<ToolBase>::ITransformable_GetFrame()
{
    return m_pOperator != nullptr ? m_pOperator->GetPlaneFrame() : m_Plane.GetBaseFrame();
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::ITransformable_EndInteraction()
{
    ToolShell::OnStateCheckpoint(*this);
}

template <class ToolBase>
Wm4::Vector3f PlaneCutToolBase<ToolBase>::GetNormal()
{
    return ITransformable_GetFrame().GetZAxis();
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::SetNormal(const Wm4::Vector3f& n)
{
    Wm4::Matrix3f R;
    if (m_Plane.RotationOnto(n, R)) {
        ITransformable_SetRotation(R);
    }
}

template <class ToolBase>
Wm4::Vector3f PlaneCutToolBase<ToolBase>::GetOriginWorld()
{
    return SceneToWorldPoint(*this, ITransformable_GetOrigin());
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::SetOriginWorld(const Wm4::Vector3f& vWorld)
{
    ITransformable_SetOrigin(WorldToScenePoint(*this, vWorld));
}

template <class ToolBase>
void PlaneCutToolBase<ToolBase>::NotifyGroup(const char* pGroup)
{
    NotifyPlaneCutGroup(*this, m_SurfaceCutChangedSignal, m_TransformableChangedSignal, pGroup);
}

template class PlaneCutToolBase<Tool>;
template class PlaneCutToolBase<FaceSelectionEditTool>;

}  // namespace fc
