/*
 * Keeps one pending transform and an initial frame, edits them through setters, and changes the
 * geometry and frames of scene objects only in Apply. An edit arrives through a closure bound in
 * the constructor or through a direct ITransformable call; the setter opens a parameter edit,
 * writes the value and notifies, and a later checkpoint commits it. The transform's centre must
 * equal the initial frame's origin, so code that replaces the frame sets both. SetObjects has to
 * come before Activate, which derives the frame from the held objects.
 */
#include "EditTools/TransformSOTool.h"

#include <algorithm>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/ToolFrameValues.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "mesh/changes/MeshTransform.h"

namespace fc {

namespace {

/// Translation and scale changes at most this long are ignored.
constexpr float kMinChange = 1.1920929e-7f;

/// "[TransformSOTool - ActivationChanged (Activated)]" / "(Deactivated)".
class TransformSOActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit TransformSOActivationChangedHistoryNode(bool bActivated)
        : ActivationChangedHistoryNode("TransformSOTool", bActivated)
    {
    }
};

// Widening is exact, so a float stored as double narrows back to the same float.
Wm4::Vector3d ToDouble(const Wm4::Vector3f& v) { return Wm4::Vector3d(v[0], v[1], v[2]); }

Wm4::Vector3f ToFloat(const Wm4::Vector3d& v)
{
    return Wm4::Vector3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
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

Wm4::Matrix3f ToFloat(const Wm4::Matrix3d& m)
{
    Wm4::Matrix3f f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            f(r, c) = static_cast<float>(m(r, c));
        }
    }
    return f;
}

void PushActivation(Tool& tool, bool bActivated)
{
    // The factory captures bActivated by value and so does not depend on this call's stack frame.
    ToolShell::PushActivationChange(
        tool, [bActivated] { return std::make_shared<TransformSOActivationChangedHistoryNode>(bActivated); });
}

}  // namespace

TransformSOTool::TransformSOTool()
{
    ToolParameterSet& set = *GetParameterSet();
    // Origin and translation, each in a scene and a world form, are four views of one stored
    // translation, so setting one of them changes what the other three return. The closures hold a
    // raw this and are valid only while the tool lives.
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOriginWorld, [this] { return GetOriginWorld(); },
        [this](const Wm4::Vector3f& v) { SetOriginWorld(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kTranslation, [this] { return ITransformable_GetTranslation(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetTranslation(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kTranslationWorld, [this] { return GetTranslationWorld(); },
        [this](const Wm4::Vector3f& v) { SetTranslationWorld(v); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kScale, [this] { return ITransformable_GetScale(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetScale(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kInitialFrameOrigin, [this] { return GetInitialFrameOrigin(); },
        [this](const Wm4::Vector3f& v) { SetInitialFrameOrigin(v); }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kInitialFrameOrientation, [this] { return GetInitialFrameOrientation(); },
        [this](const Wm4::Matrix3f& m) { SetInitialFrameOrientation(m); }));
    set.AddIntParameter(ToolIntParameter(
        ITransformable::kPivotFrameMode, [this] { return ITransformable_GetFrameMode(); },
        [this](int n) { ITransformable_SetFrameMode(n); }));
    // Registered under the interface name that Notify passes to NotifyGroupChanged; the two names
    // have to stay the same.
    ToolShell::AddGroup(
        *this, ITransformable::InterfaceName(), [this] { ITransformable_EndInteraction(); },
        [this] { ResetTransform(); });
}

TransformSOTool::~TransformSOTool() { ReleaseObjects(); }

int TransformSOTool::GetType() const { return TypeID; }

std::string TransformSOTool::GetTypeName() const { return "TransformSO"; }

// ---- life cycle ----------------------------------------------------------------------------

bool TransformSOTool::Activate()
{
    Tool::Activate();
    PushActivation(*this, true);

    // A single mesh decides the frame even when pivots are selected with it: one mesh and two
    // pivots still start in local mode on the mesh's frame.
    if (m_vMeshes.size() == 1) {
        // Written straight to the members, because ITransformable_SetBaseFrame and the mode setter
        // would open a parameter edit for what is only setup.
        m_InitialFrame = m_vMeshes.front()->GetFrame();
        m_nPivotFrameMode = 1;
    } else if (m_vMeshes.empty() && m_vOthers.size() == 1) {
        m_InitialFrame = m_vOthers.front()->GetFrame();
        m_nPivotFrameMode = 1;
    } else {
        Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
        for (const std::shared_ptr<MeshSO>& p : m_vMeshes) {
            vSum += p->GetFrame().GetOrigin();
        }
        for (const std::shared_ptr<TransformableSceneObject>& p : m_vOthers) {
            vSum += p->GetFrame().GetOrigin();
        }
        const size_t nCount = m_vMeshes.size() + m_vOthers.size();
        // Origins (0,0,0) and (4,2,0) give a frame at (2,1,0). Without objects the sum stays zero
        // and the division is skipped.
        m_InitialFrame = xgm::Frame3f(nCount > 0 ? vSum / static_cast<float>(nCount) : vSum);
        m_nPivotFrameMode = 0;
    }
    m_Transform.SetCenter(ToDouble(m_InitialFrame.GetOrigin()));

    // Comes after the frame, mode and centre are set, so that the snapshot holds these starting
    // values and the setup does not count as a user's edit.
    ToolShell::BeginActivationSnapshot(*this);
    Notify();
    return true;
}

bool TransformSOTool::Deactivate()
{
    Tool::Deactivate();
    PushActivation(*this, false);
    return true;
}

void TransformSOTool::Update()
{
    // Pending edits are committed before the base class updates.
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void TransformSOTool::OnBeforeDeactivate() { RecordCurrentParameterValues(*this); }

void TransformSOTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseObjects();
}

int TransformSOTool::GetAcceptAction()
{
    // Flushed before the action is returned, so a waiting change is dealt with ahead of whatever
    // the caller does next, such as Apply.
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int TransformSOTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

// The flag is ignored: each call is the same checkpoint that ITransformable_EndInteraction makes.
void TransformSOTool::ApplyAsyncParameterChange(bool /*bApply*/) { ToolShell::OnStateCheckpoint(*this); }

void TransformSOTool::SetObjects(const MeshList& vMeshes, const ObjectList& vOthers)
{
    // Must run before the lists are replaced, since it pops owners by walking them; afterwards the
    // old objects could no longer be given back.
    ReleaseObjects();
    m_vMeshes = vMeshes;
    m_vOthers = vOthers;
    for (const std::shared_ptr<MeshSO>& p : m_vMeshes) {
        // One push per list entry, matched by one pop in ReleaseObjects, so the lists must not
        // change in between. The owner is passed as a raw pointer and has to be popped before this
        // tool is destroyed.
        p->PushOwner(this);
    }
    for (const std::shared_ptr<TransformableSceneObject>& p : m_vOthers) {
        p->PushOwner(this);
        if (auto pPivot = std::dynamic_pointer_cast<PivotSO>(p)) {
            pPivot->SetActive(true);
        }
    }
    m_bHoldsObjects = true;
}

void TransformSOTool::ReleaseObjects()
{
    // Makes a repeated release harmless: after Shutdown the destructor finds the flag cleared and
    // does not pop an owner that someone else pushed.
    if (!m_bHoldsObjects) {
        return;
    }
    for (const std::shared_ptr<MeshSO>& p : m_vMeshes) {
        p->PopOwner();
    }
    for (const std::shared_ptr<TransformableSceneObject>& p : m_vOthers) {
        p->PopOwner();
        if (auto pPivot = std::dynamic_pointer_cast<PivotSO>(p)) {
            pPivot->SetActive(false);
        }
    }
    // The lists stay filled, so Apply and the accessors still reach the objects after a release.
    m_bHoldsObjects = false;
}

// ---- applying ------------------------------------------------------------------------------

std::shared_ptr<xgm::MeshTransform> TransformSOTool::BuildObjectTransform() const
{
    const Wm4::Vector3d c = m_Transform.GetCenter();
    // A copy that keeps centre, rotation and translation but has unit scale, because B already
    // applies the scale; leaving it in would scale twice.
    xgm::XForm3d T = m_Transform;
    T.SetScale(Wm4::Vector3d(1.0, 1.0, 1.0));
    // Only mode 1 selects the frame's axes; any other value acts as world mode. The transpose
    // serves as the inverse because the axes are orthonormal.
    const Wm4::Matrix3d F =
        m_nPivotFrameMode == 1 ? ToDouble(m_InitialFrame.GetRotation()).Transpose() : Wm4::Matrix3d::IDENTITY;
    const xgm::XForm3d A(Wm4::Vector3d::ZERO, 1.0, F, c);
    xgm::XForm3d B(Wm4::Vector3d::ZERO, 1.0, Wm4::Matrix3d::IDENTITY, c);
    // The constructor takes one uniform factor, so the per-axis scale is set separately.
    B.SetScale(m_Transform.GetScale());
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    // A turns the frame's axes onto the scene axes about c, B scales there, A's inverse turns
    // back, and T rotates and moves. Example in local mode: the frame's x axis is scene y, the
    // scale is (2,1,1), with no rotation or translation. The point c + (0,1,0) becomes c +
    // (1,0,0), then c + (2,0,0), then c + (0,2,0). In world mode the same point would stay put.
    pTransform->Set(A);
    pTransform->Append(B);
    pTransform->Append(A.GetInverse());
    pTransform->Append(T);
    return pTransform;
}

// Leaves m_Transform as it is, so each further call would transform the objects again.
void TransformSOTool::Apply()
{
    ObjectList vObjects(m_vMeshes.begin(), m_vMeshes.end());
    vObjects.insert(vObjects.end(), m_vOthers.begin(), m_vOthers.end());
    // A pivot linked to an object of the list follows that object.
    const ObjectList vAll = vObjects;
    // The search runs in the copy vAll because remove_if moves elements while it works, and a
    // linked object could be missed in the half-compacted list. Pivots without a link, or linked
    // to an object outside the list, stay and are moved themselves.
    vObjects.erase(std::remove_if(vObjects.begin(), vObjects.end(),
                                  [&vAll](const std::shared_ptr<TransformableSceneObject>& p) {
                                      auto pPivot = std::dynamic_pointer_cast<PivotSO>(p);
                                      const auto pLinked = pPivot != nullptr ? pPivot->GetLinkedSO() : nullptr;
                                      return pLinked != nullptr &&
                                             std::find(vAll.begin(), vAll.end(), pLinked) != vAll.end();
                                  }),
                   vObjects.end());
    for (const std::shared_ptr<TransformableSceneObject>& pObject : vObjects) {
        // Copied before ApplyTransform, so the frame is transformed from its starting value
        // whatever that call does to the object.
        xgm::Frame3f frame = pObject->GetFrame();
        // Built anew for each object, since ApplyTransform receives a shared pointer and objects
        // should not share one instance.
        const std::shared_ptr<xgm::MeshTransform> pTransform = BuildObjectTransform();
        pObject->ApplyTransform(pTransform);
        pTransform->TransformFrame(frame, true);
        pObject->SetFrame(frame, false);
    }
}

// ---- the tool's own parameters -------------------------------------------------------------

void TransformSOTool::SetInitialFrameOrigin(const Wm4::Vector3f& vOrigin)
{
    // Changes a copy and passes the whole frame on, so that the transform's centre follows and the
    // edit is opened in one place.
    xgm::Frame3f frame = m_InitialFrame;
    frame.SetOrigin(vOrigin);
    ITransformable_SetBaseFrame(frame);
}

void TransformSOTool::SetInitialFrameOrientation(const Wm4::Matrix3f& mRotation)
{
    xgm::Frame3f frame = m_InitialFrame;
    frame.SetAxes(mRotation.GetColumn(0), mRotation.GetColumn(1), mRotation.GetColumn(2));
    ITransformable_SetBaseFrame(frame);
}

Wm4::Vector3f TransformSOTool::GetOriginWorld() { return SceneToWorldPoint(*this, ITransformable_GetOrigin()); }

void TransformSOTool::SetOriginWorld(const Wm4::Vector3f& vWorld)
{
    ITransformable_SetOrigin(WorldToScenePoint(*this, vWorld));
}

Wm4::Vector3f TransformSOTool::GetTranslationWorld()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // A translation is a displacement, so only the unit scale applies, not the point mapping used
    // for the origin. With a scale of 10, (1,2,0) reads as (10,20,0); the setter multiplies by the
    // opposite scale to get back.
    const float s = pManager != nullptr ? static_cast<float>(pManager->GetSceneToWorldScale()) : 1.0f;
    return ITransformable_GetTranslation() * s;
}

void TransformSOTool::SetTranslationWorld(const Wm4::Vector3f& vWorld)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const float s = pManager != nullptr ? static_cast<float>(pManager->GetWorldToSceneScale()) : 1.0f;
    ITransformable_SetTranslation(vWorld * s);
}

// ---- ITransformable ------------------------------------------------------------------------

Wm4::Vector3f TransformSOTool::ITransformable_GetOrigin()
{
    return m_InitialFrame.GetOrigin() + ITransformable_GetTranslation();
}

void TransformSOTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    // The initial frame stays where it is. With its origin at (1,2,3), asking for (4,2,3) stores
    // the translation (3,0,0).
    ITransformable_SetTranslation(vOrigin - m_InitialFrame.GetOrigin());
}

bool TransformSOTool::ITransformable_UsesRelativeTranslation() { return true; }

Wm4::Vector3f TransformSOTool::ITransformable_GetTranslation() { return ToFloat(m_Transform.GetTranslation()); }

void TransformSOTool::ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation)
{
    // The test is on the length of the difference, not on each component: a change of (1e-7, 1e-7,
    // 0) is about 1.41e-7 long and passes.
    if (!IsActive() || (vTranslation - ITransformable_GetTranslation()).Length() <= kMinChange) {
        return;
    }
    // Opened before the write so that the old value can still be captured; the other setters keep
    // this order too.
    BeginParameterEdit();
    m_Transform.SetTranslation(ToDouble(vTranslation));
    Notify();
}

bool TransformSOTool::ITransformable_CanScale() { return true; }

Wm4::Vector3f TransformSOTool::ITransformable_GetScale() { return ToFloat(m_Transform.GetScale()); }

void TransformSOTool::ITransformable_SetScale(const Wm4::Vector3f& vScale)
{
    if (!IsActive() || (vScale - ITransformable_GetScale()).Length() <= kMinChange) {
        return;
    }
    BeginParameterEdit();
    m_Transform.SetScale(ToDouble(vScale));
    Notify();
}

Wm4::Matrix3f TransformSOTool::ITransformable_GetRotation() { return ToFloat(m_Transform.GetRotation()); }

void TransformSOTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    // There is no tolerance here, unlike for translation and scale: the smallest turn counts, and
    // so does a zero that changes sign.
    if (!IsActive() || SameMatrixBits(mRotation, ITransformable_GetRotation())) {
        return;
    }
    BeginParameterEdit();
    m_Transform.SetRotation(ToDouble(mRotation));
    Notify();
}

bool TransformSOTool::ITransformable_HasFrame() { return true; }

xgm::Frame3f TransformSOTool::ITransformable_GetBaseFrame() { return m_InitialFrame; }

xgm::Frame3f TransformSOTool::ITransformable_GetFrame()
{
    xgm::Frame3f frame = m_InitialFrame;
    // The rotation does not shift this origin, because it turns about the initial origin c, and c
    // itself maps to c + t.
    frame.SetOrigin(ITransformable_GetOrigin());
    frame.Rotate(ITransformable_GetRotation(), true);
    return frame;
}

void TransformSOTool::ITransformable_SetBaseFrame(const xgm::Frame3f& frame)
{
    // The translation is kept, so the current origin shifts along with the frame: with translation
    // (5,0,0), moving the base origin from (0,0,0) to (1,0,0) moves it from (5,0,0) to (6,0,0).
    // Later rotation and scale act about the new point.
    BeginParameterEdit();
    m_InitialFrame = frame;
    m_Transform.SetCenter(ToDouble(frame.GetOrigin()));
    Notify();
}

bool TransformSOTool::ITransformable_HasFrameMode() { return true; }

int TransformSOTool::ITransformable_GetFrameMode() { return m_nPivotFrameMode; }

void TransformSOTool::ITransformable_SetFrameMode(int nMode)
{
    if (!IsActive() || nMode == m_nPivotFrameMode) {
        return;
    }
    BeginParameterEdit();
    // The scale factors stay but are now read along other axes, so the resulting shape changes
    // unless the scale is uniform or the frame's axes match the scene's.
    m_nPivotFrameMode = nMode;
    Notify();
}

void TransformSOTool::ITransformable_EndInteraction() { ToolShell::OnStateCheckpoint(*this); }

void TransformSOTool::ResetTransform()
{
    if (!IsActive()) {
        return;
    }
    // One edit and one notification cover all three values. The initial frame, its centre and the
    // frame mode are kept.
    BeginParameterEdit();
    m_Transform.SetTranslation(Wm4::Vector3d::ZERO);
    m_Transform.SetRotation(Wm4::Matrix3d::IDENTITY);
    m_Transform.SetScale(Wm4::Vector3d(1.0, 1.0, 1.0));
    Notify();
}

void TransformSOTool::Notify()
{
    // The lock is empty when no shared_ptr owns the tool; the signal is then skipped, while the
    // group and the listeners are still told.
    if (const std::shared_ptr<Tool> pSelf = weak_from_this().lock()) {
        m_ToolChangedSignal.Emit(pSelf);
    }
    GetParameterSet()->NotifyGroupChanged(ITransformable::InterfaceName());
    NotifyListeners();
}

}  // namespace fc
