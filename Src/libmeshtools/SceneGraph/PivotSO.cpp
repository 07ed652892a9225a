/*
 * Keeps a frame in step with a parent object and turns changes of frame and parent into history
 * nodes. The parent's transformed signal leads to OnParentTransformed, which moves a copy of the
 * frame and hands it to the two-argument SetFrame, where it is recorded and announced. Nodes leave
 * through RecordNode and the history signal; they come back through ApplyHistoryNode and call the
 * same setters again. RecordNode stays silent while the scene undoes or redoes, so those calls add
 * nothing to the history.
 */
#include "SceneGraph/PivotSO.h"

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/ISceneObjectHost.h"
#include "SceneGraph/SceneHitInfo.h"
#include "base/SerializerRecord.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/IMesh.h"
#include "wm4/Wm4IntrRay3Sphere3.h"

namespace fc {

namespace {

// Restore falls back to this when no radius was stored. A new pivot takes its radius from the
// member's initializer in the class instead, so the two have to stay equal.
constexpr float kDefaultRadius = 0.05f;
// What the two nodes count against the undo budget.
constexpr uint64_t kFrameNodeBytes = 192;
constexpr uint64_t kParentNodeBytes = 16;
// The parent ID of a node that links to no object.
constexpr int32_t kNoParent = -1;

// Nodes keep the ID and not the object, so a recorded link does not keep a removed parent alive.
int32_t IDOf(const std::shared_ptr<TransformableSceneObject>& pObject)
{
    return pObject ? pObject->GetID() : kNoParent;
}

}  // namespace

PivotSO::PivotSO() = default;

PivotSO::~PivotSO()
{
    fcASSERT_AS(!m_pParentSO, "m_pParentSO == NULL");
    // The scoped connections leave the parent's signals as the members go.
}

// ---- scene object --------------------------------------------------------------------------

std::string PivotSO::GetTypeName() const { return "PivotSO"; }

std::shared_ptr<SceneObject> PivotSO::Clone()
{
    auto pClone = std::make_shared<PivotSO>();
    // The one-argument SetFrame: copying is no edit, so nothing is recorded or emitted.
    pClone->SetFrame(m_Frame);
    pClone->SetRadius(m_fRadius);
    if (m_pParentSO) {
        // Linked through the setter and after make_shared, because the slots need the clone's own
        // weak pointer, which is set only once a shared_ptr owns it.
        pClone->SetParentSO(m_pParentSO);
    }
    return pClone;
}

Wm4::AxisAlignedBox3f PivotSO::GetBounds(bool)
{
    const Wm4::Vector3f& o = m_Frame.GetOrigin();
    return Wm4::AxisAlignedBox3f(o.X() - m_fRadius, o.X() + m_fRadius, o.Y() - m_fRadius, o.Y() + m_fRadius,
                                 o.Z() - m_fRadius, o.Z() + m_fRadius);
}

bool PivotSO::FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit)
{
    // The sphere query measures along a unit direction.
    Wm4::Ray3f unitRay = ray;
    // Normalize returns the length before scaling. Zero means a ray without direction, which
    // counts as a miss.
    if (unitRay.Direction.Normalize() == 0.0f) {
        return false;
    }
    Wm4::IntrRay3Sphere3f query(unitRay, Wm4::Sphere3f(m_Frame.GetOrigin(), m_fRadius));
    if (!query.Find() || query.GetQuantity() == 0) {
        return false;
    }
    // Written only after a point was found, so a miss leaves the caller's hit alone. The object
    // pointer is filled in by the scene's ray queries.
    hit.nHitElement = static_cast<int32_t>(xgm::IMesh::InvalidID);
    hit.HitFrame = xgm::Frame3f(query.GetPoint(0));
    return true;
}

float PivotSO::FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest)
{
    vNearest = m_Frame.GetOrigin();
    // Measured to the center and not to the sphere's surface: a point 3 units away gives 3,
    // whatever the radius.
    return (vPoint - vNearest).Length();
}

void PivotSO::Disconnect()
{
    // Unlinked first, while the scene still hears the node: undoing a removal
    // then links the pivot again. The base then leaves the scene, so that a
    // pivot put back later is connected once, not twice.
    DetachFromParent();
    TransformableSceneObject::Disconnect();
}

void PivotSO::ApplyHistoryNode(const std::shared_ptr<SOHistoryNode>& pNode, bool bRedo)
{
    if (pNode) {
        pNode->Apply(shared_from_this(), bRedo);
    }
}

void PivotSO::Store(const std::shared_ptr<xgm::DataStore>& pStore, xgm::SerializerRecord& record)
{
    SceneObject::Store(pStore, record);
    record.SetFrame3f("Frame", m_Frame);
    record.SetFloat("Radius", m_fRadius);
    if (m_pParentSO) {
        // RestoreLinks reads a missing key as a free pivot, so nothing is written for one.
        record.SetString("ParentSO", m_pParentSO->GetUUID());
    }
}

bool PivotSO::Restore(const std::shared_ptr<xgm::DataStore>& pStore, const xgm::SerializerRecord& record)
{
    if (!SceneObject::Restore(pStore, record)) {
        return false;
    }
    if (!record.GetFrame3f("Frame", m_Frame, xgm::Frame3f())) {
        return false;
    }
    return record.GetFloat("Radius", m_fRadius, kDefaultRadius);
}

bool PivotSO::RestoreLinks(const std::shared_ptr<xgm::DataStore>&, const xgm::SerializerRecord& record,
                           const SceneLinkMaps* pMaps)
{
    std::string sParentUUID;
    if (!record.GetString("ParentSO", sParentUUID)) {
        return true;
    }
    if (pMaps != nullptr) {
        const auto it = pMaps->mUUIDMap.find(sParentUUID);
        if (it != pMaps->mUUIDMap.end()) {
            // A UUID that is not in the map is looked up as stored. With A mapped to B, a stored A
            // finds object B.
            sParentUUID = it->second;
        }
    }
    const std::shared_ptr<ISceneObjectHost> pScene = GetScene();
    const std::shared_ptr<SceneObject> pFound = pScene ? pScene->FindObjectByUUID(sParentUUID) : nullptr;
    if (pFound) {
        const auto pTransformable = std::dynamic_pointer_cast<TransformableSceneObject>(pFound);
        fcASSERT(pTransformable);
        if (pTransformable) {
            // The setter also connects the parent's signals; filling the pointer alone would give
            // a pivot that never follows.
            SetParentSO(pTransformable);
        }
    }
    return true;
}

bool PivotSO::IsEmpty() const { return false; }

// ---- transformable ------------------------------------------------------------------------

bool PivotSO::AllowsUniformScale() const { return false; }

bool PivotSO::AllowsAxisScale() const { return false; }

xgm::Frame3f PivotSO::GetFrame() { return m_Frame; }

void PivotSO::SetFrame(const xgm::Frame3f& frame, bool bKeepOrigin)
{
    // Copied before the member is overwritten: both the kept origin and the undo side of the node
    // come from it.
    const xgm::Frame3f oldFrame = m_Frame;
    m_Frame = frame;
    if (bKeepOrigin) {
        m_Frame.SetOrigin(oldFrame.GetOrigin());
    }
    // Recorded after the origin is settled, because redo applies the new frame with bKeepOrigin
    // false. With the old origin (1, 2, 3) kept, a frame given at (4, 5, 6) is recorded at (1, 2,
    // 3).
    RecordLocalFrameChanged(oldFrame, m_Frame);
    if (const std::shared_ptr<SceneObject> pSelf = weak_from_this().lock()) {
        GetChangedSignal().Emit(pSelf, SOChanged);
    }
}

void PivotSO::ApplyTransform(const std::shared_ptr<xgm::MeshTransform>&) {}

void PivotSO::RecordLocalFrameChanged(const xgm::Frame3f& oldFrame, const xgm::Frame3f& newFrame)
{
    RecordNode(std::make_shared<TransformableSOLocalFrameChangedHistoryNode>(GetID(), oldFrame, newFrame));
}

void PivotSO::RecordParentChanged(const std::shared_ptr<TransformableSceneObject>& pOld,
                                  const std::shared_ptr<TransformableSceneObject>& pNew)
{
    RecordNode(std::make_shared<PivotSOParentChangedNode>(GetID(), IDOf(pOld), IDOf(pNew)));
}

void PivotSO::RecordNode(const std::shared_ptr<SOHistoryNode>& pNode)
{
    // Undo and redo run through the same setters as edits. Without this test, applying a node
    // would record another one.
    if (!IsSceneInUndoRedo()) {
        GetHistorySignal().Emit(pNode);
    }
}

// ---- pivot ----------------------------------------------------------------------------------

void PivotSO::SetFrame(const xgm::Frame3f& frame) { m_Frame = frame; }

void PivotSO::SetParentSO(const std::shared_ptr<TransformableSceneObject>& pParent)
{
    // A pivot following itself would hold itself alive and never move.
    if (pParent == m_pParentSO || pParent.get() == this) {
        return;
    }
    // A change of parent is two steps in the history. Going from object 7 to 9 records 7 to -1
    // here and -1 to 9 at the end; undone in reverse, they pass through the free state again.
    DetachFromParent();
    if (!pParent) {
        return;
    }
    m_pParentSO = pParent;
    // The slots hold the pivot weakly: the parent must not keep it alive.
    const std::weak_ptr<SceneObject> pWeakSelf = weak_from_this();
    m_ParentTransformed = pParent->GetTransformedSignal().Connect(
        [pWeakSelf](std::shared_ptr<TransformableSceneObject>, std::shared_ptr<xgm::MeshTransform> pTransform,
                    bool bRedo) {
            if (const std::shared_ptr<SceneObject> pSelf = pWeakSelf.lock()) {
                static_cast<PivotSO&>(*pSelf).OnParentTransformed(pTransform, bRedo);
            }
        });
    m_ParentRemoved = pParent->GetRemovedSignal().Connect([pWeakSelf](std::shared_ptr<SceneObject> pObject) {
        if (const std::shared_ptr<SceneObject> pSelf = pWeakSelf.lock()) {
            static_cast<PivotSO&>(*pSelf).OnParentRemoved(pObject);
        }
    });
    RecordParentChanged(nullptr, pParent);
}

void PivotSO::DetachFromParent()
{
    if (!m_pParentSO) {
        return;
    }
    // Recorded while the pointer is still set, since the node needs the parent's ID. The reset
    // comes last because it may release the last reference to the parent.
    RecordParentChanged(m_pParentSO, nullptr);
    m_ParentTransformed.Disconnect();
    m_ParentRemoved.Disconnect();
    m_pParentSO.reset();
}

// A pivot outside any scene follows too; inside one it follows unless the
// history is undoing or redoing, when its own frame nodes restore it.
void PivotSO::OnParentTransformed(const std::shared_ptr<xgm::MeshTransform>& pTransform, bool bRedo)
{
    const std::shared_ptr<ISceneObjectHost> pScene = GetScene();
    if (!pTransform || (pScene && pScene->IsInUndoRedo())) {
        return;
    }
    xgm::Frame3f frame = GetFrame();
    pTransform->TransformFrame(frame, bRedo);
    // Goes through the recording setter, so that undo can put the earlier frame back directly.
    // Following the parent during undo as well could move a frame that its node has already
    // restored.
    SetFrame(frame, false);
}

void PivotSO::OnParentRemoved(const std::shared_ptr<SceneObject>& pObject)
{
    fcASSERT_AS(pObject == m_pParentSO, "m_pParentSO == pSO");
    // The scene emits the removed signal before it records the removal, so the unlink comes
    // earlier in the history and is undone after the parent is back.
    DetachFromParent();
}

// ---- history nodes ----------------------------------------------------------------------------

TransformableSOLocalFrameChangedHistoryNode::TransformableSOLocalFrameChangedHistoryNode(
    int32_t nSceneObjectID, const xgm::Frame3f& oldFrame, const xgm::Frame3f& newFrame)
    : SOHistoryNode(nSceneObjectID), m_Old(oldFrame), m_New(newFrame)
{
}

int32_t TransformableSOLocalFrameChangedHistoryNode::GetType() const { return ApplicationState; }

std::string TransformableSOLocalFrameChangedHistoryNode::Describe() const
{
    return "[TransformableSO - LocalFrame Changed]";
}

uint64_t TransformableSOLocalFrameChangedHistoryNode::GetSizeBytes() const { return kFrameNodeBytes; }

void TransformableSOLocalFrameChangedHistoryNode::Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo)
{
    auto* pTransformableSO = dynamic_cast<TransformableSceneObject*>(pObject.get());
    fcASSERT(pTransformableSO);
    if (pTransformableSO != nullptr) {
        pTransformableSO->SetFrame(bRedo ? m_New : m_Old, false);
    }
}

PivotSOParentChangedNode::PivotSOParentChangedNode(int32_t nSceneObjectID, int32_t nOldParentID,
                                                   int32_t nNewParentID)
    : SOHistoryNode(nSceneObjectID), m_nOldParentID(nOldParentID), m_nNewParentID(nNewParentID)
{
}

int32_t PivotSOParentChangedNode::GetType() const { return ApplicationState; }

std::string PivotSOParentChangedNode::Describe() const { return "[PivotSO - Parent Changed]"; }

uint64_t PivotSOParentChangedNode::GetSizeBytes() const { return kParentNodeBytes; }

void PivotSOParentChangedNode::Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo)
{
    auto* pPivotSO = dynamic_cast<PivotSO*>(pObject.get());
    fcASSERT(pPivotSO);
    if (pPivotSO == nullptr) {
        return;
    }
    const int32_t nID = bRedo ? m_nNewParentID : m_nOldParentID;
    if (nID == kNoParent) {
        pPivotSO->DetachFromParent();
        return;
    }
    const std::shared_ptr<ISceneObjectHost> pScene = pPivotSO->GetScene();
    const std::shared_ptr<SceneObject> pFound = pScene ? pScene->FindObjectByID(nID) : nullptr;
    fcASSERT(pFound);
    const auto pTransformable = std::dynamic_pointer_cast<TransformableSceneObject>(pFound);
    fcASSERT(pTransformable);
    // A failed lookup arrives here as null, which drops the current parent too: the pivot does not
    // go on following one that the history has moved away from.
    pPivotSO->SetParentSO(pTransformable);
}

}  // namespace fc
