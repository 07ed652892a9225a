#include "EditTools/TransformSOTool.h"

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "mesh/changes/MeshTransform.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {

namespace {

Wm4::Vector3d ToDouble(const Wm4::Vector3f& v) { return Wm4::Vector3d(v[0], v[1], v[2]); }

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

}  // namespace

TransformSOTool::TransformSOTool()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddVector3fParameter(ToolVector3fParameter(
        "translation", [this] { return m_vTranslation; },
        [this](const Wm4::Vector3f& v) {
            m_vTranslation = v;
            EndChange();
        }));
    set.AddVector3fParameter(ToolVector3fParameter(
        "scale", [this] { return m_vScale; },
        [this](const Wm4::Vector3f& v) {
            m_vScale = v;
            EndChange();
        }));
    set.AddMatrix3fParameter(ToolMatrix3fParameter(
        "rotation", [this] { return m_mRotation; },
        [this](const Wm4::Matrix3f& m) {
            m_mRotation = m;
            EndChange();
        }));
    set.AddFrame3fParameter(ToolFrame3fParameter(
        "baseFrame", [this] { return m_BaseFrame; },
        [this](const xgm::Frame3f& f) {
            m_BaseFrame = f;
            EndChange();
        }));
    set.AddIntParameter(ToolIntParameter(
        "frameMode", [this] { return m_nFrameMode; },
        [this](int n) {
            m_nFrameMode = n;
            EndChange();
        }));
    // The names the transform panel reads and writes: the same values, the
    // origin as the moved base frame's origin, in world units.
    set.AddVector3fParameter(ToolVector3fParameter(
        "translationWorld", [this] { return m_vTranslation; },
        [this](const Wm4::Vector3f& v) {
            m_vTranslation = v;
            EndChange();
        }));
    set.AddVector3fParameter(ToolVector3fParameter(
        "originWorld", [this] { return m_BaseFrame.GetOrigin() + m_vTranslation; },
        [this](const Wm4::Vector3f& v) {
            m_vTranslation = v - m_BaseFrame.GetOrigin();
            EndChange();
        }));
    set.AddIntParameter(ToolIntParameter(
        "pivotFrameMode", [this] { return m_nFrameMode; },
        [this](int n) {
            m_nFrameMode = n;
            EndChange();
        }));
    set.AddGroup(ITransformable::InterfaceName());
    set.SetGroupHandlers(
        ITransformable::InterfaceName(), [this] { ITransformable_EndInteraction(); }, [] {});
}

TransformSOTool::~TransformSOTool() = default;

int TransformSOTool::GetType() const { return 43; }

std::string TransformSOTool::GetTypeName() const { return "TransformSO"; }

int TransformSOTool::GetAcceptAction() { return ToolActionApply; }

int TransformSOTool::GetCancelAction() { return ToolActionClose; }

void TransformSOTool::Apply()
{
    std::shared_ptr<xgm::MeshTransform> pTransform = GetCurrentTransform();
    for (const std::shared_ptr<MeshSO>& pMesh : m_vMeshes) {
        pMesh->ApplyTransform(pTransform);
    }
    for (const std::shared_ptr<TransformableSceneObject>& pObject : m_vOthers) {
        xgm::Frame3f frame = pObject->GetFrame();
        pTransform->TransformFrame(frame, true);
        pObject->SetFrame(frame, false);
    }
    // The objects now stand where the preview showed them: the base frame
    // follows, the preview starts again from the identity.
    xgm::Frame3f base = ITransformable_GetFrame();
    ResetPreview();
    m_BaseFrame = base;
    EndChange();
}

bool TransformSOTool::Activate()
{
    const bool bResult = Tool::Activate();
    if (!m_bOwnsObjects) {
        for (const std::shared_ptr<MeshSO>& p : m_vMeshes) {
            p->PushOwner(this);
        }
        for (const std::shared_ptr<TransformableSceneObject>& p : m_vOthers) {
            p->PushOwner(this);
        }
        m_bOwnsObjects = true;
    }
    return bResult;
}

bool TransformSOTool::Deactivate()
{
    if (m_bOwnsObjects) {
        for (const std::shared_ptr<MeshSO>& p : m_vMeshes) {
            p->PopOwner();
        }
        for (const std::shared_ptr<TransformableSceneObject>& p : m_vOthers) {
            p->PopOwner();
        }
        m_bOwnsObjects = false;
    }
    return Tool::Deactivate();
}

void TransformSOTool::SetObjects(const MeshList& vMeshes, const ObjectList& vOthers)
{
    m_vMeshes = vMeshes;
    m_vOthers = vOthers;
    Wm4::AxisAlignedBox3f box;
    bool bFirst = true;
    auto add = [&](SceneObject& object) {
        const Wm4::AxisAlignedBox3f b = object.GetBounds(true);
        if (bFirst) {
            box = b;
            bFirst = false;
            return;
        }
        for (int i = 0; i < 3; ++i) {
            box.Min[i] = std::min(box.Min[i], b.Min[i]);
            box.Max[i] = std::max(box.Max[i], b.Max[i]);
        }
    };
    for (const std::shared_ptr<MeshSO>& p : m_vMeshes) {
        add(*p);
    }
    for (const std::shared_ptr<TransformableSceneObject>& p : m_vOthers) {
        add(*p);
    }
    ResetPreview();
    m_BaseFrame = xgm::Frame3f(bFirst ? Wm4::Vector3f::ZERO
                                      : Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                                      0.5f * (box.Min[2] + box.Max[2])));
}

void TransformSOTool::ResetPreview()
{
    m_vTranslation = Wm4::Vector3f::ZERO;
    m_vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    m_mRotation = Wm4::Matrix3f::IDENTITY;
}

xgm::XForm3d TransformSOTool::GetTransform() const
{
    xgm::XForm3d xform(ToDouble(m_vTranslation), 1.0, ToDouble(m_mRotation), ToDouble(m_BaseFrame.GetOrigin()));
    xform.SetScale(ToDouble(m_vScale));
    return xform;
}

std::shared_ptr<xgm::MeshTransform> TransformSOTool::GetCurrentTransform() const
{
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    if (m_nFrameMode != 1) {
        pTransform->Set(GetTransform());
        return pTransform;
    }
    // Scale along the base frame's axes: into the frame, scale, then back out
    // turned by the rotation and moved by the translation.
    const Wm4::Vector3d c = ToDouble(m_BaseFrame.GetOrigin());
    const Wm4::Matrix3d F = ToDouble(m_BaseFrame.GetRotation());
    pTransform->Set(xgm::XForm3d(Wm4::Vector3d::ZERO, 1.0, F.Transpose(), c));
    xgm::XForm3d scale(Wm4::Vector3d::ZERO, 1.0, Wm4::Matrix3d::IDENTITY, c);
    scale.SetScale(ToDouble(m_vScale));
    pTransform->Append(scale);
    pTransform->Append(xgm::XForm3d(ToDouble(m_vTranslation), 1.0, ToDouble(m_mRotation) * F, c));
    return pTransform;
}

// ---- ITransformable ------------------------------------------------------------------------

Wm4::Vector3f TransformSOTool::ITransformable_GetOrigin() { return m_BaseFrame.GetOrigin() + m_vTranslation; }

void TransformSOTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    ITransformable_SetTranslation(vOrigin - m_BaseFrame.GetOrigin());
}

bool TransformSOTool::ITransformable_UsesRelativeTranslation() { return false; }

Wm4::Vector3f TransformSOTool::ITransformable_GetTranslation() { return m_vTranslation; }

void TransformSOTool::ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation)
{
    BeginChange();
    m_vTranslation = vTranslation;
    EndChange();
}

bool TransformSOTool::ITransformable_CanScale() { return !m_vMeshes.empty(); }

Wm4::Vector3f TransformSOTool::ITransformable_GetScale() { return m_vScale; }

void TransformSOTool::ITransformable_SetScale(const Wm4::Vector3f& vScale)
{
    BeginChange();
    m_vScale = vScale;
    EndChange();
}

Wm4::Matrix3f TransformSOTool::ITransformable_GetRotation() { return m_mRotation; }

void TransformSOTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    BeginChange();
    m_mRotation = mRotation;
    EndChange();
}

bool TransformSOTool::ITransformable_HasFrame() { return true; }

xgm::Frame3f TransformSOTool::ITransformable_GetBaseFrame() { return m_BaseFrame; }

xgm::Frame3f TransformSOTool::ITransformable_GetFrame()
{
    xgm::Frame3f frame = m_BaseFrame;
    frame.SetOrigin(m_BaseFrame.GetOrigin() + m_vTranslation);
    frame.Rotate(m_mRotation, false);
    return frame;
}

void TransformSOTool::ITransformable_SetBaseFrame(const xgm::Frame3f& frame)
{
    BeginChange();
    m_BaseFrame = frame;
    EndChange();
}

bool TransformSOTool::ITransformable_HasFrameMode() { return true; }

int TransformSOTool::ITransformable_GetFrameMode() { return m_nFrameMode; }

void TransformSOTool::ITransformable_SetFrameMode(int nMode)
{
    if (IsActive() && nMode != m_nFrameMode) {
        BeginChange();
        m_nFrameMode = nMode;
        EndChange();
    }
}

void TransformSOTool::ITransformable_EndInteraction()
{
    if (IsUpdated() && GetParameterSet()->EndValuesChange()) {
        PushInteractionGuard();
    }
}

void TransformSOTool::BeginChange()
{
    BeginParameterEdit();
    Update();
}

void TransformSOTool::EndChange() { m_ToolChangedSignal.Emit(std::static_pointer_cast<Tool>(shared_from_this())); }

}  // namespace fc
