#include "BrushTools/SculptBrushTool.h"

#include <algorithm>
#include <cmath>

#include "BrushTools/BrushSettingsManager.h"
#include "Brushes/BrushOperation.h"
#include "Core/ToolParameterSet.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

// Clamps to [0, 1] keeping NaN, which then counts as a change.
float ClampRefinementValue(float f) { return std::isnan(f) ? f : std::max(0.0f, std::min(1.0f, f)); }

}  // namespace

SculptBrushTool::SculptBrushTool()
{
    m_PlaneBaseFrame = ReferenceFrame();
    UpdatePlane();
}

SculptBrushTool::~SculptBrushTool() = default;

// ---- settings ------------------------------------------------------------------------------

void SculptBrushTool::NotifyBrushChanged()
{
    if (std::shared_ptr<xgm::BrushOperation> pOperation = m_bSecondary ? GetSecondaryBrush() : GetPrimaryBrush()) {
        Shared()->SetSettings(pOperation, ActiveSettings());
    }
    EmitBrushChanged();
    m_FilterChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(IBrushFilterProp::GetParameterGroupName());
    NotifyListeners();
}

void SculptBrushTool::NotifyRefinementChanged()
{
    if (std::shared_ptr<xgm::BrushOperation> pOperation = m_bSecondary ? GetSecondaryBrush() : GetPrimaryBrush()) {
        Shared()->SetSettings(pOperation, ActiveSettings());
    }
    m_RefinementChangedSignal.Emit();
    NotifyListeners();
    GetParameterSet()->NotifyGroupChanged(IMeshRefinement::GetParameterGroupName());
}

void SculptBrushTool::AddRefinementParameters(ToolParameterSet& parameters)
{
    parameters.AddBooleanParameter(ToolBooleanParameter(
        IMeshRefinement::kEnableRefinement, [this] { return GetEnableRefinement(); },
        [this](bool b) { SetEnableRefinement(b); }));
    parameters.AddFloatParameter(ToolFloatParameter(
        IMeshRefinement::kRefine, [this] { return GetRefine(); }, [this](float f) { SetRefine(f); }));
    parameters.AddFloatParameter(ToolFloatParameter(
        IMeshRefinement::kReduce, [this] { return GetReduce(); }, [this](float f) { SetReduce(f); }));
    parameters.AddFloatParameter(ToolFloatParameter(
        IMeshRefinement::kRefineSmooth, [this] { return GetRefineSmooth(); }, [this](float f) { SetRefineSmooth(f); }));
    parameters.AddFloatParameter(ToolFloatParameter(
        IMeshRefinement::kRefineAdaptive, [this] { return GetRefineAdaptive(); },
        [this](float f) { SetRefineAdaptive(f); }));
    parameters.AddGroup(IMeshRefinement::GetParameterGroupName());
    parameters.SetGroupHandlers(
        IMeshRefinement::GetParameterGroupName(), [this] { RefinementCheckpoint(); }, [this] { ResetRefinementDefaults(); });
}

// ---- IMeshRefinement -----------------------------------------------------------------------

void SculptBrushTool::SetEnableRefinement(bool bEnable)
{
    if (bEnable == ActiveSettings().bRefine) {
        return;
    }
    ActiveSettings().bRefine = bEnable;
    NotifyRefinementChanged();
}

void SculptBrushTool::SetRefinementValue(float& fField, float fValue)
{
    fValue = ClampRefinementValue(fValue);
    // A NaN never equals the stored value, so it is stored (and announced).
    if (fValue == fField) {
        return;
    }
    fField = fValue;
    NotifyRefinementChanged();
}

void SculptBrushTool::SetRefine(float fRefine) { SetRefinementValue(ActiveSettings().fRefinement, fRefine); }

void SculptBrushTool::SetReduce(float fReduce) { SetRefinementValue(ActiveSettings().fReduce, fReduce); }

void SculptBrushTool::SetRefineSmooth(float fSmooth)
{
    SetRefinementValue(ActiveSettings().fRefineSmoothing, fSmooth);
}

void SculptBrushTool::SetRefineAdaptive(float fAdaptive)
{
    SetRefinementValue(ActiveSettings().fRefineAdaptivity, fAdaptive);
}

// ---- IBrushFilterProp ----------------------------------------------------------------------

void SculptBrushTool::SetFilterFlag(bool (BrushSettingsManager::*getter)() const,
                                    void (BrushSettingsManager::*setter)(bool), bool bValue)
{
    BrushSettingsManager* pShared = Shared();
    if (!m_bActive || (pShared->*getter)() == bValue) {
        return;
    }
    (pShared->*setter)(bValue);
    NotifyBrushChanged();
}

bool SculptBrushTool::GetRestrictToGroup() { return Shared()->GetRestrictToGroup(); }

void SculptBrushTool::SetRestrictToGroup(bool b)
{
    SetFilterFlag(&BrushSettingsManager::GetRestrictToGroup, &BrushSettingsManager::SetRestrictToGroup, b);
}

bool SculptBrushTool::GetRestrictToExterior() { return Shared()->GetRestrictToExterior(); }

void SculptBrushTool::SetRestrictToExterior(bool b)
{
    SetFilterFlag(&BrushSettingsManager::GetRestrictToExterior, &BrushSettingsManager::SetRestrictToExterior, b);
}

bool SculptBrushTool::GetHoldBoundary() { return Shared()->GetHoldBoundary(); }

void SculptBrushTool::SetHoldBoundary(bool b)
{
    SetFilterFlag(&BrushSettingsManager::GetHoldBoundary, &BrushSettingsManager::SetHoldBoundary, b);
}

bool SculptBrushTool::GetPreserveGroups() { return Shared()->GetPreserveGroups(); }

void SculptBrushTool::SetPreserveGroups(bool b)
{
    SetFilterFlag(&BrushSettingsManager::GetPreserveGroups, &BrushSettingsManager::SetPreserveGroups, b);
}

// ---- symmetry plane ------------------------------------------------------------------------

xgm::Frame3f SculptBrushTool::ReferenceFrame()
{
    xgm::Frame3f frame(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    frame.AlignZAxis(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    return frame;
}

Wm4::Matrix3f SculptBrushTool::RotationBetween(Wm4::Vector3f a, Wm4::Vector3f b)
{
    a.Normalize();
    b.Normalize();
    const float fDot = std::max(-1.0f, std::min(1.0f, a.Dot(b)));
    Wm4::Vector3f vAxis = a.Cross(b);
    if (vAxis.Length() < 1e-6f) {
        if (fDot > 0.0f) {
            return Wm4::Matrix3f::IDENTITY;
        }
        // Opposite: any axis perpendicular to a.
        vAxis = std::fabs(a.X()) < 0.9f ? a.Cross(Wm4::Vector3f(1.0f, 0.0f, 0.0f))
                                        : a.Cross(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
        vAxis.Normalize();
        return Wm4::Matrix3f(vAxis, 3.14159265358979324f);
    }
    vAxis.Normalize();
    return Wm4::Matrix3f(vAxis, std::acos(fDot));
}

void SculptBrushTool::UpdatePlane()
{
    m_PlaneFrame = m_PlaneBaseFrame;
    m_PlaneFrame.SetOrigin(m_vPlaneOrigin);
    m_PlaneFrame.Rotate(m_mPlaneRotation, true);
    m_vPlaneNormal = m_PlaneFrame.GetZAxis();
    m_fPlaneConstant = m_vPlaneNormal.Dot(m_PlaneFrame.GetOrigin());
}

void SculptBrushTool::StorePlane()
{
    BrushSettingsManager* pShared = Shared();
    pShared->SetSymmetryOrigin(m_vPlaneOrigin);
    pShared->SetSymmetryFrame(m_PlaneFrame);
    pShared->SetSymmetryRotation(m_mPlaneRotation);
}

void SculptBrushTool::MovePlane(const Wm4::Vector3f& vOrigin, const Wm4::Matrix3f& mRotation)
{
    m_vPlaneOrigin = vOrigin;
    m_mPlaneRotation = mRotation;
    UpdatePlane();
    StorePlane();
    m_bBoundsReset = true;
    m_ToolChangedSignal.Emit(shared_from_this());
    NotifyListeners();
}

void SculptBrushTool::ResetSymmetryPlane()
{
    m_PlaneBaseFrame = ReferenceFrame();
    MovePlane(SymmetryPlaneStart(GetTargetSO().get()), Wm4::Matrix3f::IDENTITY);
}

Wm4::Vector3f SculptBrushTool::Reflect(const Wm4::Vector3f& vPoint) const
{
    return vPoint - 2.0f * (m_vPlaneNormal.Dot(vPoint) - m_fPlaneConstant) * m_vPlaneNormal;
}

Wm4::Vector3f SculptBrushTool::ReflectVector(const Wm4::Vector3f& vVector) const
{
    return vVector - 2.0f * m_vPlaneNormal.Dot(vVector) * m_vPlaneNormal;
}

}  // namespace fc
