/*
 * Repairs small defects of a triangle mesh in place and offers tests that leave it unchanged. The
 * two vertex removers share one scheme: the boundary edges are recorded once, then each pass lists
 * the interior vertices with a given edge count before it edits the mesh, and passes repeat on
 * request until nothing more goes. Sliver removal likewise picks its edges in one sweep and
 * collapses them in a second. The flip test predicts the effect of a collapse, and the validation
 * looks for broken references and tiny triangles.
 */
#include "mesh_processing/MeshUtilsCleanup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

std::set<unsigned> CollectBoundaryEdges(const VFTriangleMesh& mesh)
{
    std::set<unsigned> boundary;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            boundary.insert(boundary.end(), *it);
        }
    }
    return boundary;
}

void GetVertexEdgeList(const VFTriangleMesh& mesh, unsigned vID, std::vector<unsigned>& vEdges)
{
    vEdges.clear();
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    for (unsigned eID = mesh.GetNextVtxEdge(it); eID != IMesh::InvalidID; eID = mesh.GetNextVtxEdge(it)) {
        vEdges.push_back(eID);
    }
}

// The live vertices, ascending, with exactly nEdges edges none of which was a
// boundary edge when the boundary set was taken.
std::vector<unsigned> FindInteriorVerticesWithEdges(const VFTriangleMesh& mesh, const std::set<unsigned>& boundary,
                                                    size_t nEdges)
{
    std::vector<unsigned> vFound;
    std::vector<unsigned> vEdges;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        GetVertexEdgeList(mesh, *it, vEdges);
        if (vEdges.size() != nEdges) {
            continue;
        }
        const bool bInterior =
            std::none_of(vEdges.begin(), vEdges.end(), [&](unsigned eID) { return boundary.count(eID) != 0; });
        if (bInterior) {
            vFound.push_back(*it);
        }
    }
    return vFound;
}

// A triangle whose vertex set is exactly the sorted triple, found among the
// triangles of its smallest vertex.
unsigned FindTriangleOnVertices(const VFTriangleMesh& mesh, const unsigned nSorted[3])
{
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(nSorted[0], vTris, false);
    for (unsigned tID : vTris) {
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        // Sorting drops the winding, so a triangle facing the other way also counts as a match.
        std::sort(nTri, nTri + 3);
        if (nTri[0] == nSorted[0] && nTri[1] == nSorted[1] && nTri[2] == nSorted[2]) {
            return tID;
        }
    }
    return IMesh::InvalidID;
}

// Removes one valence-3 vertex as described in the header; false when it is
// left alone.
bool ReplaceValence3Vertex(VFTriangleMesh& mesh, unsigned r)
{
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(r, vTris, false);
    std::vector<unsigned> vNeighbours;
    // Keeps the last fan triangle after the loop; its corner order is needed once r and the fan
    // are gone.
    VFTriangleMesh::Triangle lastTri;
    for (unsigned tID : vTris) {
        mesh.GetTriangle(tID, lastTri.nVertices);
        for (unsigned vID : lastTri.nVertices) {
            if (vID != r && std::find(vNeighbours.begin(), vNeighbours.end(), vID) == vNeighbours.end()) {
                vNeighbours.push_back(vID);
            }
        }
    }
    // Three triangles over three distinct neighbours make a closed fan. This is tested on the live
    // mesh because an earlier replacement in the same pass may have changed the surroundings of r.
    if (vNeighbours.size() != 3 || vTris.size() != 3) {
        return false;
    }
    unsigned nSorted[3] = {vNeighbours[0], vNeighbours[1], vNeighbours[2]};
    std::sort(nSorted, nSorted + 3);

    // When the neighbours' only edges join r and each other, the fan and the
    // triangle it caps are a closed tetrahedron by themselves. Taking r away
    // would leave that lone triangle and then nothing: a valid closed shape
    // would vanish, so it is kept.
    if (FindTriangleOnVertices(mesh, nSorted) != IMesh::InvalidID &&
        std::all_of(nSorted, nSorted + 3, [&](unsigned vID) { return mesh.GetEdgeCount(vID) == 3; })) {
        return false;
    }

    // Hold the neighbours so that none disappears while the fan is replaced.
    for (unsigned vID : nSorted) {
        mesh.IncrementVertexRefCount(vID);
    }
    mesh.RemoveVertex(r);

    if (FindTriangleOnVertices(mesh, nSorted) != IMesh::InvalidID) {
        // r was a cap on an existing triangle: neighbours now hanging on by
        // two edges go with their triangles (the release below removes them).
        std::vector<unsigned> vThin;
        for (unsigned vID : nSorted) {
            // A neighbour with two edges left has only those to the other two neighbours. All such
            // vertices are listed before any triangle goes, since each removal can change the
            // counts tested here.
            if (mesh.GetEdgeCount(vID) == 2) {
                vThin.push_back(vID);
            }
        }
        for (unsigned vID : vThin) {
            std::vector<unsigned> vThinTris;
            // Fetched afresh for each vertex: two thin neighbours share the cap triangle, which
            // must not be removed twice.
            mesh.GetVertexTriangles(vID, vThinTris, false);
            for (unsigned tID : vThinTris) {
                mesh.RemoveTriangle(tID);
            }
        }
    } else {
        // Wind the new triangle like the fan: the two corners that follow r in
        // the last fan triangle, then the remaining neighbour.
        unsigned t = IMesh::InvalidID;
        unsigned v = IMesh::InvalidID;
        // With r = 9 and fan triangles (9, 1, 2), (9, 2, 3), (9, 3, 1), the last gives t = 3 and v
        // = 1; the remaining neighbour is 2, and the new triangle (3, 1, 2) turns the same way as
        // 1, 2, 3.
        lastTri.GetOtherVerticesCyclic(r, t, v);
        const unsigned* pU = std::find_if(nSorted, nSorted + 3, [&](unsigned vID) { return vID != t && vID != v; });
        if (pU != nSorted + 3) {
            mesh.AppendTriangle(t, v, *pU);
        }
    }

    for (unsigned vID : nSorted) {
        mesh.DecrementVertexRefCount(vID);
    }
    return true;
}

// Smallest corner angle (radians) of a triangle, as the sliver test measures it.
float SmallestCornerAngle(const Wm4::Vector3f p[3])
{
    float fMin = FLT_MAX;
    for (int k = 0; k < 3; ++k) {
        Wm4::Vector3f a = p[(k + 1) % 3] - p[k];
        Wm4::Vector3f b = p[(k + 2) % 3] - p[k];
        a.Normalize();
        b.Normalize();
        // Rounding can push the dot product of two unit vectors just past 1, where acos has no
        // value.
        const float fDot = std::min(1.0f, std::max(-1.0f, a.Dot(b)));
        fMin = std::min(fMin, std::acos(fDot));
    }
    return fMin;
}

}  // namespace

namespace MeshUtils {

bool FindFins(const VFTriangleMesh& mesh)
{
    int nCount = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (!mesh.IsBoundaryVertex(*it) && mesh.GetEdgeCount(*it) == 2) {
            ++nCount;
        }
    }
    if (nCount > 0) {
        xgm::DebugPrintf("Found %d fins!\n", nCount);
    }
    return nCount > 0;
}

bool RemoveFins(VFTriangleMesh& mesh, bool bRepeat)
{
    // Taken once for all passes: edges that open up as fins go are not in it, so a vertex beside a
    // removed fin can still be found as interior in the next pass.
    const std::set<unsigned> boundary = CollectBoundaryEdges(mesh);
    bool bRemoved = false;
    for (;;) {
        const std::vector<unsigned> vFins = FindInteriorVerticesWithEdges(mesh, boundary, 2);
        if (vFins.empty()) {
            break;
        }
        for (unsigned vID : vFins) {
            mesh.RemoveVertex(vID);
        }
        bRemoved = true;
        if (!bRepeat) {
            break;
        }
    }
    return bRemoved;
}

bool RemoveValence3Vertices(VFTriangleMesh& mesh, bool bRepeat)
{
    const std::set<unsigned> boundary = CollectBoundaryEdges(mesh);
    bool bRemoved = false;
    for (;;) {
        const std::vector<unsigned> vCandidates = FindInteriorVerticesWithEdges(mesh, boundary, 3);
        bool bPassRemoved = false;
        for (unsigned r : vCandidates) {
            // An earlier replacement in this pass may have taken r with it, as a thin neighbour of
            // the vertex it removed.
            if (mesh.IsVertex(r) && ReplaceValence3Vertex(mesh, r)) {
                bPassRemoved = true;
            }
        }
        bRemoved = bRemoved || bPassRemoved;
        // The candidate list may never run empty, because the corners of a lone tetrahedron are
        // found on every pass and kept each time; a pass without a removal is what ends the loop.
        if (!bRepeat || !bPassRemoved) {
            break;
        }
    }
    return bRemoved;
}

bool CollapseSlivers(VFTriangleMesh& mesh, float fMinAngle)
{
    const float fThreshold = fMinAngle * (static_cast<float>(4.0 * std::atan(1.0)) / 180.0f);

    // Two slivers on either side of a short edge name the same id, and the set holds it once.
    // Collapsing waits until the sweep is over, so the triangle iterator never runs over a
    // changing mesh.
    std::set<unsigned> edges;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(tID, p);
        if (!(SmallestCornerAngle(p) < fThreshold)) {
            continue;
        }
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        unsigned nEdges[3];
        float fLength2[3];
        for (int k = 0; k < 3; ++k) {
            nEdges[k] = mesh.FindEdge(nTri[k], nTri[(k + 1) % 3]);
            const bool bUsable = nEdges[k] != IMesh::InvalidID && !mesh.IsBoundaryEdge(nEdges[k]);
            // A boundary side gets the largest float and loses to a usable one. With squared
            // lengths 4, 0.01 and 4.1, side 1 is chosen; if side 1 lies on the boundary, side 0
            // is.
            fLength2[k] = bUsable ? (p[(k + 1) % 3] - p[k]).SquaredLength() : FLT_MAX;
        }
        int nShortest = fLength2[1] < fLength2[0] ? 1 : 0;
        if (fLength2[2] < fLength2[nShortest]) {
            nShortest = 2;
        }
        const unsigned eID = nEdges[nShortest];
        if (eID == IMesh::InvalidID || mesh.IsBoundaryEdge(eID)) {
            // Every side is on the boundary (a lone triangle): nothing to collapse.
            lgDebugBreak();
            continue;
        }
        edges.insert(eID);
    }

    int nCollapsed = 0;
    for (unsigned eID : edges) {
        // Asked just before each collapse, since the earlier ones have changed the mesh on which
        // the edge was chosen. A refused edge is skipped.
        if (mesh.CanCollapseEdge(eID, nullptr, false)) {
            mesh.CollapseEdge(eID, nullptr, nullptr, false, nullptr);
            ++nCollapsed;
        }
    }
    xgm::DebugPrintf("[MeshUtils::CollapseSlivers]  collapsed %d of %d\n", nCollapsed, static_cast<int>(edges.size()));
    return nCollapsed > 0;
}

bool CollapseCreatesFlip(const VFTriangleMesh& mesh, unsigned a, unsigned b, const Wm4::Vector3f& vNewPosition)
{
    std::vector<unsigned> vTris;
    // Only triangles around a are examined; those around b need a second call with a and b
    // exchanged.
    mesh.GetVertexTriangles(a, vTris, false);
    for (unsigned tID : vTris) {
        unsigned nTri[3];
        Wm4::Vector3f p[3];
        mesh.GetTriangle(tID, nTri);
        mesh.GetTriVertices(tID, p);
        int nReplaced = 0;
        for (int j = 0; j < 3; ++j) {
            if (nTri[j] == a || nTri[j] == b) {
                p[j] = vNewPosition;
                ++nReplaced;
            }
        }
        // Triangles holding both ends disappear in the collapse.
        if (nReplaced != 1) {
            continue;
        }
        const Wm4::Vector3f n = mesh.GetTriNormal(tID);
        // A normal this short is no unit vector: the triangle is already degenerate and has no
        // facing to lose.
        if (n.SquaredLength() < 0.9f) {
            continue;
        }
        const Wm4::Vector3f m = xgm::TriangleNormal<float>(p[0], p[1], p[2]);
        // A dot product of 0.01 is an angle of about 89.4 degrees, so a turn of 60 degrees (0.5)
        // passes and a right angle counts as a flip. A triangle left without a usable normal
        // counts too.
        if (m.SquaredLength() < 0.9f || m.Dot(n) < 0.01f) {
            return true;
        }
    }
    return false;
}

bool ValidateMesh(const VFTriangleMesh& mesh, bool bCheckValence)
{
    bool bValid = true;
    // Notes a failure and lets the sweep go on; once false, bValid never returns to true.
    auto Check = [&](bool bCondition) {
        if (!bCondition) {
            lgDebugBreak();
            bValid = false;
        }
    };

    std::vector<unsigned> vIDs;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        Check(mesh.IsVertex(vID));
        mesh.GetVertexTriangles(vID, vIDs, false);
        for (unsigned tID : vIDs) {
            Check(mesh.IsTriangle(tID));
        }
        mesh.GetVertexEdges(vID, vIDs, false);
        for (unsigned eID : vIDs) {
            Check(mesh.IsEdge(eID));
        }
        if (bCheckValence && !mesh.IsBoundaryVertex(vID)) {
            // Around an interior vertex the triangles close a ring, which takes at least three; a
            // fin vertex, with two edges, fails here.
            Check(mesh.GetTriangleCount(vID) >= 3);
            Check(mesh.GetEdgeCount(vID) >= 3);
        }
    }

    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        Check(mesh.IsTriangle(tID));
        unsigned nTri[3];
        mesh.GetTriangle(tID, nTri);
        const bool bCorners = mesh.IsVertex(nTri[0]) && mesh.IsVertex(nTri[1]) && mesh.IsVertex(nTri[2]);
        Check(bCorners);
        if (bCorners) {
            Wm4::Vector3f p[3];
            mesh.GetTriVertices(tID, p);
            // The limit is an absolute area in the mesh's own units: a right triangle with legs of
            // 0.005 has 0.0000125 and passes, one with legs of 0.004 has 0.000008 and fails.
            Check(xgm::TriangleArea<float>(p[0], p[1], p[2]) >= 1e-5f);
        }
    }

    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        const unsigned eID = *it;
        Check(mesh.IsEdge(eID));
        unsigned nVertices[2];
        vIDs.clear();
        mesh.GetEdge(eID, nVertices, vIDs);
        Check(mesh.IsVertex(nVertices[0]) && mesh.IsVertex(nVertices[1]));
        for (unsigned tID : vIDs) {
            if (tID != IMesh::InvalidID) {
                Check(mesh.IsTriangle(tID));
            }
        }
    }
    return bValid;
}

}  // namespace MeshUtils
