// The mesh object's change protocol: changes applied through the object,
// changes made directly on the mesh between a begin and an end, and the
// bookkeeping and notification that follow every change. The surface,
// queries and storage are in MeshSOSurface.cpp.

#include "SceneGraph/MeshSO.h"

#include <algorithm>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSOHistoryNodes.h"
#include "mesh/changes/ISurfaceChangeRecord.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/PatchTopology.h"
#include "parameterization/PatchTopologyBuilder.h"
#include "Brushes/AppendSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace fc {

namespace {

// The region every material-changed signal names: all of the texture.
const Wm4::AxisAlignedBox2i kWholeTexture(-2147483647, 2147483647, -2147483647, 2147483647);

// The box is closed, so a point on a face counts as inside. The test is written as a negated
// "inside", so a NaN coordinate in the point or the box fails it and the point counts as outside.
bool Contains(const Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& p)
{
    for (int i = 0; i < 3; ++i) {
        if (!(box.Min[i] <= p[i] && p[i] <= box.Max[i])) {
            return false;
        }
    }
    return true;
}

// A template because it needs nothing of a record but a GetBounds member that fills a
// ChangeBounds; the record types need no common base for it.
template <class Change>
xgm::ChangeBounds BoundsOf(const Change& change)
{
    xgm::ChangeBounds bounds;
    change.GetBounds(bounds);
    return bounds;
}

}  // namespace

// Locking the weak pointer yields an empty pointer when no shared_ptr owns the object (in its
// constructor or destructor, for instance), where shared_from_this would throw.
std::shared_ptr<MeshSO> MeshSO::Self() { return std::static_pointer_cast<MeshSO>(weak_from_this().lock()); }

bool MeshSO::RecordNode(const std::shared_ptr<SOHistoryNode>& pNode)
{
    if (IsSceneInUndoRedo()) {
        return false;
    }
    // True means that the node was sent out, not that a slot took it. Nodes name the object by its
    // ID, so the ID has to lead back to this object when the node is undone or redone.
    GetHistorySignal().Emit(pNode);
    return true;
}

// ---- refresh after a change ------------------------------------------------------------

void MeshSO::CommonRefresh()
{
    // Listeners run before the cached bounds are refreshed, so one that asks for cached bounds
    // here still gets the box from before the change. The octree and the patch graph, in contrast,
    // were updated by the callers beforehand.
    NotifyChanged(SOChanged);
    m_bExpMapValid = false;
    RefreshCachedBounds();
    EmitMeshAndMaterialChanged();
}

void MeshSO::RefreshAfterReplace()
{
    m_bExpMapValid = false;
    // The boxes accumulated so far describe regions of the mesh as it was before the replacement
    // or the map, so they are dropped instead of extended.
    ResetAccumulatedBounds();
    RefreshCachedBounds();
    EmitMeshAndMaterialChanged();
}

// The local frame's origin stays inside the bounds: when the mesh left it
// behind it moves to the bounds' centre, as a recorded frame change. An empty
// mesh contains no point; the empty box's centre is the origin. While the
// history undoes or redoes, the frame is left to its own recorded changes:
// a move made then would be recorded nowhere and the undo would not be exact.
void MeshSO::RefreshCachedBounds()
{
    m_CachedBounds = xgm::MakeEmptyChangeBox();
    if (m_pSurface) {
        m_pSurface->GetMesh()->GetBounds(m_CachedBounds);
    }
    if (IsSceneInUndoRedo() || Contains(m_CachedBounds, m_LocalFrame.GetOrigin())) {
        return;
    }
    // Starting from a copy keeps the axes; only the origin moves. Bounds from (0, 0, 0) to (4, 2,
    // 6) with the origin left at (9, 0, 0) give (2, 1, 3).
    xgm::Frame3f frame = m_LocalFrame;
    Wm4::Vector3f vCenter;
    for (int i = 0; i < 3; ++i) {
        vCenter[i] = (m_CachedBounds.Min[i] + m_CachedBounds.Max[i]) * 0.5f;
    }
    frame.SetOrigin(vCenter);
    // This runs within the refresh, before the caller records its own node, so the frame change
    // goes out ahead of the mesh change that caused it. Undoing in reverse order therefore takes
    // back the mesh change first and the frame after it.
    SetFrame(frame, false);
}

void MeshSO::EmitMeshAndMaterialChanged()
{
    // Held for the whole emission, so the object outlives a slot that drops the last other
    // reference to it.
    const std::shared_ptr<MeshSO> pSelf = Self();
    m_MeshChangedSignal.Emit(pSelf);
    const std::shared_ptr<xgm::MaterialSet> pMaterials = m_pSurface ? m_pSurface->GetMaterialSet() : nullptr;
    if (!pMaterials) {
        return;
    }
    // A copy: a slot may change the set.
    const xgm::MaterialSet::MaterialList materials = pMaterials->GetMaterials();
    for (const std::shared_ptr<xgm::Material>& pMaterial : materials) {
        m_MaterialChangedSignal.Emit(pSelf, pMaterial, kWholeTexture);
    }
}

// Both boxes are added because a renderer has to refresh the place the geometry left as well as
// the place it now occupies.
void MeshSO::AccumulateOrReset(const Wm4::AxisAlignedBox3f& removedBox, const Wm4::AxisAlignedBox3f& changedBox,
                               bool bAccumulate)
{
    if (bAccumulate) {
        AccumulateBounds(removedBox);
        AccumulateBounds(changedBox);
    } else {
        ResetAccumulatedBounds();
    }
}

void MeshSO::UpdateSpatial(bool bIncremental, bool bCompact)
{
    // The octree is compacted only when both the object's switch and the caller allow it. The
    // surface is not checked here; callers have done so.
    m_pSurface->UpdateSpatialStructures(bIncremental, false, m_bCompactOctreeOnUpdate && bCompact);
}

// Call this after the mesh has changed, since the builder reads the surface as it is now. The
// signal goes out even when the update alters no patch, and it comes before the listeners hear of
// the change itself.
void MeshSO::UpdatePatchTopology(const Wm4::AxisAlignedBox3f* pRemovedBox, const Wm4::AxisAlignedBox3f* pChangedBox)
{
    if (!m_bMaintainPatchTopology || !m_pSurface) {
        return;
    }
    xgm::PatchTopologyBuilder builder(m_pSurface, m_pSurface->GetPatchTopology());
    xgm::PatchTopologyUpdateResult result;
    // A partial update needs both boxes; with either one missing the graph is rebuilt. On one
    // axis, a removed range of 0 to 2 and a changed range of 1 to 5 give an update range of 0 to
    // 5.
    if (pRemovedBox != nullptr && pChangedBox != nullptr) {
        Wm4::AxisAlignedBox3f box = *pRemovedBox;
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], pChangedBox->Min[k]);
            box.Max[k] = std::max(box.Max[k], pChangedBox->Max[k]);
        }
        builder.UpdateWithinBounds(box, &result);
    } else {
        builder.RebuildAll(&result);
    }
    m_PatchTopologyChangedSignal.Emit(Self());
}

void MeshSO::SetMaintainPatchTopology(bool bMaintain)
{
    if (bMaintain == m_bMaintainPatchTopology) {
        return;
    }
    m_bMaintainPatchTopology = bMaintain;
    // Without a surface only the switch is stored: nothing is built or cleared, and no signal
    // follows.
    if (!m_pSurface) {
        return;
    }
    if (bMaintain) {
        xgm::PatchTopologyBuilder(m_pSurface, m_pSurface->GetPatchTopology()).RebuildAll();
    } else {
        m_pSurface->GetPatchTopology()->Clear();
    }
    m_PatchTopologyChangedSignal.Emit(Self());
}

// ---- changes through the object ---------------------------------------------------------

void MeshSO::ApplyMeshChange(const std::shared_ptr<xgm::MeshChange>& pChange)
{
    if (!pChange || !m_pSurface) {
        return;
    }
    // The UVs have to be captured before the change is applied, while the layers still hold the
    // triangles it removes; otherwise an undo could not bring them back. A record that already
    // carries its UVs is left as it is.
    if (!pChange->HasSubMeshUV()) {
        pChange->CaptureUVLayer(*m_pSurface);
    }
    ApplyMeshChangeDirect(pChange, true);
    // The node shares the record with the caller instead of copying it, so the record must not be
    // altered once it has been applied.
    RecordNode(std::make_shared<MeshSOMeshChangedHistoryNode>(GetID(), pChange));
}

void MeshSO::ApplyMeshChangeSet(const std::shared_ptr<xgm::MeshChangeSet>& pChangeSet)
{
    if (!pChangeSet || !m_pSurface) {
        return;
    }
    pChangeSet->CaptureUVLayers(*m_pSurface);
    ApplyMeshChangeSetDirect(pChangeSet, true);
    RecordNode(std::make_shared<MeshSOMeshChangedSetHistoryNode>(GetID(), pChangeSet));
}

void MeshSO::ApplySurfaceChange(const std::shared_ptr<xgm::SurfaceChange>& pChange)
{
    if (!pChange || !m_pSurface) {
        return;
    }
    ApplySurfaceChangeDirect(pChange, true);
    RecordNode(std::make_shared<MeshSOSurfaceChangedHistoryNode>(GetID(), pChange));
}

void MeshSO::ApplyVertexChange(const std::shared_ptr<xgm::VertexChange>& pChange)
{
    if (!pChange || !m_pSurface) {
        return;
    }
    ApplyVertexChangeDirect(pChange, true);
    // CommonRefresh has already notified once. A recorded vertex change emits the changed signal a
    // second time, after its history node has gone out, so slots must cope with two calls; in undo
    // and redo there is only the first.
    if (RecordNode(std::make_shared<MeshSOVertexChangedHistoryNode>(GetID(), pChange))) {
        GetChangedSignal().Emit(Self(), SOChanged);
    }
}

void MeshSO::ApplyTransform(const std::shared_ptr<xgm::MeshTransform>& pTransform)
{
    if (!pTransform || !m_pSurface) {
        return;
    }
    // Nothing would be recorded during undo or redo, so the copy of every vertex is skipped.
    if (IsSceneInUndoRedo()) {
        ApplyTransformDirect(pTransform, true);
        return;
    }
    // The reference is read again after the transform, so the surface and its vertex IDs must stay
    // the same throughout ApplyTransformDirect, including the slots and listeners it calls.
    const xgm::VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    std::vector<unsigned> vIDs;
    std::vector<xgm::VertexChange::VertexValues> vBefore;
    vIDs.reserve(mesh.GetVertexCount());
    vBefore.reserve(mesh.GetVertexCount());
    // IDs are taken from the iterator and kept beside the values, at the same index, so that the
    // second pass pairs each vertex with its own earlier values without assuming that IDs run
    // without gaps.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        xgm::VertexChange::VertexValues v;
        mesh.GetVertex(*it, v.vPosition, &v.vNormal);
        mesh.GetVertexColor(*it, v.vColor);
        vIDs.push_back(*it);
        vBefore.push_back(v);
    }
    ApplyTransformDirect(pTransform, true);
    auto pExact = std::make_shared<xgm::VertexChange>();
    pExact->Reserve(vIDs.size());
    for (size_t k = 0; k < vIDs.size(); ++k) {
        xgm::VertexChange::VertexValues v;
        mesh.GetVertex(vIDs[k], v.vPosition, &v.vNormal);
        mesh.GetVertexColor(vIDs[k], v.vColor);
        pExact->AddValues(vIDs[k], vBefore[k], v);
    }
    // The node takes the transform as well as the exact values: the transformed signal needs it,
    // and it is the fallback when the vertex count no longer matches.
    RecordNode(std::make_shared<MeshSOTransformedHistoryNode>(GetID(), pTransform, std::move(pExact)));
}

void MeshSO::ApplyMeshChangeDirect(const std::shared_ptr<xgm::MeshChange>& pChange, bool bRedo)
{
    if (!pChange || !m_pSurface) {
        return;
    }
    // The same two boxes serve redo and undo, since what one direction removes the other adds and
    // both boxes are always used together.
    const xgm::ChangeBounds bounds = BoundsOf(*pChange);
    AccumulateOrReset(bounds.RemovedBox, bounds.ChangedBox, true);
    pChange->Apply(*m_pSurface, bRedo, true, true, nullptr);
    // The spatial structures come before the patch graph and the refresh, so that listeners and
    // slots that query the surface find an octree matching the changed mesh.
    UpdateSpatial(true);
    UpdatePatchTopology(&bounds.RemovedBox, &bounds.ChangedBox);
    CommonRefresh();
}

void MeshSO::ApplyMeshChangeSetDirect(const std::shared_ptr<xgm::MeshChangeSet>& pChangeSet, bool bRedo)
{
    if (!pChangeSet || !m_pSurface) {
        return;
    }
    const xgm::ChangeBounds bounds = BoundsOf(*pChangeSet);
    AccumulateOrReset(bounds.RemovedBox, bounds.ChangedBox, true);
    pChangeSet->Apply(*m_pSurface, bRedo, true, true);
    UpdateSpatial(true);
    UpdatePatchTopology(&bounds.RemovedBox, &bounds.ChangedBox);
    CommonRefresh();
}

void MeshSO::ApplySurfaceChangeDirect(const std::shared_ptr<xgm::SurfaceChange>& pChange, bool bRedo)
{
    if (!pChange || !m_pSurface) {
        return;
    }
    const xgm::ChangeBounds bounds = BoundsOf(*pChange);
    AccumulateOrReset(bounds.RemovedBox, bounds.ChangedBox, true);
    pChange->Apply(*m_pSurface, bRedo, true);
    UpdateSpatial(true);
    UpdatePatchTopology(&bounds.RemovedBox, &bounds.ChangedBox);
    CommonRefresh();
}

void MeshSO::ApplyVertexChangeDirect(const std::shared_ptr<xgm::VertexChange>& pChange, bool bRedo)
{
    if (!pChange || !m_pSurface) {
        return;
    }
    const xgm::ChangeBounds bounds = BoundsOf(*pChange);
    AccumulateOrReset(bounds.RemovedBox, bounds.ChangedBox, true);
    // The octree is handed over so that it can follow the moved vertices. The patch graph needs no
    // update here, because moving vertices alters neither the triangles nor their groups.
    pChange->Apply(*m_pSurface->GetMesh(), bRedo, &m_pSurface->GetOctree());
    UpdateSpatial(true);
    CommonRefresh();
}

void MeshSO::ApplyTransformDirect(const std::shared_ptr<xgm::MeshTransform>& pTransform, bool bRedo,
                                  xgm::VertexChange* pExact)
{
    if (!pTransform || !m_pSurface) {
        return;
    }
    ResetAccumulatedBounds();
    xgm::VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    // Only the counts are compared, not the IDs. The exact values thus rely on history being
    // undone and redone in order, which brings back the same vertices.
    if (pExact != nullptr && pExact->GetVertexCount() == mesh.GetVertexCount()) {
        pExact->Apply(mesh, bRedo, nullptr);
        // The exact values were written without the octree, which still files triangles under
        // their old positions. Clearing it makes the update below start from an empty tree.
        m_pSurface->GetOctree().Clear();
    } else {
        pTransform->Apply(mesh, bRedo, m_pSurface->GetOctree());
    }
    UpdateSpatial(true);
    NotifyChanged(SOChanged);
    m_bExpMapValid = false;
    // The second reset drops whatever listeners accumulated during the notification.
    ResetAccumulatedBounds();
    RefreshCachedBounds();
    EmitMeshAndMaterialChanged();
    GetTransformedSignal().Emit(std::static_pointer_cast<TransformableSceneObject>(Self()), pTransform, bRedo);
}

// ---- changes made directly on the mesh --------------------------------------------------------

void MeshSO::BeginExternalChange()
{
    fcASSERT(! m_bInExternalChange);
    // This is a flag and not a counter: after a nested begin, the first end closes both.
    m_bInExternalChange = true;
}

// Edits already made on the mesh stay in place, and neither the octree nor the bounds nor any
// listener learns of them. A tool that cancels must have put the mesh back itself.
void MeshSO::CancelExternalChange() { m_bInExternalChange = false; }

void MeshSO::EndExternalMeshChange(const std::shared_ptr<xgm::MeshChange>& pChange, bool bAccumulateBounds,
                                   bool bCaptureAddedUVs, bool bRegionAccumulated)
{
    fcASSERT(m_bInExternalChange);
    // Cleared before the null check, so an end without a record still closes the change, but then
    // without any refresh. It is also clear before listeners run, so they may begin a change of
    // their own.
    m_bInExternalChange = false;
    if (!pChange || !m_pSurface) {
        return;
    }
    const xgm::ChangeBounds bounds = BoundsOf(*pChange);
    // The tool's own accumulation counts only together with bAccumulateBounds. With
    // bRegionAccumulated alone, the bounds are reset and the octree is rebuilt and may be
    // compacted, as for a tool that tracked nothing.
    const bool bByTool = bRegionAccumulated && bAccumulateBounds;
    if (bByTool) {
        AccumulateBounds(xgm::MakeEmptyChangeBox());
    } else {
        AccumulateOrReset(bounds.RemovedBox, bounds.ChangedBox, bAccumulateBounds);
    }
    // The tool has edited the mesh already: the change is completed, not applied.
    if (bCaptureAddedUVs && m_pSurface->GetUVLayerCount() >= 1) {
        pChange->CaptureAddedUVLayer(*m_pSurface);
    }
    UpdateSpatial(bAccumulateBounds, !bByTool);
    UpdatePatchTopology(&bounds.RemovedBox, &bounds.ChangedBox);
    CommonRefresh();
    RecordNode(std::make_shared<MeshSOMeshChangedHistoryNode>(GetID(), pChange));
}

void MeshSO::EndExternalMeshChangeSet(const std::shared_ptr<xgm::MeshChangeSet>& pChangeSet,
                                      bool bAccumulateBounds, bool bUVsCaptured)
{
    fcASSERT(m_bInExternalChange);
    m_bInExternalChange = false;
    if (!pChangeSet || !m_pSurface) {
        return;
    }
    const xgm::ChangeBounds bounds = BoundsOf(*pChangeSet);
    AccumulateOrReset(bounds.RemovedBox, bounds.ChangedBox, bAccumulateBounds);
    // The layers still hold the removed triangles' UVs: capture them, then let
    // the layers follow the mesh.
    if (!bUVsCaptured) {
        // The order matters: applying the UV parts first would remove from the layers the very
        // triangles that the capture has to save.
        pChangeSet->CaptureUVLayers(*m_pSurface);
        pChangeSet->ApplyUVLayers(*m_pSurface, true);
    }
    UpdateSpatial(bAccumulateBounds);
    UpdatePatchTopology(&bounds.RemovedBox, &bounds.ChangedBox);
    CommonRefresh();
    RecordNode(std::make_shared<MeshSOMeshChangedSetHistoryNode>(GetID(), pChangeSet));
}

void MeshSO::EndExternalSurfaceChange(const std::shared_ptr<xgm::SurfaceChange>& pChange, bool bAccumulateBounds,
                                      bool /*bIgnored*/)
{
    fcASSERT(m_bInExternalChange);
    m_bInExternalChange = false;
    if (!pChange || !m_pSurface) {
        return;
    }
    const xgm::ChangeBounds bounds = BoundsOf(*pChange);
    AccumulateOrReset(bounds.RemovedBox, bounds.ChangedBox, bAccumulateBounds);
    UpdateSpatial(bAccumulateBounds);
    UpdatePatchTopology(&bounds.RemovedBox, &bounds.ChangedBox);
    CommonRefresh();
    RecordNode(std::make_shared<MeshSOSurfaceChangedHistoryNode>(GetID(), pChange));
}

void MeshSO::EndExternalVertexChange(const std::shared_ptr<xgm::VertexChange>& pChange, bool bAccumulateBounds,
                                     bool bRegionAccumulated)
{
    fcASSERT(m_bInExternalChange);
    m_bInExternalChange = false;
    if (!pChange || !m_pSurface) {
        return;
    }
    const xgm::ChangeBounds bounds = BoundsOf(*pChange);
    const bool bByTool = bRegionAccumulated && bAccumulateBounds;
    if (bByTool) {
        AccumulateBounds(xgm::MakeEmptyChangeBox());
    } else {
        AccumulateOrReset(bounds.RemovedBox, bounds.ChangedBox, bAccumulateBounds);
    }
    UpdateSpatial(bAccumulateBounds, !bByTool);
    CommonRefresh();
    if (RecordNode(std::make_shared<MeshSOVertexChangedHistoryNode>(GetID(), pChange))) {
        GetChangedSignal().Emit(Self(), SOChanged);
    }
}

void MeshSO::NotifyMeshChanged(bool bIncremental)
{
    fcASSERT(!m_bInExternalChange);
    if (!m_pSurface) {
        return;
    }
    if (bIncremental) {
        // No record tells where the edit was, so the box of the whole mesh is accumulated.
        AccumulateBounds(m_pSurface->GetMesh()->GetBounds());
    } else {
        ResetAccumulatedBounds();
    }
    UpdateSpatial(bIncremental);
    UpdatePatchTopology(nullptr, nullptr);
    // The listeners see the accumulated box before it is reset.
    NotifyChanged(SOChanged);
    m_bExpMapValid = false;
    // Unlike CommonRefresh, which leaves the accumulated bounds for the renderers, this path
    // clears them as soon as the listeners have been told.
    ResetAccumulatedBounds();
    RefreshCachedBounds();
    EmitMeshAndMaterialChanged();
}

void MeshSO::SetMeshAsSurfaceChange(const std::shared_ptr<xgm::GSurface>& pSurface, bool bRecord, bool bUseAsIs)
{
    fcASSERT(pSurface && m_pSurface);
    // The assertion only reports and execution goes on, so the same condition is tested again to
    // leave.
    if (!pSurface || !m_pSurface) {
        return;
    }
    // The transform below works in place. The copy keeps the caller's surface unchanged; with
    // bUseAsIs the caller's own mesh is mapped and must not be expected in its old coordinates
    // afterwards.
    const std::shared_ptr<xgm::GSurface> pAppend = bUseAsIs ? pSurface : std::make_shared<xgm::GSurface>(*pSurface);
    MeshUtils::Transform(*pAppend->GetMesh(), m_FileTransform);
    std::shared_ptr<xgm::SurfaceChange> pChange;
    if (bRecord) {
        pChange = std::make_shared<xgm::SurfaceChange>();
        fcASSERT(! m_bInExternalChange);
        m_bInExternalChange = true;
    }
    // Without recording, pChange is still null here and the append leaves no record. With
    // recording, the append fills it, and the flag set above lets the end below pass its check.
    AppendSurface(*m_pSurface, *pAppend, pChange, true, false);
    if (bRecord) {
        // Passing false for the bounds resets the accumulated region and rebuilds the octree,
        // which the append has not kept up to date.
        EndExternalSurfaceChange(pChange, false, false);
    }
}

}  // namespace fc
