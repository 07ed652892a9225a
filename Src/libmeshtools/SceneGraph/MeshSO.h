#pragma once
// The scene object that carries one editable surface: every mesh the user
// imports, sculpts or prints.
//
// Tools change the mesh in one of two ways:
//   - through the object: ApplyMeshChange, ApplyMeshChangeSet,
//     ApplySurfaceChange, ApplyVertexChange and ApplyTransform apply a change
//     record and record it;
//   - directly, between BeginExternalChange and one of the EndExternal...
//     operations, which then do the bookkeeping and record the change the
//     tool filled (CancelExternalChange records nothing).
// Between a begin and its end nothing else may change the object.
//
// After every change the object updates the surface's spatial structures and
// then, in this order: tells its listeners and emits its changed signal (flag
// SOChanged), refreshes its cached bounds (moving the local frame's origin to
// their centre when it lies outside them, which records a frame change), emits
// the mesh-changed signal and one material-changed signal per material of the
// surface. Unless the scene is undoing or redoing (or there is no scene), one
// history node per change goes out through the history signal; the scene
// pushes it and hands it back for undo and redo, which apply it through the
// ...Direct operations and record nothing.
//
// Protocol misuse is reported ("! m_bInExternalChange" for a nested begin,
// "m_bInExternalChange" for an end without a begin, "!m_bInExternalChange"
// for a direct notification during an external change) and work goes on.
//
// Stored keys (after the base's): "Filename", "MeshBlockID" (the archive
// block holding the surface, followed by the file transform as 152 raw
// bytes), "FileTransform" (read from archive version 2 on; from version 3 on
// its centre is taken as minus its translation) and "LocalFrame" (the
// identity when missing).
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "SceneGraph/TransformableSceneObject.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox2.h"

namespace xgm {
class GSurface;
class Material;
class MeshChange;
class MeshChangeSet;
class MeshDisplacement;
class MeshExpMap;
class SurfaceChange;
class VertexChange;
}  // namespace xgm

namespace fc {

class MeshSO : public TransformableSceneObject
{
public:
    typedef xgm::Signal<std::shared_ptr<MeshSO>> MeshChangedSignal;
    typedef xgm::Signal<std::shared_ptr<MeshSO>, std::shared_ptr<xgm::Material>, Wm4::AxisAlignedBox2i>
        MaterialChangedSignal;

    /// No surface, identity file transform and local frame.
    MeshSO();
    ~MeshSO() override;

    // ---- scene object --------------------------------------------------------------

    /// "MeshSO".
    std::string GetTypeName() const override;
    /// A new object of the same class with a copy of the surface, the file
    /// name, the file transform and the local frame.
    std::shared_ptr<SceneObject> Clone() override;
    /// The cached bounds, or the box of the vertices used by triangles.
    Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) override;
    /// The nearest triangle hit; the hit frame's Z axis is the interpolated
    /// vertex normal. False when nothing is hit.
    bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) override;
    bool ProjectFrame(const xgm::Frame3f& frameIn, xgm::Frame3f& frameOut) override;
    bool IsMeshObject() const override;
    /// Majority of 8 parity rays of the surface's octree.
    bool IsPointInside(const Wm4::Vector3f& vPoint) override;
    float FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest) override;
    void ApplyHistoryNode(const std::shared_ptr<SOHistoryNode>& pNode, bool bRedo) override;
    /// Writes the surface into a new block of the archive (a SceneArchive's
    /// compressor, when it has one, codes the images) and the keys.
    void Store(const std::shared_ptr<xgm::DataStore>& pStore, xgm::SerializerRecord& record) override;
    /// True only when the base keys, "Filename", "MeshBlockID", "FileTransform"
    /// (version 2 on) and a readable surface block are all there. The surface
    /// is replaced only by one that was read completely.
    bool Restore(const std::shared_ptr<xgm::DataStore>& pStore, const xgm::SerializerRecord& record) override;
    /// No vertices (or no surface).
    bool IsEmpty() const override;

    xgm::Frame3f GetFrame() override;
    /// Records the change (old, new); no notification.
    void SetFrame(const xgm::Frame3f& frame, bool bKeepOrigin) override;
    /// ApplyTransformDirect forward, then records it with every vertex's
    /// position and normal before and after, so that its undo and redo put
    /// back exactly those values: mapping float coordinates through the
    /// inverse transform comes back off in the last bits.
    void ApplyTransform(const std::shared_ptr<xgm::MeshTransform>& pTransform) override;
    /// Projects the frame's origin onto the nearest surface point and turns its
    /// Z axis onto the interpolated normal there. False without triangles.
    virtual bool FindNearestFrame(const xgm::Frame3f& frameIn, xgm::Frame3f& frameOut, unsigned* pTriangle);

    // ---- surface -------------------------------------------------------------------

    std::shared_ptr<xgm::GSurface> GetSurface() const { return m_pSurface; }
    /// Installs the surface without history: splits non-manifold boundary
    /// vertices, clears the polygons, recomputes normals, then refreshes
    /// (without notifying the listeners).
    void SetSurface(const std::shared_ptr<xgm::GSurface>& pSurface);
    /// Replaces the surface (itself with bShare, else a copy with recomputed
    /// normals) and records the replacement. Nothing for the current surface.
    void ReplaceSurface(const std::shared_ptr<xgm::GSurface>& pSurface, bool bShare);
    /// Installs a surface without history or validation (undo of a replacement).
    void RestoreSurface(const std::shared_ptr<xgm::GSurface>& pSurface);
    /// Appends the surface (a copy unless bUseAsIs), brought into the object's
    /// coordinates by the file transform, with its UV layers, groups and
    /// materials. With bRecord it is an external surface change that ends
    /// here and is recorded; without, nothing is updated or notified.
    void SetMeshAsSurfaceChange(const std::shared_ptr<xgm::GSurface>& pSurface, bool bRecord, bool bUseAsIs);

    const std::string& GetFilename() const { return m_sFilename; }
    void SetFilename(const std::string& sFilename) { m_sFilename = sFilename; }
    const xgm::XForm3d& GetFileTransform() const { return m_FileTransform; }
    /// Stores the transform; with bApply also maps the mesh through it and
    /// refreshes. No history.
    void SetFileTransform(const xgm::XForm3d& transform, bool bApply);
    /// Maps the mesh into the box [-1, 1] along its largest side, centred at
    /// the origin (optionally keeping the map as the file transform). No
    /// history. Nothing happens for a mesh without extent (empty, one point).
    void NormalizeToUnitBox(bool bStoreAsFileTransform);

    // ---- changes through the object -------------------------------------------------

    void ApplyMeshChange(const std::shared_ptr<xgm::MeshChange>& pChange);
    void ApplyMeshChangeSet(const std::shared_ptr<xgm::MeshChangeSet>& pChangeSet);
    void ApplySurfaceChange(const std::shared_ptr<xgm::SurfaceChange>& pChange);
    void ApplyVertexChange(const std::shared_ptr<xgm::VertexChange>& pChange);

    /// Apply a record forward (bRedo) or backward with the bookkeeping, and
    /// record nothing: the history nodes and the operations above use them.
    void ApplyMeshChangeDirect(const std::shared_ptr<xgm::MeshChange>& pChange, bool bRedo);
    void ApplyMeshChangeSetDirect(const std::shared_ptr<xgm::MeshChangeSet>& pChangeSet, bool bRedo);
    void ApplySurfaceChangeDirect(const std::shared_ptr<xgm::SurfaceChange>& pChange, bool bRedo);
    void ApplyVertexChangeDirect(const std::shared_ptr<xgm::VertexChange>& pChange, bool bRedo);
    /// With pExact (the values a recorded transform left before and after),
    /// the vertices get those values instead of being mapped again, when the
    /// record covers every vertex of the mesh.
    void ApplyTransformDirect(const std::shared_ptr<xgm::MeshTransform>& pTransform, bool bRedo,
                              xgm::VertexChange* pExact = nullptr);

    // ---- changes made directly on the mesh ------------------------------------------
    //
    // With bAccumulateBounds the change's boxes join the accumulated bounds and
    // the octree is kept (the tool kept it current); without, the accumulated
    // bounds are reset and the octree is rebuilt. A tool that accumulated the
    // region as it changed it (a brush stroke, frame by frame, the renderers
    // refreshing it as it went) passes bRegionAccumulated: the change's boxes
    // are not added again (the accumulated bounds stay as they are, an empty
    // box joining them, so that renderers refresh what is still pending and
    // nothing more), and the octree is not compacted as a whole (the tool
    // compacts the nodes it changed).

    void BeginExternalChange();
    void CancelExternalChange();
    /// With bCaptureAddedUVs the UV layers' triangles of the added part are
    /// stored in the change.
    void EndExternalMeshChange(const std::shared_ptr<xgm::MeshChange>& pChange, bool bAccumulateBounds,
                               bool bCaptureAddedUVs, bool bRegionAccumulated = false);
    /// Unless bUVsCaptured the set captures the UV layers' removed parts and
    /// applies its UV parts to the layers.
    void EndExternalMeshChangeSet(const std::shared_ptr<xgm::MeshChangeSet>& pChangeSet, bool bAccumulateBounds,
                                  bool bUVsCaptured);
    void EndExternalSurfaceChange(const std::shared_ptr<xgm::SurfaceChange>& pChange, bool bAccumulateBounds,
                                  bool bIgnored);
    void EndExternalVertexChange(const std::shared_ptr<xgm::VertexChange>& pChange, bool bAccumulateBounds,
                                 bool bRegionAccumulated = false);
    bool IsInExternalChange() const { return m_bInExternalChange; }
    /// After an edit outside both protocols: the same bookkeeping, no history.
    void NotifyMeshChanged(bool bIncremental);

    // ---- derived data and renderer support -----------------------------------------

    /// Bound to the current mesh on first use after a change.
    xgm::MeshExpMap& GetExpMap();
    void AccumulateBounds(const Wm4::AxisAlignedBox3f& box);
    void ResetAccumulatedBounds();
    bool HasAccumulatedBounds() const { return m_bHasAccumulatedBounds; }
    const Wm4::AxisAlignedBox3f& GetAccumulatedBounds() const { return m_AccumulatedBounds; }
    /// Not owned; the brush that sets it keeps it alive while it is set.
    void SetRenderDisplacement(xgm::MeshDisplacement* pDisplacement);
    xgm::MeshDisplacement* GetRenderDisplacement() const { return m_pRenderDisplacement; }
    bool HasRenderDisplacement() const { return m_bHasRenderDisplacement; }
    void SetCompactOctreeOnUpdate(bool bCompact) { m_bCompactOctreeOnUpdate = bCompact; }

    MeshChangedSignal& GetMeshChangedSignal() { return m_MeshChangedSignal; }
    MaterialChangedSignal& GetMaterialChangedSignal() { return m_MaterialChangedSignal; }

    /// While on (off by default), the surface's face-group patch graph is kept
    /// up to date: switching on rebuilds it, switching off empties it, and
    /// every mesh, change-set or surface change updates it within the change's
    /// two boxes (NotifyMeshChanged rebuilds it); each time the
    /// patch-topology-changed signal follows. Vertex changes leave it alone.
    void SetMaintainPatchTopology(bool bMaintain);
    bool GetMaintainPatchTopology() const { return m_bMaintainPatchTopology; }
    MeshChangedSignal& GetPatchTopologyChangedSignal() { return m_PatchTopologyChangedSignal; }

protected:
    /// A new empty object of this class (Clone fills it).
    virtual std::shared_ptr<MeshSO> MakeEmpty() const;

private:
    // After a change: listeners and changed signal, exp map, cached bounds,
    // mesh-changed and material signals.
    void CommonRefresh();
    // After a new surface or a whole-mesh map: exp map, accumulated and cached
    // bounds, mesh-changed and material signals (no listeners).
    void RefreshAfterReplace();
    void RefreshCachedBounds();
    void EmitMeshAndMaterialChanged();
    // The change's two boxes join the accumulated bounds, or the bounds reset.
    void AccumulateOrReset(const Wm4::AxisAlignedBox3f& removedBox, const Wm4::AxisAlignedBox3f& changedBox,
                           bool bAccumulate);
    /// bCompact: compact the octree (when compaction on update is on).
    void UpdateSpatial(bool bIncremental, bool bCompact = true);
    // With the switch on: the patch graph updated within the union of the two
    // boxes (rebuilt without boxes), then the patch-topology-changed signal.
    void UpdatePatchTopology(const Wm4::AxisAlignedBox3f* pRemovedBox, const Wm4::AxisAlignedBox3f* pChangedBox);
    void EndExternalChange();
    // Pushes the node out through the history signal unless the scene is
    // undoing or redoing or there is none. False when nothing was recorded.
    bool RecordNode(const std::shared_ptr<SOHistoryNode>& pNode);
    std::shared_ptr<MeshSO> Self();

    MeshChangedSignal m_MeshChangedSignal;
    MaterialChangedSignal m_MaterialChangedSignal;
    MeshChangedSignal m_PatchTopologyChangedSignal;
    bool m_bMaintainPatchTopology = false;
    std::shared_ptr<xgm::GSurface> m_pSurface;
    std::string m_sFilename;
    xgm::XForm3d m_FileTransform;
    Wm4::AxisAlignedBox3f m_CachedBounds;
    xgm::Frame3f m_LocalFrame;
    bool m_bInExternalChange = false;
    bool m_bCompactOctreeOnUpdate = true;
    bool m_bHasRenderDisplacement = false;
    xgm::MeshDisplacement* m_pRenderDisplacement = nullptr;
    bool m_bHasAccumulatedBounds = false;
    Wm4::AxisAlignedBox3f m_AccumulatedBounds;
    std::unique_ptr<xgm::MeshExpMap> m_pExpMap;
    bool m_bExpMapValid = false;
};

/// The same object under another type name ("NonManifoldMeshSO"), on which the
/// object factory and the renderers key; interior-surface results are made
/// as this class.
class NonManifoldMeshSO : public MeshSO
{
public:
    NonManifoldMeshSO();
    ~NonManifoldMeshSO() override;

    std::string GetTypeName() const override;

protected:
    std::shared_ptr<MeshSO> MakeEmpty() const override;
};

}  // namespace fc
