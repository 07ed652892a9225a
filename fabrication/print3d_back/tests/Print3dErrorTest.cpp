// Print error kinds, and the mesh defect search on the meshes users bring:
// a coarse CAD box, the same box open, inside out, with a collapsed sliver,
// with a second box through it and with one touching it, a broken download
// with several defects at once, and a dense scan.

#include "quill/TriMesh.h"
#include "quill/Shapes.h"
#include "quill/session/Print3dError.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using quill::Print3dError;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;
using print3dtest::add_box;

// Collapses neighbouring errors of one type into one entry and keeps the order. It does not remove
// repeats that are further apart: types 1, 1, 2, 1 give 1, 2, 1.
std::vector<int> kinds(const std::vector<quill::Ref<const Print3dError>>& errors)
{
    std::vector<int> out;
    for (const auto& e : errors) {
        if (out.empty() || out.back() != e->type) {
            out.push_back(e->type);
        }
    }
    return out;
}

TEST(Print3dError, TheKindsMessagesAndColours)
{
    const char* messages[6] = {"Degenerate Intersection", "Self Intersection", "Open Boundary",
                               "Negative Volume",         "Degenerate Triangle", "Small Triangle"};
    // The messages are listed in the order of the enum's values, so t serves as both index and
    // type. Negative volume, type 3, is the one kind whose fourth colour component is 0.5.
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(Print3dError::messages_for_error_type[Print3dError::Type(t)], messages[t]);
        EXPECT_EQ(Print3dError::colors_for_error_type.at(Print3dError::Type(t))[3], t == 3 ? 0.5 : 1.0);
    }
    EXPECT_EQ(Print3dError::messages_for_error_type.size(), 6u);
    EXPECT_EQ(Print3dError::colors_for_error_type.at(Print3dError::degenerate_triangle),
              Print3dError::colors_for_error_type.at(Print3dError::small_triangle));
    // Indexing a std::map with an unknown key inserts an empty entry. The lookup of 7 is therefore
    // done in a copy, which keeps the shared table at its six entries.
    std::map<Print3dError::Type, std::string> copy = Print3dError::messages_for_error_type;
    EXPECT_EQ(copy[Print3dError::Type(7)], "");
    const auto fresh = quill::make_ref<Print3dError>();
    EXPECT_TRUE(fresh->points.empty());
    EXPECT_EQ(fresh->shape, Print3dError::none);
}

TEST(FindMeshErrors, AClosedCoarseBoxHasNone)
{
    TriMesh box;
    add_box(box, V3(0, 0, 0), V3(10, 10, 10));
    EXPECT_TRUE(quill::find_mesh_errors(box).empty());
}

// Leaving out the top opens four edges, and the error holds one point for each, without repeating
// the first at the end. The heights are compared exactly, since the points are the mesh's own
// vertices.
TEST(FindMeshErrors, AnOpenBoxHasOneOpenBoundaryAlongItsLoop)
{
    TriMesh box;
    add_box(box, V3(0, 0, 0), V3(10, 10, 10), false, 1);
    const auto errors = quill::find_mesh_errors(box);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->type, Print3dError::open_boundary);
    EXPECT_EQ(errors[0]->shape, Print3dError::loop);
    ASSERT_EQ(errors[0]->points.size(), 4u);
    for (const V3& p : errors[0]->points) {
        EXPECT_EQ(p[2], 10.0);  // the top's rim
    }
}

// The error lists the corners of the whole mesh: 12 triangles with 3 points each make 36.
TEST(FindMeshErrors, AnInsideOutBoxHasANegativeVolumeOfAllItsTriangles)
{
    TriMesh box;
    add_box(box, V3(0, 0, 0), V3(1, 1, 1), true);
    const auto errors = quill::find_mesh_errors(box);
    ASSERT_EQ(kinds(errors), std::vector<int>{Print3dError::negative_volume});
    EXPECT_EQ(errors[0]->shape, Print3dError::triangles);
    EXPECT_EQ(errors[0]->points.size(), 36u);
}

// The sliver is reported twice, once with its three corners and once by its centre, (20 + 21 + 22)
// / 3 = 21 on the x axis. It also stands alone with open edges, so the test looks for the two
// kinds instead of comparing the full list.
TEST(FindMeshErrors, ACollapsedSliverIsDegenerateAndSmall)
{
    TriMesh mesh;
    add_box(mesh, V3(0, 0, 0), V3(10, 10, 10));
    const auto a = mesh.add_vertex(TriMesh::Point(20, 0, 0));
    const auto b = mesh.add_vertex(TriMesh::Point(21, 0, 0));
    const auto c = mesh.add_vertex(TriMesh::Point(22, 0, 0));  // on the line through a and b
    mesh.add_face(a, b, c);
    const auto errors = quill::find_mesh_errors(mesh);
    std::vector<int> found = kinds(errors);
    EXPECT_NE(std::find(found.begin(), found.end(), int(Print3dError::degenerate_triangle)), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), int(Print3dError::small_triangle)), found.end());
    for (const auto& e : errors) {
        if (e->type == Print3dError::degenerate_triangle) {
            EXPECT_EQ(e->shape, Print3dError::loop);
            EXPECT_EQ(e->points.size(), 3u);
        }
        if (e->type == Print3dError::small_triangle) {
            EXPECT_EQ(e->points.at(0), V3(21, 0, 0));
        }
    }
}

TEST(FindMeshErrors, BoxesThroughEachOtherCrossAndTouchingOnesAreDegenerate)
{
    TriMesh crossing;
    add_box(crossing, V3(0, 0, 0), V3(10, 10, 10));
    // Spans x from 5 to 15 and so passes through the first box's right side at x = 10.
    add_box(crossing, V3(5, 2, 3), V3(15, 6, 8));  // off the faces' diagonals
    const auto errors = quill::find_mesh_errors(crossing);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(kinds(errors).front(), Print3dError::self_intersection);
    for (const auto& e : errors) {
        // A crossing is reported by single points, while the touching case below yields an error
        // without any point. Code that reads points[0] has to allow for that.
        EXPECT_EQ(e->points.size(), 1u);
    }

    TriMesh touching;
    add_box(touching, V3(0, 0, 0), V3(10, 10, 10));
    add_box(touching, V3(10, 2.5, 2.5), V3(20, 7.5, 7.5));  // its left face lies on the first box's right face
    const auto touched = quill::find_mesh_errors(touching);
    ASSERT_FALSE(touched.empty());
    EXPECT_EQ(touched.front()->type, Print3dError::degenerate_intersection);
    EXPECT_TRUE(touched.front()->points.empty());
}

TEST(FindMeshErrors, ABoxWithOneTriangleDeletedHasOneLoopOfTheHolesStartVertices)
{
    TriMesh box;
    add_box(box, V3(0, 0, 0), V3(10, 10, 10));
    const TriMesh::FaceHandle gone(5);
    // The corners are fetched while the face still exists. No garbage collection follows, so their
    // handles can still be used to read the points after the deletion.
    const auto corners = box.vertex_handles(gone);
    box.delete_face(gone, false);
    const auto errors = quill::find_mesh_errors(box);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->type, Print3dError::open_boundary);
    EXPECT_EQ(errors[0]->shape, Print3dError::loop);
    const auto loops = box.boundary_loops();
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_EQ(errors[0]->points.size(), 3u);
    // The loop consists of halfedges, and the error must list the start vertex of each in the same
    // order. The comparison is exact and starts at the same halfedge.
    for (size_t k = 0; k < 3; ++k) {
        const auto p = box.point(box.from_vertex_handle(loops[0][k]));
        EXPECT_EQ(errors[0]->points[k], V3(p[0], p[1], p[2]));
    }
    // The loop runs around the deleted triangle's corners.
    for (int k = 0; k < 3; ++k) {
        const auto p = box.point(corners[k]);
        EXPECT_NE(std::find(errors[0]->points.begin(), errors[0]->points.end(), V3(p[0], p[1], p[2])),
                  errors[0]->points.end());
    }
}

TEST(FindMeshErrors, AFaceWithTwoEqualCornersIsOneDegenerateAndOneSmallTriangle)
{
    // A stray face beside a closed box whose last corner doubles its second
    // (two vertices at one place, as badly welded exports have them).
    TriMesh mesh;
    add_box(mesh, V3(0, 0, 0), V3(10, 10, 10));
    const auto a = mesh.add_vertex(TriMesh::Point(20, 0, 0));
    const auto b = mesh.add_vertex(TriMesh::Point(23, 3, 0));
    // Has its own handle at b's position, so the face has three different vertices although it has
    // no area.
    const auto twin = mesh.add_vertex(TriMesh::Point(23, 3, 0));
    mesh.add_face(a, b, twin);
    std::vector<quill::Ref<const Print3dError>> degenerate, small;
    // The stray face has open edges too; errors of other kinds are passed over here.
    for (const auto& e : quill::find_mesh_errors(mesh)) {
        if (e->type == Print3dError::degenerate_triangle) degenerate.push_back(e);
        if (e->type == Print3dError::small_triangle) small.push_back(e);
    }
    ASSERT_EQ(degenerate.size(), 1u);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(degenerate[0]->shape, Print3dError::loop);
    std::vector<V3> corners;
    // The box takes faces 0 to 11, so the stray face added after it is number 12.
    const auto handles = mesh.vertex_handles(TriMesh::FaceHandle(12));
    for (int k = 0; k < 3; ++k) {
        const auto p = mesh.point(handles[k]);
        corners.push_back(V3(p[0], p[1], p[2]));
    }
    EXPECT_EQ(degenerate[0]->points, corners);  // in the face's own order
    EXPECT_EQ(std::count(corners.begin(), corners.end(), V3(23, 3, 0)), 2);
    EXPECT_EQ(small[0]->shape, Print3dError::points_);
    ASSERT_EQ(small[0]->points.size(), 1u);
    // The small triangle is marked at its centre: x is (20 + 23 + 23) / 3 = 22 and y is (0 + 3 +
    // 3) / 3 = 2.
    EXPECT_NEAR((small[0]->points[0] - V3(22, 2, 0)).length(), 0, 1e-12);
}

TEST(FindMeshErrors, SeveralDefectsComeInTheOrderOfTheChecks)
{
    // A broken download: a large box inside out with a triangle missing, a
    // box through a second one, and a stray sliver of no area.
    TriMesh mesh;
    // The full box counts for -8000, against 1000 and 10 * 4 * 5 = 200 for the two upright ones,
    // so the total stays negative even with one triangle gone. It has to be added first, because
    // the next line deletes face 0.
    add_box(mesh, V3(0, 0, 0), V3(20, 20, 20), true);  // outweighs the other boxes' volume
    mesh.delete_face(TriMesh::FaceHandle(0), false);
    add_box(mesh, V3(30, 0, 0), V3(40, 10, 10));
    add_box(mesh, V3(35, 2, 3), V3(45, 6, 8));
    const auto a = mesh.add_vertex(TriMesh::Point(-20, 0, 0));
    const auto b = mesh.add_vertex(TriMesh::Point(-20, 5, 0));
    const auto c = mesh.add_vertex(TriMesh::Point(-20, 5, 0));
    mesh.add_face(a, b, c);
    // Removes the deleted face for good and may renumber what is left, so handles taken earlier
    // should not be used after this.
    mesh.garbage_collection();

    std::vector<int> types;
    for (const auto& e : quill::find_mesh_errors(mesh)) types.push_back(e->type);
    ASSERT_FALSE(types.empty());
    // The checks run in the order of the type values, so a sorted list shows that their results
    // are not mixed. Type 0 is not asked for below.
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    for (const int t : {1, 2, 3, 4, 5}) {
        EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << "type " << t;
    }
    // One loop around the missing triangle, one around the sliver.
    EXPECT_EQ(std::count(types.begin(), types.end(), int(Print3dError::open_boundary)), 2);
    EXPECT_EQ(std::count(types.begin(), types.end(), int(Print3dError::negative_volume)), 1);
}

// The expected values fit 4 * sqrt(3) * area divided by the sum of the squared sides. For the
// right triangle that is 4 * sqrt(3) * 0.5 / (1 + 1 + 2) = sqrt(3) / 2; for the thin one it is
// about 3464 / 1500002 = 0.0023, low but clearly above zero.
TEST(FindMeshErrors, TriangleQualityIsOneForEquilateralAndZeroWithoutArea)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        V3 a, b, c;
        // For the triangles without area both limits are 0, so the result has to be exactly zero
        // and not just tiny.
        double lo, hi;  // the quality's range
    } cases[] = {
        {V3(0, 0, 0), V3(1, 0, 0), V3(0.5, std::sqrt(3.0) / 2, 0), 1 - 1e-12, 1 + 1e-12},       // equilateral
        {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), std::sqrt(3.0) / 2 - 1e-12, std::sqrt(3.0) / 2 + 1e-12},  // right
        {V3(0, 0, 0), V3(1000, 0, 0), V3(500, 1, 0), 1e-3, 1e-2},  // a long thin CAD triangle: poor, not degenerate
        {V3(0, 0, 0), V3(1, 0, 0), V3(2, 0, 0), 0, 0},             // collinear
        {V3(0, 0, 0), V3(1, 0, 0), V3(1, 0, 0), 0, 0},             // two equal corners
        {V3(3, 3, 3), V3(3, 3, 3), V3(3, 3, 3), 0, 0},             // one point
    };
    for (const auto& k : cases) {
        const double q = quill::triangle_quality(k.a, k.b, k.c);
        EXPECT_GE(q, k.lo) << k.c;
        EXPECT_LE(q, k.hi) << k.c;
    }
    // A coordinate that is not a number must show up in the result instead of passing for a
    // quality of zero. It needs its own check because comparisons with NaN are false.
    EXPECT_TRUE(std::isnan(quill::triangle_quality(V3(0, 0, 0), V3(1, 0, 0), V3(nan, 1, 0))));

    // An equilateral face alone: its loop is the only defect.
    TriMesh mesh;
    // C++ does not fix the order in which the three vertices are created, so their numbers may
    // differ between compilers. The face's corner order is the same either way.
    mesh.add_face(mesh.add_vertex(TriMesh::Point(0, 0, 0)), mesh.add_vertex(TriMesh::Point(1, 0, 0)),
                  mesh.add_vertex(TriMesh::Point(0.5, std::sqrt(3.0) / 2, 0)));
    const auto errors = quill::find_mesh_errors(mesh);
    for (const auto& e : errors) {
        EXPECT_NE(e->type, Print3dError::degenerate_triangle);
        EXPECT_NE(e->type, Print3dError::small_triangle);
    }
}

TEST(FindMeshErrors, ADenseScanSphereHasNone)
{
    // 1.3 M triangles, as scanners deliver.
    const quill::Ref<TriMesh> sphere = quill::sphere_mesh(8, V3(1, 2, 3), 40);
    // Makes sure that the input really is dense: level 8 gives 20 * 4^8 = 1310720 triangles. With
    // a coarser sphere the check below would pass without testing the large case.
    ASSERT_GT(sphere->n_faces(), 1000000u);
    EXPECT_TRUE(quill::find_mesh_errors(*sphere).empty());
}

}  // namespace
