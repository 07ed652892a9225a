/*
 * Closes small holes and cracks in a triangle mesh by working on its boundary loops. CleanupSTL
 * finds and splits the loops once, then takes them through passes: three-vertex holes get one
 * triangle, tiny and colinear ones get a fan around a new centre vertex, and loops lying on top of
 * each other are welded. All passes share one list of holes and one done flag per hole, so a hole
 * handled by an earlier pass is left alone by the later ones. The size limit of the tiny and
 * colinear tests scales with the mesh, while the coincidence tests use absolute limits.
 */
#include "mesh/io/STLCleanup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/BoundaryLoopSplit.h"
#include "mesh_processing/EdgeWelder.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

const unsigned kInvalid = VFTriangleMesh::InvalidID;

// Two single-precision points coincide when closer than ten times the smallest
// normal float: in practice only when they are equal.
const float kCoincident = 1.1754944e-37f;
// Absolute limits for loops to count as lying on top of each other.
const float kBoxTolerance = 1e-4f;

// Welds two boundary loops that lie on each other into one seam (the second
// loop runs the other way round the crack).
bool WeldLoops(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop1, const std::vector<unsigned>& vLoop2)
{
    EdgeWelder welder;
    welder.Initialize(&mesh);
    return welder.WeldEdgeSpans(vLoop1, vLoop2, false, false);
}

// An empty loop passes too, which is why FillHoleWithCentroidFan tests for it separately.
bool AllLive(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    for (unsigned v : vLoop) {
        if (!mesh.IsVertex(v)) {
            return false;
        }
    }
    return true;
}

void LoopBox(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, Wm4::Vector3f& vMin, Wm4::Vector3f& vMax)
{
    vMin = Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    vMax = Wm4::Vector3f(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (unsigned v : vLoop) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(v);
        for (int i = 0; i < 3; ++i) {
            vMin[i] = std::min(vMin[i], p[i]);
            vMax[i] = std::max(vMax[i], p[i]);
        }
    }
}

}  // namespace

// Compares the diagonal of the loop's bounding box with h. With h = 0.01, a loop whose box
// measures 0.003 x 0.004 x 0 has a diagonal of 0.005 and counts as tiny.
bool IsTinyLoop(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, double h)
{
    Wm4::Vector3d vMin(DBL_MAX, DBL_MAX, DBL_MAX);
    Wm4::Vector3d vMax(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (unsigned v : vLoop) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(v);
        for (int i = 0; i < 3; ++i) {
            vMin[i] = std::min(vMin[i], static_cast<double>(p[i]));
            vMax[i] = std::max(vMax[i], static_cast<double>(p[i]));
        }
    }
    return (vMax - vMin).Length() < h;
}

// Takes the first edge longer than h as the line and requires every vertex to lie within h of it.
// The line has no ends, so vertices far beyond that edge still pass as long as they stay close to
// it sideways.
bool IsColinearLoop(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, double h)
{
    const size_t n = vLoop.size();
    // Shorter edges are passed over because their direction would be mostly rounding noise; n
    // means that none was found.
    size_t nStart = n;
    for (size_t i = 0; i < n; ++i) {
        const float fLength = (mesh.GetVertexRef(vLoop[(i + 1) % n]) - mesh.GetVertexRef(vLoop[i])).Length();
        if (static_cast<double>(fLength) > h) {
            nStart = i;
            break;
        }
    }
    if (nStart == n) {
        return false;  // no edge defines a line
    }
    const Wm4::Vector3f& p0 = mesh.GetVertexRef(vLoop[nStart]);
    const Wm4::Vector3f& p1 = mesh.GetVertexRef(vLoop[(nStart + 1) % n]);
    const Wm4::Vector3d vOrigin(p0[0], p0[1], p0[2]);
    Wm4::Vector3d vDirection = Wm4::Vector3d(p1[0], p1[1], p1[2]) - vOrigin;
    vDirection.Normalize();
    for (unsigned v : vLoop) {
        const Wm4::Vector3f& pf = mesh.GetVertexRef(v);
        const Wm4::Vector3d p(pf[0], pf[1], pf[2]);
        // The foot of the perpendicular from p to the line; vDirection must have unit length for
        // this formula.
        const Wm4::Vector3d vProjected = vOrigin + vDirection * (p - vOrigin).Dot(vDirection);
        if ((p - vProjected).Length() > h) {
            return false;
        }
    }
    return true;
}

// Compares the loops as sets of positions, so neither their starting vertex nor their direction
// matters. Vertex counts and bounding boxes are compared first, since the search that follows
// costs the product of both loop lengths.
bool AreLoopsCoincident(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoopA,
                        const std::vector<unsigned>& vLoopB)
{
    if (vLoopA.size() != vLoopB.size()) {
        return false;
    }
    Wm4::Vector3f vMinA, vMaxA, vMinB, vMaxB;
    LoopBox(mesh, vLoopA, vMinA, vMaxA);
    LoopBox(mesh, vLoopB, vMinB, vMaxB);
    const Wm4::Vector3f vCentreA = (vMinA + vMaxA) * 0.5f;
    const Wm4::Vector3f vCentreB = (vMinB + vMaxB) * 0.5f;
    // Both the centre and the extent must agree: extents alone would accept a shifted copy, and
    // centres alone a smaller loop inside a larger one.
    if ((vCentreA - vCentreB).Length() > kBoxTolerance || ((vMaxA - vMinA) - (vMaxB - vMinB)).Length() > kBoxTolerance) {
        return false;
    }
    for (unsigned a : vLoopA) {
        const Wm4::Vector3f& pa = mesh.GetVertexRef(a);
        bool bFound = false;
        for (unsigned b : vLoopB) {
            if ((pa - mesh.GetVertexRef(b)).Length() < kCoincident) {
                bFound = true;
                break;
            }
        }
        if (!bFound) {
            return false;
        }
    }
    return true;
}

// Adds a white vertex at the mean of the loop's positions and joins it to each loop edge. Returns
// the new vertex's ID, or kInvalid with the mesh untouched when the loop is empty or names a
// vertex that is gone.
unsigned FillHoleWithCentroidFan(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    const size_t n = vLoop.size();
    if (n == 0 || !AllLive(mesh, vLoop)) {
        return kInvalid;
    }
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    for (unsigned v : vLoop) {
        vSum += mesh.GetVertexRef(v);
    }
    const Wm4::Vector3f vCentre = vSum / static_cast<float>(n);
    const unsigned vNew = mesh.AppendVertex(vCentre);
    mesh.SetVertexColor(vNew, Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    for (size_t j = 0; j < n; ++j) {
        // Each edge is taken against the loop's order, as in the three-vertex fill of CleanupSTL.
        // Loop 5, 6, 7 with new vertex 9 gives (6,5,9), (7,6,9) and (5,7,9).
        const unsigned a = vLoop[(j + 1) % n];
        const unsigned b = vLoop[j];
        if (a != b) {
            mesh.AppendTriangle(a, b, vNew);
        }
    }
    return vNew;
}

// Normal of a triangle at the edge a-b, or the zero vector when there is no such edge or triangle.
// In find_weld_pairs a zero vector makes the dot product 0, so a missing normal does not rule a
// pair out.
Wm4::Vector3f GetBoundaryEdgeTriNormal(const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    if (a == b) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    const unsigned eID = mesh.FindEdge(a, b);
    if (eID == kInvalid) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    unsigned nVerts[2];
    unsigned nTris[2];
    mesh.GetEdge(eID, nVerts, nTris);
    // A boundary edge has a triangle on one side only, and either slot may hold it.
    const unsigned tID = nTris[0] != kInvalid ? nTris[0] : nTris[1];
    if (tID == kInvalid) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    return mesh.GetTriNormal(tID);
}

// Decides which loops of a coincident group belong together. It first marks as candidates the
// loops that share an edge position and whose triangles there do not have opposite normals, then
// pairs loops that have exactly one candidate. The pairs appended to vPairs are indices into
// vHoles, not positions in vGroup.
void find_weld_pairs(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vHoles,
                     const std::vector<unsigned>& vGroup, std::vector<std::pair<unsigned, unsigned>>& vPairs)
{
    const size_t m = vGroup.size();
    if (m == 0) {
        return;
    }
    const size_t K = vHoles[vGroup[0]].size();
    // A symmetric m x m table holding 1 where two loops are candidates for each other, else 0.
    std::vector<float> vMatrix(m * m, 0.0f);
    auto entry = [&vMatrix, m](size_t r, size_t c) -> float& { return vMatrix[r * m + c]; };
    auto near = [&mesh](unsigned a, const Wm4::Vector3f& p) {
        return (mesh.GetVertexRef(a) - p).Length() < kCoincident;
    };

    for (size_t e = 0; e < m && K >= 2; ++e) {
        const std::vector<unsigned>& A = vHoles[vGroup[e]];
        if (A.size() != K) {
            continue;
        }
        size_t i = 0;
        // Looks for an edge with distinct ends, as a collapsed one could match at the wrong place.
        // Stopping at K - 2 keeps i + 1 inside the loop.
        while (i + 2 < K && (mesh.GetVertexRef(A[i]) - mesh.GetVertexRef(A[i + 1])).Length() < 10.0f * kCoincident) {
            ++i;
        }
        const Wm4::Vector3f P = mesh.GetVertexRef(A[i]);
        const Wm4::Vector3f Q = mesh.GetVertexRef(A[(i + 1) % K]);
        const Wm4::Vector3f n1 = GetBoundaryEdgeTriNormal(mesh, A[i], A[(i + 1) % K]);

        for (size_t e2 = e + 1; e2 < m; ++e2) {
            const std::vector<unsigned>& B = vHoles[vGroup[e2]];
            if (B.size() != K) {
                continue;
            }
            for (size_t j = 0; j < K; ++j) {
                // The partner loop runs the other way round the crack, so A's edge from P to Q
                // shows up in B as an entry at P whose predecessor is at Q.
                const unsigned bPrev = B[j == 0 ? K - 1 : j - 1];
                if (!near(B[j], P) || !near(bPrev, Q)) {
                    continue;
                }
                const Wm4::Vector3f n2 = GetBoundaryEdgeTriNormal(mesh, B[j], bPrev);
                // Opposite normals mean two sheets lying back to back, not one surface continuing
                // across the crack. Normals (0,0,1) and (0,0,-1) give -1 and are refused;
                // perpendicular ones give 0 and are kept. The negated test also keeps a pair whose
                // dot product is not a number.
                if (!(n1.Dot(n2) < -0.9999f)) {
                    entry(e, e2) = 1.0f;
                    entry(e2, e) = 1.0f;
                }
                // The first matching edge settles this pair of loops, whether it was accepted or
                // refused.
                break;
            }
        }
    }

    std::vector<bool> vPaired(m, false);
    size_t nFound = 0;
    while (nFound < m) {
        const size_t nBefore = nFound;
        for (size_t r = 0; r < m; ++r) {
            if (vPaired[r]) {
                continue;
            }
            float fSum = 0.0f;
            for (size_t c = 0; c < m; ++c) {
                fSum += entry(r, c) * entry(r, c);
            }
            // Entries are 0 or 1, so the sum of squares is the exact number of candidates. A loop
            // with none or several is passed over. If the only candidates are 0-1 and 2-3, the
            // first round finds both pairs and nFound reaches 4.
            if (fSum != 1.0f) {
                continue;
            }
            for (size_t g = 0; g < m; ++g) {
                if (vPaired[g] || entry(r, g) == 0.0f) {
                    continue;
                }
                vPairs.emplace_back(vGroup[r], vGroup[g]);
                vPaired[r] = true;
                vPaired[g] = true;
                entry(r, g) = 0.0f;
                entry(g, r) = 0.0f;
                DebugPrintf("[find_weld_pairs] matched %d and %d\n", static_cast<int>(r), static_cast<int>(g));
                nFound += 2;
                break;
            }
        }
        // A round without a new pair would repeat forever, so the remaining loops stay unpaired.
        if (nFound == nBefore) {
            break;
        }
    }
}

namespace {

void ReportHoles(const std::vector<std::vector<unsigned>>& vHoles)
{
    DebugPrintf("    [CleanupSTL] found %d holes\n", static_cast<int>(vHoles.size()));
    for (size_t i = 0; i < vHoles.size(); ++i) {
        DebugPrintf("        Hole %3d - size %d\n", static_cast<int>(i), static_cast<int>(vHoles[i].size()));
    }
}

}  // namespace

// For a mesh already known to have no boundary edges: prints the report for zero holes and leaves
// the mesh untouched.
void CleanupClosedSTL(VFTriangleMesh&)
{
    // Without a boundary edge the loop search finds nothing, and every later
    // step works on the loops found.
    ReportHoles({});
}

void CleanupSTL(VFTriangleMesh& mesh)
{
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);

    std::vector<std::vector<unsigned>> vFound;
    MeshUtils::FindBoundaryLoops(mesh, vFound);
    // The flags, groups and pairs below refer to holes by their index here, so the list must keep
    // its order from now on.
    std::vector<std::vector<unsigned>> vHoles;
    for (std::vector<unsigned>& vLoop : vFound) {
        BoundaryLoopSplit::SplitLoop(mesh, vLoop, vHoles);
    }
    ReportHoles(vHoles);

    std::vector<bool> vDone(vHoles.size(), false);
    for (size_t i = 0; i < vHoles.size(); ++i) {
        const std::vector<unsigned>& vHole = vHoles[i];
        if (vHole.size() != 3) {
            continue;
        }
        // Set before the checks, so that a rim left open is not picked up later as a tiny hole and
        // given a fan.
        vDone[i] = true;
        // The rim of a loose triangle (or of one touching the rest only at its
        // corners) is a loop of its own three vertices: filling it would put a
        // second triangle on them, which no scene can store.
        if (AllLive(mesh, vHole) && mesh.FindTriangle(vHole[0], vHole[1], vHole[2]) != kInvalid) {
            DebugPrintf("    [CleanupSTL] 3-vertex hole %d is the rim of a triangle; left open\n", static_cast<int>(i));
            continue;
        }
        if (AllLive(mesh, vHole)) {
            // Reversed against the loop's order, like the fan triangles.
            mesh.AppendTriangle(vHole[2], vHole[1], vHole[0]);
        }
        DebugPrintf("    [CleanupSTL] filled trivial 3-vertex hole %d\n", static_cast<int>(i));
    }

    const Wm4::Vector3f vDiagonal(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
    // One ten-thousandth of the bounding box diagonal: a mesh with a diagonal of 200 gets h =
    // 0.02.
    const double h = 1e-4 * static_cast<double>(vDiagonal.Length());

    for (size_t i = 0; i < vHoles.size(); ++i) {
        // IsColinearLoop needs an edge longer than h, which a loop this small does not have, so
        // the next pass would not catch it.
        if (!vDone[i] && IsTinyLoop(mesh, vHoles[i], h)) {
            FillHoleWithCentroidFan(mesh, vHoles[i]);
            DebugPrintf("    [CleanupSTL] filled tiny hole %d\n", static_cast<int>(i));
            vDone[i] = true;
        }
    }
    for (size_t i = 0; i < vHoles.size(); ++i) {
        // These are slits: all their vertices lie within h of one line, so the fan closes the rim
        // with very thin triangles.
        if (!vDone[i] && IsColinearLoop(mesh, vHoles[i], h)) {
            FillHoleWithCentroidFan(mesh, vHoles[i]);
            DebugPrintf("    [CleanupSTL] filled colinear hole %d\n", static_cast<int>(i));
            vDone[i] = true;
        }
    }

    for (size_t j = 0; j < vHoles.size(); ++j) {
        if (vDone[j]) {
            continue;
        }
        std::vector<unsigned> vGroup(1, static_cast<unsigned>(j));
        // Holes before j are all done by now, so only later ones can join the group.
        for (size_t k = 0; k < vHoles.size(); ++k) {
            if (k != j && !vDone[k] && AreLoopsCoincident(mesh, vHoles[j], vHoles[k])) {
                vGroup.push_back(static_cast<unsigned>(k));
            }
        }
        // Two loops can only be each other's partner. With four, the positions alone do not tell
        // which belong together, so find_weld_pairs compares the normals. Any other count,
        // including a lone loop without a partner, is only reported and stays open.
        if (vGroup.size() == 2) {
            WeldLoops(mesh, vHoles[vGroup[0]], vHoles[vGroup[1]]);
        } else if (vGroup.size() == 4) {
            std::vector<std::pair<unsigned, unsigned>> vPairs;
            find_weld_pairs(mesh, vHoles, vGroup, vPairs);
            for (const auto& pair : vPairs) {
                DebugPrintf("    [CleanupSTL] welding holes %d and %d\n", static_cast<int>(pair.first),
                            static_cast<int>(pair.second));
                WeldLoops(mesh, vHoles[pair.first], vHoles[pair.second]);
            }
        } else {
            DebugPrintf("Found %d coincident loops - now what?\n", static_cast<int>(vGroup.size()));
        }
        // The whole group is closed, welded or not, so none of its loops is compared again after
        // the mesh has changed.
        for (unsigned g : vGroup) {
            vDone[g] = true;
        }
    }
}

}  // namespace xgm
