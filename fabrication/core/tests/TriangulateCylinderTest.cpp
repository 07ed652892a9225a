// Bands of triangles between two holes: coaxial rims with different vertex
// counts, rims turned against each other, and open chains.

#include "quill/TriMesh.h"
#include "quill/TriangulateCylinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using quill::TriMesh;
using VH = TriMesh::VertexHandle;

const double pi = std::acos(-1.0);

// A cone-shaped cup facing out: apex at (0, 0, apex_z), rim of n vertices at
// height z (radius 1, first vertex at angle phase). Returns the rim.
std::vector<VH> add_cup(TriMesh& mesh, int n, double z, double apex_z, double phase)
{
    const VH apex = mesh.add_vertex(TriMesh::Point(0, 0, apex_z));
    std::vector<VH> rim;
    for (int i = 0; i < n; ++i) {
        const double a = phase + 2 * pi * i / n;
        rim.push_back(mesh.add_vertex(TriMesh::Point(std::cos(a), std::sin(a), z)));
    }
    for (int i = 0; i < n; ++i) {
        const VH u = rim[static_cast<size_t>(i)];
        const VH v = rim[static_cast<size_t>((i + 1) % n)];
        // Outward: the lower cup (apex below) sees its rim counter-clockwise from below.
        if (apex_z < z) mesh.add_face(apex, v, u);
        else mesh.add_face(apex, u, v);
    }
    return rim;
}

std::vector<VH> loop_vertices(const TriMesh& mesh, const std::vector<TriMesh::HalfedgeHandle>& loop)
{
    std::vector<VH> out;
    for (auto h : loop) out.push_back(mesh.to_vertex_handle(h));
    return out;
}

struct Rims
{
    int lower, upper;
    double phase;
};

class TriangulateCylinderRims : public ::testing::TestWithParam<Rims>
{};

TEST_P(TriangulateCylinderRims, CloseBothHolesWithOutwardFacingTriangles)
{
    const Rims& r = GetParam();
    TriMesh mesh;
    add_cup(mesh, r.lower, 0, -1, 0);
    add_cup(mesh, r.upper, 1, 2, r.phase);
    const auto loops = mesh.boundary_loops();
    ASSERT_EQ(loops.size(), 2u);
    std::vector<TriMesh::FaceHandle> faces;
    const int added = quill::triangulate_cylinder(mesh, loop_vertices(mesh, loops[0]), loop_vertices(mesh, loops[1]),
                                                  faces, quill::ShortEdgePriority(mesh), false);
    EXPECT_EQ(added, r.lower + r.upper);
    EXPECT_EQ(faces.size(), static_cast<size_t>(added));
    EXPECT_TRUE(mesh.boundary_loops().empty());
    EXPECT_FALSE(mesh.has_boundary());
    for (const auto f : faces) {
        const auto n = mesh.calc_face_normal(f);
        const auto c = mesh.calc_face_centroid(f);
        EXPECT_GT(n[0] * c[0] + n[1] * c[1], 0) << "face " << f.idx() << " faces inward";
    }
    double volume = 0;
    for (auto f : mesh.faces()) {
        auto fv = mesh.cfv_iter(f);
        const auto a = mesh.point(*fv++);
        const auto b = mesh.point(*fv++);
        const auto c = mesh.point(*fv);
        volume += (a | (b % c)) / 6;
    }
    EXPECT_GT(volume, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriangulateCylinderRims,
                         ::testing::Values(Rims{12, 12, 0}, Rims{8, 20, 0.1}, Rims{32, 5, 1.0}, Rims{3, 40, 2.5},
                                           Rims{64, 64, 0.05}));

TEST(TriangulateCylinder, OpenChainsAreJoinedEndToEnd)
{
    // Two strips facing +z with a gap between y = 1 and y = 2. Along their
    // holes the lower strip's top runs left to right, the upper strip's
    // bottom right to left.
    TriMesh mesh;
    const int n = 5;
    std::vector<VH> lower_bottom, lower_top, upper_bottom, upper_top;
    for (int i = 0; i < n; ++i) {
        lower_bottom.push_back(mesh.add_vertex(TriMesh::Point(i, 0, 0)));
        lower_top.push_back(mesh.add_vertex(TriMesh::Point(i, 1, 0)));
    }
    for (int i = 0; i < n + 2; ++i) {
        upper_bottom.push_back(mesh.add_vertex(TriMesh::Point(i * (n - 1.0) / (n + 1), 2, 0)));
        upper_top.push_back(mesh.add_vertex(TriMesh::Point(i * (n - 1.0) / (n + 1), 3, 0)));
    }
    auto strip = [&](const std::vector<VH>& b, const std::vector<VH>& t) {
        for (size_t i = 0; i + 1 < b.size(); ++i) {
            mesh.add_face(b[i], b[i + 1], t[i + 1]);
            mesh.add_face(b[i], t[i + 1], t[i]);
        }
    };
    strip(lower_bottom, lower_top);
    strip(upper_bottom, upper_top);
    const std::vector<VH> chain1(upper_bottom.rbegin(), upper_bottom.rend());
    std::vector<TriMesh::FaceHandle> faces;
    const int added = quill::triangulate_cylinder(mesh, lower_top, chain1, faces, quill::ShortEdgePriority(mesh), true);
    EXPECT_EQ(added, (n - 1) + (n + 1));
    double area = 0;
    for (const auto f : faces) {
        const auto normal = mesh.calc_face_normal(f);
        EXPECT_GT(normal[2], 0.99);
        auto fv = mesh.cfv_iter(f);
        const auto a = mesh.point(*fv++);
        const auto b = mesh.point(*fv++);
        const auto c = mesh.point(*fv);
        area += ((b - a) % (c - a)).norm() / 2;
    }
    EXPECT_NEAR(area, n - 1.0, 1e-12);
    EXPECT_EQ(mesh.boundary_loops().size(), 1u);
}

}  // namespace
