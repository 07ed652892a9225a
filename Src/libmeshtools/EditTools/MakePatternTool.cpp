/*
 * Drives a pattern generator over one target mesh and adds the result to the scene as a new
 * object. The tool keeps its own copy of the settings in scene units: setters change the copy,
 * ApplySettings pushes it into the generator, and after a reset the copy is read back. GetResult
 * computes on demand with progress, and accepting first confirms the memory estimate. An optional
 * two-point gradient scales the pattern dimension across space, while translation and rotation go
 * to the generator directly. Activate must run before the generator is used, since it creates it.
 */
#include "EditTools/MakePatternTool.h"

#include <algorithm>
#include <cstring>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "CreationTools/DerivedObjectSteps.h"
#include "Fields/LineField.h"
#include "Fields/SphereField.h"
#include "Operators/MakePattern.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/ProgressMonitor.h"
#include "base/TranslationProvider.h"
#include "geometry/ScalarFunctions.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

const char* const kGroup = MakePatternTool::ParameterGroup;
const char* const kGradientGroup = MakePatternTool::GradientGroup;

// A squared move at or below this leaves the pattern where it is.
constexpr float kMinSquaredMove = 1.1920929e-7f;

float Clamp(float f, float fLow, float fHigh)
{
    return std::min(std::max(f, fLow), fHigh);
}

// The dimension field while a gradient exists: the gradient's value times
// the generator's current dimension.
class WrapDimensionField : public xgm::IFunctionXYZToScalar
{
public:
    // The generator is held by plain pointer because this field is handed to that same generator,
    // which has to outlive it. The gradient is shared, so it lives as long as the field does.
    WrapDimensionField(const xgm::MakePattern* pPattern, std::shared_ptr<ITwoPointRampField> pGradient)
        : m_pPattern(pPattern), m_pGradient(std::move(pGradient))
    {
    }
    using IFunctionXYZToScalar::Evaluate;
    bool HasValueRange() const override { return true; }
    float GetMinValue() const override
    {
        float fMin = 0.0f, fMax = 0.0f;
        m_pGradient->GetRange(fMin, fMax);
        // The dimension is read at each call, not stored, so a later change of it also scales the
        // range. Gradient limits of 0.5 and 2 with a dimension of 4 give a range of 2 to 8.
        return fMin * m_pPattern->GetDimension();
    }
    float GetMaxValue() const override
    {
        float fMin = 0.0f, fMax = 0.0f;
        m_pGradient->GetRange(fMin, fMax);
        return fMax * m_pPattern->GetDimension();
    }
    float Evaluate(float x, float y, float z) const override
    {
        return m_pGradient->GetScalar(Wm4::Vector3f(x, y, z)) * m_pPattern->GetDimension();
    }

private:
    const xgm::MakePattern* m_pPattern;
    std::shared_ptr<ITwoPointRampField> m_pGradient;
};

class MakePatternActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit MakePatternActivationChangedHistoryNode(bool bActivated)
        : ActivationChangedHistoryNode("MakePatternTool", bActivated)
    {
    }
};

}  // namespace

MakePatternTool::MakePatternTool() : m_mRotation(Wm4::Matrix3f::IDENTITY) { RegisterParameters(); }

MakePatternTool::~MakePatternTool()
{
    // The connection's callback uses this object, so it is cut before anything else goes.
    // ReleaseTarget does nothing if Shutdown already released the target.
    m_GradientConnection.Disconnect();
    ReleaseTarget();
}

void MakePatternTool::RegisterParameters()
{
    // The callbacks capture this and go through the public setters, so a change from a panel gets
    // the same limits and notifications as one made in code.
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        MakePatternTool::kPattern, [this] { return GetPatternType(); }, [this](int n) { SetPatternType(n); }));
    set.AddIntParameter(ToolIntParameter(
        MakePatternTool::kTiling, [this] { return GetTilingMode(); }, [this](int n) { SetTilingMode(n); }));
    set.AddIntParameter(ToolIntParameter(
        MakePatternTool::kCompositionMode, [this] { return GetCompositionMode(); },
        [this](int n) { SetCompositionMode(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        MakePatternTool::kClipToSurface, [this] { return GetClipToSurface(); },
        [this](bool b) { SetClipToSurface(b); }));
    set.AddIntParameter(ToolIntParameter(
        MakePatternTool::kSmoothingIters, [this] { return GetSmoothingIterations(); },
        [this](int n) { SetSmoothingIterations(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kGridResolutionScale, [this] { return GetGridResolutionScale(); },
        [this](float f) { SetGridResolutionScale(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kMeshResolutionScale, [this] { return GetMeshResolutionScale(); },
        [this](float f) { SetMeshResolutionScale(f); }));
    // Dimension and spacing are exchanged in world units here, while the members hold scene units.
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kDimension1, [this] { return GetDimensionWorld(); },
        [this](float f) { SetDimensionWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kSpacing1, [this] { return GetSpacingWorld(); }, [this](float f) { SetSpacingWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kOffsetDistance, [this] { return GetOffsetDistance(); },
        [this](float f) { SetOffsetDistance(f); }));
    // A second view of the same stored offset: this key converts to and from world units, the one
    // above passes the scene value unchanged.
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kOffsetDistanceWorld, [this] { return GetOffsetDistanceWorld(); },
        [this](float f) { SetOffsetDistanceWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kEdgeCollapseThresh, [this] { return GetReduceFraction(); },
        [this](float f) { SetReduceFraction(f); }));
    set.AddIntParameter(ToolIntParameter(
        MakePatternTool::kDimensionGradient, [this] { return GetDimensionGradient(); },
        [this](int n) { SetDimensionGradient(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kGradientValue0, [this] { return GetGradientValue(0); },
        [this](float f) { SetGradientValue(0, f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MakePatternTool::kGradientValue1, [this] { return GetGradientValue(1); },
        [this](float f) { SetGradientValue(1, f); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        MakePatternTool::kGradientPosition0, [this] { return GetGradientPosition(0); },
        [this](const Wm4::Vector3f& v) { SetGradientPosition(0, v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        MakePatternTool::kGradientPosition1, [this] { return GetGradientPosition(1); },
        [this](const Wm4::Vector3f& v) { SetGradientPosition(1, v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    // Reads the member itself, because ITransformable_GetTranslation answers zero whatever the
    // pattern's position.
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kTranslation, [this] { return m_vTranslation; },
        [this](const Wm4::Vector3f& v) { SetPatternTranslation(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    ToolShell::AddGroup(
        *this, kGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
    ToolShell::AddGroup(
        *this, kGradientGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetGradientToDefaults(); });
    // The transform group has no reset of its own; resetting the main group also restores the
    // translation and rotation.
    ToolShell::AddGroup(
        *this, ITransformable::InterfaceName(), [this] { OnStateCheckpoint(); }, [] {});
}

int MakePatternTool::GetType() const { return TypeID; }

std::string MakePatternTool::GetTypeName() const { return "MakePattern"; }

float MakePatternTool::ActivationScale() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The length of one millimetre in scene units, or 1 without a manager. Activate stores it, and
    // later resets reuse the stored value.
    return pManager != nullptr ? pManager->MillimetersToScene(1.0f) : 1.0f;
}

double MakePatternTool::SceneToWorld() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Without a manager both conversions are 1, so world and scene values are then the same.
    return pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
}

double MakePatternTool::WorldToScene() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0;
}

bool MakePatternTool::Activate()
{
    Tool::Activate();
    m_pPattern = std::make_shared<xgm::MakePattern>();
    // The generator gets a plain pointer to the surface, so the tool's shared target has to stay
    // alive as long as the generator is used.
    m_pPattern->SetSurface(m_pTarget != nullptr ? m_pTarget->GetSurface().get() : nullptr);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr && pManager->HasProjectionTarget()) {
        m_pPattern->SetProjectionTarget(pManager->GetProjectionTarget());
    }
    // Kept in a member so that the job manager behind the plain pointer given to the generator
    // stays alive.
    m_pJobManager = pManager != nullptr ? pManager->GetJobManager() : nullptr;
    m_pPattern->SetJobManager(m_pJobManager.get());
    // Read separately, because ReadSettingsFromPattern does not copy the pattern type.
    m_nPatternType = m_pPattern->GetPatternType();
    m_fActivationScale = ActivationScale();
    m_pPattern->ResetToDefaults(m_fActivationScale);
    // The copy must be filled before the notifications below: each of them runs ApplySettings,
    // which would otherwise overwrite the generator's fresh defaults with stale members.
    ReadSettingsFromPattern(true);
    m_nDimensionGradient = NoGradient;
    m_fGradientValue0 = 0.5f;
    m_fGradientValue1 = 2.0f;
    m_vGradientPosition0 = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    m_vGradientPosition1 = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    ReadFrameFromPattern();
    ToolShell::BeginActivationSnapshot(*this);
    NotifyParametersChanged();
    NotifyGradientChanged();
    PushActivationChange(true);
    return true;
}

void MakePatternTool::ReadSettingsFromPattern(bool bWithResolutions)
{
    const xgm::MakePattern& p = *m_pPattern;
    m_nTilingMode = p.GetTilingMode();
    m_nCompositionMode = p.GetCompositionMode();
    m_fOffsetDistance = p.GetOffsetDistance();
    m_fReduceFraction = p.GetReduceFraction();
    m_fDimension = p.GetDimension();
    m_fSpacing = p.GetSpacing();
    m_bClipToSurface = p.GetClipToSurface();
    m_nSmoothingIters = p.GetSmoothingIterations();
    // A change of pattern type passes false, so the user's two resolution scales survive it; a
    // full reset and activation pass true.
    if (bWithResolutions) {
        m_fMeshResolutionScale = p.GetMeshResolutionScale();
        m_fGridResolutionScale = p.GetGridResolutionScale();
    }
}

void MakePatternTool::ReadFrameFromPattern()
{
    Wm4::AxisAlignedBox3f box(0, 0, 0, 0, 0, 0);
    xgm::GSurface* pSurface = m_pPattern->GetSurface();
    // A missing surface or an empty mesh keeps the zero box, which puts the origin at (0, 0, 0).
    if (pSurface != nullptr && pSurface->GetMesh()->GetVertexCount() > 0) {
        pSurface->GetMesh()->GetBounds(box);
    }
    for (int k = 0; k < 3; ++k) {
        // The origin is the centre of the target's bounding box: a box from 2 to 6 along x gives
        // 4. It leaves out the pattern's translation, which is stored separately and added when
        // the position is asked for.
        m_vOrigin[k] = 0.5f * (box.Min[k] + box.Max[k]);
    }
    m_vTranslation = m_pPattern->GetTranslation();
    m_mRotation = m_pPattern->GetRotation();
}

bool MakePatternTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void MakePatternTool::Shutdown()
{
    // Cut first, so that a gradient field changing during shutdown no longer calls ApplySettings.
    m_GradientConnection.Disconnect();
    Tool::Shutdown();
    ReleaseTarget();
}

bool MakePatternTool::ConfirmMemory()
{
    const uint64_t nBytes = m_pPattern->EstimateMemoryUsage();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The estimate depends on the generator's settings, so callers run ApplySettings first.
    // Without a manager there is nobody to ask and the answer is yes.
    return pManager == nullptr || pManager->ConfirmLargeMemoryUse(nBytes);
}

int MakePatternTool::GetAcceptAction()
{
    if (m_pPattern == nullptr) {
        // Never activated, so there is nothing to accept and the tool just closes.
        return ToolActionClose;
    }
    if (!m_pPattern->IsResultValid()) {
        // Besides passing on the settings, this clears an earlier cancellation, without which
        // GetResult would refuse to compute again.
        ApplySettings();
        if (!ConfirmMemory()) {
            // Declined: nothing computed, nothing added, the tool stays.
            return ToolActionStayActive;
        }
    }
    const std::shared_ptr<xgm::GSurface> pResult = GetResult();
    if (pResult == nullptr || pResult->GetMesh()->GetTriangleCount() == 0) {
        // A stop by the user is no failure: the tool stays open with its settings. Any other empty
        // result is reported as fatal below.
        if (m_bStoppedByUser) {
            return ToolActionStayActive;
        }
        // Also a computation that ran out of memory: a failure, never a made object.
        ReportFatalError(ErrorNoResult);
        return ToolActionCancelAll;
    }
    return ToolActionApply;
}

int MakePatternTool::GetCancelAction() { return ToolActionClose; }

void MakePatternTool::Apply()
{
    // Takes over only a result that GetAcceptAction already computed; it starts no computation of
    // its own.
    if (m_pPattern == nullptr || !m_pPattern->IsResultValid()) {
        return;
    }
    const std::shared_ptr<xgm::GSurface> pResult = GetResult();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pResult == nullptr || pResult->GetMesh()->GetTriangleCount() == 0 || pScene == nullptr ||
        m_pTarget == nullptr) {
        return;
    }
    auto pObject = std::make_shared<MeshSO>();
    DerivedObjectSteps::ToggleSelectionVisibility(*pScene);
    // The target goes along as the object the new one is derived from, and the name suffix is the
    // translated pattern key in brackets.
    DerivedObjectSteps::AddDerivedObject(*pManager, *pScene, *m_pTarget, pObject, pResult,
                                         L" (" + xgm::Translate(std::string(MakePatternTool::kPattern)) + L")", true,
                                         true);
    PushInteractionGuard();
}

void MakePatternTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old target has to be released before the pointer is replaced, or the pop would reach the
    // new object instead.
    ReleaseTarget();
    m_pTarget = pTarget;
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
        m_bHoldsTarget = true;
    }
}

void MakePatternTool::ReleaseTarget()
{
    // The pointer outlives the release, so the flag records whether an owner entry is still held.
    // This lets Shutdown and the destructor both call here with a single pop.
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    m_bHoldsTarget = false;
}

void MakePatternTool::ApplySettings()
{
    if (m_pPattern == nullptr) {
        return;
    }
    xgm::MakePattern& p = *m_pPattern;
    p.SetPatternType(m_nPatternType);
    p.SetTilingMode(m_nTilingMode);
    p.SetCompositionMode(m_nCompositionMode);
    p.SetOffsetDistance(m_fOffsetDistance);
    p.SetReduceFraction(m_fReduceFraction);
    p.SetDimension(m_fDimension);
    p.SetSpacing(m_fSpacing);
    p.SetMeshResolutionScale(m_fMeshResolutionScale);
    p.SetGridResolutionScale(m_fGridResolutionScale);
    p.SetClipToSurface(m_bClipToSurface);
    p.SetSmoothingIterations(m_nSmoothingIters);
    // A new wrapper is made at each call while a gradient exists. Without one, the field is reset
    // only if the generator is not on its default already.
    if (m_pGradientField != nullptr) {
        p.SetDimensionField(std::make_shared<WrapDimensionField>(&p, m_pGradientField));
    } else if (!p.UsesDefaultDimensionField()) {
        p.SetDimensionField(nullptr);
    }
    // A cancelled generator is not computed again by GetResult, so each pass of settings gives it
    // another chance.
    p.ClearCancelled();
}

std::shared_ptr<xgm::GSurface> MakePatternTool::GetResult()
{
    if (m_pPattern == nullptr) {
        return nullptr;
    }
    // Computes only when the result is out of date and the last run was not cancelled. After a
    // cancellation, calls return null until ApplySettings runs, so repeated requests do not
    // restart a computation the user has stopped.
    if (!m_pPattern->IsResultValid() && !m_pPattern->IsComputeCancelled()) {
        xgm::MakePattern* pPattern = m_pPattern.get();
        bool& bStoppedByUser = m_bStoppedByUser;
        // Cleared per run, so the flag describes the latest computation only.
        bStoppedByUser = false;
        ToolShell::ComputeWithProgress(*this, [pPattern, &bStoppedByUser](xgm::ProgressMonitor* pMonitor) {
            const bool bDone = pPattern->Validate(pMonitor);
            // Set only if the run failed and its monitor was cancelled; a failure for another
            // reason leaves it false, and GetAcceptAction then reports an error.
            bStoppedByUser = !bDone && pMonitor != nullptr && pMonitor->IsCancelled();
            return bDone;
        });
        NotifyListeners();
    }
    // Never computed outside the executor.
    return m_pPattern->IsResultValid() ? m_pPattern->GetResult() : nullptr;
}

bool MakePatternTool::UpdatePattern()
{
    if (m_pPattern == nullptr) {
        return false;
    }
    ApplySettings();
    if (!ConfirmMemory()) {
        return false;
    }
    // The return value is dropped on purpose: true means the memory use was not declined, not that
    // a result exists. A cancelled or failed computation also returns true.
    GetResult();
    return true;
}

// ---- notification, history ---------------------------------------------------------------------

void MakePatternTool::NotifyParametersChanged()
{
    // The generator is brought up to date before the signal, so listeners that ask for the result
    // get one for the new settings.
    ApplySettings();
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
}

void MakePatternTool::NotifyGradientChanged()
{
    ApplySettings();
    ToolShell::NotifyParametersChanged(*this, m_GradientChangedSignal, kGradientGroup);
}

void MakePatternTool::NotifyTransformChanged()
{
    // No ApplySettings here, as translation and rotation are not among the settings it passes on;
    // the transform setters write them to the generator themselves.
    ToolShell::NotifyParametersChanged(*this, m_TransformChangedSignal, ITransformable::InterfaceName());
}

void MakePatternTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<MakePatternActivationChangedHistoryNode>(bActivated); });
}

void MakePatternTool::OnStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void MakePatternTool::CommitParameterEdit() { OnStateCheckpoint(); }

void MakePatternTool::OnResetToDefaults()
{
    if (!IsActive() || m_pPattern == nullptr) {
        return;
    }
    BeginParameterEdit();
    // The generator sets its defaults first and the tool then copies them. Notifying before the
    // copy would push the old members back and undo the reset.
    m_pPattern->ResetToDefaults(m_fActivationScale);
    ReadSettingsFromPattern(true);
    NotifyParametersChanged();
    // The main reset takes the gradient along, although the gradient group can also be reset
    // alone.
    OnResetGradientToDefaults();
    ReadFrameFromPattern();
    NotifyTransformChanged();
}

void MakePatternTool::OnResetGradientToDefaults()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    m_nDimensionGradient = NoGradient;
    // Removing the field also cuts its connection and returns the generator to its default
    // dimension field. The stored end positions are left alone.
    SetGradientField(nullptr);
    m_fGradientValue0 = 0.5f;
    m_fGradientValue1 = 2.0f;
    NotifyGradientChanged();
}

// ---- "IMakePattern" ----------------------------------------------------------------------------

void MakePatternTool::SetPatternType(int nType)
{
    if (!IsActive() || nType == m_nPatternType) {
        return;
    }
    BeginParameterEdit();
    m_nPatternType = nType;
    // The type has to reach the generator before its defaults are asked for, because those are
    // reset for the pattern now set.
    m_pPattern->SetPatternType(nType);
    m_pPattern->ResetPatternDefaults(m_fActivationScale);
    ReadSettingsFromPattern(false);
    NotifyParametersChanged();
    // The type's defaults may bring another translation or rotation, so the frame is read again
    // and announced separately.
    ReadFrameFromPattern();
    NotifyTransformChanged();
}

void MakePatternTool::SetTilingMode(int nMode)
{
    ToolShell::SetParameter(*this, m_nTilingMode, nMode, [this] { NotifyParametersChanged(); });
}

void MakePatternTool::SetCompositionMode(int nMode)
{
    ToolShell::SetParameter(*this, m_nCompositionMode, nMode, [this] { NotifyParametersChanged(); });
}

void MakePatternTool::SetClipToSurface(bool bClip)
{
    ToolShell::SetParameter(*this, m_bClipToSurface, bClip, [this] { NotifyParametersChanged(); });
}

void MakePatternTool::SetSmoothingIterations(int n)
{
    // Limited to 0 to 50: a request for 80 stores 50, and -3 stores 0.
    ToolShell::SetParameter(*this, m_nSmoothingIters, std::min(std::max(n, 0), 50),
                            [this] { NotifyParametersChanged(); });
}

void MakePatternTool::SetGridResolutionScale(float f)
{
    ToolShell::SetParameter(*this, m_fGridResolutionScale, Clamp(f, 0.1f, 10.0f),
                            [this] { NotifyParametersChanged(); });
}

void MakePatternTool::SetMeshResolutionScale(float f)
{
    ToolShell::SetParameter(*this, m_fMeshResolutionScale, Clamp(f, 0.1f, 10.0f),
                            [this] { NotifyParametersChanged(); });
}

// With a scene-to-world scale of 10, a stored dimension of 0.5 reads as 5. The setter multiplies
// by the opposite scale before it applies its limits, so those limits are in scene units.
float MakePatternTool::GetDimensionWorld() const { return static_cast<float>(m_fDimension * SceneToWorld()); }

void MakePatternTool::SetDimensionWorld(float f)
{
    const float fScene = Clamp(static_cast<float>(f * WorldToScene()), 0.0001f, 100.0f);
    ToolShell::SetParameter(*this, m_fDimension, fScene, [this] {
        // Spacing may be negative, but not below three quarters of the dimension, so a smaller
        // dimension can force it up. With a spacing of -3, a new dimension of 2 puts the floor at
        // -1.5, and the spacing becomes -1.5.
        m_fSpacing = std::max(m_fSpacing, -0.75f * m_fDimension);
        NotifyParametersChanged();
    });
}

float MakePatternTool::GetSpacingWorld() const { return static_cast<float>(m_fSpacing * SceneToWorld()); }

void MakePatternTool::SetSpacingWorld(float f)
{
    // The lower limit follows the current dimension: at a dimension of 4, a request for -5 is
    // stored as -3.
    const float fScene = Clamp(static_cast<float>(f * WorldToScene()), -0.75f * m_fDimension, 100.0f);
    ToolShell::SetParameter(*this, m_fSpacing, fScene, [this] { NotifyParametersChanged(); });
}

void MakePatternTool::SetOffsetDistance(float f)
{
    ToolShell::SetParameter(*this, m_fOffsetDistance, f, [this] { NotifyParametersChanged(); });
}

float MakePatternTool::GetOffsetDistanceWorld() const
{
    return static_cast<float>(m_fOffsetDistance * SceneToWorld());
}

// Converts and hands over to the scene-unit setter, so both offset keys end in the same member.
// The offset has no limits, unlike dimension and spacing.
void MakePatternTool::SetOffsetDistanceWorld(float f) { SetOffsetDistance(static_cast<float>(f * WorldToScene())); }

void MakePatternTool::SetReduceFraction(float f)
{
    ToolShell::SetParameter(*this, m_fReduceFraction, Clamp(f, 0.0f, 0.5f), [this] { NotifyParametersChanged(); });
}

// ---- "IMakePatternGradient" --------------------------------------------------------------------

void MakePatternTool::SetGradientField(const std::shared_ptr<ITwoPointRampField>& pField)
{
    // The old field may live on elsewhere, so its signal is cut before the pointer is replaced;
    // otherwise changes to it would still reach this tool.
    m_GradientConnection.Disconnect();
    m_pGradientField = pField;
    if (m_pGradientField != nullptr) {
        // A control point dragged in the view reaches the generator at once.
        m_GradientConnection = m_pGradientField->GetChangedSignal().Connect(
            [this](std::shared_ptr<Field>) { ApplySettings(); });
    }
    ApplySettings();
}

void MakePatternTool::SetDimensionGradient(int nType)
{
    if (!IsActive() || nType == m_nDimensionGradient) {
        return;
    }
    BeginParameterEdit();
    // Whether a gradient existed, and where its ends were, must be noted before SetGradientField
    // and the lines after it overwrite both.
    const bool bHadGradient = m_pGradientField != nullptr;
    const Wm4::Vector3f vPrevious0 = m_vGradientPosition0;
    const Wm4::Vector3f vPrevious1 = m_vGradientPosition1;
    m_nDimensionGradient = nType;
    if (nType == LineGradient || nType == SphereGradient) {
        std::shared_ptr<ITwoPointRampField> pField;
        if (nType == LineGradient) {
            pField = std::make_shared<LineField>();
        } else {
            pField = std::make_shared<SphereField>();
        }
        // The field takes vectors as end values, so the single number is repeated in all three
        // components.
        pField->SetEndValue(0, Wm4::Vector3f(m_fGradientValue0, m_fGradientValue0, m_fGradientValue0));
        pField->SetEndValue(1, Wm4::Vector3f(m_fGradientValue1, m_fGradientValue1, m_fGradientValue1));
        SetGradientField(pField);
        // The members first take the new field's own end points, so the position setters below
        // start from what the field really holds.
        m_vGradientPosition0 = pField->GetFrame(0).GetOrigin();
        m_vGradientPosition1 = pField->GetFrame(1).GetOrigin();
        Wm4::Vector3f vPoint0 = vPrevious0, vPoint1 = vPrevious1;
        // Going from line to sphere or back keeps the previous end points. Only a first gradient,
        // or one chosen after none, is placed from the target's bounds.
        if (!bHadGradient) {
            Wm4::AxisAlignedBox3f box(0, 0, 0, 0, 0, 0);
            if (m_pTarget != nullptr && m_pTarget->GetSurface()->GetMesh()->GetVertexCount() > 0) {
                m_pTarget->GetSurface()->GetMesh()->GetBounds(box);
            }
            const Wm4::Vector3f c(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                  0.5f * (box.Min[2] + box.Max[2]));
            // The ends lie on the x axis through the box centre, at 80 percent of the half width.
            // A box from 0 to 10 has its centre at 5 and d = 4, so the ends are at x = 1 and x =
            // 9.
            const float d = 0.8f * 0.5f * (box.Max[0] - box.Min[0]);
            vPoint0 = c - Wm4::Vector3f(d, 0.0f, 0.0f);
            vPoint1 = c + Wm4::Vector3f(d, 0.0f, 0.0f);
        }
        SetGradientPosition(0, vPoint0);
        SetGradientPosition(1, vPoint1);
        OnStateCheckpoint();
    } else {
        // Any kind other than line or sphere removes the gradient. Its end values stay in the
        // members and are used again when the next field is made.
        SetGradientField(nullptr);
    }
    NotifyGradientChanged();
}

void MakePatternTool::SetGradientValue(int i, float f)
{
    // Index 0 means the first end; any other index selects the second member.
    float& fField = i == 0 ? m_fGradientValue0 : m_fGradientValue1;
    ToolShell::SetParameter(*this, fField, f, [this, i, f] {
        // Without a gradient the value is only remembered, and SetDimensionGradient hands it to
        // the next field.
        if (m_pGradientField != nullptr) {
            m_pGradientField->SetEndValue(i, Wm4::Vector3f(f, f, f));
        }
        NotifyGradientChanged();
    });
}

void MakePatternTool::SetGradientPosition(int i, const Wm4::Vector3f& v)
{
    Wm4::Vector3f& vField = i == 0 ? m_vGradientPosition0 : m_vGradientPosition1;
    ToolShell::SetParameter(*this, vField, v, [this, i, v] {
        if (m_pGradientField != nullptr) {
            m_pGradientField->SetFrame(i, xgm::Frame3f(v));
        }
        NotifyGradientChanged();
    });
}

// ---- "ITransformable" --------------------------------------------------------------------------

Wm4::Vector3f MakePatternTool::ITransformable_GetOrigin() { return m_vOrigin + m_vTranslation; }

void MakePatternTool::ITransformable_SetOrigin(const Wm4::Vector3f& vPosition)
{
    // The move is measured against the current position and compared squared, so steps shorter
    // than about 0.000345 units are dropped without opening an edit.
    if (!IsActive() || (vPosition - (m_vOrigin + m_vTranslation)).SquaredLength() <= kMinSquaredMove) {
        return;
    }
    BeginParameterEdit();
    // Only the difference from the box centre is stored: with the centre at (1, 2, 3), a target
    // position of (1, 2, 8) gives a translation of (0, 0, 5).
    m_vTranslation = vPosition - m_vOrigin;
    m_pPattern->SetTranslation(m_vTranslation);
    NotifyTransformChanged();
}

Wm4::Vector3f MakePatternTool::ITransformable_GetTranslation() { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }

void MakePatternTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    // Compares the bytes, so there is no tolerance: the smallest difference counts as a new
    // rotation, and so does 0 against -0.
    if (!IsActive() || std::memcmp(&mRotation, &m_mRotation, sizeof(Wm4::Matrix3f)) == 0) {
        return;
    }
    BeginParameterEdit();
    m_mRotation = mRotation;
    m_pPattern->SetRotation(mRotation);
    NotifyTransformChanged();
}

// The resting frame: the box centre without the pattern's translation or rotation, which
// ITransformable_GetFrame adds.
xgm::Frame3f MakePatternTool::ITransformable_GetBaseFrame() { return xgm::Frame3f(m_vOrigin); }

xgm::Frame3f MakePatternTool::ITransformable_GetFrame()
{
    // The columns of the rotation matrix serve as the frame's three axes.
    return xgm::Frame3f(m_vOrigin + m_vTranslation, m_mRotation.GetColumn(0), m_mRotation.GetColumn(1),
                        m_mRotation.GetColumn(2));
}

// Moves during a drag only open a parameter edit; the checkpoint is taken here, when the drag
// ends.
void MakePatternTool::ITransformable_EndInteraction() { OnStateCheckpoint(); }

void MakePatternTool::SetPatternTranslation(const Wm4::Vector3f& v)
{
    // The translation is stored; the generator moves only through the origin.
    m_vTranslation = v;
    ITransformable_SetOrigin(m_vOrigin + m_vTranslation);
}

// ---- builder -----------------------------------------------------------------------------------

MakePatternToolBuilder::MakePatternToolBuilder() : ShellToolBuilder(MakePatternTool::TypeID) {}

std::shared_ptr<Tool> MakePatternToolBuilder::MakeTool() { return std::make_shared<MakePatternTool>(); }

void MakePatternToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // An empty list, or a first object that is not a mesh, gives a null target, which SetTarget
    // accepts and which Activate turns into a null surface for the generator.
    static_cast<MakePatternTool&>(tool).SetTarget(
        vTargets.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
