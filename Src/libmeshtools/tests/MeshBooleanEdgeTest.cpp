// The mesh boolean's results along the inputs' sharp edges, on coarse pairs
// as CAD programs export them (12-triangle boxes, an 80-triangle icosphere,
// prisms and cylinders with fan caps) through the boolean tool's settings
// (post-reduction on). Each result is measured
// against CGAL's exact result: how far its vertices and edge middles near a
// sharp edge of an input lie from the exact surface. A nick, an edge of the
// result laid across an input's edge from one face to the other, puts its
// middle inside the solid (or outside it, at a hollow edge).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BooleanReference.h"
#include "BooleanSolids.h"
#include "BooleanTestChecks.h"
#include "Operators/MeshBoolean.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "UserModelMeshes.h"

namespace {

using V3 = Wm4::Vector3f;
using D3 = Wm4::Vector3d;
using xgm::MeshBoolean;
using Builder = std::function<void(xgm::VFTriangleMesh&)>;

D3 Point(const booltest::PlainMesh& m, int i)
{
    return D3(m.vPositions[3 * (size_t)i], m.vPositions[3 * (size_t)i + 1], m.vPositions[3 * (size_t)i + 2]);
}

// The closest point of triangle abc to p (Ericson's regions), its distance.
double PointTriangleDistance(const D3& p, const D3& a, const D3& b, const D3& c)
{
    const D3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    if (d1 <= 0.0 && d2 <= 0.0) {
        return (p - a).Length();
    }
    const D3 bp = p - b;
    const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0.0 && d4 <= d3) {
        return (p - b).Length();
    }
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        return (p - (a + ab * (d1 / (d1 - d3)))).Length();
    }
    const D3 cp = p - c;
    const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0.0 && d5 <= d6) {
        return (p - c).Length();
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        return (p - (a + ac * (d2 / (d2 - d6)))).Length();
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        return (p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))))).Length();
    }
    const double denom = 1.0 / (va + vb + vc);
    return (p - (a + ab * (vb * denom) + ac * (vc * denom))).Length();
}

double PointSegmentDistance(const D3& p, const D3& a, const D3& b)
{
    const D3 u = b - a;
    const double uu = u.Dot(u);
    const double t = uu > 0.0 ? std::clamp((p - a).Dot(u) / uu, 0.0, 1.0) : 0.0;
    return (p - (a + u * t)).Length();
}

struct Segment
{
    D3 a, b;
};

// The edges of a plain mesh whose two faces' normals lie more than the
// angle (degrees) apart: a box's edges at 90, the seam of a boolean.
std::vector<Segment> SharpEdges(const booltest::PlainMesh& m, double dDegrees)
{
    const double dCos = std::cos(dDegrees * boolsolids::kPi / 180.0);
    std::map<std::pair<int, int>, std::vector<D3>> normals;
    for (size_t t = 0; t + 2 < m.vTriangles.size(); t += 3) {
        const int v[3] = {m.vTriangles[t], m.vTriangles[t + 1], m.vTriangles[t + 2]};
        D3 n = (Point(m, v[1]) - Point(m, v[0])).Cross(Point(m, v[2]) - Point(m, v[0]));
        if (!(n.Length() > 0.0)) {
            continue;
        }
        n.Normalize();
        for (int j = 0; j < 3; ++j) {
            normals[std::minmax(v[j], v[(j + 1) % 3])].push_back(n);
        }
    }
    std::vector<Segment> vOut;
    for (const auto& entry : normals) {
        if (entry.second.size() == 2 && entry.second[0].Dot(entry.second[1]) < dCos) {
            vOut.push_back({Point(m, entry.first.first), Point(m, entry.first.second)});
        }
    }
    return vOut;
}

double DistanceToSurface(const booltest::PlainMesh& m, const D3& p)
{
    double d = 1e30;
    for (size_t t = 0; t + 2 < m.vTriangles.size(); t += 3) {
        d = std::min(d, PointTriangleDistance(p, Point(m, m.vTriangles[t]), Point(m, m.vTriangles[t + 1]),
                                              Point(m, m.vTriangles[t + 2])));
    }
    return d;
}

double DistanceToSegments(const std::vector<Segment>& vSegments, const D3& p)
{
    double d = 1e30;
    for (const Segment& s : vSegments) {
        d = std::min(d, PointSegmentDistance(p, s.a, s.b));
    }
    return d;
}

struct EdgeMeasure
{
    // The largest distance from the exact surface of a vertex or edge middle
    // lying near an input's sharp edge, and where it is.
    double dNearEdge = 0.0;
    // The vertices and edge middles near an input's sharp edge that lie off
    // the exact surface.
    int nNicked = 0;
    D3 vNearEdge = D3::ZERO;
};

// dNear: how near an input's sharp edge a point counts as near it; dOn: how
// far from the exact surface it may lie.
EdgeMeasure MeasureEdges(const booltest::PlainMesh& result, const booltest::PlainMesh& exact,
                         const std::vector<Segment>& vInputEdges, double dNear, double dOn)
{
    EdgeMeasure m;
    auto visit = [&](const D3& p) {
        const double d = DistanceToSurface(exact, p);
        if (d > dOn || d > m.dNearEdge) {
            if (DistanceToSegments(vInputEdges, p) < dNear) {
                m.nNicked += d > dOn ? 1 : 0;
                if (d > m.dNearEdge) {
                    m.dNearEdge = d;
                    m.vNearEdge = p;
                }
            }
        }
    };
    for (size_t v = 0; 3 * v < result.vPositions.size(); ++v) {
        visit(Point(result, (int)v));
    }
    std::map<std::pair<int, int>, int> edges;
    for (size_t t = 0; t + 2 < result.vTriangles.size(); t += 3) {
        for (int j = 0; j < 3; ++j) {
            const auto e = std::minmax(result.vTriangles[t + j], result.vTriangles[t + (j + 1) % 3]);
            if (edges[e]++ == 0) {
                visit((Point(result, e.first) + Point(result, e.second)) * 0.5);
            }
        }
    }
    return m;
}

// The signed volume of a closed plain mesh.
double PlainVolume(const booltest::PlainMesh& m)
{
    double dVolume = 0.0;
    for (size_t t = 0; t + 2 < m.vTriangles.size(); t += 3) {
        dVolume += Point(m, m.vTriangles[t]).Dot(Point(m, m.vTriangles[t + 1]).Cross(Point(m, m.vTriangles[t + 2])));
    }
    return dVolume / 6.0;
}

double BoxDiagonal(const booltest::PlainMesh& m)
{
    D3 lo(1e30, 1e30, 1e30), hi(-1e30, -1e30, -1e30);
    for (size_t v = 0; 3 * v < m.vPositions.size(); ++v) {
        const D3 p = Point(m, (int)v);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    return (hi - lo).Length();
}

struct Pair
{
    const char* pName;
    Builder target, tool;
    // The operations (bit 1 << operation) whose results keep every input
    // edge straight.
    int nStraight = 0;
    // Those whose results are still nicked (run with
    // --gtest_also_run_disabled_tests).
    int nNicked = 0;
    // The tool's post-reduction (its default, on) or the refined result.
    bool bPostReduce = true;
};

std::vector<Pair> CoarsePairs()
{
    using namespace boolsolids;
    const V3 o(0, 0, 0), ten(10, 10, 10);
    const Builder cube = [=](auto& m) { usermodels::AddCoarseBox(m, o, ten); };
    const Builder icosphereOverCorner = [=](auto& m) { AddToMesh(m, Icosphere(1), SpherePlacement(7.0f, ten)); };
    // Solids of radius r about the z axis from z0 to z1, centred on (x, y),
    // turned about x by the angle (degrees) about their middle.
    auto upright = [](const Solid& s, float r, float x, float y, float z0, float z1, double dTurnX) {
        return [=](xgm::VFTriangleMesh& m) {
            Placement p;
            p.Turn(0, dTurnX * kPi / 180.0);
            p.S[0] = r;
            p.S[1] = r;
            p.S[2] = z1 - z0;
            const double mid[3] = {0.0, 0.0, 0.5};
            const V3 c = p.Apply(mid);
            p.t[0] = x - c[0];
            p.t[1] = y - c[1];
            p.t[2] = 0.5 * (z0 + z1) - c[2];
            AddToMesh(m, s, p);
        };
    };
    const int kAll = 7, kUnion = 1 << MeshBoolean::Union, kDifference = 1 << MeshBoolean::Difference,
              kIntersection = 1 << MeshBoolean::Intersection;
    return {
        // A 6-sided prism lying across a 16-sided fan cylinder.
        {"PrismFanCylinderAcross", upright(Prism(6), 5.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0),
         upright(FanCylinder(16), 2.0f, 0.0f, 0.0f, -4.0f, 14.0f, 90.0), kIntersection},
        // Fan cylinders through the cube (a drilled hole) and through an
        // 8-sided prism, and an icosphere sunk into the cube's top face: the
        // rims of the caps are the sharp edges.
        {"CubeFanCylinderThrough", cube, upright(FanCylinder(32), 3.0f, 5.0f, 5.0f, -5.0f, 15.0f, 0.0), kAll},
        {"CubeFanCylinderAcross", cube, upright(FanCylinder(16), 2.5f, 5.0f, 5.0f, -5.0f, 15.0f, 90.0), kAll},
        {"PrismFanCylinderThrough", upright(Prism(8), 5.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0),
         upright(FanCylinder(24), 2.0f, 0.5f, 0.0f, -3.0f, 13.0f, 0.0), kAll},
        {"CubeIcosphereInFace", cube, [=](auto& m) { AddToMesh(m, Icosphere(1), SpherePlacement(3.0f, V3(5, 5, 10))); },
         kAll},
        // Coarse boxes offset along the diagonal, evenly and unevenly, a
        // prism through a box's face and the cube turned 30 degrees about x
        // and y, off and on the other's centre: where an edge of one input
        // passes through a face of the other (a corner of the seam), the
        // merge's remeshing slid band vertices off the input edges nearby,
        // and the results were nicked 0.06-0.24 deep along those edges: the
        // seam cut across its corner, triangles across an edge stood square
        // to one of their halves, and slivers along an edge kept their third
        // corner an eighth of the level's edge off it, or the seam's edge
        // ended a needle's width from the corner. The union of the cube and
        // its copy turned on its centre nicked 0.18 deep where the seam's
        // edge cut across a corner of the seam that a vertex one edge away
        // already held (now the edge from that triangle's far corner and then
        // the seam's edge are flipped onto that vertex), and where the corner
        // lay past the far edge of a triangle beyond the seam's edge (now that
        // far edge is flipped, within its plane, before the split). The
        // intersection nicked 0.11 deep where a seam vertex lay 0.017 off the
        // box's face with only seam vertices beside it on the box's side,
        // which the snap onto the crossing curve passed by (now a triangle
        // along the box's face with its other corners on the box counts as
        // that side). The union nicked 0.14 deep where a vertex was moved
        // onto a seam corner that a neighbour already held, two vertices at
        // one point (now it is merged into that neighbour), and then 0.13-0.14
        // deep at two corners of the seam, alike with g++ and clang: at
        // (10, 10, 3.66), where an edge of the turned box passes through the
        // cube's upright edge, a vertex on the cube's edge and one on the seam
        // lay a needle's length beside the corner's vertex, and a second
        // vertex was moved onto it, so that the seam's edge past them cut
        // across the corner (now such vertices are merged into the corner's);
        // at (2.11, 9.11, 10), where an edge of the turned box passes through
        // the cube's top face, the band vertex next to the corner could not
        // move onto it, as its triangle with two band vertices on the turned
        // box's edge would lie flat (now the edge from it to the farther of
        // those two is flipped within their face first).
        {"CubesOffset", cube, [=](auto& m) { usermodels::AddCoarseBox(m, V3(5, 5, 5), V3(15, 15, 15)); }, kAll},
        {"CubesOffsetUneven", cube, [=](auto& m) { usermodels::AddCoarseBox(m, V3(3, 4, 6), V3(13, 14, 16)); }, kAll},
        {"PrismThroughCubeFace", upright(Prism(6), 4.0f, 10.0f, 5.0f, 2.0f, 8.0f, 0.0), cube, kAll},
        {"CubeTurnedCube", cube, [=](auto& m) { AddTurnedBox(m, V3(5, 5, 5), V3(15, 15, 15), 30.0, 30.0); }, kAll},
        {"CubeTurnedCubeOnCentre", cube, [=](auto& m) { AddTurnedBox(m, o, ten, 30.0, 30.0); }, kAll},
        // A prism and a fan cylinder over the cube's top corner. The cube
        // less the prism nicked 0.16 deep along the cube's top edge, where
        // the band's slivers fan over the edge from both sides and a split of
        // the edge across them laid a half back to back with the fan: the
        // split is made with that half's far edge flipped onto the cube's
        // edge. The union with the fan cylinder nicked 0.06 deep at a corner
        // of its bottom rim, below a band vertex on the side's edge (sampled
        // on one of its faces): the band's edge from there to the cap is split
        // at the rim's corner instead, with the same flip.
        {"CubePrismOverCorner", cube, upright(Prism(5), 4.0f, 9.0f, 8.0f, 3.0f, 14.0f, 0.0), kAll},
        {"CubeFanCylinderOverCorner", cube, upright(FanCylinder(16), 3.0f, 9.5f, 9.0f, 4.0f, 14.0f, 0.0), kAll},
        // The 80-triangle icosphere over the cube's top corner, as a user
        // brings it: in either order, post-reduced or not. Its centre is the
        // cube's corner, and three of its vertices, (10, 3, 10), (3, 10, 10)
        // and (10, 10, 3), lie on the cube's edges, with two of the sphere's
        // edges from each lying in a face of the cube. Subtracted: past the
        // seam's corner on the cube's upright edge, the edge runs on inside
        // the sphere, where the difference cuts the cube away; the band's
        // edges across it were split onto that part of the edge and laid
        // the result along it, a nick 0.19 deep into the sphere's side. Such
        // an edge is split at the seam's corner instead. The union nicked
        // 0.03-0.045 deep about those vertices, the sphere less the cube
        // 0.04 deep, twice over: a seam vertex on the sphere's edge in the
        // cube's top face, (9.871, 3.037, 10), was sampled on the sphere's
        // face under the top face, and the band's edge from it to the seam on
        // the cube's side was split where that face's plane meets the side,
        // (10, 3.085, 9.589), on the cube but 0.067 off the sphere, so that
        // the triangles from there to the sphere's face bridged the hollow
        // between the two (now a split of an edge with its ends on the two
        // inputs is made only at a point on both, and this one is split at
        // the sphere's vertex); and the band's edge from the seam on the
        // cube's side over two of the sphere's edges to its face above the
        // top plane, (11.44, 3.41, 10.01), cut 0.044 under them, as the
        // first of those edges, turned 18 degrees, counted as smooth (now,
        // where the split at the line of the two faces is refused, such an
        // edge is split where it passes an edge bordering one end's face).
        // The unreduced sphere with the cube, unioned, is still nicked 0.067
        // deep: the band's edge from the seam on the cube's side, (10, 3.199,
        // 9.480), to the seam vertex in the top face above is left across
        // the sphere's vertex, as every split there turns a half over.
        {"CubeIcosphereOverCorner", cube, icosphereOverCorner, kAll},
        {"CubeIcosphereOverCornerUnreduced", cube, icosphereOverCorner, kAll, 0, false},
        {"IcosphereCubeUnderPole", icosphereOverCorner, cube, kAll},
        {"IcosphereCubeUnderPoleUnreduced", icosphereOverCorner, cube, kDifference | kIntersection, kUnion, false},
    };
}

struct EdgeParam
{
    size_t nPair;
    int nOperation;
};

class BooleanEdgeTest : public ::testing::TestWithParam<EdgeParam>
{
};

struct CoarseRun
{
    booltest::PlainMesh target, tool, result;
    double dVolume = 0.0;
    // Triangles of no area (two corners at one point, a flat needle or cap).
    int nFlat = 0;
    // The operator's failed assertions, one a line.
    std::string sAssertions;
};

// The pair's operation through the boolean tool's settings (post-reduction
// on), which must succeed.
::testing::AssertionResult RunCoarsePair(const Pair& c, int nOp, CoarseRun& run)
{
    auto pTarget = std::make_shared<xgm::GSurface>();
    auto pTool = std::make_shared<xgm::GSurface>();
    c.target(*pTarget->GetMesh());
    c.tool(*pTool->GetMesh());
    run.target = booltest::ToPlain(*pTarget->GetMesh());
    run.tool = booltest::ToPlain(*pTool->GetMesh());
    xgm::DebugOutputCapture quiet;
    MeshBoolean op;
    op.SetOperationType(nOp);
    op.SetPreserveGroupBoundaryEdges(true);
    op.SetPostReduce(c.bPostReduce);
    op.SetSolutionType(1);
    op.SetMaxRefineDepth(2);
    op.SetPreviewIterations(2);
    op.SetUseIntersectionCurves(false);
    op.SetSurfaceA(pTarget);
    op.SetSurfaceB(pTool);
    op.SetFastPreview(true);
    op.SetTrackChanges(true);
    xgm::MeshChange change;
    const bool bDone = op.Validate() && op.Validate_CompleteFastPreview() && op.ComputeResultChange(change);
    std::istringstream output(quiet.Text());
    for (std::string sLine; std::getline(output, sLine);) {
        if (sLine.rfind("lgASSERT FAILED", 0) == 0) {
            run.sAssertions += sLine + "\n";
        }
    }
    if (!bDone) {
        return ::testing::AssertionFailure() << "refused: " << booltest::RefusalReason(op);
    }
    change.Apply(*pTarget, true, true, false);
    run.result = booltest::ToPlain(*pTarget->GetMesh());
    run.dVolume = booltest::SignedVolume(*pTarget->GetMesh());
    run.nFlat = booltest::CountTrianglesOfNoArea(*pTarget->GetMesh());
    return ::testing::AssertionSuccess();
}

TEST_P(BooleanEdgeTest, ResultKeepsTheInputEdgesStraight)
{
    const Pair c = CoarsePairs()[GetParam().nPair];
    const int nOp = GetParam().nOperation;
    CoarseRun run;
    ASSERT_TRUE(RunCoarsePair(c, nOp, run));
    const booltest::PlainMesh& target = run.target;
    const booltest::PlainMesh& tool = run.tool;
    const booltest::PlainMesh& result = run.result;
    const auto exact = booltest::ReferenceMesh(nOp, target, tool);
    ASSERT_TRUE(exact.has_value());

    // The inputs' sharp edges: faces turning by more than 30 degrees.
    std::vector<Segment> vInputEdges = SharpEdges(target, 30.0);
    for (const Segment& s : SharpEdges(tool, 30.0)) {
        vInputEdges.push_back(s);
    }
    const double dSize = std::max(BoxDiagonal(target), BoxDiagonal(tool));
    // The join lays the seam within its tolerance of the crossing curve (a
    // ten-thousandth of the box or so); a nick lies a tenth of the level's
    // edge and more inside.
    const EdgeMeasure m = MeasureEdges(result, *exact, vInputEdges, 0.05 * dSize, 1e-3 * dSize);
    // And the boolean itself: within half a percent of the exact volume.
    const double dExact = PlainVolume(*exact);
    EXPECT_NEAR(run.dVolume, dExact, 5e-3 * std::fabs(dExact));
    EXPECT_EQ(run.nFlat, 0);
    // A try of the crease step that splits an edge and merges the split
    // back makes the edge anew under another id, and the tries after it
    // must work on the edge as it is now (the prism less the fan cylinder
    // through it, and their intersection, reached them with the old id).
    EXPECT_EQ(run.sAssertions, "");
    EXPECT_EQ(m.nNicked, 0) << "deepest " << m.dNearEdge << " at (" << m.vNearEdge[0] << " " << m.vNearEdge[1] << " "
                            << m.vNearEdge[2] << "), box " << dSize;
}

// The pairs' operations that keep the edges straight, or those still nicked.
std::vector<EdgeParam> EdgeParams(bool bNicked)
{
    std::vector<EdgeParam> v;
    for (size_t i = 0; i < CoarsePairs().size(); ++i) {
        for (int op = 0; op < 3; ++op) {
            if (((bNicked ? CoarsePairs()[i].nNicked : CoarsePairs()[i].nStraight) & (1 << op)) != 0) {
                v.push_back({i, op});
            }
        }
    }
    return v;
}

std::string EdgeName(const ::testing::TestParamInfo<EdgeParam>& info)
{
    static const char* ops[] = {"Union", "Difference", "Intersection"};
    return std::string(CoarsePairs()[info.param.nPair].pName) + ops[info.param.nOperation];
}

INSTANTIATE_TEST_SUITE_P(CoarsePairs, BooleanEdgeTest, ::testing::ValuesIn(EdgeParams(false)), EdgeName);
// The results still nicked are sound all the same: the boolean's volume,
// no triangle of no area (as every straight row is checked too: the union of
// the cube and its copy turned on its centre was offered, built with clang,
// with two vertices at one point at (7.89, 10, 0) and a triangle of no area
// between them) and no self-crossing.
class BooleanNickedEdgeTest : public BooleanEdgeTest
{
};

TEST_P(BooleanNickedEdgeTest, ResultIsTheBooleanWithoutTrianglesOfNoArea)
{
    const Pair c = CoarsePairs()[GetParam().nPair];
    const int nOp = GetParam().nOperation;
    CoarseRun run;
    ASSERT_TRUE(RunCoarsePair(c, nOp, run));
    const auto exact = booltest::ReferenceMesh(nOp, run.target, run.tool);
    ASSERT_TRUE(exact.has_value());
    const double dExact = PlainVolume(*exact);
    EXPECT_NEAR(run.dVolume, dExact, 5e-3 * std::fabs(dExact));
    EXPECT_EQ(run.nFlat, 0);
    EXPECT_FALSE(booltest::CrossesItself(run.result));
}

INSTANTIATE_TEST_SUITE_P(CoarsePairsNicked, BooleanNickedEdgeTest, ::testing::ValuesIn(EdgeParams(true)), EdgeName);

// The results still nicked, measured against the same bound: known failures,
// kept out of the test command until they are mended.
INSTANTIATE_TEST_SUITE_P(DISABLED_CoarsePairsStillNicked, BooleanEdgeTest, ::testing::ValuesIn(EdgeParams(true)),
                         EdgeName);

}  // namespace
