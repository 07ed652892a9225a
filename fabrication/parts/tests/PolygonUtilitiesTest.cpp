// Polygon utilities on rings as cut outlines and slices come: nested squares,
// holes with islands, clockwise outer rings, collinear and repeated points.

#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/bridge/PolygonUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using quill::Ring2;
using quill::Rings2;
using V2 = quill::Vector<double, 2>;

// Counter-clockwise from the low corner. The tests compare rings point by point, so the starting
// point matters as much as the direction.
Ring2 square(double x, double y, double size)
{
    return {V2(x, y), V2(x + size, y), V2(x + size, y + size), V2(x, y + size)};
}

TEST(PolygonUtilities, NestedSquaresGiveParentsParitiesGroupsAndOrientation)
{
    const Rings2 rings{square(0, 0, 8), square(2, 2, 4), square(3, 3, 2)};  // areas 64, 16, 4
    const auto areas = quill::polygon_areas(rings);
    EXPECT_EQ(areas, (std::vector<double>{64, 16, 4}));
    const auto parents = quill::polygon_parents(rings, areas);
    // The parent is the innermost ring around: ring 2 lies in both others but gets 1. A ring
    // inside no other gets -1.
    EXPECT_EQ(parents, (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(quill::depth_parities(parents), (std::vector<int>{0, 1, 0}));
    // A part is an outer ring with its direct holes. The island in the hole has even depth again,
    // so it opens a part of its own.
    EXPECT_EQ(quill::part_indices(parents), (std::vector<std::vector<int>>{{0, 1}, {2}}));
    const Rings2 oriented = quill::orient_polygons(rings);
    EXPECT_EQ(oriented[0], rings[0]);
    // The hole is reversed as a whole list, so it now begins with its former last point.
    EXPECT_EQ(oriented[1], Ring2(rings[1].rbegin(), rings[1].rend()));
    EXPECT_EQ(oriented[2], rings[2]);
    EXPECT_EQ(quill::orient_polygons(oriented), oriented);

    // The areas are 1, 16 and 1, so the largest ring is not the first; parents must come from
    // containment, not from list order.
    const Rings2 apart{square(0, 0, 1), square(5, 0, 4), square(6, 1, 1)};
    const auto p = quill::polygon_parents(apart, quill::polygon_areas(apart));
    EXPECT_EQ(p, (std::vector<int>{-1, -1, 1}));
    EXPECT_EQ(quill::part_indices(p), (std::vector<std::vector<int>>{{0}, {1, 2}}));
    const Ring2 clockwise(rings[0].rbegin(), rings[0].rend());
    EXPECT_EQ(quill::orient_polygons(Rings2{clockwise})[0], rings[0]);
    EXPECT_TRUE(quill::polygon_areas({}).empty());
    EXPECT_TRUE(quill::part_indices({}).empty());
}

TEST(PolygonUtilities, NearlyCollinearPointsGoRepeatedOnesStay)
{
    Ring2 with_mid = square(0, 0, 2);
    with_mid.insert(with_mid.begin() + 1, V2(1, 0));
    const Rings2 out = quill::simplify_coincident_lines({with_mid, {V2(0, 0), V2(1, 0), V2(2, 0)}}, 1e-6);
    ASSERT_EQ(out.size(), 1u);  // the three collinear points are gone
    EXPECT_EQ(out[0], square(0, 0, 2));
    Ring2 doubled = square(0, 0, 2);
    // Corner (2, 2) now stands twice in a row. All five points have to survive, although (1, 0)
    // above is removed.
    doubled.insert(doubled.begin() + 2, doubled[2]);
    EXPECT_EQ(quill::simplify_coincident_lines({doubled}, 1e-6)[0].size(), 5u);
}

TEST(PolygonUtilities, ScanLinesOfTheUnitSquare)
{
    const auto lines = quill::all_line_intersections({square(0, 0, 1)}, V2(0, 0), 0.25, 0);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].empty());
    for (int k = 1; k <= 4; ++k) {
        ASSERT_EQ(lines[k].size(), 1u);
        EXPECT_NEAR(lines[k][0].min, 1e-9, 1e-15);
        EXPECT_NEAR(lines[k][0].max, 1 + 1e-9, 1e-15);
    }
    EXPECT_TRUE(quill::all_line_intersections({}, V2(0, 0), 1, 1).empty());
    // A ring on the negative side of the origin is an assertion, not an empty result.
    EXPECT_THROW(quill::all_line_intersections({square(-3, 0, 1)}, V2(0, 0), 1, 0), quill::debug::assertion_error);
}

TEST(PolygonUtilities, RingsToSegmentMeshesAndBack)
{
    const Ring2 t1{V2(0, 0), V2(1, 0), V2(0, 1)}, t2{V2(5, 5), V2(6, 5), V2(5, 6)};
    const auto [mesh, points] = quill::to_segment_mesh({t1, t2}, false);
    EXPECT_EQ(points.size(), 6);
    std::vector<quill::Vector<int, 2>> segments(mesh->elements.begin(), mesh->elements.end());
    // Point numbers run on from ring to ring, and each ring's last segment returns to its own
    // first point.
    EXPECT_EQ(segments, (std::vector<quill::Vector<int, 2>>{{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}}));
    // Open: k - 1 segments a ring, none joining one ring to the next.
    const auto [open_mesh, open_points] = quill::to_segment_mesh({t1, t2}, true);
    EXPECT_EQ(open_mesh->elements.size(), 4);
    EXPECT_LE(open_mesh->nodes(), open_points.size());
    const auto [none, no_points] = quill::to_segment_mesh({}, false);
    EXPECT_EQ(none->elements.size(), 0);

    const Rings2 back = quill::quillfab_polygons(*mesh, points);
    ASSERT_EQ(back.size(), 2u);
    // The order of the rings is left open here, but the triangle must come back with the same
    // starting point.
    EXPECT_TRUE(std::find(back.begin(), back.end(), t1) != back.end());
    // The segments refer to points up to index 5, so three points are too few.
    EXPECT_THROW(quill::quillfab_polygons(*mesh, quill::Array<V2>(3)), quill::ValueError);
}

// The handler is a plain function, so what it collects has to live in a global.
std::vector<std::string> g_warnings;
void keep(const std::string& message, const char*, const char*, int) { g_warnings.push_back(message); }

TEST(PolygonUtilities, OpenPolylinesWarnOncePerProcess)
{
    const auto before = quill::debug::set_warning_handler(&keep);
    // The closed ring comes first because the message appears once per process: after an open one,
    // silence would prove nothing. For the same reason no earlier call in the process may have
    // used the warning up.
    const auto [closed, points] = quill::to_segment_mesh({{V2(0, 0), V2(1, 0), V2(0, 1)}}, false);
    quill::get_polygon_elements(*closed);
    EXPECT_TRUE(g_warnings.empty());
    const auto [open, more] = quill::to_segment_mesh({{V2(0, 0), V2(1, 0), V2(0, 1)}}, true);
    EXPECT_EQ(quill::get_polygon_elements(*open).size(), 0);
    quill::get_polygon_elements(*open);
    // Restored before the last check, so that later tests do not report into this list.
    quill::debug::set_warning_handler(before);
    EXPECT_EQ(g_warnings, std::vector<std::string>{"Open or nonmanifold polygon detected"});
}

}  // namespace
