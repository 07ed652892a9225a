#pragma once
// The scene object that shows the mesh arriving through an input port of the
// live-mesh manager (sg/LiveMeshManager.h). Every new mesh replaces the
// object's mesh: the port's world coordinates are mapped into the scene's,
// the first mesh with vertices puts the local frame's origin at its box
// centre, and every transform the user applied to the object is replayed on
// it, so the object keeps its placement while the peer sends new versions.
//
// The object lock guards the surface between the object's own operations and
// holders of LockPort (the live-mesh renderer); it is taken before the port's
// data lock. Frame changes are recorded as LMSO_LocalFrameChangedHistoryNode
// and undone through them; applied transforms are not recorded. A stored
// scene keeps only the base object's keys of a live mesh object. Removed from
// its scene, the object lets go of the port and of the scene.
//
// UI thread only.

#include <memory>
#include <mutex>
#include <vector>

#include "SceneGraph/TransformableSceneObject.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "sg/OwnerTrackingMutex.h"

namespace xgm {
class GSurface;
}  // namespace xgm

namespace fc {

class LiveMeshPort;
class MeshSO;

class LiveMeshSO : public TransformableSceneObject
{
public:
    typedef xgm::Signal<std::shared_ptr<LiveMeshSO>> LiveMeshChangedSignal;

    /// The surface with the object lock held while any copy of it lives.
    struct LockedSurface
    {
        std::shared_ptr<xgm::GSurface> pSurface;
        std::unique_lock<OwnerTrackingMutex> lock;
    };

    /// An empty surface, the identity frame, waiting for its first mesh.
    LiveMeshSO();
    ~LiveMeshSO() override;

    /// "LiveMeshSO".
    std::string GetTypeName() const override;
    /// A plain mesh object: CreateMeshSO.
    std::shared_ptr<SceneObject> Clone() override;
    /// Cached: the octree's box; otherwise the box of the vertices.
    Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) override;
    /// The first triangle hit; the hit frame's Z axis is the interpolated normal.
    bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) override;
    /// Lets go of the port's signal, then of the scene's connections.
    void Disconnect() override;
    /// Applies the object's frame nodes.
    void ApplyHistoryNode(const std::shared_ptr<SOHistoryNode>& pNode, bool bRedo) override;

    /// True.
    bool AllowsUniformScale() const override;
    /// False: the transform tool offers only uniform scaling.
    bool AllowsAxisScale() const override;
    xgm::Frame3f GetFrame() override;
    /// With bKeepOrigin the old origin stays. Records the change.
    void SetFrame(const xgm::Frame3f& frame, bool bKeepOrigin) override;
    /// Maps the mesh and keeps the transform's steps for every later mesh.
    void ApplyTransform(const std::shared_ptr<xgm::MeshTransform>& pTransform) override;
    /// The in frame moved to the nearest surface point, its Z axis turned onto
    /// the interpolated normal there. False without triangles.
    virtual bool FindNearestFrame(const xgm::Frame3f& frameIn, xgm::Frame3f& frameOut, unsigned* pTriangle);
    /// A new mesh object with a copy of the surface and the local frame.
    virtual std::shared_ptr<MeshSO> CreateMeshSO();
    /// Emits a frame node through the history signal, unless the scene is
    /// undoing or redoing or there is none.
    virtual void RecordFrameChange(const xgm::Frame3f& oldFrame, const xgm::Frame3f& newFrame);

    /// Binds the object to the port and shows the mesh it holds already.
    void SetPort(const std::shared_ptr<LiveMeshPort>& pPort);
    /// Replaces the mesh by the port's (see above); a port that is gone
    /// leaves the mesh and only notifies.
    void ReloadFromPort();
    /// The surface, locked for as long as a copy of the handle lives.
    std::shared_ptr<LockedSurface> LockPort();
    /// True while this thread holds the object lock (through LockPort or
    /// one of the object's own operations).
    bool IsLockHeldByThisThread() const { return m_ObjectLock.IsHeldByThisThread(); }
    void EmitLiveMeshChanged();
    LiveMeshChangedSignal& GetLiveMeshChangedSignal() { return m_LiveMeshChanged; }

private:
    std::shared_ptr<LiveMeshSO> Self();
    xgm::XForm3d SceneTransform() const;

    LiveMeshChangedSignal m_LiveMeshChanged;
    std::weak_ptr<LiveMeshPort> m_pPort;
    xgm::ScopedSignalConnection m_PortConnection;
    std::shared_ptr<xgm::GSurface> m_pSurface;
    bool m_bFirstLoad = true;
    OwnerTrackingMutex m_ObjectLock;
    xgm::Frame3f m_LocalFrame;
    std::vector<xgm::XForm3d> m_vAppliedTransforms;
};

}  // namespace fc
