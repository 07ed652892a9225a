/*
 * Tests the planar Delaunay triangulator and the small edge polygon class listed with it under
 * cavity polygons. Points, and where needed constraint edges, hole seeds and settings, go in
 * first; Compute then builds the triangles, and the index and adjacency arrays are checked against
 * geometry worked out independently here. The helpers supply orientation, circle test, hull area,
 * total triangle area and the set of undirected edges. Random sets cover the general case, and
 * small hand-made shapes with known areas cover constraints, holes, failures and queries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/Delaunay2.h"
#include "mesh_processing/VEMesh.h"
#include "platform/DebugOutput.h"
#include "platform/LegacyRandom.h"

namespace {

using xgm::Delaunay2;
using Point = Wm4::Vector2d;

// Twice the signed area of the triangle: positive when a, b, c run counter-clockwise, 0 when they
// are collinear. (0,0), (1,0), (0,1) gives 1.
double Orient(const Point& a, const Point& b, const Point& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// > 0 when d is inside the circle through counter-clockwise a, b, c (long double).
long double InCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
    // Moving d to the origin keeps the numbers small before they are multiplied. For (0,0), (1,0),
    // (0,1) the point (0.5, 0.5) gives 0.5, inside, and (1,1) gives 0, on the circle.
    const long double adx = a[0] - d[0], ady = a[1] - d[1];
    const long double bdx = b[0] - d[0], bdy = b[1] - d[1];
    const long double cdx = c[0] - d[0], cdy = c[1] - d[1];
    const long double ad = adx * adx + ady * ady, bd = bdx * bdx + bdy * bdy, cd = cdx * cdx + cdy * cdy;
    return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
}

// Builds the convex hull as a lower and an upper chain over the sorted points and returns its
// area. The points are taken by value because they get sorted, and there must be at least one,
// since the second pass starts from p.size() - 1.
double HullArea(std::vector<Point> p)
{
    std::sort(p.begin(), p.end(), [](const Point& a, const Point& b) {
        return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
    });
    std::vector<Point> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Dropping the middle point on a zero turn as well leaves only true corners on the hull.
        while (k >= 2 && Orient(h[k - 2], h[k - 1], p[i]) <= 0) {
            --k;
        }
        h[k++] = p[i];
    }
    // The decrement in the condition makes the second pass begin at the last point but one, as the
    // last is already on the hull. The bound t keeps this pass from removing points of the lower
    // chain.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Orient(h[k - 2], h[k - 1], p[i]) <= 0) {
            --k;
        }
        h[k++] = p[i];
    }
    double fArea = 0.0;
    // The upper chain ends at the starting point again, so the sum over consecutive pairs closes
    // the polygon without an index that wraps.
    for (size_t i = 0; i + 1 < k; ++i) {
        fArea += h[i][0] * h[i + 1][1] - h[i + 1][0] * h[i][1];
    }
    return 0.5 * fArea;
}

std::set<std::pair<int, int>> OutputEdges(const Delaunay2<double>& d)
{
    std::set<std::pair<int, int>> edges;
    const auto& idx = d.GetIndices();
    for (int t = 0; t < d.GetSimplexQuantity(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const int a = idx[3 * t + k], b = idx[3 * t + (k + 1) % 3];
            // The smaller index goes first, so an edge shared by two triangles is stored once and
            // lookups need not know its direction.
            edges.insert(std::make_pair(std::min(a, b), std::max(a, b)));
        }
    }
    return edges;
}

double OutputArea(const Delaunay2<double>& d)
{
    const auto& idx = d.GetIndices();
    const auto& v = d.GetVertices();
    double fArea = 0.0;
    for (int t = 0; t < d.GetSimplexQuantity(); ++t) {
        // Areas are signed, so a clockwise triangle lowers the sum instead of being hidden in it.
        fArea += 0.5 * Orient(v[idx[3 * t]], v[idx[3 * t + 1]], v[idx[3 * t + 2]]);
    }
    return fArea;
}

struct RandomSetCase
{
    const char* sName;
    int nPoints;
    uint32_t nSeed;
    bool bGridAligned;
};

class Delaunay2RandomSets : public ::testing::TestWithParam<RandomSetCase>
{
};

TEST_P(Delaunay2RandomSets, OutputIsADelaunayTriangulationOfTheHull)
{
    const RandomSetCase& c = GetParam();
    xgm::LegacyRandom random(c.nSeed);
    Delaunay2<double> d;
    std::vector<Point> vPoints;
    std::set<std::pair<int, int>> used;
    while (static_cast<int>(vPoints.size()) < c.nPoints) {
        Point p(random.NextUnit() * 10.0 - 3.0, random.NextUnit() * 4.0 + 1.0);
        if (c.bGridAligned) {
            // Rounding down puts the points on integer positions, which produces many collinear
            // and cocircular groups.
            p = Point(std::floor(p[0] * 2.0), std::floor(p[1] * 4.0));
        }
        // Two points with the same coordinates to a thousandth count as one: (1.2345, 2.5) has the
        // key (1234, 2500). Repeats are skipped because Compute rejects a set with duplicates.
        const auto key = std::make_pair(static_cast<int>(p[0] * 1000), static_cast<int>(p[1] * 1000));
        if (!used.insert(key).second) {
            continue;
        }
        // AddVertex returns the position in the input, while the caller's id, here shifted by 100,
        // is kept separately. The shift makes a mix-up of the two visible.
        EXPECT_EQ(d.AddVertex(p, 100 + static_cast<int>(vPoints.size())), static_cast<int>(vPoints.size()));
        vPoints.push_back(p);
    }
    // The start value is not among the results expected here, so an untouched variable can be told
    // from a written one.
    int nResult = -5;
    ASSERT_TRUE(d.Compute(&nResult)) << c.sName;
    EXPECT_EQ(nResult, 2);
    EXPECT_EQ(d.GetVertexQuantity(), c.nPoints);
    EXPECT_EQ(d.GetVertexID(3), 103);
    const auto& idx = d.GetIndices();
    const auto& adj = d.GetAdjacencies();
    for (int t = 0; t < d.GetSimplexQuantity(); ++t) {
        const Point& a = vPoints[idx[3 * t]];
        const Point& b = vPoints[idx[3 * t + 1]];
        const Point& p2 = vPoints[idx[3 * t + 2]];
        const double fOrient = Orient(a, b, p2);
        ASSERT_GE(fOrient, 0.0) << "triangle " << t << " is clockwise";
        if (fOrient == 0.0) {
            // Collinear points on the hull leave flat triangles of input
            // points behind (their circumcircle is unbounded).
            ASSERT_TRUE(c.bGridAligned) << "flat triangle " << t << " in general position";
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            ASSERT_LT(idx[3 * t + k], c.nPoints);
            // Neighbour links are mutual.
            const int n = adj[3 * t + k];
            // A negative entry means there is no neighbour across that edge. Otherwise t must
            // appear among the three links of triangle n.
            if (n >= 0) {
                EXPECT_NE(std::find(adj.begin() + 3 * n, adj.begin() + 3 * n + 3, t), adj.begin() + 3 * n + 3);
            }
        }
        // Grid-aligned sets put collinear points on the hull, where the
        // insertion leaves flat triangles and their neighbours need not be
        // Delaunay; only the tiling is checked for them.
        const double fScale = 1e-9 * 100.0 * 100.0;
        for (int v = 0; v < c.nPoints && !c.bGridAligned; ++v) {
            // The triangle's own corners lie on its circle and would only measure rounding.
            if (v == idx[3 * t] || v == idx[3 * t + 1] || v == idx[3 * t + 2]) {
                continue;
            }
            ASSERT_LE(static_cast<double>(InCircle(a, b, p2, vPoints[v])), fScale)
                << c.sName << ": point " << v << " inside the circumcircle of triangle " << t;
        }
    }
    // A gap would make the triangle sum smaller than the hull and an overlap would make it larger.
    // The tolerance is relative to the hull area.
    EXPECT_NEAR(OutputArea(d), HullArea(vPoints), 1e-9 * HullArea(vPoints));
}

INSTANTIATE_TEST_SUITE_P(Sets, Delaunay2RandomSets,
                         ::testing::Values(RandomSetCase{"small", 12, 7, false}, RandomSetCase{"medium", 200, 11, false},
                                           RandomSetCase{"large", 1500, 23, false},
                                           RandomSetCase{"grid aligned (cocircular quads)", 150, 5, true}),
                         [](const ::testing::TestParamInfo<RandomSetCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, which rules out sName with its blanks and brackets.
                             return std::string("Case") + std::to_string(info.index);
                         });

// An empty sMessage demands that nothing is printed, while other texts need only occur somewhere
// in the output.
struct FailureCase
{
    const char* sName;
    std::vector<Point> vPoints;
    double fEpsilon;
    int nExpectedResult;  // -5: the result is not written
    const char* sMessage;
};

class Delaunay2Failures : public ::testing::TestWithParam<FailureCase>
{
};

TEST_P(Delaunay2Failures, ComputeFailsAsDocumented)
{
    const FailureCase& c = GetParam();
    // Installed before the triangulator exists, so the captured text covers its whole life up to
    // the checks.
    xgm::DebugOutputCapture capture;
    Delaunay2<double> d;
    for (size_t i = 0; i < c.vPoints.size(); ++i) {
        d.AddVertex(c.vPoints[i], static_cast<int>(i));
    }
    xgm::Delaunay2Settings<double> settings;
    settings.fEpsilon = c.fEpsilon;
    d.SetSettings(settings);
    int nResult = -5;
    EXPECT_FALSE(d.Compute(&nResult)) << c.sName;
    EXPECT_EQ(nResult, c.nExpectedResult) << c.sName;
    if (c.sMessage[0] != 0) {
        EXPECT_NE(capture.Text().find(c.sMessage), std::string::npos) << c.sName << ": " << capture.Text();
    } else {
        EXPECT_EQ(capture.Text(), "") << c.sName;
    }
}

// In the duplicate case four points go in, and the message compares 7-3 = 4 vertices with 3
// distinct ones. Compute then returns without writing a result, so the start value -5 remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, Delaunay2Failures,
    ::testing::Values(
        FailureCase{"no points", {}, 1e-6, 0, ""},
        FailureCase{"one point", {Point(1, 2)}, 1e-6, 1, "no triangles lefter after RemoveTriangles"},
        FailureCase{"two points", {Point(0, 0), Point(1, 0)}, 1e-6, 1, "no triangles lefter"},
        FailureCase{"duplicate point",
                    {Point(0, 0), Point(1, 0), Point(0, 1), Point(1, 0)},
                    1e-6,
                    -5,
                    "[Delaunay2D] vertex 3=(1.000000,0.000000) is duplicate\n[Delaunay2D::Compute] vertex quantity "
                    "7-3  != unique quantity 3\n"},
        FailureCase{"negative epsilon", {Point(0, 0), Point(1, 0), Point(0, 1)}, -1.0, 0, ""}));

// The outline of an L: a non-convex loop, counter-clockwise.
const std::vector<Point> kLShape = {Point(0, 0), Point(2, 0), Point(2, 1), Point(1, 1), Point(1, 2), Point(0, 2)};

TEST(Delaunay2, ConstraintLoopWithRemoveOutsideKeepsOnlyTheInside)
{
    Delaunay2<double> d;
    for (size_t i = 0; i < kLShape.size(); ++i) {
        d.AddVertex(kLShape[i], static_cast<int>(i));
    }
    // Interior points near the reflex corner make the loop edges non-Delaunay.
    d.AddVertex(Point(0.5, 1.5), 6);
    d.AddVertex(Point(1.5, 0.5), 7);
    d.AddVertex(Point(0.9, 0.95), 8);
    for (size_t i = 0; i < kLShape.size(); ++i) {
        // The modulo closes the loop with the edge from 5 back to 0. An open chain would not
        // separate inside from outside.
        d.AddConstraintEdge(static_cast<int>(i), static_cast<int>((i + 1) % kLShape.size()));
    }
    xgm::Delaunay2Settings<double> settings;
    settings.bRemoveOutside = true;
    d.SetSettings(settings);
    int nResult = 0;
    ASSERT_TRUE(d.Compute(&nResult));
    const auto edges = OutputEdges(d);
    for (size_t i = 0; i < kLShape.size(); ++i) {
        const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % kLShape.size());
        EXPECT_TRUE(edges.count(std::make_pair(std::min(a, b), std::max(a, b)))) << a << "-" << b;
    }
    // The L consists of three unit squares, while its convex hull has the area 3.5, so the notch
    // at the reflex corner must be gone.
    EXPECT_NEAR(OutputArea(d), 3.0, 1e-12);
}

TEST(Delaunay2, WithoutRemoveOutsideTheHullRemains)
{
    Delaunay2<double> d;
    for (size_t i = 0; i < kLShape.size(); ++i) {
        d.AddVertex(kLShape[i], static_cast<int>(i));
        d.AddConstraintEdge(static_cast<int>(i), static_cast<int>((i + 1) % kLShape.size()));
    }
    ASSERT_TRUE(d.Compute());
    // The hull: the square without the half cell cut off at the reflex corner.
    EXPECT_NEAR(OutputArea(d), 3.5, 1e-12);
    // The two edges at the reflex corner are inside the hull, and as constraints they must still
    // be edges of the result.
    EXPECT_TRUE(OutputEdges(d).count(std::make_pair(2, 3)));
    EXPECT_TRUE(OutputEdges(d).count(std::make_pair(3, 4)));
}

TEST(Delaunay2, RemoveOutsideWithoutConstraintsLeavesNothing)
{
    Delaunay2<double> d;
    for (const Point& p : kLShape) {
        // All ids are 0, which is allowed: they are labels and need not differ.
        d.AddVertex(p, 0);
    }
    xgm::Delaunay2Settings<double> settings;
    settings.bRemoveOutside = true;
    d.SetSettings(settings);
    int nResult = 0;
    // No constraint edge stops the removal at a border, so no triangle is left. Compute reports
    // that with false and the result 1, as it does for one or two points.
    EXPECT_FALSE(d.Compute(&nResult));
    EXPECT_EQ(nResult, 1);
}

TEST(Delaunay2, ConstraintAcrossASquareReplacesTheDiagonal)
{
    // The square a=0, x=1, b=2, y=3 is split along one diagonal; the
    // constraint forces the other one.
    for (int nCase = 0; nCase < 2; ++nCase) {
        // The four corners lie on one circle, so both diagonals are Delaunay and only the
        // constraint decides. Running both cases makes sure that one of them contradicts the
        // unconstrained choice, whichever that is.
        Delaunay2<double> d;
        d.AddVertex(Point(0, 0), 0);
        d.AddVertex(Point(1, 0.0), 1);
        d.AddVertex(Point(1, 1), 2);
        d.AddVertex(Point(0, 1), 3);
        const int a = nCase == 0 ? 0 : 1;
        d.AddConstraintEdge(a, a + 2);
        d.AddConstraintEdge(a + 2, a);  // given twice: already an edge the second time
        ASSERT_TRUE(d.Compute());
        ASSERT_EQ(d.GetSimplexQuantity(), 2);
        const auto edges = OutputEdges(d);
        EXPECT_TRUE(edges.count(std::make_pair(a, a + 2)));
        // Names the opposite diagonal: 1-3 when a is 0, and 0-2 when a is 1.
        EXPECT_FALSE(edges.count(std::make_pair(1 - a, 3 - a)));
        EXPECT_NEAR(OutputArea(d), 1.0, 1e-12);
    }
}

TEST(Delaunay2, DegenerateConstraintIsReportedAndChangesNothing)
{
    xgm::DebugOutputCapture capture;
    Delaunay2<double> d;
    d.AddVertex(Point(0, 0), 0);
    d.AddVertex(Point(1, 0), 1);
    d.AddVertex(Point(0, 1), 2);
    d.AddConstraintEdge(1, 1);
    // An edge from a vertex to itself cannot be inserted, but that is only reported. Compute still
    // succeeds with the one triangle.
    ASSERT_TRUE(d.Compute());
    EXPECT_EQ(d.GetSimplexQuantity(), 1);
    EXPECT_NE(capture.Text().find(" [Delaunay2D::Compute] failed to insert edge 1 1\n"), std::string::npos);
}

TEST(Delaunay2, HoleSeeds)
{
    // Outer square 0-3 and inner square 4-7, both loops constrained.
    const std::vector<Point> vPoints = {Point(0, 0), Point(4, 0), Point(4, 4), Point(0, 4),
                                        Point(1, 1), Point(3, 1), Point(3, 3), Point(1, 3)};
    struct Case
    {
        const char* sName;
        std::vector<Point> vSeeds;
        double fArea;
        const char* sMessage;
    } cases[] = {
        {"seed inside the inner loop", {Point(2, 2)}, 12.0, ""},
        {"two seeds in one loop", {Point(2, 2), Point(2.5, 1.5)}, 12.0, ""},
        {"seed outside everything", {Point(9, 9)}, 16.0, " [Delaunay2D::Compute] failed to open hole 0 at seed point (9.000000,9.000000)\n"},
    };
    for (const Case& c : cases) {
        xgm::DebugOutputCapture capture;
        Delaunay2<double> d;
        for (size_t i = 0; i < vPoints.size(); ++i) {
            d.AddVertex(vPoints[i], static_cast<int>(i));
        }
        for (int i = 0; i < 4; ++i) {
            d.AddConstraintEdge(i, (i + 1) % 4);
            // The inner loop uses the same pattern shifted by four: 4-5, 5-6, 6-7, 7-4.
            d.AddConstraintEdge(4 + i, 4 + (i + 1) % 4);
        }
        for (const Point& s : c.vSeeds) {
            d.AddHoleSeed(s);
        }
        // A seed that hits no triangle is reported and otherwise ignored, so the full area 16
        // remains. A seed in the inner square removes 2 x 2 = 4 of it, and a second seed there
        // changes nothing more.
        ASSERT_TRUE(d.Compute()) << c.sName;
        EXPECT_NEAR(OutputArea(d), c.fArea, 1e-12) << c.sName;
        if (c.sMessage[0] != 0) {
            EXPECT_NE(capture.Text().find(c.sMessage), std::string::npos) << capture.Text();
        }
    }
    // A seed in a region not closed by constraints removes everything reachable.
    Delaunay2<double> open;
    for (size_t i = 0; i < 4; ++i) {
        open.AddVertex(vPoints[i], 0);
    }
    // The square has no constraint edges here, so the removal spreads from the seed over both
    // triangles and ends with the result 1.
    open.AddHoleSeed(Point(2, 1));
    int nResult = 0;
    EXPECT_FALSE(open.Compute(&nResult));
    EXPECT_EQ(nResult, 1);
}

TEST(Delaunay2, CollinearPointsDoNotBreakTheTriangulation)
{
    for (int n : {3, 5, 9}) {
        Delaunay2<double> d;
        for (int i = 0; i < n; ++i) {
            // Doubling small integers is exact, so the points are collinear without any rounding
            // error.
            d.AddVertex(Point(i, 2.0 * i), i);
        }
        int nResult = -5;
        const bool bOK = d.Compute(&nResult);
        // Both outcomes are accepted, but a failure must give the result 1 and a success may use
        // only indices of the input.
        if (bOK) {
            // Whatever survives refers to input points only.
            for (int v : d.GetIndices()) {
                EXPECT_LT(v, n);
            }
        } else {
            EXPECT_EQ(nResult, 1);
        }
    }
}

TEST(Delaunay2, ExtractMeshLiftsPointsOntoTheGivenAxes)
{
    Delaunay2<double> d;
    const std::vector<Point> vPoints = {Point(0, 0), Point(2, 0), Point(0, 3), Point(2, 3), Point(1, 1)};
    for (size_t i = 0; i < vPoints.size(); ++i) {
        d.AddVertex(vPoints[i], static_cast<int>(i));
    }
    ASSERT_TRUE(d.Compute());
    xgm::VFTriangleMesh mesh;
    const Wm4::Vector3f vNormal(0.0f, 1.0f, 0.0f);
    // The first plane coordinate goes to axis 0 and the second to axis 2. The axis not named, here
    // 1, stays at 0.
    const int nAxes[2] = {0, 2};
    d.ExtractMesh(&mesh, &vNormal, nAxes);
    ASSERT_EQ(mesh.GetVertexCount(), vPoints.size());
    for (unsigned i = 0; i < vPoints.size(); ++i) {
        Wm4::Vector3f p, n;
        mesh.GetVertex(i, p, &n);
        EXPECT_EQ(p[0], static_cast<float>(vPoints[i][0]));
        EXPECT_EQ(p[1], 0.0f);
        EXPECT_EQ(p[2], static_cast<float>(vPoints[i][1]));
        EXPECT_EQ(n[1], 1.0f);
        // The plane coordinates are also stored unchanged as the auxiliary pair of the vertex.
        EXPECT_EQ(mesh.GetVertexAux(i)[0], static_cast<float>(vPoints[i][0]));
        EXPECT_EQ(mesh.GetVertexAux(i)[1], static_cast<float>(vPoints[i][1]));
    }
    ASSERT_EQ(mesh.GetTriangleCount(), static_cast<unsigned>(d.GetSimplexQuantity()));
    for (unsigned t = 0; t < mesh.GetTriangleCount(); ++t) {
        unsigned v[3];
        mesh.GetTriangle(t, v);
        for (int k = 0; k < 3; ++k) {
            // Mesh vertices follow the input order, so triangles carry the same indices in both.
            EXPECT_EQ(static_cast<int>(v[k]), d.GetIndices()[3 * t + k]);
        }
    }
}

TEST(Delaunay2, QueriesOnTheResult)
{
    Delaunay2<double> d;
    d.AddVertex(Point(0, 0), 0);
    d.AddVertex(Point(4, 0), 1);
    d.AddVertex(Point(4, 4), 2);
    d.AddVertex(Point(0, 4), 3);
    ASSERT_TRUE(d.Compute());
    const int t = d.FindTriangle(Point(1, 0.5));
    ASSERT_GE(t, 0);
    double b[3];
    ASSERT_TRUE(d.GetBarycentricCoords(t, Point(1, 0.5), b));
    EXPECT_NEAR(b[0] + b[1] + b[2], 1.0, 1e-12);
    // A point outside the triangulation gives -1, so callers must check before they use the index.
    EXPECT_EQ(d.FindTriangle(Point(9, 9)), -1);
    int nCount = 0;
    int* pPairs = nullptr;
    // The array is allocated by the call and belongs to the caller, who frees it with delete[].
    ASSERT_TRUE(d.GetBoundaryEdges(nCount, pPairs));
    // The four sides count, but the diagonal does not, since it has a triangle on both sides.
    EXPECT_EQ(nCount, 4);
    delete[] pPairs;
    int nNeighbors[3];
    // Four corners give only two triangles, so index 5 is out of range and must be refused.
    EXPECT_FALSE(d.GetTriangleNeighbors(5, nNeighbors));
}

TEST(Delaunay2, QueryTypesAgreeOnASimpleSet)
{
    for (int nType : {0, 1, 2, 3, 4}) {
        Delaunay2<double> d;
        const std::vector<Point> vPoints = {Point(0, 0), Point(3, 0), Point(3, 2), Point(0, 2), Point(1.2, 0.9)};
        for (size_t i = 0; i < vPoints.size(); ++i) {
            d.AddVertex(vPoints[i], 0);
        }
        xgm::Delaunay2Settings<double> settings;
        settings.nQueryType = nType;
        d.SetSettings(settings);
        ASSERT_TRUE(d.Compute()) << "query type " << nType;
        // One interior point among four corners forces a fan of four triangles around it. The
        // query types may take different paths but have to agree on this count and on the area 3 x
        // 2 = 6.
        EXPECT_EQ(d.GetSimplexQuantity(), 4) << "query type " << nType;
        EXPECT_NEAR(OutputArea(d), 6.0, 1e-12);
    }
}

// ---- Cavity polygons --------------------------------------------------------------------

TEST(VEMesh, TriangleLoopIsClosedAndLinked)
{
    xgm::VEMesh mesh(nullptr, nullptr);
    auto* e01 = mesh.AddEdge(0, 1);
    auto* e12 = mesh.AddEdge(1, 2);
    auto* e20 = mesh.AddEdge(2, 0);
    ASSERT_TRUE(e01 && e12 && e20);
    EXPECT_TRUE(mesh.IsClosed());
    // Link 0 of an edge leads to its neighbour at the first vertex and link 1 to the one at the
    // second: edge 0-1 meets 2-0 at vertex 0 and 1-2 at vertex 1.
    EXPECT_EQ(e01->E[0], e20);
    EXPECT_EQ(e01->E[1], e12);
    EXPECT_EQ(e12->E[0], e01);
    EXPECT_EQ(e12->E[1], e20);
    EXPECT_TRUE(mesh.DeleteEdge(1, 2));
    EXPECT_FALSE(mesh.IsClosed());
    // Deleting an edge must also clear the links that its neighbours hold to it.
    EXPECT_EQ(e01->E[1], nullptr);
    EXPECT_FALSE(mesh.DeleteEdge(1, 2));
}

TEST(VEMesh, RefusedEdges)
{
    xgm::VEMesh mesh(nullptr, nullptr);
    EXPECT_NE(mesh.AddEdge(0, 1), nullptr);
    EXPECT_EQ(mesh.AddEdge(0, 1), nullptr);
    EXPECT_NE(mesh.AddEdge(0, 2), nullptr);
    // Vertex 0 already has two edges, which is as many as a vertex of a simple polygon can have,
    // so a third is refused.
    EXPECT_EQ(mesh.AddEdge(0, 3), nullptr);
    // Only two of the four requests were accepted, yet three entries are expected, so the size of
    // this map is not the number of edges in the polygon.
    EXPECT_EQ(mesh.m_kEdgeMap.size(), 3u);
    xgm::VEMesh single(nullptr, nullptr);
    single.AddEdge(0, 1);
    EXPECT_TRUE(single.DeleteEdge(0, 1));
    // Deleting the last edge also removes its end vertices, and a polygon without edges counts as
    // closed.
    EXPECT_TRUE(single.m_kVertexMap.empty());
    EXPECT_TRUE(single.IsClosed());
}

}  // namespace
