// Closed 3-D loops: neighbours, bounds and centroid, rigid moves, smoothing and
// the nearest point (the closing edge counts).

#include <gtest/gtest.h>

#include <cfloat>
#include <type_traits>
#include <vector>

#include "geometry/PolyLoop3.h"

namespace {

using Wm4::Vector3;

// Each typed test below is compiled and run once with float and once with double. The helpers are
// static and keep no state; the tests reach them through TestFixture because the base class
// depends on the type parameter.
template <class Real>
class PolyLoop3Typed : public ::testing::Test
{
protected:
    using Loop = xgm::PolyLoop3<Real>;
    using V = Vector3<Real>;

    // Goes through SetVertices on a default loop, so an empty list or a single vertex is built the
    // same way as a full loop; the degenerate tests rely on that.
    static Loop MakeLoop(const std::vector<V>& vPoints)
    {
        Loop loop;
        loop.SetVertices(vPoints);
        return loop;
    }
    // The unit square in the xy plane, counter-clockwise from the origin.
    static Loop UnitSquare() { return MakeLoop({V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)}); }

    static void ExpectVertices(const Loop& loop, const std::vector<V>& vExpected)
    {
        // A fatal check, because the loop below indexes both sequences by the expected count. It
        // returns from this helper only; the calling test carries on.
        ASSERT_EQ(loop.GetVertexCount(), vExpected.size());
        for (unsigned i = 0; i < vExpected.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(loop.GetVertex(i)[k], vExpected[i][k], 1e-6) << "vertex " << i << " component " << k;
            }
        }
    }
};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PolyLoop3Typed, RealTypes);

TYPED_TEST(PolyLoop3Typed, NeighboursWrapAroundTheLoop)
{
    using V = typename TestFixture::V;
    const auto loop = TestFixture::MakeLoop({V(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(3, 0, 0), V(4, 0, 0)});
    const xgm::IPolyCurve& curve = loop;
    struct Case
    {
        unsigned i;
        int nPrev, nNext;
    };
    // With 5 vertices, vertex 0 wraps back to 4 and vertex 4 wraps on to 0; vertex 2 is the plain
    // case.
    for (const Case& c : {Case{0, 4, 1}, Case{2, 1, 3}, Case{4, 3, 0}}) {
        // -7 is no valid index, so an output that GetNeighbours left unwritten fails the
        // comparison.
        int nPrev = -7, nNext = -7;
        curve.GetNeighbours(c.i, nPrev, nNext);
        EXPECT_EQ(nPrev, c.nPrev) << "vertex " << c.i;
        EXPECT_EQ(nNext, c.nNext) << "vertex " << c.i;
    }
}

TYPED_TEST(PolyLoop3Typed, CentroidAndBounds)
{
    using Real = TypeParam;
    using V = typename TestFixture::V;
    typename TestFixture::Loop loop;
    EXPECT_TRUE(loop.IsEmpty());
    const Real fMax = std::is_same<Real, float>::value ? Real(FLT_MAX) : Real(DBL_MAX);
    EXPECT_EQ(loop.GetCentroid(), V(fMax, fMax, fMax));
    // The bounds of an empty loop are inverted, with Min at the largest value and Max at its
    // negative, so a caller has to check IsEmpty before using them as an extent.
    const Wm4::AxisAlignedBox3<Real> empty = loop.GetBounds();
    EXPECT_EQ(empty.Min[0], fMax);
    EXPECT_EQ(empty.Max[2], -fMax);

    EXPECT_EQ(loop.AppendVertex(V(2, -3, 5)), 0u);
    EXPECT_EQ(loop.GetCentroid(), V(2, -3, 5));

    EXPECT_EQ(loop.AppendVertex(V(4, 1, -1)), 1u);
    EXPECT_EQ(loop.AppendVertex(V(0, 2, 2)), 2u);
    // The centroid is the plain mean of the vertices: (2 + 4 + 0) / 3 = 2, (-3 + 1 + 2) / 3 = 0
    // and (5 - 1 + 2) / 3 = 2.
    EXPECT_EQ(loop.GetCentroid(), V(2, 0, 2));
    const Wm4::AxisAlignedBox3<Real> box = loop.GetBounds();
    EXPECT_EQ(V(box.Min[0], box.Min[1], box.Min[2]), V(0, -3, -1));
    EXPECT_EQ(V(box.Max[0], box.Max[1], box.Max[2]), V(4, 2, 5));

    loop.Clear();
    EXPECT_TRUE(loop.IsEmpty());
}

TEST(PolyLoop3, EmptyFloatCentroidIsTheLargestFloat)
{
    const Vector3<float> vCentroid = xgm::PolyLoop3f().GetCentroid();
    EXPECT_EQ(vCentroid[0], 3.4028235e38f);
    EXPECT_EQ(vCentroid[1], 3.4028235e38f);
    EXPECT_EQ(vCentroid[2], 3.4028235e38f);
}

TYPED_TEST(PolyLoop3Typed, RigidMoves)
{
    using Real = TypeParam;
    using V = typename TestFixture::V;
    const std::vector<V> vOriginal = {V(Real(0.1), Real(-2.7), Real(3.3)), V(Real(1e-3), Real(4.9), Real(-0.7)),
                                      V(Real(-5.5), Real(0.3), Real(1e4))};
    const V vZero(0, 0, 0);

    // Identity rotation and unit scale about the origin change nothing, bit for bit.
    auto loop = TestFixture::MakeLoop(vOriginal);
    // In Wm4 the flag asks for a zero matrix; false gives the identity.
    loop.Rotate(Wm4::Matrix3<Real>(false), vZero);
    loop.Scale(1, 1, 1, vZero);
    EXPECT_EQ(loop.GetVertices(), vOriginal);

    struct Case
    {
        const char* pName;
        void (*Apply)(xgm::PolyLoop3<Real>&);
        std::vector<V> vExpected;
    };
    // Scaling and turning work on the offset from the centre. For the turn about (0, 0, 1), the
    // vertex (1, 0, 0) has offset (1, 0, -1), which becomes (0, 1, -1) and lands on (0, 1, 0).
    const Case cases[] = {
        {"translate", [](xgm::PolyLoop3<Real>& l) { l.Translate(1, 2, 3); },
         {V(2, 2, 3), V(1, 3, 3), V(1, 2, 4)}},
        {"scale about a centre", [](xgm::PolyLoop3<Real>& l) { l.Scale(2, 3, 4, V(1, 1, 1)); },
         {V(1, -2, -3), V(-1, 1, -3), V(-1, -2, 1)}},
        {"quarter turn about z through a centre",
         [](xgm::PolyLoop3<Real>& l) { l.Rotate(Wm4::Matrix3<Real>(0, -1, 0, 1, 0, 0, 0, 0, 1), V(0, 0, 1)); },
         {V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)}},
        {"reverse", [](xgm::PolyLoop3<Real>& l) { l.Reverse(); }, {V(0, 0, 1), V(0, 1, 0), V(1, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto moved = TestFixture::MakeLoop({V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)});
        c.Apply(moved);
        TestFixture::ExpectVertices(moved, c.vExpected);
    }
}

TYPED_TEST(PolyLoop3Typed, SmoothOfASquareCutsEveryCorner)
{
    using V = typename TestFixture::V;
    auto loop = TestFixture::UnitSquare();
    // All edges have length 1, more than half the longest, so no vertex is dropped; each edge then
    // gives points at a quarter and three quarters of its length, turning 4 vertices into 8.
    loop.Smooth();
    // Starts with the two points around vertex 1, ends with those around vertex 0.
    TestFixture::ExpectVertices(loop, {V(0.75, 0, 0), V(1, 0.25, 0), V(1, 0.75, 0), V(0.75, 1, 0), V(0.25, 1, 0),
                                       V(0, 0.75, 0), V(0, 0.25, 0), V(0.25, 0, 0)});
}

TYPED_TEST(PolyLoop3Typed, SmoothMergesRunsOfShortEdges)
{
    using V = typename TestFixture::V;
    // Edges 4, 1, 1, 1, 1, 4 and the closing edge 4: half the longest is 2.
    // Walking from vertex 0: (4, 0) is kept after 4, then 1 + 1 + 1 = 3 keeps
    // (4, 3), then 1 + 4 keeps (0, 4); the second pass keeps all four.
    auto loop = TestFixture::MakeLoop(
        {V(0, 0, 0), V(4, 0, 0), V(4, 1, 0), V(4, 2, 0), V(4, 3, 0), V(4, 4, 0), V(0, 4, 0)});
    // The vertex (4, 2) is dropped although the length walked to it is exactly 2: a vertex stays
    // only when the length exceeds the limit. The kept edge from (4, 3) to (0, 4) then gives (3,
    // 3.25) and (1, 3.75).
    loop.Smooth();
    TestFixture::ExpectVertices(loop, {V(3, 0, 0), V(4, 0.75, 0), V(4, 2.25, 0), V(3, 3.25, 0), V(1, 3.75, 0),
                                       V(0, 3, 0), V(0, 1, 0), V(1, 0, 0)});
}

TYPED_TEST(PolyLoop3Typed, SmoothOfDegenerateLoops)
{
    using V = typename TestFixture::V;
    typename TestFixture::Loop empty;
    empty.Smooth();
    EXPECT_TRUE(empty.IsEmpty());

    // All edges of length 0: decimation keeps vertex 0 alone.
    auto collapsed = TestFixture::MakeLoop({V(1, 2, 3), V(1, 2, 3), V(1, 2, 3)});
    collapsed.Smooth();
    // The one remaining vertex is its own neighbour, so both points cut around it fall on it and
    // the result has two equal vertices.
    TestFixture::ExpectVertices(collapsed, {V(1, 2, 3), V(1, 2, 3)});
}

TYPED_TEST(PolyLoop3Typed, FindNearestPoint)
{
    using Real = TypeParam;
    using V = typename TestFixture::V;
    struct Case
    {
        const char* pName;
        V q;
        Real fExpected;
        V vNearest;
    };
    // The expected distances are squared: 0.5 away from the closing edge gives 0.25, and 2 above
    // the corner gives 4.
    const Case cases[] = {
        {"below the first edge", {0.5, -1, 0}, 1, {0.5, 0, 0}},
        {"behind the first vertex", {-1, 0, 0}, 1, {0, 0, 0}},
        {"beside the closing edge", {-0.5, 0.2, 0}, 0.25, {0, 0.2, 0}},
        {"inside, nearest the top edge", {0.5, 0.9, 0}, Real(0.01), {0.5, 1, 0}},
        {"above a corner", {1, 1, 2}, 4, {1, 1, 0}},
    };
    const auto loop = TestFixture::UnitSquare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        V vNearest(-9, -9, -9);
        EXPECT_NEAR(loop.FindNearestPoint(c.q, &vNearest), c.fExpected, 1e-5);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(vNearest[k], c.vNearest[k], 1e-5);
        }
        EXPECT_NEAR(loop.FindNearestPoint(c.q), c.fExpected, 1e-5);
    }
}

TYPED_TEST(PolyLoop3Typed, FindNearestPointNeedsAnEdge)
{
    using Real = TypeParam;
    using V = typename TestFixture::V;
    const Real fMax = std::is_same<Real, float>::value ? Real(FLT_MAX) : Real(DBL_MAX);
    // No vertices and one vertex both give a loop without an edge. The lone vertex is not measured
    // as a point, which would give 3; the result is the largest value and the output keeps its
    // preset.
    for (const auto& vPoints : {std::vector<V>{}, std::vector<V>{V(1, 1, 1)}}) {
        const auto loop = TestFixture::MakeLoop(vPoints);
        V vNearest(-9, -9, -9);
        EXPECT_EQ(loop.FindNearestPoint(V(0, 0, 0), &vNearest), fMax);
        EXPECT_EQ(vNearest, V(-9, -9, -9));
    }
}

}  // namespace
