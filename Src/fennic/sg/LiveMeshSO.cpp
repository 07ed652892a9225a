/*
 * Keeps a scene object's surface in step with a live-mesh port. A port signal, or binding to a
 * port, leads to a reload that unpacks the record, overwrites the mesh in place, replays the
 * stored transform steps and refreshes the spatial structures, all under the object lock. Picking,
 * bounds, copying and transforming take the same lock, so they work on a whole mesh and an octree
 * that matches it. Change signals go out after the method's own lock scope has closed.
 */
#include "sg/LiveMeshSO.h"

#include <cfloat>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sg/LMSO_LocalFrameChangedHistoryNode.h"
#include "sg/LiveMeshPort.h"

namespace fc {

LiveMeshSO::LiveMeshSO() : m_pSurface(std::make_shared<xgm::GSurface>()) {}

LiveMeshSO::~LiveMeshSO() = default;

// Empty while no shared_ptr owns the object, as during construction, because weak_from_this then
// has nothing to lock.
std::shared_ptr<LiveMeshSO> LiveMeshSO::Self()
{
    return std::static_pointer_cast<LiveMeshSO>(weak_from_this().lock());
}

std::string LiveMeshSO::GetTypeName() const { return "LiveMeshSO"; }

std::shared_ptr<SceneObject> LiveMeshSO::Clone() { return CreateMeshSO(); }

std::shared_ptr<MeshSO> LiveMeshSO::CreateMeshSO()
{
    auto pMeshSO = std::make_shared<MeshSO>();
    {
        // Copied under the lock, so the clone cannot catch a surface whose mesh was replaced but
        // whose transforms are not yet replayed.
        std::lock_guard<OwnerTrackingMutex> lock(m_ObjectLock);
        pMeshSO->SetSurface(std::make_shared<xgm::GSurface>(*m_pSurface));
    }
    pMeshSO->SetFrame(m_LocalFrame, false);
    return pMeshSO;
}

Wm4::AxisAlignedBox3f LiveMeshSO::GetBounds(bool bAllowCached)
{
    std::lock_guard<OwnerTrackingMutex> lock(m_ObjectLock);
    if (bAllowCached) {
        return m_pSurface->GetOctree().GetRootBounds();
    }
    // Starts inverted, minimum above maximum, and stays so for a mesh without vertices; a caller
    // can tell that from a real box at the origin.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    if (m_pSurface->GetMesh()->GetVertexCount() > 0) {
        m_pSurface->GetMesh()->GetBounds(box);
    }
    return box;
}

bool LiveMeshSO::FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit)
{
    std::lock_guard<OwnerTrackingMutex> lock(m_ObjectLock);
    Wm4::Vector3f vHit;
    unsigned tID = 0;
    if (!m_pSurface->GetOctree().FindRayIntersection(ray.Origin, ray.Direction, vHit, tID)) {
        return false;
    }
    hit.nHitElement = static_cast<int32_t>(tID);
    hit.HitFrame = xgm::Frame3f(vHit);
    hit.HitFrame.SetFromNormal(m_pSurface->GetMesh()->TriInterpolatedNormal(tID, vHit));
    return true;
}

bool LiveMeshSO::FindNearestFrame(const xgm::Frame3f& frameIn, xgm::Frame3f& frameOut, unsigned* pTriangle)
{
    std::lock_guard<OwnerTrackingMutex> lock(m_ObjectLock);
    Wm4::Vector3f vNearest;
    unsigned tID = 0;
    // The triangle count is tested first, so an empty mesh never reaches the octree query. On
    // false neither output has been written.
    if (m_pSurface->GetMesh()->GetTriangleCount() == 0 ||
        !m_pSurface->GetOctree().FindNearestPoint(frameIn.GetOrigin(), vNearest, tID)) {
        return false;
    }
    if (pTriangle != nullptr) {
        *pTriangle = tID;
    }
    frameOut = frameIn;
    frameOut.SetOrigin(vNearest);
    frameOut.AlignZAxis(m_pSurface->GetMesh()->TriInterpolatedNormal(tID, vNearest));
    return true;
}

// The base's disconnection too: a removed object would otherwise go on
// reaching the scene (and marking it modified) on every port read.
void LiveMeshSO::Disconnect()
{
    m_PortConnection.Disconnect();
    SceneObject::Disconnect();
}

void LiveMeshSO::ApplyHistoryNode(const std::shared_ptr<SOHistoryNode>& pNode, bool bRedo)
{
    if (pNode) {
        pNode->Apply(shared_from_this(), bRedo);
    }
}

bool LiveMeshSO::AllowsUniformScale() const { return true; }

bool LiveMeshSO::AllowsAxisScale() const { return false; }

xgm::Frame3f LiveMeshSO::GetFrame() { return m_LocalFrame; }

void LiveMeshSO::SetFrame(const xgm::Frame3f& frame, bool bKeepOrigin)
{
    const xgm::Frame3f oldFrame = m_LocalFrame;
    m_LocalFrame = frame;
    if (bKeepOrigin) {
        m_LocalFrame.SetOrigin(oldFrame.GetOrigin());
    }
    // Records the frame that was stored, not the argument: with bKeepOrigin, an old origin (1,2,3)
    // and a given origin (5,5,5), the history gets (1,2,3).
    RecordFrameChange(oldFrame, m_LocalFrame);
    GetChangedSignal().Emit(Self(), SOChanged);
}

void LiveMeshSO::RecordFrameChange(const xgm::Frame3f& oldFrame, const xgm::Frame3f& newFrame)
{
    // A frame set while history is being replayed must not add a history entry of its own.
    if (IsSceneInUndoRedo()) {
        return;
    }
    GetHistorySignal().Emit(std::make_shared<LMSO_LocalFrameChangedHistoryNode>(GetID(), oldFrame, newFrame));
}

void LiveMeshSO::ApplyTransform(const std::shared_ptr<xgm::MeshTransform>& pTransform)
{
    if (!pTransform) {
        return;
    }
    {
        std::lock_guard<OwnerTrackingMutex> lock(m_ObjectLock);
        pTransform->Apply(*m_pSurface, true);
        m_pSurface->UpdateSpatialStructures(false, false, true);
    }
    const std::vector<xgm::XForm3d>& vSteps = pTransform->GetTransforms();
    // Appended in the order applied, since ReloadFromPort replays the list from the front on raw
    // port data. The current mesh already has these steps, so they are not applied to it again.
    m_vAppliedTransforms.insert(m_vAppliedTransforms.end(), vSteps.begin(), vSteps.end());
    NotifyChanged(SOChanged);
    EmitLiveMeshChanged();
    if (!IsSceneInUndoRedo()) {
        GetChangedSignal().Emit(Self(), SOChanged);
    }
}

xgm::XForm3d LiveMeshSO::SceneTransform() const
{
    if (const std::shared_ptr<Scene> pScene = std::dynamic_pointer_cast<Scene>(GetScene())) {
        return pScene->GetSceneTransform();
    }
    return xgm::XForm3d();
}

void LiveMeshSO::SetPort(const std::shared_ptr<LiveMeshPort>& pPort)
{
    m_pPort = pPort;
    m_PortConnection.Disconnect();
    if (pPort) {
        // The slot holds only a weak pointer, so the connection does not keep the object alive and
        // a late signal finds nothing to reload.
        const std::weak_ptr<SceneObject> pWeakSelf = weak_from_this();
        m_PortConnection = pPort->GetMeshChangedSignal().Connect([pWeakSelf](LiveMeshPort*) {
            if (const auto pSelf = std::static_pointer_cast<LiveMeshSO>(pWeakSelf.lock())) {
                pSelf->ReloadFromPort();
            }
        });
    }
    ReloadFromPort();
}

void LiveMeshSO::ReloadFromPort()
{
    {
        std::lock_guard<OwnerTrackingMutex> lock(m_ObjectLock);
        const std::shared_ptr<LiveMeshPort> pPort = m_pPort.lock();
        const xgm::XForm3d toScene = SceneTransform();
        // Unpacked aside first: a record that cannot be unpacked leaves the mesh.
        xgm::VFTriangleMesh incoming;
        // UnpackInto appends, so the target has to start empty. It takes the port's data lock
        // while the object lock is held; taking the two in the opposite order elsewhere could
        // deadlock.
        if (pPort && pPort->UnpackInto(incoming, &toScene)) {
            xgm::VFTriangleMesh& mesh = *m_pSurface->GetMesh();
            mesh = incoming;
            // An empty first mesh leaves the flag set, so a later one still places the frame. A
            // box from (0,2,-1) to (4,6,1) gives the origin (2,4,0). The frame is assigned
            // directly, so no history node is recorded.
            if (m_bFirstLoad && mesh.GetVertexCount() > 0) {
                Wm4::AxisAlignedBox3f box;
                mesh.GetBounds(box);
                m_LocalFrame = xgm::Frame3f(Wm4::Vector3f((box.Min[0] + box.Max[0]) * 0.5f,
                                                          (box.Min[1] + box.Max[1]) * 0.5f,
                                                          (box.Min[2] + box.Max[2]) * 0.5f));
                m_bFirstLoad = false;
            }
            // The incoming mesh has none of the user's edits. Order matters: scaling by 2 and then
            // moving by 3 takes x = 1 to 5, the reverse takes it to 8.
            if (!m_vAppliedTransforms.empty()) {
                xgm::MeshTransform replay;
                for (const xgm::XForm3d& step : m_vAppliedTransforms) {
                    replay.Append(step);
                }
                replay.Apply(*m_pSurface, true);
            }
            m_pSurface->UpdateSpatialStructures(false, false, true);
        }
    }
    NotifyChanged(SOChanged);
    EmitLiveMeshChanged();
}

// Waits until the object lock is free. The surface pointer should not be used after the handle is
// gone, because reloads and transforms change that same surface in place.
std::shared_ptr<LiveMeshSO::LockedSurface> LiveMeshSO::LockPort()
{
    auto pHandle = std::make_shared<LockedSurface>();
    pHandle->lock = std::unique_lock<OwnerTrackingMutex>(m_ObjectLock);
    pHandle->pSurface = m_pSurface;
    return pHandle;
}

void LiveMeshSO::EmitLiveMeshChanged() { m_LiveMeshChanged.Emit(Self()); }

}  // namespace fc
