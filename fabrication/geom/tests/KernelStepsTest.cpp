// The mesh kernel's steps that the repair compiles itself, against
// OpenMesh's own on the meshes users bring after random deletions, collapses
// and flips: the garbage collection leaves the same connectivity, points,
// status flags and property values, element for element, and the flip check
// gives the same answer for every edge.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "MeshTestUtil.h"
#include "fab/mesh/detail/flip_check.h"
#include "fab/mesh/detail/garbage.h"

namespace {

using geomtest::Vec3;
using quill::TriMesh;
using VH = OpenMesh::VertexHandle;
using HH = OpenMesh::HalfedgeHandle;
using EH = OpenMesh::EdgeHandle;
using FH = OpenMesh::FaceHandle;

// Properties of every kind of element, with values that tell elements apart.
struct tags
{
    OpenMesh::VPropHandleT<int> vertex;
    OpenMesh::HPropHandleT<double> halfedge;
    OpenMesh::EPropHandleT<int64_t> edge;
    OpenMesh::FPropHandleT<Vec3> face;

    explicit tags(TriMesh& mesh)
    {
        mesh.add_property(vertex, "gc test vertex");
        mesh.add_property(halfedge, "gc test halfedge");
        mesh.add_property(edge, "gc test edge");
        mesh.add_property(face, "gc test face");
        for (VH v : mesh.all_vertices()) mesh.property(vertex, v) = 7 * v.idx() + 1;
        for (HH h : mesh.all_halfedges()) mesh.property(halfedge, h) = 0.5 * h.idx();
        for (EH e : mesh.all_edges()) mesh.property(edge, e) = -3 * int64_t(e.idx());
        for (FH f : mesh.all_faces()) mesh.property(face, f) = Vec3(f.idx(), 1, -f.idx());
    }
};

// Everything a collection moves, in element order.
std::string state(const TriMesh& mesh, const tags& t)
{
    std::string out = std::to_string(mesh.n_vertices()) + " " + std::to_string(mesh.n_edges()) + " " +
                      std::to_string(mesh.n_faces()) + "\n";
    for (int i : geomtest::links(mesh)) out += std::to_string(i) + " ";
    out += "\n";
    for (VH v : mesh.all_vertices()) {
        const auto& p = mesh.point(v);
        out += std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + " " +
               std::to_string(mesh.status(v).bits()) + " " + std::to_string(mesh.property(t.vertex, v)) + "\n";
    }
    for (HH h : mesh.all_halfedges())
        out += std::to_string(mesh.status(h).bits()) + " " + std::to_string(mesh.property(t.halfedge, h)) + "\n";
    for (EH e : mesh.all_edges())
        out += std::to_string(mesh.status(e).bits()) + " " + std::to_string(mesh.property(t.edge, e)) + "\n";
    for (FH f : mesh.all_faces()) {
        const Vec3& x = mesh.property(t.face, f);
        out += std::to_string(mesh.status(f).bits()) + " " + std::to_string(mesh.halfedge_handle(f).idx()) + " " +
               std::to_string(x[0]) + "," + std::to_string(x[2]) + "\n";
    }
    return out;
}

// Deletes and collapses at random: faces (with or without their isolated
// vertices), vertices, edges, and collapses where the kernel allows them;
// marks some elements with other flags, which must travel with them.
void damage(TriMesh& mesh, std::mt19937& random, int steps)
{
    auto pick = [&](size_t n) { return static_cast<int>(random() % n); };
    for (int step = 0; step < steps && mesh.n_faces() > 0; ++step) {
        switch (random() % 7) {
        case 0: {
            const FH f(pick(mesh.n_faces()));
            if (!mesh.status(f).deleted()) mesh.delete_face(f, random() % 2 == 0);
            break;
        }
        case 1: {
            const VH v(pick(mesh.n_vertices()));
            if (!mesh.status(v).deleted()) mesh.delete_vertex(v, random() % 2 == 0);
            break;
        }
        case 2: {
            const EH e(pick(mesh.n_edges()));
            if (!mesh.status(e).deleted()) mesh.delete_edge(e, random() % 2 == 0);
            break;
        }
        case 3:
        case 4: {
            const HH h(pick(mesh.n_halfedges()));
            if (!mesh.status(mesh.edge_handle(h)).deleted() && mesh.is_collapse_ok(h)) mesh.collapse(h);
            break;
        }
        case 5: {
            const EH e(pick(mesh.n_edges()));
            if (!mesh.status(e).deleted() && mesh.is_flip_ok(e)) mesh.flip(e);
            break;
        }
        default: {
            mesh.status(VH(pick(mesh.n_vertices()))).set_feature(true);
            mesh.status(EH(pick(mesh.n_edges()))).set_locked(true);
            mesh.status(FH(pick(mesh.n_faces()))).set_selected(true);
            mesh.status(HH(pick(mesh.n_halfedges()))).set_tagged(true);
            break;
        }
        }
    }
}

void expect_same_collection(const TriMesh& input, const std::string& name)
{
    TriMesh theirs = input, ours = input;
    const tags their_tags(theirs), our_tags(ours);
    theirs.garbage_collection();
    quillfab::detail::collect_all_garbage(ours);
    ASSERT_EQ(state(theirs, their_tags), state(ours, our_tags)) << name;
    EXPECT_EQ("", geomtest::connectivity_fault(ours)) << name;
}

struct shape
{
    const char* name;
    std::function<void(TriMesh&)> build;
};

// A coarse CAD box, two shells added face by face in turn, a bow-tie of two
// fans on one vertex, an open sheet, a sphere whose pole fans are long thin
// triangles, and a box beside a sphere.
const std::vector<shape>& shapes()
{
    static const std::vector<shape> all = {
        {"box", [](TriMesh& m) { geomtest::add_cube(m, Vec3(0, 0, 0), 1); }},
        {"two tetrahedra", [](TriMesh& m) { geomtest::add_interleaved_tetrahedra(m); }},
        {"bow-tie", [](TriMesh& m) { geomtest::add_bowtie(m); }},
        {"open grid", [](TriMesh& m) { geomtest::add_open_grid(m, 9); }},
        {"thin sphere", [](TriMesh& m) { geomtest::add_sphere(m, 4, 120, 1.0); }},
        {"box and sphere",
         [](TriMesh& m) {
             geomtest::add_cube(m, Vec3(3, 0, 0), 1);
             geomtest::add_sphere(m, 12, 16, 1.0);
         }},
    };
    return all;
}

TEST(GarbageCollection, NothingDeletedLeavesTheMeshAsOpenMeshDoes)
{
    for (const shape& s : shapes()) {
        TriMesh mesh;
        s.build(mesh);
        expect_same_collection(mesh, s.name);
    }
}

TEST(GarbageCollection, EverythingDeletedLeavesAnEmptyMesh)
{
    for (const shape& s : shapes()) {
        TriMesh mesh;
        s.build(mesh);
        for (FH f : mesh.all_faces()) mesh.delete_face(f, true);
        expect_same_collection(mesh, s.name);
        TriMesh ours = mesh;
        quillfab::detail::collect_all_garbage(ours);
        EXPECT_EQ(0u, ours.n_vertices()) << s.name;
        EXPECT_EQ(0u, ours.n_faces()) << s.name;
    }
}

// Seeded: each seed damages each shape differently, lightly and heavily.
TEST(GarbageCollection, RandomDamageCollectsAsOpenMeshDoes)
{
    for (uint32_t seed = 1; seed <= 40; ++seed)
        for (const shape& s : shapes())
            for (int steps : {3, 40}) {
                TriMesh mesh;
                s.build(mesh);
                std::mt19937 random(seed);
                damage(mesh, random, steps);
                expect_same_collection(mesh, std::string(s.name) + ", seed " + std::to_string(seed) + ", " +
                                                 std::to_string(steps) + " steps");
            }
}

// collect_garbage does nothing to a mesh without deleted elements and
// collects one with them.
TEST(GarbageCollection, CollectsOnlyWhatIsDeleted)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 6, 8, 1.0);
    const std::vector<int> before = geomtest::links(mesh);
    quillfab::detail::collect_garbage(mesh);
    EXPECT_EQ(before, geomtest::links(mesh));
    EXPECT_FALSE(quillfab::detail::has_garbage(mesh));
    mesh.delete_face(FH(3), true);
    EXPECT_TRUE(quillfab::detail::has_garbage(mesh));
    const size_t faces = mesh.n_faces();
    quillfab::detail::collect_garbage(mesh);
    EXPECT_FALSE(quillfab::detail::has_garbage(mesh));
    EXPECT_EQ(faces - 1, mesh.n_faces());
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
}

// Every live edge, and every edge of a mesh whose deleted elements are
// collected; border edges, edges whose opposite corners are joined already
// (the tetrahedra, the box's flipped diagonals) and the bow-tie's shared
// vertex among them.
void expect_same_flip_answers(const TriMesh& mesh, const std::string& name)
{
    for (EH e : mesh.all_edges())
        if (!mesh.status(e).deleted())
            ASSERT_EQ(mesh.is_flip_ok(e), quillfab::detail::flip_ok(mesh, e)) << name << ", edge " << e.idx();
}

TEST(FlipCheck, AnswersAsOpenMeshOnCleanMeshes)
{
    for (const shape& s : shapes()) {
        TriMesh mesh;
        s.build(mesh);
        expect_same_flip_answers(mesh, s.name);
    }
    // A tetrahedron refuses every flip: the opposite corners are joined.
    TriMesh tetrahedra;
    geomtest::add_interleaved_tetrahedra(tetrahedra);
    for (EH e : tetrahedra.edges()) EXPECT_FALSE(quillfab::detail::flip_ok(tetrahedra, e));
    // An open sheet refuses its border and allows its inner diagonals.
    TriMesh grid;
    geomtest::add_open_grid(grid, 2);
    int allowed = 0;
    for (EH e : grid.edges()) {
        if (grid.is_boundary(e)) EXPECT_FALSE(quillfab::detail::flip_ok(grid, e));
        allowed += quillfab::detail::flip_ok(grid, e) ? 1 : 0;
    }
    EXPECT_GT(allowed, 0);
}

TEST(FlipCheck, RandomDamageAnswersAsOpenMesh)
{
    for (uint32_t seed = 1; seed <= 40; ++seed)
        for (const shape& s : shapes())
            for (int steps : {3, 40}) {
                TriMesh mesh;
                s.build(mesh);
                std::mt19937 random(seed);
                damage(mesh, random, steps);
                const std::string name =
                    std::string(s.name) + ", seed " + std::to_string(seed) + ", " + std::to_string(steps) + " steps";
                expect_same_flip_answers(mesh, name);
                quillfab::detail::collect_all_garbage(mesh);
                expect_same_flip_answers(mesh, name + ", collected");
            }
}

}  // namespace
