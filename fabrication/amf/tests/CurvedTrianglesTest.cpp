// Curved triangles: Hermite midpoints on curved edges, one midpoint per shared
// edge, neighbours halved across straight edges, colours carried, closed
// meshes kept closed, and the progress lines that say how far it went.

#include "quill/amf_format/CurvedTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using quill::TriMesh;
using quill::amf::Vec3;
using VH = TriMesh::VertexHandle;

// A mesh together with the maps the subdivision takes beside it, all keyed by the AMF vertex
// index. Tangents are keyed by an ordered pair: {a, b} holds the tangent at a of the edge a-b, {b,
// a} the one at b.
struct Curved
{
    TriMesh mesh;
    quill::amf::AMFVertexMap vertices;
    quill::amf::AMFNormalMap normals;
    quill::amf::AMFTangentMap tangents;

    explicit Curved(const std::vector<Vec3>& points, const std::vector<std::vector<int>>& faces, bool colours = false)
    {
        if (colours) {
            mesh.request_vertex_colors();
            mesh.request_face_colors();
        }
        for (size_t i = 0; i < points.size(); ++i) {
            vertices[int(i)] = mesh.add_vertex(TriMesh::Point(points[i][0], points[i][1], points[i][2]));
        }
        for (const auto& f : faces) {
            mesh.add_face(vertices[f[0]], vertices[f[1]], vertices[f[2]]);
        }
    }
    /// An AMF edge from a to b with unit end tangents, as the mesh builders
    /// enter it.
    void curve(int a, int b, const Vec3& ta, const Vec3& tb)
    {
        // Tangents are scaled by the chord length, and the one at b is negated because its entry
        // looks from b back to a. For a = (1, 0, 0), b = (0, 1, 0), ta = (0, 1, 0) and tb = (-1,
        // 0, 0) the entries are (0, 1.414, 0) and (1.414, 0, 0).
        const TriMesh::Point d = mesh.point(vertices[b]) - mesh.point(vertices[a]);
        const double c = d.norm();
        tangents[{a, b}] = ta * c;
        tangents[{b, a}] = tb * -c;
    }
    // Subdivides the mesh in place and returns the progress text, so a second call would go on
    // from the refined mesh.
    std::string subdivide(int levels)
    {
        testing::internal::CaptureStdout();
        quill::amf::subdivide_curved_triangles(mesh, vertices, normals, tangents, levels);
        return testing::internal::GetCapturedStdout();
    }
    bool closed() const
    {
        // A halfedge without a face is a boundary, so one open edge is enough to fail.
        for (const auto h : mesh.halfedges()) {
            if (mesh.is_boundary(h)) {
                return false;
            }
        }
        return true;
    }
    /// The vertex nearest to p.
    VH nearest(const Vec3& p) const
    {
        // Stays invalid if the mesh has no vertices; of several equally near vertices the first
        // one wins.
        VH best;
        double distance = 1e300;
        for (const auto v : mesh.vertices()) {
            const TriMesh::Point& q = mesh.point(v);
            const double d = (Vec3(q[0], q[1], q[2]) - p).length();
            if (d < distance) {
                distance = d;
                best = v;
            }
        }
        return best;
    }
    Vec3 point(VH v) const
    {
        const TriMesh::Point& p = mesh.point(v);
        return Vec3(p[0], p[1], p[2]);
    }
};

const double r2 = std::sqrt(2.0);

// At 0.5 the curve is (P0 + P1) / 2 + (T0 - T1) / 8, so x = 0.5 + (0 + 1.414) / 8 = 0.676777. Its
// derivative is 1.5 (P1 - P0) - (T0 + T1) / 4. T1 points along the direction of travel here,
// unlike the reversed entry that curve() stores.
TEST(HermiteCurves, TheMiddleOfTheCurve)
{
    const Vec3 P0(1, 0, 0), P1(0, 1, 0), T0(0, r2, 0), T1(-r2, 0, 0);
    const Vec3 m = quill::amf::hermite_point(0.5, P0, P1, T0, T1);
    EXPECT_NEAR(m[0], 0.5 + r2 / 8, 1e-15);
    EXPECT_NEAR(m[0], 0.676777, 1e-6);
    EXPECT_NEAR(m[1], 0.676777, 1e-6);
    const Vec3 d = quill::amf::hermite_tangent(0.5, P0, P1, T0, T1);
    EXPECT_NEAR(d[0], -1.5 + r2 / 4, 1e-15);
    EXPECT_NEAR(d[1], 1.5 - r2 / 4, 1e-15);
    // The ends are compared exactly: the curve has to meet the mesh's own vertices without
    // rounding.
    EXPECT_EQ(quill::amf::hermite_point(0, P0, P1, T0, T1), P0);
    EXPECT_EQ(quill::amf::hermite_point(1, P0, P1, T0, T1), P1);
}

// Level 0 returns before the first progress line and before normals are requested, although a
// curved edge is present.
TEST(CurvedTriangles, NoLevelsTouchNothing)
{
    Curved c({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    c.curve(0, 1, Vec3(0, 1, 0), Vec3(0, -1, 0));
    EXPECT_EQ(c.subdivide(0), "");
    EXPECT_FALSE(c.mesh.has_vertex_normals());
    EXPECT_EQ(c.mesh.n_faces(), 1u);
}

// The summary line is the whole output: with both maps empty no level is started, whatever number
// is asked for.
TEST(CurvedTriangles, WithoutNormalsOrTangentsOnlyNormalsAreComputed)
{
    Curved c({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    EXPECT_EQ(c.subdivide(3), "subdividing with 0 normals and 0 tangents defined. \n");
    EXPECT_TRUE(c.mesh.has_vertex_normals());
    EXPECT_TRUE(c.mesh.has_face_normals());
    EXPECT_NEAR(c.mesh.normal(TriMesh::FaceHandle(0))[2], 1.0, 1e-12);
    EXPECT_EQ(c.mesh.n_faces(), 1u);
}

// Each normal is perpendicular to the edges at its vertex, so no edge bends. The first level finds
// nothing and ends the run: levels 3 to 1 print no line.
TEST(CurvedTriangles, AFlatMeshWithPerpendicularNormalsStaysFlat)
{
    Curved c({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    for (int i = 0; i < 4; ++i) {
        c.normals[i] = Vec3(0, 0, 1);
    }
    EXPECT_EQ(c.subdivide(4), "subdividing with 4 normals and 0 tangents defined. \nlevel 4\nfound 0 curved edges. \n");
    EXPECT_EQ(c.mesh.n_faces(), 2u);
    EXPECT_EQ(c.mesh.n_vertices(), 4u);
}

// One triangle with one curved edge is split in four: 3 corners and 3 edge midpoints make 6
// vertices.
TEST(CurvedTriangles, ACurvedEdgeGetsItsHermiteMidpoint)
{
    Curved c({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 1, 2}});
    c.curve(0, 1, Vec3(0, 1, 0), Vec3(-1, 0, 0));
    const std::string out = c.subdivide(1);
    EXPECT_NE(out.find("found 1 curved edges. \n4 new faces.\n"), std::string::npos) << out;
    ASSERT_EQ(c.mesh.n_vertices(), 6u);
    ASSERT_EQ(c.mesh.n_faces(), 4u);
    const Vec3 m = c.point(c.nearest(Vec3(0.7, 0.7, 0)));  // on the curved edge 0-1
    EXPECT_NEAR(m[0], 0.676777, 1e-6);
    EXPECT_NEAR(m[1], 0.676777, 1e-6);
    EXPECT_EQ(m[2], 0.0);
    // The straight edges' midpoints lie at their chords' middles.
    EXPECT_NEAR((c.point(c.nearest(Vec3(0, 0.5, 0))) - Vec3(0, 0.5, 0)).length(), 0.0, 1e-12);
    EXPECT_NEAR((c.point(c.nearest(Vec3(0.5, 0, 0))) - Vec3(0.5, 0, 0)).length(), 0.0, 1e-12);
}

TEST(CurvedTriangles, ASharedCurvedEdgeGetsOneMidpointAndANeighbourAcrossAStraightEdgeIsHalved)
{
    // 0-1 curved, shared by faces A (0 1 2) and B (1 0 3); C (1 4 2) lies
    // across A's straight edge 1-2.
    Curved c({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {1.5, 1, 0}}, {{0, 1, 2}, {1, 0, 3}, {1, 4, 2}}, true);
    // Red marks the origin of a face by its index: A is 0, B is 50 and C is 100.
    for (const auto f : c.mesh.faces()) {
        c.mesh.set_color(f, TriMesh::Color(f.idx() * 50, 0, 0, 255));
    }
    // End tangents along +z and -z over a chord of length 1 lift the midpoint to z = (1 + 1) / 8 =
    // 0.25, well above the 0.1 tested below.
    c.curve(0, 1, Vec3(0, 0, 1), Vec3(0, 0, -1));
    const std::string out = c.subdivide(1);
    // The printed count covers the 4 + 4 faces of A and B but not the two halves of C, while
    // n_faces() counts all 10.
    EXPECT_NE(out.find("found 1 curved edges. \n8 new faces.\n"), std::string::npos) << out;
    // A and B: 4 faces each; C: halved. One midpoint on 0-1, one on each of
    // the other four edges of A and B.
    EXPECT_EQ(c.mesh.n_faces(), 10u);
    // 5 original vertices and 5 midpoints; a midpoint made separately for each side of 0-1 would
    // give 11 and leave a crack.
    EXPECT_EQ(c.mesh.n_vertices(), 10u);
    int lifted = 0;
    for (const auto v : c.mesh.vertices()) {
        lifted += c.mesh.point(v)[2] > 0.1;
    }
    EXPECT_EQ(lifted, 1);  // the shared midpoint, above the plane
    int fromC = 0;
    for (const auto f : c.mesh.faces()) {
        fromC += c.mesh.color(f)[0] == 100;
    }
    EXPECT_EQ(fromC, 2);  // C's halves keep its colour
    for (const auto v : c.mesh.vertices()) {
        EXPECT_FALSE(c.mesh.is_isolated(v));
    }
}

// The sum is halved with truncation: (10 + 11) / 2 = 10. Alpha tells this from halving each end
// first, which would give 127 + 127 = 254 instead of 255.
TEST(CurvedTriangles, AMidpointsColourIsTheHalvedSumOfItsEnds)
{
    Curved c({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 1, 2}}, true);
    c.mesh.set_color(c.vertices[0], TriMesh::Color(10, 20, 30, 255));
    c.mesh.set_color(c.vertices[1], TriMesh::Color(11, 21, 31, 255));
    c.mesh.set_color(c.vertices[2], TriMesh::Color(0, 0, 0, 255));
    c.mesh.set_color(TriMesh::FaceHandle(0), TriMesh::Color(1, 2, 3, 4));
    c.curve(0, 1, Vec3(0, 1, 0), Vec3(-1, 0, 0));
    c.subdivide(1);
    EXPECT_EQ(c.mesh.color(c.nearest(Vec3(0.7, 0.7, 0))), TriMesh::Color(10, 20, 30, 255));
    for (const auto f : c.mesh.faces()) {
        EXPECT_EQ(c.mesh.color(f), TriMesh::Color(1, 2, 3, 4));
    }
}

// Only vertex normals are given, no tangents, so the bend of each edge has to come from the
// normals at its ends.
TEST(CurvedTriangles, AClosedCurvedMeshStaysClosedAndApproachesItsSphere)
{
    // An octahedron whose vertex normals are those of the unit sphere.
    const std::vector<Vec3> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    Curved c(points, {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
    for (int i = 0; i < 6; ++i) {
        c.normals[i] = points[i];
    }
    for (const int levels : {1, 3}) {
        // Each level count starts from a fresh copy, since subdividing changes the mesh in place.
        Curved s = c;
        s.mesh = c.mesh;
        s.subdivide(levels);
        EXPECT_TRUE(s.closed()) << levels;
        // Signed on purpose: one level gives 18 - 48 + 32, which dips below zero on the way to 2.
        const long euler = long(s.mesh.n_vertices()) - long(s.mesh.n_edges()) + long(s.mesh.n_faces());
        EXPECT_EQ(euler, 2) << levels;
        // Each level multiplies the faces by four, 32 after one and 512 after three. This holds
        // only while each face is split in four, so an edge taken for straight would show up here.
        EXPECT_EQ(s.mesh.n_faces(), 8u << (2 * levels)) << levels;
        double worst = 0;
        for (const auto v : s.mesh.vertices()) {
            worst = std::max(worst, std::fabs(s.mesh.point(v).norm() - 1.0));
        }
        // Chord midpoints of the octahedron lie 0.29 inside the sphere.
        EXPECT_LT(worst, 0.1) << levels;
    }
}

// Levels are printed counting down from the argument. More than the 4 faces left by the first pass
// means that the second pass refined the mesh again.
TEST(CurvedTriangles, LevelsStopWhenNoCurvedEdgeIsLeft)
{
    Curved c({{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{0, 1, 2}});
    c.curve(0, 1, Vec3(0, 1, 0), Vec3(-1, 0, 0));
    const std::string out = c.subdivide(2);
    EXPECT_NE(out.find("level 2\nfound 1 curved edges. \n4 new faces.\nlevel 1\n"), std::string::npos) << out;
    EXPECT_GT(c.mesh.n_faces(), 4u);
}

}  // namespace
