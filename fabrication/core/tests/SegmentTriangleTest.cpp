// Nearest points on triangles and between segments.

#include <gtest/gtest.h>

#include <cmath>

#include "ExpectNear.h"
#include "quill/Segment.h"
#include "quill/Triangle.h"

namespace {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;

// Checks nearest-point queries against tables of hand-worked cases, each run under its label so a
// failure names its row. Triangles must return both the nearest point and the corner weights that
// produce it; segment pairs must return the shortest vector and a parameter on each segment.
// Degenerate shapes, with collinear or coincident corners or zero length, sit in the same tables
// because they must give finite, definite answers too.
struct ClosestCase
{
    const char* label;
    quill::Triangle<Vec3> triangle;
    Vec3 query;
    Vec3 closest;
    // One weight per corner, in corner order, adding up to 1; the nearest point is the corners'
    // weighted sum.
    Vec3 weights;
};

TEST(TriangleTest, ClosestPointInEveryRegion)
{
    const quill::Triangle<Vec3> t(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0));
    const quill::Triangle<Vec3> line(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0));
    const quill::Triangle<Vec3> point(Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(1, 1, 1));
    // One row for the face, each corner and each side, then the degenerate shapes. On the
    // collinear triangle the point (1.5, 0, 0) could also be written with weights (0.25, 0, 0.75),
    // so that row fixes which of the possible answers is given.
    const ClosestCase cases[] = {
        {"above the inside", t, Vec3(0.2, 0.2, 5), Vec3(0.2, 0.2, 0), Vec3(0.6, 0.2, 0.2)},
        {"beyond corner 0", t, Vec3(-1, -1, 0), Vec3(0, 0, 0), Vec3(1, 0, 0)},
        {"beyond corner 1", t, Vec3(2, -1, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {"beyond corner 2", t, Vec3(0, 2, -3), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {"beside side 01", t, Vec3(0.5, -1, 3), Vec3(0.5, 0, 0), Vec3(0.5, 0.5, 0)},
        {"beside side 12", t, Vec3(1, 1, 0), Vec3(0.5, 0.5, 0), Vec3(0, 0.5, 0.5)},
        {"beside side 20", t, Vec3(-1, 0.25, 1), Vec3(0, 0.25, 0), Vec3(0.75, 0, 0.25)},
        {"on a corner", t, Vec3(0, 1, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {"collinear corners", line, Vec3(1.5, 1, 0), Vec3(1.5, 0, 0), Vec3(0, 0.5, 0.5)},
        {"coincident corners", point, Vec3(5, -2, 0), Vec3(1, 1, 1), Vec3(1, 0, 0)},
    };
    for (const ClosestCase& c : cases) {
        SCOPED_TRACE(c.label);
        Vec3 weights;
        quilltest::ExpectNear(c.closest, c.triangle.closest_point(c.query, weights), 1e-12);
        quilltest::ExpectNear(c.weights, weights, 1e-12);
        // The overload without weights has to agree with the one above.
        quilltest::ExpectNear(c.closest, c.triangle.closest_point(c.query), 1e-12);
    }

    const quill::Triangle<Vec2> flat(Vec2(0, 0), Vec2(2, 0), Vec2(0, 2));
    // The query lies beyond the slanted side x + y = 2 and drops to its middle.
    EXPECT_EQ(Vec2(1, 1), flat.closest_point(Vec2(2, 2)));
    EXPECT_EQ(2.0, flat.area());
}

TEST(TriangleTest, AreaAndNormal)
{
    const quill::Triangle<Vec3> t(Vec3(0, 0, 1), Vec3(2, 0, 1), Vec3(0, 3, 1));
    // The side vectors (2, 0, 0) and (0, 3, 0) have cross product (0, 0, 6); half its length is
    // the area.
    EXPECT_EQ(3.0, t.area());
    EXPECT_EQ(Vec3(0, 0, 1), t.normal());
    // Collinear corners have a zero cross product, which cannot be normalised; the x axis is
    // returned in its place.
    EXPECT_EQ(Vec3(1, 0, 0), quill::Triangle<Vec3>(Vec3(), Vec3(1, 0, 0), Vec3(2, 0, 0)).normal());
}

struct SegmentsCase
{
    const char* label;
    quill::Segment<Vec3> a, b;
    Vec3 vector;    // from a's nearest point to b's
    double wa, wb;  // their parameters; negative where any value fits
};

TEST(SegmentTest, ShortestVectorBetweenSegments)
{
    // In the parallel row, equal parameters from 0 to 1 all give the shortest vector, hence the -1
    // marks. In the row after it b runs from x = 3 back to x = 2, so its nearest end has parameter
    // 1, not 0. A segment of zero length reports parameter 0.
    const SegmentsCase cases[] = {
        {"skew, crossing over", {Vec3(0, 0, 0), Vec3(2, 0, 0)}, {Vec3(1, -1, 1), Vec3(1, 1, 1)}, Vec3(0, 0, 1), 0.5, 0.5},
        {"crossing", {Vec3(0, 0, 0), Vec3(2, 2, 0)}, {Vec3(0, 2, 0), Vec3(2, 0, 0)}, Vec3(0, 0, 0), 0.5, 0.5},
        {"end to end", {Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(2, 1, 0), Vec3(3, 1, 0)}, Vec3(1, 1, 0), 1, 0},
        {"end to inside", {Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(3, -1, 2), Vec3(3, 1, 2)}, Vec3(2, 0, 2), 1, 0.5},
        {"parallel", {Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(0, 1, 1), Vec3(1, 1, 1)}, Vec3(0, 1, 1), -1, -1},
        {"parallel apart", {Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(3, 1, 0), Vec3(2, 1, 0)}, Vec3(1, 1, 0), 1, 1},
        {"a point", {Vec3(0, 0, 0), Vec3(0, 0, 0)}, {Vec3(1, -1, 0), Vec3(1, 1, 0)}, Vec3(1, 0, 0), 0, 0.5},
        {"two points", {Vec3(0, 0, 0), Vec3(0, 0, 0)}, {Vec3(1, 2, 3), Vec3(1, 2, 3)}, Vec3(1, 2, 3), 0, 0},
    };
    for (const SegmentsCase& c : cases) {
        SCOPED_TRACE(c.label);
        quill::Vector<double, 2> weights;
        const Vec3 v = c.a.shortest_vector_between_segments(c.b, weights);
        quilltest::ExpectNear(c.vector, v, 1e-12);
        // Whatever pair was taken, it lies on the segments at the weights.
        quilltest::ExpectNear(v, (c.b.x0 + weights[1] * c.b.vector()) - (c.a.x0 + weights[0] * c.a.vector()), 1e-12);
        // Checked for the parallel row too, where the exact parameters are left open.
        EXPECT_TRUE(weights[0] >= 0 && weights[0] <= 1 && weights[1] >= 0 && weights[1] <= 1);
        if (c.wa >= 0) {
            EXPECT_NEAR(c.wa, weights[0], 1e-12);
            EXPECT_NEAR(c.wb, weights[1], 1e-12);
        }
    }
}

TEST(SegmentTest, ClosestPointIsClampedToTheSegment)
{
    const quill::Segment<Vec2> s(Vec2(0, 0), Vec2(2, 0));
    EXPECT_EQ(Vec2(2, 0), s.closest_point(Vec2(3, 1)));
    EXPECT_EQ(Vec2(0, 0), s.closest_point(Vec2(-3, 1)));
    EXPECT_EQ(Vec2(1, 0), s.closest_point(Vec2(1, 5)));
    // With both ends equal there is no direction to project on, and the shared end is the answer.
    EXPECT_EQ(Vec2(1, 1), quill::Segment<Vec2>(Vec2(1, 1), Vec2(1, 1)).closest_point(Vec2(4, 4)));
}

}  // namespace
