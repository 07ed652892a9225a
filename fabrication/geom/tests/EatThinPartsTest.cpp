// Thin-part erosion and the fixes for edges that will neither collapse nor
// flip: a clean mesh is left alone with one progress line; spikes, needles,
// flat folds and flat or needle tetrahedra go; doubled faces, valence-3
// corners and tunnels are removed as the structure requires, and a tunnel
// split that would leave the mesh open fails its check, which reaches the
// caller of the erosion with a compact, consistent mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MeshTestUtil.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/detail/edge_removal.h"
#include "fab/mesh/eat_thin_parts.h"
#include "quill/Debug.h"

namespace {

using geomtest::Vec3;
using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

int eat(TriMesh& mesh, double epsilon, double min_quality, double limit, std::string* out = nullptr)
{
    testing::internal::CaptureStdout();
    int count = 0;
    try {
        count = quillfab::eat_thin_parts(mesh, epsilon, min_quality, limit);
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    const std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return count;
}

// Vertices shared by position: a closed mesh from a triangle soup.
void add_welded(TriMesh& mesh, const std::vector<quillfab::triangle_t<3>>& soup)
{
    std::map<std::vector<double>, VH> index;
    auto vertex = [&](const Vec3& p) {
        const std::vector<double> key{p[0], p[1], p[2]};
        auto it = index.find(key);
        if (it == index.end()) it = index.emplace(key, mesh.add_vertex(quill::to_ovec(p))).first;
        return it->second;
    };
    for (const auto& t : soup) mesh.add_face(vertex(t.p0), vertex(t.p1), vertex(t.p2));
}

void add_tetrahedron(TriMesh& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    const VH va = mesh.add_vertex(quill::to_ovec(a)), vb = mesh.add_vertex(quill::to_ovec(b));
    const VH vc = mesh.add_vertex(quill::to_ovec(c)), vd = mesh.add_vertex(quill::to_ovec(d));
    // Faces that close the surface; which way they face does not matter here.
    mesh.add_face(va, vc, vb);
    mesh.add_face(va, vb, vd);
    mesh.add_face(vb, vc, vd);
    mesh.add_face(vc, va, vd);
}

// The seven-vertex torus: every two vertices are joined, so every edge's
// apexes are joined too and no edge can be flipped.
void add_seven_vertex_torus(TriMesh& mesh, double height)
{
    std::vector<VH> v;
    for (int i = 0; i < 7; ++i) {
        const double phi = 2 * M_PI * i / 7;
        v.push_back(mesh.add_vertex(quill::to_ovec(Vec3(std::cos(phi), std::sin(phi), height * ((i * 3) % 7)))));
    }
    for (int i = 0; i < 7; ++i) {
        mesh.add_face(v[i], v[(i + 1) % 7], v[(i + 3) % 7]);
        mesh.add_face(v[i], v[(i + 3) % 7], v[(i + 2) % 7]);
    }
}

bool has_flat_fold(const TriMesh& mesh, double tolerance)
{
    for (auto e : mesh.edges()) {
        if (mesh.is_boundary(e) || !(std::fabs(mesh.dihedral_angle(e)) > M_PI / 2)) continue;
        const auto h0 = mesh.halfedge_handle(e, 0), h1 = mesh.halfedge_handle(e, 1);
        const Vec3 n = quillfab::face_triangle(mesh, mesh.face_handle(h0)).normal();
        const Vec3 apex = quill::to_vector(mesh.point(mesh.to_vertex_handle(mesh.next_halfedge_handle(h1))));
        if (std::fabs(n.dot(apex - quill::to_vector(mesh.point(mesh.to_vertex_handle(h0))))) < tolerance) return true;
    }
    return false;
}

double max_z(const TriMesh& mesh)
{
    double z = -INFINITY;
    for (auto v : mesh.vertices()) z = std::max(z, mesh.point(v)[2]);
    return z;
}

TEST(EatThinParts, CleanMeshPrintsOneLineAndStaysAsItIs)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    const std::vector<int> before = geomtest::links(mesh);
    std::string out;
    EXPECT_EQ(0, eat(mesh, 1e-5, 1e-5, 1e-5, &out));
    EXPECT_EQ(0u, out.find("eat thin parts iteration 0 (inner 0) with epsilon = 1e-05, delta = ")) << out;
    EXPECT_NE(std::string::npos, out.find(", 0 initial edges, volume ")) << out;
    EXPECT_NE(std::string::npos, out.find(", 266/528 vertices/faces\n")) << out;
    EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;
    EXPECT_EQ(before, geomtest::links(mesh));
}

struct thin_case
{
    const char* name;
    std::function<void(TriMesh&)> build;
    double epsilon, min_quality, limit;
    std::function<void(const TriMesh&)> check;
};

void expect_closed_and_consistent(const TriMesh& mesh)
{
    EXPECT_FALSE(mesh.has_boundary());
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
}

const thin_case thin_cases[] = {
    {"spike on a sphere",
     [](TriMesh& mesh) {
         geomtest::add_sphere(mesh, 24, 24, 1.0);
         mesh.set_point(OpenMesh::VertexHandle(0), TriMesh::Point(0.01, 0.005, 4));  // the north pole
     },
     0.06, 0.05, 0.06,
     [](const TriMesh& mesh) {
         EXPECT_LT(max_z(mesh), 1.1);
         EXPECT_GT(mesh.n_faces(), 900u);
         expect_closed_and_consistent(mesh);
     }},
    {"needle tetrahedron",
     [](TriMesh& mesh) { add_tetrahedron(mesh, Vec3(0, 0, 0), Vec3(1e-7, 0, 0), Vec3(0, 1e-7, 0), Vec3(0, 0, 1)); },
     1e-5, 1e-5, 1e-5, [](const TriMesh& mesh) { EXPECT_EQ(0u, mesh.n_faces()); }},
    {"flat tetrahedron",
     [](TriMesh& mesh) {
         add_tetrahedron(mesh, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0.5, 0.8, 0), Vec3(0.5, 0.3, 1e-7));
     },
     1e-5, 1e-5, 1e-5, [](const TriMesh& mesh) { EXPECT_EQ(0u, mesh.n_faces()); }},
    {"flat fold on a box",
     [](TriMesh& mesh) {
         add_welded(mesh, geomtest::cube_soup(4));
         // An inner vertex of the top face pushed in its plane across its
         // neighbours, so faces fold flat over each other.
         for (auto v : mesh.vertices()) {
             const TriMesh::Point p = mesh.point(v);
             if (p[2] == 1 && p[0] == 0.25 && p[1] == 0.5) mesh.set_point(v, TriMesh::Point(0.6, 0.5, 1));
         }
         ASSERT_TRUE(has_flat_fold(mesh, 1e-9));
     },
     1e-5, 1e-5, 1e-5,
     [](const TriMesh& mesh) {
         EXPECT_FALSE(has_flat_fold(mesh, 1e-9));
         expect_closed_and_consistent(mesh);
         EXPECT_NEAR(1.0, mesh.volume(), 1e-9);
     }},
};

class EatThinPartsCase : public testing::TestWithParam<thin_case>
{};

TEST_P(EatThinPartsCase, RemovesTheThinPart)
{
    const thin_case& c = GetParam();
    TriMesh mesh;
    c.build(mesh);
    EXPECT_GT(eat(mesh, c.epsilon, c.min_quality, c.limit), 0);
    c.check(mesh);
}

INSTANTIATE_TEST_SUITE_P(Shapes, EatThinPartsCase, testing::ValuesIn(thin_cases),
                         [](const testing::TestParamInfo<thin_case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(EdgeRemoval, UnflippableEdgeOfASeparateTetrahedronTakesItWhole)
{
    TriMesh mesh;
    add_tetrahedron(mesh, Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
    EXPECT_TRUE(quillfab::detail::remove_unflippable_edge(mesh, OpenMesh::EdgeHandle(0), false).empty());
    mesh.garbage_collection();
    EXPECT_EQ(0u, mesh.n_faces());
    EXPECT_EQ(0u, mesh.n_vertices());
}

TEST(EdgeRemoval, ValenceThreeCornerGoesIntoTheOtherEnd)
{
    // A triangular bipyramid: the poles have valence 3, the equator 4.
    TriMesh mesh;
    const VH n = mesh.add_vertex({0, 0, 1}), s = mesh.add_vertex({0, 0, -1});
    const VH p = mesh.add_vertex({1, 0, 0}), q = mesh.add_vertex({-0.5, 0.8, 0}), r = mesh.add_vertex({-0.5, -0.8, 0});
    for (auto f : {std::vector<VH>{n, p, q}, {n, q, r}, {n, r, p}, {s, q, p}, {s, r, q}, {s, p, r}})
        mesh.add_face(f[0], f[1], f[2]);
    const auto e = mesh.edge_handle(n, p);
    const std::vector<VH> touched = quillfab::detail::remove_unflippable_edge(mesh, e, false);
    ASSERT_EQ(1u, touched.size());
    EXPECT_EQ(p, touched[0]);
    EXPECT_TRUE(mesh.status(n).deleted());
    mesh.garbage_collection();
    EXPECT_EQ(4u, mesh.n_faces());
    expect_closed_and_consistent(mesh);
}

TEST(EdgeRemoval, DoubledFaceLosesItsApex)
{
    TriMesh mesh;
    const VH a = mesh.add_vertex({0, 0, 0}), b = mesh.add_vertex({1, 0, 0}), c = mesh.add_vertex({0, 1, 0});
    mesh.add_face(a, b, c);
    mesh.add_face(b, a, c);
    for (bool flip : {true, false}) {
        SCOPED_TRACE(flip);
        TriMesh copy = mesh;
        const auto e = copy.edge_handle(a, b);
        const auto touched = flip ? quillfab::detail::remove_unflippable_edge(copy, e, false)
                                  : quillfab::detail::remove_uncollapsible_edge(copy, e, false);
        EXPECT_TRUE(touched.empty());
        copy.garbage_collection();
        EXPECT_EQ(0u, copy.n_faces());
    }
}

TEST(EdgeRemoval, TunnelSplitLeavesTheMeshClosed)
{
    TriMesh mesh;
    add_seven_vertex_torus(mesh, 0.1);
    ASSERT_EQ(14u, mesh.n_faces());
    ASSERT_FALSE(mesh.has_boundary());
    const std::vector<VH> touched = quillfab::detail::remove_unflippable_edge(mesh, OpenMesh::EdgeHandle(0), false);
    EXPECT_EQ(6u, touched.size());
    mesh.garbage_collection();
    EXPECT_EQ(14u, mesh.n_faces());
    expect_closed_and_consistent(mesh);
    // Cut through its tunnel, the torus has become a sphere: V - E + F = 2.
    EXPECT_EQ(2, int(mesh.n_vertices()) - int(mesh.n_edges()) + int(mesh.n_faces()));
}

TEST(EdgeRemoval, TunnelSplitOfAnOpenMeshFailsItsCheck)
{
    TriMesh mesh;
    add_seven_vertex_torus(mesh, 0.1);
    mesh.add_face(mesh.add_vertex({5, 0, 0}), mesh.add_vertex({6, 0, 0}), mesh.add_vertex({5, 1, 0}));
    try {
        quillfab::detail::remove_unflippable_edge(mesh, OpenMesh::EdgeHandle(0), false);
        FAIL() << "no assertion";
    } catch (const quill::debug::assertion_error& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("!mesh.has_boundary()")) << error.what();
    }
}

}  // namespace

namespace {

TEST(EatThinParts, FailedCheckReachesTheCallerWithACompactMesh)
{
    // A seven-vertex torus whose face (0, 1, 3) is a sliver along edge 0-1:
    // that edge may neither collapse (its ends lie far off each other's
    // faces) nor flip (every two vertices are joined), and splitting the
    // tunnel cannot close the mesh while an open triangle lies beside it.
    TriMesh mesh;
    add_seven_vertex_torus(mesh, 0.1);
    const Vec3 corners[7] = {{0, 0, 0}, {2, 0, 0}, {0.3, 1.7, 0.9}, {1, 1e-7, 0},
                             {1.5, 1.2, -0.8}, {-0.6, 0.9, 1.1}, {0.8, -1.3, 0.6}};
    for (int i = 0; i < 7; ++i) mesh.set_point(VH(i), quill::to_ovec(corners[i]));
    mesh.add_face(mesh.add_vertex({5, 0, 0}), mesh.add_vertex({6, 0, 0}), mesh.add_vertex({5, 1, 0}));
    try {
        eat(mesh, 1e-5, 1e-5, 1e-5);
        FAIL() << "no assertion";
    } catch (const quill::debug::assertion_error& error) {
        EXPECT_NE(std::string::npos, std::string(error.what()).find("!mesh.has_boundary()")) << error.what();
    }
    for (auto f : mesh.all_faces()) EXPECT_FALSE(mesh.status(f).deleted());
    for (auto v : mesh.all_vertices()) EXPECT_FALSE(mesh.status(v).deleted());
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
}

}  // namespace
