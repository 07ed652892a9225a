#pragma once
// A pivot: a small scene object that marks a frame in space, which the user
// places and tools snap to or transform about. It is drawn as a gizmo of a
// given radius and can be marked as the pivot in use.
//
// A pivot may follow a parent, any transformable object: every transform the
// parent announces through its transformed signal moves the pivot's frame
// with it (and records the pivot's own frame change), and the parent's
// removal from its scene unlinks the pivot. While the scene undoes or redoes,
// the pivot does not follow: its own frame nodes put it back instead.
//
// Frame changes and parent changes are recorded (unless the scene is undoing
// or redoing, or there is no scene) and are undone and redone through the two
// nodes declared below. A pivot must be unlinked before it goes; one that
// still has a parent then reports it.
//
// Stored keys (after the base's): "Frame", "Radius" and, only while linked,
// "ParentSO", the parent's UUID. The parent is found again by RestoreLinks,
// once every object of a stored scene exists.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/HistoryNode.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"

namespace fc {

class PivotSO : public TransformableSceneObject
{
public:
    /// Frame at the origin with identity axes, radius 0.05, not active, free.
    PivotSO();
    /// Reports "m_pParentSO == NULL" when a parent is still linked.
    ~PivotSO() override;

    // ---- scene object --------------------------------------------------------------

    /// "PivotSO".
    std::string GetTypeName() const override;
    /// Same frame and radius, not active, linked to the same parent.
    std::shared_ptr<SceneObject> Clone() override;
    /// The cube of the radius about the origin (always the current one).
    Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) override;
    /// The first point where the ray meets the sphere of the radius about the
    /// origin, with identity axes; the hit element is IMesh::InvalidID.
    bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) override;
    /// The origin, and the distance to it.
    float FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest) override;
    /// Unlinks from the parent (recorded), then disconnects from the scene.
    void Disconnect() override;
    void ApplyHistoryNode(const std::shared_ptr<SOHistoryNode>& pNode, bool bRedo) override;
    void Store(const std::shared_ptr<xgm::DataStore>& pStore, xgm::SerializerRecord& record) override;
    /// The base keys, then "Frame" (required) and "Radius" (0.05 when
    /// missing). True only when the ID, the frame and the radius were all
    /// there. The parent is read by RestoreLinks.
    bool Restore(const std::shared_ptr<xgm::DataStore>& pStore, const xgm::SerializerRecord& record) override;
    /// Links to the scene's object whose UUID is the stored "ParentSO" (mapped
    /// through the UUID map of an appended scene). A missing parent leaves the
    /// pivot free. Always true.
    bool RestoreLinks(const std::shared_ptr<xgm::DataStore>& pStore, const xgm::SerializerRecord& record,
                      const SceneLinkMaps* pMaps) override;
    /// False: a pivot is always stored.
    bool IsEmpty() const override;

    // ---- transformable --------------------------------------------------------------

    /// False: a pivot is never scaled.
    bool AllowsUniformScale() const override;
    bool AllowsAxisScale() const override;
    xgm::Frame3f GetFrame() override;
    /// Takes the frame (keeping the old origin with bKeepOrigin), records the
    /// change and emits the changed signal with SOChanged. The listeners are
    /// not called.
    void SetFrame(const xgm::Frame3f& frame, bool bKeepOrigin) override;
    /// Nothing: a transform applied to the pivot itself is ignored.
    void ApplyTransform(const std::shared_ptr<xgm::MeshTransform>& pTransform) override;

    /// Record one node of each kind (see the class comment for when).
    virtual void RecordLocalFrameChanged(const xgm::Frame3f& oldFrame, const xgm::Frame3f& newFrame);
    virtual void RecordParentChanged(const std::shared_ptr<TransformableSceneObject>& pOld,
                                     const std::shared_ptr<TransformableSceneObject>& pNew);

    // ---- pivot ----------------------------------------------------------------------

    /// Stores the frame: no history, no signal.
    void SetFrame(const xgm::Frame3f& frame);
    float GetRadius() const { return m_fRadius; }
    void SetRadius(float fRadius) { m_fRadius = fRadius; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive) { m_bActive = bActive; }

    /// The parent, or null while free.
    std::shared_ptr<TransformableSceneObject> GetLinkedSO() const { return m_pParentSO; }
    /// Nothing for the current parent. Otherwise unlinks from the current
    /// one (recorded), then, for an object, links to it and records the link.
    /// A pivot does not follow itself: that link is refused.
    void SetParentSO(const std::shared_ptr<TransformableSceneObject>& pParent);
    /// Records the unlink, disconnects from the parent's signals and drops
    /// it. Nothing while free.
    void DetachFromParent();

private:
    void OnParentTransformed(const std::shared_ptr<xgm::MeshTransform>& pTransform, bool bRedo);
    void OnParentRemoved(const std::shared_ptr<SceneObject>& pObject);
    void RecordNode(const std::shared_ptr<SOHistoryNode>& pNode);

    xgm::Frame3f m_Frame;
    float m_fRadius = 0.05f;
    bool m_bActive = false;
    std::shared_ptr<TransformableSceneObject> m_pParentSO;
    xgm::ScopedSignalConnection m_ParentTransformed;
    xgm::ScopedSignalConnection m_ParentRemoved;
};

/// The frame of a transformable object changed. Applied to one, it sets the
/// new frame (redo) or the old one (undo) without keeping the origin.
/// Application state, 192 bytes.
class TransformableSOLocalFrameChangedHistoryNode : public SOHistoryNode
{
public:
    TransformableSOLocalFrameChangedHistoryNode(int32_t nSceneObjectID, const xgm::Frame3f& oldFrame,
                                                const xgm::Frame3f& newFrame);
    int32_t GetType() const override;
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;
    /// Reports "pTransformableSO" for an object that is not transformable.
    void Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo) override;

private:
    xgm::Frame3f m_Old;
    xgm::Frame3f m_New;
};

/// A pivot's parent changed, by object ID (-1 for none). Applied, it links
/// the pivot to the object with the new ID (redo) or the old one (undo),
/// found in the pivot's scene, or unlinks it for -1. Application state, 16
/// bytes.
class PivotSOParentChangedNode : public SOHistoryNode
{
public:
    PivotSOParentChangedNode(int32_t nSceneObjectID, int32_t nOldParentID, int32_t nNewParentID);
    int32_t GetType() const override;
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;
    /// Reports "pPivotSO" for an object that is not a pivot, "pFound" when no
    /// object has the ID and "pTransformable" when there is no transformable
    /// object to link to (the pivot is then only unlinked).
    void Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo) override;

    int32_t GetOldParentID() const { return m_nOldParentID; }
    int32_t GetNewParentID() const { return m_nNewParentID; }

private:
    int32_t m_nOldParentID;
    int32_t m_nNewParentID;
};

}  // namespace fc
