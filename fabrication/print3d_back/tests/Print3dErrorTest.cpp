// Print error kinds, and the mesh defect search on the meshes users bring:
// a coarse CAD box, the same box open, inside out, with a collapsed sliver,
// with a second box through it and with one touching it.

#include <quill/TriMesh.h>
#include <quill/print3d/Print3dError.h>

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using quill::Print3dError;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;
using print3dtest::add_box;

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
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(Print3dError::messages_for_error_type[Print3dError::Type(t)], messages[t]);
        EXPECT_EQ(Print3dError::colors_for_error_type.at(Print3dError::Type(t))[3], t == 3 ? 0.5 : 1.0);
    }
    EXPECT_EQ(Print3dError::messages_for_error_type.size(), 6u);
    EXPECT_EQ(Print3dError::colors_for_error_type.at(Print3dError::degenerate_triangle),
              Print3dError::colors_for_error_type.at(Print3dError::small_triangle));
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

TEST(FindMeshErrors, AnInsideOutBoxHasANegativeVolumeOfAllItsTriangles)
{
    TriMesh box;
    add_box(box, V3(0, 0, 0), V3(1, 1, 1), true);
    const auto errors = quill::find_mesh_errors(box);
    ASSERT_EQ(kinds(errors), std::vector<int>{Print3dError::negative_volume});
    EXPECT_EQ(errors[0]->shape, Print3dError::triangles);
    EXPECT_EQ(errors[0]->points.size(), 36u);
}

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
    add_box(crossing, V3(5, 2, 3), V3(15, 6, 8));  // off the faces' diagonals
    const auto errors = quill::find_mesh_errors(crossing);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(kinds(errors).front(), Print3dError::self_intersection);
    for (const auto& e : errors) {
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

}  // namespace
