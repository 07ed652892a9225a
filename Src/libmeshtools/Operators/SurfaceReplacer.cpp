/*
 * Replaces each selected region of a surface with a newly built patch, or fills the mesh holes
 * inside the region. Validate drives it and, while a patch still folds over its surroundings,
 * enlarges the region through ExpandROI and runs the edit again. InitializeEditROI records the
 * region's border, and ApplyEdit builds the patch from it in cached stages: base fill, refined
 * fill copied from that, flat fill copied from the refined one. All patch code relies on one
 * numbering: patch vertices 0 to n-1 are the border loop in order, and interior vertices come
 * after. FinalizeEdit then gives the patch its own UVs and texture.
 */
#include "Operators/SurfaceReplacer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "platform/DebugOutput.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MaterialUtils.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/PolygonWeights.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "parameterization/PlanarParameterization.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

constexpr float kPi = 3.14159265358979f;

// Accepts a triangle exactly when it is outside the component.
class RegionValidityFunction : public MeshIndexUtil::IDFilter
{
public:
    // Holds the pointer without copying the set, so the set must outlive the filter, and a later
    // change to it changes the answers.
    explicit RegionValidityFunction(const std::set<unsigned>* pSet) : m_pSet(pSet) {}
    bool IsValid(const unsigned& nID) override { return m_pSet->find(nID) == m_pSet->end(); }

private:
    const std::set<unsigned>* m_pSet;
};

// Averages over triangle sides, so an edge shared by two triangles counts twice and an open edge
// once. A unit square cut by its diagonal gives (4 * 1 + 2 * 1.414) / 6 = 1.138, not the 1.083 of
// its five distinct edges. An empty mesh gives 0.
float AverageEdgeLength(const VFTriangleMesh& mesh)
{
    double dSum = 0.0;
    unsigned nCount = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(*it, v);
        for (int j = 0; j < 3; ++j) {
            dSum += (v[(j + 1) % 3] - v[j]).Length();
            ++nCount;
        }
    }
    return nCount > 0 ? static_cast<float>(dSum / nCount) : 0.0f;
}

// Takes a snapshot of the ids, so the caller can go on to change the mesh without an iterator
// running over it.
std::vector<unsigned> AllTriangles(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> vTris;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vTris.push_back(*it);
    }
    return vTris;
}

// Rounds of remeshing over the whole fill with its open boundary held fixed;
// afterStep runs after every round, before the normals are recomputed.
// stopped is asked after every round: false as soon as it answers true (the
// fill is then half made).
template <class AfterStep, class Stopped>
bool RefineFill(VFTriangleMesh& mesh, float fMin, float fMax, float fAlpha, int nRounds, AfterStep afterStep,
                Stopped stopped)
{
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.SetROI(AllTriangles(mesh), false);
    // The border must come through every round unmoved and unsplit: it has to meet the surrounding
    // surface vertex for vertex, and callers go on addressing it by the ids 0 to n-1.
    refine.SetFixedBoundary(true);
    refine.SetEdgeLengthRange(fMin, fMax);
    refine.SetSmoothingAlpha(fAlpha);
    for (int k = 0; k < nRounds; ++k) {
        refine.RefineStep(nullptr);
        // Asked straight after the remeshing step, so a stopped round gets neither afterStep nor
        // new normals. Callers must treat the mesh as unusable on false and leave its valid flag
        // unset. With nRounds at 0 nothing is asked and the result is true.
        if (stopped()) {
            return false;
        }
        afterStep();
        MeshUtils::EstimateNormals(mesh, 1, false);
    }
    return true;
}

// Returns the plain area, not twice it, and drops the sign, so triangles turned over in the layout
// add to a sum instead of cancelling. Corners (0,0), (2,0), (0,1) give 0.5 * |2 * 1 - 0 * 0| = 1.
double TriangleArea2(const Wm4::Vector2d& a, const Wm4::Vector2d& b, const Wm4::Vector2d& c)
{
    return 0.5 * std::fabs((b.X() - a.X()) * (c.Y() - a.Y()) - (c.X() - a.X()) * (b.Y() - a.Y()));
}

// A small bracketing minimiser: golden-section steps on [t0, t1], started
// around tInitial, refined by parabolic steps where they fall inside.
template <class F>
float Minimize1(F f, float t0, float t1, float tInitial, int nLevels)
{
    const float g = 0.381966f;
    float a = t0, b = t1;
    float x = std::min(std::max(tInitial, t0), t1);
    float fx = f(x);
    // Four probes per level and at least four in all, each costing one call of f on top of the
    // first one. Ten levels therefore mean at most 41 calls, fewer once the bracket is narrower
    // than 1e-4. This matters because the caller's f moves vertices and estimates normals each
    // time.
    const int nSteps = std::max(1, nLevels) * 4;
    for (int k = 0; k < nSteps && (b - a) > 1e-4f; ++k) {
        // Probes the longer side of x at 0.382 of its length. On [0.1, 3] with x = 1 the right
        // side is longer (2 against 0.9), so u = 1 + 0.382 * 2 = 1.764. If f is lower there the
        // bracket becomes [1, 3] around 1.764, otherwise [0.1, 1.764] around 1.
        const float u = (x - a > b - x) ? x - g * (x - a) : x + g * (b - x);
        const float fu = f(u);
        if (fu < fx) {
            if (u < x) {
                b = x;
            } else {
                a = x;
            }
            x = u;
            fx = fu;
        } else {
            // The probe was no better, and a tie or a NaN lands here too: x stays the best point
            // and the bracket is cut at u on the side that was probed. The minimum kept is thus a
            // point where f was really evaluated.
            if (u < x) {
                a = u;
            } else {
                b = u;
            }
        }
    }
    return x;
}

// The id test works because patches number their border first. The open boundary test covers
// meshes where nBorder is 0 and the ids say nothing.
bool IsBorderOrOpen(const VFTriangleMesh& mesh, unsigned vID, unsigned nBorder)
{
    return vID < nBorder || mesh.IsBoundaryVertex(vID);
}

// Below this cosine between a patch triangle on the border and the surface
// triangle beside it, the patch lies folded back over the surface (a flat
// patch meeting a half sphere or a box's faces at a crease stays above it).
constexpr float kRimFoldCos = -0.75f;

// The surface beside the patch's border: the normal of the triangle outside
// the region across border edge k (loop vertex k to k + 1), zero where there
// is none; the border vertices are the patch's ids 0..n-1.
struct RimNormals
{
    // Borrowed from the region, indexed by border edge. A null pointer makes Count 0, which turns
    // every fold test off instead of failing.
    const std::vector<Wm4::Vector3f>* pNormals = nullptr;

    unsigned Count() const { return pNormals != nullptr ? static_cast<unsigned>(pNormals->size()) : 0; }

    // Whether a patch triangle with corners tv and normal n lies folded over
    // the surface beside one of its border edges.
    bool Folds(const unsigned tv[3], const Wm4::Vector3f& n) const { return FoldedEdge(tv, n) >= 0; }

    // The border edge over whose surface the triangle lies folded, or -1.
    int FoldedEdge(const unsigned tv[3], const Wm4::Vector3f& n) const
    {
        const unsigned nCount = Count();
        if (nCount < 3) {
            return -1;
        }
        for (int j = 0; j < 3; ++j) {
            const unsigned a = tv[j], b = tv[(j + 1) % 3];
            if (a >= nCount || b >= nCount) {
                continue;
            }
            // Finds which border edge a and b form, in either direction, with nCount meaning none.
            // For five border vertices, 4 to 0 gives k = 4 by the first test and 0 to 4 gives k =
            // 4 by the second, while 1 to 3 is a chord across the patch and is passed over.
            unsigned k = nCount;
            if (b == (a + 1) % nCount) {
                k = a;
            } else if (a == (b + 1) % nCount) {
                k = b;
            }
            // The limit of -0.75 means the two normals are more than about 139 degrees apart. An
            // edge with nothing outside has a zero normal, so its dot product is 0 and it cannot
            // count as folded. The first folded edge found is the one returned.
            if (k < nCount && n.Dot((*pNormals)[k]) < kRimFoldCos) {
                return static_cast<int>(k);
            }
        }
        return -1;
    }

    bool Folds(const VFTriangleMesh& patch, unsigned tID) const
    {
        unsigned tv[3];
        patch.GetTriangle(tID, tv);
        return Folds(tv, patch.GetTriNormal(tID));
    }
};

// Whether moving vID to vTo keeps every triangle of vID that does not contain
// vOther facing the way it did, with some area left.
bool MoveKeepsOrientation(const VFTriangleMesh& mesh, unsigned vID, unsigned vOther, const Wm4::Vector3f& vTo,
                          const RimNormals& rim)
{
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vID, vTris, false);
    for (unsigned tID : vTris) {
        unsigned tv[3];
        mesh.GetTriangle(tID, tv);
        // Triangles holding both vertices vanish when the edge between them collapses, so what
        // becomes of their shape does not matter.
        if (tv[0] == vOther || tv[1] == vOther || tv[2] == vOther) {
            continue;
        }
        Wm4::Vector3f p[3], q[3];
        for (int j = 0; j < 3; ++j) {
            p[j] = mesh.GetVertexRef(tv[j]);
            q[j] = tv[j] == vID ? vTo : p[j];
        }
        const Wm4::Vector3f nOld = (p[1] - p[0]).Cross(p[2] - p[0]);
        const Wm4::Vector3f nNew = (q[1] - q[0]).Cross(q[2] - q[0]);
        // Compares the new cross product with the old one along the old normal: it must keep more
        // than a thousandth of the old size and the same direction. A triangle that had an area of
        // 1 may shrink to just over 0.001. One that had no area at all gives 0 <= 0 and refuses
        // the move.
        if (nOld.Dot(nNew) <= 1e-3f * nOld.Length() * nOld.Length()) {
            return false;
        }
        // Nor may a triangle on the border come to lie over the surface there.
        Wm4::Vector3f nOldUnit = nOld, nNewUnit = nNew;
        nOldUnit.Normalize();
        nNewUnit.Normalize();
        // Only a fold the move itself would create is refused. A triangle that already lay folded
        // does not block the collapse, since the move makes it no worse by this test.
        if (rim.Folds(tv, nNewUnit) && !rim.Folds(tv, nOldUnit)) {
            return false;
        }
    }
    return true;
}

float MinAngleCos(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c)
{
    // The largest cosine of the three corners (the smallest angle).
    const Wm4::Vector3f v[3] = {a, b, c};
    // A larger result means a worse triangle: an equilateral one gives 0.5, a right isosceles one
    // 0.707. A side of zero length counts as 1, the cosine of a zero angle, so degenerate
    // triangles rank worst.
    float fMax = -1.0f;
    for (int j = 0; j < 3; ++j) {
        Wm4::Vector3f e1 = v[(j + 1) % 3] - v[j], e2 = v[(j + 2) % 3] - v[j];
        const float l = e1.Length() * e2.Length();
        fMax = std::max(fMax, l > 0.0f ? e1.Dot(e2) / l : 1.0f);
    }
    return fMax;
}

// Collapses every interior vertex into its nearest neighbour where the
// collapse keeps the surface manifold and unfolded, pass after pass, then
// improves the triangulation by edge flips (at most 25 passes). The first
// nBorder vertices and the open boundary stay as they are.
void CleanupPatch(VFTriangleMesh& mesh, unsigned nBorder, const RimNormals& rim)
{
    bool bCollapsed = true;
    // Ends by itself: a pass repeats only if the one before removed a vertex. A vertex whose
    // nearest neighbour was refused gets another try in the next pass, as the ring around it may
    // have changed.
    while (bCollapsed) {
        bCollapsed = false;
        std::vector<unsigned> vVerts;
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            vVerts.push_back(*it);
        }
        std::vector<unsigned> vRing;
        for (unsigned vID : vVerts) {
            // The id list was taken before this pass began collapsing, so a vertex in it may be
            // gone by now.
            if (!mesh.IsVertex(vID) || IsBorderOrOpen(mesh, vID, nBorder)) {
                continue;
            }
            vRing.clear();
            mesh.GetVertexOneRing(vID, vRing, false);
            unsigned nNearest = IMesh::InvalidID;
            float fBest = FLT_MAX;
            for (unsigned w : vRing) {
                const float d = (mesh.GetVertexRef(w) - mesh.GetVertexRef(vID)).SquaredLength();
                if (d < fBest) {
                    fBest = d;
                    nNearest = w;
                }
            }
            if (nNearest == IMesh::InvalidID) {
                continue;
            }
            const unsigned eID = mesh.FindEdge(vID, nNearest);
            const Wm4::Vector3f vTo = mesh.GetVertexRef(nNearest);
            if (eID == IMesh::InvalidID || !MoveKeepsOrientation(mesh, vID, nNearest, vTo, rim)) {
                continue;
            }
            const Wm4::Vector3f vFrom = mesh.GetVertexRef(vID);
            // Both ends lie at vTo before the edge is tested and collapsed, so a position taken
            // from either end, or averaged from them, comes out as vTo. If the collapse is
            // refused, the vertex has to go back to vFrom.
            mesh.SetVertex(vID, vTo);
            if (!mesh.CanCollapseEdge(eID)) {
                mesh.SetVertex(vID, vFrom);
                continue;
            }
            unsigned nRemoved = IMesh::InvalidID, nKept = IMesh::InvalidID;
            mesh.CollapseEdge(eID, &nRemoved, &nKept);
            // Both vertices still being there means nothing was collapsed. The position is
            // restored and bCollapsed is left alone; counting this as progress could keep the
            // outer loop running forever.
            if (mesh.IsVertex(vID) && mesh.IsVertex(nNearest)) {
                mesh.SetVertex(vID, vFrom);  // the collapse stopped
                continue;
            }
            if (mesh.IsVertex(nNearest)) {
                mesh.SetVertex(nNearest, vTo);
            }
            bCollapsed = true;
        }
    }
    for (int nPass = 0; nPass < 25; ++nPass) {
        bool bFlipped = false;
        std::vector<unsigned> vTris;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            vTris.push_back(*it);
        }
        for (unsigned tID : vTris) {
            if (!mesh.IsTriangle(tID)) {
                continue;
            }
            unsigned tv[3];
            mesh.GetTriangle(tID, tv);
            for (int j = 0; j < 3; ++j) {
                const unsigned eID = mesh.FindEdge(tv[j], tv[(j + 1) % 3]);
                unsigned ev[2], et[2];
                mesh.GetEdge(eID, ev, et);
                if (et[0] == IMesh::InvalidID || et[1] == IMesh::InvalidID) {
                    continue;
                }
                unsigned a[3], b[3];
                mesh.GetTriangle(et[0], a);
                mesh.GetTriangle(et[1], b);
                unsigned c = IMesh::InvalidID, d = IMesh::InvalidID;
                for (int k = 0; k < 3; ++k) {
                    if (a[k] != ev[0] && a[k] != ev[1]) c = a[k];
                    if (b[k] != ev[0] && b[k] != ev[1]) d = b[k];
                }
                // The flip would join c and d. If the mesh already has that edge, a second pair of
                // triangles would end up on it and the patch would no longer be manifold.
                if (c == IMesh::InvalidID || d == IMesh::InvalidID || c == d || mesh.FindEdge(c, d) != IMesh::InvalidID) {
                    continue;
                }
                const Wm4::Vector3f& p0 = mesh.GetVertexRef(ev[0]);
                const Wm4::Vector3f& p1 = mesh.GetVertexRef(ev[1]);
                const Wm4::Vector3f& pc = mesh.GetVertexRef(c);
                const Wm4::Vector3f& pd = mesh.GetVertexRef(d);
                // Each pair is judged by its worst corner, as a cosine where lower is better. In a
                // square both diagonals give 0.707, and the 1e-4 margin asked for below keeps such
                // ties from flipping back and forth until the passes run out.
                const float fBefore = std::max(MinAngleCos(p0, p1, pc), MinAngleCos(p0, p1, pd));
                const float fAfter = std::max(MinAngleCos(pc, pd, p0), MinAngleCos(pc, pd, p1));
                // The flipped pair must not fold over: both new normals agree
                // with the old pair's summed normal.
                const Wm4::Vector3f nOld = mesh.GetTriNormal(et[0]) + mesh.GetTriNormal(et[1]);
                const Wm4::Vector3f n0 = (pd - pc).Cross(p0 - pc), n1 = (p1 - pc).Cross(pd - pc);
                // Nor may it lay a triangle on the border over the surface there.
                Wm4::Vector3f n0Unit = n0, n1Unit = n1;
                n0Unit.Normalize();
                n1Unit.Normalize();
                const unsigned t0[3] = {c, d, ev[0]}, t1[3] = {c, ev[1], d};
                const bool bRimFold = rim.Folds(t0, n0Unit) || rim.Folds(t1, n1Unit);
                if (fAfter < fBefore - 1e-4f && n0.Dot(nOld) > 0.0f && n1.Dot(nOld) > 0.0f &&
                    n0.Dot(n1) > 0.0f && !bRimFold && mesh.FlipEdge(eID)) {
                    bFlipped = true;
                    // The corners in tv were read before the flip and no longer describe this
                    // triangle, so its other sides wait for the next pass.
                    break;
                }
            }
        }
        if (!bFlipped) {
            break;
        }
    }
}

// The edge two triangles share, or InvalidID.
unsigned SharedEdge(const VFTriangleMesh& mesh, unsigned t0, unsigned t1)
{
    unsigned tv[3];
    mesh.GetTriangle(t0, tv);
    for (int j = 0; j < 3; ++j) {
        const unsigned eID = mesh.FindEdge(tv[j], tv[(j + 1) % 3]);
        unsigned ev[2], et[2];
        mesh.GetEdge(eID, ev, et);
        if (et[0] == t1 || et[1] == t1) {
            return eID;
        }
    }
    return IMesh::InvalidID;
}

// Edge flips that take patch triangles off the surface beside the border
// where they lie folded over it: a flip stays when it leaves fewer folded
// triangles of the pair and the pair facing one way. The patch is never
// refused for what is left.
void UnfoldRim(VFTriangleMesh& patch, const RimNormals& rim)
{
    if (rim.Count() < 3) {
        return;
    }
    const unsigned nBorder = rim.Count();
    auto folds = [&](unsigned tID) { return rim.Folds(patch, tID) ? 1 : 0; };
    for (int nPass = 0; nPass < 10; ++nPass) {
        std::vector<unsigned> vFolded;
        for (auto it = patch.TrianglesBegin(); it != patch.TrianglesEnd(); ++it) {
            if (rim.Folds(patch, *it)) {
                vFolded.push_back(*it);
            }
        }
        if (vFolded.empty()) {
            return;
        }
        bool bChanged = false;
        for (unsigned tID : vFolded) {
            // A flip made earlier in this pass may have changed this triangle as a neighbour, so
            // the fold is tested again before anything is tried.
            if (!patch.IsTriangle(tID) || !rim.Folds(patch, tID)) {
                continue;
            }
            unsigned tv[3];
            patch.GetTriangle(tID, tv);
            for (int j = 0; j < 3; ++j) {
                const unsigned a = tv[j], b = tv[(j + 1) % 3];
                if (a < nBorder && b < nBorder && (b == (a + 1) % nBorder || a == (b + 1) % nBorder)) {
                    continue;  // the border edge itself stays
                }
                const unsigned eID = patch.FindEdge(a, b);
                unsigned ev[2], et[2];
                patch.GetEdge(eID, ev, et);
                if (et[0] == IMesh::InvalidID || et[1] == IMesh::InvalidID) {
                    continue;
                }
                // The flip is tried for real and judged afterwards by counting folded triangles in
                // the pair before and after. Going from 1 to 0 is kept if both normals also point
                // to the same side; 1 to 1 is taken back.
                const int nBefore = folds(et[0]) + folds(et[1]);
                if (!patch.FlipEdge(eID)) {
                    continue;
                }
                // The flip keeps both triangle ids.
                const int nAfter = folds(et[0]) + folds(et[1]);
                if (nAfter < nBefore && patch.GetTriNormal(et[0]).Dot(patch.GetTriNormal(et[1])) > 0.0f) {
                    bChanged = true;
                    break;
                }
                // The edge to flip back is looked up through the two triangles, whose ids survive
                // the flip, and not through eID. With the flip undone, tv describes the triangle
                // again and the loop can go on to its next side.
                const unsigned nDiagonal = SharedEdge(patch, et[0], et[1]);
                if (nDiagonal != IMesh::InvalidID) {
                    patch.FlipEdge(nDiagonal);  // back as it was
                }
            }
        }
        if (!bChanged) {
            return;
        }
    }
}

// Smooths out creases the patch makes in itself: where two patch triangles
// meet at more than a right angle (a pleat, or a triangle turned over among
// its neighbours) or a border triangle lies folded over the surface beside
// it, the patch's own vertices there move to the middle of their neighbours,
// pass after pass while any is left (at most 20). The border stays.
void SmoothCreases(VFTriangleMesh& patch, const RimNormals& rim)
{
    // With no rim normals this is 0, and IsBorderOrOpen then protects the border through the open
    // boundary test alone.
    const unsigned nBorder = rim.Count();
    for (int nPass = 0; nPass < 20; ++nPass) {
        std::set<unsigned> sMove;
        for (auto it = patch.TrianglesBegin(); it != patch.TrianglesEnd(); ++it) {
            const unsigned tID = *it;
            const Wm4::Vector3f n = patch.GetTriNormal(tID);
            unsigned tv[3];
            patch.GetTriangle(tID, tv);
            bool bCreased = rim.Folds(tv, n);
            unsigned nNbrs[3];
            patch.GetTriNeighbourTris(tID, nNbrs);
            for (unsigned o : nNbrs) {
                // A negative dot product means the two normals are more than 90 degrees apart.
                // This is much stricter than the fold limit against the outside surface, so milder
                // pleats within the patch are smoothed as well.
                bCreased = bCreased || (o != IMesh::InvalidID && n.Dot(patch.GetTriNormal(o)) < 0.0f);
            }
            if (!bCreased) {
                continue;
            }
            for (unsigned v : tv) {
                if (!IsBorderOrOpen(patch, v, nBorder)) {
                    sMove.insert(v);
                }
            }
        }
        // Reached when nothing is creased, but also when the creased triangles have border corners
        // only. Those cannot be moved here and are left for the fold tests in ApplyEdit.
        if (sMove.empty()) {
            return;
        }
        // New positions are gathered first and written afterwards, so each average uses the
        // positions from the start of the pass and the result does not depend on vertex order.
        std::vector<std::pair<unsigned, Wm4::Vector3f>> vMoves;
        std::vector<unsigned> vRing;
        for (unsigned v : sMove) {
            vRing.clear();
            patch.GetVertexOneRing(v, vRing, false);
            if (vRing.empty()) {
                continue;
            }
            Wm4::Vector3f c = Wm4::Vector3f::ZERO;
            for (unsigned w : vRing) {
                c += patch.GetVertexRef(w);
            }
            vMoves.emplace_back(v, c / static_cast<float>(vRing.size()));
        }
        for (const auto& m : vMoves) {
            patch.SetVertex(m.first, m.second);
        }
    }
}

}  // namespace

SurfaceReplacer::SurfaceReplacer() = default;
SurfaceReplacer::~SurfaceReplacer() = default;

int SurfaceReplacer::ReplaceTypeForToolValue(int nToolValue)
{
    switch (nToolValue) {
    case 0: return FlatMinimalHoles;
    case 1: return FlatRemeshedHoles;
    default: return SmoothFillPatch;
    }
}

// Turns density into a multiple of the region's average edge length: 0 gives 4, 0.5 gives 0.875 -
// 3.25 + 4 = 1.625, and 1 gives 1. The curve is a parabola with its lowest point, about 0.98, near
// 0.93, so the last stretch up to 1 rises very slightly.
float SurfaceReplacer::EdgeLengthFactor(float d) { return 3.5f * d * d - 6.5f * d + 4.0f; }

// Each stage starts as a copy of the one before it, so dropping the base fill has to drop the
// refined and flat fills too. Clearing just the first flag would let EnsureFills hand out later
// stages built from an outdated base.
void SurfaceReplacer::InvalidateBaseFills()
{
    for (ReplaceRegion& r : m_vRegions) {
        r.bBaseFillValid = r.bRefinedFillValid = r.bFlatFillValid = false;
    }
}

// Keeps the base fill, the costliest thing to lose needlessly, and drops the two stages derived
// from it.
void SurfaceReplacer::InvalidateRefinedFills()
{
    for (ReplaceRegion& r : m_vRegions) {
        r.bRefinedFillValid = r.bFlatFillValid = false;
    }
}

void SurfaceReplacer::SetReplaceType(int nType)
{
    if (nType == m_nReplaceType) {
        return;
    }
    // Type 5 without a hole falls back to type 2's projected fill, so the
    // refined fill is rebuilt whenever the projection comes or goes.
    auto Projects = [](int t) { return t == ProjectedFillPatch || t == FlatRemeshedHoles; };
    if (Projects(nType) != Projects(m_nReplaceType)) {
        // The base fill is built without projection whatever the type, so it stays valid here.
        InvalidateRefinedFills();
    }
    m_nReplaceType = nType;
    InvalidateEdit();
}

void SurfaceReplacer::SetDensity(float fDensity)
{
    if (fDensity == m_fDensity) {
        return;
    }
    m_fDensity = fDensity;
    // The target edge length already steers the remeshing of the base fill, so all stages have to
    // be built again.
    InvalidateBaseFills();
    InvalidateEdit();
}

void SurfaceReplacer::SetSmooth(float fSmooth)
{
    if (fSmooth == m_fSmooth) {
        return;
    }
    m_fSmooth = fSmooth;
    InvalidateBaseFills();
    InvalidateEdit();
}

void SurfaceReplacer::SetScale(float fScale)
{
    // The scale is applied when ReconstructSmoothFill places the vertices, after the cached
    // stages. Changing it therefore invalidates just the edit, and the fills are reused.
    fScale = std::min(std::max(fScale, 1e-5f), 999999.0f);
    if (fScale != m_fScale) {
        m_fScale = fScale;
        InvalidateEdit();
    }
}

void SurfaceReplacer::SetBoundaryRotate(float fRadians)
{
    // Held to half a turn either way. Like the scale, the angle acts on the border frames at
    // placement time, so the cached fills stay valid.
    fRadians = std::min(std::max(fRadians, -kPi), kPi);
    if (fRadians != m_fBoundaryRotate) {
        m_fBoundaryRotate = fRadians;
        InvalidateEdit();
    }
}

void SurfaceReplacer::SetCreateNewGroups(bool bCreate)
{
    if (bCreate != m_bCreateNewGroups) {
        m_bCreateNewGroups = bCreate;
        InvalidateEdit();
    }
}

float SurfaceReplacer::ResetParameters()
{
    // Without regions the mean stays 0 rather than dividing by nothing.
    double dSum = 0.0;
    for (const ReplaceRegion& r : m_vRegions) {
        dSum += r.fAvgEdgeLength;
    }
    // A mean of the regions' means, in which a region counts once whatever its size: averages of
    // 0.1 and 0.3 give 0.2 even if one region has a hundred times the triangles.
    m_fMeanEdgeLength = m_vRegions.empty() ? 0.0f : static_cast<float>(dSum / m_vRegions.size());
    m_fDensity = 0.5f;
    m_fSmooth = 1.0f;
    m_fScale = 1.0f;
    m_fBoundaryRotate = 0.0f;
    m_bCreateNewGroups = false;
    return m_fMeanEdgeLength;
}

void SurfaceReplacer::ExpandROI(ComponentInfo& component, ROI& roi)
{
    // Islands go first, because smoothing would otherwise treat the rim of an enclosed island as
    // border to be worked on.
    AbsorbIslands(component, roi);
    if (m_nBorderRounds == 0) {
        // The region as selected, but where its border passes a vertex
        // twice the fill would span two corners at one point.
        SmoothBorder(roi, false);
        return;
    }
    // A patch folded over the surface beside its border: the region's border
    // is smoothed, and from the second round on the triangles it still
    // folded over join the region first.
    const VFTriangleMesh& mesh = Mesh();
    for (unsigned tID : m_sAbsorb) {
        // Round 1 smooths the border only; the noted triangles join from round 2 on.
        if (m_nBorderRounds < 2) {
            break;
        }
        if (!mesh.IsTriangle(tID) || roi.sTriangles.count(tID) != 0) {
            continue;
        }
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned n : nNbrs) {
            // A noted triangle joins only if it shares an edge with the region as it stands at
            // that moment, which keeps the region connected. The ids are visited once in ascending
            // order, so one that touches the region only through a later id stays out in this
            // call.
            if (n != IMesh::InvalidID && roi.sTriangles.count(n) != 0) {
                roi.sTriangles.insert(tID);
                break;
            }
        }
    }
    SmoothBorder(roi, true);
}

bool SurfaceReplacer::Validate(bool bFinalize)
{
    // A new selection starts as selected.
    if (m_sEditTriangles != m_sRoundsSelection) {
        m_sRoundsSelection = m_sEditTriangles;
        m_sAbsorb.clear();
        m_bGrowthDone = false;
        if (m_nBorderRounds != 0) {
            m_nBorderRounds = 0;
            InvalidateROI();
        }
    }
    // ApplyEdit only ever adds to these two, region after region. They must be empty before each
    // run, or folds from an earlier fill would trigger another round.
    m_sFoldsFound.clear();
    m_bPatchFolded = false;
    bool bOK = MultiComponentMeshEdit::Validate(bFinalize);
    // Where a patch lies folded over the surface beside its border (a
    // painted selection's staircase leaves single triangles poking into it),
    // the region grows over them and is filled again, a few rounds at most.
    while ((m_bPatchFolded || !m_sFoldsFound.empty()) && !m_bGrowthDone && m_nBorderRounds < MaxFoldRounds &&
           GetCancelState() != 1) {
        // Kept so that a round that fails can be undone exactly, with the same noted triangles and
        // the same round count.
        const std::set<unsigned> sAbsorbBefore = m_sAbsorb;
        const bool bOKBefore = bOK;
        m_sAbsorb.insert(m_sFoldsFound.begin(), m_sFoldsFound.end());
        ++m_nBorderRounds;
        DebugPrintf("[SurfaceReplacer::Validate] %zu rim triangles folded; the region grows (round %d)\n",
                    m_sFoldsFound.size(), m_nBorderRounds);
        m_sFoldsFound.clear();
        m_bPatchFolded = false;
        // The region itself changes with the round count and the noted triangles, so invalidating
        // the edit alone would fill the old region again.
        InvalidateROI();
        bOK = MultiComponentMeshEdit::Validate(bFinalize);
        // A stop by the user also makes the run fail, but says nothing about the grown region, so
        // it must not count as a failed round. If round 2 fails after round 1 worked, the count
        // goes back to 1, the noted triangles are restored, and m_bGrowthDone ends the loop after
        // one more run.
        if (!bOK && bOKBefore && GetCancelState() != 1) {
            // Grown, the region can no longer be filled (it took in all of a
            // small shell): the last fill that was made stays.
            m_sAbsorb = sAbsorbBefore;
            --m_nBorderRounds;
            m_bGrowthDone = true;
            m_sFoldsFound.clear();
            m_bPatchFolded = false;
            InvalidateROI();
            bOK = MultiComponentMeshEdit::Validate(bFinalize);
        }
    }
    if (m_nBorderRounds >= MaxFoldRounds) {
        m_bGrowthDone = true;
    }
    return bOK;
}

namespace {

// Whether the triangles of vID that lie in sRegion form more than one fan
// (the region's border passes through vID twice).
bool IsPinched(const VFTriangleMesh& mesh, unsigned vID, const std::set<unsigned>& sRegion)
{
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vID, vTris, true);  // in order around the vertex
    const size_t n = vTris.size();
    if (n < 3) {
        return false;
    }
    // Counts where the ring of triangles goes from outside to inside the region, wrapping from the
    // last to the first. The pattern in, in, out, in, out, out has starts at 0 and 3, so the
    // border passes twice. A vertex with all its triangles inside has no start and is not pinched.
    int nStarts = 0;
    for (size_t k = 0; k < n; ++k) {
        const bool bIn = sRegion.count(vTris[k]) != 0;
        const bool bPrevIn = sRegion.count(vTris[(k + n - 1) % n]) != 0;
        if (bIn && !bPrevIn) {
            // A fan starts only where the two triangles share an edge.
            ++nStarts;
        }
    }
    return nStarts > 1;
}

}  // namespace

void SurfaceReplacer::SmoothBorder(ROI& roi, bool bNotches) const
{
    // A painted selection ends in a staircase: single triangles outside it
    // with two sides on its border, and vertices the border passes twice.
    // The patch spanning such a border cuts across the notch and stands
    // folded over the triangle there (a flipped, dark triangle on the rim),
    // so those triangles join the region until its border runs smoothly.
    const VFTriangleMesh& mesh = Mesh();
    for (int nRound = 0; nRound < MaxBorderRounds; ++nRound) {
        std::set<unsigned> sOutside;
        std::set<unsigned> sBorderVertices;
        for (unsigned tID : roi.sTriangles) {
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(tID, nNbrs);
            const unsigned* t = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                // Pairs neighbour j with the edge from corner j to corner j + 1, so only the ends
                // of an edge that really borders the outside are recorded as border vertices.
                const unsigned n = nNbrs[j];
                if (n != IMesh::InvalidID && roi.sTriangles.count(n) == 0) {
                    sOutside.insert(n);
                    sBorderVertices.insert(t[j]);
                    sBorderVertices.insert(t[(j + 1) % 3]);
                }
            }
        }
        std::set<unsigned> sJoin;
        for (unsigned tID : sOutside) {
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(tID, nNbrs);
            int nInside = 0;
            for (unsigned n : nNbrs) {
                nInside += n != IMesh::InvalidID && roi.sTriangles.count(n) != 0 ? 1 : 0;
            }
            const unsigned* t = mesh.GetTriangle(tID);
            const bool bAllOnBorder = sBorderVertices.count(t[0]) != 0 && sBorderVertices.count(t[1]) != 0 &&
                                      sBorderVertices.count(t[2]) != 0;
            // Two neighbours inside make the triangle a notch. Three corners on the border make it
            // one even with a single neighbour inside, as the patch border would run round all its
            // corners. Without bNotches only pinched vertices are treated.
            if (bNotches && (nInside >= 2 || bAllOnBorder)) {
                sJoin.insert(tID);
            }
        }
        std::vector<unsigned> vTris;
        for (unsigned vID : sBorderVertices) {
            // The ring around a vertex on the mesh's open boundary does not close, so the wrap
            // from last to first triangle in IsPinched would compare two that are not neighbours.
            if (mesh.IsBoundaryVertex(vID) || !IsPinched(mesh, vID, roi.sTriangles)) {
                continue;
            }
            vTris.clear();
            mesh.GetVertexTriangles(vID, vTris, false);
            // Taking in the whole ring turns the pinched vertex into an interior one, so the
            // border no longer passes through it at all.
            sJoin.insert(vTris.begin(), vTris.end());
        }
        for (auto it = sJoin.begin(); it != sJoin.end();) {
            // The rings of pinched vertices include triangles the region already has. Without
            // removing them sJoin could stay filled with nothing new in it, and the early return
            // below would be missed.
            it = roi.sTriangles.count(*it) != 0 ? sJoin.erase(it) : std::next(it);
        }
        if (sJoin.empty()) {
            return;
        }
        roi.sTriangles.insert(sJoin.begin(), sJoin.end());
    }
}

void SurfaceReplacer::AbsorbIslands(ComponentInfo& component, ROI& roi) const
{
    if (component.vLoops.size() <= 1) {
        return;
    }
    const VFTriangleMesh& mesh = Mesh();
    // The loop with the most vertices counts as the outer border, whatever its length in space;
    // the first one wins a tie. The other loops are examined as possible rims of islands.
    size_t nMain = 0;
    for (size_t i = 1; i < component.vLoops.size(); ++i) {
        if (component.vLoops[i].vLoop.size() > component.vLoops[nMain].vLoop.size()) {
            nMain = i;
        }
    }
    RegionValidityFunction filter(&component.sTriangles);
    for (size_t i = 0; i < component.vLoops.size(); ++i) {
        if (i == nMain) {
            continue;
        }
        // Seeds the island with the triangles outside the component that touch this loop, then
        // grows it by four rings that cannot cross into the component.
        std::set<unsigned> sIsland;
        std::vector<unsigned> vTris;
        for (unsigned vID : component.vLoops[i].vLoop) {
            vTris.clear();
            mesh.GetVertexTriangles(vID, vTris, false);
            for (unsigned tID : vTris) {
                if (filter.IsValid(tID)) {
                    sIsland.insert(tID);
                }
            }
        }
        for (int k = 0; k < 4; ++k) {
            MeshIndexUtil::ExpandByOneRings(mesh, sIsland, &filter);
        }
        // The island counts as closed when no neighbour lies outside both it and the component.
        // Anything too large to be covered by the seed and four rings still leaks and is left
        // alone. An open mesh edge is no leak, so a piece ending at a mesh hole is absorbed too.
        bool bClosed = !sIsland.empty();
        for (auto it = sIsland.begin(); bClosed && it != sIsland.end(); ++it) {
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(*it, nNbrs);
            for (unsigned n : nNbrs) {
                if (n != IMesh::InvalidID && sIsland.count(n) == 0 && component.sTriangles.count(n) == 0) {
                    bClosed = false;
                    break;
                }
            }
        }
        if (bClosed) {
            roi.sTriangles.insert(sIsland.begin(), sIsland.end());
        }
    }
}

void SurfaceReplacer::ResizeROIData(unsigned nCount)
{
    // Cleared before resizing because a resize alone would keep existing entries, along with
    // cached fills that belong to a different border.
    m_vRegions.clear();
    m_vRegions.resize(nCount);
    InvalidateBaseFills();
}

unsigned SurfaceReplacer::NeighbourGroup(const std::vector<unsigned>& vLoop, const std::set<unsigned>* pComponent) const
{
    const VFTriangleMesh& mesh = Mesh();
    unsigned nGroup = IMesh::InvalidID;
    bool bAny = false;
    for (size_t k = 0; k < vLoop.size(); ++k) {
        const unsigned eID = mesh.FindEdge(vLoop[k], vLoop[(k + 1) % vLoop.size()]);
        if (eID == IMesh::InvalidID) {
            continue;
        }
        unsigned nVerts[2], nTris[2];
        mesh.GetEdge(eID, nVerts, nTris);
        unsigned tOutside = IMesh::InvalidID;
        if (pComponent != nullptr) {
            // Picks whichever triangle of the edge lies outside the component. If the first is
            // missing or inside, the second is taken, and it is dropped again below if it lies
            // inside as well.
            tOutside = (nTris[0] != IMesh::InvalidID && pComponent->count(nTris[0]) == 0) ? nTris[0] : nTris[1];
            if (tOutside != IMesh::InvalidID && pComponent->count(tOutside) != 0) {
                tOutside = IMesh::InvalidID;
            }
        } else {
            tOutside = nTris[0] != IMesh::InvalidID ? nTris[0] : nTris[1];
        }
        if (tOutside == IMesh::InvalidID) {
            continue;
        }
        const unsigned g = mesh.GetTriangleGroup(tOutside);
        // One differing group is enough to give up: neighbours 3, 3, 3 return 3, while 3, 3, 5
        // return InvalidID, and the caller then uses a group of its own.
        if (bAny && g != nGroup) {
            return IMesh::InvalidID;
        }
        bAny = true;
        nGroup = g;
    }
    return bAny ? nGroup : IMesh::InvalidID;
}

bool SurfaceReplacer::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    ReplaceRegion& region = m_vRegions[nROI];
    const ROI& roi = m_vROIs[nROI];
    VFTriangleMesh& mesh = Mesh();
    // Reset first, so a return before the border is recorded leaves the region unready and
    // ApplyEdit refuses it. That includes a region with no border to the rest of the surface, for
    // which this method still returns true.
    region.bReady = false;
    region.vTriangles.clear();
    for (unsigned tID : roi.sTriangles) {
        region.vTriangles.insert(roi.ROITriangleMap.GetNew(tID));
    }
    fcASSERT_AS(region.vTriangles.find(IMesh::InvalidID) == region.vTriangles.end(),
                "newroi.vTriangles.find(IMesh::InvalidID) == newroi.vTriangles.end()");
    region.fAvgEdgeLength = AverageEdgeLength(roi.ROIMesh);

    const ROILoop* pInterior = nullptr;
    int nInterior = 0;
    for (const ROILoop& loop : roi.vLoops) {
        if (loop.bHasInteriorEdge) {
            pInterior = &loop;
            ++nInterior;
        }
    }
    // A patch has a single outer border, so a region with several borders to the surface cannot be
    // filled. AbsorbIslands has already removed those caused by small enclosed islands.
    if (nInterior > 1) {
        return false;
    }
    if (pInterior != nullptr) {
        region.vLoopVertices = pInterior->vLoop;
        region.vLoopEditVertices.clear();
        region.vBorder.clear();
        const size_t n = region.vLoopVertices.size();
        for (size_t k = 0; k < n; ++k) {
            const unsigned vID = region.vLoopVertices[k];
            // The same loop in the ids of the region's own mesh. ApplyEdit needs these at the end
            // to tell which old vertex each patch border vertex stands for.
            region.vLoopEditVertices.push_back(roi.ROIVertexMap.GetNew(vID));
            BorderVertex b;
            mesh.GetVertex(vID, b.vPosition, &b.vNormal);
            Wm4::Vector3f vNext;
            mesh.GetVertex(region.vLoopVertices[(k + 1) % n], vNext);
            Wm4::Vector3f vX = vNext - b.vPosition;
            // Removing the part along the normal puts X in the tangent plane, pointing along the
            // border to the next vertex. Y, normal cross X, then points to the left, into the
            // region. PlaceVertex measures its offsets in the same two directions, so both must
            // change together.
            vX -= b.vNormal * vX.Dot(b.vNormal);
            vX.Normalize();
            const Wm4::Vector3f vY = b.vNormal.Cross(vX);
            b.frame = Frame3f(b.vPosition, vX, vY, b.vNormal);
            Wm4::Vector4f c;
            mesh.GetVertexColor(vID, c);
            for (int j = 0; j < 4; ++j) {
                b.fColor[j] = c[j];
            }
            region.vBorder.push_back(b);
        }
        // The surface beside each border edge, which the patch must not fold over.
        region.vOutsideNormals.assign(n, Wm4::Vector3f::ZERO);
        region.vOutsideTriangles.assign(n, IMesh::InvalidID);
        for (size_t k = 0; k < n; ++k) {
            const unsigned eID = mesh.FindEdge(region.vLoopVertices[k], region.vLoopVertices[(k + 1) % n]);
            if (eID == IMesh::InvalidID) {
                continue;
            }
            unsigned ev[2], et[2];
            mesh.GetEdge(eID, ev, et);
            for (unsigned tID : et) {
                if (tID != IMesh::InvalidID && roi.sTriangles.count(tID) == 0) {
                    region.vOutsideNormals[k] = mesh.GetTriNormal(tID);
                    region.vOutsideTriangles[k] = tID;
                }
            }
        }
        region.bReady = true;
    }
    // Allocated whether or not it is used, so that switching the new group option on and off, or
    // editing again, gives the patch the same group id each time.
    region.nNewGroupID = mesh.AllocateGroupID();
    const unsigned g =
        pInterior != nullptr ? NeighbourGroup(region.vLoopVertices, &m_vComponents[nROI].sTriangles) : IMesh::InvalidID;
    region.nGroupID = g != IMesh::InvalidID ? g : region.nNewGroupID;
    // Parallel to the region's loops: only loops lying wholly on the mesh's open boundary get an
    // id, and the others stay InvalidID.
    region.vHoleGroupIDs.assign(roi.vLoops.size(), IMesh::InvalidID);
    for (size_t i = 0; i < roi.vLoops.size(); ++i) {
        if (roi.vLoops[i].bHasMeshBoundaryEdge && !roi.vLoops[i].bHasInteriorEdge) {
            region.vHoleGroupIDs[i] = mesh.AllocateGroupID();
        }
    }
    return true;
}

bool SurfaceReplacer::FillHoles(EditROI& eroi, unsigned nROI, bool& bHadHoles)
{
    const ROI& roi = m_vROIs[nROI];
    ReplaceRegion& region = m_vRegions[nROI];
    m_WorkMesh.Copy(eroi.EditMesh, false);
    SimpleHoleFiller filler;
    filler.SetMesh(&m_WorkMesh);
    SimpleHoleFiller::FillOptions options;
    options.nRefineIterations = 10;
    options.fEdgeLengthScale = 1.0f;
    if (m_nReplaceType == FlatRemeshedHoles) {
        options.bRefine = true;
        options.fSmoothAlpha = m_fSmooth;
        options.bProjectToInitialFill = true;
    }
    bHadHoles = false;
    bool bOk = true;
    for (size_t i = 0; i < roi.vLoops.size(); ++i) {
        const ROILoop& loop = roi.vLoops[i];
        // Only a loop made of open mesh edges alone is a hole. One that also borders the
        // surrounding surface is part of the region's outline and must not be closed here.
        if (!loop.bHasMeshBoundaryEdge || loop.bHasInteriorEdge) {
            continue;
        }
        bHadHoles = true;
        if (IsCancelRequested()) {
            return false;
        }
        unsigned nGroup = NeighbourGroup(loop.vLoop, nullptr);
        if (nGroup == IMesh::InvalidID || m_bCreateNewGroups) {
            nGroup = region.vHoleGroupIDs[i];
        }
        std::vector<unsigned> vLoop;
        for (unsigned vID : loop.vLoop) {
            vLoop.push_back(roi.ROIVertexMap.GetNew(vID));
        }
        if (filler.FillHole(vLoop, options)) {
            std::vector<unsigned> vAdded;
            filler.GetAddedTriangles(vAdded, true);
            m_WorkMesh.SetTriangleGroup(vAdded, nGroup);
        } else {
            // The remaining holes are still tried, but ApplyEdit discards the region's edit if any
            // one of them failed.
            bOk = false;
        }
    }
    return bOk;
}

void SurfaceReplacer::BuildBaseFill(ReplaceRegion& region)
{
    VFTriangleMesh& fill = region.BaseFill;
    const size_t n = region.vBorder.size();
    Wm4::Vector3f c(FLT_MAX, FLT_MAX, FLT_MAX);
    if (n > 0) {
        // Summed in double precision, as many float positions far from the origin would lose
        // digits in the centre point.
        Wm4::Vector3d dSum = Wm4::Vector3d::ZERO;
        for (const BorderVertex& b : region.vBorder) {
            dSum += Wm4::Vector3d(b.vPosition.X(), b.vPosition.Y(), b.vPosition.Z());
        }
        dSum /= static_cast<double>(n);
        c = Wm4::Vector3f(static_cast<float>(dSum.X()), static_cast<float>(dSum.Y()), static_cast<float>(dSum.Z()));
    }
    fill.Clear(false);
    for (size_t k = 0; k < n; ++k) {
        // Appending the border first to an empty mesh is what gives border vertex k the id k. The
        // fold tests, the weights and the final id map all depend on it.
        const unsigned v = fill.AppendVertex(region.vBorder[k].vPosition, &region.vBorder[k].vNormal);
        fcASSERT_AS(v == k, "v3 == k");
    }
    const Wm4::Vector3f vUp = Wm4::Vector3f::UNIT_Z;
    const unsigned nCenter = fill.AppendVertex(c, &vUp);
    for (size_t k = 0; k < n; ++k) {
        // A fan around the centre: with four border vertices the centre is 4 and the triangles are
        // (4,0,1), (4,1,2), (4,2,3) and (4,3,0). Following the loop's direction keeps the patch
        // facing the same way as the surface it replaces.
        fill.AppendTriangle(nCenter, static_cast<unsigned>(k), static_cast<unsigned>((k + 1) % n));
    }
    // Only the centre is estimated, replacing its placeholder, so the border keeps the normals
    // taken from the surface.
    MeshUtils::EstimateNormals(fill, std::vector<unsigned>{nCenter}, 1, false);
    region.bBaseFillValid = false;
    if (!RefineFill(fill, region.fMinEdgeLength, region.fTargetEdgeLength, 1.0f, m_nRefineRounds, [] {},
                    [this] { return IsCancelRequested(); })) {
        // Stopped part way: the fill is made anew next time.
        return;
    }
    // The remeshing has given the patch its shape; this now takes out interior vertices wherever
    // it can do so without folding, leaving a patch of few triangles.
    CleanupPatch(fill, static_cast<unsigned>(n), RimNormals{&region.vOutsideNormals});
    MeshUtils::EstimateNormals(fill, 1, false);
    region.bBaseFillValid = true;
}

bool SurfaceReplacer::FlipBorderChords(VFTriangleMesh& patch, unsigned nROI) const
{
    const ReplaceRegion& region = m_vRegions[nROI];
    const std::set<unsigned>& sComponent = m_vROIs[nROI].sTriangles;
    const VFTriangleMesh& mesh = Mesh();
    const unsigned n = static_cast<unsigned>(region.vLoopVertices.size());
    int nPass = 0;
    bool bSettled = false;
    for (; nPass < ChordFlipPasses && !bSettled; ++nPass) {
        std::set<unsigned> sFlip;
        for (auto it = patch.TrianglesBegin(); it != patch.TrianglesEnd(); ++it) {
            unsigned tv[3];
            patch.GetTriangle(*it, tv);
            for (int j = 0; j < 3; ++j) {
                const unsigned a = tv[j], b = tv[(j + 1) % 3];
                // Only an edge joining two border vertices can coincide with an edge of the
                // surrounding surface.
                if (a >= n || b >= n) {
                    continue;
                }
                const unsigned eID = patch.FindEdge(a, b);
                unsigned ev[2], et[2];
                patch.GetEdge(eID, ev, et);
                if (et[0] == IMesh::InvalidID || et[1] == IMesh::InvalidID) {
                    continue;
                }
                std::vector<unsigned> vAll;
                patch.GetEdge(eID, ev, vAll);
                // Reads all triangles on the edge, as the two-slot form cannot show a third. A
                // flip is only meaningful between exactly two.
                if (vAll.size() != 2) {
                    continue;
                }
                const unsigned sID = mesh.FindEdge(region.vLoopVertices[a], region.vLoopVertices[b]);
                // An edge on the region's own border is where patch and surface are meant to meet,
                // so it is left alone.
                if (sID == IMesh::InvalidID || IsSetBorderEdge(sComponent, sID)) {
                    continue;
                }
                unsigned sv[2], st[2];
                mesh.GetEdge(sID, sv, st);
                const unsigned tFirst = st[0] != IMesh::InvalidID ? st[0] : st[1];
                // A surface edge inside the region disappears with it and does no harm. One
                // outside stays: if loop vertices 1 and 4 are joined there with two triangles, a
                // patch edge from 1 to 4 would bring that edge to four.
                if (tFirst == IMesh::InvalidID || sComponent.count(tFirst) == 0) {
                    sFlip.insert(eID);
                }
            }
        }
        bool bFlipped = false;
        for (unsigned eID : sFlip) {
            // The flip comes first in the expression so that it is carried out for each edge; the
            // other way round, everything after the first success would be skipped.
            bFlipped = patch.FlipEdge(eID) || bFlipped;
        }
        // Settled means a pass flipped nothing, either because no such edge was found or because
        // the flips were refused. False is returned only if the last permitted pass was still
        // flipping.
        bSettled = !bFlipped;
    }
    if (nPass >= 3) {
        DebugPrintf("[SurfaceReplacer::ApplyEdit] hit %d iterations in flips\n", nPass);
    }
    return bSettled;
}

bool SurfaceReplacer::BuildRefinedFill(ReplaceRegion& region, unsigned nROI)
{
    VFTriangleMesh& fill = region.RefinedFill;
    fill.Copy(region.BaseFill, false);
    std::unique_ptr<IMeshOctree> pOctree;
    const bool bProject = m_nReplaceType == ProjectedFillPatch || m_nReplaceType == FlatRemeshedHoles;
    const bool bRefined = RefineFill(fill, region.fMinEdgeLength, region.fTargetEdgeLength, 0.1f, m_nRefineRounds, [&] {
        if (!bProject) {
            return;
        }
        // Built in the first round that needs it and kept for the rest, since the base fill does
        // not change meanwhile. Types without projection never pay for it.
        if (!pOctree) {
            pOctree = std::make_unique<IMeshOctree>();
            pOctree->SetMaxDepthFromTriangleCount(region.BaseFill.GetTriangleCount());
            pOctree->SetMesh(&region.BaseFill);
            pOctree->Rebuild();
        }
        for (auto it = fill.VerticesBegin(); it != fill.VerticesEnd(); ++it) {
            Wm4::Vector3f vNearest;
            unsigned tID = IMesh::InvalidID;
            if (pOctree->FindNearestPoint(fill.GetVertexRef(*it), vNearest, tID)) {
                fill.SetVertex(*it, vNearest);
            }
        }
    }, [this] { return IsCancelRequested(); });
    // Either failure leaves the valid flag unset, so the half-finished copy is not reused and the
    // next request starts again from the base fill.
    if (!bRefined || !FlipBorderChords(fill, nROI)) {
        return false;
    }
    region.bRefinedFillValid = true;
    return true;
}

bool SurfaceReplacer::BuildFlatFill(ReplaceRegion& region)
{
    VFTriangleMesh& fill = region.FlatFill;
    fill.Copy(region.RefinedFill, false);
    PlanarParameterization param;
    param.SetPositionSmoothing(true, 0.05f);
    param.SetMesh(&fill);
    param.SetMethod(7);
    param.m_nBoundaryMode = 3;
    // Output mode 2 writes nothing into the fill mesh: the layout is only
    // read, through GetUV below (and turned when mirrored). Mode 1, the usual
    // setting of callers, would also write it into the fill copy's own vertex
    // UVs, which nothing here reads.
    param.m_nOutputMode = 2;
    if (!param.Compute() || IsCancelRequested()) {
        return false;
    }
    // Sized by the highest id, not the vertex count, because remeshing leaves gaps and the arrays
    // are indexed directly by vertex id.
    const unsigned nMax = fill.GetMaxVertexID();
    region.vFlatUVs.assign(nMax, Wm4::Vector2d::ZERO);
    for (auto it = fill.VerticesBegin(); it != fill.VerticesEnd(); ++it) {
        Wm4::Vector2f uv;
        if (!param.GetUV(*it, uv)) {
            return false;
        }
        region.vFlatUVs[*it] = Wm4::Vector2d(uv.X(), uv.Y());
    }
    // The layout may come out mirrored; the placement needs the fill's own
    // orientation (the region on the left of every border edge). The free
    // boundary map fixes no orientation, so the layout is turned back here
    // when its signed area is negative; without it a mirrored layout would
    // place the fill inside out.
    double dSigned = 0.0;
    for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
        unsigned tv[3];
        fill.GetTriangle(*it, tv);
        const Wm4::Vector2d& a = region.vFlatUVs[tv[0]];
        const Wm4::Vector2d& b = region.vFlatUVs[tv[1]];
        const Wm4::Vector2d& c = region.vFlatUVs[tv[2]];
        dSigned += (b.X() - a.X()) * (c.Y() - a.Y()) - (c.X() - a.X()) * (b.Y() - a.Y());
    }
    if (dSigned < 0.0) {
        for (Wm4::Vector2d& uv : region.vFlatUVs) {
            uv.Y() = -uv.Y();
        }
    }
    double dArea = 0.0, dFlat = 0.0;
    for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
        unsigned tv[3];
        fill.GetTriangle(*it, tv);
        Wm4::Vector3f v[3];
        fill.GetTriVertices(*it, v);
        dArea += 0.5 * (v[1] - v[0]).Cross(v[2] - v[0]).Length();
        dFlat += TriangleArea2(region.vFlatUVs[tv[0]], region.vFlatUVs[tv[1]], region.vFlatUVs[tv[2]]);
    }
    // Written as a negation so that a NaN area fails too, not just zero. The division below
    // depends on it.
    if (!(dFlat > 0.0)) {
        return false;
    }
    // The surface area of the fill per unit of flat area: 2 in space over 1 in the layout gives 2.
    // It brings offsets from the layout's arbitrary size near the patch's own, and fOffsetScale
    // then corrects it.
    region.fAreaRatio = static_cast<float>(dArea / dFlat);

    const unsigned n = static_cast<unsigned>(region.vBorder.size());
    PolygonWeights<double> weights;
    std::vector<Wm4::Vector2d> vPolygon;
    for (unsigned k = 0; k < n; ++k) {
        vPolygon.push_back(region.vFlatUVs[k]);
    }
    weights.SetPolygon(vPolygon);
    weights.SetWeightType(PolygonWeights<double>::MeanValue);
    weights.SetClampNegative(true);
    region.vWeights.assign(nMax, VertexWeights());
    for (auto it = fill.VerticesBegin(); it != fill.VerticesEnd(); ++it) {
        // Border vertices keep empty weights, since they are put back at their recorded positions
        // and not blended.
        if (*it < n) {
            continue;
        }
        VertexWeights& w = region.vWeights[*it];
        weights.ComputeWeightsWithFallback(region.vFlatUVs[*it], w.vWeights, PolygonWeights<double>::InverseDistance);
        double dSum = 0.0;
        for (double& x : w.vWeights) {
            // Negative weights are cut to zero and the rest rescaled to sum to 1: 2, -1, 2 becomes
            // 0.5, 0, 0.5. If nothing is left, each border vertex gets 1/n, so the division cannot
            // fail and dSum can be set to 1.
            x = std::max(x, 0.0);
            dSum += x;
        }
        for (double& x : w.vWeights) {
            x = dSum > 0.0 ? x / dSum : 1.0 / n;
        }
        w.dSum = 1.0;
    }

    // The border vertices and all vertices sharing a triangle with them. The normals at the border
    // depend on these alone, so the search need not move the rest of the patch.
    std::set<unsigned> sBand;
    std::vector<unsigned> vTris;
    for (unsigned k = 0; k < n; ++k) {
        vTris.clear();
        fill.GetVertexTriangles(k, vTris, false);
        for (unsigned tID : vTris) {
            unsigned tv[3];
            fill.GetTriangle(tID, tv);
            sBand.insert(tv, tv + 3);
        }
    }
    const std::vector<unsigned> vBand(sBand.begin(), sBand.end());
    VFTriangleMesh saved;
    // The objective writes trial positions and normals into the flat fill. The copy restores them,
    // so the cached stage does not keep whatever the last probe left behind.
    saved.Copy(fill, false);
    region.fOffsetScale = Minimize1([&](float t) { return static_cast<float>(OffsetScaleObjective(region, vBand, t)); },
                                    0.1f, 3.0f, 1.0f, m_nOptimizeLevels);
    fill.Copy(saved, false);
    if (IsCancelRequested()) {
        return false;
    }
    region.bFlatFillValid = true;
    return true;
}

// Each border vertex predicts where the point should be, and the predictions are averaged by
// weight. The flat offset is split into a part along the border edge and a part to its left,
// scaled by s, and laid out along the X and Y axes of that vertex's frame. With ui = (0,0), the
// next vertex at (1,0), uv = (0.5,2) and s = 1.5, that is 0.75 along and 3 across.
Wm4::Vector3d SurfaceReplacer::PlaceVertex(const ReplaceRegion& region, const std::vector<Frame3f>& vFrames,
                                           const Wm4::Vector2d& uv, const VertexWeights& weights, double s)
{
    const size_t n = region.vBorder.size();
    Wm4::Vector3d p = Wm4::Vector3d::ZERO;
    for (size_t i = 0; i < n && i < weights.vWeights.size(); ++i) {
        const double G = weights.vWeights[i] / weights.dSum;
        const Wm4::Vector2d& ui = region.vFlatUVs[i];
        Wm4::Vector2d e = region.vFlatUVs[(i + 1) % n] - ui;
        const double dLen = e.Length();
        // Two border points that coincide in the layout give no direction. The zero vector makes
        // both offsets 0, so this vertex simply predicts its own position.
        e = dLen > 1e-12 ? e / dLen : Wm4::Vector2d::ZERO;
        const double du = uv.X() - ui.X(), dv = uv.Y() - ui.Y();
        const double along = (du * e.X() + dv * e.Y()) * s;
        const double across = (dv * e.X() - du * e.Y()) * s;
        const Wm4::Vector3f& O = region.vBorder[i].vPosition;
        const Wm4::Vector3f X = vFrames[i].GetAxisX(), Y = vFrames[i].GetAxisY();
        for (int j = 0; j < 3; ++j) {
            p[j] += G * (O[j] + X[j] * along + Y[j] * across);
        }
    }
    return p;
}

double SurfaceReplacer::OffsetScaleObjective(ReplaceRegion& region, const std::vector<unsigned>& vBand, float t)
{
    VFTriangleMesh& fill = region.FlatFill;
    // Uses the unrotated frames and leaves m_fScale out, so the factor found does not depend on
    // either setting and stays valid when they change.
    const double s = static_cast<double>(t) * region.fAreaRatio;
    const unsigned n = static_cast<unsigned>(region.vBorder.size());
    std::vector<Frame3f> vFrames;
    for (const BorderVertex& b : region.vBorder) {
        vFrames.push_back(b.frame);
    }
    const Wm4::Vector3f vUp = Wm4::Vector3f::UNIT_Z;
    for (unsigned vID : vBand) {
        if (vID < n) {
            // Border positions and normals are written again for every trial, because the normal
            // estimate of the trial before has overwritten the normals.
            fill.SetVertex(vID, region.vBorder[vID].vPosition);
            fill.SetNormal(vID, region.vBorder[vID].vNormal);
            continue;
        }
        const Wm4::Vector3d p = PlaceVertex(region, vFrames, region.vFlatUVs[vID], region.vWeights[vID], s);
        fill.SetVertex(vID, Wm4::Vector3f(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())));
        fill.SetNormal(vID, vUp);
    }
    MeshUtils::EstimateNormals(fill, vBand, 1, false);
    double dSum = 0.0;
    for (unsigned k = 0; k < n; ++k) {
        Wm4::Vector3f vN;
        fill.GetNormal(k, vN);
        // Adds 1 minus the cosine between the surface's normal and the patch's at each border
        // vertex: 0 means a perfectly smooth join, while four vertices off by 60 degrees give 4 *
        // 0.5 = 2. The search for the scale minimises this sum.
        dSum += 1.0 - region.vBorder[k].vNormal.Dot(vN);
    }
    return dSum;
}

// The mesh passed in must be an untouched copy of the flat fill, because the layout and weights
// are looked up by its vertex ids.
bool SurfaceReplacer::ReconstructSmoothFill(const ReplaceRegion& region, VFTriangleMesh& mesh) const
{
    const double s = static_cast<double>(region.fOffsetScale) * region.fAreaRatio * m_fScale;
    const unsigned n = static_cast<unsigned>(region.vBorder.size());
    std::vector<Frame3f> vFrames;
    const float c = std::cos(m_fBoundaryRotate), sn = std::sin(m_fBoundaryRotate);
    for (const BorderVertex& b : region.vBorder) {
        const Wm4::Vector3f X = b.frame.GetAxisX(), Y = b.frame.GetAxisY(), Z = X.Cross(Y);
        // Rotation about the frame's own X axis.
        const Wm4::Vector3f Yr = Y * c + Z * sn;
        vFrames.emplace_back(b.vPosition, X, Yr, X.Cross(Yr));
    }
    bool bFinite = true;
    const Wm4::Vector3f vUp = Wm4::Vector3f::UNIT_Z;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (vID < n) {
            const BorderVertex& b = region.vBorder[vID];
            mesh.SetVertex(vID, b.vPosition);
            mesh.SetNormal(vID, b.vNormal);
            mesh.SetVertexColor(vID, Wm4::Vector4f(b.fColor[0], b.fColor[1], b.fColor[2], b.fColor[3]));
            continue;
        }
        fcASSERT_AS(!mesh.IsBoundaryVertex(vID), "! resultMesh.IsBoundaryVertex(vID)");
        const VertexWeights& w = region.vWeights[vID];
        const Wm4::Vector3d p = PlaceVertex(region, vFrames, region.vFlatUVs[vID], w, s);
        const Wm4::Vector3f pf(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
        // Only recorded here and acted on after the loop. A single infinite or NaN position
        // rejects the whole patch before normals and remeshing could spread it.
        bFinite = bFinite && std::isfinite(pf.X()) && std::isfinite(pf.Y()) && std::isfinite(pf.Z());
        mesh.SetVertex(vID, pf);
        mesh.SetNormal(vID, vUp);
        Wm4::Vector4f col(0, 0, 0, 0);
        for (unsigned i = 0; i < n && i < w.vWeights.size(); ++i) {
            const float G = static_cast<float>(w.vWeights[i] / w.dSum);
            for (int j = 0; j < 4; ++j) {
                col[j] += G * region.vBorder[i].fColor[j];
            }
        }
        mesh.SetVertexColor(vID, col);
    }
    if (!bFinite) {
        return false;
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    // Three lightly smoothed rounds even out the edge lengths after placement. They may add and
    // remove vertices, so the weights and layout no longer match this mesh afterwards.
    return RefineFill(mesh, region.fMinEdgeLength, region.fTargetEdgeLength, 0.1f, 3, [] {},
                      [this] { return IsCancelRequested(); });
}

// Builds just the stages the type needs, in order, and reuses any that are still valid, so going
// back from a smooth to a refined patch costs nothing. The region's edge lengths must be set
// beforehand, as ApplyEdit does.
bool SurfaceReplacer::EnsureFills(ReplaceRegion& region, unsigned nROI, int nType)
{
    if (!region.bBaseFillValid) {
        BuildBaseFill(region);
        if (!region.bBaseFillValid) {
            return false;
        }
    }
    if (nType == BaseFillPatch) {
        return true;
    }
    if (!region.bRefinedFillValid && !BuildRefinedFill(region, nROI)) {
        return false;
    }
    if (nType == RefinedFillPatch || nType == ProjectedFillPatch) {
        return true;
    }
    return region.bFlatFillValid || BuildFlatFill(region);
}

bool SurfaceReplacer::StopRequested()
{
    // Turns a pending request into the lasting cancelled state. Validate looks at that state to
    // tell a stop from a fill that failed.
    if (GetCancelState() != 1 && IsCancelRequested()) {
        SetCancelled();
    }
    return GetCancelState() == 1;
}

bool SurfaceReplacer::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    ReplaceRegion& region = m_vRegions[nROI];
    if (!region.bReady || StopRequested()) {
        return false;
    }
    // At density 0.5 and an average edge length of 0.04 the target is 1.625 * 0.04 = 0.065 and the
    // minimum 0.0325. The target is handed to the remesher as the upper limit of the range.
    region.fTargetEdgeLength = EdgeLengthFactor(m_fDensity) * region.fAvgEdgeLength;
    region.fMinEdgeLength = 0.5f * region.fTargetEdgeLength;

    // A stop asked for in the progress window ends the edit between the fill
    // steps (and between the rounds of their remeshing): nothing of the fill
    // is kept that was not finished.
    int nType = m_nReplaceType;
    bool bHoles = false;
    SetRegionProgress(nROI, 0, 3, "filling");
    if (nType == FlatMinimalHoles || nType == FlatRemeshedHoles) {
        const bool bOk = FillHoles(eroi, nROI, bHoles);
        if (StopRequested() || (bHoles && !bOk)) {
            return false;
        }
        if (!bHoles) {
            // Without a hole to fill, the region itself is replaced instead, by the patch type
            // closest to the one chosen.
            nType = nType == FlatMinimalHoles ? BaseFillPatch : ProjectedFillPatch;
        }
    }
    if (!bHoles) {
        const bool bFilled = EnsureFills(region, nROI, nType);
        if (StopRequested() || !bFilled) {
            return false;
        }
        SetRegionProgress(nROI, 1, 3, "filling");
        if (nType == BaseFillPatch) {
            m_WorkMesh.Copy(region.BaseFill, false);
            // Done on the working copy, so the cached base fill stays as it was for the stages and
            // projections built on it. The refined fill has had its flips when it was built.
            FlipBorderChords(m_WorkMesh, nROI);
        } else if (nType == RefinedFillPatch || nType == ProjectedFillPatch) {
            m_WorkMesh.Copy(region.RefinedFill, false);
        } else {
            m_WorkMesh.Copy(region.FlatFill, false);
            const bool bPlaced = ReconstructSmoothFill(region, m_WorkMesh);
            if (StopRequested() || !bPlaced) {
                return false;
            }
        }
        SetRegionProgress(nROI, 2, 3, "filling");
    }
    // Fold handling applies to patches only. A mesh with filled holes still contains the region's
    // own triangles, and its ids 0 to n-1 are not the border loop.
    if (!bHoles) {
        const RimNormals rim{&region.vOutsideNormals};
        // Flips come first because they can remove a fold without moving anything; only what they
        // leave is smoothed by shifting vertices.
        UnfoldRim(m_WorkMesh, rim);
        SmoothCreases(m_WorkMesh, rim);
        // What still lies folded over the surface beside the border is
        // noted: Validate grows the region over it and fills it again.
        for (auto it = m_WorkMesh.TrianglesBegin(); it != m_WorkMesh.TrianglesEnd(); ++it) {
            unsigned tv[3];
            m_WorkMesh.GetTriangle(*it, tv);
            const Wm4::Vector3f n = m_WorkMesh.GetTriNormal(*it);
            const int k = rim.FoldedEdge(tv, n);
            if (k >= 0 && region.vOutsideTriangles[static_cast<size_t>(k)] != IMesh::InvalidID) {
                m_sFoldsFound.insert(region.vOutsideTriangles[static_cast<size_t>(k)]);
            }
            // A triangle turned over among the patch's own.
            unsigned nNbrs[3];
            m_WorkMesh.GetTriNeighbourTris(*it, nNbrs);
            int nTurned = 0;
            for (unsigned o : nNbrs) {
                nTurned += o != IMesh::InvalidID && n.Dot(m_WorkMesh.GetTriNormal(o)) < kRimFoldCos ? 1 : 0;
            }
            // One neighbour facing the other way may mean that the neighbour is the one turned
            // over. Two mark this triangle itself. No outside triangle can be named for it, so
            // only the flag is raised, which still makes Validate go another round.
            m_bPatchFolded = m_bPatchFolded || nTurned >= 2;
            // A small triangle between border corners standing across the
            // surface there and across the patch beside it (a wall over a
            // notch of the border).
            float fLeastPatchCos = 1.0f;
            for (unsigned o : nNbrs) {
                if (o != IMesh::InvalidID) {
                    fLeastPatchCos = std::min(fLeastPatchCos, n.Dot(m_WorkMesh.GetTriNormal(o)));
                }
            }
            const unsigned nBorder = static_cast<unsigned>(region.vBorder.size());
            // The least cosine being under 0.5 means that at least one neighbour in the patch is
            // more than 60 degrees off.
            if (nBorder >= 3 && tv[0] < nBorder && tv[1] < nBorder && tv[2] < nBorder && fLeastPatchCos < 0.5f) {
                float fLongest = 0.0f;
                Wm4::Vector3f vMean = Wm4::Vector3f::ZERO;
                for (int j = 0; j < 3; ++j) {
                    fLongest = std::max(fLongest, (m_WorkMesh.GetVertexRef(tv[(j + 1) % 3]) -
                                                   m_WorkMesh.GetVertexRef(tv[j])).Length());
                    vMean += region.vBorder[tv[j]].vNormal;
                }
                // Limits the test to small triangles, so a large one spanning a sharply curved
                // border is not taken for a wall. The normal must be more than about 78 degrees
                // from the mean border normal; vMean is not unit length, hence its length on the
                // right.
                if (fLongest <= 3.0f * region.fAvgEdgeLength && n.Dot(vMean) < 0.2f * vMean.Length()) {
                    bool bAny = false;
                    for (int j = 0; j < 3; ++j) {
                        const unsigned a = tv[j], b = tv[(j + 1) % 3];
                        const unsigned kEdge = b == (a + 1) % nBorder ? a : (a == (b + 1) % nBorder ? b : nBorder);
                        if (kEdge < nBorder && region.vOutsideTriangles[kEdge] != IMesh::InvalidID) {
                            m_sFoldsFound.insert(region.vOutsideTriangles[kEdge]);
                            bAny = true;
                        }
                    }
                    // If none of the sides is a border edge with a triangle outside, nothing can
                    // be named to absorb, and the flag alone asks for another round.
                    m_bPatchFolded = m_bPatchFolded || !bAny;
                }
            }
        }
    }
    if (StopRequested()) {
        return false;
    }
    MeshUtils::EstimateNormals(m_WorkMesh, 1, false);
    eroi.EditMesh.Copy(m_WorkMesh, false);
    SetRegionProgress(nROI, 3, 3, "filling");
    // A stop asked for at the region's last report is seen here, not lost:
    // nothing after it in this job asks, and a fill that folded would have
    // Validate grow the region and fill it again in a new job, behind a
    // progress window of its own whose Cancel nobody has pressed.
    if (StopRequested()) {
        return false;
    }
    if (bHoles) {
        // The filled holes were added to a copy of the region's mesh, so its old vertices still
        // stand for themselves. The new triangles already have their groups from FillHoles.
        eroi.bRenumbered = false;
        return true;
    }
    const unsigned nGroup = m_bCreateNewGroups ? region.nNewGroupID : region.nGroupID;
    for (auto it = eroi.EditMesh.TrianglesBegin(); it != eroi.EditMesh.TrianglesEnd(); ++it) {
        eroi.EditMesh.SetTriangleGroup(*it, nGroup);
    }
    eroi.bRenumbered = true;
    eroi.EditToNewMap = IDMap(IDMap::Sparse);
    eroi.EditToNewMap.Initialize(m_vROIs[nROI].ROIMesh.GetMaxVertexID(), eroi.EditMesh.GetMaxVertexID());
    for (unsigned k = 0; k < region.vLoopEditVertices.size(); ++k) {
        // Only the border survives from the old region, so only it is mapped: old ids 7, 3, 9
        // along the loop become 0, 1, 2. Interior patch vertices stay unmapped because they have
        // no counterpart in the old mesh.
        eroi.EditToNewMap.SetMapping(region.vLoopEditVertices[k], k);
    }
    return true;
}

void SurfaceReplacer::GetOutputTriangles(EditROI& eroi, unsigned /*nROI*/, std::vector<unsigned>& vTriangles)
{
    // Everything in the edited mesh is output, which after filling holes includes the region's own
    // triangles and not just the new ones.
    for (auto it = eroi.EditMesh.TrianglesBegin(); it != eroi.EditMesh.TrianglesEnd(); ++it) {
        vTriangles.push_back(*it);
    }
}

bool SurfaceReplacer::FinalizeEdit(unsigned nROI)
{
    if (!m_bHaveUVs) {
        return true;
    }
    // The patch gets UVs of its own and the surface's texture as it looked
    // there, fitted into a small square at the corner of UV space.
    EditROI& eroi = m_vEditedROIs[nROI];
    UVROI& uvroi = m_vUVROIs[nROI];
    // Dropped first, so an image from an earlier run cannot stay attached if the parameterization
    // fails below.
    uvroi.pMatImage.reset();
    if (!UVLayerMeshUtils::ComputeLayerUVs(uvroi.UVEditMesh, eroi.EditMesh, 0, 0)) {
        // A patch that cannot be flattened leaves its region as it was.
        DebugPrintf("[SurfaceReplacer::FinalizeEdit] region %u could not be parameterized\n", nROI);
        eroi.bEdited = false;
        return false;
    }
    uvroi.UVEditMesh.SetBaseMesh(&eroi.EditMesh);
    MaterialUtils::TransferPatchTexture(*m_pSurface, eroi.EditMesh, uvroi.UVEditMesh, uvroi.pMatImage);
    if (UVLayerMeshUtils::NormalizeToUnitSquare(uvroi.UVEditMesh)) {
        const Wm4::AxisAlignedBox3f box = uvroi.UVEditMesh.GetBounds();
        const float fExtent = std::max(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1]);
        // Only shrinks, never enlarges. With a limit of 0.25 and an extent of 1, all UVs are
        // multiplied by 0.25; both axes use the same factor, so the layout keeps its proportions.
        if (fExtent > m_fMaxUVPatchSize) {
            const float fScale = m_fMaxUVPatchSize / fExtent;
            for (auto it = uvroi.UVEditMesh.VerticesBegin(); it != uvroi.UVEditMesh.VerticesEnd(); ++it) {
                uvroi.UVEditMesh.GetVertexRef(*it) *= fScale;
            }
        }
    }
    uvroi.bUVRenumbered = true;
    // Left without mappings: the patch's UV vertices are all new, and none of them stands for a UV
    // vertex the region had before.
    uvroi.UVEditToNewMap = IDMap(IDMap::Sparse);
    return true;
}

}  // namespace xgm
