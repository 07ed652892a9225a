// The non-manifold mesh store: adding faces, orientation, fans and loops, and
// the welding constructors with their crack filling.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <unordered_map>

#include "GeomTestUtil.h"
#include "NonManifoldTestUtil.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"

using namespace nmtest;

namespace {

const std::vector<Vec3> five_points{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 1, 1)};

}  // namespace

TEST(NonManifoldStore, AddFaceRefusesDegenerateAndRepeatedTriangles)
{
    struct Case
    {
        Face face;
        int32_t id;  // expected result after (0, 1, 2) is in
    };
    const Case cases[] = {
        {{0, 1, 1}, -1}, {{-1, 1, 2}, -1}, {{2, 2, 2}, -1},   // degenerate or "none"
        {{1, 2, 0}, -1}, {{2, 0, 1}, -1},                     // same key, rotated
        {{0, 2, 1}, -1}, {{2, 1, 0}, -1},                     // reversed
        {{0, 1, 3}, 1},                                       // a new triangle
    };
    for (const Case& c : cases) {
        auto m = store_of(five_points, {{0, 1, 2}});
        EXPECT_EQ(m->add_face(c.face[0], c.face[1], c.face[2]), c.id) << c.face[0] << c.face[1] << c.face[2];
        EXPECT_EQ(m->n_faces(), c.id < 0 ? 1u : 2u);
        EXPECT_EQ(m->n_edges(), c.id < 0 ? 3u : 5u);
        expect_consistent_indices(*m);
    }
}

TEST(NonManifoldStore, EdgesAreNumberedInCreationOrderAndKeepTheirFirstDirection)
{
    auto m = store_of(five_points, {{0, 1, 2}, {2, 1, 3}, {0, 1, 4}});
    const int32_t expected[][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}, {1, 4}, {4, 0}};
    ASSERT_EQ(m->n_edges(), 7u);
    for (int e = 0; e < 7; ++e) {
        EXPECT_EQ(m->edge_records[e].v[0], expected[e][0]) << e;
        EXPECT_EQ(m->edge_records[e].v[1], expected[e][1]) << e;
    }
    EXPECT_EQ(m->edge_records[1].faces, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m->edge_records[0].faces, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(m->face_records[1].e[0], 1);
    EXPECT_EQ(m->face_records[1].e[1], 3);
    EXPECT_EQ(m->face_records[1].e[2], 4);
    expect_consistent_indices(*m);
}

TEST(NonManifoldStore, OrientationNormalsAndCopies)
{
    struct Case
    {
        Face f, g;
        bool consistent;
    };
    const Case cases[] = {
        {{0, 1, 2}, {1, 0, 3}, true},
        {{0, 1, 2}, {0, 1, 3}, false},
        {{0, 1, 2}, {3, 1, 0}, true},
        {{0, 1, 2}, {1, 2, 3}, false},  // the shared edge is run the same way
        {{0, 1, 2}, {4, 3, 0}, false},  // a shared vertex, no shared edge
    };
    for (const Case& c : cases) {
        auto m = store_of(five_points, {c.f, c.g});
        EXPECT_EQ(m->consistently_oriented(0, 1), c.consistent);
        EXPECT_EQ(m->consistently_oriented(1, 0), c.consistent);
    }

    auto m = store_of({Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 3, 0), Vec3(1, 0, 0), Vec3(0, 0, 0)}, {{0, 1, 2}, {0, 1, 3}});
    EXPECT_EQ(m->face_normal(0), Vec3(0, 0, 1));
    EXPECT_EQ(m->face_normal(1), Vec3(1, 0, 0));  // collinear corners
    m->vertex_origin[2] = 7;
    const int32_t c = m->copy_vertex(2);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(m->vertex_origin[c], 7);
    EXPECT_EQ(m->positions[c], Vec3(0, 3, 0));
    EXPECT_TRUE(m->vertex_faces[c].empty() && m->vertex_edges[c].empty());
}

TEST(NonManifoldStore, FansAndLoops)
{
    // A closed fan of six triangles around vertex 0.
    std::vector<Vec3> hexagon{Vec3(0, 0, 0)};
    for (int i = 0; i < 6; ++i) hexagon.push_back(Vec3(std::cos(i * 1.047), std::sin(i * 1.047), 0));
    std::vector<Face> fan;
    for (int i = 0; i < 6; ++i) fan.push_back({0, 1 + i, 1 + (i + 1) % 6});
    {
        auto m = store_of(hexagon, fan);
        const auto fans = m->vertex_fans(0);
        ASSERT_EQ(fans.size(), 1u);
        EXPECT_EQ(fans[0].size(), 6u);
        EXPECT_EQ(m->vertex_fans(1).size(), 1u);  // a boundary vertex: one open fan
        EXPECT_FALSE(m->has_loop(0));
    }
    {
        std::vector<Face> flipped = fan;
        std::swap(flipped[2][1], flipped[2][2]);
        auto m = store_of(hexagon, flipped);
        EXPECT_EQ(m->vertex_fans(0).size(), 2u);
    }
    {
        // Two tetrahedra glued at one vertex: two closed fans there.
        auto m = store_of({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, -1, 0),
                           Vec3(0, 0, -1)},
                          {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}, {0, 5, 4}, {0, 4, 6}, {0, 6, 5}, {4, 5, 6}});
        const auto fans = m->vertex_fans(0);
        ASSERT_EQ(fans.size(), 2u);
        EXPECT_EQ(fans[0].size() + fans[1].size(), 6u);
        EXPECT_EQ(m->count_nonmanifold_edges(0), 0);
    }
    {
        // An open book of three pages: three one-face fans at each spine end.
        auto m = store_of(five_points, {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
        for (int32_t v : {0, 1}) {
            const auto fans = m->vertex_fans(v);
            ASSERT_EQ(fans.size(), 3u);
            for (const auto& f : fans) EXPECT_EQ(f.size(), 1u);
            EXPECT_EQ(m->count_nonmanifold_edges(v), 1);
            EXPECT_FALSE(m->has_loop(v));
        }
        // Pairs join pages across the spine.
        m->edge_records[0].pairs.push_back({0, 2});
        EXPECT_EQ(m->vertex_fans(0).size(), 2u);
    }
}

TEST(NonManifoldStore, ReleasingTheTopologyKeepsPositionsAndFaces)
{
    auto m = store_of({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
                      {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    auto m2 = NonManifoldMesh(geomtest::cube_soup(), 0, 0).release_topology();
    EXPECT_EQ(m2, 18u);
    EXPECT_EQ(m->release_edges(), 6u);
    EXPECT_EQ(m->n_vertices(), 4u);
    EXPECT_EQ(m->n_faces(), 4u);
    EXPECT_EQ(m->n_edges(), 0u);
    EXPECT_TRUE(m->face_index.empty() && m->edge_index.empty());
}

// ---- welding ------------------------------------------------------------

TEST(NonManifoldWeld, SoupCornersMergeWithinTheRelativeReach)
{
    // Two triangles of a soup meeting along (0,0,0)-(1,1,0), the second one's
    // shared corners moved by `gap`. The diagonal is about 1.5.
    struct Case
    {
        double gap, a;
        uint64_t vertices;
    };
    const Case cases[] = {
        {0, 0, 4},  {0, 1e-4, 4},  // coincident corners merge for any a >= 0
        {1e-3, 0.01, 4},           // merged
        {1e-3, 1e-4, 6},           // left apart
    };
    for (const Case& c : cases) {
        const Vec3 g(0, 0, c.gap);
        const std::vector<triangle_t<3>> soup{{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)},
                                              {Vec3(1, 1, 0) + g, Vec3(0, 1, 0), Vec3(0, 0, 0) + g}};
        NonManifoldMesh m(soup, c.a, 0);
        EXPECT_EQ(m.n_vertices(), c.vertices) << c.gap << " " << c.a;
        EXPECT_EQ(m.n_faces(), 2u);
        EXPECT_EQ(m.n_edges(), c.vertices == 4 ? 5u : 6u);
        // A merged vertex keeps the first corner's position.
        EXPECT_EQ(m.positions[0], Vec3(0, 0, 0));
        expect_consistent_indices(m);
    }
}

TEST(NonManifoldWeld, ACornerInReachOfTwoVerticesGoesToTheNearerOrEqualNewerOne)
{
    // Corners at x = 0 and x = 1 start vertices (1 apart, reach 0.75); the
    // third triangle's first corner lies between them.
    struct Case
    {
        double x;
        Vec3 expected;
    };
    const Case cases[] = {{0.5, Vec3(1, 0, 0)}, {0.4, Vec3(0, 0, 0)}, {0.6, Vec3(1, 0, 0)}};
    for (const Case& c : cases) {
        const std::vector<triangle_t<3>> soup{{Vec3(0, 0, 0), Vec3(0, 10, 0), Vec3(0, 0, 10)},
                                              {Vec3(1, 0, 0), Vec3(1, 10, 0), Vec3(1, 0, 10)},
                                              {Vec3(c.x, 0, 0), Vec3(0.5, 5, 3), Vec3(0.5, 3, 5)}};
        const double D = std::sqrt(201.0);
        NonManifoldMesh m(soup, 0.75 / D, 0);
        ASSERT_EQ(m.n_faces(), 3u);
        EXPECT_EQ(m.positions[m.face_records[2].v[0]], c.expected) << c.x;
    }
}

TEST(NonManifoldWeld, CoreMeshesMergeBoundaryVerticesOnly)
{
    using quill::TriMesh;
    auto add = [](TriMesh& mesh, const std::vector<triangle_t<3>>& soup) {
        // Shares the corners of each solid within itself.
        std::vector<std::pair<Vec3, OpenMesh::VertexHandle>> seen;
        auto vertex = [&](const Vec3& p) {
            for (auto& s : seen)
                if (s.first == p) return s.second;
            seen.push_back({p, mesh.add_vertex(quill::to_ovec(p))});
            return seen.back().second;
        };
        for (const auto& t : soup) mesh.add_face(vertex(t.p0), vertex(t.p1), vertex(t.p2));
    };
    {
        // A closed tetrahedron whose corner coincides with a corner of an open
        // triangle: the interior vertex stays apart.
        TriMesh mesh;
        add(mesh, tetra_soup(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)));
        add(mesh, {{Vec3(0, 0, 0), Vec3(-1, 0, 0), Vec3(0, -1, 0)}});
        NonManifoldMesh m(mesh, 0.01, 0);
        EXPECT_EQ(m.n_vertices(), 7u);
        // (Crack filling then joins the two coincident vertices by flat
        // triangles: the tetrahedron's corner lies on the triangle's edges.)
        ASSERT_GE(m.n_faces(), 5u);
        for (int k = 0; k < 3; ++k) EXPECT_GE(m.face_records[4].v[k], 4);
    }
    {
        // Two open triangles whose boundary corners coincide are welded.
        TriMesh mesh;
        add(mesh, {{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)}});
        add(mesh, {{Vec3(1, 1, 0), Vec3(0, 1, 0), Vec3(0, 0, 0)}});
        NonManifoldMesh m(mesh, 0, 0);
        EXPECT_EQ(m.n_vertices(), 4u);
        EXPECT_EQ(m.n_edges(), 5u);
        expect_consistent_indices(m);
    }
    {
        // Deleted vertices and faces of an uncompacted mesh are left out.
        TriMesh mesh;
        add(mesh, {{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)}});
        add(mesh, {{Vec3(5, 5, 5), Vec3(6, 5, 5), Vec3(6, 6, 5)}});
        mesh.delete_face(OpenMesh::FaceHandle(1), true);
        ASSERT_EQ(mesh.n_vertices(), 6u);
        NonManifoldMesh m(mesh, 0.01, 0);
        EXPECT_EQ(m.n_vertices(), 3u);
        EXPECT_EQ(m.n_faces(), 1u);
    }
    {
        TriMesh empty;
        NonManifoldMesh m(empty, 0.1, 0.1);
        EXPECT_EQ(m.n_vertices() + m.n_edges() + m.n_faces(), 0u);
        NonManifoldMesh s(std::vector<triangle_t<3>>{}, 0.1, 0.1);
        EXPECT_EQ(s.n_vertices() + s.n_edges() + s.n_faces(), 0u);
    }
}

TEST(NonManifoldWeld, CracksAreClosedAtTJunctions)
{
    // Boundary edge (0,0,0)-(2,0,0) of one triangle and a vertex of another
    // piece near it; crack distance 0.01.
    struct Case
    {
        Vec3 vertex;
        bool filled;
    };
    const Case cases[] = {
        {Vec3(1, 0.001, 0), true},
        {Vec3(1, 0, 0), true},        // exactly on the edge
        {Vec3(2.005, 0, 0), false},   // near, but beyond the end (t = 1.0025)
        {Vec3(1, 0.02, 0), false},    // too far
    };
    for (const Case& c : cases) {
        const Vec3 k = c.vertex;
        auto m = store_of({Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(1, -1, 0), k, k + Vec3(1, 3, 0), k + Vec3(3, 3, 0)},
                          {{0, 2, 1}, {3, 4, 5}});
        ASSERT_EQ(m->edge_records[2].v[0], 1);  // the edge from (2,0,0) to (0,0,0)
        m->fill_cracks(0.01);
        EXPECT_EQ(m->edge_records[2].faces.size(), c.filled ? 2u : 1u) << k;
        EXPECT_EQ(m->n_faces(), c.filled ? 3u : 2u) << k;
        if (c.filled) {
            const auto& f = m->face_records[2];
            EXPECT_EQ(f.v[0], 1);
            EXPECT_EQ(f.v[1], 0);
            EXPECT_EQ(f.v[2], 3);
        }
        expect_consistent_indices(*m);
    }
}

TEST(NonManifoldWeld, CrackFillingChainsAlongNewEdges)
{
    // Two vertices on one long boundary edge: the first filling triangle
    // leaves a new boundary edge that the second vertex closes.
    auto m = store_of({Vec3(0, 0, 0), Vec3(3, 0, 0), Vec3(1.5, -1, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(1.5, 3, 0)},
                      {{0, 2, 1}, {3, 4, 5}});
    NonManifoldMesh& s = *m;
    s.fill_cracks(1e-9);
    EXPECT_EQ(s.n_faces(), 4u);
    expect_consistent_indices(s);
    // Whichever vertex comes first, the second one closes the new edge that
    // passes it, which also covers the upper piece's bottom edge (3, 4).
    EXPECT_EQ(s.edge_records[s.edge_index.at({3, 4})].faces.size(), 2u);
}

TEST(NonManifoldWeld, ACrackIsNeverClosedWithTheEdgesOwnTriangle)
{
    // A flat triangle whose third corner lies nearer to its long edge than
    // another piece's vertex does: the other vertex closes the crack.
    auto m = store_of({Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(1, 0.001, 0), Vec3(1, -0.005, 0), Vec3(2, -3, 0),
                       Vec3(3, -3, 0)},
                      {{0, 1, 2}, {3, 5, 4}});
    m->fill_cracks(0.01);
    // (The thin triangle's two short sides pass the vertex too.)
    const auto& long_edge = m->edge_records[m->edge_index.at({0, 1})];
    ASSERT_EQ(long_edge.faces.size(), 2u);
    const auto& f = m->face_records[long_edge.faces[1]];
    EXPECT_EQ(f.v[0], 0);
    EXPECT_EQ(f.v[1], 1);
    EXPECT_EQ(f.v[2], 3);
}

TEST(NonManifoldStore, IncidenceSetsAgreeWithAReferenceSetBelowAndAboveTheirIndexSize)
{
    std::mt19937 random(11);
    for (int range : {8, 40, 400}) {
        quillfab::small_id_set set;
        std::set<int32_t> reference;
        for (int step = 0; step < 4000; ++step) {
            const int32_t id = int32_t(random() % unsigned(range));
            if (random() % 3 == 0)
                EXPECT_EQ(set.erase(id), reference.erase(id) == 1);
            else
                EXPECT_EQ(set.insert(id), reference.insert(id).second);
            ASSERT_EQ(set.size(), reference.size());
            ASSERT_EQ(set.count(id), reference.count(id));
        }
        quillfab::small_id_set copy = set;
        set.insert(range + 1);  // the copy holds its own index
        EXPECT_EQ(std::set<int32_t>(copy.begin(), copy.end()), reference);
        for (int32_t id = 0; id < range; ++id) EXPECT_EQ(copy.count(id), reference.count(id)) << id;
    }
}

TEST(NonManifoldRepair, TwoConesOfManyFacesSharingTheirApexAreSplitThere)
{
    // 50 faces around each apex: the incidence sets index themselves.
    std::vector<triangle_t<3>> soup;
    const int n = 50;
    const double pi = std::acos(-1.0);
    for (int side : {1, -1}) {
        const Vec3 apex(0, 0, 0), base(0, 0, side);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * pi * i / n, b = 2 * pi * ((i + 1) % n) / n;
            const Vec3 p(std::cos(a), std::sin(a), side), q(std::cos(b), std::sin(b), side);
            // Outward: the side faces, and the base fan around its centre.
            if (side > 0) {
                soup.push_back({apex, q, p});
                soup.push_back({base, p, q});
            } else {
                soup.push_back({apex, p, q});
                soup.push_back({base, q, p});
            }
        }
    }
    NonManifoldMesh m(soup, 0, 0);
    const uint64_t V = m.n_vertices(), E = m.n_edges();
    ASSERT_EQ(m.vertex_faces[0].size(), 2u * n);
    m.manifoldify(true, false);
    EXPECT_EQ(m.n_vertices(), V + 1);
    EXPECT_EQ(m.n_edges(), E);
    expect_consistent_indices(m);
    expect_manifold(m, true);
    EXPECT_GT(volume(m), 0);
}

// The store's key index against std::unordered_map under a long run of
// insertions and removals in a small key range, so that probe runs grow long,
// wrap around the table and are cut by removals; edge keys are found in
// either direction.
TEST(NonManifoldStore, KeyIndexAgreesWithAMap)
{
    using Key = quillfab::NonManifoldMesh::edge_key;
    quillfab::flat_index<Key, quillfab::NonManifoldMesh::edge_key_hash> index;
    std::unordered_map<uint64_t, int32_t> oracle;
    auto code = [](int32_t a, int32_t b) { return uint64_t(std::min(a, b)) << 32 | uint32_t(std::max(a, b)); };
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> vertex(0, 40);
    for (int32_t step = 0; step < 20000; ++step) {
        const int32_t a = vertex(random), b = vertex(random);
        if (random() % 3 == 0) {
            EXPECT_EQ(oracle.erase(code(a, b)), index.erase(Key{b, a}));
        } else {
            const bool added = oracle.emplace(code(a, b), step).second;
            const auto result = index.emplace(Key{a, b}, step);
            EXPECT_EQ(added, result.second);
            EXPECT_EQ(oracle.at(code(a, b)), result.first->second);
        }
        ASSERT_EQ(oracle.size(), index.size());
    }
    for (int32_t a = 0; a <= 40; ++a)
        for (int32_t b = 0; b <= 40; ++b) {
            const auto found = oracle.find(code(a, b));
            if (found == oracle.end()) {
                EXPECT_EQ(0u, index.count(Key{a, b})) << a << " " << b;
                EXPECT_THROW(index.at(Key{b, a}), std::out_of_range);
            } else {
                ASSERT_NE(index.end(), index.find(Key{b, a})) << a << " " << b;
                EXPECT_EQ(found->second, index.at(Key{a, b}));
            }
        }
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.end(), index.find(Key{1, 2}));
}
