// 2-D polygons: measures, containment, interior point, distance to the contour
// (the closing edge counts), overlap tests, smoothing and resampling.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/Polygon2.h"
#include "platform/DebugOutput.h"

namespace {

using Wm4::Vector2;

// Shapes and comparisons for the typed tests, which run for float and double. The shape helpers
// list their corners counter-clockwise from the lowest x and y, which fixes the sign of the area
// and the vertex order the tests expect.
template <class Real>
class Polygon2Typed : public ::testing::Test
{
protected:
    using Polygon = xgm::Polygon2<Real>;
    using V = Vector2<Real>;

    // (0, 0), (1, 0), (1, 1), (0, 1): counter-clockwise.
    static Polygon UnitSquare() { return Polygon({V(0, 0), V(1, 0), V(1, 1), V(0, 1)}); }
    static Polygon Square(Real x0, Real y0, Real fSide)
    {
        return Polygon({V(x0, y0), V(x0 + fSide, y0), V(x0 + fSide, y0 + fSide), V(x0, y0 + fSide)});
    }
    // Counter-clockwise only while x0 < x1 and y0 < y1; swapping one pair reverses the
    // orientation.
    static Polygon Rectangle(Real x0, Real y0, Real x1, Real y1)
    {
        return Polygon({V(x0, y0), V(x1, y0), V(x1, y1), V(x0, y1)});
    }

    static void ExpectPoint(const V& actual, const V& expected, double fTolerance = 1e-6)
    {
        EXPECT_NEAR(actual[0], expected[0], fTolerance);
        EXPECT_NEAR(actual[1], expected[1], fTolerance);
    }
    static void ExpectVertices(const Polygon& polygon, const std::vector<V>& vExpected)
    {
        ASSERT_EQ(polygon.GetVertexCount(), vExpected.size());
        for (unsigned i = 0; i < vExpected.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "vertex " << i);
            ExpectPoint(polygon.GetVertex(i), vExpected[i]);
        }
    }
};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Polygon2Typed, RealTypes);

TYPED_TEST(Polygon2Typed, AreaOrientationAndCentroidOfTheUnitSquare)
{
    using Real = TypeParam;
    using V = typename TestFixture::V;
    auto square = TestFixture::UnitSquare();
    EXPECT_EQ(square.SignedArea(), Real(1));
    EXPECT_FALSE(square.IsClockwise());
    EXPECT_TRUE(square.IsCounterClockwise());
    Real fArea = 0;
    // Centroid hands back the area through the optional pointer, so one call gives both.
    TestFixture::ExpectPoint(square.Centroid(&fArea), V(0.5, 0.5));
    EXPECT_EQ(fArea, Real(1));
    TestFixture::ExpectPoint(square.GetInteriorPoint(), V(0.5, 0.5));

    square.Reverse();
    EXPECT_EQ(square.SignedArea(), Real(-1));
    EXPECT_TRUE(square.IsClockwise());
    EXPECT_EQ(square.GetVertex(0), V(0, 1));
    EXPECT_EQ(square.GetVertex(3), V(0, 0));
    // The area centroid does not depend on the orientation.
    TestFixture::ExpectPoint(square.Centroid(), V(0.5, 0.5));
}

TYPED_TEST(Polygon2Typed, CentroidWeighsAreaNotVertices)
{
    using V = typename TestFixture::V;
    // An L of three unit cells: the vertex mean and the area centroid differ.
    const typename TestFixture::Polygon ell({V(0, 0), V(2, 0), V(2, 1), V(1, 1), V(1, 2), V(0, 2)});
    // The three cells have centres (0.5, 0.5), (1.5, 0.5) and (0.5, 1.5), whose mean is 2.5 / 3 =
    // 5 / 6 on both axes. The six vertices sum to 6 on each axis, so their mean is 1.
    TestFixture::ExpectPoint(ell.Centroid(), V(5.0 / 6.0, 5.0 / 6.0));
    TestFixture::ExpectPoint(ell.VertexCentroid(), V(1, 1));
}

TYPED_TEST(Polygon2Typed, ContainsByWindingNumber)
{
    using V = typename TestFixture::V;
    // A U open at the top: the notch (1..2 x 1..3) is outside.
    const typename TestFixture::Polygon u({V(0, 0), V(3, 0), V(3, 3), V(2, 3), V(2, 1), V(1, 1), V(1, 3), V(0, 3)});
    struct Case
    {
        const char* pName;
        V p;
        bool bSquare, bU;
    };
    // A ray to the right from (1.5, 2) in the notch crosses the right arm going down at x = 2 and
    // up at x = 3; the two cancel, the winding number is 0 and the point is outside.
    const Case cases[] = {
        {"centre", {0.5, 0.5}, true, true},
        {"right of the square", {1.5, 0.5}, false, true},
        {"in the notch", {1.5, 2}, false, false},
        {"in the left arm", {0.5, 2.5}, false, true},
        {"far away", {-4, 7}, false, false},
    };
    const auto square = TestFixture::UnitSquare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(square.Contains(c.p), c.bSquare);
        EXPECT_EQ(u.Contains(c.p), c.bU);
        // Orientation does not change the answer.
        auto reversed = u;
        reversed.Reverse();
        EXPECT_EQ(reversed.Contains(c.p), c.bU);
    }
    EXPECT_FALSE(typename TestFixture::Polygon().Contains(V(0, 0)));
}

TYPED_TEST(Polygon2Typed, InteriorPoint)
{
    using V = typename TestFixture::V;
    const typename TestFixture::Polygon triangle({V(0, 0), V(3, 0), V(0, 3)});
    TestFixture::ExpectPoint(triangle.GetInteriorPoint(), V(1, 1));

    // Concave: the midpoint of vertices 0 and 2 lies in the notch, so a later
    // vertex's midpoint is taken, and it must be inside.
    const typename TestFixture::Polygon u({V(0, 0), V(3, 0), V(3, 3), V(2, 3), V(2, 1), V(1, 1), V(1, 3), V(0, 3)});
    // Checks the property instead of fixed coordinates, so it depends on Contains being right for
    // this shape.
    EXPECT_TRUE(u.Contains(u.GetInteriorPoint()));
}

TYPED_TEST(Polygon2Typed, InteriorPointOfCoincidentVerticesIsTheirCentroid)
{
    using V = typename TestFixture::V;
    const typename TestFixture::Polygon collapsed({V(2, 3), V(2, 3), V(2, 3), V(2, 3)});
    xgm::DebugOutputCapture capture;
    TestFixture::ExpectPoint(collapsed.GetInteriorPoint(), V(2, 3));
    // With all vertices at one point no midpoint can lie inside, so the search fails, this is
    // reported, and the centroid is returned instead.
    EXPECT_NE(capture.Text().find("- false"), std::string::npos) << capture.Text();
}

TYPED_TEST(Polygon2Typed, FewVerticesAreReportedByIsClockwise)
{
    using V = typename TestFixture::V;
    const typename TestFixture::Polygon two({V(0, 0), V(1, 0)});
    xgm::DebugOutputCapture capture;
    // Two vertices have no orientation: the answer is false, and the report carries the text of
    // the broken condition.
    EXPECT_FALSE(two.IsClockwise());
    EXPECT_NE(capture.Text().find("nVertices > 2"), std::string::npos) << capture.Text();
}

TYPED_TEST(Polygon2Typed, DistanceSquaredMeasuresEveryEdge)
{
    using Real = TypeParam;
    using V = typename TestFixture::V;
    struct Case
    {
        const char* pName;
        V p;
        Real fExpected;
        V vClosest;
    };
    // The centre is 0.5 from all four edges, so 0.25 fits each of them; the expected (0.5, 0)
    // means that on a tie the first edge wins. Off the corner, (2, 3) to (1, 1) gives 1 + 4 = 5.
    const Case cases[] = {
        {"below the bottom edge", {0.5, -1}, 1, {0.5, 0}},
        // The closing edge from (0, 1) back to (0, 0) is part of the contour.
        {"left of the closing edge", {-0.5, 0.2}, 0.25, {0, 0.2}},
        {"centre", {0.5, 0.5}, 0.25, {0.5, 0}},
        {"off a corner", {2, 3}, 5, {1, 1}},
    };
    const auto square = TestFixture::UnitSquare();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        V vClosest(-9, -9);
        EXPECT_NEAR(square.DistanceSquared(c.p, &vClosest), c.fExpected, 1e-6);
        TestFixture::ExpectPoint(vClosest, c.vClosest);
    }

    const Real fMax = std::is_same<Real, float>::value ? Real(FLT_MAX) : Real(DBL_MAX);
    V vUntouched(-9, -9);
    // A single vertex has no edge to measure. The result is the largest value instead of the
    // squared distance 2 to the vertex, and the output point stays as it was.
    EXPECT_EQ(typename TestFixture::Polygon({V(1, 1)}).DistanceSquared(V(0, 0), &vUntouched), fMax);
    EXPECT_EQ(vUntouched, V(-9, -9));
}

TYPED_TEST(Polygon2Typed, VertexDistancesAndBounds)
{
    using Real = TypeParam;
    using V = typename TestFixture::V;
    const auto square = TestFixture::Square(1, 2, 2);
    // These are true distances, not squared ones. The corners are (1, 2), (3, 2), (3, 4) and (1,
    // 4); from (0, 2) the farthest is (3, 4), at sqrt(9 + 4), and the nearest is (1, 2), at 1.
    EXPECT_NEAR(square.MaxVertexDistance(V(0, 2)), std::sqrt(Real(13)), 1e-6);
    EXPECT_NEAR(square.MinVertexDistance(V(0, 2)), Real(1), 1e-6);
    const Wm4::AxisAlignedBox2<Real> box = square.GetBounds();
    EXPECT_EQ(V(box.Min[0], box.Min[1]), V(1, 2));
    EXPECT_EQ(V(box.Max[0], box.Max[1]), V(3, 4));

    const typename TestFixture::Polygon empty;
    // An empty polygon answers with zeros here, unlike DistanceSquared, which returns the largest
    // value when there is no edge. Only IsEmpty tells such a zero from a real result.
    EXPECT_EQ(empty.MaxVertexDistance(V(5, 5)), Real(0));
    EXPECT_EQ(empty.MinVertexDistance(V(5, 5)), Real(0));
    EXPECT_EQ(empty.VertexCentroid(), V(0, 0));
    EXPECT_EQ(empty.SignedArea(), Real(0));
    // The empty box is the single point (0, 0), not an inverted box, so it looks like a real box
    // at the origin.
    const Wm4::AxisAlignedBox2<Real> emptyBox = empty.GetBounds();
    EXPECT_EQ(V(emptyBox.Min[0], emptyBox.Min[1]), V(0, 0));
    EXPECT_EQ(V(emptyBox.Max[0], emptyBox.Max[1]), V(0, 0));
}

TYPED_TEST(Polygon2Typed, Intersects)
{
    using V = typename TestFixture::V;
    using Polygon = typename TestFixture::Polygon;
    struct Case
    {
        const char* pName;
        Polygon a, b;
        bool bExpected;
    };
    // No vertex test can find the crossing bars; their outlines cross, for example at (1, 1). In
    // the triangle case the slanted edge is x + y = 4 while the square starts at x + y = 6, so
    // only the boxes overlap. The two-vertex polygon runs through the square and still gives
    // false.
    const Case cases[] = {
        {"overlapping corners", TestFixture::Square(0, 0, 2), TestFixture::Square(1, 1, 2), true},
        {"one inside the other", TestFixture::Square(0, 0, 4), TestFixture::Square(1, 1, 1), true},
        {"the other inside this one", TestFixture::Square(1, 1, 1), TestFixture::Square(0, 0, 4), true},
        {"apart", TestFixture::Square(0, 0, 1), TestFixture::Square(3, 0, 1), false},
        // Two bars laid crosswise: no vertex of either lies inside the other.
        // The first bar's interior point (0, 0) lies outside the second.
        {"crossing bars", TestFixture::Rectangle(-3, -1, 3, 1), TestFixture::Rectangle(1, -3, 2, 3), true},
        {"boxes overlap, shapes do not", Polygon({V(0, 0), V(4, 0), V(0, 4)}), TestFixture::Square(3, 3, 1), false},
        {"too few vertices", Polygon({V(0, 0), V(4, 4)}), TestFixture::Square(0, 0, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(c.a.Intersects(c.b), c.bExpected);
        EXPECT_EQ(c.b.Intersects(c.a), c.bExpected);
    }
}

TYPED_TEST(Polygon2Typed, BoxesOverlap2)
{
    using Real = TypeParam;
    using Box = Wm4::AxisAlignedBox2<Real>;
    struct Case
    {
        const char* pName;
        Box b;
        bool bExpected;
    };
    // The box arguments run minimum x, maximum x, minimum y, maximum y. Boxes that share only the
    // side x = 1 count as overlapping, so the comparison includes equality.
    const Case cases[] = {
        {"overlapping", Box(0.5, 2, 0.5, 2), true},
        {"touching", Box(1, 2, 0, 1), true},
        {"apart in x", Box(1.5, 2, 0, 1), false},
        {"apart in y", Box(0, 1, -2, -0.5), false},
    };
    const Box unit(0, 1, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(xgm::BoxesOverlap2(unit, c.b), c.bExpected);
        EXPECT_EQ(xgm::BoxesOverlap2(c.b, unit), c.bExpected);
    }
}

TYPED_TEST(Polygon2Typed, RigidMoves)
{
    using V = typename TestFixture::V;
    auto moved = TestFixture::UnitSquare();
    moved.Translate(2, -1);
    TestFixture::ExpectVertices(moved, {V(2, -1), V(3, -1), V(3, 0), V(2, 0)});

    moved = TestFixture::UnitSquare();
    // The offset from the centre is scaled: (0, 0) has offset (-1, -1), which becomes (-2, -3) and
    // lands on (-1, -2), while (1, 1) stays.
    moved.Scale(2, 3, V(1, 1));
    TestFixture::ExpectVertices(moved, {V(-1, -2), V(1, -2), V(1, 1), V(-1, 1)});

    moved = TestFixture::UnitSquare();
    // The four entries are in row order, so (x, y) goes to (-y, x) and (1, 0) lands on (0, 1). No
    // centre is given and the origin stays fixed.
    moved.Rotate({0, -1, 1, 0});  // a quarter turn counter-clockwise
    TestFixture::ExpectVertices(moved, {V(0, 0), V(0, 1), V(-1, 1), V(-1, 0)});
}

TYPED_TEST(Polygon2Typed, LaplacianSmoothing)
{
    using V = typename TestFixture::V;
    auto full = TestFixture::UnitSquare();
    // A full step puts each vertex on the midpoint of its two neighbours; for vertex 0 these are
    // (1, 0) and (0, 1). Updating in place would let vertex 1 see the moved vertex 0 and break the
    // result.
    full.Smooth(1, 1, false);
    TestFixture::ExpectVertices(full, {V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5), V(0.5, 0.5)});

    auto none = TestFixture::UnitSquare();
    none.Smooth(0, 3, false);
    TestFixture::ExpectVertices(none, {V(0, 0), V(1, 0), V(1, 1), V(0, 1)});

    // Each pass reads the previous pass's positions: a half step halves the
    // square about its centre, so two passes leave a quarter of its side.
    auto half = TestFixture::UnitSquare();
    // Vertex 0 goes half way to the centre, to (0.25, 0.25), then half way again, to (0.375,
    // 0.375).
    half.Smooth(0.5, 2, false);
    TestFixture::ExpectVertices(half, {V(0.375, 0.375), V(0.625, 0.375), V(0.625, 0.625), V(0.375, 0.625)});
}

TYPED_TEST(Polygon2Typed, ShapePreservingSmoothingIsReported)
{
    using V = typename TestFixture::V;
    auto square = TestFixture::UnitSquare();
    xgm::DebugOutputCapture capture;
    square.Smooth(1, 1, true);
    EXPECT_NE(capture.Text().find("!bPreserveShape"), std::string::npos) << capture.Text();
    // The request is reported but the plain smoothing still runs, with the same result as a full
    // step without it.
    TestFixture::ExpectPoint(square.GetVertex(0), V(0.5, 0.5));
}

TYPED_TEST(Polygon2Typed, SmoothResample)
{
    using V = typename TestFixture::V;
    auto square = TestFixture::UnitSquare();
    square.SmoothResample();
    TestFixture::ExpectVertices(square, {V(0.75, 0), V(1, 0.25), V(1, 0.75), V(0.75, 1), V(0.25, 1), V(0, 0.75),
                                         V(0, 0.25), V(0.25, 0)});

    // Resampling before the corners are cut, with half the longest edge (4)
    // as the step: from (4, 0) the walk reaches exactly 2 at (4, 2), which is
    // not more, so (4, 2) goes; (3, 2) is kept at 3; (2, 2) goes at 1 and
    // (0, 2) is kept at 3. The second pass keeps all four.
    typename TestFixture::Polygon rectangle({V(0, 0), V(4, 0), V(4, 2), V(3, 2), V(2, 2), V(0, 2)});
    rectangle.SmoothResample();
    // The kept vertices are (0, 0), (4, 0), (3, 2) and (0, 2), and each edge between them gives
    // its quarter points: (4, 0) to (3, 2) gives (3.75, 0.5) and (3.25, 1.5).
    TestFixture::ExpectVertices(rectangle, {V(3, 0), V(3.75, 0.5), V(3.25, 1.5), V(2.25, 2), V(0.75, 2), V(0, 1.5),
                                            V(0, 0.5), V(1, 0)});
}

TEST(Polygon2, ClearAndIsEmpty)
{
    xgm::Polygon2f polygon;
    EXPECT_TRUE(polygon.IsEmpty());
    // AppendVertex returns the index of the vertex it added, which is the count before the call.
    EXPECT_EQ(polygon.AppendVertex(Vector2<float>(1, 2)), 0u);
    EXPECT_EQ(polygon.AppendVertex(Vector2<float>(3, 4)), 1u);
    EXPECT_FALSE(polygon.IsEmpty());
    polygon.Clear();
    EXPECT_TRUE(polygon.IsEmpty());
    EXPECT_EQ(polygon.GetVertexCount(), 0u);
}

}  // namespace
