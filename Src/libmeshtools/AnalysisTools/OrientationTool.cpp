/*
 * Turns a mesh so that a chosen up direction points along +Y. ComputeOrientations hands the four
 * print values to the optimizer, searches if its results are not valid, and selects the first
 * candidate; selecting one sets m_mRotation through ITransformable_SetRotation. That rotation is a
 * preview until Apply writes it into the mesh. Bind the target before Activate, which takes centre
 * and pivot from its bounds. Transform and print values form two parameter groups, each with its
 * own checkpoint, reset and notification, and their setters do nothing while the tool is inactive.
 */
#include "AnalysisTools/OrientationTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AnalysisTools/OrientationActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/OrientationOptimization.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

const char* const kPrintGroup = OrientationTool::ParameterGroup;

// Compares the 36 bytes, not the values: 0.0 and -0.0 count as different, while a NaN with the
// same bits counts as the same, so setting an identical matrix again is not an edit.
bool SameBits(const Wm4::Matrix3f& a, const Wm4::Matrix3f& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 9 * sizeof(float)) == 0;
}

// Different, with NaN always different (so a NaN is never kept unnoticed).
bool Differs(float a, float b) { return !(a == b); }
bool Differs(int a, int b) { return a != b; }

// The negated test also catches NaN, for which the comparison is false: -3 and NaN give 0, 250
// gives 100.
float ClampWeight(float f)
{
    if (!(f >= 0.0f)) {
        return 0.0f;
    }
    return std::min(f, 100.0f);
}

Wm4::Matrix3d ToDouble(const Wm4::Matrix3f& m)
{
    Wm4::Matrix3d d;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            d(r, c) = m(r, c);
        }
    }
    return d;
}

Wm4::Vector3d ToDouble(const Wm4::Vector3f& v) { return Wm4::Vector3d(v[0], v[1], v[2]); }

}  // namespace

OrientationTool::OrientationTool() : m_pOptimizer(std::make_shared<xgm::OrientationOptimization>())
{
    RegisterParameters();
}

OrientationTool::~OrientationTool() = default;

// Of the transform values only the rotation can change: the translation has an empty setter, and
// the origin and scale setters ignore their input.
void OrientationTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kTranslation, [this] { return ITransformable_GetTranslation(); }, [](const Wm4::Vector3f&) {}));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kScale, [this] { return ITransformable_GetScale(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetScale(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    ToolShell::AddGroup(
        *this, ITransformable::InterfaceName(), [this] { CheckpointTransform(); }, [this] { ResetTransform(); });
    set.AddFloatParameter(ToolFloatParameter(
        OrientationTool::kOverhangAngleDeg, [this] { return GetOverhangAngleDeg(); },
        [this](float f) { SetOverhangAngleDeg(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        OrientationTool::kStrengthWeight, [this] { return GetStrengthWeight(); },
        [this](float f) { SetStrengthWeight(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        OrientationTool::kSupportVolumeWeight, [this] { return GetSupportVolumeWeight(); },
        [this](float f) { SetSupportVolumeWeight(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        OrientationTool::kSupportSurfaceAreaWeight, [this] { return GetSupportSurfaceAreaWeight(); },
        [this](float f) { SetSupportSurfaceAreaWeight(f); }));
    set.AddIntParameter(ToolIntParameter(
        OrientationTool::kSelectedOrientation, [this] { return GetSelectedOrientation(); },
        [this](int n) { SetSelectedOrientation(n); }));
    ToolShell::AddGroup(
        *this, kPrintGroup, [this] { CheckpointPrintOrientation(); }, [this] { ResetPrintOrientation(); });
}

std::string OrientationTool::GetTypeName() const { return "Orientation"; }

bool OrientationTool::Activate()
{
    Tool::Activate();
    RecordActivation(true);
    if (const std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        m_pOptimizer->SetJobManager(pManager->GetJobManager());
    }
    // The optimizer's defaults are the tool's defaults: they are reset there first and then
    // copied, so both sides start equal.
    m_pOptimizer->ResetParameters();
    m_fOverhangAngleDeg = m_pOptimizer->GetOverhangAngleDeg();
    m_fStrengthWeight = m_pOptimizer->GetStrengthWeight();
    m_fSupportVolumeWeight = m_pOptimizer->GetSupportVolumeWeight();
    m_fSupportSurfaceAreaWeight = m_pOptimizer->GetSupportSurfaceAreaWeight();

    m_vCenter = Wm4::Vector3f::ZERO;
    if (m_pTarget != nullptr) {
        const Wm4::AxisAlignedBox3f box = m_pTarget->GetBounds(false);
        // A box whose minimum exceeds its maximum in x is taken as empty, and the centre stays at
        // the origin.
        if (box.Min[0] <= box.Max[0]) {
            m_vCenter = xgm::BoxCenter(box);
        }
    }
    m_LocalFrame = xgm::Frame3f(m_vCenter);
    m_vPivot = m_vCenter;
    m_mRotation = Wm4::Matrix3f::IDENTITY;
    ToolShell::BeginActivationSnapshot(*this);
    NotifyTransformChanged();
    NotifyPrintOrientationChanged();
    return true;
}

bool OrientationTool::Deactivate()
{
    Tool::Deactivate();
    RecordActivation(false);
    return true;
}

void OrientationTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void OrientationTool::OnBeforeDeactivate()
{
    // The values as they stand, so that undoing into the tool finds them.
    ToolParameterSet& set = *GetParameterSet();
    set.BeginValuesChange();
    set.EndValuesChange();
}

void OrientationTool::Shutdown()
{
    Tool::Shutdown();
    if (m_bOwnerPushed && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
        m_bOwnerPushed = false;
    }
}

// Asking for the action also flushes the pending edit, so that is done before the caller can carry
// the action out.
int OrientationTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int OrientationTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

// Closes a pending values change. Without a difference from the snapshot the change is discarded;
// otherwise an interaction guard follows, but only if EndValuesChange reports true. The argument
// is ignored.
void OrientationTool::ApplyAsyncParameterChange(bool)
{
    ToolParameterSet& set = *GetParameterSet();
    if (!set.HasValueChangedSinceSnapshot()) {
        set.DiscardValuesChange();
        return;
    }
    if (set.EndValuesChange()) {
        PushInteractionGuard();
    }
}

// Hands the previewed rotation to the mesh object as a double-precision transform of scale 1 about
// the pivot, then sets a frame turned by the same rotation, so that mesh and frame stay in step.
void OrientationTool::Apply()
{
    if (m_pTarget == nullptr) {
        return;
    }
    const xgm::XForm3f T = GetCurrentTransform();
    xgm::XForm3d xform(ToDouble(T.GetTranslation()), 1.0, ToDouble(T.GetRotation()), ToDouble(T.GetCenter()));
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    pTransform->Set(xform);
    m_pTarget->ApplyTransform(pTransform);
    xgm::Frame3f frame = m_LocalFrame;
    frame.Rotate(m_mRotation, true);
    m_pTarget->SetFrame(frame, true);
}

// Releases the old target before taking the new one, so the tool holds one owner entry at a time;
// null simply unbinds. The scale is read from the manager here, so the manager must be set first
// or the optimizer gets 1.
void OrientationTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    if (m_bOwnerPushed && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
        m_bOwnerPushed = false;
    }
    m_pTarget = pTarget;
    if (m_pTarget == nullptr) {
        return;
    }
    m_pTarget->PushOwner(this);
    m_bOwnerPushed = true;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const float fScale = pManager != nullptr ? static_cast<float>(pManager->GetSceneToWorldScale()) : 1.0f;
    m_pOptimizer->SetSurface(m_pTarget->GetSurface(), fScale);
}

// ---- the print orientation values ------------------------------------------------------

template <class T>
void OrientationTool::SetPrintValue(T& field, T value)
{
    // The optimizer is not told of the new value here: ComputeOrientations hands it over, so
    // orientations already found stay as they were until then.
    if (!IsActive() || !Differs(field, value)) {
        return;
    }
    BeginParameterEdit();
    field = value;
    NotifyPrintOrientationChanged();
}

void OrientationTool::SetOverhangAngleDeg(float fDegrees) { SetPrintValue(m_fOverhangAngleDeg, fDegrees); }

void OrientationTool::SetStrengthWeight(float fWeight) { SetPrintValue(m_fStrengthWeight, ClampWeight(fWeight)); }

void OrientationTool::SetSupportVolumeWeight(float fWeight)
{
    SetPrintValue(m_fSupportVolumeWeight, ClampWeight(fWeight));
}

void OrientationTool::SetSupportSurfaceAreaWeight(float fWeight)
{
    SetPrintValue(m_fSupportSurfaceAreaWeight, ClampWeight(fWeight));
}

void OrientationTool::SetSelectedOrientation(int nIndex)
{
    const int n = m_pOptimizer->IsValid() ? static_cast<int>(m_pOptimizer->GetOrientations(false).size()) : 0;
    // Clamps to 0..n, not n - 1, so that an index past the end turns into n and is refused below.
    // With n = 5, -3 selects 0, while 7 becomes 5 and is dropped; with n = 0 nothing can be
    // selected.
    const int i = std::max(0, std::min(nIndex, n));
    if (!IsActive() || i >= n) {
        return;
    }
    BeginParameterEdit();
    m_nSelectedOrientation = i;
    ApplySelectedOrientation();
    NotifyPrintOrientationChanged();
}

void OrientationTool::CheckpointPrintOrientation()
{
    ToolShell::OnStateCheckpoint(*this);
    NotifyPrintOrientationChanged();
}

// Takes the defaults from the optimizer, as Activate does. The chosen orientation and the preview
// rotation are left as they are.
void OrientationTool::ResetPrintOrientation()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    m_pOptimizer->ResetParameters();
    m_fOverhangAngleDeg = m_pOptimizer->GetOverhangAngleDeg();
    m_fStrengthWeight = m_pOptimizer->GetStrengthWeight();
    m_fSupportVolumeWeight = m_pOptimizer->GetSupportVolumeWeight();
    m_fSupportSurfaceAreaWeight = m_pOptimizer->GetSupportSurfaceAreaWeight();
    NotifyPrintOrientationChanged();
}

void OrientationTool::ComputeOrientations()
{
    // The values go in before the IsValid test, so that the optimizer has the current settings
    // when it is asked.
    m_pOptimizer->SetOverhangAngleDeg(m_fOverhangAngleDeg);
    m_pOptimizer->SetStrengthWeight(m_fStrengthWeight);
    m_pOptimizer->SetSupportVolumeWeight(m_fSupportVolumeWeight);
    m_pOptimizer->SetSupportSurfaceAreaWeight(m_fSupportSurfaceAreaWeight);
    if (!m_pOptimizer->IsValid()) {
        // The lambda holds its own shared pointer, so the optimizer stays alive as long as the
        // lambda does, whatever happens to the tool.
        const std::shared_ptr<xgm::OrientationOptimization> pOptimizer = m_pOptimizer;
        ToolShell::ComputeWithProgress(
            *this, [pOptimizer](xgm::ProgressMonitor* pProgress) { return pOptimizer->ComputeOrientations(pProgress); });
    }
    // -1 serves as a probe: SetSelectedOrientation(0) replaces it only if there is an orientation
    // to choose and the tool is active, so a negative value afterwards means nothing was selected.
    m_nSelectedOrientation = -1;
    SetSelectedOrientation(0);
    if (m_nSelectedOrientation < 0 && IsActive() && !SameBits(m_mRotation, Wm4::Matrix3f::IDENTITY)) {
        // A cancelled search leaves nothing to preview.
        ResetTransform();
    }
    m_OrientationsComputed.Emit();
}

void OrientationTool::ApplySelectedOrientation()
{
    // The identity comes first so that an early return below leaves the mesh unrotated. The new
    // rotation then replaces it and is not combined with the previous one, so candidates are
    // measured from the original pose.
    ITransformable_SetRotation(Wm4::Matrix3f::IDENTITY);
    ITransformable_SetOrigin(m_vPivot);
    if (!m_pOptimizer->IsValid()) {
        return;
    }
    const std::vector<xgm::PrintOrientation>& v = m_pOptimizer->GetOrientations(false);
    if (m_nSelectedOrientation < 0 || m_nSelectedOrientation >= static_cast<int>(v.size())) {
        return;
    }
    // A copy, because it is normalized here and the optimizer's list must stay intact: (0,0,2)
    // becomes (0,0,1), which R then aligns with +Y.
    Wm4::Vector3f d = v[static_cast<size_t>(m_nSelectedOrientation)].vUp;
    d.Normalize();
    Wm4::Matrix3f R;
    xgm::ComputeAlignRotation(d, Wm4::Vector3f::UNIT_Y, R);
    ITransformable_SetRotation(R);
}

// The translation is the offset from pivot to centre. Activate puts both at the same point, which
// makes it zero.
xgm::XForm3f OrientationTool::GetCurrentTransform() const
{
    xgm::XForm3f xform;
    xform.SetCenter(m_vPivot);
    xform.SetRotation(m_mRotation);
    xform.SetTranslation(m_vCenter - m_vPivot);
    return xform;
}

void OrientationTool::NotifyPrintOrientationChanged()
{
    m_PrintOrientationChanged.Emit();
    GetParameterSet()->NotifyGroupChanged(kPrintGroup);
    NotifyListeners();
}

void OrientationTool::NotifyTransformChanged()
{
    GetParameterSet()->NotifyGroupChanged(ITransformable::InterfaceName());
    NotifyListeners();
    // shared_from_this throws when no shared_ptr owns the tool, so the signal is left out in that
    // case.
    if (!weak_from_this().expired()) {
        m_ToolChangedSignal.Emit(shared_from_this());
    }
}

void OrientationTool::RecordActivation(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<OrientationActivationChangedHistoryNode>(bActivated); });
}

void OrientationTool::CheckpointTransform() { ToolShell::OnStateCheckpoint(*this); }

void OrientationTool::ResetTransform()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    m_mRotation = Wm4::Matrix3f::IDENTITY;
    NotifyTransformChanged();
}

// ---- ITransformable ------------------------------------------------------------------------

Wm4::Vector3f OrientationTool::ITransformable_GetOrigin() { return m_vCenter; }

void OrientationTool::ITransformable_SetOrigin(const Wm4::Vector3f&) {}

Wm4::Vector3f OrientationTool::ITransformable_GetTranslation()
{
    return ITransformable_GetFrame().GetOrigin() - ITransformable_GetBaseFrame().GetOrigin();
}

bool OrientationTool::ITransformable_CanScale() { return false; }

Wm4::Vector3f OrientationTool::ITransformable_GetScale() { return Wm4::Vector3f(1.0f, 1.0f, 1.0f); }

void OrientationTool::ITransformable_SetScale(const Wm4::Vector3f&) {}

Wm4::Matrix3f OrientationTool::ITransformable_GetRotation() { return m_mRotation; }

// Parameter edits and selected orientations both arrive here. The matrix is absolute, and the edit
// opens before the write, so its snapshot keeps the previous rotation.
void OrientationTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (!IsActive() || SameBits(mRotation, m_mRotation)) {
        return;
    }
    BeginParameterEdit();
    m_mRotation = mRotation;
    NotifyTransformChanged();
}

bool OrientationTool::ITransformable_HasFrame() { return true; }

xgm::Frame3f OrientationTool::ITransformable_GetBaseFrame() { return xgm::Frame3f(m_vCenter); }

// Starts from m_LocalFrame at each call, so rotations do not pile up.
xgm::Frame3f OrientationTool::ITransformable_GetFrame()
{
    xgm::Frame3f frame = m_LocalFrame;
    frame.Rotate(m_mRotation, true);
    return frame;
}

void OrientationTool::ITransformable_EndInteraction() { CheckpointTransform(); }

// ---- builder ----------------------------------------------------------------------------------

OrientationToolBuilder::OrientationToolBuilder() : ShellToolBuilder(OrientationTool::TypeID) {}

std::shared_ptr<Tool> OrientationToolBuilder::MakeTool() { return std::make_shared<OrientationTool>(); }

// vTargets must hold at least one entry for front(). The static_cast relies on MakeTool having
// made the tool; a target that is no MeshSO becomes null, which SetTarget takes as unbinding.
void OrientationToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<OrientationTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
