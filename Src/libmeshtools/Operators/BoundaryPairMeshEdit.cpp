/*
 * Cuts two selections down to bands along their open boundaries and swaps both bands for one
 * connected mesh once a subclass has edited them. ExpandROI picks the band, with a ring count
 * worked out over both regions. A subclass's edit of region 1 calls AppendFirstRegion, which
 * records where region 0's vertices landed, and the commit uses that record to trace them back to
 * the surface. ComputeReplacementChange first checks ResultReady, then removes the bands, compacts
 * the result, inserts it and records it, in that order. Preview and commit both read region 1's
 * EditMesh.
 */
#include "Operators/BoundaryPairMeshEdit.h"

#include <memory>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "Operators/IPreviewMeshSink.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// A map that keeps every id (shift mode, shift 0).
IDMap IdentityMap()
{
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

}  // namespace

BoundaryPairMeshEdit::BoundaryPairMeshEdit() = default;

BoundaryPairMeshEdit::~BoundaryPairMeshEdit() = default;

bool BoundaryPairMeshEdit::ValidateComponents(std::string& sError)
{
    if (m_vComponents.size() != 2) {
        sError = "You must select two separate regions to join boundaries";
        return false;
    }
    return true;
}

// The vertex tests come first, so an id that is not in the surface gives false instead of reaching
// the edge lookup.
bool BoundaryPairMeshEdit::IsOpenEdge(unsigned a, unsigned b) const
{
    const VFTriangleMesh& mesh = Mesh();
    return mesh.IsVertex(a) && mesh.IsVertex(b) && mesh.IsBoundaryEdge(a, b);
}

void BoundaryPairMeshEdit::ForEachOpenLoopEdge(const ROI& roi, const ROILoop& loop,
                                               const std::function<void(unsigned, unsigned)>& visit) const
{
    // The loop is taken as closed: with four vertices, the last pass pairs vertex 3 with vertex 0.
    // An empty loop visits nothing.
    const size_t n = loop.vLoop.size();
    for (size_t j = 0; j < n; ++j) {
        const unsigned a = loop.vLoop[j];
        const unsigned b = loop.vLoop[(j + 1) % n];
        if (!IsOpenEdge(a, b)) {
            continue;
        }
        const unsigned c = roi.ROIVertexMap.GetNew(a);
        const unsigned d = roi.ROIVertexMap.GetNew(b);
        const unsigned eID =
            c == IMesh::InvalidID || d == IMesh::InvalidID ? IMesh::InvalidID : roi.ROIMesh.FindEdge(c, d);
        fcASSERT_AS(eID != IMesh::InvalidID, "eID != IMesh::InvalidID");
        // Tested again after the assertion, so the visitor never receives an invalid edge even if
        // execution goes on past it.
        if (eID != IMesh::InvalidID) {
            visit(c, eID);
        }
    }
}

std::set<unsigned> BoundaryPairMeshEdit::OpenEdgeTriangles(const std::set<unsigned>& sTriangles) const
{
    const VFTriangleMesh& mesh = Mesh();
    std::set<unsigned> sOpen;
    for (unsigned tID : sTriangles) {
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            const unsigned eID = mesh.FindEdge(t[j], t[(j + 1) % 3]);
            if (eID != IMesh::InvalidID && mesh.IsBoundaryEdge(eID)) {
                sOpen.insert(tID);
                // One open side is enough. A selection without open sides gives an empty set.
                break;
            }
        }
    }
    return sOpen;
}

// Starts from the components' own triangles, not from the ROI that ExpandROI overwrites, so both
// regions get the same count whichever is expanded first.
int BoundaryPairMeshEdit::SeparateBandRings() const
{
    const VFTriangleMesh& mesh = Mesh();
    std::vector<std::set<unsigned>> vSeeds;
    for (const ComponentInfo& component : m_vComponents) {
        vSeeds.push_back(OpenEdgeTriangles(component.sTriangles));
    }
    // Stretches of one open loop keep their full bands (overlapping ones are
    // refused); only regions on different open loops may narrow theirs.
    if (vSeeds.size() == 2) {
        std::set<unsigned> sReached;
        std::vector<unsigned> vStack;
        std::set<unsigned> sOther;
        // Region 0's boundary vertices start a walk along the open boundary, and region 1's are
        // the targets it looks for.
        for (size_t i = 0; i < 2; ++i) {
            for (unsigned tID : vSeeds[i]) {
                const unsigned* t = mesh.GetTriangle(tID);
                for (int j = 0; j < 3; ++j) {
                    if (mesh.IsBoundaryVertex(t[j])) {
                        if (i == 0 && sReached.insert(t[j]).second) {
                            vStack.push_back(t[j]);
                        } else if (i == 1) {
                            sOther.insert(t[j]);
                        }
                    }
                }
            }
        }
        while (!vStack.empty()) {
            const unsigned v = vStack.back();
            vStack.pop_back();
            // Reaching a vertex of region 1 means that both regions lie on one open loop, so the
            // full width is returned without an overlap test.
            if (sOther.count(v) != 0) {
                return BandRings();
            }
            IMesh::VtxNbrIterator it;
            it.vID = v;
            mesh.BeginVtxEdges(it);
            for (unsigned w = mesh.GetNextVtxNeighbour(it); w != IMesh::InvalidID; w = mesh.GetNextVtxNeighbour(it)) {
                // Only boundary edges are followed. In a tube with one row of triangles an inner
                // edge links the two rims, and following it would make them look like one loop. A
                // vertex is pushed only when first reached, which ends the walk.
                if (mesh.IsBoundaryEdge(v, w) && sReached.insert(w).second) {
                    vStack.push_back(w);
                }
            }
        }
    }
    // Tries the widest band first. With BandRings() at 2 it tests 2, then 1, and otherwise returns
    // 0, which leaves the open-edge triangles alone as the band.
    for (int nRings = BandRings(); nRings > 0; --nRings) {
        // The bands may not share a triangle.
        std::set<unsigned> sTaken;
        bool bApart = true;
        for (size_t i = 0; i < vSeeds.size() && bApart; ++i) {
            std::set<unsigned> sBand = vSeeds[i];
            for (int k = 0; k < nRings; ++k) {
                MeshIndexUtil::ExpandByOneRings(mesh, sBand);
            }
            for (unsigned tID : sBand) {
                // A band is a set, so an insert can fail only on a triangle that the other
                // region's band already took.
                bApart = bApart && sTaken.insert(tID).second;
            }
        }
        if (bApart) {
            return nRings;
        }
    }
    return 0;
}

void BoundaryPairMeshEdit::ExpandROI(ComponentInfo& /*component*/, ROI& roi)
{
    const VFTriangleMesh& mesh = Mesh();
    std::set<unsigned> sBand = OpenEdgeTriangles(roi.sTriangles);
    // Two rims of a short tube lie closer than two bands' width: the bands
    // grow only as far as they stay apart.
    const int nRings = SeparateBandRings();
    for (int k = 0; k < nRings; ++k) {
        MeshIndexUtil::ExpandByOneRings(mesh, sBand);
    }
    roi.sTriangles = std::move(sBand);
}

bool BoundaryPairMeshEdit::FirstRegionReady() const
{
    // The sizes are tested before anything is indexed, so this can be called before the regions
    // are set up.
    return m_vROIs.size() == 2 && m_vEditedROIs.size() == 2 && m_vROIs[0].bValid && m_vROIs[1].bValid &&
           m_vEditedROIs[0].bEdited;
}

bool BoundaryPairMeshEdit::ResultReady() const
{
    // FirstRegionReady must come before the index: it establishes that there are two edited
    // regions.
    return m_bEditComputed && FirstRegionReady() && m_vEditedROIs[1].bEdited;
}

void BoundaryPairMeshEdit::AppendFirstRegion()
{
    // The map starts empty, so no entry from an earlier edit can point into the present EditMesh.
    // Each call appends region 0 once more, so an edit should call it once.
    m_FirstToSecondMap = IDMap(m_FirstToSecondMap.GetMode());
    IDMap groupMap = IdentityMap();
    m_vEditedROIs[1].EditMesh.InsertMeshAtIDs(m_vEditedROIs[0].EditMesh, m_FirstToSecondMap, nullptr, nullptr,
                                              &groupMap, nullptr, false);
}

// Each refusal comes before the first change to the surface. Once the bands are removed, the
// method runs through to the insertion.
bool BoundaryPairMeshEdit::ComputeReplacementChange(SurfaceChange& change)
{
    if (m_pSurface == nullptr || !Validate(false)) {
        return false;
    }
    fcASSERT_AS(m_vROIs.size() == 2, "nCount == 2");
    // Region 1's EditMesh holds the connected result only when both regions
    // were edited; anything less would cut the bands out of the surface and
    // put back nothing, or put them back unconnected.
    if (!ResultReady()) {
        DebugPrintf("[BoundaryPairMeshEdit::ComputeReplacementChange] the two regions were not connected\n");
        return false;
    }
    GSurface& surface = *m_pSurface;
    VFTriangleMesh& mesh = Mesh();
    MeshPolygons* pPolygons = surface.GetPolygons();
    // This one flag governs both the removal and the later insertion, so the octree follows both
    // or neither.
    const bool bOctree = !surface.GetOctree().IsEmpty();
    VFTriangleMesh& E = m_vEditedROIs[1].EditMesh;

    // Both bands leave the surface, and their triangles every UV layer (the
    // inserted result carries no UVs, and no layer may keep triangles of
    // removed faces).
    auto pChange = std::make_shared<MeshChange>();
    std::vector<unsigned> vRemoved(m_vROIs[0].sTriangles.begin(), m_vROIs[0].sTriangles.end());
    vRemoved.insert(vRemoved.end(), m_vROIs[1].sTriangles.begin(), m_vROIs[1].sTriangles.end());
    // The removed triangles and their UV triangles are recorded while they still exist; Apply
    // takes them out afterwards.
    pChange->SetRemovedTriangles(mesh, vRemoved, pPolygons);
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        if (const UVLayerMesh* pLayer = surface.GetUVLayer(k, false)) {
            pChange->SetRemovedUVTriangles(k, *pLayer, vRemoved);
        }
    }
    pChange->Apply(surface, true, bOctree, pPolygons != nullptr);

    // The loop vertices of both bands still in E -> their surface vertices.
    IDMap boundaryMap(IDMap::Sparse);
    boundaryMap.Initialize(E.GetMaxVertexID() + 1, mesh.GetMaxVertexID() + 1);
    std::vector<unsigned> vLoopVertices;
    for (unsigned i = 0; i < 2; ++i) {
        const ROI& roi = m_vROIs[i];
        for (const ROILoop& loop : roi.vLoops) {
            for (unsigned v : loop.vLoop) {
                // Region 1's ROIMesh ids are used directly as ids of E, while region 0's take one
                // more step. For example, surface vertex 120 may be ROI vertex 7 of region 0 and
                // vertex 45 of E, which gives the mapping 45 to 120.
                unsigned e = roi.ROIVertexMap.GetNew(v);
                if (i == 0 && e != IMesh::InvalidID) {
                    e = m_FirstToSecondMap.GetNew(e);
                }
                // A loop vertex that the edit merged away has no place in E and needs no mapping.
                if (e == IMesh::InvalidID || !E.IsVertex(e)) {
                    continue;
                }
                boundaryMap.SetMapping(e, v);
                vLoopVertices.push_back(e);
            }
        }
    }

    IDMap compaction(IDMap::Dense);
    IDMap triangleCompaction(IDMap::Dense);
    // Compacting renumbers E, so it waits until the loop vertices are found by their old ids. They
    // are then re-keyed: if 45 becomes 40, fixedMap holds 40 to 120.
    E.Compact(compaction, triangleCompaction, true);
    IDMap fixedMap(IDMap::Sparse);
    for (unsigned e : vLoopVertices) {
        const unsigned c = compaction.GetNew(e);
        if (c != IMesh::InvalidID) {
            fixedMap.SetMapping(c, boundaryMap.GetNew(e));
        }
    }

    IDMap vertexMap(IDMap::Sparse);
    IDMap triangleMap(IDMap::Sparse);
    IDMap groupMap = IdentityMap();
    // Vertices in fixedMap reuse their surface vertex, which ties the result to its surroundings.
    // The bands must be gone by now, or edges shared with the rest of the surface would get a
    // third triangle.
    mesh.InsertMeshAtIDs(E, vertexMap, &triangleMap, &fixedMap, &groupMap, nullptr, false);
    if (bOctree) {
        // Needs triangleMap, which the insertion has just filled.
        surface.GetOctree().InsertMappedTriangles(&mesh, triangleMap);
    }
    pChange->SetAddedPart(E, mesh, vertexMap, triangleMap);
    change.AddChange(pChange);

    if (ReportsInsertedTriangles()) {
        m_sOutputTriangles.clear();
        std::vector<unsigned> vInserted;
        MeshIndexUtil::GetAllTriangles(E, vInserted);
        for (unsigned tID : vInserted) {
            const unsigned t = triangleMap.GetNew(tID);
            if (t != IMesh::InvalidID) {
                m_sOutputTriangles.insert(t);
            }
        }
    }
    return !change.GetChanges().empty();
}

bool BoundaryPairMeshEdit::ApplyReplacement(GSurface& surface)
{
    if (&surface != m_pSurface) {
        return false;
    }
    // The change is already applied while it is being computed, so dropping this object loses only
    // the record.
    SurfaceChange change;
    return ComputeReplacementChange(change);
}

void BoundaryPairMeshEdit::AppendPreviewMeshes(IPreviewMeshSink& sink)
{
    // Runs before ResultReady, which only reads the state of the edit and computes nothing.
    Validate(false);
    if (!ResultReady()) {
        MultiComponentMeshEdit::AppendPreviewMeshes(sink);
        return;
    }
    sink.AddPreviewMesh(&m_vEditedROIs[1].EditMesh, 2, 0, true);
    DrawResultPreview();
}

}  // namespace xgm
