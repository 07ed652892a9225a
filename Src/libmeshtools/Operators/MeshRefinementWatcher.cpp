/*
 * Collects edits made to one mesh as a list of small entries, then replays them on a base mesh
 * whose vertices carry different ids. The On... methods only append entries, and ApplyHistory
 * later hands the watcher to each entry's Apply. An entry translates its edit-mesh ids through
 * m_originalToEdit and gives up when the edit has no counterpart in the base. Both kinds of
 * collapse end in ReplayEdgeCollapse, while splits are replayed in their own Apply. Replays keep
 * the base mesh, the id map and m_TrackedEdges in step, because the next entry is resolved against
 * all three.
 */
#include "Operators/MeshRefinementWatcher.h"

#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/VFTriangleMesh.h"
#include "Core/MeshToolsAssert.h"

namespace xgm {

namespace {

// Takes base-mesh ids. A pair may be stored in either direction, so both are looked up: with (4,
// 7) in the set, a query for 7 and 4 also succeeds.
bool IsTracked(const std::set<std::pair<unsigned, unsigned>>& sEdges, unsigned a, unsigned b)
{
    return sEdges.count(std::make_pair(a, b)) != 0 || sEdges.count(std::make_pair(b, a)) != 0;
}

}  // namespace

// Only a collapse whose two vertices both have base counterparts is replayed. If neither has one,
// the edit was between vertices unknown to the base and nothing happens.
void EdgeCollapseHistoryEntry::Apply(MeshRefinementWatcher& watcher)
{
    const unsigned origKept = watcher.m_originalToEdit.GetOld(m_keptVertex);
    const unsigned origRemoved = watcher.m_originalToEdit.GetOld(m_removedVertex);
    const bool bKeptMapped = origKept != IMesh::InvalidID;
    const bool bRemovedMapped = origRemoved != IMesh::InvalidID;
    if (bKeptMapped && bRemovedMapped) {
        watcher.ReplayEdgeCollapse(m_keptVertex, m_removedVertex);
    } else if (bKeptMapped) {
        // The removed vertex was made during the edit: the base has nothing to merge.
        fcASSERT_AS(watcher.m_originalMesh.IsVertex(watcher.m_originalToEdit.GetOld(m_keptVertex)),
                    "watcher.m_originalMesh.IsVertex( watcher.m_originalToEdit.GetOld( m_keptVertex ) )");
    } else if (bRemovedMapped) {
        // Here a mapped vertex was merged into an unmapped one. The base has no vertex to merge
        // into, so this is reported and the base stays as it is.
        fcASSERT_AS(false, "false");
    }
}

// Splits the matching base edge if it is tracked and still exists, then records the new vertex in
// the map and replaces the tracked edge by its two halves.
void EdgeSplitHistoryEntry::Apply(MeshRefinementWatcher& watcher)
{
    const unsigned origPreSplitVertexA = watcher.m_originalToEdit.GetOld(m_vertexA);
    const unsigned origPreSplitVertexB = watcher.m_originalToEdit.GetOld(m_vertexB);
    if (origPreSplitVertexA == IMesh::InvalidID || origPreSplitVertexB == IMesh::InvalidID) {
        return;
    }
    if (!IsTracked(watcher.m_TrackedEdges, origPreSplitVertexA, origPreSplitVertexB)) {
        return;
    }
    VFTriangleMesh& mesh = watcher.m_originalMesh;
    if (!mesh.IsVertex(origPreSplitVertexA) || !mesh.IsVertex(origPreSplitVertexB) ||
        mesh.FindEdge(origPreSplitVertexA, origPreSplitVertexB) == IMesh::InvalidID) {
        return;
    }
    // The triangles are marked before the split, while they still have the shape the tracker has
    // to know about.
    if (watcher.m_pChangeTracker) {
        watcher.m_pChangeTracker->MarkVertexTrianglesModified(origPreSplitVertexA);
        watcher.m_pChangeTracker->MarkVertexTrianglesModified(origPreSplitVertexB);
    }
    fcASSERT_AS(mesh.IsBoundaryEdge(origPreSplitVertexA, origPreSplitVertexB),
                "watcher.m_originalMesh.IsBoundaryEdge(origPreSplitVertexA, origPreSplitVertexB)");
    VFTriangleMesh::EdgeSplitInfo info;
    const bool bOK = mesh.SplitEdge(origPreSplitVertexA, origPreSplitVertexB, &info, true);
    fcASSERT_AS(bOK, "bOK");
    if (!bOK) {
        return;
    }
    fcASSERT_AS(watcher.m_originalToEdit.GetNew(info.newV) == IMesh::InvalidID,
                "watcher.m_originalToEdit.GetNew(info.newV) == IMesh::InvalidID");
    // Without this link, later entries that name m_newVertex would find no base vertex, and edits
    // to either half would not be replayed.
    watcher.m_originalToEdit.SetMapping(info.newV, m_newVertex);

    // Either direction may be stored, so both are erased. For example, splitting tracked edge (4,
    // 7) at new base vertex 20 leaves (4, 20) and (20, 7).
    watcher.m_TrackedEdges.erase(std::make_pair(origPreSplitVertexA, origPreSplitVertexB));
    watcher.m_TrackedEdges.erase(std::make_pair(origPreSplitVertexB, origPreSplitVertexA));
    watcher.m_TrackedEdges.insert(std::make_pair(origPreSplitVertexA, info.newV));
    watcher.m_TrackedEdges.insert(std::make_pair(info.newV, origPreSplitVertexB));
}

// Treats the tip's removal as an edge collapse into another corner of the recorded triangle. The
// first corner that has a base vertex is taken; invalid ids and the tip itself are passed over.
void TipCollapseHistoryEntry::Apply(MeshRefinementWatcher& watcher)
{
    if (watcher.m_originalToEdit.GetOld(m_removedVertex) == IMesh::InvalidID) {
        return;
    }
    bool bCollapsed = false;
    for (unsigned vID : m_triangle) {
        if (vID != m_removedVertex && vID != IMesh::InvalidID &&
            watcher.m_originalToEdit.GetOld(vID) != IMesh::InvalidID) {
            watcher.ReplayEdgeCollapse(vID, m_removedVertex);
            bCollapsed = true;
            break;
        }
    }
    fcASSERT_AS(bCollapsed, "bCollapsed");
}

// Both ids must be mapped when this is called; the Apply methods check that first. The map and the
// tracked edges change only after the base collapse is seen to have happened.
void MeshRefinementWatcher::ReplayEdgeCollapse(unsigned keptVertex, unsigned removedVertex)
{
    const unsigned origKept = m_originalToEdit.GetOld(keptVertex);
    const unsigned origRemoved = m_originalToEdit.GetOld(removedVertex);
    fcASSERT_AS(m_originalToEdit.GetNew(origKept) == keptVertex,
                "watcher.m_originalToEdit.GetNew( origKept ) == keptVertex");
    fcASSERT_AS(m_originalToEdit.GetNew(origRemoved) == removedVertex,
                "watcher.m_originalToEdit.GetNew( origRemoved ) == removedVertex");
    if (!m_originalMesh.IsVertex(origKept) || !m_originalMesh.IsVertex(origRemoved)) {
        return;
    }
    const unsigned eID = m_originalMesh.FindEdge(origKept, origRemoved);
    if (eID == IMesh::InvalidID || !IsTracked(m_TrackedEdges, origKept, origRemoved)) {
        return;
    }

    VFTriangleMesh::EdgeCollapseInfo info;
    fcASSERT_AS(m_originalMesh.IsBoundaryEdge(origKept, origRemoved),
                "watcher.m_originalMesh.IsBoundaryEdge(origKept, origRemoved)");
    // For a boundary edge the list is expected to hold two slots, the second being InvalidID, so
    // the corners are looked up in slot 0.
    m_originalMesh.GetEdgeTriangles(eID, info.vIncidentTriangles);
    fcASSERT_AS(info.vIncidentTriangles.size() == 2, "vIncidentTriangles.size() == 2");
    fcASSERT_AS(info.vIncidentTriangles.size() >= 2 && info.vIncidentTriangles[1] == IMesh::InvalidID,
                "vIncidentTriangles[1] == IMesh::InvalidID");
    if (info.vIncidentTriangles.empty() || !m_originalMesh.IsTriangle(info.vIncidentTriangles[0])) {
        return;
    }
    unsigned nTri[3];
    m_originalMesh.GetTriangle(info.vIncidentTriangles[0], nTri);
    // Finds where the two vertices sit in the triangle. With corners (5, 7, 4), kept 4 and removed
    // 7, keepInT0 is 2 and eraseInT0 is 1.
    for (unsigned short j = 0; j < 3; ++j) {
        if (nTri[j] == origKept) {
            info.keepInT0 = j;
        } else if (nTri[j] == origRemoved) {
            info.eraseInT0 = j;
        }
    }
    fcASSERT_AS(info.keepInT0 != VFTriangleMesh::EdgeCollapseInfo::NoCorner, "info.keepInT0 != 999");
    fcASSERT_AS(info.eraseInT0 != VFTriangleMesh::EdgeCollapseInfo::NoCorner, "info.eraseInT0 != 999");
    // A collapse record for an edge with two triangles would name the wrong
    // corners: such an edge is left alone (the assertions above report it).
    if (info.keepInT0 == VFTriangleMesh::EdgeCollapseInfo::NoCorner ||
        info.eraseInT0 == VFTriangleMesh::EdgeCollapseInfo::NoCorner || info.vIncidentTriangles.size() != 2 ||
        info.vIncidentTriangles[1] != IMesh::InvalidID) {
        return;
    }

    // This has to come before the collapse, since origRemoved and its triangles can no longer be
    // looked up afterwards.
    if (m_pChangeTracker) {
        m_pChangeTracker->MarkVertexTrianglesModified(origKept);
        m_pChangeTracker->MarkVertexTrianglesModified(origRemoved);
    }
    unsigned verifyRemoved = IMesh::InvalidID;
    unsigned verifyKept = IMesh::InvalidID;
    m_originalMesh.CollapseEdge(eID, &verifyRemoved, &verifyKept, true, &info);
    fcASSERT_AS(verifyKept == origKept, "verifyKept == origKept");
    fcASSERT_AS(verifyRemoved == origRemoved, "verifyRemoved == origRemoved");
    fcASSERT_AS(!m_originalMesh.IsVertex(origRemoved), "! watcher.m_originalMesh.IsVertex(origRemoved)");
    fcASSERT_AS(m_originalMesh.IsVertex(origKept), "watcher.m_originalMesh.IsVertex(origKept)");
    if (m_originalMesh.IsVertex(origRemoved)) {
        // The collapse stopped (it would have duplicated a triangle): the map and
        // the tracked edges still describe the base mesh as it is.
        return;
    }

    // Later entries that name the removed vertex must not resolve to a base vertex that is gone.
    m_originalToEdit.ForgetMapping(origRemoved, removedVertex);
    fcASSERT_AS(m_originalToEdit.GetNew(origKept) == keptVertex,
                "watcher.m_originalToEdit.GetNew( origKept ) == keptVertex");

    // The collapsed edge goes first; otherwise the loop below would turn it into an edge from
    // origKept to itself.
    m_TrackedEdges.erase(std::make_pair(origKept, origRemoved));
    m_TrackedEdges.erase(std::make_pair(origRemoved, origKept));
    // Set keys cannot be changed in place, so pairs are erased and re-added after the walk. With 7
    // merged into 4, (7, 9) becomes (4, 9); a pair already present is stored once.
    std::vector<std::pair<unsigned, unsigned>> vRekeyed;
    for (auto it = m_TrackedEdges.begin(); it != m_TrackedEdges.end();) {
        if (it->first == origRemoved) {
            fcASSERT_AS(it->second != origKept, "edge.second != origKept");
            vRekeyed.emplace_back(origKept, it->second);
            it = m_TrackedEdges.erase(it);
        } else if (it->second == origRemoved) {
            fcASSERT_AS(it->first != origKept, "edge.first != origKept");
            vRekeyed.emplace_back(it->first, origKept);
            it = m_TrackedEdges.erase(it);
        } else {
            ++it;
        }
    }
    m_TrackedEdges.insert(vRekeyed.begin(), vRekeyed.end());
}

// The mesh pointers are dereferenced at once, so they must not be null, and both meshes must
// outlive the watcher.
MeshRefinementWatcher::MeshRefinementWatcher(VFTriangleMesh* pOriginalMesh, VFTriangleMesh* pEditMesh,
                                             const std::vector<std::pair<unsigned, unsigned>>& vEdges,
                                             const IDMap& originalToEdit)
    : m_originalMesh(*pOriginalMesh),
      m_editMesh(*pEditMesh),
      m_TrackedEdges(vEdges.begin(), vEdges.end()),
      m_originalToEdit(originalToEdit)
{
}

MeshRefinementWatcher::~MeshRefinementWatcher() = default;

void MeshRefinementWatcher::OnEdgeCollapse(unsigned vKept, unsigned vRemoved)
{
    m_vHistory.push_back(std::make_shared<EdgeCollapseHistoryEntry>(vKept, vRemoved));
}

void MeshRefinementWatcher::OnEdgeSplit(unsigned a, unsigned b, unsigned vNew)
{
    m_vHistory.push_back(std::make_shared<EdgeSplitHistoryEntry>(a, b, vNew));
}

void MeshRefinementWatcher::OnTipCollapse(unsigned vRemoved, unsigned tID)
{
    // Corners stay InvalidID when tID is not a triangle, and the replay then skips them. Call this
    // while the triangle still exists, because the replay may run long after it has gone.
    unsigned nTriangle[3] = {IDMap::InvalidID, IDMap::InvalidID, IDMap::InvalidID};
    if (m_editMesh.IsTriangle(tID)) {
        m_editMesh.GetTriangle(tID, nTriangle);
    }
    m_vHistory.push_back(std::make_shared<TipCollapseHistoryEntry>(vRemoved, nTriangle));
}

void MeshRefinementWatcher::ApplyHistory()
{
    // A second replay would repeat the edits on a base mesh that has them.
    if (m_bHistoryApplied) {
        return;
    }
    // Entries recorded after this point are kept in the history but not replayed.
    m_bHistoryApplied = true;
    for (const std::shared_ptr<HistoryEntry>& pEntry : m_vHistory) {
        pEntry->Apply(*this);
    }
}

}  // namespace xgm
