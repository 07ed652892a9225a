#include "EditTools/AlignSOTool.h"

#include <cfloat>
#include <cstring>

#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/MeshTransform.h"
#include "wm4/Wm4Math.h"

namespace fc {

namespace {

const char* const kGroup = IAlign::GetParameterGroupName();

bool SameBits(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 3 * sizeof(float)) == 0;
}

bool SameBits(const Wm4::Matrix3f& a, const Wm4::Matrix3f& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 9 * sizeof(float)) == 0;
}

/// Frames are the same when their origins and rotation matrices are bit-identical.
bool SameFrame(const xgm::Frame3f& a, const xgm::Frame3f& b)
{
    return SameBits(a.GetOrigin(), b.GetOrigin()) && SameBits(a.GetRotation(), b.GetRotation());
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

Wm4::AxisAlignedBox3f EmptyBox()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

void Grow(Wm4::AxisAlignedBox3f& box, const Wm4::AxisAlignedBox3f& other)
{
    for (int i = 0; i < 3; ++i) {
        box.Min[i] = std::min(box.Min[i], other.Min[i]);
        box.Max[i] = std::max(box.Max[i], other.Max[i]);
    }
}

/// The frame turned by the rotation of fAngle about vAxis.
void Turn(xgm::Frame3f& frame, const Wm4::Vector3f& vAxis, float fAngle)
{
    frame.Rotate(Wm4::Matrix3f(vAxis, fAngle), true);
}

}  // namespace

AlignSOTool::AlignSOTool() : m_Bounds(EmptyBox()) { RegisterParameters(); }

AlignSOTool::~AlignSOTool() { ReleaseObjects(); }

void AlignSOTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        kSourceType, [this] { return GetSourceType(); }, [this](int n) { SetSourceType(n); }));
    set.AddIntParameter(ToolIntParameter(
        kTargetType, [this] { return GetTargetType(); }, [this](int n) { SetTargetType(n); }));
    set.AddIntParameter(ToolIntParameter(
        kTransformMode, [this] { return GetTransformMode(); }, [this](int n) { SetTransformMode(n); }));
    set.AddFrame3fParameter(ToolFrame3fParameter(
        kSourceFrame, [this] { return GetSourceFrame(); }, [this](const xgm::Frame3f& f) { SetSourceFrame(f); }));
    set.AddFrame3fParameter(ToolFrame3fParameter(
        kTargetFrame, [this] { return GetTargetFrame(); }, [this](const xgm::Frame3f& f) { SetTargetFrame(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(kFlip, [this] { return GetFlip(); }, [this](bool b) { SetFlip(b); }));
    ToolShell::AddGroup(
        *this, kGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    ToolShell::AddGroup(
        *this, ITransformable::InterfaceName(), [this] { ITransformable_EndInteraction(); }, [] {});
}

int AlignSOTool::GetType() const { return TypeID; }

std::string AlignSOTool::GetTypeName() const { return "AlignSO"; }

bool AlignSOTool::Activate()
{
    Tool::Activate();
    // The activation node goes first here, before the defaults are set.
    PushActivationChange(true);
    SetDefaultTypes();
    m_bAlignmentValid = false;

    m_vWorldOrigin = Wm4::Vector3f::ZERO;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pScene != nullptr) {
        const Wm4::Vector3d o = pScene->GetSceneTransform().TransformPoint(Wm4::Vector3d::ZERO);
        m_vWorldOrigin = Wm4::Vector3f(static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2]));
    }
    m_TargetFrame = xgm::Frame3f(m_vWorldOrigin);
    m_TargetFrame.SetFromNormal(Wm4::Vector3f::UNIT_Y);
    m_vTranslationOffset = Wm4::Vector3f::ZERO;
    m_mRotation = Wm4::Matrix3f::IDENTITY;
    m_bFlip = false;

    m_Bounds = EmptyBox();
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        Grow(m_Bounds, pObject->GetBounds(false));
    }

    ToolShell::BeginActivationSnapshot(*this);
    ResetTransform();
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
    NotifyTransformChanged();
    return true;
}

bool AlignSOTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void AlignSOTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void AlignSOTool::OnBeforeDeactivate()
{
    // The values as they stand, so that undoing into the tool finds them.
    ToolParameterSet& set = *GetParameterSet();
    set.BeginValuesChange();
    set.EndValuesChange();
}

void AlignSOTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseObjects();
}

int AlignSOTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int AlignSOTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void AlignSOTool::ApplyAsyncParameterChange(bool) { CommitParameterEdit(); }

void AlignSOTool::Apply()
{
    const xgm::Frame3f frame = GetCurrentFrame();
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        if (pMesh == nullptr) {
            continue;
        }
        auto pTransform = std::make_shared<xgm::MeshTransform>();
        UpdateAlignment();
        pTransform->Set(m_Alignment);
        pMesh->ApplyTransform(pTransform);
        pMesh->SetFrame(frame, true);
    }
}

void AlignSOTool::ApplyStateChange(const std::shared_ptr<ToolHistoryNode>& pNode, bool bRedo)
{
    m_bRestoringValues = true;
    m_bRestoredOrigin = false;
    Tool::ApplyStateChange(pNode, bRedo);
    m_bRestoringValues = false;
    // The values are written kind by kind, the frames last: the target origin
    // is only meaningful against the restored target frame.
    if (m_bRestoredOrigin) {
        m_vTranslationOffset = m_vRestoredOrigin - m_TargetFrame.GetOrigin();
        m_bRestoredOrigin = false;
    }
    m_bAlignmentValid = false;
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
    NotifyTransformChanged();
}

void AlignSOTool::ResetTransform()
{
    BeginParameterEdit();
    m_mRotation = Wm4::Matrix3f::IDENTITY;
    m_vTranslationOffset = Wm4::Vector3f::ZERO;
    m_bAlignmentValid = false;
    NotifyTransformChanged();
}

void AlignSOTool::SetObjects(const ObjectList& vObjects)
{
    ReleaseObjects();
    m_vObjects.clear();
    for (const std::shared_ptr<SceneObject>& pObject : vObjects) {
        if (std::dynamic_pointer_cast<MeshSO>(pObject) != nullptr) {
            m_vObjects.push_back(pObject);
        }
    }
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        pObject->PushOwner(this);
    }
    m_bHoldsObjects = true;
}

void AlignSOTool::ReleaseObjects()
{
    if (!m_bHoldsObjects) {
        return;
    }
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        pObject->PopOwner();
    }
    m_bHoldsObjects = false;
}

// ---- the alignment --------------------------------------------------------------------------

xgm::XForm3d AlignSOTool::GetAlignmentTransform()
{
    UpdateAlignment();
    return m_Alignment;
}

void AlignSOTool::UpdateAlignment()
{
    if (m_bAlignmentValid) {
        return;
    }
    const unsigned nSource = static_cast<unsigned>(m_nSourceType);
    const unsigned nTarget = static_cast<unsigned>(m_nTargetType);

    // 1. The source frame.
    xgm::Frame3f S;
    const bool bStoredSource = nSource == 10 || nSource == 11 || nSource == 12 || nSource == 13 || nSource == 20;
    if (bStoredSource) {
        S = m_SourceFrame;
    } else {
        Wm4::Vector3f c = xgm::BoxCenter(m_Bounds);
        if (nSource == 1) {
            c[1] = m_Bounds.Min[1];
        }
        S = xgm::Frame3f(c);
    }

    // 2. The target frame.
    xgm::Frame3f T;
    if (nTarget == 9 || (nTarget >= 10 && nTarget <= 13)) {
        T = m_TargetFrame;
    } else {
        T = xgm::Frame3f(m_vWorldOrigin);
        if (nTarget == 1) {
            Turn(T, Wm4::Vector3f::UNIT_X, Wm4::Math<float>::HALF_PI);
        } else if (nTarget == 2) {
            Turn(T, Wm4::Vector3f::UNIT_Z, -Wm4::Math<float>::HALF_PI);
        }
    }

    // 3. Write-backs, before the adjustment and the turn-over.
    if (nSource <= 1) {
        m_SourceFrame = S;
    }
    if (nTarget < 3 || nTarget == 9) {
        m_TargetFrame = T;
    }

    // 4. The manipulator's adjustment.
    T.Rotate(m_mRotation, true);
    T.SetOrigin(T.GetOrigin() + m_vTranslationOffset);

    // 5. Turn-over: a picked frame placed on a picked frame faces it.
    bool bTurnOver = !(nSource <= 1 && (nTarget <= 2 || nTarget == 9));
    if (m_bFlip) {
        bTurnOver = !bTurnOver;
    }
    if (bTurnOver) {
        Turn(T, T.GetAxisX(), Wm4::Math<float>::PI);
    }

    // 6.
    m_Alignment = ComputeFrameAlignment(S, T, m_nTransformMode);
    m_bAlignmentValid = true;
}

xgm::XForm3d AlignSOTool::ComputeFrameAlignment(const xgm::Frame3f& S, const xgm::Frame3f& T, int nMode)
{
    Wm4::Matrix3d R = Wm4::Matrix3d::IDENTITY;
    if (nMode == 1) {
        Wm4::Matrix3f R1;
        xgm::ComputeAlignRotation(S.GetAxisY(), T.GetAxisY(), R1);
        xgm::Frame3f S1 = S;
        S1.Rotate(R1, true);
        Wm4::Matrix3f R2;
        xgm::ComputeAlignRotation(S1.GetAxisX(), T.GetAxisX(), R2);
        R = ToDouble(R2 * R1);
    }
    const Wm4::Vector3d D = ToDouble(T.GetOrigin()) - ToDouble(S.GetOrigin());
    return xgm::XForm3d(D, 1.0, R, ToDouble(S.GetOrigin()));
}

xgm::Frame3f AlignSOTool::GetCurrentFrame() const
{
    xgm::Frame3f frame = m_TargetFrame;
    frame.Rotate(m_mRotation, true);
    return frame;
}

// ---- notification, history ---------------------------------------------------------------------

void AlignSOTool::SetDefaultTypes()
{
    m_nSourceType = 1;
    m_nTargetType = 0;
    m_nTransformMode = 1;
}

void AlignSOTool::NotifyParametersChanged()
{
    ResetTransform();
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
}

void AlignSOTool::NotifyTransformChanged()
{
    GetParameterSet()->NotifyGroupChanged(ITransformable::InterfaceName());
    NotifyListeners();
    if (!weak_from_this().expired()) {
        m_ToolChangedSignal.Emit(shared_from_this());
    }
}

void AlignSOTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<AlignSOActivationChangedHistoryNode>(bActivated); });
}

bool AlignSOTool::CommitParameterEdit()
{
    ToolParameterSet& set = *GetParameterSet();
    if (!set.HasValueChangedSinceSnapshot()) {
        set.DiscardValuesChange();
        return false;
    }
    if (!set.EndValuesChange()) {
        return false;
    }
    PushInteractionGuard();
    return true;
}

template <class T, class Equal>
void AlignSOTool::SetAlignValue(T& field, const T& value, Equal equal)
{
    if (!IsActive() || equal(field, value)) {
        return;
    }
    if (m_bRestoringValues) {
        field = value;
        m_bAlignmentValid = false;
        return;
    }
    BeginParameterEdit();
    field = value;
    m_bAlignmentValid = false;
    NotifyParametersChanged();
}

// ---- IAlign ----------------------------------------------------------------------------------------

bool AlignSOTool::IsAlignEnabled() { return true; }
bool AlignSOTool::HasSourceType() { return true; }
int AlignSOTool::GetSourceType() { return m_nSourceType; }

void AlignSOTool::SetSourceType(int nType)
{
    SetAlignValue(m_nSourceType, nType, [](int a, int b) { return a == b; });
}

bool AlignSOTool::HasTargetType() { return true; }
int AlignSOTool::GetTargetType() { return m_nTargetType; }

void AlignSOTool::SetTargetType(int nType)
{
    SetAlignValue(m_nTargetType, nType, [](int a, int b) { return a == b; });
}

bool AlignSOTool::HasTransformMode() { return true; }
int AlignSOTool::GetTransformMode() { return m_nTransformMode; }

void AlignSOTool::SetTransformMode(int nMode)
{
    SetAlignValue(m_nTransformMode, nMode, [](int a, int b) { return a == b; });
}

bool AlignSOTool::HasSourceFrame() { return true; }
xgm::Frame3f AlignSOTool::GetSourceFrame() { return m_SourceFrame; }

void AlignSOTool::SetSourceFrame(const xgm::Frame3f& frame)
{
    SetAlignValue(m_SourceFrame, frame, SameFrame);
}

bool AlignSOTool::HasTargetFrame() { return true; }
xgm::Frame3f AlignSOTool::GetTargetFrame() { return m_TargetFrame; }

void AlignSOTool::SetTargetFrame(const xgm::Frame3f& frame)
{
    SetAlignValue(m_TargetFrame, frame, SameFrame);
}

bool AlignSOTool::HasFlip() { return true; }
bool AlignSOTool::GetFlip() { return m_bFlip; }

void AlignSOTool::SetFlip(bool bFlip)
{
    SetAlignValue(m_bFlip, bFlip, [](bool a, bool b) { return a == b; });
}

void AlignSOTool::OnStateCheckpoint()
{
    if (IsUpdated()) {
        CommitParameterEdit();
    }
}

void AlignSOTool::OnResetToDefaults()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    SetDefaultTypes();
    m_bFlip = false;
    m_bAlignmentValid = false;
    NotifyParametersChanged();
}

// ---- ITransformable ----------------------------------------------------------------------------------

Wm4::Vector3f AlignSOTool::ITransformable_GetOrigin() { return m_TargetFrame.GetOrigin() + m_vTranslationOffset; }

void AlignSOTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    if (!IsActive()) {
        return;
    }
    if (m_bRestoringValues) {
        m_vRestoredOrigin = vOrigin;
        m_bRestoredOrigin = true;
        return;
    }
    if (SameBits(vOrigin, ITransformable_GetOrigin())) {
        return;
    }
    BeginParameterEdit();
    m_vTranslationOffset = vOrigin - m_TargetFrame.GetOrigin();
    m_bAlignmentValid = false;
    NotifyTransformChanged();
}

Wm4::Vector3f AlignSOTool::ITransformable_GetTranslation() { return m_vTranslationOffset; }

void AlignSOTool::ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation)
{
    ITransformable_SetOrigin(m_TargetFrame.GetOrigin() + vTranslation);
}

bool AlignSOTool::ITransformable_CanScale() { return false; }

Wm4::Vector3f AlignSOTool::ITransformable_GetScale() { return Wm4::Vector3f(1.0f, 1.0f, 1.0f); }

void AlignSOTool::ITransformable_SetScale(const Wm4::Vector3f&) {}

Wm4::Matrix3f AlignSOTool::ITransformable_GetRotation() { return m_mRotation; }

void AlignSOTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (!IsActive() || SameBits(mRotation, m_mRotation)) {
        return;
    }
    if (m_bRestoringValues) {
        m_mRotation = mRotation;
        m_bAlignmentValid = false;
        return;
    }
    BeginParameterEdit();
    m_mRotation = mRotation;
    m_bAlignmentValid = false;
    NotifyTransformChanged();
}

bool AlignSOTool::ITransformable_HasFrame() { return true; }

xgm::Frame3f AlignSOTool::ITransformable_GetBaseFrame() { return m_TargetFrame; }

xgm::Frame3f AlignSOTool::ITransformable_GetFrame()
{
    xgm::Frame3f frame = GetCurrentFrame();
    frame.SetOrigin(ITransformable_GetOrigin());
    return frame;
}

void AlignSOTool::ITransformable_EndInteraction() { OnStateCheckpoint(); }

// ---- builder -------------------------------------------------------------------------------------------

AlignSOToolBuilder::AlignSOToolBuilder() : ShellToolBuilder(AlignSOTool::TypeID) {}

std::shared_ptr<Tool> AlignSOToolBuilder::MakeTool() { return std::make_shared<AlignSOTool>(); }

void AlignSOToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    static_cast<AlignSOTool&>(tool).SetObjects(vTargets);
}

}  // namespace fc

AlignSOActivationChangedHistoryNode::AlignSOActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("AlignSOTool", bActivated)
{
}
