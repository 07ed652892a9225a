// Bounding-box tree queries against brute force over the leaves, the crossing
// cases of single primitives, and the plane cut with its retries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/plane.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using quillfab::abb_tree_t;

// Checks the tree's queries in two ways: random input is compared with a plain scan over
// tree.leaves, and small hand-made input is compared with numbers worked out beforehand. The scans
// walk the leaves in index order and step through the query's output alongside, so the box,
// crossing and plane cut tests fix the order of results as well as their content. Distance,
// Overlap and ReferenceCrossing supply the scan's answers, and CheckClosest and
// CheckQueriesAgainstBruteForce apply them to points, segments and triangles. The plane cut tests
// go on to the shifted retries, the error after too many of them and the demand for an empty
// result vector.
const double inf = std::numeric_limits<double>::infinity();

// ---- Brute force ----------------------------------------------------------------------------

template <int d>
double Distance(const quill::Vector<double, d>& x, const quill::Vector<double, d>& p)
{
    return (x - p).length();
}
// Overload resolution on the leaf's primitive type picks the point, segment or triangle version,
// which lets CheckClosest serve each kind of tree unchanged.
template <int d>
double Distance(const quill::Vector<double, d>& x, const segment_t<d>& s)
{
    return s.distance(x);
}
double Distance(const Vec3& x, const triangle_t<3>& t)
{
    return quillfab::dist_point_triangle(x, t);
}

template <int d>
bool Overlap(const box_t<d>& a, const box_t<d>& b)
{
    // Closed comparison: boxes that only touch overlap, as [0, 1] and [1, 2] do because 0 <= 2 and
    // 1 <= 1. The negated form also makes a NaN bound count as no overlap.
    for (int i = 0; i < d; ++i)
        if (!(a.min[i] <= b.max[i] && b.min[i] <= a.max[i])) return false;
    return true;
}

// closest: the smallest leaf distance strictly below the limit, and whether
// the tree's answer is that leaf (or one at the same distance).
template <int d, int k>
void CheckClosest(const abb_tree_t<d, k>& tree, const quill::Vector<double, d>& x, double limit)
{
    // Starting at the limit rather than at infinity makes the scan strict in the same way as the
    // query: a leaf exactly at the limit never becomes the best.
    double best = limit;
    int best_count = 0;
    int best_id = -1;
    for (uint64_t i = 0; i < tree.leaves.size(); ++i) {
        const double distance = Distance(x, tree.leaves[i].primitive);
        if (distance < best) {
            best = distance;
            best_count = 1;
            best_id = tree.leaves[i].id;
        } else if (distance == best && best_id >= 0) {
            ++best_count;
        }
    }
    const auto* found = tree.closest(x, limit);
    if (best_id < 0) {
        EXPECT_EQ(nullptr, found) << "limit " << limit;
        return;
    }
    // A failed ASSERT returns from this helper only; the caller's loop goes on with its next
    // query.
    ASSERT_NE(nullptr, found) << "limit " << limit;
    EXPECT_EQ(best, Distance(x, found->primitive));
    // With several leaves at the same distance the tree may return whichever it meets first, so
    // the id is compared only when the nearest leaf is unique.
    if (best_count == 1) {
        EXPECT_EQ(best_id, found->id);
    }
}

// The input's type depends on d and k through a nested name, from which they cannot be deduced, so
// callers must spell them out, as in <3, 2>.
template <int d, int k>
void CheckQueriesAgainstBruteForce(const std::vector<typename abb_tree_t<d, k>::primitive_type>& input, Scatter& scatter)
{
    const abb_tree_t<d, k> tree(input);
    for (int q = 0; q < 100; ++q) {
        const quill::Vector<double, d> x = scatter.point<d>(-2, 12);
        CheckClosest(tree, x, inf);
        // A small random limit lets both outcomes occur: some queries find a leaf below it and
        // others must return null.
        CheckClosest(tree, x, scatter.uniform(0, 0.5));
        // At exactly the nearest distance nothing is strictly closer.
        const auto* nearest = tree.closest(x, inf);
        ASSERT_NE(nullptr, nearest);
        const double exact = Distance(x, nearest->primitive);
        EXPECT_EQ(nullptr, tree.closest(x, exact));
        // nextafter raises the limit by one representable step, the smallest change that lets the
        // nearest leaf in again. Pruning that rounds a box distance upwards would lose the leaf
        // here.
        EXPECT_EQ(exact, Distance(x, tree.closest(x, std::nextafter(exact, inf))->primitive));

        box_t<d> box;
        box.min = scatter.point<d>(-1, 10);
        // The offsets are not negative, which keeps min <= max. One query in ten uses a box with
        // sides up to 6 and so gathers many leaves; the others stay at sides up to 1.
        box.max = box.min + scatter.point<d>(0, q % 10 == 0 ? 6 : 1);
        std::vector<const typename abb_tree_t<d, k>::leaf_type*> expected, found;
        for (uint64_t i = 0; i < tree.leaves.size(); ++i)
            if (Overlap(tree.leaves[i].bbox, box)) expected.push_back(&tree.leaves[i]);
        // A leaf placed in the vector beforehand shows that the query leaves existing entries
        // alone. It moves the results up by one, hence the i + 1 in the comparison below.
        const typename abb_tree_t<d, k>::leaf_type* earlier = &tree.leaves[0];
        found.push_back(earlier);  // the query appends
        tree.intersect_box(box, found);
        ASSERT_EQ(expected.size() + 1, found.size());
        EXPECT_EQ(earlier, found[0]);
        // Comparing pointers position by position demands the same leaves in ascending leaf order,
        // not merely the same set.
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], found[i + 1]);
    }
}

TEST(AbbTreeQueryTest, ClosestAndBoxOverlapAgreeWithBruteForce)
{
    Scatter scatter(12);
    const int n = 10000;
    // The same scatter supplies the input and then the probes, so the data of each call depends on
    // the draws made before it. Reordering these calls or adding a draw changes what the later
    // ones test.
    CheckQueriesAgainstBruteForce<2, 0>(scatter.points<2>(n), scatter);
    CheckQueriesAgainstBruteForce<2, 1>(scatter.segments<2>(n), scatter);
    CheckQueriesAgainstBruteForce<3, 0>(scatter.points<3>(n), scatter);
    CheckQueriesAgainstBruteForce<3, 1>(scatter.segments<3>(n), scatter);
    CheckQueriesAgainstBruteForce<3, 2>(scatter.triangles(n), scatter);
}

// Crossings of a 3-D segment with a triangle by Moeller and Trumbore, closed
// at the borders: an independent reference for the tree's leaf test.
bool ReferenceCrossing(const Vec3& p, const Vec3& q, const triangle_t<3>& tri, double& t, Vec3& weights)
{
    // Solves p + t * D = p0 + u * e1 + v * e2 by Cramer's rule. For the triangle (0,0,0), (2,0,0),
    // (0,2,0) and the segment from (0.5,0.5,1) to (0.5,0.5,-1), a is 8, u = 2/8 and v = 2/8, t =
    // 4/8, and the weights are (0.5, 0.25, 0.25).
    const Vec3 D = q - p;
    const Vec3 e1 = tri.p1 - tri.p0;
    const Vec3 e2 = tri.p2 - tri.p0;
    const Vec3 h = D.cross(e2);
    const double a = e1.dot(h);
    // The determinant a vanishes when the segment is parallel to the triangle's plane or the
    // triangle has no area. Scaling the threshold by the three lengths makes the decision
    // independent of the size of the input.
    if (std::fabs(a) < 1e-14 * D.length() * e1.length() * e2.length()) return false;
    const Vec3 s = p - tri.p0;
    const double u = s.dot(h) / a;
    const Vec3 g = s.cross(e1);
    const double v = D.dot(g) / a;
    t = e2.dot(g) / a;
    // The weights belong to p0, p1 and p2 in that order. They and t are written before the range
    // check, so their values mean something only when the function returns true.
    weights = Vec3(1 - u - v, u, v);
    return u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= 1;
}

TEST(AbbTreeQueryTest, CrossingsAgreeWithBruteForce)
{
    Scatter scatter(13);
    const int n = 10000;

    const std::vector<segment_t<2>> segments = scatter.segments<2>(n);
    const abb_tree_t<2, 1> segment_tree(segments);
    for (int i = 0; i < 200; ++i) {
        const Vec2 p = scatter.point<2>(-1, 11);
        // One query in four is short, at most 1 along each axis, and the rest may span the whole
        // scene, so both small and large parts of the tree are walked.
        const Vec2 q = i % 4 == 0 ? p + scatter.point<2>(-1, 1) : scatter.point<2>(-1, 11);
        std::vector<quillfab::ray_intersection_result_t<2>> found;
        segment_tree.ray_intersection(p, q, found);
        // next is the position in found that the following hit of the scan must match. A missing
        // crossing fails inside the loop, and a surplus one fails in the size check after it.
        size_t next = 0;
        double first_t = inf;
        for (uint64_t j = 0; j < segment_tree.leaves.size(); ++j) {
            const auto& leaf = segment_tree.leaves[j];
            Vec2 point;
            // The reference calls the library's own segment test on each leaf, so this half checks
            // which leaves the tree reaches and what it reports, not the segment arithmetic
            // itself.
            if (!quillfab::segments_intersect(p, q, leaf.primitive.p0, leaf.primitive.p1, point)) continue;
            ASSERT_LT(next, found.size()) << "query " << i;
            EXPECT_EQ(&leaf, found[next].leaf);
            // The point lies on the query segment, so its distance from p divided by the segment's
            // length gives the parameter t.
            const double t = (point - p).length() / (q - p).length();
            EXPECT_NEAR(t, found[next].t, 1e-12);
            ExpectNear(point, found[next].point, 1e-12);
            first_t = std::min(first_t, t);
            ++next;
        }
        EXPECT_EQ(next, found.size()) << "query " << i;
        quillfab::ray_intersection_result_t<2> first;
        // The nearest crossing is compared by t alone, against the minimum that the scan gathered;
        // a null leaf stands for no crossing.
        segment_tree.first_ray_intersection(p, q, first);
        if (found.empty()) {
            EXPECT_EQ(nullptr, first.leaf);
        } else {
            ASSERT_NE(nullptr, first.leaf);
            EXPECT_NEAR(first_t, first.t, 1e-12);
        }
    }

    const std::vector<triangle_t<3>> triangles = scatter.triangles(n);
    const abb_tree_t<3, 2> triangle_tree(triangles);
    for (int i = 0; i < 200; ++i) {
        const Vec3 p = scatter.point<3>(-1, 11);
        const Vec3 q = i % 4 == 0 ? p + scatter.point<3>(-1, 1) : scatter.point<3>(-1, 11);
        std::vector<quillfab::ray_intersection_result_t<3>> found;
        triangle_tree.ray_intersection(p, q, found);
        size_t next = 0;
        double first_t = inf;
        for (uint64_t j = 0; j < triangle_tree.leaves.size(); ++j) {
            const auto& leaf = triangle_tree.leaves[j];
            double t;
            Vec3 weights;
            if (!ReferenceCrossing(p, q, leaf.primitive, t, weights)) continue;
            ASSERT_LT(next, found.size()) << "query " << i;
            const auto& r = found[next];
            EXPECT_EQ(&leaf, r.leaf);
            EXPECT_NEAR(t, r.t, 1e-12);
            ExpectNear(p + t * (q - p), r.point, 1e-9);
            ExpectNear(weights, r.barycentric, 1e-9);
            const Vec3 normal = (leaf.primitive.p1 - leaf.primitive.p0).cross(leaf.primitive.p2 - leaf.primitive.p0);
            // A segment running against the normal given by the corner order enters. For a normal
            // of (0,0,1) and a direction of (0,0,-2.5) the product is -2.5, hence entering.
            EXPECT_EQ(normal.dot(q - p) <= 0, r.entering);
            EXPECT_FALSE(r.grazing);
            first_t = std::min(first_t, t);
            ++next;
        }
        EXPECT_EQ(next, found.size()) << "query " << i;
        quillfab::ray_intersection_result_t<3> first;
        triangle_tree.first_ray_intersection(p, q, first);
        if (found.empty()) {
            EXPECT_EQ(nullptr, first.leaf);
        } else {
            ASSERT_NE(nullptr, first.leaf);
            EXPECT_NEAR(first_t, first.t, 1e-12);
        }
    }
}

// The crossings of every segment of a segment tree, found through both trees
// at once, are those each segment's own skipping walk finds: the same
// leaves and the same numbers. Segments along the axes (zero direction
// components), from triangle corners and along triangle sides are included.
TEST(AbbTreeQueryTest, SegmentCrossingsAgreeWithEachSegmentsWalk)
{
    Scatter scatter(29);
    std::vector<triangle_t<3>> triangles = scatter.triangles(3000);
    std::vector<segment_t<3>> segments = scatter.segments<3>(2000);
    // Each round adds three awkward segments: one starting at a corner, one lying along a side,
    // and one of length 2 parallel to an axis, which changes with i % 3. That brings the total to
    // 2000 + 900 segments.
    for (int i = 0; i < 300; ++i) {
        const triangle_t<3>& t = triangles[static_cast<size_t>(i)];
        segments.push_back({t.p0, t.p0 + scatter.point<3>(-1, 1)});
        segments.push_back({t.p1, t.p2});
        Vec3 along = t.p0;
        along[i % 3] += 2;
        segments.push_back({t.p0, along});
    }
    const abb_tree_t<3, 1> segment_tree(segments);
    const abb_tree_t<3, 2> triangle_tree(triangles);

    // Drops roughly one pair in seven by a rule that needs both ids: segment 3 with triangle 4 is
    // skipped since 7 % 7 is 0. No context is used, so null is passed for it.
    auto skip = [](const void*, int32_t segment, int32_t triangle) { return (segment + triangle) % 7 == 0; };
    // The sink receives its target as an untyped pointer, so the lists are wrapped in one object.
    // They are sized beforehand because the sink indexes them directly by segment id, which is the
    // segment's position in the input.
    struct found_t
    {
        std::vector<std::vector<quillfab::ray_intersection_result_t<3>>> of;
    } found{std::vector<std::vector<quillfab::ray_intersection_result_t<3>>>(segments.size())};
    quillfab::segment_crossings(
        segment_tree, triangle_tree, skip, nullptr,
        [](void* sink, int32_t segment, const quillfab::ray_intersection_result_t<3>& crossing) {
            static_cast<found_t*>(sink)->of[static_cast<size_t>(segment)].push_back(crossing);
        },
        &found);

    size_t total = 0;
    for (size_t i = 0; i < segments.size(); ++i) {
        SCOPED_TRACE(i);
        const int32_t id = static_cast<int32_t>(i);
        std::vector<quillfab::ray_intersection_result_t<3>> walked;
        // The walk knows only the triangle, so the segment's id travels as the context and the
        // lambda applies the same sum modulo 7. A different rule here would make the two lists
        // disagree.
        quillfab::ray_intersection_skipping(
            triangle_tree, segments[i].p0, segments[i].p1, walked,
            [](const void* context, int32_t triangle) {
                return (*static_cast<const int32_t*>(context) + triangle) % 7 == 0;
            },
            &id);
        std::vector<quillfab::ray_intersection_result_t<3>>& joined = found.of[i];
        // The two methods may meet the triangles in different orders. Sorting both lists by leaf
        // pointer pairs up the entries before they are compared.
        std::sort(joined.begin(), joined.end(), [](const auto& a, const auto& b) { return a.leaf < b.leaf; });
        std::sort(walked.begin(), walked.end(), [](const auto& a, const auto& b) { return a.leaf < b.leaf; });
        ASSERT_EQ(walked.size(), joined.size());
        for (size_t j = 0; j < walked.size(); ++j) {
            EXPECT_EQ(walked[j].leaf, joined[j].leaf);
            // These comparisons are exact, without a tolerance, so both methods must compute a
            // crossing with the same arithmetic and the same order of operands.
            EXPECT_EQ(walked[j].t, joined[j].t);
            EXPECT_EQ(walked[j].point, joined[j].point);
            EXPECT_EQ(walked[j].barycentric, joined[j].barycentric);
        }
        total += walked.size();
    }
    EXPECT_GT(total, 1000u);  // the sets are not trivially empty
}

// ---- Single cases ---------------------------------------------------------------------------

TEST(AbbTreeQueryTest, ClosestLimitIsStrict)
{
    const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(5, 5, 5)};
    const abb_tree_t<3, 0> tree(points);
    // No distance is below 0, so a limit of 0 finds nothing even at the point itself. The tiny
    // limit on the next line admits distance 0, and would fail if it were squared first, because
    // 1e-600 underflows to 0.
    EXPECT_EQ(nullptr, tree.closest(Vec3(1, 0, 0), 0));
    EXPECT_EQ(1, tree.closest(Vec3(1, 0, 0), 1e-300)->id);
    EXPECT_EQ(nullptr, tree.closest(Vec3(0.5, 0, 0), 0.5));
    // The nearest point, (5, 5, 5), is exactly 15 away, so 14.9 must find nothing and 15.1 must
    // find it.
    EXPECT_EQ(nullptr, tree.closest(Vec3(20, 5, 5), 14.9));  // farther than the whole box
    EXPECT_EQ(2, tree.closest(Vec3(20, 5, 5), 15.1)->id);
    // Equally near leaves: the first one visited wins, and of two children
    // at the same box distance the right one is visited first.
    EXPECT_EQ(1, tree.closest(Vec3(0.5, 0, 0), 1)->id);

    const abb_tree_t<3, 2> empty(std::vector<triangle_t<3>>{});
    EXPECT_EQ(nullptr, empty.closest(Vec3(), inf));

    const std::vector<segment_t<3>> segments = {{Vec3(0, 0, 0), Vec3(2, 0, 0)}};
    const abb_tree_t<3, 1> segment_tree(segments);
    // The nearest point of the segment is its end (2, 0, 0), which is off by (1, 1, 0), hence the
    // square root of 2.
    EXPECT_EQ(std::sqrt(2.0), quillfab::distance_to_point(Vec3(3, 1, 0), *segment_tree.closest(Vec3(3, 1, 0), inf)));
    const abb_tree_t<3, 2> cube(cube_soup(1));
    EXPECT_EQ(0.5, quillfab::distance_to_point(Vec3(0.5, 0.5, 1.5), *cube.closest(Vec3(0.5, 0.5, 1.5), inf)));
}

TEST(AbbTreeQueryTest, TouchingBoxesOverlap)
{
    const std::vector<Vec2> points = {Vec2(0, 0), Vec2(1, 1), Vec2(2, 0)};
    const abb_tree_t<2, 0> tree(points);
    std::vector<const quillfab::abb_leaf_t<2, 0>*> found;
    // Only (1, 1) touches the box, at its corner; (2, 0) is within the x range but below the y
    // range.
    tree.intersect_box({Vec2(1, 1), Vec2(3, 3)}, found);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(1, found[0]->id);

    const std::vector<triangle_t<3>> soup = cube_soup(1);
    const abb_tree_t<3, 2> cube(soup);
    std::vector<const quillfab::abb_leaf_t<3, 2>*> touching;
    cube.intersect_box({Vec3(1, 1, 1), Vec3(2, 2, 2)}, touching);  // shares a corner with the cube
    // The query goes by bounding boxes, and each half of a square cut along its diagonal has the
    // whole square as its box. Three faces with two triangles each give 6.
    EXPECT_EQ(6u, touching.size());  // the triangles of the three faces at that corner
    for (const auto* leaf : touching) EXPECT_TRUE(leaf->bbox.max == Vec3(1, 1, 1));

    const abb_tree_t<2, 1> empty(std::vector<segment_t<2>>{});
    std::vector<const quillfab::abb_leaf_t<2, 1>*> none;
    empty.intersect_box({Vec2(-1e9, -1e9), Vec2(1e9, 1e9)}, none);
    EXPECT_TRUE(none.empty());
}

TEST(AbbTreeQueryTest, CrossingCases)
{
    // 2-D: one crossing, halfway.
    const std::vector<segment_t<2>> posts = {{Vec2(1, -1), Vec2(1, 1)}, {Vec2(3, -1), Vec2(3, 1)}};
    const abb_tree_t<2, 1> post_tree(posts);
    std::vector<quillfab::ray_intersection_result_t<2>> found;
    // The query ends at x = 2, so the post at x = 1 is hit at t = 1/2 and the post at x = 3 is out
    // of reach.
    post_tree.ray_intersection(Vec2(0, 0), Vec2(2, 0), found);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(0.5, found[0].t);
    EXPECT_EQ(Vec2(1, 0), found[0].point);
    EXPECT_EQ(0, found[0].leaf->id);

    // 2-D: a tree segment along the query counts, at the overlap's start.
    const std::vector<segment_t<2>> along = {{Vec2(3, 0), Vec2(1, 0)}};
    found.clear();
    // The tree segment runs from x = 3 back to x = 1, yet the overlap starts at x = 1 as seen
    // along the query. The tree is a temporary that ends with this statement, so only t and the
    // point may be read afterwards, not the leaf.
    abb_tree_t<2, 1>(along).ray_intersection(Vec2(0, 0), Vec2(2, 0), found);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(0.5, found[0].t);
    EXPECT_EQ(Vec2(1, 0), found[0].point);

    // 3-D: up through the top of the unit cube, leaving it.
    const abb_tree_t<3, 2> cube(cube_soup(1));
    std::vector<quillfab::ray_intersection_result_t<3>> crossings;
    // The height rises from 0.5 to 3 and meets the top at 1, so t = 0.5 / 2.5 = 0.2.
    cube.ray_intersection(Vec3(0.25, 0.5, 0.5), Vec3(0.25, 0.5, 3), crossings);
    ASSERT_EQ(1u, crossings.size());
    EXPECT_NEAR(0.2, crossings[0].t, 1e-15);
    ExpectNear(Vec3(0.25, 0.5, 1), crossings[0].point, 1e-15);
    EXPECT_FALSE(crossings[0].entering);
    EXPECT_FALSE(crossings[0].grazing);
    const triangle_t<3>& top = crossings[0].leaf->primitive;
    // The corners weighted by the barycentric numbers must give the crossing point again, which
    // ties the order of the weights to p0, p1 and p2.
    ExpectNear(crossings[0].point,
               crossings[0].barycentric[0] * top.p0 + crossings[0].barycentric[1] * top.p1 +
                   crossings[0].barycentric[2] * top.p2,
               1e-15);
    // Coming down from above it enters.
    crossings.clear();
    cube.ray_intersection(Vec3(0.25, 0.5, 3), Vec3(0.25, 0.5, 0.5), crossings);
    ASSERT_EQ(1u, crossings.size());
    EXPECT_TRUE(crossings[0].entering);
    EXPECT_NEAR(1 - 0.8, 1 - crossings[0].t, 1e-15);

    // A segment in the plane of a face does not cross it; segments starting
    // or ending on a face do (closed bounds).
    const std::vector<triangle_t<3>> flat = {{Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0)}};
    const abb_tree_t<3, 2> flat_tree(flat);
    crossings.clear();
    flat_tree.ray_intersection(Vec3(-1, 0.5, 0), Vec3(3, 0.5, 0), crossings);
    EXPECT_TRUE(crossings.empty());
    flat_tree.ray_intersection(Vec3(0.5, 0.5, 0), Vec3(0.5, 0.5, 1), crossings);
    // The results are added to those of the call before, so entry 0 is the segment that starts on
    // the face (t = 0) and entry 1 the one that ends on it (t = 1).
    flat_tree.ray_intersection(Vec3(0.5, 0.5, -1), Vec3(0.5, 0.5, 0), crossings);
    ASSERT_EQ(2u, crossings.size());
    EXPECT_EQ(0, crossings[0].t);
    EXPECT_EQ(1, crossings[1].t);
    // Nearly parallel: grazing.
    crossings.clear();
    // The height changes by only 2e-10 over a length of 2. The crossing is at the middle, (0.5,
    // 0.5, 0), well inside the triangle, so it is reported but marked as grazing.
    flat_tree.ray_intersection(Vec3(-0.5, 0.5, 1e-10), Vec3(1.5, 0.5, -1e-10), crossings);
    ASSERT_EQ(1u, crossings.size());
    EXPECT_TRUE(crossings[0].grazing);

    // The nearest crossing, below a preset t.
    quillfab::ray_intersection_result_t<3> first;
    // The height goes from -1 to 2, so the bottom is met at t = 1/3 and the top at 2/3; the bottom
    // wins.
    cube.first_ray_intersection(Vec3(0.5, 0.25, -1), Vec3(0.5, 0.25, 2), first);
    ASSERT_NE(nullptr, first.leaf);
    EXPECT_NEAR(1.0 / 3, first.t, 1e-15);
    EXPECT_TRUE(first.entering);
    quillfab::ray_intersection_result_t<3> preset;
    // The t passed in acts as an upper bound. Both crossings, at 1/3 and 2/3, lie beyond 0.3, so
    // the result keeps its null leaf and its t. Reusing a filled result for another query
    // therefore needs t reset first.
    preset.t = 0.3;
    cube.first_ray_intersection(Vec3(0.5, 0.25, -1), Vec3(0.5, 0.25, 2), preset);
    EXPECT_EQ(nullptr, preset.leaf);
    EXPECT_EQ(0.3, preset.t);

    // Empty trees cross nothing.
    const abb_tree_t<3, 2> empty(std::vector<triangle_t<3>>{});
    crossings.clear();
    empty.ray_intersection(Vec3(), Vec3(1, 1, 1), crossings);
    EXPECT_TRUE(crossings.empty());
    quillfab::ray_intersection_result_t<3> none;
    empty.first_ray_intersection(Vec3(), Vec3(1, 1, 1), none);
    EXPECT_EQ(nullptr, none.leaf);
}

// ---- Plane cut ------------------------------------------------------------------------------

TEST(AbbTreeQueryTest, PlaneCutAgreesWithTheTriangleTest)
{
    Scatter scatter(14);
    const std::vector<triangle_t<3>> triangles = scatter.triangles(10000);
    const abb_tree_t<3, 2> tree(triangles);
    for (int i = 0; i < 50; ++i) {
        const quillfab::plane_t plane{scatter.point<3>(), scatter.point<3>(-1, 1)};
        std::vector<segment_t<3>> expected;
        for (uint64_t j = 0; j < tree.leaves.size(); ++j) {
            Vec3 ends[2];
            if (quillfab::is_intersect_triangle_plane(tree.leaves[j].primitive, plane, ends))
                expected.push_back({ends[0], ends[1]});
        }
        std::vector<segment_t<3>> cut;
        tree.intersect_plane(plane, cut);
        // Equal counts and exactly equal end points also show that planes in general position are
        // cut where they are, without a shift.
        ASSERT_EQ(expected.size(), cut.size());
        for (size_t j = 0; j < cut.size(); ++j) {
            EXPECT_EQ(expected[j].p0, cut[j].p0);
            EXPECT_EQ(expected[j].p1, cut[j].p1);
        }
    }

    // A cube cut through its middle: a closed square of eight pieces.
    const abb_tree_t<3, 2> cube(cube_soup(1));
    std::vector<segment_t<3>> cut;
    cube.intersect_plane({Vec3(0, 0, 0.5), Vec3(0, 0, 1)}, cut);
    // The plane misses the top and bottom and crosses the two triangles of each of the four sides:
    // 4 * 2 = 8 pieces, whose lengths add up to the perimeter of 4.
    ASSERT_EQ(8u, cut.size());
    double length = 0;
    for (const segment_t<3>& s : cut) {
        EXPECT_EQ(0.5, s.p0[2]);
        EXPECT_EQ(0.5, s.p1[2]);
        length += (s.p1 - s.p0).length();
    }
    EXPECT_NEAR(4, length, 1e-12);

    const abb_tree_t<3, 2> empty(std::vector<triangle_t<3>>{});
    cut.clear();
    empty.intersect_plane({Vec3(), Vec3(0, 0, 1)}, cut);
    EXPECT_TRUE(cut.empty());
}

TEST(AbbTreeQueryTest, PlaneCutThroughVerticesShiftsThePlane)
{
    // The cube of side 2 cut in halves has vertices on z = 1: the cut is that
    // of the plane moved by 1e-8 times the largest extent, 2.
    const abb_tree_t<3, 2> cube(cube_soup(2, Vec3(), 2));
    std::vector<segment_t<3>> cut;
    cube.intersect_plane({Vec3(0, 0, 1), Vec3(0, 0, 1)}, cut);
    // The shifted plane lies just above the middle, so it meets only the upper row of each side:
    // two squares of two triangles, times four sides, is 16.
    ASSERT_EQ(16u, cut.size());
    for (const segment_t<3>& s : cut) {
        EXPECT_NEAR(1 + 2e-8, s.p0[2], 1e-15);
        EXPECT_NEAR(1 + 2e-8, s.p1[2], 1e-15);
    }
    // The shift follows the normal as given (not normalised).
    cut.clear();
    cube.intersect_plane({Vec3(0, 0, 1), Vec3(0, 0, -0.5)}, cut);
    ASSERT_EQ(16u, cut.size());
    // The shift is 1e-8 * 2 * -0.5 = -1e-8, which puts the plane just below the middle and in the
    // lower row of squares.
    EXPECT_NEAR(1 - 1e-8, cut[0].p0[2], 1e-15);
}

TEST(AbbTreeQueryTest, PlaneCutGivesUpOnLastingDegeneracies)
{
    const quillfab::plane_t plane{Vec3(0, 0, 0), Vec3(0, 0, 1)};

    // Every shifted plane meets another corner: one triangle with a corner at
    // each height the plane is moved to, and a large one fixing the extent.
    std::vector<triangle_t<3>> stairs = {{Vec3(-50, -50, -50), Vec3(50, -50, -50), Vec3(-50, 50, 50)}};
    // The large triangle spans -50 to 50 on each axis and the small ones stay within that range,
    // so the largest extent is 100 and each retry moves the plane by 1e-6.
    const Vec3 shift = 1e-8 * 100 * plane.n;
    Vec3 height = plane.x0;
    for (int i = 0; i < 40; ++i) {
        // The other two corners lie at heights 1 and -1, on either side of the plane, so the plane
        // passes through the first corner and splits the triangle.
        stairs.push_back({Vec3(i, 0, 0) + height, Vec3(i + 1, 0, 1), Vec3(i, 1, -1)});
        // The heights are summed step by step, since i * shift could round differently and miss
        // the plane's exact position. The 40 steps must outnumber the retries, or a shifted plane
        // would get past the last corner.
        height = height + shift;
    }
    const abb_tree_t<3, 2> tree(stairs);
    std::vector<segment_t<3>> cut;
    try {
        tree.intersect_plane(plane, cut);
        FAIL() << "no degeneracy reported";
    } catch (const quillfab::degeneracy_error& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("intersect_plane")) << e.what();
    }
    EXPECT_TRUE(cut.empty());

    // A tree whose box is too small to move the plane off a corner.
    const double ulp = std::numeric_limits<double>::epsilon();
    // The extent is one epsilon, so the shift is about 2e-24. Added to 1 it is lost in rounding,
    // and the plane stays on the two corners with x = 1 however often it is moved.
    const std::vector<triangle_t<3>> speck = {{Vec3(1, 1, 1), Vec3(1 + ulp, 1, 1), Vec3(1, 1 + ulp, 1)}};
    const abb_tree_t<3, 2> tiny(speck);
    EXPECT_THROW(tiny.intersect_plane({Vec3(1, 1, 1), Vec3(1, 0, 0)}, cut), quillfab::degeneracy_error);
    EXPECT_TRUE(cut.empty());

    // A box of no extent at all: triangles shrunk to one point. A plane
    // through the point leaves every corner on it, which is no cut and no
    // degeneracy, and the call ends.
    const std::vector<triangle_t<3>> points = {{Vec3(2, 3, 4), Vec3(2, 3, 4), Vec3(2, 3, 4)},
                                               {Vec3(2, 3, 4), Vec3(2, 3, 4), Vec3(2, 3, 4)}};
    const abb_tree_t<3, 2> flat(points);
    // The zero normal puts every point of space on the plane, so it has to end in the same empty
    // cut as the two proper normals.
    for (const Vec3& normal : {Vec3(0, 0, 1), Vec3(1, 1, 0), Vec3(0, 0, 0)}) {
        cut.clear();
        flat.intersect_plane({Vec3(2, 3, 4), normal}, cut);
        EXPECT_TRUE(cut.empty());
    }
}

TEST(AbbTreeQueryTest, PlaneCutWantsAnEmptyVector)
{
    const abb_tree_t<3, 2> cube(cube_soup(1));
    std::vector<segment_t<3>> cut = {{Vec3(7, 7, 7), Vec3(8, 8, 8)}};
    try {
        cube.intersect_plane({Vec3(0, 0, 0.5), Vec3(0, 0, 1)}, cut);
        FAIL() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        // Function name and condition are compared as whole strings, including the "<3,2>" without
        // a space, so rewording the assertion in the tree breaks this test.
        EXPECT_EQ("quillfab::abb_tree_t<3,2>::intersect_plane", e.function());
        EXPECT_EQ("!result.size()", e.condition());
    }
    // The check comes before the cut writes anything: the caller's segment is still there, alone
    // and unchanged.
    ASSERT_EQ(1u, cut.size());
    EXPECT_EQ(Vec3(7, 7, 7), cut[0].p0);
}

}  // namespace
