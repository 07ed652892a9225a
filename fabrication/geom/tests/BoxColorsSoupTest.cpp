// Boxes, colour sets, bounding boxes and triangle soups.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GeomTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/box.h"
#include "fab/basics/colors.h"
#include "fab/basics/soup.h"
#include "quill/TriMesh.h"

namespace {

using namespace geomtest;
using quillfab::box_t;

// Builds a 1-D box from two plain numbers. The bounds are stored as given, so lo above hi makes a
// reversed box rather than a swapped one.
box_t<1> I(double lo, double hi)
{
    return {quill::Vector<double, 1>(lo), quill::Vector<double, 1>(hi)};
}

TEST(BoxTest, DefaultBoxIsEmptyAndGrowsToThePoint)
{
    EXPECT_TRUE(IsEmptyBox(box_t<1>()));
    EXPECT_TRUE(IsEmptyBox(box_t<2>()));
    EXPECT_TRUE(IsEmptyBox(box_t<3>()));
    // An empty box merged with a box is that box.
    const box_t<3> b{Vec3(1, 2, 3), Vec3(4, 5, 6)};
    // Merging is tried with the empty box on either side, because it has to be neutral both as the
    // box merged into and as the argument.
    ExpectBoxEq(b, box_t<3>().merge(b));
    ExpectBoxEq(b, b.merge(box_t<3>()));
}

TEST(BoxTest, DistanceBetweenBoxes)
{
    struct Case
    {
        const char* label;
        double expected;
        double actual;
    };
    // The distance is Euclidean over the gaps per axis, and an axis on which the ranges overlap or
    // touch adds 0. Apart on both axes: gaps 4 - 1 = 3 and 5 - 1 = 4 give 5. The 3-D row has gaps
    // 1, 2 and 2, so sqrt(1 + 4 + 4) = 3. The dimension is spelled out because it cannot be
    // deduced from braced arguments.
    const Case cases[] = {
        {"1-D apart", 2, quillfab::distance<1>(I(0, 1), I(3, 5))},
        {"1-D apart, other order", 2, quillfab::distance<1>(I(3, 5), I(0, 1))},
        {"1-D overlapping", 0, quillfab::distance<1>(I(0, 2), I(1, 3))},
        {"1-D touching", 0, quillfab::distance<1>(I(0, 1), I(1, 3))},
        {"2-D apart on both axes", 5, quillfab::distance<2>({Vec2(0, 0), Vec2(1, 1)}, {Vec2(4, 5), Vec2(6, 6)})},
        {"2-D apart on one axis", 2, quillfab::distance<2>({Vec2(0, 0), Vec2(1, 1)}, {Vec2(0.5, -4), Vec2(6, -2)})},
        {"2-D nested", 0, quillfab::distance<2>({Vec2(0, 0), Vec2(4, 4)}, {Vec2(1, 1), Vec2(2, 2)})},
        {"3-D apart", 3, quillfab::distance<3>({Vec3(0, 0, 0), Vec3(1, 1, 1)}, {Vec3(-3, 3, 3), Vec3(-1, 5, 4)})},
    };
    // The distances were computed while the table was built, so this loop only compares; the label
    // tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.actual) << c.label;
}

TEST(BoxTest, IntersectionOfDisjointBoxesStaysReversed)
{
    // Intersecting takes the larger min and the smaller max on each axis and does not normalise
    // the result. Here that leaves min (2, 2) above max (1, 1), which is how a caller can tell
    // that nothing overlaps.
    const box_t<2> r = box_t<2>{Vec2(0, 0), Vec2(1, 1)}.intersect({Vec2(2, 2), Vec2(3, 3)});
    EXPECT_EQ(Vec2(2, 2), r.min);
    EXPECT_EQ(Vec2(1, 1), r.max);

    ExpectBoxEq(box_t<3>{Vec3(1, 0, 2), Vec3(2, 1, 3)},
                box_t<3>{Vec3(0, 0, 0), Vec3(2, 2, 3)}.intersect({Vec3(1, -1, 2), Vec3(4, 1, 5)}));
    ExpectBoxEq(I(1, 2), I(0, 2).intersect(I(1, 3)));
}

TEST(BoxTest, CartesianContainsExpandedChebyshev)
{
    // The axes of the first box come first in the product: x runs over 1..2 and y over 3..4.
    ExpectBoxEq(box_t<2>{Vec2(1, 3), Vec2(2, 4)}, quillfab::cartesian<1, 1>(I(1, 2), I(3, 4)));

    const box_t<2> unit{Vec2(0, 0), Vec2(1, 1)};
    // Containment includes the border: a box contains itself, a flat box reaching from side to
    // side, and below even the single point at its corner.
    EXPECT_TRUE(unit.contains(unit));
    EXPECT_TRUE(unit.contains({Vec2(0, 0.5), Vec2(1, 0.5)}));
    EXPECT_FALSE(unit.contains({Vec2(0, 0.5), Vec2(1.5, 0.5)}));
    const box_t<3> cube{Vec3(0, 0, 0), Vec3(1, 1, 1)};
    EXPECT_TRUE(cube.contains({Vec3(1, 1, 1), Vec3(1, 1, 1)}));
    EXPECT_FALSE(cube.contains({Vec3(1, 1, 1), Vec3(1, 1, 1.5)}));

    ExpectBoxEq(box_t<3>{Vec3(-0.5, -0.5, -0.5), Vec3(1.5, 1.5, 1.5)}, cube.expanded(0.5));

    // The largest gap on any one axis counts, not the Euclidean length: (3, 5) lies 2 and 4 beyond
    // the box, giving 4. A point on the border has distance 0.
    EXPECT_EQ(4, unit.chebyshev_distance(Vec2(3, 5)));
    EXPECT_EQ(2, unit.chebyshev_distance(Vec2(-2, 0.5)));
    EXPECT_EQ(0, unit.chebyshev_distance(Vec2(0.5, 1)));
}

TEST(BoxTest, ProjectOntoDirection)
{
    const box_t<3> cube{Vec3(0, 0, 0), Vec3(1, 1, 1)};
    // The direction is not normalised: the far corner gives 1 + 1 + 1 = 3, not sqrt(3).
    ExpectBoxEq(I(0, 3), cube.project(Vec3(1, 1, 1)));
    ExpectBoxEq(I(-1, 1), cube.project(Vec3(1, -1, 0)));
    // With a negative component the extremes come from mixed corners: the low end is 1 - 4 = -3,
    // the high end 2 - 2 = 0.
    ExpectBoxEq(I(-3, 0), box_t<3>{Vec3(1, 2, 0), Vec3(2, 4, 5)}.project(Vec3(1, -1, 0)));
    // A reversed box counts as its min corner.
    ExpectBoxEq(I(5, 5), box_t<3>{Vec3(1, 2, 3), Vec3(0, 5, 5)}.project(Vec3(1, 2, 0)));
}

TEST(BoundingBoxTest, RingsTrianglesAndMeshes)
{
    EXPECT_TRUE(IsEmptyBox(quillfab::bounding_box<2>(std::vector<std::vector<Vec2>>{})));
    // Rings without points add nothing, so a list that is not empty can still give the empty box.
    EXPECT_TRUE(IsEmptyBox(quillfab::bounding_box<2>(std::vector<std::vector<Vec2>>{{}, {}})));
    EXPECT_TRUE(IsEmptyBox(quillfab::bounding_box<3>(std::vector<triangle_t<3>>{})));
    // The empty ring in the middle must not disturb the bounds gathered from the rings around it.
    const std::vector<std::vector<Vec2>> rings = {{Vec2(1, 2), Vec2(-1, 5)}, {}, {Vec2(0, -3)}};
    ExpectBoxEq(box_t<2>{Vec2(-1, -3), Vec2(1, 5)}, quillfab::bounding_box<2>(rings));
    const std::vector<std::vector<Vec3>> rings3 = {{Vec3(1, 2, 3)}, {Vec3(0, 4, -1), Vec3(2, 0, 0)}};
    ExpectBoxEq(box_t<3>{Vec3(0, 0, -1), Vec3(2, 4, 3)}, quillfab::bounding_box<3>(rings3));

    const triangle_t<3> t{Vec3(1, 5, 0), Vec3(-2, 0, 1), Vec3(0, 0, 7)};
    ExpectBoxEq(box_t<3>{Vec3(-2, 0, 0), Vec3(1, 5, 7)}, quillfab::bounding_box(t));
    ExpectBoxEq(box_t<2>{Vec2(0, -1), Vec2(3, 2)},
                quillfab::bounding_box(triangle_t<2>{Vec2(0, 2), Vec2(3, 0), Vec2(1, -1)}));
    // The second triangle has no area, yet its corners still stretch the box, down to -9 in z.
    const std::vector<triangle_t<3>> soup = {t, {Vec3(9, 9, 9), Vec3(9, 9, 9), Vec3(9, 9, -9)}};
    ExpectBoxEq(box_t<3>{Vec3(-2, 0, -9), Vec3(9, 9, 9)}, quillfab::bounding_box(soup));

    // Deleted and hidden vertices do not count.
    quill::TriMesh mesh;
    EXPECT_TRUE(IsEmptyBox(quillfab::bounding_box(mesh)));
    mesh.add_vertex(quill::TriMesh::Point(1, 1, 1));
    const auto far = mesh.add_vertex(quill::TriMesh::Point(100, 0, 0));
    const auto hidden = mesh.add_vertex(quill::TriMesh::Point(0, -100, 0));
    mesh.add_vertex(quill::TriMesh::Point(-1, 2, 0));
    // Setting the status only marks the vertex; it stays stored until garbage collection, so the
    // bounding box has to skip it. Counted, these two would push x to 100 and y to -100.
    mesh.status(far).set_deleted(true);
    mesh.status(hidden).set_hidden(true);
    ExpectBoxEq(box_t<3>{Vec3(-1, 1, 0), Vec3(1, 2, 1)}, quillfab::bounding_box(mesh));
}

TEST(ColorSetTest, MembershipAndRemoval)
{
    using quillfab::all_colors;
    ASSERT_EQ(6u, all_colors.size());
    const Vec3 expected_all[] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1),
                                 Vec3(1, 1, 0), Vec3(1, 0, 1), Vec3(0, 1, 1)};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(expected_all[i], all_colors[i]);
    EXPECT_TRUE(quillfab::no_colors.empty());

    // Removal keeps the order of the remaining colours, as the vector comparison below requires.
    const std::vector<Vec3> without_green = quillfab::color_set_sub(all_colors, Vec3(0, 1, 0));
    const std::vector<Vec3> expected = {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 1, 0), Vec3(1, 0, 1), Vec3(0, 1, 1)};
    EXPECT_EQ(expected, without_green);
    EXPECT_EQ(all_colors, quillfab::color_set_sub(all_colors, Vec3(0.5, 0, 0)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Vec3> with_nan = {Vec3(nan, 0, 0)};
    // NaN equals nothing, itself included, so the entry is not removed. The size is checked
    // because comparing the vectors would fail for the same reason.
    EXPECT_EQ(1u, quillfab::color_set_sub(with_nan, Vec3(nan, 0, 0)).size());

    EXPECT_TRUE(quillfab::is_in_color_set(Vec3(1, 0, 0), all_colors));
    EXPECT_FALSE(quillfab::is_in_color_set(Vec3(0.5, 0, 0), all_colors));
    EXPECT_FALSE(quillfab::is_in_color_set(Vec3(1, 0, 0), quillfab::no_colors));
    EXPECT_EQ(std::vector<Vec3>{Vec3(0, 0, 1)}, quillfab::color_set_vec(Vec3(0, 0, 1)));
}

TEST(SoupTest, FabToOmNeverSharesVertices)
{
    // Two halves of a unit square with a common diagonal from (1, 0) to (0, 1); sharing corners
    // would give 4 vertices instead of 6.
    const std::vector<triangle_t<3>> soup = {{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)},
                                             {Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)}};
    const quill::Ref<quill::TriMesh> mesh = quillfab::fab_to_om(soup);
    ASSERT_EQ(6u, mesh->n_vertices());
    ASSERT_EQ(2u, mesh->n_faces());
    // The shared edge is there twice, both times on the boundary.
    EXPECT_EQ(6u, mesh->n_edges());
    for (const auto e : mesh->edges()) EXPECT_TRUE(mesh->is_boundary(e));
    // Vertex 3i + j is corner j of triangle i; face i runs over its three
    // vertices in that cyclic order, and so do the triangles read back.
    const std::vector<triangle_t<3>> back = quillfab::triangles(*mesh);
    ASSERT_EQ(2u, back.size());
    for (int i = 0; i < 2; ++i) {
        const Vec3 corners[3] = {soup[i].p0, soup[i].p1, soup[i].p2};
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(corners[j], quill::to_vector(mesh->point(quill::TriMesh::VertexHandle(3 * i + j))));
        const auto v = mesh->vertex_handles(quill::TriMesh::FaceHandle(i));
        // A face may start at any of its corners, so the starting one is read from the mesh. If
        // face 1 starts at vertex 4, first is 4 - 3 = 1 and the expected order is 4, 5, 3.
        const int first = v[0].idx() - 3 * i;
        // This has to stop the test, since first goes into the array index below and a negative
        // value would read outside corners.
        ASSERT_TRUE(first >= 0 && first < 3);
        const Vec3 read[3] = {back[i].p0, back[i].p1, back[i].p2};
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(3 * i + (first + j) % 3, v[j].idx());
            EXPECT_EQ(corners[(first + j) % 3], read[j]);
        }
    }

    const quill::Ref<quill::TriMesh> empty = quillfab::fab_to_om({});
    EXPECT_EQ(0u, empty->n_vertices());
    EXPECT_EQ(0u, empty->n_faces());
    EXPECT_TRUE(quillfab::triangles(*empty).empty());
}

}  // namespace
