// polymesh_t built from positions and polygons: the cube, the square
// pyramid, a face with a square hole and the stepped shapes; flips, merges,
// the text form, edits, triangulation, measures and face outlines. Every
// public operation is followed by the invariant check.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "fab/plate/polymesh.h"
#include "fab/polygon/polygon.h"
#include "quill/TriMesh.h"

using quillfab::pm_edge_t;
using quillfab::pm_face_t;
using quillfab::polymesh_t;
using V3 = quill::Vector<double, 3>;
using Faces = std::vector<std::vector<std::vector<int>>>;

namespace {

// invariant_fault describes a broken rule in words and is empty for a sound mesh, so comparing it
// with "" puts the fault itself into the failure message.
#define EXPECT_SOUND(mesh) EXPECT_EQ((mesh).invariant_fault(), "")

// Corners 0 to 3 go round the bottom counter-clockwise seen from above, and corner i + 4 lies
// straight above corner i. kBoxFaces relies on this numbering.
std::vector<V3> box_points(double x, double y, double z)
{
    return {V3(0, 0, 0), V3(x, 0, 0), V3(x, y, 0), V3(0, y, 0),
            V3(0, 0, z), V3(x, 0, z), V3(x, y, z), V3(0, y, z)};
}

// Each face is a list of loops, each loop a list of point indices running counter-clockwise seen
// from outside. The bottom therefore reads 0, 3, 2, 1, which turns its normal to -z. Neighbouring
// faces walk their common side in opposite directions: the bottom goes 1 to 0, the wall {0, 1, 5,
// 4} goes 0 to 1.
const Faces kBoxFaces = {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}},
                         {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}};

polymesh_t unit_cube() { return polymesh_t(box_points(1, 1, 1), kBoxFaces); }

/// A square pyramid: base 2 x 2 at z = 0, apex (1, 1, 1).
polymesh_t pyramid()
{
    // The apex is point 4 and belongs to all four sides, while each base corner meets only three
    // faces.
    std::vector<V3> p = {V3(0, 0, 0), V3(2, 0, 0), V3(2, 2, 0), V3(0, 2, 0), V3(1, 1, 1)};
    return polymesh_t(p, {{{0, 3, 2, 1}}, {{0, 1, 4}}, {{1, 2, 4}}, {{2, 3, 4}}, {{3, 0, 4}}});
}

/// A 3 x 3 x 1 slab with a 1 x 1 square hole through it: the top and
/// bottom faces have an outer loop and a hole loop.
polymesh_t ring_slab()
{
    std::vector<V3> p;
    const double outer[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    const double inner[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    for (double z : {0.0, 1.0}) {
        for (auto& c : outer) p.push_back(V3(c[0], c[1], z));
        for (auto& c : inner) p.push_back(V3(c[0], c[1], z));
    }
    // Bottom z = 0: outer 0..3, inner 4..7; top z = 1: outer 8..11, inner 12..15.
    Faces f = {{{0, 3, 2, 1}, {4, 5, 6, 7}}, {{8, 9, 10, 11}, {15, 14, 13, 12}}};
    // For i = 0 this adds the outer wall {0, 1, 9, 8} and the hole wall {5, 4, 12, 13}. The hole
    // loops above turn against their outer loops so that each side is again walked both ways: the
    // bottom's hole goes 4 to 5, the wall 5 to 4. The modulo closes the ring at i = 3.
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        f.push_back({{i, j, 8 + j, 8 + i}});          // outer wall, facing out
        f.push_back({{4 + j, 4 + i, 12 + i, 12 + j}});  // hole wall, facing the hole
    }
    return polymesh_t(p, f);
}

// Gives the first face whose normal matches, or nullptr. On the slab only +z and -z pick out a
// single face: +x fits both the outer wall at x = 3 and the hole wall at x = 1.
pm_face_t* face_with_normal(const polymesh_t& mesh, const V3& n)
{
    for (pm_face_t* f : mesh.faces)
        if ((f->plane.n - n).length() < 1e-9) return f;
    return nullptr;
}

// The bound is inclusive, so a tolerance of 0 asks for equal coordinates.
bool near(const V3& a, const V3& b, double tol) { return (a - b).length() <= tol; }

}  // namespace

TEST(PolymeshTest, CubeFromEightPointsAndSixQuads)
{
    polymesh_t cube = unit_cube();
    EXPECT_SOUND(cube);
    EXPECT_EQ(cube.faces.size(), 6u);
    // These are half-edges: six faces with four sides each give 24, two for every one of the
    // cube's 12 sides.
    EXPECT_EQ(cube.edges.size(), 24u);
    EXPECT_EQ(cube.compute_points().size(), 8u);
    const auto box = cube.box();
    EXPECT_TRUE(near(box.min, V3(0, 0, 0), 1e-12));
    EXPECT_TRUE(near(box.max, V3(1, 1, 1), 1e-12));
    EXPECT_NEAR(cube.volume(), 1.0, 1e-12);
    EXPECT_TRUE(near(cube.centroid(), V3(0.5, 0.5, 0.5), 1e-12));
    // Three faces meet at each cube corner, which does not count as high degree; the pyramid's
    // apex with four does.
    EXPECT_TRUE(cube.high_degree_points().empty());
    for (const pm_face_t* f : cube.faces) {
        EXPECT_EQ(f->loops.size(), 1u);
        EXPECT_NEAR(f->plane.n.length(), 1.0, 1e-12);
    }
    EXPECT_SOUND(cube);
}

TEST(PolymeshTest, BoxMeasuresFollowItsShape)
{
    // Long thin boxes like CAD rails, and a box far from the origin.
    struct Case
    {
        double x, y, z;
        V3 offset;
    };
    const Case cases[] = {{1, 1, 1, V3(0, 0, 0)}, {200, 0.5, 0.5, V3(0, 0, 0)}, {3, 2, 0.01, V3(0, 0, 0)},
                          {1, 2, 3, V3(1000, -500, 250)}};
    for (const Case& c : cases) {
        auto p = box_points(c.x, c.y, c.z);
        for (V3& q : p) q += c.offset;
        polymesh_t m(p, kBoxFaces);
        EXPECT_SOUND(m);
        // The bound scales with the volume: the 3 x 2 x 0.01 plate of volume 0.06 is held to
        // 6e-11, the rail of volume 50 to 5e-8.
        EXPECT_NEAR(m.volume(), c.x * c.y * c.z, 1e-9 * c.x * c.y * c.z);
        EXPECT_TRUE(near(m.centroid(), c.offset + V3(c.x / 2, c.y / 2, c.z / 2), 1e-6));
        EXPECT_TRUE(near(m.box().max, c.offset + V3(c.x, c.y, c.z), 1e-9));
    }
}

TEST(PolymeshTest, TextFormOfCube)
{
    polymesh_t cube = unit_cube();
    std::ostringstream os;
    os << cube;
    const std::string text = os.str();
    // A match at position 0 means that the text starts with this header.
    EXPECT_EQ(text.rfind("# polymesh: 6 faces, 24 edges\n", 0), 0u);
    std::size_t angles = text.find("edge_angles = [");
    ASSERT_NE(angles, std::string::npos);
    int ninety = 0;
    // One right angle is expected for each half-edge. The search starts at the angle list, so a
    // coordinate before it cannot be counted.
    for (std::size_t at = text.find("90,", angles); at != std::string::npos; at = text.find("90,", at + 1)) ++ninety;
    EXPECT_EQ(ninety, 24);
    // Two triangles per face: each is written "[[", corners, "]],".
    const std::string faces = text.substr(0, angles);
    int triangles = 0;
    for (std::size_t at = faces.find("]],"); at != std::string::npos; at = faces.find("]],", at + 1)) ++triangles;
    EXPECT_EQ(triangles, 12);
    EXPECT_SOUND(cube);
}

// A flipped mesh stays sound because loops and normals turn together; what changes is the sign of
// the volume.
TEST(PolymeshTest, FlipTwiceRestoresOnceTurnsInsideOut)
{
    polymesh_t cube = unit_cube();
    cube.flip();
    EXPECT_SOUND(cube);
    EXPECT_NEAR(cube.volume(), -1.0, 1e-12);
    // The vector runs from the cube's centre to a point on the face's plane. An outward normal
    // gives 0.5 here, an inward one -0.5.
    for (const pm_face_t* f : cube.faces) EXPECT_LT(f->plane.n.dot(f->plane.x0 - V3(0.5, 0.5, 0.5)), 0);
    cube.flip();
    EXPECT_SOUND(cube);
    EXPECT_NEAR(cube.volume(), 1.0, 1e-12);
    polymesh_t fresh = unit_cube();
    // The two meshes own different half-edge objects, so partners are found by id, and their links
    // are compared by id too.
    for (const pm_edge_t* e : cube.edges) {
        const pm_edge_t* g = nullptr;
        for (const pm_edge_t* h : fresh.edges)
            if (h->id == e->id) g = h;
        ASSERT_TRUE(g);
        EXPECT_EQ(e->next->id, g->next->id);
        EXPECT_EQ(e->prev->id, g->prev->id);
        // Negating a double twice restores it exactly, which is why no tolerance is allowed.
        EXPECT_TRUE(near(e->face->plane.n, g->face->plane.n, 0));
    }
}

TEST(PolymeshTest, MergeNumbersFacesAndHalfEdgesOnward)
{
    polymesh_t a = unit_cube();
    auto p = box_points(1, 1, 1);
    // Moved by 3, the second cube does not touch the first, so no corners coincide and the merged
    // mesh has 8 + 8 points.
    for (V3& q : p) q += V3(3, 0, 0);
    polymesh_t b(p, kBoxFaces);
    a.merge(b);
    EXPECT_SOUND(a);
    EXPECT_SOUND(b);
    std::vector<int> fid, eid;
    for (const pm_face_t* f : a.faces) fid.push_back(f->id);
    for (const pm_edge_t* e : a.edges) eid.push_back(e->id);
    // Only the set of numbers matters, not the order in which the mesh holds its faces and edges.
    // Once sorted, a gap or a duplicate shows up as fid[i] differing from i.
    std::sort(fid.begin(), fid.end());
    std::sort(eid.begin(), eid.end());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(fid.at(i), i);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(eid.at(i), i);
    EXPECT_EQ(a.compute_points().size(), 16u);
    EXPECT_NEAR(a.volume(), 2.0, 1e-12);
    EXPECT_EQ(b.faces.size(), 6u);  // the other mesh keeps its own
}

TEST(PolymeshTest, CopyIsDeepAndKeepsTheGenerator)
{
    polymesh_t cube = unit_cube();
    // Without this step a copy that merely started a new generator could pass for one that took
    // over the state.
    cube.triangulate(false);  // advance the generator
    polymesh_t copy(cube);
    EXPECT_SOUND(copy);
    // The draws are made from copies of the generators, so the comparison leaves both meshes' own
    // sequences where they were.
    std::mt19937 a = cube.random, b = copy.random;
    EXPECT_EQ(a(), b());
    EXPECT_EQ(copy.triangulate(false).size(), 12u);
    for (const pm_face_t* f : copy.faces) EXPECT_EQ(cube.faces.count(const_cast<pm_face_t*>(f)), 0u);
}

TEST(PolymeshTest, HighDegreePointsOfPyramidIsItsApex)
{
    polymesh_t m = pyramid();
    EXPECT_SOUND(m);
    const auto high = m.high_degree_points();
    ASSERT_EQ(high.size(), 1u);
    EXPECT_TRUE(near(high[0], V3(1, 1, 1), 1e-12));
    // A third of base area times height: 4 * 1 / 3. The centroid of a pyramid lies a quarter of
    // the way up, at z = 0.25.
    EXPECT_NEAR(m.volume(), 4.0 / 3.0, 1e-12);
    EXPECT_TRUE(near(m.centroid(), V3(1, 1, 0.25), 1e-12));
}

TEST(PolymeshTest, FaceWithHoleHasTwoLoopsAndNetNormal)
{
    polymesh_t m = ring_slab();
    EXPECT_SOUND(m);
    // Two faces with a hole, four outer walls and four walls of the hole.
    EXPECT_EQ(m.faces.size(), 10u);
    const pm_face_t* top = face_with_normal(m, V3(0, 0, 1));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->loops.size(), 2u);
    // The hole takes 1 from the 3 x 3 x 1 slab; a hole loop counted with the wrong sign would add
    // it instead.
    EXPECT_NEAR(m.volume(), 8.0, 1e-12);
    EXPECT_TRUE(near(m.centroid(), V3(1.5, 1.5, 0.5), 1e-12));
}

TEST(PolymeshTest, SquareRingTriangulatesIntoEightTrianglesCoveringTheRing)
{
    polymesh_t m = ring_slab();
    for (const V3& n : {V3(0, 0, 1), V3(0, 0, -1)}) {
        const pm_face_t* f = face_with_normal(m, n);
        ASSERT_TRUE(f);
        const auto tris = m.triangulate_face(f, false);
        // A polygon with n corners and h holes splits into n + 2h - 2 triangles, here 8 + 2 - 2.
        EXPECT_EQ(tris.size(), 8u);
        double area = 0;
        for (const auto& t : tris) {
            area += t.area();
            const V3 c = (t.p0 + t.p1 + t.p2) / 3.0;
            EXPECT_GT(c[0], 0);
            EXPECT_LT(c[0], 3);
            EXPECT_GT(c[1], 0);
            EXPECT_LT(c[1], 3);
            // No triangle may have its centroid in the hole. The area sum below completes this:
            // ignoring the hole would give 9 rather than 8.
            const bool in_hole = c[0] > 1 && c[0] < 2 && c[1] > 1 && c[1] < 2;
            EXPECT_FALSE(in_hole);
            // Every triangle turns like the face.
            EXPECT_GT((t.p1 - t.p0).cross(t.p2 - t.p0).dot(n), 0);
        }
        EXPECT_NEAR(area, 8.0, 1e-9);
    }
    EXPECT_SOUND(m);
}

TEST(PolymeshTest, TriangulationRepeatsForTheSameCallSequence)
{
    polymesh_t a = ring_slab();
    polymesh_t b = ring_slab();
    // Writes the triangles in the order they come, so equal keys need the same order and the same
    // corner order as well as the same printed coordinates.
    auto key = [](const std::vector<quillfab::triangle_t<3>>& ts) {
        std::ostringstream os;
        for (const auto& t : ts) os << t.p0 << t.p1 << t.p2 << ";";
        return os.str();
    };
    // The initialisers run from left to right, so a1 comes from the first call and a2 from the
    // second. Only calls at the same place in the sequence are compared between the meshes.
    const std::string a1 = key(a.triangulate(false)), a2 = key(a.triangulate(false));
    const std::string b1 = key(b.triangulate(false)), b2 = key(b.triangulate(false));
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    // A second triangulation draws on: its jitter differs from the first.
    std::mt19937 fresh(683);
    EXPECT_NE(a.random(), fresh());
}

TEST(PolymeshTest, AddToTrimeshGivesAClosedSurface)
{
    for (bool flip : {false, true}) {
        polymesh_t m = ring_slab();
        quill::TriMesh tm;
        m.add_to_trimesh(tm, flip);
        // One vertex for each corner, shared by all the faces that meet there.
        EXPECT_EQ(tm.n_vertices(), 16u);
        double vol = 0;
        for (auto f : tm.faces()) {
            auto h = tm.halfedge_handle(f);
            const V3 a = tm.X()[tm.from_vertex_handle(h).idx()];
            h = tm.next_halfedge_handle(h);
            const V3 b = tm.X()[tm.from_vertex_handle(h).idx()];
            h = tm.next_halfedge_handle(h);
            const V3 c = tm.X()[tm.from_vertex_handle(h).idx()];
            // Signed volume of the tetrahedron between the origin and the triangle. Over a closed
            // surface the parts outside cancel, leaving the enclosed volume, negative when the
            // triangles face inwards.
            vol += a.dot(b.cross(c)) / 6;
        }
        // An edge with a triangle on one side only would mean a gap in the surface.
        for (auto e : tm.edges()) EXPECT_FALSE(tm.is_boundary(e));
        EXPECT_NEAR(vol, flip ? -8.0 : 8.0, 1e-9);
    }
    polymesh_t cube = unit_cube();
    quill::TriMesh tm;
    cube.add_to_trimesh(tm, false);
    EXPECT_EQ(tm.n_vertices(), 8u);
    EXPECT_EQ(tm.n_faces(), 12u);
}

TEST(PolymeshTest, OutlinesInTheFaceFrame)
{
    polymesh_t cube = unit_cube();
    for (const pm_face_t* f : cube.faces) {
        const auto frame = quillfab::face_frame(f);
        // u, v and the normal form a right-handed system, so a loop that turns counter-clockwise
        // about the normal has a positive area in the frame.
        EXPECT_NEAR(frame.u.cross(frame.v).dot(f->plane.n), 1.0, 1e-12);
        const auto polys = cube.faces_to_polygons(f, frame, false);
        ASSERT_EQ(polys.size(), 1u);
        ASSERT_EQ(polys[0].size(), 4u);
        EXPECT_NEAR(quillfab::signed_poly_area(polys), 1.0, 1e-12);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR((polys[0][(i + 1) % 4] - polys[0][i]).length(), 1.0, 1e-12);
        const auto reversed = cube.faces_to_polygons(f, frame, true);
        EXPECT_NEAR(quillfab::signed_poly_area(reversed), -1.0, 1e-12);
    }
    polymesh_t slab = ring_slab();
    const pm_face_t* top = face_with_normal(slab, V3(0, 0, 1));
    const auto rings = slab.faces_to_polygons(top, quillfab::face_frame(top), false);
    ASSERT_EQ(rings.size(), 2u);
    // The order of the rings is not assumed: the larger area must be the outer square, the smaller
    // the hole, which turns the other way and counts -1.
    const double a0 = quillfab::signed_poly_area(rings[0]), a1 = quillfab::signed_poly_area(rings[1]);
    EXPECT_NEAR(std::max(a0, a1), 9.0, 1e-12);
    EXPECT_NEAR(std::min(a0, a1), -1.0, 1e-12);
    const auto faces = slab.face_points(top);
    ASSERT_EQ(faces.size(), 2u);
    for (const auto& loop : faces)
        for (const V3& p : loop) EXPECT_NEAR(p[2], 1.0, 1e-12);
}

TEST(PolymeshTest, InvariantCheckFindsBrokenMeshes)
{
    // breakit is a plain function pointer, so the lambdas below may not capture anything. Each
    // damages one element, chosen by its id.
    struct Case
    {
        const char* name;
        void (*breakit)(polymesh_t&);
        const char* fault;
    };
    const Case cases[] = {
        {"a face's normal turned round",
         [](polymesh_t& m) {
             // The loop keeps its order and so turns clockwise about the negated normal.
             for (pm_face_t* f : m.faces)
                 if (f->id == 0) f->plane.n = -f->plane.n;
         },
         "loops do not turn counter-clockwise about the normal"},
        {"a reverse link cut",
         [](polymesh_t& m) {
             // The next half-edge's own reverse lies in a neighbouring face, so going through
             // reverse twice no longer leads back to e.
             for (pm_edge_t* e : m.edges)
                 if (e->id == 0) e->reverse = e->next;
         },
         "reverse of reverse is not itself"},
        {"a normal not of unit length",
         [](polymesh_t& m) {
             // The direction stays right, so the loop still turns properly and the length is what
             // must be reported.
             for (pm_face_t* f : m.faces)
                 if (f->id == 2) f->plane.n = f->plane.n * 2.0;
         },
         "normal not of unit length"},
        {"a loop named twice",
         [](polymesh_t& m) {
             for (pm_face_t* f : m.faces)
                 if (f->id == 1) f->loops.push_back(f->loops[0]);
         },
         "loop named twice"},
    };
    for (const Case& c : cases) {
        polymesh_t m = unit_cube();
        c.breakit(m);
        m.points.clear();
        // The expected words may stand anywhere in the message, which leaves room for details
        // around them.
        EXPECT_NE(m.invariant_fault().find(c.fault), std::string::npos) << c.name << ": " << m.invariant_fault();
    }
}

TEST(PolymeshTest, OutlinesOfAFaceListOneRingEach)
{
    // The top and bottom of the cube seen from above: the top turns
    // counter-clockwise, the bottom clockwise; reversed, the other way.
    polymesh_t cube = unit_cube();
    const pm_face_t* top = nullptr;
    const pm_face_t* bottom = nullptr;
    for (const pm_face_t* f : cube.faces) {
        // A cube normal has z = 1, 0 or -1, so the side faces fit neither test.
        if (f->plane.n[2] > 0.5) top = f;
        if (f->plane.n[2] < -0.5) bottom = f;
    }
    ASSERT_TRUE(top && bottom);
    // One frame serves both faces. In its own face_frame each ring would have a positive area;
    // seen from above, the bottom's becomes negative.
    quillfab::pm_frame_t above;
    above.u = V3(1, 0, 0);
    above.v = V3(0, 1, 0);
    const std::vector<pm_face_t*> list = {const_cast<pm_face_t*>(top), const_cast<pm_face_t*>(bottom)};
    for (bool reverse : {false, true}) {
        const auto rings = cube.faces_to_polygons(list, above, reverse);
        ASSERT_EQ(rings.size(), 2u);
        EXPECT_NEAR(quillfab::signed_poly_area(rings[0]), reverse ? -1.0 : 1.0, 1e-12);
        EXPECT_NEAR(quillfab::signed_poly_area(rings[1]), reverse ? 1.0 : -1.0, 1e-12);
    }
    const auto loops = cube.faces_to_loops(list);
    ASSERT_EQ(loops.size(), 2u);
    // The loops follow the order of the list, the top's first.
    for (const V3& p : loops[0]) EXPECT_NEAR(p[2], 1.0, 1e-12);
    for (const V3& p : loops[1]) EXPECT_NEAR(p[2], 0.0, 1e-12);
    EXPECT_SOUND(cube);
}
