// Open 3-D polylines: neighbours at the ends, measures, smoothing sweeps,
// arc-length resampling, the closed-loop corner cutting and the nearest point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "geometry/PolyLine3.h"
#include "wm4/Wm4Math.h"

namespace {

using Wm4::Vector3;

template <class Real>
class PolyLine3Typed : public ::testing::Test
{
protected:
    using Line = xgm::PolyLine3<Real>;
    using V = Vector3<Real>;

    static Line MakeLine(const std::vector<V>& vPoints)
    {
        Line line;
        for (const V& v : vPoints) {
            line.AppendVertex(v);
        }
        return line;
    }
    // n vertices along +X, evenly spaced over the length.
    static Line StraightLine(unsigned n, Real fLength)
    {
        Line line;
        for (unsigned i = 0; i < n; ++i) {
            line.AppendVertex(V(fLength * Real(i) / Real(n - 1), Real(0), Real(0)));
        }
        return line;
    }
    static void ExpectVertices(const Line& line, const std::vector<V>& vExpected, double fTolerance = 1e-5)
    {
        ASSERT_EQ(line.VertexCount(), vExpected.size());
        for (unsigned i = 0; i < vExpected.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(line.GetVertex(i)[k], vExpected[i][k], fTolerance) << "vertex " << i << " axis " << k;
            }
        }
    }
};

using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PolyLine3Typed, RealTypes);

TYPED_TEST(PolyLine3Typed, NeighboursStopAtTheEnds)
{
    using V = typename TestFixture::V;
    struct Case
    {
        unsigned nVertices;
        unsigned i;
        int nPrev;
        int nNext;
    };
    const Case cases[] = {
        {1, 0, -1, -1},  // a single vertex has neither
        {4, 0, -1, 1},   // vertex 0
        {4, 2, 1, 3},    // inside
        {4, 3, 2, -1},   // the last vertex
    };
    for (const Case& c : cases) {
        typename TestFixture::Line line = TestFixture::StraightLine(std::max(c.nVertices, 2u), TypeParam(1));
        if (c.nVertices == 1) {
            line = TestFixture::MakeLine({V(1, 2, 3)});
        }
        int nPrev = 7, nNext = 7;
        line.GetNeighbours(c.i, nPrev, nNext);
        EXPECT_EQ(nPrev, c.nPrev) << c.nVertices << " vertices, vertex " << c.i;
        EXPECT_EQ(nNext, c.nNext) << c.nVertices << " vertices, vertex " << c.i;
    }
}

TYPED_TEST(PolyLine3Typed, MeasuresAndMoves)
{
    using V = typename TestFixture::V;
    typename TestFixture::Line line = TestFixture::MakeLine({V(0, 0, 0), V(3, 0, 0), V(3, 4, 0)});
    EXPECT_NEAR(line.AverageSegmentLength(), 3.5, 1e-6);
    Wm4::AxisAlignedBox3<TypeParam> box;
    line.GetBounds(box);
    EXPECT_EQ(box.Min[0], 0);
    EXPECT_EQ(box.Max[0], 3);
    EXPECT_EQ(box.Max[1], 4);
    EXPECT_EQ(box.Max[2], 0);
    const V c = line.GetCentroid();
    EXPECT_NEAR(c[0], 2.0, 1e-6);
    EXPECT_NEAR(c[1], 4.0 / 3.0, 1e-6);

    line.Translate(1, 1, 1);
    line.Scale(2, 1, 1, V(1, 1, 1));
    TestFixture::ExpectVertices(line, {V(1, 1, 1), V(7, 1, 1), V(7, 5, 1)});
    // A quarter turn about Z around (1, 1, 1).
    const Wm4::Matrix3<TypeParam> R(0, -1, 0, 1, 0, 0, 0, 0, 1);
    line.Rotate(R, V(1, 1, 1));
    TestFixture::ExpectVertices(line, {V(1, 1, 1), V(1, 7, 1), V(-3, 7, 1)});
    line.Reverse();
    TestFixture::ExpectVertices(line, {V(-3, 7, 1), V(1, 7, 1), V(1, 1, 1)});

    // A single vertex: its own centroid, a degenerate box.
    const typename TestFixture::Line single = TestFixture::MakeLine({V(5, 6, 7)});
    EXPECT_EQ(single.GetCentroid(), V(5, 6, 7));
    single.GetBounds(box);
    EXPECT_EQ(box.Min[0], 5);
    EXPECT_EQ(box.Max[0], 5);
    EXPECT_EQ(box.Min[2], 7);
    EXPECT_EQ(box.Max[2], 7);
    EXPECT_EQ(single.AverageSegmentLength(), 0);
    EXPECT_EQ(typename TestFixture::Line().GetCentroid()[0], Wm4::Math<TypeParam>::MAX_REAL);
}

TYPED_TEST(PolyLine3Typed, SmoothingSweepSeesItsPredecessorAlreadyMoved)
{
    using V = typename TestFixture::V;
    const std::vector<V> vZigzag = {V(0, 0, 0), V(1, 1, 0), V(2, 0, 0), V(3, 1, 0), V(4, 0, 0)};

    typename TestFixture::Line unchanged = TestFixture::MakeLine(vZigzag);
    unchanged.Smooth(0, 1, 1);
    TestFixture::ExpectVertices(unchanged, vZigzag);

    // Weight 1: vertex 1 -> mid(v0, v2) = (1, 0); vertex 2 -> mid(new v1, v3)
    // = (2, 0.5); vertex 3 -> mid(new v2, v4) = (3, 0.25). The ends stay.
    typename TestFixture::Line swept = TestFixture::MakeLine(vZigzag);
    swept.Smooth(1, 1, 1);
    TestFixture::ExpectVertices(swept, {V(0, 0, 0), V(1, 0, 0), V(2, 0.5, 0), V(3, 0.25, 0), V(4, 0, 0)});

    // First index 2 and end skip 2: only vertex 2 moves.
    typename TestFixture::Line narrow = TestFixture::MakeLine(vZigzag);
    narrow.Smooth(1, 2, 2);
    TestFixture::ExpectVertices(narrow, {V(0, 0, 0), V(1, 1, 0), V(2, 1, 0), V(3, 1, 0), V(4, 0, 0)});

    // A range that asks for the end vertices never reaches past them.
    typename TestFixture::Line wide = TestFixture::MakeLine(vZigzag);
    wide.Smooth(1, 0, 0);
    EXPECT_EQ(wide.GetVertex(0), V(0, 0, 0));
    EXPECT_EQ(wide.GetVertex(4), V(4, 0, 0));
}

TYPED_TEST(PolyLine3Typed, ResampleKeepsBothEndsExactly)
{
    using V = typename TestFixture::V;
    struct Case
    {
        unsigned nVertices;
        double fSpacing;
        std::vector<double> vExpectedX;
    };
    const Case cases[] = {
        // Length 10, spacing 3: m = 3, step 10/3.
        {2, 3.0, {0.0, 10.0 / 3.0, 20.0 / 3.0, 10.0}},
        {7, 3.0, {0.0, 10.0 / 3.0, 20.0 / 3.0, 10.0}},
        // A spacing longer than the line leaves the two ends.
        {5, 25.0, {0.0, 10.0}},
        // An exact division.
        {3, 2.5, {0.0, 2.5, 5.0, 7.5, 10.0}},
    };
    for (const Case& c : cases) {
        typename TestFixture::Line line = TestFixture::StraightLine(c.nVertices, TypeParam(10));
        line.Resample(static_cast<TypeParam>(c.fSpacing));
        ASSERT_EQ(line.VertexCount(), c.vExpectedX.size()) << c.nVertices << " vertices, spacing " << c.fSpacing;
        for (unsigned i = 0; i < c.vExpectedX.size(); ++i) {
            EXPECT_NEAR(line.GetVertex(i)[0], c.vExpectedX[i], 1e-5) << "point " << i;
        }
        EXPECT_EQ(line.GetVertex(0), V(0, 0, 0));
        EXPECT_EQ(line.GetVertex(line.VertexCount() - 1), V(10, 0, 0));
    }

    // Points follow the polyline around a corner, ends bit-exact.
    const V vEnd(TypeParam(0.1), TypeParam(4.3), TypeParam(0.7));
    typename TestFixture::Line bent = TestFixture::MakeLine({V(TypeParam(0.3), 0, 0), V(4, 0, 0), vEnd});
    bent.Resample(TypeParam(1));
    EXPECT_EQ(bent.GetVertex(0), V(TypeParam(0.3), 0, 0));
    EXPECT_EQ(bent.GetVertex(bent.VertexCount() - 1), vEnd);

    // A single vertex becomes two copies of it; an empty line stays empty.
    typename TestFixture::Line single = TestFixture::MakeLine({V(1, 2, 3)});
    single.Resample(1);
    TestFixture::ExpectVertices(single, {V(1, 2, 3), V(1, 2, 3)});
    typename TestFixture::Line empty;
    empty.Resample(1);
    EXPECT_TRUE(empty.IsEmpty());
}

TYPED_TEST(PolyLine3Typed, ChaikinCutsEveryCornerOfTheClosedLoop)
{
    using V = typename TestFixture::V;
    typename TestFixture::Line square = TestFixture::MakeLine({V(0, 0, 0), V(4, 0, 0), V(4, 4, 0), V(0, 4, 0)});
    square.ChaikinSubdivideLoop();
    // No vertex dropped (every edge is the longest); the cuts start at vertex 1
    // and the loop closes back to them.
    TestFixture::ExpectVertices(square, {V(3, 0, 0), V(4, 1, 0), V(4, 3, 0), V(3, 4, 0), V(1, 4, 0), V(0, 3, 0),
                                         V(0, 1, 0), V(1, 0, 0)});
    typename TestFixture::Line empty;
    empty.ChaikinSubdivideLoop();
    EXPECT_TRUE(empty.IsEmpty());
}

TYPED_TEST(PolyLine3Typed, NearestPoint)
{
    using V = typename TestFixture::V;
    const typename TestFixture::Line line = TestFixture::MakeLine({V(0, 0, 0), V(2, 0, 0), V(2, 2, 0)});
    struct Case
    {
        V q;
        V vNearest;
        int nSegment;
        double fDistanceSquared;
    };
    const Case cases[] = {
        {V(1, 1, 0), V(1, 0, 0), 0, 1.0},  // equally near both segments: the first wins
        {V(3, 1, 0), V(2, 1, 0), 1, 1.0},
        {V(2, 5, 0), V(2, 2, 0), 1, 9.0},  // past the end along the last segment
        {V(-1, 0, 1), V(0, 0, 0), 0, 2.0},
    };
    for (const Case& c : cases) {
        V vNearest(7, 7, 7);
        int nSegment = 7;
        const TypeParam d = line.FindNearestPoint(c.q, &vNearest, &nSegment);
        EXPECT_NEAR(d, c.fDistanceSquared, 1e-6);
        EXPECT_EQ(nSegment, c.nSegment);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(vNearest[k], c.vNearest[k], 1e-6);
        }
    }

    // A zero-length segment counts as its point.
    const typename TestFixture::Line stub = TestFixture::MakeLine({V(1, 1, 1), V(1, 1, 1)});
    V vNearest;
    EXPECT_NEAR(stub.FindNearestPoint(V(1, 1, 3), &vNearest), 4.0, 1e-6);
    EXPECT_EQ(vNearest, V(1, 1, 1));

    // Fewer than two vertices: the largest value, the point untouched, no segment.
    const typename TestFixture::Line single = TestFixture::MakeLine({V(1, 2, 3)});
    V vUntouched(7, 7, 7);
    int nSegment = 7;
    EXPECT_EQ(single.FindNearestPoint(V(0, 0, 0), &vUntouched, &nSegment), Wm4::Math<TypeParam>::MAX_REAL);
    EXPECT_EQ(vUntouched, V(7, 7, 7));
    EXPECT_EQ(nSegment, -1);
}

}  // namespace
