// The robust record search: edge-face crossings plus the mesh vertices where
// curves between faces that share a vertex end, indexed on the mesh.

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "IntersectionTestUtil.h"
#include "fab/intersections/edge_face_search.h"
#include "fab/intersections/robust_search.h"

namespace {

using namespace geomtest;
using quillfab::EFIntersection;
using Mesh = quill::TriMesh;
using Vec3 = quill::Vector<double, 3>;
using Tri = quill::Vector<int, 3>;

// An input mesh together with the records the search must return for it. The crossings come first
// and the vertex records after them, so `crossings` is also the index of the first entry of
// `corners`.
struct Case
{
    const char* name;
    std::vector<Vec3> points;
    std::vector<Tri> faces;
    int crossings;
    // Per vertex record, in order: its vertex and the crossings it lists.
    std::vector<std::pair<int, std::unordered_set<int>>> corners;
};

// Face 0, (0, 1, 2), lies in z = 0; the other faces pierce it.
const std::vector<Vec3> base = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0)};

// Takes a copy of the shared corners and appends to it, so the extra points are numbered from 3
// and the faces in the table can name them. The table calls this while it is being initialized, so
// `base` has to stay defined above it.
std::vector<Vec3> With(std::vector<Vec3> extra)
{
    std::vector<Vec3> points = base;
    points.insert(points.end(), extra.begin(), extra.end());
    return points;
}

// In the first case edge 3-4 pierces face 0 at (1, 1, 0), and the curve runs from there to the
// shared vertex 0; that gives crossing 0 and one vertex record listing {0}. In the third case
// faces 1 and 2 share edge 3-4, so its single crossing starts two curves, one to vertex 0 and one
// to vertex 1. Without a shared vertex the curve has a crossing at both ends, (1, 1, 0) and (0, 1,
// 0), and no vertex record appears.
const std::vector<Case> cases = {
    {"faces sharing one vertex cut each other",
     With({Vec3(1, 1, 1), Vec3(1, 1, -1)}),
     {Tri(0, 1, 2), Tri(0, 3, 4)},
     1,
     {{0, {0}}}},
    {"two curves end at one vertex",
     With({Vec3(1, 0.5, 1), Vec3(1, 0.5, -1), Vec3(0.5, 1.5, 1), Vec3(0.5, 1.5, -1)}),
     {Tri(0, 1, 2), Tri(0, 3, 4), Tri(0, 5, 6)},
     2,
     {{0, {0, 1}}}},
    {"both faces beside the crossing edge end their curves on the crossed face",
     With({Vec3(1, 1, 1), Vec3(1, 1, -1)}),
     {Tri(0, 1, 2), Tri(3, 4, 0), Tri(4, 3, 1)},
     1,
     {{0, {0}}, {1, {0}}}},
    {"faces sharing no vertex",
     With({Vec3(1, 1, 1), Vec3(1, 1, -1), Vec3(-2, 1, 0)}),
     {Tri(0, 1, 2), Tri(3, 4, 5)},
     2,
     {}},
    {"no crossing", With({Vec3(0, 0, 1), Vec3(1, 0, 2)}), {Tri(0, 1, 2), Tri(0, 3, 4)}, 0, {}},
};

TEST(RobustSearchTest, VertexRecordsWhereCurvesEnd)
{
    for (const Case& c : cases) {
        // The expectations don't depend on the flag, so both values must give the same records and
        // properties.
        for (const bool flag : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (flag ? " (true)" : " (false)"));
            Mesh mesh;
            add_faces(mesh, c.points, c.faces);
            ASSERT_EQ(c.faces.size(), mesh.n_faces());
            // The reference crossings are computed on a copy, so the mesh reaches the robust
            // search without anything the plain search may have left on it.
            Mesh plain(mesh);
            const std::vector<EFIntersection> crossings = quillfab::find_edge_face_intersections(plain, false);

            const std::vector<EFIntersection> records = quillfab::find_self_intersections_trusty(mesh, flag);
            ASSERT_EQ(size_t(c.crossings), crossings.size());
            // Both sizes are asserted, not just expected, because the loops below index the two
            // vectors up to these counts.
            ASSERT_EQ(c.crossings + c.corners.size(), records.size());
            // The crossings must keep the order of the plain search, since the lists stored on
            // faces and edges refer to them by position.
            for (int i = 0; i < c.crossings; ++i) {
                EXPECT_EQ(0, records[i].kind);
                EXPECT_EQ(crossings[i].edge, records[i].edge);
                EXPECT_EQ(crossings[i].face, records[i].face);
                EXPECT_TRUE(records[i].neighbors.empty());
            }

            quillfab::FaceIntersectionsHandle face_lists;
            quillfab::EdgeIntersectionsHandle edge_lists;
            quillfab::VertexIntersectionHandle intersection;
            ASSERT_TRUE(quillfab::find_property(mesh, face_lists, quillfab::intersections_property));
            ASSERT_TRUE(quillfab::find_property(mesh, edge_lists, quillfab::intersections_property));
            ASSERT_TRUE(quillfab::find_property(mesh, intersection, quillfab::intersection_property));
            // The lists hold record indices in ascending order. Vertex records have no face or
            // edge, so the loop stops at the crossings and a list containing a vertex record would
            // fail.
            for (const auto f : mesh.faces()) {
                std::vector<int> expected;
                for (int i = 0; i < c.crossings; ++i)
                    if (records[i].face == f.idx()) expected.push_back(i);
                EXPECT_EQ(expected, mesh.property(face_lists, f)) << "face " << f.idx();
            }
            for (const auto e : mesh.edges()) {
                std::vector<int> expected;
                for (int i = 0; i < c.crossings; ++i)
                    if (records[i].edge == e.idx()) expected.push_back(i);
                EXPECT_EQ(expected, mesh.property(edge_lists, e)) << "edge " << e.idx();
            }

            // A vertex without a record must hold -1, so the whole mesh is checked and not just
            // the corners where curves end.
            std::vector<int> expected_index(mesh.n_vertices(), -1);
            for (size_t k = 0; k < c.corners.size(); ++k) {
                const EFIntersection& r = records[c.crossings + k];
                const int v = c.corners[k].first;
                EXPECT_EQ(1, r.kind);
                EXPECT_EQ(-1, r.edge);
                EXPECT_EQ(-1, r.face);
                EXPECT_EQ(v, r.edge_vertex);
                EXPECT_EQ(v, r.face_vertex);
                // The comparison is exact: the record has to carry the mesh point itself, not a
                // computed intersection.
                EXPECT_EQ(c.points[v], r.point);
                EXPECT_EQ(c.corners[k].second, r.neighbors);
                // The stored value counts from the start of the whole record vector. In the third
                // case vertex 0 holds 1 and vertex 1 holds 2, after crossing 0.
                expected_index[v] = c.crossings + int(k);
            }
            for (const auto v : mesh.vertices())
                EXPECT_EQ(expected_index[v.idx()], mesh.property(intersection, v)) << "vertex " << v.idx();
        }
    }
}

// Properties left by an earlier run are reused: lists are not doubled and
// stale vertex indices are reset.
TEST(RobustSearchTest, ReusesExistingProperties)
{
    Mesh mesh;
    add_faces(mesh, cases[0].points, cases[0].faces);
    add_search_properties(mesh);
    quillfab::VertexIntersectionHandle intersection;
    quillfab::find_property(mesh, intersection, quillfab::intersection_property);
    // No curve ends at vertex 4 in this mesh, so the search writes no record index there, and the
    // 9 disappears only if old values are reset.
    mesh.property(intersection, Mesh::VertexHandle(4)) = 9;

    const auto records = quillfab::find_self_intersections_trusty(mesh, true);
    // One crossing and one vertex record, as in the first table case.
    ASSERT_EQ(2u, records.size());
    quillfab::FaceIntersectionsHandle face_lists;
    quillfab::find_property(mesh, face_lists, quillfab::intersections_property);
    // Comparing the whole list catches a repeated entry, which would read {0, 0}.
    EXPECT_EQ(std::vector<int>{0}, mesh.property(face_lists, Mesh::FaceHandle(records[0].face)));
    EXPECT_EQ(-1, mesh.property(intersection, Mesh::VertexHandle(4)));
    EXPECT_EQ(1, mesh.property(intersection, Mesh::VertexHandle(0)));
}

}  // namespace
