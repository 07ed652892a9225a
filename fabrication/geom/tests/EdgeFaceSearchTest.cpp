// The edge-face search and the mesh error lists built on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "IntersectionTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/soup.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/intersections/detail/search_memory.h"
#include "fab/intersections/edge_face_search.h"
#include "fab/mesh/find_mesh_errors.h"
#include "fab/mesh/mesh_utils.h"

namespace {

using namespace quillfab;
using geomtest::Vec3;
using quill::TriMesh;
using FH = OpenMesh::FaceHandle;
using VH = OpenMesh::VertexHandle;
using HH = OpenMesh::HalfedgeHandle;
using EH = OpenMesh::EdgeHandle;

Vec3 pos(const TriMesh& mesh, VH v)
{
    return quill::to_vector(mesh.point(v));
}

// A unit cube and a smaller one turned about a generic axis, cutting into it.
void add_crossing_cubes(TriMesh& mesh)
{
    // The unit cube takes vertices 0 to 7 and the smaller one the 8 after them. The count taken
    // between the two calls is what lets the loop below turn the second cube alone.
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    const int first = static_cast<int>(mesh.n_vertices());
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 0.8);
    const double a = 0.37, b = 0.61;
    for (int i = first; i < first + 8; ++i) {
        // Subtracting 0.4, half the side of 0.8, puts the cube's centre at the origin, so the two
        // turns spin it in place. It is then moved to a centre of (0.93, 0.81, 0.72), inside the
        // unit cube near its corner (1, 1, 1), where it sticks out through the walls. The turns
        // keep the edges of one cube from lying in the planes of the other, as the strict tests of
        // crossing_pairs need.
        Vec3 p = pos(mesh, VH(i)) - Vec3(0.4, 0.4, 0.4);
        p = Vec3(std::cos(a) * p[0] - std::sin(a) * p[1], std::sin(a) * p[0] + std::cos(a) * p[1], p[2]);
        p = Vec3(p[0], std::cos(b) * p[1] - std::sin(b) * p[2], std::sin(b) * p[1] + std::cos(b) * p[2]);
        mesh.set_point(VH(i), quill::to_ovec(p + Vec3(0.93, 0.81, 0.72)));
    }
}

// Edge-face pairs whose edge ends lie strictly on both sides of the face's
// plane and whose crossing lies strictly inside the face: the pairs of a mesh
// in general position, found without any tree.
std::set<std::pair<int, int>> crossing_pairs(const TriMesh& mesh)
{
    std::set<std::pair<int, int>> pairs;
    for (auto e : mesh.edges()) {
        const auto ends = mesh.vertex_handles(e);
        const Vec3 a = pos(mesh, ends[0]), b = pos(mesh, ends[1]);
        for (auto f : mesh.faces()) {
            const auto c = mesh.vertex_handles(f);
            // An edge touches a face that holds one of its ends at that end, which is no crossing,
            // so such faces are passed over just as the search passes them over.
            if (c[0] == ends[0] || c[1] == ends[0] || c[2] == ends[0] || c[0] == ends[1] || c[1] == ends[1] ||
                c[2] == ends[1])
                continue;
            const Vec3 p0 = pos(mesh, c[0]), p1 = pos(mesh, c[1]), p2 = pos(mesh, c[2]);
            const Vec3 n = (p1 - p0).cross(p2 - p0);
            // Heights of both ends over the face's plane, scaled by the length of n. The scale
            // cancels in the quotient below: da = 2 and db = -6 give 2 / 8, a crossing a quarter
            // of the way from a to b. Opposite signs also keep da - db away from zero, and a face
            // of no area gives 0 for both and is skipped.
            const double da = n.dot(a - p0), db = n.dot(b - p0);
            if (!(da * db < 0)) continue;
            const Vec3 x = a + (da / (da - db)) * (b - a);
            // Each weight is positive when x lies on the inner side of one side of the triangle.
            // All three must be strictly positive, so a crossing on a border is dropped here,
            // although the search reports it; only meshes in general position may be compared this
            // way.
            const double w0 = n.dot((p2 - p1).cross(x - p1)), w1 = n.dot((p0 - p2).cross(x - p2)),
                         w2 = n.dot((p1 - p0).cross(x - p0));
            if (w0 > 0 && w1 > 0 && w2 > 0) pairs.emplace(e.idx(), f.idx());
        }
    }
    return pairs;
}

TEST(EdgeFaceSearch, ClosedSurfacesWithoutCrossingsGiveNothing)
{
    TriMesh empty;
    EXPECT_TRUE(find_edge_face_intersections(empty, false).empty());

    TriMesh sphere;
    geomtest::add_sphere(sphere, 24, 32, 1.0);
    EXPECT_TRUE(find_edge_face_intersections(sphere, false).empty());
    EXPECT_TRUE(find_edge_face_intersections(sphere, true).empty());
    // The mesh keeps current face normals.
    ASSERT_TRUE(sphere.has_face_normals());
    // Each stored normal is held against one computed afresh from the corners, so a normal that
    // was never filled in or has gone stale would differ by more than the 1e-12 allowed.
    for (FH f : sphere.faces()) {
        const auto expected = sphere.calc_face_normal(f);
        EXPECT_NEAR(0.0, (sphere.normal(f) - expected).length(), 1e-12);
    }
}

TEST(EdgeFaceSearch, CrossingCubesGiveEveryCrossingEdgeOncePerCrossedFaceInEdgeOrder)
{
    TriMesh mesh;
    add_crossing_cubes(mesh);
    const auto records = find_edge_face_intersections(mesh, false);
    const auto expected = crossing_pairs(mesh);
    ASSERT_FALSE(expected.empty());

    std::set<std::pair<int, int>> found;
    // Starting below every index lets the first record pass. Equal neighbours are allowed in the
    // check, since one edge may cross several faces and then has several records in a row.
    int last_edge = -1;
    for (const EFIntersection& r : records) {
        EXPECT_EQ(0, r.kind);
        EXPECT_LE(last_edge, r.edge);
        last_edge = r.edge;
        EXPECT_TRUE(found.emplace(r.edge, r.face).second) << "edge " << r.edge << " face " << r.face << " twice";
        // t runs from the to-vertex of halfedge 2e to that of 2e + 1.
        const Vec3 a = pos(mesh, mesh.to_vertex_handle(mesh.halfedge_handle(EH(r.edge), 0)));
        const Vec3 b = pos(mesh, mesh.to_vertex_handle(mesh.halfedge_handle(EH(r.edge), 1)));
        geomtest::ExpectNear(a + r.t * (b - a), r.point, 1e-12);
        // The barycentric weights belong to the corners in the order vertex_handles gives them.
        // The point must come out the same from the edge's parameter and from the face's weights,
        // which ties both sets of numbers to the right elements.
        const auto c = mesh.vertex_handles(FH(r.face));
        geomtest::ExpectNear(r.bary[0] * pos(mesh, c[0]) + r.bary[1] * pos(mesh, c[1]) + r.bary[2] * pos(mesh, c[2]),
                             r.point, 1e-12);
        EXPECT_EQ(-1, r.edge_vertex);
        EXPECT_EQ(-1, r.face_vertex);
    }
    // Comparing whole sets catches a missing pair as well as an extra one. Repeats would vanish in
    // the set, which is why they are caught above when emplace reports that the pair was already
    // there.
    EXPECT_EQ(expected, found);
}

// A square of two triangles in z = 0 (diagonal from (0,0) to (2,2)) and a thin
// upright triangle whose one edge is given by `low` - `high`.
void add_square_and_spike(TriMesh& mesh, const Vec3& low, const Vec3& high)
{
    // The order of the calls fixes the numbers the tests use: the square has vertices 0 to 3 and
    // faces 0 (where y < x) and 1 (where y > x), and the spike has low as vertex 4 and high as
    // vertex 5.
    const VH s0 = mesh.add_vertex(TriMesh::Point(0, 0, 0)), s1 = mesh.add_vertex(TriMesh::Point(2, 0, 0)),
             s2 = mesh.add_vertex(TriMesh::Point(2, 2, 0)), s3 = mesh.add_vertex(TriMesh::Point(0, 2, 0));
    mesh.add_face(s0, s1, s2);
    mesh.add_face(s0, s2, s3);
    const VH p = mesh.add_vertex(quill::to_ovec(low)), q = mesh.add_vertex(quill::to_ovec(high)),
             r = mesh.add_vertex(quill::to_ovec(high + Vec3(0.1, -0.05, 0.3)));
    mesh.add_face(p, q, r);
}

TEST(EdgeFaceSearch, BordersAndEndpointsCount)
{
    struct Case
    {
        const char* name;
        Vec3 low, high;
        std::vector<int> faces;  ///< the faces the edge low-high is reported against
        double t;                ///< -1: any
    };
    // A crossing at (1, 1) lies on the diagonal and so counts for both faces, while (1.5, 0.5)
    // lies in face 0 and (0.5, 1.5) in face 1. The expected t of 0.5 reads the same from either
    // end; where the edge merely ends on the face, t is 0 or 1 depending on the direction of its
    // first halfedge, hence the -1.
    const Case cases[] = {
        {"through the shared diagonal", Vec3(1, 1, -1), Vec3(1, 1, 1), {0, 1}, 0.5},
        {"through the middle of one face", Vec3(1.5, 0.5, -1), Vec3(1.5, 0.5, 1), {0}, 0.5},
        {"ending on a face", Vec3(0.5, 1.5, 0), Vec3(0.5, 1.5, 1), {1}, -1},
        {"lying in the square's plane", Vec3(0.5, 0.25, 0), Vec3(1.5, 0.25, 0), {}, -1},
        {"missing it", Vec3(3, 3, -1), Vec3(3, 3, 1), {}, -1},
    };
    for (const Case& c : cases) {
        TriMesh mesh;
        add_square_and_spike(mesh, c.low, c.high);
        const int spike_edge = mesh.edge_handle(VH(4), VH(5)).idx();
        std::vector<int> faces;
        for (const EFIntersection& r : find_edge_face_intersections(mesh, false)) {
            // The edge from low to the spike's third corner can pierce the square too: in the
            // first case it runs from z = -1 to z = 1.3 and passes z = 0 at about (1.04, 0.98).
            // Its records are not what the table describes.
            if (r.edge != spike_edge) continue;
            faces.push_back(r.face);
            if (c.t >= 0) {
                EXPECT_DOUBLE_EQ(c.t, r.t) << c.name;
            } else {
                EXPECT_TRUE(r.t == 0 || r.t == 1) << c.name << " t " << r.t;
            }
        }
        std::sort(faces.begin(), faces.end());
        EXPECT_EQ(c.faces, faces) << c.name;
    }
}

TEST(EdgeFaceSearch, EdgesAreNeverReportedAgainstFacesSharingAnEnd)
{
    // A fan folded so that its faces pass through each other near the centre.
    TriMesh mesh;
    // Both faces hang on vertex c, so an edge such as c-a meets the face c-d-e at c itself. Since
    // an edge ending on a face otherwise counts, only the rule about shared ends keeps these
    // contacts out of the records.
    const VH c = mesh.add_vertex(TriMesh::Point(0, 0, 0));
    const VH a = mesh.add_vertex(TriMesh::Point(1, 0, 0)), b = mesh.add_vertex(TriMesh::Point(0, 1, 0.2)),
             d = mesh.add_vertex(TriMesh::Point(1, 0.2, -0.5)), e = mesh.add_vertex(TriMesh::Point(0.5, 1, -0.3));
    mesh.add_face(c, a, b);
    mesh.add_face(c, d, e);
    for (const EFIntersection& r : find_edge_face_intersections(mesh, false)) {
        const auto ends = mesh.vertex_handles(EH(r.edge));
        const auto corners = mesh.vertex_handles(FH(r.face));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NE(corners[k], ends[0]);
            EXPECT_NE(corners[k], ends[1]);
        }
    }
}

TEST(EdgeFaceSearch, FirstOnlyFindsTheFirstRecordExactlyWhenThereAreAny)
{
    // Two meshes without records, the sphere and the cubes two units apart, and two with records,
    // one from plain crossings and one from an edge that only ends on a face.
    std::vector<TriMesh> meshes(4);
    geomtest::add_sphere(meshes[0], 8, 12, 1.0);
    add_crossing_cubes(meshes[1]);
    add_square_and_spike(meshes[2], Vec3(0.5, 1.5, 0), Vec3(0.5, 1.5, 1));
    geomtest::add_cube(meshes[3], Vec3(0, 0, 0), 1);
    geomtest::add_cube(meshes[3], Vec3(3, 0, 0), 1);
    for (size_t i = 0; i < meshes.size(); ++i) {
        const auto all = find_edge_face_intersections(meshes[i], false);
        const auto first = find_edge_face_intersections(meshes[i], true);
        ASSERT_EQ(all.empty() ? 0u : 1u, first.size()) << i;
        if (!first.empty()) {
            EXPECT_EQ(all[0].edge, first[0].edge);
            EXPECT_EQ(all[0].face, first[0].face);
        }
    }
}

// While searches are remembered, a mesh found clean and then changed is
// searched again: moving the second of two separate cubes into the first, or
// replacing the mesh by crossing cubes, brings back the crossings.
TEST(EdgeFaceSearch, RememberedCleanMeshIsSearchedAgainOnceChanged)
{
    // The second cube spans x to x + 1: at 3 it is clear of the first, at 0.5 it overlaps it. The
    // shifts of 0.2 and 0.3 keep its y and z faces out of the planes of the first cube's faces.
    const auto cubes = [](double x) {
        TriMesh mesh;
        geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
        geomtest::add_cube(mesh, Vec3(x, 0.2, 0.3), 1);
        return mesh;
    };
    // The scope object must live through all the searches below, as it is what makes them
    // remembered; each later change of the mesh is then made while a clean result is held.
    const quillfab::detail::search_memory_scope memory;
    TriMesh mesh = cubes(3);
    ASSERT_TRUE(find_edge_face_intersections(mesh, false).empty());
    EXPECT_TRUE(find_edge_face_intersections(mesh, true).empty());

    const TriMesh moved = cubes(0.5);
    // Only the points move. The connectivity and all counts stay as they were when the mesh was
    // found clean, so the positions alone must be enough to cause a new search.
    for (VH v : mesh.vertices()) mesh.set_point(v, moved.point(v));
    const auto found = find_edge_face_intersections(mesh, false);
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(1u, find_edge_face_intersections(mesh, true).size());

    // Clean again, then replaced by the crossing cubes of the tests above.
    mesh = cubes(3);
    ASSERT_TRUE(find_edge_face_intersections(mesh, false).empty());
    TriMesh crossing;
    add_crossing_cubes(crossing);
    // The crossing cubes have the same number of vertices and faces as the mesh they replace, so
    // comparing sizes would not reveal this change either.
    mesh = crossing;
    const auto expected = find_edge_face_intersections(crossing, false);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.size(), find_edge_face_intersections(mesh, false).size());
}

// == The search through both trees against plain walks ==========================

// The records of every edge's own walk of the face tree from its root, faces
// holding an end of the edge passed over: what the search reports, in its
// order.
std::vector<EFIntersection> edge_by_edge(const TriMesh& mesh)
{
    const abb_tree_t<3, 2> tree(triangles(mesh));
    std::vector<EFIntersection> records;
    // The loop runs over plain indices up to n_edges(), which in OpenMesh still counts edges
    // marked deleted, so on a mesh that was not garbage collected these are walked too.
    for (size_t e = 0; e < mesh.n_edges(); ++e) {
        const EH edge(static_cast<int>(e));
        // The walk starts at the to-vertex of halfedge 0, the same direction in which the search
        // measures t. Taken the other way round, each t would become 1 - t and the exact
        // comparison of the records would fail.
        const VH a = mesh.to_vertex_handle(mesh.halfedge_handle(edge, 0));
        const VH b = mesh.to_vertex_handle(mesh.halfedge_handle(edge, 1));
        std::vector<ray_intersection_result_t<3>> hits;
        tree.ray_intersection(pos(mesh, a), pos(mesh, b), hits);
        for (const auto& hit : hits) {
            const FH f(hit.leaf->id);
            bool at_end = false;
            HH h = mesh.halfedge_handle(f);
            for (int i = 0; i < 3; ++i, h = mesh.next_halfedge_handle(h))
                at_end |= mesh.to_vertex_handle(h) == a || mesh.to_vertex_handle(h) == b;
            if (at_end) continue;
            EFIntersection record;
            record.edge = static_cast<int>(e);
            record.face = f.idx();
            record.t = hit.t;
            record.bary = hit.barycentric;
            record.point = hit.point;
            records.push_back(record);
        }
    }
    return records;
}

using Tri = quill::Vector<int, 3>;

// A fan of long thin triangles (100 long, 0.01 wide) lying across a second,
// turned fan, so that many slivers pierce each other near their edges.
void add_crossing_slivers(TriMesh& mesh)
{
    std::vector<Vec3> points;
    std::vector<Tri> faces;
    for (int k = 0; k < 2; ++k) {
        const int first = static_cast<int>(points.size());
        for (int i = 0; i <= 8; ++i) {
            const double y = 0.01 * i;
            if (k == 0) {
                points.push_back(Vec3(-50, y, 0.003 * i));
                points.push_back(Vec3(50, y + 0.005, -0.002 * i));
            } else {
                points.push_back(Vec3(0.3 + 0.002 * i, -50, -0.02 + 0.005 * i));
                points.push_back(Vec3(-0.3 + 0.001 * i, 50, 0.04 - 0.004 * i));
            }
        }
        // Each strip has 9 pairs of points and 8 quads between them, each split into two
        // triangles. For i = 0 in the first strip these are (0, 1, 3) and (0, 3, 2); the second
        // strip starts at point 18, so its first triangle is (18, 19, 21).
        for (int i = 0; i < 8; ++i) {
            faces.push_back(Tri(first + 2 * i, first + 2 * i + 1, first + 2 * i + 3));
            faces.push_back(Tri(first + 2 * i, first + 2 * i + 3, first + 2 * i + 2));
        }
    }
    geomtest::add_faces(mesh, points, faces);
}

struct SearchCase
{
    const char* name;
    std::function<void(TriMesh&)> build;
};

std::vector<SearchCase> search_cases()
{
    return {
        {"two overlapping 12-triangle boxes",
         [](TriMesh& m) {
             geomtest::add_cube(m, Vec3(0, 0, 0), 1);
             // An edge of this box leaves its corner (0.5, 0.5, 0.5) along x and meets the first
             // box's wall at (1, 0.5, 0.5). That is the centre of the square wall, which lies on
             // its diagonal whichever way it is split, so hits on borders are part of this case.
             geomtest::add_cube(m, Vec3(0.5, 0.5, 0.5), 1);
         }},
        {"a box and a turned box cutting into it", [](TriMesh& m) { add_crossing_cubes(m); }},
        {"long thin triangles across each other", [](TriMesh& m) { add_crossing_slivers(m); }},
        {"a shell with a hole crossed by another",
         [](TriMesh& m) {
             geomtest::add_sphere(m, 12, 20, 1.0);
             for (int f = 30; f < 36; ++f) m.delete_face(FH(f), false);
             // Collecting here closes the gaps in the numbering before the second shell is added.
             // The next case deletes after both shells are in place and does not collect, so
             // handles of deleted elements remain among the live ones.
             m.garbage_collection();
             geomtest::add_sphere(m, 9, 14, 0.7, Vec3(0.6, 0.2, 0.1));
         }},
        {"a shell with deleted faces left in place",
         [](TriMesh& m) {
             geomtest::add_sphere(m, 12, 20, 1.0);
             geomtest::add_sphere(m, 9, 14, 0.7, Vec3(0.6, 0.2, 0.1));
             for (int f = 30; f < 36; ++f) m.delete_face(FH(f), false);
         }},
        {"boxes touching along a face",
         [](TriMesh& m) {
             geomtest::add_cube(m, Vec3(0, 0, 0), 1);
             geomtest::add_cube(m, Vec3(1, 0.25, 0.25), 0.5);
         }},
        {"shells touching at a corner",
         [](TriMesh& m) {
             geomtest::add_cube(m, Vec3(0, 0, 0), 1);
             geomtest::add_cube(m, Vec3(1, 1, 1), 1);
         }},
        {"a vertex by itself on a face",
         [](TriMesh& m) {
             geomtest::add_cube(m, Vec3(0, 0, 0), 1);
             // The vertex lies in the top face but has no edge, so it can add no edge-face record;
             // the searches still have to cope with a vertex that belongs to nothing.
             m.add_vertex(quill::to_ovec(Vec3(0.3, 0.4, 1.0)));
         }},
    };
}

TEST(EdgeFaceSearch, BothTreesAtOnceGiveTheRecordsOfTheWalksEdgeByEdge)
{
    for (const SearchCase& c : search_cases()) {
        SCOPED_TRACE(c.name);
        TriMesh mesh;
        c.build(mesh);
        const std::vector<EFIntersection> expected = edge_by_edge(mesh);
        const std::vector<EFIntersection> found = find_edge_face_intersections(mesh, false);
        // The sizes must agree before the loop, which indexes both lists together. The numbers
        // inside are compared without tolerance, so both ways of searching have to arrive at the
        // same bits and not just at close values.
        ASSERT_EQ(expected.size(), found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(0, found[i].kind);
            EXPECT_EQ(expected[i].edge, found[i].edge) << i;
            EXPECT_EQ(expected[i].face, found[i].face) << i;
            EXPECT_EQ(expected[i].t, found[i].t) << i;
            EXPECT_EQ(expected[i].bary, found[i].bary) << i;
            EXPECT_EQ(expected[i].point, found[i].point) << i;
        }
        const std::vector<EFIntersection> first = find_edge_face_intersections(mesh, true);
        ASSERT_EQ(expected.empty() ? 0u : 1u, first.size());
        if (!first.empty()) {
            EXPECT_EQ(expected[0].edge, first[0].edge);
            EXPECT_EQ(expected[0].face, first[0].face);
        }
        // The near-contact test answers the same through both trees at once
        // (in a search scope, on a mesh without deleted elements) as through
        // its walks face by face.
        for (const double tol : {0.0, 1e-9, 1e-3, 0.05, 0.3}) {
            // The answer of the face by face walks has to be taken before the scope below exists.
            // The scope ends with each pass of the loop, so the next tolerance again starts
            // outside it.
            const bool walked = has_degenerate_intersections(mesh, tol);
            const detail::search_memory_scope scope;
            EXPECT_EQ(walked, has_degenerate_intersections(mesh, tol)) << tol;
        }
    }
}

// == Mesh errors =================================================================

TEST(MeshErrors, ClosedCleanMeshHasNone)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 10, 16, 2.0);
    EXPECT_TRUE(find_mesh_errors(mesh).empty());
}

TEST(MeshErrors, HolesComeLowestHalfedgeFirstThenIntersections)
{
    TriMesh mesh;
    add_crossing_cubes(mesh);
    geomtest::add_sphere(mesh, 10, 16, 1.0, Vec3(5, 0, 0));
    // Open a quad hole on the sphere (the two faces of one quad) and a
    // triangle hole on the first cube.
    const int sphere_first_face = 24;
    // Deleting only marks the faces, so the numbers stay valid until garbage_collection. After
    // that the faces are renumbered, and the checks below go by the loops found and not by these
    // numbers.
    mesh.delete_face(FH(sphere_first_face + 39), false);
    mesh.delete_face(FH(sphere_first_face + 40), false);
    mesh.delete_face(FH(5), false);
    mesh.garbage_collection();

    const auto errors = find_mesh_errors(mesh);
    const auto loops = find_boundary_loops(mesh);
    ASSERT_EQ(2u, loops.size());
    int lowest[2];
    for (int i = 0; i < 2; ++i) {
        lowest[i] = loops[i][0].idx();
        for (HH h : loops[i]) lowest[i] = std::min(lowest[i], h.idx());
    }
    EXPECT_LT(lowest[0], lowest[1]);

    const auto records = find_edge_face_intersections(mesh, false);
    ASSERT_FALSE(records.empty());
    // The holes fill the first two places and the crossings follow in the order of the search, so
    // record i is matched with error 2 + i below.
    ASSERT_EQ(2 + records.size(), errors.size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("a hole", errors[i]->str());
        const auto* hole = dynamic_cast<const hole_error_t*>(errors[i].get());
        ASSERT_NE(nullptr, hole);
        ASSERT_EQ(loops[i].size(), hole->points.size());
        for (size_t k = 0; k < loops[i].size(); ++k)
            EXPECT_EQ(pos(mesh, mesh.to_vertex_handle(loops[i][k])), hole->points[k]);
    }
    // The removed triangle leaves a border of 3 edges. The removed quad leaves 4 and not 6,
    // because the diagonal between its two faces goes with them. Which of the holes comes first is
    // left open here.
    std::set<size_t> sizes{loops[0].size(), loops[1].size()};
    EXPECT_EQ((std::set<size_t>{3, 4}), sizes);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ("an intersection", errors[2 + i]->str());
        const auto* cut = dynamic_cast<const intersection_error_t*>(errors[2 + i].get());
        ASSERT_NE(nullptr, cut);
        EXPECT_EQ(records[i].edge, cut->edge);
        EXPECT_EQ(records[i].face, cut->face);
        EXPECT_EQ(records[i].point, cut->point);
    }
}

TEST(MeshErrors, LoopOfAFaceHalfedgeIsTheFaceItself)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    // Starting at the face's second halfedge shows that the loop begins with the halfedge it was
    // given and not with the face's first one. Following next round a triangle returns after three
    // steps.
    const HH h = mesh.next_halfedge_handle(mesh.halfedge_handle(FH(4)));
    const auto loop = find_boundary_loop(mesh, h);
    ASSERT_EQ(3u, loop.size());
    EXPECT_EQ(h, loop[0]);
    for (HH g : loop) EXPECT_EQ(FH(4), mesh.face_handle(g));
    EXPECT_TRUE(find_boundary_loops(mesh).empty());
}

}  // namespace
