// Patch classification (against the mesh itself and against another mesh),
// the deletion of the patches that go, and the gluing of cut boundaries:
// merging coincident cut vertices, splitting a vertex with two fans, and
// faces that cannot be put back.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "IntersectionTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/intersections/classify_patches.h"
#include "fab/intersections/glue_cuts.h"
#include "fab/intersections/paths.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using Mesh = quill::TriMesh;
using FH = OpenMesh::FaceHandle;
using VH = OpenMesh::VertexHandle;

const quill::OVec<unsigned char, 4> grey(128, 128, 128, 255);

// Whether any vertex or face is marked deleted (garbage not collected yet).
bool has_garbage(const Mesh& mesh)
{
    for (const auto v : mesh.all_vertices())
        if (mesh.status(v).deleted()) return true;
    for (const auto f : mesh.all_faces())
        if (mesh.status(f).deleted()) return true;
    return false;
}

// Shells without intersections, so each is one patch: spheres (optionally
// reversed) numbered in the order added.
struct Shells
{
    explicit Shells(const std::vector<std::pair<double, Vec3>>& spheres, bool reverse_last = false)
    {
        for (size_t i = 0; i < spheres.size(); ++i) {
            Mesh one;
            add_sphere(one, 6, 10, spheres[i].first, spheres[i].second);
            if (reverse_last && i + 1 == spheres.size()) quillfab::flip_mesh(one);
            mesh.add_mesh(one);
            faces_per_shell = int(one.n_faces());
        }
        add_curve_properties(mesh);
        patches = quillfab::find_patches(mesh, {});
        quillfab::find_property(mesh, patch, quillfab::patch_property);
    }

    // The sign of "patch" on the faces of each shell, one of +1 / -1 each.
    std::vector<int> signs() const
    {
        std::vector<int> s;
        for (size_t f = 0; f < mesh.n_faces(); f += faces_per_shell) {
            const int sign = mesh.property(patch, FH(int(f))) > 0 ? 1 : -1;
            for (size_t g = f; g < f + faces_per_shell; ++g)
                EXPECT_EQ(sign, mesh.property(patch, FH(int(g))) > 0 ? 1 : -1) << g;
            s.push_back(sign);
        }
        return s;
    }

    Mesh mesh;
    int faces_per_shell = 0;
    std::vector<quillfab::patch_t> patches;
    quillfab::PatchHandle patch;
};

TEST(ClassifyPatchesTest, AgainstItselfKeepsThePatchesOfTheDepth)
{
    Shells shells({{3, Vec3()}, {1, Vec3(0.5, 0, 0)}, {1, Vec3(9, 0, 0)}});
    ASSERT_EQ(3u, shells.patches.size());
    quillfab::classify_patches(shells.mesh, shells.patches, 0);
    EXPECT_EQ(0, shells.patches[0].depth);
    EXPECT_EQ(1, shells.patches[1].depth);
    EXPECT_EQ(0, shells.patches[2].depth);
    EXPECT_EQ((std::vector<int>{1, -1, 1}), shells.signs());

    // Classifying again for depth 1 reads the ids through their signs.
    quillfab::classify_patches(shells.mesh, shells.patches, 1);
    EXPECT_EQ((std::vector<int>{-1, 1, -1}), shells.signs());

    EXPECT_EQ(2 * shells.faces_per_shell, quillfab::delete_inside_faces(shells.mesh));
    EXPECT_EQ(size_t(shells.faces_per_shell), shells.mesh.n_faces());
    EXPECT_FALSE(has_garbage(shells.mesh));
    EXPECT_EQ("", connectivity_fault(shells.mesh));
}

struct AgainstCase
{
    const char* name;
    bool reversed_other;
    int value;
    std::vector<int> signs;  // sphere inside the box, sphere outside
};

TEST(ClassifyPatchesTest, AgainstAnotherMeshByTheValue)
{
    const std::vector<AgainstCase> cases = {
        {"outward box keeps outside", false, 0, {-1, 1}},
        {"outward box, value 1 keeps inside", false, 1, {1, -1}},
        // Seen from an inside-out box the inside has depth -1.
        {"reversed box keeps inside", true, -1, {1, -1}},
    };
    for (const AgainstCase& c : cases) {
        SCOPED_TRACE(c.name);
        Shells shells({{0.5, Vec3()}, {0.5, Vec3(5, 0, 0)}});
        Mesh box;
        quillfab::make_cube(box, Vec3(), Vec3(2, 2, 2), grey);
        if (c.reversed_other) quillfab::flip_mesh(box);
        quillfab::classify_patches(shells.mesh, box, shells.patches, c.value);
        EXPECT_EQ(c.signs, shells.signs());
    }
}

// A patch none of whose faces is live has no depth to take.
TEST(ClassifyPatchesTest, PatchWithoutFacesGetsTheFallbackDepth)
{
    Shells shells({{1, Vec3()}});
    shells.patches.push_back(quillfab::patch_t{});
    shells.patches.back().id = 2;
    Mesh box;
    quillfab::make_cube(box, Vec3(), Vec3(2, 2, 2), grey);
    quillfab::classify_patches(shells.mesh, box, shells.patches, 0);
    EXPECT_EQ(INT_MAX, shells.patches[1].depth);
    quillfab::classify_patches(shells.mesh, shells.patches, 0);
    EXPECT_EQ(0, shells.patches[1].depth);
}

TEST(ClassifyPatchesTest, DeletionWithNothingNegativeStillCollectsGarbage)
{
    Shells shells({{1, Vec3()}});
    const auto v = shells.mesh.add_vertex(Mesh::Point(5, 5, 5));
    shells.mesh.delete_vertex(v);
    ASSERT_TRUE(has_garbage(shells.mesh));
    const size_t faces = shells.mesh.n_faces();
    EXPECT_EQ(0, quillfab::delete_inside_faces(shells.mesh));
    EXPECT_EQ(faces, shells.mesh.n_faces());
    EXPECT_FALSE(has_garbage(shells.mesh));
}

TEST(ClassifyPatchesTest, MissingPatchPropertyFailsTheAssertion)
{
    Mesh mesh;
    add_sphere(mesh, 6, 10, 1);
    Mesh other = mesh;
    std::vector<quillfab::patch_t> patches;
    const auto expect_assertion = [&](const char* condition, auto call) {
        try {
            call();
            ADD_FAILURE() << "no assertion";
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(condition, e.condition());
        }
    };
    expect_assertion("there", [&] { quillfab::classify_patches(mesh, patches, 0); });
    expect_assertion("there", [&] { quillfab::classify_patches(mesh, other, patches, 0); });
    expect_assertion("found", [&] { quillfab::delete_inside_faces(mesh); });
    expect_assertion("there", [&] { quillfab::glue_cuts(mesh); });
    EXPECT_EQ(other.n_faces(), mesh.n_faces());
}

// Two loose triangles as they are left after the inside was deleted: each
// has corners on a cut boundary that stand for intersection records.
class GlueTest : public ::testing::Test
{
protected:
    VH add(const Vec3& p) { return mesh.add_vertex(Mesh::Point(p[0], p[1], p[2])); }

    void mark(VH v, quillfab::VertexType type, int record)
    {
        mesh.property(types, v) = type;
        mesh.property(intersection, v) = record;
    }

    // Adds the properties once the faces are in, every vertex ordinary.
    void ready()
    {
        add_curve_properties(mesh);
        quillfab::find_property(mesh, types, quillfab::vertex_type_property);
        quillfab::find_property(mesh, intersection, quillfab::intersection_property);
    }

    Mesh mesh;
    quillfab::VertexTypeHandle types;
    quillfab::VertexIntersectionHandle intersection;
};

// The triangles meet only at one merged point: its star falls into two
// fans, and the second gets a vertex of its own, a thousandth of its edge
// length off along its normal.
TEST_F(GlueTest, VertexWithTwoFansBecomesTwoVertices)
{
    const double L = 2;
    const VH a0 = add(Vec3()), a1 = add(Vec3(0, 1, 0)), a2 = add(Vec3(0, 0, 1));
    const VH b0 = add(Vec3()), b1 = add(Vec3(L, 0, 0)), b2 = add(Vec3(L / 2, L * std::sqrt(3.0) / 2, 0));
    mesh.add_face(a0, a1, a2);
    mesh.add_face(b0, b1, b2);
    ready();
    mark(a0, quillfab::VERTEX_FACE_CUT, 7);
    mark(b0, quillfab::VERTEX_EDGE_CUT, 7);

    quillfab::glue_cuts(mesh);
    EXPECT_EQ(2u, mesh.n_faces());
    EXPECT_EQ(6u, mesh.n_vertices());
    EXPECT_FALSE(mesh.has_vertex_colors());
    std::vector<Vec3> points;
    for (const VH v : mesh.vertices()) points.push_back(quill::to_vector(mesh.point(v)));
    int at_origin = 0, moved = 0;
    for (const Vec3& p : points) {
        if (p.length() == 0) ++at_origin;
        if ((p - Vec3(0, 0, 0.001 * L)).length() < 1e-12) ++moved;
    }
    EXPECT_EQ(1, at_origin);
    EXPECT_EQ(1, moved);
    EXPECT_EQ("", connectivity_fault(mesh));
}

// Merging makes the second triangle run along the first one's edge in the
// same direction, which the mesh refuses: it is added on three new vertices,
// coloured yellow.
TEST_F(GlueTest, FaceThatCannotBeReAddedGetsColouredVertices)
{
    const VH p = add(Vec3()), q = add(Vec3(1, 0, 0)), r = add(Vec3(0, 1, 0));
    const VH p2 = add(Vec3()), q2 = add(Vec3(1, 0, 0)), s = add(Vec3(0.5, -1, 0.2));
    mesh.add_face(p, q, r);
    mesh.add_face(p2, q2, s);
    ready();
    mark(p, quillfab::VERTEX_FACE_CUT, 0);
    mark(p2, quillfab::VERTEX_EDGE_CUT, 0);
    mark(q, quillfab::VERTEX_FACE_CUT, 1);
    mark(q2, quillfab::VERTEX_EDGE_CUT, 1);

    quillfab::glue_cuts(mesh);
    EXPECT_EQ(2u, mesh.n_faces());
    EXPECT_EQ(6u, mesh.n_vertices());
    ASSERT_TRUE(mesh.has_vertex_colors());
    int yellow = 0;
    for (const VH v : mesh.vertices())
        if (mesh.color(v) == Mesh::Color(255, 255, 0, 255)) ++yellow;
    EXPECT_EQ(3, yellow);
    double area = 0;
    for (const FH f : mesh.faces()) area += mesh.area(f);
    EXPECT_NEAR(0.5 + 0.5 * 1 * std::sqrt(1 + 0.04), area, 1e-12);
    EXPECT_EQ("", connectivity_fault(mesh));
}

// Vertices inside the surface are left alone, and merged boundaries close up:
// two halves of a cube's side, split along a line of coincident cut vertices.
TEST_F(GlueTest, CoincidentBoundaryVerticesMergeIntoOne)
{
    const VH a = add(Vec3(0, 0, 0)), b = add(Vec3(1, 0, 0)), c = add(Vec3(0, 1, 0));
    const VH b2 = add(Vec3(1, 0, 0)), c2 = add(Vec3(0, 1, 0)), d = add(Vec3(1, 1, 0));
    mesh.add_face(a, b, c);
    mesh.add_face(b2, d, c2);
    ready();
    mark(b, quillfab::VERTEX_FACE_CUT, 0);
    mark(b2, quillfab::VERTEX_EDGE_CUT, 0);
    mark(c, quillfab::VERTEX_FACE_CUT, 1);
    mark(c2, quillfab::VERTEX_EDGE_CUT, 1);

    quillfab::glue_cuts(mesh);
    EXPECT_EQ(2u, mesh.n_faces());
    EXPECT_EQ(4u, mesh.n_vertices());
    EXPECT_EQ(5u, mesh.n_edges());
    EXPECT_FALSE(mesh.has_vertex_colors());
    EXPECT_EQ("", connectivity_fault(mesh));
}

}  // namespace
