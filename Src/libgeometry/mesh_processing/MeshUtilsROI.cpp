/*
 * Finds the borders of triangle regions and describes what lies along them. An edge belongs to a
 * region's border when exactly one of its triangles is in the region, which includes edges on the
 * mesh's own boundary. For loops, the border edges go into an ordered set that the walks consume
 * edge by edge, after which each loop is turned to follow the region's winding. The record form
 * runs the same search and then annotates the loops. The remaining functions collect border
 * vertices, look up groups along loops, or relate a submesh's border to its source mesh.
 */
#include "mesh_processing/MeshUtilsROI.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/BorrowedFlagBit.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsCopies.h"
#include "platform/DebugOutput.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

// Vertex flag bit that marks loop vertices already met by the record form.
constexpr unsigned LoopVertexBit = 8;

// The region's live triangles, one bit per triangle id: a border walk asks
// about every neighbour of every region triangle, which an ordered set answers
// in logarithmic time with a cache miss per level.
// The region comes as a set or as a list of distinct ids.
template <class Region>
xgm::BitSet RegionBits(const VFTriangleMesh& mesh, const Region& region)
{
    // Ids that are out of range or no longer live are dropped here, so a stale id in the region
    // cannot count as a region triangle in the border tests.
    const unsigned n = mesh.GetMaxTriangleID();
    xgm::BitSet bits(n);
    for (unsigned tID : region) {
        if (tID < n && mesh.IsTriangle(tID)) {
            bits.Set(tID);
        }
    }
    return bits;
}

// The range test lets callers pass the InvalidID that stands for the missing side of a mesh
// boundary edge: it reads as outside the region, which is what makes such an edge part of the
// region's border.
bool InRegion(const xgm::BitSet& region, unsigned tID)
{
    return tID < region.size() && region.Get(tID);
}

// The triangle runs from a straight to b somewhere along its corners.
bool HasDirectedEdge(const VFTriangleMesh& mesh, unsigned tID, unsigned a, unsigned b)
{
    if (!mesh.IsTriangle(tID)) {
        return false;
    }
    unsigned nTri[3];
    mesh.GetTriangle(tID, nTri);
    for (int j = 0; j < 3; ++j) {
        if (nTri[j] == a && nTri[(j + 1) % 3] == b) {
            return true;
        }
    }
    return false;
}

// Any two corners of a triangle share one of its edges, so order does not matter here. The caller
// checks IsTriangle first, since tID is looked up without a test.
bool HasCorners(const VFTriangleMesh& mesh, unsigned tID, unsigned a, unsigned b)
{
    unsigned nTri[3];
    mesh.GetTriangle(tID, nTri);
    const bool bA = nTri[0] == a || nTri[1] == a || nTri[2] == a;
    const bool bB = nTri[0] == b || nTri[1] == b || nTri[2] == b;
    return bA && bB;
}

// Collects the region boundary edges into an ordered set, looking only at the
// region's own triangles.
template <class Region>
void CollectRegionBoundaryEdges(const VFTriangleMesh& mesh, const Region& region, const xgm::BitSet& inRegion,
                                std::set<unsigned>& edges)
{
    // Both branches apply the same rule, exactly one region triangle per edge. In a mesh of 1000
    // triangles, regions of 250 or more take the pass over all edges; smaller ones look up three
    // edges per region triangle. There an inner edge is met from both sides and rejected each
    // time.
    std::vector<unsigned> vEdgeTris;
    if (region.size() >= mesh.GetTriangleCount() / 4) {
        // A region of much of the mesh: one pass over the mesh's edges finds
        // the same edges without a search per triangle side.
        for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
            const unsigned eID = *it;
            if (mesh.IsNonManifold(eID)) {
                mesh.GetEdgeTriangles(eID, vEdgeTris);
                const auto nIn = std::count_if(vEdgeTris.begin(), vEdgeTris.end(),
                                               [&](unsigned t) { return InRegion(inRegion, t); });
                if (nIn == 1) {
                    edges.insert(edges.end(), eID);
                }
                continue;
            }
            unsigned nVertices[2];
            unsigned nTris[2];
            mesh.GetEdge(eID, nVertices, nTris);
            if (InRegion(inRegion, nTris[0]) != InRegion(inRegion, nTris[1])) {
                edges.insert(edges.end(), eID);
            }
        }
        return;
    }
    for (unsigned tID : region) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        for (int j = 0; j < 3; ++j) {
            const unsigned a = nTri[j];
            const unsigned b = nTri[(j + 1) % 3];
            const unsigned eID = mesh.FindEdge(a, b);
            if (eID == IMesh::InvalidID) {
                xgm::DebugPrintf("[MeshUtils::FindROIBoundaryLoops] edge not found! tri %d   verts %d %d\n",
                                 static_cast<int>(tID), static_cast<int>(a), static_cast<int>(b));
                continue;
            }
            if (mesh.IsNonManifold(eID)) {
                mesh.GetEdgeTriangles(eID, vEdgeTris);
                const auto nIn = std::count_if(vEdgeTris.begin(), vEdgeTris.end(),
                                               [&](unsigned t) { return InRegion(inRegion, t); });
                if (nIn == 1) {
                    edges.insert(eID);
                }
                continue;
            }
            unsigned nVertices[2];
            unsigned nTris[2];
            mesh.GetEdge(eID, nVertices, nTris);
            const bool bIn0 = InRegion(inRegion, nTris[0]);
            const bool bIn1 = InRegion(inRegion, nTris[1]);
            if (!bIn0 && !bIn1) {
                lgASSERT(bIn0 || bIn1);
                continue;
            }
            if (bIn0 != bIn1) {
                edges.insert(eID);
            }
        }
    }
}

// The first edge of vID (in the order of its edge list) still in the set.
unsigned NextRemainingEdge(const VFTriangleMesh& mesh, unsigned vID, const std::set<unsigned>& edges)
{
    // Where border pieces meet in a vertex, more than one edge may remain, and the vertex's edge
    // order decides which way the walk goes on. InvalidID means that the walk is stuck.
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    for (unsigned eID = mesh.GetNextVtxEdge(it); eID != IMesh::InvalidID; eID = mesh.GetNextVtxEdge(it)) {
        if (edges.count(eID) != 0) {
            return eID;
        }
    }
    return IMesh::InvalidID;
}

// Starts a walk at the lowest remaining edge id and follows border edges until it is back at its
// first vertex. Closed loops are appended to vLoops. A walk that gets stuck is dropped and its
// edges stay used up, so the search goes on with the rest and returns false at the end. An empty
// region gives no loop and true.
template <class Region>
bool FindRegionLoops(const VFTriangleMesh& mesh, const Region& region, std::vector<std::vector<unsigned>>& vLoops)
{
    const xgm::BitSet inRegion = RegionBits(mesh, region);
    std::set<unsigned> edges;
    CollectRegionBoundaryEdges(mesh, region, inRegion, edges);

    // Each step of a walk uses up one boundary edge, so a walk that has not
    // closed after more steps than there are edges never will (a damaged
    // mesh). A fixed cap would drop long borders of large regions.
    const size_t nMaxSteps = edges.size() + 1;
    bool bAllClosed = true;
    while (!edges.empty()) {
        const unsigned eStart = *edges.begin();
        edges.erase(edges.begin());
        unsigned nVertices[2];
        unsigned nTris[2];
        mesh.GetEdge(eStart, nVertices, nTris);
        const unsigned tID = nTris[0] != IMesh::InvalidID ? nTris[0] : nTris[1];
        const unsigned a = nVertices[0];
        const unsigned b = nVertices[1];
        std::vector<unsigned> vLoop;
        // Either triangle of the edge will do for a first direction, even one outside the region;
        // the pass at the end settles the final one.
        if (HasDirectedEdge(mesh, tID, a, b)) {
            vLoop = {a, b};
        } else {
            vLoop = {b, a};
        }

        unsigned c = vLoop.back();
        bool bClosed = false;
        size_t nSteps = 0;
        for (;;) {
            // The first vertex is not added again on return. A border with the edges 0-1, 1-2, 2-3
            // and 3-0 starts as {0, 1}, picks up 2 and 3 and closes on reaching 0 after three
            // steps, leaving {0, 1, 2, 3}.
            if (c == vLoop.front()) {
                bClosed = true;
                break;
            }
            if (nSteps == nMaxSteps) {
                break;
            }
            ++nSteps;
            const unsigned eNext = NextRemainingEdge(mesh, c, edges);
            if (eNext == IMesh::InvalidID) {
                break;
            }
            unsigned nNext[2];
            mesh.GetEdgeV(eNext, nNext);
            c = nNext[0] == c ? nNext[1] : nNext[0];
            edges.erase(eNext);
            if (c != vLoop.front()) {
                vLoop.push_back(c);
            }
        }
        if (bClosed) {
            vLoops.push_back(std::move(vLoop));
        } else {
            bAllClosed = false;
            xgm::DebugPrintf("[MeshUtils::FindROIBoundaryLoops] loop walk from edge %u did not close after %zu "
                             "steps (%zu vertices); loop dropped\n",
                             eStart, nSteps, vLoop.size());
        }
    }

    // Orient every loop along the region: the last region triangle of its
    // first edge must run loop[0] -> loop[1].
    std::vector<unsigned> vEdgeTris;
    // The first edge decides for the whole loop. The pass covers all of vLoops, including loops
    // the caller had in it on entry.
    for (std::vector<unsigned>& vLoop : vLoops) {
        if (vLoop.size() < 2) {
            continue;
        }
        const unsigned eID = mesh.FindEdge(vLoop[0], vLoop[1]);
        lgASSERT(eID != IMesh::InvalidID);
        if (eID == IMesh::InvalidID) {
            continue;
        }
        mesh.GetEdgeTriangles(eID, vEdgeTris);
        unsigned tLast = IMesh::InvalidID;
        for (unsigned t : vEdgeTris) {
            if (InRegion(inRegion, t)) {
                tLast = t;
            }
        }
        if (tLast != IMesh::InvalidID && HasDirectedEdge(mesh, tLast, vLoop[1], vLoop[0])) {
            std::reverse(vLoop.begin(), vLoop.end());
        }
    }
    return bAllClosed;
}

// Runs the plain loop search and then describes each loop vertex by vertex. vLoops is resized to
// the loops of this call and each record is reset, so earlier contents are lost, whereas the plain
// form appends. When a walk did not close the result is false, with the closed loops still
// reported.
template <class Region>
bool FindRegionLoopRecords(VFTriangleMesh& mesh, const Region& region,
                           std::vector<MeshUtils::ROIBoundaryLoop>& vLoops)
{
    using MeshUtils::ROIBoundaryLoop;
    std::vector<std::vector<unsigned>> vFound;
    const bool bResult = FindRegionLoops(static_cast<const VFTriangleMesh&>(mesh), region, vFound);

    // Only a bit this call acquired is given back; the marks stay on the vertices.
    xgm::BorrowedVertexBit onLoop(mesh, LoopVertexBit, xgm::HeldBitAtEnd::LeaveHeld);
    const bool bAllocatedBit1 = onLoop.Acquired();
    lgASSERT(bAllocatedBit1);
    // Marks can remain from an earlier call, so the vertices of all loops are cleared before one
    // is marked. Clearing loop by loop would wipe the mark of a vertex shared with an earlier
    // loop.
    for (const std::vector<unsigned>& vLoop : vFound) {
        for (unsigned vID : vLoop) {
            if (mesh.IsVertex(vID)) {
                onLoop.Clear(vID);
            }
        }
    }

    vLoops.resize(vFound.size());
    std::vector<unsigned> vEdgeTris;
    for (size_t i = 0; i < vFound.size(); ++i) {
        ROIBoundaryLoop& record = vLoops[i];
        record = ROIBoundaryLoop();
        record.vLoop = vFound[i];
        const size_t n = record.vLoop.size();
        record.vOnMeshBoundary.assign(n, false);

        bool bInteriorEdge = false;
        for (size_t j = 0; j < n; ++j) {
            const unsigned c = record.vLoop[j];
            const unsigned d = record.vLoop[(j + 1) % n];
            if (mesh.IsVertex(c)) {
                // A vertex already marked occurs twice in this loop or also in an earlier one,
                // such as where two parts of the region touch in a point. The flag goes to the
                // record that meets the vertex again, not to the earlier one.
                if (onLoop.IsSet(c)) {
                    record.bManifold = false;
                }
                onLoop.Set(c);
            }

            const unsigned eID = mesh.FindEdge(c, d);
            if (eID == IMesh::InvalidID) {
                xgm::DebugPrintf("[MeshUtils::FindROIBoundaryLoops] edge not found! verts %d %d\n",
                                 static_cast<int>(c), static_cast<int>(d));
                const bool bFound = std::any_of(region.begin(), region.end(), [&](unsigned tID) {
                    return mesh.IsTriangle(tID) && HasCorners(mesh, tID, c, d);
                });
                if (!bFound) {
                    std::cerr << "No triangle found containing these vertices" << std::endl;
                }
                continue;
            }
            mesh.GetEdgeTriangles(eID, vEdgeTris);
            // InvalidID in the list stands for a missing triangle, so the edge and both its ends
            // lie on the mesh boundary. For the closing edge of a four-vertex loop, j = 3, that
            // sets entries 3 and 0.
            if (std::find(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID) != vEdgeTris.end()) {
                record.vOnMeshBoundary[j] = true;
                record.vOnMeshBoundary[(j + 1) % n] = true;
                record.bHasMeshBoundaryEdge = true;
                record.bTouchesMeshBoundary = true;
            } else {
                bInteriorEdge = true;
                // An inner edge can still touch the mesh boundary with one vertex. Testing c is
                // enough, as d is the c of the following edge.
                if (mesh.IsBoundaryVertex(c)) {
                    record.vOnMeshBoundary[j] = true;
                    record.bTouchesMeshBoundary = true;
                }
            }
        }
        if (!bInteriorEdge) {
            record.bHasInteriorEdge = false;
            record.bOnlyMeshBoundaryEdges = true;
        }
    }

    return bResult;
}

}  // namespace

namespace MeshUtils {

bool FindROIBoundaryLoops(const VFTriangleMesh& mesh, const std::set<unsigned>& region,
                          std::vector<std::vector<unsigned>>& vLoops)
{
    return FindRegionLoops(mesh, region, vLoops);
}

bool FindROIBoundaryLoops(VFTriangleMesh& mesh, const std::set<unsigned>& region, std::vector<ROIBoundaryLoop>& vLoops)
{
    return FindRegionLoopRecords(mesh, region, vLoops);
}

bool FindROIBoundaryLoops(VFTriangleMesh& mesh, const std::vector<unsigned>& vRegion,
                          std::vector<ROIBoundaryLoop>& vLoops)
{
    return FindRegionLoopRecords(mesh, vRegion, vLoops);
}

// Adds both ends of every edge with exactly one region triangle to whatever the set already holds.
// For two triangles sharing an edge, the shared edge counts 2 and is passed over, yet its ends
// still arrive through the four outer edges. A region covering a closed mesh completely adds
// nothing.
void GetROIBoundaryVertices(const VFTriangleMesh& mesh, const std::set<unsigned>& region, std::set<unsigned>& vertices)
{
    const xgm::BitSet inRegion = RegionBits(mesh, region);
    std::vector<unsigned> vEdges;
    MeshIndexUtil::TrianglesToEdges(mesh, region, vEdges);
    std::vector<unsigned> vEdgeTris;
    for (unsigned eID : vEdges) {
        unsigned nVertices[2];
        vEdgeTris.clear();
        mesh.GetEdge(eID, nVertices, vEdgeTris);
        const auto nIn = std::count_if(vEdgeTris.begin(), vEdgeTris.end(),
                                       [&](unsigned t) { return InRegion(inRegion, t); });
        if (nIn == 1) {
            vertices.insert(nVertices[0]);
            vertices.insert(nVertices[1]);
        }
    }
}

void GetROIBoundaryVertices(const VFTriangleMesh& mesh, const std::set<unsigned>& region,
                            std::vector<unsigned>& vVertices)
{
    // The detour through a set makes the appended vertices distinct and ascending; entries already
    // in vVertices are neither sorted nor compared with them.
    std::set<unsigned> vertices;
    GetROIBoundaryVertices(mesh, region, vertices);
    vVertices.insert(vVertices.end(), vertices.begin(), vertices.end());
}

void GetROIBoundaryVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vRegion,
                            std::vector<unsigned>& vVertices)
{
    const std::set<unsigned> region(vRegion.begin(), vRegion.end());
    GetROIBoundaryVertices(mesh, region, vVertices);
}

void GetROIBoundaryVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vRegion,
                            std::set<unsigned>& vertices)
{
    const std::set<unsigned> region(vRegion.begin(), vRegion.end());
    GetROIBoundaryVertices(mesh, region, vertices);
}

// Records, for each loop edge, the group pair of the first adjacent triangle on the side chosen by
// bInside. The loop {5, 6, 7} is read as the edges 5-6, 6-7 and 7-5. An edge without a triangle on
// that side adds no entry, so position j of a group list belongs to loop edge j only while both
// lists have the same length. Each loop adds a list, even an empty one.
void GetLoopEdgeGroups(const std::vector<std::vector<unsigned>>& vLoops, const VFTriangleMesh& ROIEditMesh,
                       const std::set<unsigned>& region,
                       std::vector<std::vector<std::pair<unsigned, unsigned>>>& vGroups, bool bInside)
{
    std::vector<unsigned> vEdgeTris;
    for (const std::vector<unsigned>& boundaryLoop : vLoops) {
        std::vector<std::pair<unsigned, unsigned>> currentGroupIDs;
        const size_t n = boundaryLoop.size();
        for (size_t j = 0; j < n; ++j) {
            const unsigned a = boundaryLoop[j];
            const unsigned b = boundaryLoop[(j + 1) % n];
            const unsigned eID = a == b ? IMesh::InvalidID : ROIEditMesh.FindEdge(a, b);
            lgASSERT(ROIEditMesh.IsEdge(eID));
            if (!ROIEditMesh.IsEdge(eID)) {
                continue;
            }
            ROIEditMesh.GetEdgeTriangles(eID, vEdgeTris);
            for (unsigned tID : vEdgeTris) {
                // A missing triangle is not in the region and would otherwise pass for an outside
                // one when bInside is false.
                if (tID == IMesh::InvalidID) {
                    continue;
                }
                if ((region.count(tID) != 0) == bInside) {
                    currentGroupIDs.emplace_back(ROIEditMesh.GetTriangleGroup(tID),
                                                 ROIEditMesh.GetTriangleSecondaryGroup(tID));
                    break;
                }
            }
        }
        lgASSERT(currentGroupIDs.size() == boundaryLoop.size());
        vGroups.push_back(std::move(currentGroupIDs));
    }
}

// Keeps the boundary loops of subMesh that have a vertex in the interior of sourceMesh, and so
// come from cutting the submesh out. A loop whose vertices all lie on the source's own boundary is
// dropped unless it contains vSpecial. vSpecial is a source mesh id, while the loops returned keep
// submesh ids: the mapped copy serves the test only.
void GetMappedBoundaryLoops(const VFTriangleMesh& sourceMesh, const VFTriangleMesh& subMesh,
                            const xgm::IDMap& vertexMap, std::vector<std::vector<unsigned>>& vLoops,
                            unsigned vSpecial)
{
    std::vector<std::vector<unsigned>> vSubLoops;
    FindBoundaryLoops(subMesh, vSubLoops);
    for (std::vector<unsigned>& vLoop : vSubLoops) {
        std::vector<unsigned> vMapped = vLoop;
        vertexMap.MapIDVector(vMapped, false);
        const bool bKeep = std::any_of(vMapped.begin(), vMapped.end(), [&](unsigned vSource) {
            return vSource == vSpecial || !sourceMesh.IsBoundaryVertex(vSource);
        });
        if (bKeep) {
            vLoops.push_back(std::move(vLoop));
        }
    }
}

// Works in source ids until the last step: a submesh triangle is mapped back, and if a neighbour
// in the source has no counterpart in the submesh, the corners the two share lie on the cut.
void GetSubMeshBorderVertices(const VFTriangleMesh& sourceMesh, const VFTriangleMesh& subMesh,
                              const xgm::IDMap& triangleMap, const xgm::IDMap& vertexMap,
                              std::set<unsigned>& vertices)
{
    for (auto it = subMesh.TrianglesBegin(); it != subMesh.TrianglesEnd(); ++it) {
        const unsigned oID = triangleMap.GetOld(*it);
        if (!sourceMesh.IsTriangle(oID)) {
            continue;
        }
        unsigned nNeighbours[3];
        sourceMesh.GetTriNeighbourTris(oID, nNeighbours);
        unsigned nOutside = IMesh::InvalidID;
        for (unsigned nbr : nNeighbours) {
            // InvalidID marks a side on the source's own boundary, which is not a cut.
            if (nbr != IMesh::InvalidID && triangleMap.GetNew(nbr) == IMesh::InvalidID) {
                nOutside = nbr;
                break;
            }
        }
        if (nOutside == IMesh::InvalidID) {
            continue;
        }
        unsigned nTri[3];
        unsigned nOther[3];
        sourceMesh.GetTriangle(oID, nTri);
        sourceMesh.GetTriangle(nOutside, nOther);
        int nFound = 0;
        for (unsigned vID : nTri) {
            if (vID == nOther[0] || vID == nOther[1] || vID == nOther[2]) {
                vertices.insert(vID);
                ++nFound;
            }
        }
        lgASSERT(nFound == 2);
    }
    // Converts the collected source vertex ids through vertexMap in one go. The whole set is
    // converted, so ids it held on entry are treated as source ids as well.
    ApplyIDMap(vertexMap, vertices, true);
}

}  // namespace MeshUtils
