/*
 * Builds small meshes and triangle soups for the tests and checks finished meshes. The mesh
 * builder adds vertices and faces one at a time, so coincident points stay separate, while the
 * soups are input for the welding constructor. The checkers report through gtest, and a failed
 * ASSERT leaves only the helper, not the calling test.
 */
#include "NonManifoldTestUtil.h"

#include <cmath>

namespace nmtest {

std::unique_ptr<NonManifoldMesh> store_of(const std::vector<Vec3>& points, const std::vector<Face>& faces)
{
    auto m = std::make_unique<NonManifoldMesh>();
    for (const Vec3& p : points) m->add_vertex(p);
    // The returned id is dropped: a refused face gets no record, so later faces take lower ids
    // than their place in the list.
    for (const Face& f : faces) m->add_face(f[0], f[1], f[2]);
    return m;
}

std::vector<triangle_t<3>> tetra_soup(const Vec3& apex, const Vec3& dx, const Vec3& dy, const Vec3& dz)
{
    const Vec3 a = apex, b = apex + dx, c = apex + dy, d = apex + dz;
    // Outward for a right-handed (dx, dy, dz).
    return {{a, c, b}, {a, b, d}, {a, d, c}, {b, c, d}};
}

// Angles are in degrees around the z axis. Every page runs the shared spine from (0,0,0) to
// (0,0,1), so no two pages are consistently oriented.
std::vector<triangle_t<3>> book_soup(const std::vector<double>& angles)
{
    std::vector<triangle_t<3>> soup;
    const double pi = std::acos(-1.0);
    for (double t : angles)
        soup.push_back({Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(std::cos(t * pi / 180), std::sin(t * pi / 180), 0.5)});
    return soup;
}

double volume(const NonManifoldMesh& m)
{
    double v = 0;
    for (uint64_t f = 0; f < m.n_faces(); ++f) {
        const auto& F = m.face_records[f];
        // Signed volume of the tetrahedron from the origin to the face, positive when the face
        // points away from it. For unit axes at the origin only the slanted face counts, giving
        // 1/6.
        v += m.positions[F.v[0]].dot(m.positions[F.v[1]].cross(m.positions[F.v[2]])) / 6;
    }
    return v;
}

void expect_consistent_indices(const NonManifoldMesh& m)
{
    // Equal sizes, with each record found under its own id below, rule out stale entries.
    EXPECT_EQ(m.face_index.size(), m.n_faces());
    EXPECT_EQ(m.edge_index.size(), m.n_edges());
    for (uint64_t f = 0; f < m.n_faces(); ++f) {
        const auto& F = m.face_records[f];
        auto it = m.face_index.find({{F.v[0], F.v[1], F.v[2]}});
        ASSERT_TRUE(it != m.face_index.end()) << "face " << f;
        EXPECT_EQ(it->second, int32_t(f));
        for (int k = 0; k < 3; ++k) {
            const int32_t p = F.v[k], q = F.v[(k + 1) % 3];
            ASSERT_NE(p, q);
            const auto& e = m.edge_records[F.e[k]];
            // Either direction is right, as an edge keeps that of the face that created it.
            EXPECT_TRUE((e.v[0] == p && e.v[1] == q) || (e.v[0] == q && e.v[1] == p)) << "face " << f << " slot " << k;
            EXPECT_EQ(std::count(e.faces.begin(), e.faces.end(), int32_t(f)), 1);
            EXPECT_TRUE(m.vertex_faces[p].count(int32_t(f)));
        }
    }
    uint64_t incidences = 0;
    for (uint64_t v = 0; v < m.n_vertices(); ++v) incidences += m.vertex_faces[v].size();
    // Each face was found at its three distinct corners, so a larger sum means a leftover
    // incidence.
    EXPECT_EQ(incidences, 3 * m.n_faces());
    for (uint64_t e = 0; e < m.n_edges(); ++e) {
        const auto& E = m.edge_records[e];
        EXPECT_TRUE(m.vertex_edges[E.v[0]].count(int32_t(e)));
        EXPECT_TRUE(m.vertex_edges[E.v[1]].count(int32_t(e)));
        auto it = m.edge_index.find({E.v[0], E.v[1]});
        ASSERT_TRUE(it != m.edge_index.end());
        EXPECT_EQ(it->second, int32_t(e));
        for (int32_t f : E.faces) {
            const auto& F = m.face_records[f];
            EXPECT_TRUE(F.e[0] == int32_t(e) || F.e[1] == int32_t(e) || F.e[2] == int32_t(e));
        }
    }
}

void expect_manifold(const NonManifoldMesh& m, bool closed)
{
    for (uint64_t e = 0; e < m.n_edges(); ++e) {
        const auto& E = m.edge_records[e];
        EXPECT_LE(E.faces.size(), 2u) << "edge " << e;
        // Edges without faces pass even when closed.
        if (closed) EXPECT_NE(E.faces.size(), 1u) << "edge " << e;
        if (E.faces.size() == 2) EXPECT_TRUE(m.consistently_oriented(E.faces[0], E.faces[1])) << "edge " << e;
    }
    for (uint64_t v = 0; v < m.n_vertices(); ++v)
        if (!m.vertex_faces[v].empty()) EXPECT_EQ(m.vertex_fans(int32_t(v)).size(), 1u) << "vertex " << v;
}

}  // namespace nmtest
