// The repair pipeline: a clean mesh passes with only its closing line, an
// inside-out one is turned around, a small cavity goes, and a generated corpus
// of defective meshes comes back closed, outward, without edge-face
// intersections and without degenerate contacts.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "MeshTestUtil.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/edge_face_search.h"
#include "fab/levelset/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/repair.h"

namespace {

using geomtest::Vec3;
using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

std::string repair(TriMesh& mesh)
{
    testing::internal::CaptureStdout();
    try {
        quillfab::repair_mesh(mesh, 1e-6, 179, 1e-5, 0);
    } catch (...) {
        std::cerr << testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What every repaired mesh must be: closed, outward, free of edge-face
// intersections and of degenerate contacts at 0.02 u.
void expect_printable(TriMesh& mesh)
{
    ASSERT_GT(mesh.n_faces(), 0u);
    EXPECT_FALSE(mesh.has_boundary());
    EXPECT_GT(mesh.volume(), 0);
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    const quill::Box<Vec3> box = mesh.bounding_box();
    const double u = 1e-6 * (box.max - box.min).length();
    EXPECT_FALSE(quillfab::has_degenerate_intersections(mesh, 0.02 * u));
    EXPECT_TRUE(quillfab::find_edge_face_intersections(mesh, true).empty());
}

TEST(RepairMesh, CleanSpherePrintsOnlyItsClosingLine)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    const double volume = mesh.volume();
    const std::string out = repair(mesh);
    EXPECT_EQ(1u, count(out, "repair done.\n")) << out;
    EXPECT_EQ(out.size() - 13, out.rfind("repair done.\n")) << out;
    EXPECT_EQ(0u, count(out, "mesh still has")) << out;
    EXPECT_NEAR(volume, mesh.volume(), 1e-3 * volume);
    expect_printable(mesh);
}

TEST(RepairMesh, InsideOutSphereComesBackOutward)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    const double volume = mesh.volume();
    quillfab::flip_mesh(mesh);
    ASSERT_LT(mesh.volume(), 0);
    repair(mesh);
    EXPECT_NEAR(volume, mesh.volume(), 1e-3 * volume);
    expect_printable(mesh);
}

TEST(RepairMesh, SmallInteriorBubbleIsRemoved)
{
    TriMesh mesh, bubble;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    const size_t faces = mesh.n_faces();
    geomtest::add_sphere(bubble, 6, 8, 0.005, Vec3(0.2, 0.1, 0.3));
    quillfab::flip_mesh(bubble);  // a cavity faces inward
    mesh.add_mesh(bubble);
    repair(mesh);
    EXPECT_EQ(1u, quillfab::get_connected_components(mesh).size());
    EXPECT_EQ(faces, mesh.n_faces());
    expect_printable(mesh);
}

}  // namespace
