// Mirroring a mesh with a map from its elements to their copies and images.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "MeshTestUtil.h"
#include "MeshToolsTestUtil.h"
#include "fab/mesh/cut.h"
#include "fab/mesh/mirror_map.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using quill::TriMesh;
using quillfab::mirror_map_t;
using quillfab::plane_t;
using VH = OpenMesh::VertexHandle;
using FH = OpenMesh::FaceHandle;

// The normal may have any length: unit_vector() scales it before it is stored. reflect() needs
// this, because its formula holds for unit normals only.
plane_t make_plane(const Vec3& point, const Vec3& normal)
{
    plane_t plane;
    plane.x0 = point;
    plane.n = normal.unit_vector();
    return plane;
}

// Goes back along the normal by twice the signed distance. For the plane z = 0 and p = (1, 2, 3)
// the distance is 3, so the result is (1, 2, 3 - 6) = (1, 2, -3).
Vec3 reflect(const plane_t& plane, const Vec3& p) { return p - 2 * plane.n.dot(p - plane.x0) * plane.n; }

// Keeps the cyclic order, so equal windings compare equal wherever the list starts, while a
// reversed one still differs: {5, 2, 9} becomes {2, 9, 5}, its reverse {9, 2, 5} becomes {2, 5,
// 9}.
std::vector<int> rotated(std::vector<int> c)
{
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    return c;
}

// The corners of a face, rotated so that the lowest handle comes first.
std::vector<int> corners(const TriMesh& mesh, FH f)
{
    const auto v = mesh.vertex_handles(f);
    return rotated({v[0].idx(), v[1].idx(), v[2].idx()});
}

TEST(MirrorMap, ClosesAHalfModelOpenAlongThePlane)
{
    TriMesh whole;
    add_lumpy_sphere(whole, 12, 24, Vec3(0.2, 0.4, -0.3), radius_asymmetric);
    const plane_t plane = make_plane(Vec3(0.3, 0.3, -0.2), Vec3(0.4, 1, 0.3));
    const quill::Ref<const TriMesh> half = quillfab::cut(whole, plane, false, 1e-4);
    ASSERT_TRUE(half->has_boundary());

    mirror_map_t map;
    const auto mirrored = quillfab::mirror(half, plane, map, 1e-4);
    EXPECT_EQ(half.get(), map.source_mesh.get());
    EXPECT_EQ(mirrored.get(), map.mirrored_mesh.get());
    EXPECT_EQ("", connectivity_fault(*mirrored));
    EXPECT_FALSE(mirrored->has_boundary());
    // Reflection turns a face inside out, so the image faces need reversed winding. Without it the
    // image's signed volume would cancel the copy's.
    EXPECT_GT(mirrored->volume(), 0.0);

    std::size_t on_plane = 0;
    for (auto v : half->vertices()) {
        const auto [a, b] = map[v];
        const Vec3 p = quill::to_vector(half->point(v));
        // The copy must keep the source's coordinates bit for bit. The image is compared within
        // 1e-12, since reflect() may round differently.
        EXPECT_EQ(p, quill::to_vector(mirrored->point(a)));
        if (half->is_boundary(v)) {
            ++on_plane;
            EXPECT_EQ(a, b) << v.idx();
        } else {
            ASSERT_NE(a, b) << v.idx();
            ExpectNear(reflect(plane, p), quill::to_vector(mirrored->point(b)), 1e-12);
        }
    }
    // A source vertex yields two vertices, or one if it lies on the plane. With 100 vertices, 20
    // of them on the plane, the result has 180.
    EXPECT_EQ(2 * half->n_vertices() - on_plane, mirrored->n_vertices());
    ASSERT_EQ(2 * half->n_faces(), mirrored->n_faces());
    for (auto f : half->faces()) {
        const auto c = half->vertex_handles(f);
        const auto [copy, image] = map[f];
        EXPECT_EQ(rotated({map[c[0]].first.idx(), map[c[1]].first.idx(), map[c[2]].first.idx()}),
                  corners(*mirrored, copy));
        // The last two corners are swapped here: an image face runs c0, c2, c1, against the copy's
        // c0, c1, c2.
        EXPECT_EQ(rotated({map[c[0]].second.idx(), map[c[2]].second.idx(), map[c[1]].second.idx()}),
                  corners(*mirrored, image));
    }
    for (auto e : half->edges()) {
        const auto [copy, image] = map[e];
        ASSERT_TRUE(copy.is_valid());
        ASSERT_TRUE(image.is_valid());
        EXPECT_EQ(half->is_boundary(e), copy == image) << e.idx();
    }
}

// The triangle (0, 0, z0), (2, 0, 1), (0, 2, 1.5) against the plane z = 0: the
// box's largest side is 2, so a corner is shared up to 2 tol from the plane.
struct ShareCase
{
    // Signed height over the plane. At -0.5 the box reaches from -0.5 to 1.5 in z, so its largest
    // side is still 2.
    double z0;
    double tol;
    bool shared;
};

class MirrorMapSharing : public testing::TestWithParam<ShareCase>
{
};

TEST_P(MirrorMapSharing, SharesCornersWithinTheTolerance)
{
    const ShareCase& c = GetParam();
    const quill::Ref<TriMesh> mesh = quill::make_ref<TriMesh>();
    const VH v0 = mesh->add_vertex(TriMesh::Point(0, 0, c.z0));
    // The compiler may run the two add_vertex calls in either order, so these handles can differ
    // between builds. The lookups below use v0 alone.
    mesh->add_face(v0, mesh->add_vertex(TriMesh::Point(2, 0, 1)), mesh->add_vertex(TriMesh::Point(0, 2, 1.5)));
    mirror_map_t map;
    const auto mirrored = quillfab::mirror(mesh, make_plane(Vec3(), Vec3(0, 0, 1)), map, c.tol);
    EXPECT_EQ(c.shared, map[v0].first == map[v0].second);
    // Three corners doubled make 6. Sharing v0 saves one, which leaves 5.
    EXPECT_EQ(c.shared ? 5u : 6u, mirrored->n_vertices());
    EXPECT_EQ(2u, mirrored->n_faces());
}

INSTANTIATE_TEST_SUITE_P(Distances, MirrorMapSharing,
                         testing::Values(ShareCase{0.0, 0.0, true}, ShareCase{1e-12, 0.0, false},
                                         ShareCase{0.5, 0.25, true}, ShareCase{0.5, 0.2499, false},
                                         ShareCase{-0.5, 0.25, true}));

TEST(MirrorMap, EmptyMeshStillReplacesTheReferences)
{
    mirror_map_t map;
    const quill::Ref<TriMesh> first = quill::make_ref<TriMesh>();
    first->add_vertex(TriMesh::Point(1, 1, 1));
    const auto old = quillfab::mirror(first, make_plane(Vec3(), Vec3(1, 0, 0)), map, 0.01);
    ASSERT_EQ(1u, map.vertex_map.size());

    const quill::Ref<TriMesh> empty = quill::make_ref<TriMesh>();
    const auto mirrored = quillfab::mirror(empty, make_plane(Vec3(), Vec3(1, 0, 0)), map, 0.01);
    EXPECT_EQ(0u, mirrored->n_vertices());
    EXPECT_EQ(empty.get(), map.source_mesh.get());
    EXPECT_EQ(mirrored.get(), map.mirrored_mesh.get());
    // Entries of the earlier call stay.
    EXPECT_EQ(1u, map.vertex_map.size());
    // The map holds a counted reference to its latest result. The second call released the first
    // mesh, leaving old as its sole owner, whereas mirrored is shared with the map.
    EXPECT_EQ(1, old.use_count());
    EXPECT_EQ(2, mirrored.use_count());
}

TEST(MirrorMap, FaceInThePlaneThrowsAndLeavesThePartialMesh)
{
    const quill::Ref<TriMesh> mesh = quill::make_ref<TriMesh>();
    const VH a = mesh->add_vertex(TriMesh::Point(0, 0, 0));
    const VH b = mesh->add_vertex(TriMesh::Point(1, 0, 0));
    const VH c = mesh->add_vertex(TriMesh::Point(0, 1, 0));
    const VH d = mesh->add_vertex(TriMesh::Point(0, 0, 1));
    mesh->add_face(a, b, d);
    mesh->add_face(a, c, b);  // lies in z = 0
    mesh->add_face(b, c, d);
    mirror_map_t map;
    try {
        quillfab::mirror(mesh, make_plane(Vec3(), Vec3(0, 0, 1)), map, 1e-6);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("mesh_t mirror: a triangle lies entirely on the symmetry plane", e.what());
    }
    ASSERT_TRUE(map.mirrored_mesh);
    // a, b and c lie in the plane and stay single, d is doubled: 3 + 2 = 5. Face (a, b, d) was
    // already mirrored into two faces with one map entry when the second face threw.
    EXPECT_EQ(5u, map.mirrored_mesh->n_vertices());
    EXPECT_EQ(2u, map.mirrored_mesh->n_faces());
    EXPECT_EQ(1u, map.face_map.size());
}

TEST(MirrorMap, LookupsOfUnknownElementsFailTheirChecks)
{
    mirror_map_t map;
    struct Case
    {
        std::function<void()> lookup;
        const char* condition;
    };
    const Case cases[] = {
        {[&] { map[VH(3)]; }, "it != vertex_map.end()"},
        {[&] { map[FH(0)]; }, "it != face_map.end()"},
    };
    for (const Case& c : cases) {
        try {
            c.lookup();
            // A non-fatal failure, so the other case still runs. Both lookups report the same
            // function name, which leaves the condition text to tell them apart.
            ADD_FAILURE() << c.condition;
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ("quillfab::mirror_map_t::operator []", e.function());
            EXPECT_EQ(c.condition, e.condition());
        }
    }
}

}  // namespace
