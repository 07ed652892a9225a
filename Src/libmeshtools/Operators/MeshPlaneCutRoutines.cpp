#include "Operators/MeshPlaneCutRoutines.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "geometry/Polygon2.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "Core/MeshToolsAssert.h"

namespace xgm {

static_assert(sizeof(GroupSide) == 8, "a target-group entry is two 32-bit ints");

namespace {

// ---- loop nesting ----------------------------------------------------------------

// Containment of loop i in loop j, tested at most once per ordered pair.
class LoopContainment
{
public:
    explicit LoopContainment(const std::vector<std::vector<Wm4::Vector2d>>& vLoops)
        : m_vLoops(vLoops), m_nCount(vLoops.size()), m_vInside(m_nCount * m_nCount, NotTested)
    {
        m_vPolygons.reserve(m_nCount);
        for (const std::vector<Wm4::Vector2d>& vLoop : vLoops) {
            m_vPolygons.emplace_back(vLoop);
        }
    }

    enum State : int
    {
        NotTested = -1,
        Outside = 0,
        Inside = 1
    };

    State Get(size_t i, size_t j) const { return static_cast<State>(m_vInside[i * m_nCount + j]); }
    void Set(size_t i, size_t j, bool bInside) { m_vInside[i * m_nCount + j] = bInside ? Inside : Outside; }

    // Tests the pair now and stores the answer.
    bool Test(size_t i, size_t j)
    {
        const bool bInside = AllInside(i, j);
        Set(i, j, bInside);
        return bInside;
    }

    bool HasPoints(size_t i) const { return !m_vLoops[i].empty(); }

private:
    // Every point of loop i inside loop j. A loop without points is inside
    // every loop; a loop without edges contains nothing.
    bool AllInside(size_t i, size_t j) const
    {
        if (m_vLoops[i].empty()) {
            return true;
        }
        if (m_vLoops[j].empty()) {
            return false;
        }
        for (const Wm4::Vector2d& p : m_vLoops[i]) {
            if (!m_vPolygons[j].Contains(p)) {
                return false;
            }
        }
        return true;
    }

    const std::vector<std::vector<Wm4::Vector2d>>& m_vLoops;
    size_t m_nCount;
    std::vector<int> m_vInside;
    std::vector<Polygon2d> m_vPolygons;
};

// Loops that lie inside no other loop: each starts a set of its own.
void FindOuterLoops(LoopContainment& containment, size_t nLoops, std::vector<bool>& vPlaced,
                    std::vector<NestedLoopSet>& vNewSets)
{
    for (size_t i = 0; i < nLoops; ++i) {
        bool bContained = false;
        for (size_t j = 0; j < nLoops && !bContained; ++j) {
            if (j != i) {
                bContained = containment.Test(i, j);
            }
        }
        if (!bContained) {
            NestedLoopSet set;
            set.vLayers.push_back({static_cast<int>(i)});
            set.mLoopDepth[static_cast<int>(i)] = 0;
            vNewSets.push_back(set);
            vPlaced[i] = true;
        }
    }
}

// Each remaining loop joins the first set whose outer loop contains it; with
// a single set every remaining loop joins it untested.
void AssignInnerLoops(LoopContainment& containment, size_t nLoops, std::vector<bool>& vPlaced,
                      std::vector<NestedLoopSet>& vNewSets)
{
    if (vNewSets.size() == 1) {
        for (size_t j = 0; j < nLoops; ++j) {
            if (!vPlaced[j]) {
                vNewSets[0].vLoops.push_back(static_cast<int>(j));
                vPlaced[j] = true;
            }
        }
        return;
    }
    for (NestedLoopSet& set : vNewSets) {
        const size_t nOuter = static_cast<size_t>(set.vLayers[0][0]);
        for (size_t j = 0; j < nLoops; ++j) {
            if (vPlaced[j]) {
                continue;
            }
            const LoopContainment::State state = containment.Get(j, nOuter);
            if (state == LoopContainment::Outside) {
                continue;
            }
            if (state == LoopContainment::NotTested && containment.HasPoints(j) && !containment.Test(j, nOuter)) {
                continue;
            }
            containment.Set(j, nOuter, true);
            set.vLoops.push_back(static_cast<int>(j));
            vPlaced[j] = true;
        }
    }
}

// Peels the set's inner loops into layers: each layer takes the loops that no
// other remaining loop contains. Loops that all contain one another leave
// nothing to take; they form the last layer together.
void BuildLayers(LoopContainment& containment, NestedLoopSet& set)
{
    std::vector<int> vRemaining = set.vLoops;
    set.vLoops.push_back(set.vLayers[0][0]);
    while (!vRemaining.empty()) {
        std::vector<int> vLayer;
        for (int u : vRemaining) {
            bool bContained = false;
            for (int v : vRemaining) {
                if (v == u) {
                    continue;
                }
                const size_t iu = static_cast<size_t>(u);
                const size_t iv = static_cast<size_t>(v);
                if (containment.Get(iu, iv) == LoopContainment::Inside || containment.Test(iu, iv)) {
                    bContained = true;
                    break;
                }
            }
            if (!bContained) {
                vLayer.push_back(u);
            }
        }
        if (vLayer.empty()) {
            vLayer = vRemaining;
        }
        const int nDepth = static_cast<int>(set.vLayers.size());
        for (int u : vLayer) {
            set.mLoopDepth[u] = nDepth;
        }
        vRemaining.erase(std::remove_if(vRemaining.begin(), vRemaining.end(),
                                        [&](int u) { return set.mLoopDepth.count(u) != 0; }),
                         vRemaining.end());
        set.vLayers.push_back(vLayer);
    }
}

// ---- edge flips --------------------------------------------------------------------

bool IsCutVertex(const std::vector<unsigned>& vCutVertices, unsigned vID)
{
    return std::binary_search(vCutVertices.begin(), vCutVertices.end(), vID);
}

bool IsUnitNormal(const Wm4::Vector3f& n)
{
    return std::fabs(n.SquaredLength() - 1.0f) < 1e-4f;
}

// The vertex the flip would join to the cut must not lie nearer the plane
// than vB does.
bool PassesPlaneRule(const CutPlane& plane, const std::vector<unsigned>& vCutVertices, const unsigned nOpposite[2],
                     const Wm4::Vector3f& b, const Wm4::Vector3f& p1, const Wm4::Vector3f& p2)
{
    const Wm4::Vector3f* pJoined = nullptr;
    if (IsCutVertex(vCutVertices, nOpposite[0])) {
        pJoined = &p2;
    } else if (IsCutVertex(vCutVertices, nOpposite[1])) {
        pJoined = &p1;
    }
    if (pJoined == nullptr) {
        return true;
    }
    const float fDistB = std::fabs(plane.vNormal.Dot(b) - plane.fConstant);
    const float fDistJoined = std::fabs(plane.vNormal.Dot(*pJoined) - plane.fConstant);
    return fDistB <= fDistJoined;
}

// The two new triangles must not be worse on average than the two old ones.
bool PassesShapeRule(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& p1,
                     const Wm4::Vector3f& p2)
{
    const float q1 = TriangleAspectRatio(a, b, p1);
    const float q2 = TriangleAspectRatio(a, b, p2);
    const float q3 = TriangleAspectRatio(a, p1, p2);
    const float q4 = TriangleAspectRatio(b, p1, p2);
    if (!std::isfinite(q3) || !std::isfinite(q4)) {
        return false;
    }
    if (std::isfinite(q1) && std::isfinite(q2) && (q3 + q4) * 0.5f > (q1 + q2) * 0.5f) {
        return false;
    }
    return true;
}

// The new triangles must face nearly the way the old ones do. Skipped when an
// old triangle is degenerate.
bool PassesNormalRule(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& p1,
                      const Wm4::Vector3f& p2)
{
    const float fMinDot = 0.85f;
    const Wm4::Vector3f n1 = TriangleNormal(a, b, p1);
    const Wm4::Vector3f n2 = TriangleNormal(b, a, p2);
    if (!IsUnitNormal(n1) || !IsUnitNormal(n2)) {
        return true;
    }
    const Wm4::Vector3f n3 = TriangleNormal(a, p2, p1);
    const Wm4::Vector3f n4 = TriangleNormal(b, p1, p2);
    if (!IsUnitNormal(n3) || !IsUnitNormal(n4)) {
        return false;
    }
    return n3.Dot(n1) >= fMinDot && n3.Dot(n2) >= fMinDot && n4.Dot(n1) >= fMinDot && n4.Dot(n2) >= fMinDot;
}

// The flip must not take the surface off a crease. The two triangles beside
// the edge and the two that would replace them bound one tetrahedron, and the
// flip moves the surface across it. Where the pair is flat (one opposite
// vertex within dFlatTolerance x the edge's length of the other triangle's
// plane) it moves nothing. Otherwise the two triangles must meet at no more
// than the crease angle, 4.5 degrees: the line between the facets of a CAD
// model, which are the model and must stay where they are (a 64-sided
// cylinder's meet at 5.6 degrees, a 16-sided one's at 22.5), and the
// neighbours of a dense or scanned curved surface, which only sample it (a
// 20k-triangle sphere's at 3.6 degrees at most, a 200k one's at about 1).
// There a flip moves the surface by about as much as the mesh's own chords
// lie off the curve. 4.5 degrees lies about as far, by ratio, from the two.
bool PassesCreaseRule(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& p1,
                      const Wm4::Vector3f& p2)
{
    const double dFlatTolerance = 1e-5;
    const double dCosCreaseAngle = std::cos(4.5 * M_PI / 180.0);
    const Wm4::Vector3d vA(a.X(), a.Y(), a.Z());
    const Wm4::Vector3d vEdge = Wm4::Vector3d(b.X(), b.Y(), b.Z()) - vA;
    const Wm4::Vector3d v1 = Wm4::Vector3d(p1.X(), p1.Y(), p1.Z()) - vA;
    const Wm4::Vector3d v2 = Wm4::Vector3d(p2.X(), p2.Y(), p2.Z()) - vA;
    const Wm4::Vector3d c1 = vEdge.Cross(v1), c2 = vEdge.Cross(v2);
    // Six times the tetrahedron's volume over twice a triangle's area is the
    // height of the other opposite vertex over that triangle's plane.
    const double dSixVolume = std::fabs(c1.Dot(v2));
    const double dTwiceArea1 = c1.Length(), dTwiceArea2 = c2.Length();
    if (dSixVolume <= dFlatTolerance * vEdge.Length() * std::max(dTwiceArea1, dTwiceArea2)) {
        return true;
    }
    if (dTwiceArea1 <= 0.0 || dTwiceArea2 <= 0.0) {
        return false;
    }
    // The triangles (a, b, p1) and (b, a, p2) face the same way when c1 and
    // -c2 do.
    return -c1.Dot(c2) >= dCosCreaseAngle * dTwiceArea1 * dTwiceArea2;
}

}  // namespace

void FindNestedLoops(const std::vector<std::vector<Wm4::Vector2d>>& vLoops, std::vector<NestedLoopSet>& vSets)
{
    const size_t nLoops = vLoops.size();
    LoopContainment containment(vLoops);
    std::vector<bool> vPlaced(nLoops, false);
    std::vector<NestedLoopSet> vNewSets;

    FindOuterLoops(containment, nLoops, vPlaced, vNewSets);
    AssignInnerLoops(containment, nLoops, vPlaced, vNewSets);
    for (NestedLoopSet& set : vNewSets) {
        BuildLayers(containment, set);
    }
    vSets.insert(vSets.end(), vNewSets.begin(), vNewSets.end());
}

void RemapGroupsBehindPlane(const VFTriangleMesh& mesh, const Frame3f& planeFrame, const IDMap& groupMap,
                            const std::shared_ptr<FaceGroupChange>& pChange, std::vector<GroupSide>& vTargetGroups)
{
    const Wm4::Vector3d vOrigin(planeFrame.GetOrigin().X(), planeFrame.GetOrigin().Y(), planeFrame.GetOrigin().Z());
    const Wm4::Vector3f vZf = planeFrame.GetZAxis();
    const Wm4::Vector3d vZ(vZf.X(), vZf.Y(), vZf.Z());
    std::set<unsigned> sTargets;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        Wm4::Vector3d vTri[3];
        mesh.GetTriVertices(tID, vTri);
        const Wm4::Vector3d vCentroid = (vTri[0] + vTri[1] + vTri[2]) / 3.0;
        if ((vCentroid - vOrigin).Dot(vZ) > 0.0) {
            continue;
        }
        const unsigned nGroup = mesh.GetTriangleGroup(tID);
        const unsigned nNewGroup = groupMap.GetNew(nGroup);
        if (nNewGroup == IDMap::InvalidID) {
            continue;
        }
        if (pChange) {
            pChange->AddTriangle(mesh, tID, static_cast<int>(nGroup), static_cast<int>(nNewGroup));
        }
        sTargets.insert(nNewGroup);
    }
    for (unsigned nGroup : sTargets) {
        vTargetGroups.push_back(GroupSide{static_cast<int>(nGroup), 0});
    }
}

bool TryFlipCutEdge(VFTriangleMesh& mesh, UVLayerMesh* pUVLayer, const CutPlane& plane,
                    const std::vector<unsigned>& vCutVertices, unsigned vA, unsigned vB)
{
    if (IsCutVertex(vCutVertices, vB)) {
        return false;
    }
    const unsigned eID = mesh.FindEdge(vA, vB);
    if (eID == IDMap::InvalidID || mesh.IsNonManifold(eID)) {
        return false;
    }
    unsigned nOpposite[2];
    mesh.GetEdgeOpposingVertices(eID, nOpposite);
    if (nOpposite[0] == IDMap::InvalidID || nOpposite[1] == IDMap::InvalidID) {
        return false;
    }

    Wm4::Vector3f a, b, p1, p2;
    mesh.GetVertex(vA, a);
    mesh.GetVertex(vB, b);
    mesh.GetVertex(nOpposite[0], p1);
    mesh.GetVertex(nOpposite[1], p2);
    if (!PassesPlaneRule(plane, vCutVertices, nOpposite, b, p1, p2) || !PassesShapeRule(a, b, p1, p2) ||
        !PassesNormalRule(a, b, p1, p2) || !PassesCreaseRule(a, b, p1, p2)) {
        return false;
    }

    VFTriangleMesh::EdgeNbrhood nbrhood;
    if (!mesh.GetEdgeNbrhood(eID, nbrhood)) {
        return false;
    }
    if (pUVLayer != nullptr) {
        unsigned uvA, uvB;
        if (!pUVLayer->FindSharedEdge(nbrhood.tEdge[0], nbrhood.tEdge[1], uvA, uvB)) {
            return true;
        }
    }
    if (!mesh.FlipEdge(eID, &nbrhood)) {
        return false;
    }
    if (pUVLayer != nullptr) {
        const bool bUVOK = pUVLayer->FlipEdge(nbrhood);
        fcASSERT(bUVOK);
    }
    return true;
}

}  // namespace xgm
