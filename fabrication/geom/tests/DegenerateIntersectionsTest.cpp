// The near-contact test: edges close to edges, vertices close to faces, and
// edges meeting two unrelated faces at almost the same point.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "IntersectionTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/detail/near_contacts.h"
#include "fab/intersections/detail/search_memory.h"
#include "fab/intersections/edge_face_search.h"

namespace {

using namespace geomtest;
using Mesh = quill::TriMesh;
using Tri = quill::Vector<int, 3>;

const double tol = 1e-3;

// A face in z = 0 and a separate vertex at height h above (x, y), joined to
// a far-away face so that only the vertex comes close.
void VertexAbove(Mesh& mesh, double x, double y, double h)
{
    add_faces(mesh,
              {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0), Vec3(x, y, h), Vec3(x - 1, y + 3, 2),
               Vec3(x + 1, y + 3, 2)},
              {Tri(0, 1, 2), Tri(3, 5, 4)});
}

// Face 0 in z = 0, a face in the tilted plane z = y + gap above it, and a
// face with a vertical edge through both at (0, 0): the edge meets them
// `gap` apart, while their edges and corners stay far from each other.
void StackedSheets(Mesh& mesh, double gap)
{
    add_faces(mesh,
              {Vec3(-2, -2, 0), Vec3(2, -2, 0), Vec3(0, 2, 0),                                 // sheet
               Vec3(-1, -1, gap - 1), Vec3(1, -1, gap - 1), Vec3(0, 1, gap + 1),               // tilted sheet
               Vec3(0, 0, -1.5), Vec3(0, 0, 1.5), Vec3(3.5, 3, 0)},                            // the edge
              {Tri(0, 1, 2), Tri(3, 4, 5), Tri(6, 7, 8)});
}

// Two faces in z = 0 whose first edges leave a common vertex at a small
// angle: close to each other only at that vertex. With `split`, the second
// face has its own copy of the vertex.
void Wedge(Mesh& mesh, bool split)
{
    std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, -1, 0), Vec3(1, 0.05, 0), Vec3(1, 1, 0)};
    if (split) points.push_back(Vec3(0, 0, 0));
    add_faces(mesh, points, {Tri(0, 2, 1), Tri(split ? 5 : 0, 3, 4)});
}

struct Case
{
    const char* name;
    std::function<void(Mesh&)> build;
    double tol;
    bool expected;
};

std::vector<Case> Cases()
{
    return {
        {"closed sphere", [](Mesh& m) { add_sphere(m, 8, 12, 1); }, tol, false},
        {"two overlapping spheres",
         [](Mesh& m) {
             add_sphere(m, 8, 12, 1);
             add_sphere(m, 8, 12, 1, Vec3(0.7, 0.3, 0.2));
         },
         1e-7, false},
        {"vertex 0.5 tol above a face", [](Mesh& m) { VertexAbove(m, 1, 1, 0.5 * tol); }, tol, true},
        {"vertex 0.5 tol below a face", [](Mesh& m) { VertexAbove(m, 1, 1, -0.5 * tol); }, tol, true},
        {"vertex 2 tol above a face", [](Mesh& m) { VertexAbove(m, 1, 1, 2 * tol); }, tol, false},
        {"vertex on the plane outside the face", [](Mesh& m) { VertexAbove(m, 3, 3, 0); }, tol, false},
        {"vertex on a face, tol 0", [](Mesh& m) { VertexAbove(m, 1, 1, 0); }, 0, false},
        {"edges from a common vertex", [](Mesh& m) { Wedge(m, false); }, tol, false},
        {"the same edges without the common vertex", [](Mesh& m) { Wedge(m, true); }, tol, true},
        {"edge through two sheets 0.5 tol apart", [](Mesh& m) { StackedSheets(m, 0.5 * tol); }, tol, true},
        {"edge through two sheets 2 tol apart", [](Mesh& m) { StackedSheets(m, 2 * tol); }, tol, false},
        {"edge through two sheets 0.5 tol apart, tol 0", [](Mesh& m) { StackedSheets(m, 0.5 * tol); }, 0, false},
        {"edge through the common edge of two faces",
         [](Mesh& m) {
             add_faces(m, {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 2, 0), Vec3(0, 2, 0), Vec3(1, 1, -1),
                           Vec3(1, 1, 1), Vec3(4, 4, 0.5)},
                       {Tri(0, 1, 2), Tri(0, 2, 3), Tri(4, 5, 6)});
         },
         tol, true},
    };
}

TEST(DegenerateIntersectionsTest, Table)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        c.build(mesh);
        const auto links_before = links(mesh);
        EXPECT_EQ(c.expected, quillfab::has_degenerate_intersections(mesh, c.tol));
        EXPECT_EQ(links_before, links(mesh));
    }
}

// Within a repair the test keeps what it measures, and the removal measures a
// mesh before its first sweep: every later answer about the same mesh, the
// edge-face records included, is the one the full search gives.
TEST(DegenerateIntersectionsTest, MeasuredAnswersAreTheSearchedOnes)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        c.build(mesh);
        const std::vector<quillfab::EFIntersection> searched = quillfab::find_edge_face_intersections(mesh, false);

        // A least measure below the tolerance is where the test has to look.
        const quillfab::detail::near_contacts measured = quillfab::detail::measure_near_contacts(mesh, 2 * c.tol);
        if (c.expected) EXPECT_FALSE(measured.clear_of(c.tol));
        ASSERT_EQ(searched.size(), measured.records.size());

        const quillfab::detail::search_memory_scope scope;
        EXPECT_EQ(c.expected, quillfab::has_degenerate_intersections(mesh, c.tol));
        EXPECT_EQ(c.expected, quillfab::has_degenerate_intersections(mesh, c.tol));  // from what it kept
        const std::vector<quillfab::EFIntersection> first = quillfab::find_edge_face_intersections(mesh, true);
        const std::vector<quillfab::EFIntersection> all = quillfab::find_edge_face_intersections(mesh, false);
        ASSERT_EQ(searched.size(), all.size());
        EXPECT_EQ(searched.empty() ? 0u : 1u, first.size());
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(searched[i].edge, all[i].edge);
            EXPECT_EQ(searched[i].face, all[i].face);
            EXPECT_EQ(searched[i].t, all[i].t);
            EXPECT_EQ(searched[i].point, all[i].point);
            EXPECT_EQ(searched[i].bary, all[i].bary);
            EXPECT_EQ(searched[i].edge, measured.records[i].edge);
            EXPECT_EQ(searched[i].face, measured.records[i].face);
        }
    }
}

}  // namespace
