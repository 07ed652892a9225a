// Making non-manifold stores manifold, writing them back into a core mesh and
// listing their defects. Hash order decides which copy of a split vertex
// keeps its id, so results are checked by shape and counts, not by ids.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "GeomTestUtil.h"
#include "NonManifoldTestUtil.h"
#include "quill/TriMesh.h"

using namespace nmtest;

namespace {

// The triangles of b follow those of a, so a's face numbers stay as they were. Nothing is merged
// here; shared corners are found when a store is built from the soup.
std::vector<triangle_t<3>> operator+(std::vector<triangle_t<3>> a, const std::vector<triangle_t<3>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Swapping two corners turns a triangle's winding around and leaves its shape alone. An index
// listed twice would turn the face back.
std::vector<triangle_t<3>> reversed(std::vector<triangle_t<3>> soup, const std::vector<int>& which)
{
    for (int i : which) std::swap(soup[size_t(i)].p1, soup[size_t(i)].p2);
    return soup;
}

// A newline at the very end adds no empty entry, and empty text gives an empty list.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// NaN is unequal even to itself, so a case is recognised as open with std::isnan and not by
// comparison.
const double open = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(NonManifoldRepair, SoupsBecomeManifold)
{
    struct Case
    {
        const char* name;
        std::vector<triangle_t<3>> soup;
        bool zip;
        uint64_t added_vertices, added_edges;
        double volume;  // NaN: an open surface
    };
    // The second cube is moved by (1, 1, 0), so the two meet only along the upright edge at x = 1,
    // y = 1. That edge then has four faces.
    const auto two_cubes = geomtest::cube_soup(1) + geomtest::cube_soup(1, Vec3(1, 1, 0));
    const auto two_tetras = tetra_soup(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)) +
                            tetra_soup(Vec3(0, 0, 0), Vec3(0, -1, 0), Vec3(-1, 0, 0), Vec3(0, 0, -1));
    // Splitting the cubes' shared edge copies its two ends and the edge, hence 2 and 1; a shared
    // corner costs one vertex and no edge. The book has 5 vertices and 7 edges. Three loose
    // triangles have 9 and 9, so 4 and 2 are added. Zipping keeps two pages joined, which leaves 7
    // and 8, so 2 and 1 are added.
    const Case cases[] = {
        {"two cubes sharing an edge", two_cubes, false, 2, 1, 2.0},
        {"two cubes sharing an edge, zipped", two_cubes, true, 2, 1, 2.0},
        {"two tetrahedra sharing a vertex", two_tetras, false, 1, 0, 2.0 / 6},
        {"two tetrahedra sharing a vertex, zipped", two_tetras, true, 1, 0, 2.0 / 6},
        {"cube with 3 of 12 faces reversed", reversed(geomtest::cube_soup(1), {0, 5, 9}), false, 0, 0, 1.0},
        {"cube with 10 of 48 faces reversed", reversed(geomtest::cube_soup(2), {1, 4, 7, 8, 15, 22, 23, 30, 41, 47}),
         true, 0, 0, 1.0},
        {"closed cube", geomtest::cube_soup(3, Vec3(1, 2, 3), 2), true, 0, 0, 8.0},
        {"open book of three pages", book_soup({0, 90, 170}), false, 4, 2, open},
        {"open book of three pages, zipped", book_soup({0, 90, 170}), true, 2, 1, open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NonManifoldMesh m(c.soup, 1e-6, 1e-6);
        // Taken before the repair, since the cases state what is added and not the totals.
        const uint64_t V = m.n_vertices(), E = m.n_edges(), F = m.n_faces();
        ASSERT_EQ(F, c.soup.size());
        // manifoldify writes edges it could not repair to stderr even when it is not verbose, so
        // empty output means that none were left.
        testing::internal::CaptureStderr();
        m.manifoldify(c.zip, false);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(m.n_vertices(), V + c.added_vertices);
        EXPECT_EQ(m.n_edges(), E + c.added_edges);
        // Repair copies vertices and edges and turns faces around, but must neither drop nor add a
        // face.
        EXPECT_EQ(m.n_faces(), F);
        expect_consistent_indices(m);
        const bool closed = !std::isnan(c.volume);
        expect_manifold(m, closed);
        // The volume is only defined for a closed surface. It also checks orientation: faces left
        // reversed in the cubes would take away from the sum.
        if (closed) EXPECT_NEAR(volume(m), c.volume, 1e-12);

        quill::TriMesh out;
        // With false as the second argument a refused face throws instead of arriving detached, so
        // this also shows that the half-edge mesh took every face. Equal vertex counts confirm
        // that no extra copies were made.
        EXPECT_NO_THROW(m.add_to_trimesh(out, false, m.n_edges()));
        EXPECT_EQ(out.n_vertices(), m.n_vertices());
        EXPECT_EQ(out.n_faces(), F);
    }
}

TEST(NonManifoldRepair, ZippingJoinsTheMostNearlyParallelPages)
{
    // Pages at 0, 90 and 170 degrees: 0 and 170 are nearly anti-parallel.
    for (const auto& angles : {std::vector<double>{0, 90, 170}, std::vector<double>{90, 170, 0},
                               std::vector<double>{170, 0, 90}}) {
        NonManifoldMesh m(book_soup(angles), 0, 0);
        m.manifoldify(true, false);
        int32_t joined[2] = {-1, -1};
        // Only the zipped edge has two faces; every other edge of the repaired book is a boundary
        // with one. The -1 marks that none was found.
        for (uint64_t e = 0; e < m.n_edges(); ++e)
            if (m.edge_records[e].faces.size() == 2) {
                joined[0] = m.edge_records[e].faces[0];
                joined[1] = m.edge_records[e].faces[1];
            }
        ASSERT_GE(joined[0], 0);
        EXPECT_TRUE(m.consistently_oriented(joined[0], joined[1]));
        // Zipping has to merge the two pages into one patch, and their windings have to agree
        // across the edge.
        EXPECT_EQ(m.face_records[joined[0]].patch, m.face_records[joined[1]].patch);
        // Faces keep their place in the soup, so face f is the page at angles[f]. Excluding 90
        // leaves just the pages at 0 and 170.
        for (int32_t f : joined) EXPECT_NE(angles[size_t(f)], 90.0);
    }
}

TEST(NonManifoldRepair, VerboseLinesComeInOrder)
{
    struct Case
    {
        std::vector<triangle_t<3>> soup;
        bool zip;
        std::vector<std::string> expected;
    };
    // The lines on non-manifold edges and zips appear only when zipping is asked for. Three pages
    // on one edge count as three patches, because a patch does not continue across an edge with
    // more than two faces. The last line gives the count after splitting, 5 + 2 = 7 with a zip and
    // 5 + 4 = 9 without.
    const Case cases[] = {
        {geomtest::cube_soup(1), true,
         {"manifoldifying mesh with 12 faces and 8 vertices.", "found 1 manifold patches.",
          "found 0 non-manifold edges.", "found 0 zips.", "zipping done.",
          "produced manifold mesh with 12 faces and 8 vertices."}},
        {book_soup({0, 90, 170}), true,
         {"manifoldifying mesh with 3 faces and 5 vertices.", "found 3 manifold patches.",
          "found 1 non-manifold edges.", "found 1 zips.", "zipping done.",
          "produced manifold mesh with 3 faces and 7 vertices."}},
        {book_soup({0, 90, 170}), false,
         {"manifoldifying mesh with 3 faces and 5 vertices.", "found 3 manifold patches.",
          "produced manifold mesh with 3 faces and 9 vertices."}},
    };
    for (const Case& c : cases) {
        NonManifoldMesh m(c.soup, 0, 0);
        testing::internal::CaptureStdout();
        m.manifoldify(c.zip, true);
        EXPECT_EQ(lines(testing::internal::GetCapturedStdout()), c.expected);
    }
    // Zipping without the verbose flag must print nothing, even where there is something to
    // repair.
    NonManifoldMesh quiet(book_soup({0, 90, 170}), 0, 0);
    testing::internal::CaptureStdout();
    quiet.manifoldify(true, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(NonManifoldRepair, AnEdgeLeftNonManifoldIsReported)
{
    // A tetrahedron over vertices 0, 1, 3, 4 and a page (0, 1, 2) on its edge
    // 0-1, zipped to the face beside it: the faces around each end of the edge
    // form one fan holding three of the edge's faces, so nothing can split it.
    auto m = store_of({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0.5, -1, 0), Vec3(0.5, 1, 0), Vec3(0.5, 0.5, 1)},
                      {{0, 1, 2}, {1, 0, 3}, {3, 0, 4}, {1, 3, 4}, {0, 1, 4}});
    // Faces 0 and 1 are zipped by hand on edge 0-1. manifoldify is then called without zipping, so
    // it works with this pair and does not choose its own.
    m->edge_records[0].pairs.push_back({0, 1});
    EXPECT_TRUE(m->has_loop(0));
    testing::internal::CaptureStderr();
    m->manifoldify(false, false);
    const auto report = lines(testing::internal::GetCapturedStderr());
    // One line for the edge, one for its vertices, then a heading and four faces for each end: 2 +
    // 2 * 5 = 12. Asserted, because the lines below index into the report.
    ASSERT_EQ(report.size(), 12u);
    EXPECT_EQ(report[0], "edge 0 is still not manifold: ");
    EXPECT_EQ(report[1], "  incident vertices: [0,1] (loop: 1 1)");
    EXPECT_EQ(report[2], "  vertex 0 incident faces: ");
    EXPECT_EQ(report[7], "  vertex 1 incident faces: ");
    // The face lines follow the vertex's face set; compare them as a set.
    std::multiset<std::string> at0(report.begin() + 3, report.begin() + 7), at1(report.begin() + 8, report.end());
    // Face 3 is missing here because it does not use vertex 0; for the same reason face 2 is
    // missing from the list for vertex 1.
    EXPECT_EQ(at0, (std::multiset<std::string>{"    face 0: [0,1,2]", "    face 1: [1,0,3]", "    face 2: [3,0,4]",
                                               "    face 4: [0,1,4]"}));
    EXPECT_EQ(at1, (std::multiset<std::string>{"    face 0: [0,1,2]", "    face 1: [1,0,3]", "    face 3: [1,3,4]",
                                               "    face 4: [0,1,4]"}));
}

TEST(NonManifoldRepair, DefectListsNameEdgesThenVertices)
{
    // No case uses all of these points. Those without a face stay in the store and must not be
    // listed as defects.
    const std::vector<Vec3> points{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 1, 1),
                                   Vec3(-1, 0, 0), Vec3(0, -1, 0)};
    struct Case
    {
        std::vector<Face> faces;
        std::vector<std::string> expected;  // kind and position, in list order
    };
    // In the first case the edge has only two faces, yet both run from 0 to 1, so their windings
    // disagree and the edge is a defect. In the second the other face runs from 1 to 0 and all is
    // well. Both ends of a bad edge are listed as vertices too, after the edge.
    const Case cases[] = {
        {{{0, 1, 2}, {0, 1, 3}}, {"edge [0,0,0]-[1,0,0]", "vertex [0,0,0]", "vertex [1,0,0]"}},
        {{{0, 1, 2}, {1, 0, 3}}, {}},
        {{{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, {"edge [0,0,0]-[1,0,0]", "vertex [0,0,0]", "vertex [1,0,0]"}},
        {{{0, 1, 2}, {0, 5, 6}}, {"vertex [0,0,0]"}},  // two triangles touching at a corner
        {{{0, 1, 2}}, {}},                              // boundaries are no defects
    };
    for (const Case& c : cases) {
        auto m = store_of(points, c.faces);
        std::vector<std::string> got;
        for (const auto& e : m->nonmanifold_errors()) {
            std::ostringstream os;
            // The list holds base pointers, so the kind is found by casting. An error of some
            // other kind would leave the text empty and fail the comparison.
            if (auto* edge = dynamic_cast<quillfab::nonmanifold_edge_error_t*>(e.get())) {
                EXPECT_EQ(e->str(), "a nonmanifold edge");
                os << "edge " << edge->edge.p0 << "-" << edge->edge.p1;
            } else if (auto* vertex = dynamic_cast<quillfab::nonmanifold_vertex_error_t*>(e.get())) {
                EXPECT_EQ(e->str(), "a nonmanifold vertex");
                os << "vertex " << vertex->point;
            }
            got.push_back(os.str());
        }
        EXPECT_EQ(got, c.expected);
        // For these stores find_errors must find the same number of defects, so it adds nothing of
        // another kind.
        EXPECT_EQ(m->find_errors().size(), c.expected.size());
    }
}

TEST(NonManifoldRepair, RefusedFacesThrowOrArriveRedOnTheirOwnVertices)
{
    const std::vector<Vec3> points{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1)};
    // Faces 0 and 1 take the edge 0-1 in opposite directions, which fills both of its half-edges.
    // Face 2 runs from 0 to 1 once more and is the one refused.
    const std::vector<Face> book{{0, 1, 2}, {1, 0, 3}, {0, 1, 4}};
    {
        auto m = store_of(points, book);
        quill::TriMesh out;
        try {
            m->add_to_trimesh(out, false, 0);
            FAIL() << "no exception";
        } catch (const quillfab::nonmanifold_error& e) {
            EXPECT_STREQ(e.what(), "Mesh is non-manifold when converting to half-edge structure.");
        }
        // The failure is not rolled back: all five vertices and the two faces before the refused
        // one stay in the target.
        EXPECT_EQ(out.n_vertices(), 5u);
        EXPECT_EQ(out.n_faces(), 2u);
    }
    {
        auto m = store_of(points, book);
        quill::TriMesh out;
        // The red marking needs colour storage in the target, so it is requested before the
        // write-back.
        out.request_vertex_colors();
        out.request_face_colors();
        EXPECT_NO_THROW(m->add_to_trimesh(out, true, 0));
        // The refused face gets three vertices of its own behind the five shared ones, 5 + 3 = 8.
        ASSERT_EQ(out.n_vertices(), 8u);
        ASSERT_EQ(out.n_faces(), 3u);
        const quill::TriMesh::Color red(255, 0, 0, 255);
        for (int v = 5; v < 8; ++v) {
            EXPECT_EQ(out.color(OpenMesh::VertexHandle(v)), red);
            // The copies follow the order of the face's corners, so vertex 5 + k lies at corner k
            // of face 2.
            EXPECT_EQ(quill::to_vector(out.point(OpenMesh::VertexHandle(v))), points[size_t(book[2][size_t(v - 5)])]);
        }
        EXPECT_EQ(out.color(OpenMesh::FaceHandle(2)), red);
        EXPECT_NE(out.color(OpenMesh::FaceHandle(0)), red);
    }
    {
        // Without colours the face still arrives, detached.
        auto m = store_of(points, book);
        quill::TriMesh out;
        m->add_to_trimesh(out, true, 0);
        EXPECT_EQ(out.n_faces(), 3u);
    }
    {
        // The mapped write-back has no fallback.
        auto m = store_of(points, book);
        quill::TriMesh out;
        std::unordered_map<int32_t, std::vector<int32_t>> origins;
        std::unordered_map<int32_t, int32_t> faces;
        EXPECT_THROW(m->to_trimesh_with_maps(out, origins, faces), quillfab::nonmanifold_error);
    }
    {
        NonManifoldMesh empty;
        quill::TriMesh out;
        // A store without faces or vertices is valid input and leaves the target as it was.
        EXPECT_NO_THROW(empty.add_to_trimesh(out, false, 0));
        EXPECT_EQ(out.n_vertices(), 0u);
    }
}

TEST(NonManifoldRepair, MappedWriteBackListsEveryCopyOfASplitVertex)
{
    // Two closed tetrahedra that touch only at vertex 0. The repair gives one of them its own copy
    // of that vertex, which makes 7 + 1 = 8.
    auto m = store_of({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, -1, 0),
                       Vec3(0, 0, -1)},
                      {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}, {0, 5, 4}, {0, 4, 6}, {0, 6, 5}, {4, 5, 6}});
    m->manifoldify(false, false);
    ASSERT_EQ(m->n_vertices(), 8u);

    quill::TriMesh out;
    out.add_vertex(quill::TriMesh::Point(9, 9, 9));  // appended after what the target holds
    // The maps start with an entry that belongs to no vertex or face of the store. The exact sizes
    // checked below show that old contents are dropped.
    std::unordered_map<int32_t, std::vector<int32_t>> origins{{42, {1}}};
    std::unordered_map<int32_t, int32_t> faces{{42, 1}};
    m->add_to_trimesh_mapped(out, origins, faces);
    EXPECT_EQ(out.n_vertices(), 9u);
    EXPECT_EQ(out.n_faces(), 8u);
    // The keys are the ids from before the split, so there are 7 although the store now has 8
    // vertices.
    ASSERT_EQ(origins.size(), 7u);
    EXPECT_EQ(origins.at(0).size(), 2u);
    // The target already held one vertex, so each handle is the store's id plus one. Only vertex 0
    // has two handles.
    for (int32_t v = 1; v < 7; ++v) EXPECT_EQ(origins.at(v), std::vector<int32_t>{v + 1});
    for (int32_t h : origins.at(0)) EXPECT_EQ(quill::to_vector(out.point(OpenMesh::VertexHandle(h))), Vec3(0, 0, 0));
    ASSERT_EQ(faces.size(), 8u);
    // The target had no faces before, so here the ids carry over without a shift.
    for (int32_t f = 0; f < 8; ++f) EXPECT_EQ(faces.at(f), f);
    // Both copies carry a closed tetrahedron: no boundary left.
    for (auto v : out.vertices())
        if (v.idx() > 0) EXPECT_FALSE(out.is_boundary(v));
}

TEST(NonManifoldRepair, RandomTangledStoresKeepTheirIndicesAndWriteBack)
{
    // Random triangles over a few vertices: many edges with several faces,
    // touching sheets and flipped neighbours. Whatever manifoldify makes of
    // them, the indices stay sound, edges it reports are the only ones with
    // more than two faces, and the write-back with red fallback takes every
    // face.
    std::mt19937 random(3);
    // The generator has a fixed seed, so a round that fails in one build fails again when that
    // build is rerun.
    for (int round = 0; round < 60; ++round) {
        std::vector<Vec3> points;
        // Gives 5 to 12 vertices for three times as many triangles, few enough that faces often
        // share edges.
        const int n = 5 + int(random() % 8);
        for (int i = 0; i < n; ++i)
            points.push_back(Vec3(double(random() % 100), double(random() % 100), double(random() % 100)));
        std::vector<Face> faces;
        // Corners are drawn independently, so a face can name the same vertex twice.
        for (int f = 0; f < 3 * n; ++f)
            faces.push_back({int32_t(random() % unsigned(n)), int32_t(random() % unsigned(n)),
                             int32_t(random() % unsigned(n))});
        auto m = store_of(points, faces);
        // Read from the store and not taken as 3 * n, so the test assumes nothing about how
        // store_of treats faces with repeated corners.
        const uint64_t F = m->n_faces();
        testing::internal::CaptureStderr();
        // Even rounds zip and odd rounds do not, so both ways are tried on tangled input.
        m->manifoldify(round % 2 == 0, false);
        const std::string report = testing::internal::GetCapturedStderr();
        SCOPED_TRACE(round);
        expect_consistent_indices(*m);
        ASSERT_EQ(m->n_faces(), F);
        // An edge may stay non-manifold here, but never silently: each one with more than two
        // faces has to be named in the report.
        for (uint64_t e = 0; e < m->n_edges(); ++e)
            if (m->edge_records[e].faces.size() > 2)
                EXPECT_NE(report.find("edge " + std::to_string(e) + " is still not manifold: \n"), std::string::npos);
        quill::TriMesh out;
        testing::internal::CaptureStderr();  // the mesh library's own complaints
        m->add_to_trimesh(out, true, 0);
        // The text is thrown away, but the call is needed: gtest allows one stderr capture at a
        // time, and the next round starts a new one.
        testing::internal::GetCapturedStderr();
        // Refused faces arrive detached, so the target ends up with as many faces as the store.
        EXPECT_EQ(out.n_faces(), F);
    }
}
