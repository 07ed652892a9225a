// Hole filling: every hole of a generated corpus is closed, with a manifold,
// consistently oriented result; the perimeter limit leaves larger holes open.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>

#include "TestMeshes.h"
#include "quill/FillHolesByArea.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"

namespace {

using quill::TriMesh;
using quilltest::Vec3;
using VH = TriMesh::VertexHandle;
using HH = TriMesh::HalfedgeHandle;
using FH = TriMesh::FaceHandle;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRings = 64;
constexpr int kSegments = 128;

double bumpy_radius(const Vec3& u)
{
    return 1 + 0.05 * std::sin(3 * u[0]) * std::cos(2 * u[1]) + 0.03 * std::sin(5 * u[2]);
}

VH sphere_vertex(int row, int column)
{
    return VH(2 + (row - 1) * kSegments + ((column % kSegments) + kSegments) % kSegments);
}

// Faces within graph distance k - 1 of a vertex (its k-ring), and the
// vertices they touch.
void ring_patch(const TriMesh& mesh, VH centre, int k, std::set<int>& faces, std::set<int>& vertices)
{
    std::map<int, int> distance = {{centre.idx(), 0}};
    std::queue<VH> open;
    open.push(centre);
    while (!open.empty()) {
        const VH v = open.front();
        open.pop();
        if (distance[v.idx()] >= k - 1) continue;
        for (VH w : mesh.vertex_one_ring(v))
            if (distance.emplace(w.idx(), distance[v.idx()] + 1).second) open.push(w);
    }
    for (const auto& [v, d] : distance)
        for (FH f : mesh.vf_range(VH(v))) faces.insert(f.idx());
    for (int f : faces) {
        const quill::Vector<VH, 3> c = mesh.vertex_handles(FH(f));
        for (int i = 0; i < 3; ++i) vertices.insert(c[i].idx());
    }
}

// A closed bumpy sphere with holes; `holes` is how many simple holes the
// punched faces leave.
struct Punched
{
    TriMesh mesh;
    int holes = 0;
    double closed_volume = 0;
    size_t faces_left = 0;
};

using Puncher = std::function<int(const TriMesh&, std::set<int>&)>;  // adds faces to remove, returns hole count

Punched punch(const Puncher& puncher)
{
    Punched p;
    quilltest::make_sphere(p.mesh, kRings, kSegments, bumpy_radius);
    p.closed_volume = p.mesh.volume();
    std::set<int> doomed;
    p.holes = puncher(p.mesh, doomed);
    std::vector<FH> faces;
    for (int f : doomed) faces.push_back(FH(f));
    quilltest::delete_faces(p.mesh, faces);
    p.faces_left = p.mesh.n_faces();
    return p;
}

// Random k-rings (k = 1 to largest) around vertices away from the poles,
// sharing no vertex with each other.
Puncher random_rings(int count, int largest, unsigned seed)
{
    return [count, largest, seed](const TriMesh& mesh, std::set<int>& doomed) {
        std::mt19937 random(seed);
        std::set<int> taken;
        int placed = 0;
        for (int attempt = 0; attempt < 100000 && placed < count; ++attempt) {
            const int row = 4 + int(random() % (kRings - 8));
            const VH centre = sphere_vertex(row, int(random() % kSegments));
            std::set<int> faces, vertices;
            ring_patch(mesh, centre, 1 + int(random() % unsigned(largest)), faces, vertices);
            bool free = true;
            for (int v : vertices) free = free && !taken.count(v);
            if (!free) continue;
            // Keep one ring of untouched vertices between holes.
            for (int v : vertices)
                for (VH w : mesh.vertex_one_ring(VH(v))) taken.insert(w.idx());
            doomed.insert(faces.begin(), faces.end());
            ++placed;
        }
        return placed;
    };
}

// The quads of rows [first_row, last_row] and columns [first, last].
void quads(std::set<int>& doomed, int first_row, int last_row, int first, int last)
{
    for (int r = first_row; r <= last_row; ++r)
        for (int c = first; c <= last; ++c)
            for (FH f : quilltest::sphere_quad(kRings, kSegments, r, c)) doomed.insert(f.idx());
}

struct CorpusCase
{
    std::string label;
    Puncher puncher;
    int components = 1;       // closed pieces after filling
    bool small_holes = true;  // the fills stay close to the sphere
};

std::vector<CorpusCase> corpus()
{
    std::vector<CorpusCase> cases;
    for (int count : {1, 2, 10, 50})
        cases.push_back({std::to_string(count) + "_random_rings", random_rings(count, 3, 1000u + unsigned(count))});
    cases.push_back({"200_random_stars", random_rings(200, 1, 1200u)});
    cases.push_back({"long_thin_strip", [](const TriMesh&, std::set<int>& d) {
                         quads(d, 30, 30, 10, 69);
                         return 1;
                     }});
    cases.push_back({"two_thin_strips_touching_at_a_corner", [](const TriMesh&, std::set<int>& d) {
                         quads(d, 20, 20, 0, 39);
                         quads(d, 21, 21, 40, 79);
                         return 2;
                     }});
    cases.push_back({"band_around_the_sphere", [](const TriMesh&, std::set<int>& d) {
                         quads(d, 30, 33, 0, kSegments - 1);
                         return 2;
                     },
                     2, false});
    cases.push_back({"northern_cap_with_a_wavy_rim", [](const TriMesh&, std::set<int>& d) {
                         // Column c loses rows 0 to a height that rises and
                         // falls four times around the pole.
                         for (int c = 0; c < kSegments; ++c) {
                             const int height = 4 + int(std::lround(8 * (1 + std::sin(8 * kPi * c / kSegments)) / 2));
                             quads(d, 0, height, c, c);
                         }
                         return 1;
                     },
                     1, false});
    cases.push_back({"southern_half", [](const TriMesh&, std::set<int>& d) {
                         quads(d, kRings / 2, kRings - 1, 0, kSegments - 1);
                         return 1;
                     },
                     1, false});
    cases.push_back({"two_quads_touching_at_a_corner", [](const TriMesh&, std::set<int>& d) {
                         quads(d, 10, 10, 5, 5);
                         quads(d, 11, 11, 6, 6);
                         return 2;
                     }});
    cases.push_back({"two_triangles_touching_at_a_corner", [](const TriMesh& mesh, std::set<int>& d) {
                         // Opposite faces around one vertex share only it.
                         std::vector<int> star;
                         for (FH f : mesh.vf_range(sphere_vertex(25, 25))) star.push_back(f.idx());
                         d.insert(star[0]);
                         d.insert(star[3]);
                         return 2;
                     }});
    cases.push_back({"triangle_and_strip_touching_at_a_corner", [](const TriMesh&, std::set<int>& d) {
                         // The first face of quad (49, 9) meets quad (50, 10)
                         // only at their shared corner.
                         quads(d, 50, 50, 10, 30);
                         d.insert(quilltest::sphere_quad(kRings, kSegments, 49, 9)[0].idx());
                         return 2;
                     }});
    return cases;
}

void PrintTo(const CorpusCase& c, std::ostream* os)
{
    *os << c.label;
}

class FillHolesCorpusTest : public ::testing::TestWithParam<CorpusCase>
{
};

TEST_P(FillHolesCorpusTest, TheLargestLimitClosesEveryHole)
{
    const CorpusCase& c = GetParam();
    Punched p = punch(c.puncher);
    SCOPED_TRACE(::testing::Message() << p.holes << " holes");
    ASSERT_TRUE(p.mesh.has_boundary());

    EXPECT_EQ(p.holes, p.mesh.fill_holes(DBL_MAX));

    EXPECT_FALSE(p.mesh.has_boundary());
    EXPECT_EQ("", quilltest::connectivity_fault(p.mesh));
    EXPECT_TRUE(quilltest::is_manifold(p.mesh));
    EXPECT_EQ(2 * c.components, quilltest::euler_characteristic(p.mesh));
    // Oriented like the surface around them: every closed piece has a
    // positive volume; small fills also point away from the centre, and
    // leave the volume close to the unbroken sphere's.
    const std::vector<double> volumes = quilltest::component_volumes(p.mesh);
    EXPECT_EQ(size_t(c.components), volumes.size());
    for (double v : volumes) EXPECT_GT(v, 0.1);
    if (!c.small_holes) return;
    int inward = 0;
    for (FH f : p.mesh.faces()) {
        if (size_t(f.idx()) < p.faces_left) continue;
        const quill::Triangle<Vec3> t = p.mesh.triangle(f);
        if ((t.x1 - t.x0).cross(t.x2 - t.x0).dot(t.x0 + t.x1 + t.x2) <= 0) ++inward;
    }
    EXPECT_EQ(0, inward);
    EXPECT_NEAR(p.closed_volume, p.mesh.volume(), 0.02 * p.closed_volume);
}

INSTANTIATE_TEST_SUITE_P(Corpus, FillHolesCorpusTest, ::testing::ValuesIn(corpus()),
                         [](const ::testing::TestParamInfo<CorpusCase>& info) { return info.param.label; });

TEST(FillHolesTest, FillHoleClosesOneLoopAndReturnsItsFaces)
{
    Punched p = punch([](const TriMesh&, std::set<int>& d) {
        quads(d, 10, 12, 0, 3);
        quads(d, 40, 40, 0, 3);
        return 2;
    });
    HH start;
    for (HH h : p.mesh.halfedges())
        if (p.mesh.is_boundary(h)) start = h;
    const std::vector<HH> loop = p.mesh.boundary_loop(start);
    const std::vector<FH> added = p.mesh.fill_hole(loop, DBL_MAX);
    EXPECT_EQ(loop.size() - 2, added.size());  // a triangulation over the rim's own corners
    for (FH f : added) EXPECT_TRUE(f.is_valid() && !p.mesh.status(f).deleted());
    for (HH h : loop) EXPECT_FALSE(p.mesh.is_boundary(h));
    EXPECT_EQ(1, quilltest::boundary_loop_count(p.mesh));  // the other hole is still open

    // A loop that is no hole's rim is refused.
    EXPECT_THROW(p.mesh.fill_hole(p.mesh.boundary_loop(p.mesh.halfedge_handle(FH(0))), DBL_MAX),
                 quill::debug::assertion_error);
    EXPECT_THROW(p.mesh.fill_hole({loop[0], loop[2]}, DBL_MAX), quill::debug::assertion_error);
}

TEST(FillHolesTest, ASmallerPerimeterLimitLeavesLargerHolesOpen)
{
    Punched p = punch([](const TriMesh& mesh, std::set<int>& d) {
        for (int i = 0; i < 6; ++i) {
            std::set<int> faces, vertices;
            ring_patch(mesh, sphere_vertex(10 + 10 * i, 20 * i), i % 2 ? 3 : 1, faces, vertices);
            d.insert(faces.begin(), faces.end());
        }
        return 6;
    });
    // The perimeters of the holes, measured along their rims.
    std::vector<double> perimeters;
    std::set<int> seen;
    for (HH h : p.mesh.halfedges()) {
        if (!p.mesh.is_boundary(h) || seen.count(h.idx())) continue;
        double length = 0;
        for (HH g : p.mesh.boundary_loop(h)) {
            seen.insert(g.idx());
            length += p.mesh.segment(g).length();
        }
        perimeters.push_back(length);
    }
    ASSERT_EQ(6u, perimeters.size());
    std::sort(perimeters.begin(), perimeters.end());
    ASSERT_LT(perimeters[2] * 1.5, perimeters[3]);  // three small holes, three large ones

    const double limit = perimeters[2];  // a hole of exactly the limit is closed
    EXPECT_EQ(3, p.mesh.fill_holes(limit));
    EXPECT_EQ(3, quilltest::boundary_loop_count(p.mesh));
    EXPECT_EQ(0, p.mesh.fill_holes(perimeters[3] * 0.999));
    EXPECT_EQ(3, p.mesh.fill_holes(INFINITY));
    EXPECT_FALSE(p.mesh.has_boundary());
}

TEST(FillHolesTest, NoNewEdgeDoublesAnExistingOne)
{
    // Two triangles on a fold: their rim's corners a, b, c, d are already
    // joined across a-c, so the fill must use b-d and close a tetrahedron.
    TriMesh m;
    const VH a = quilltest::add(m, Vec3(0, 0, 0)), b = quilltest::add(m, Vec3(1, 0, 0));
    const VH c = quilltest::add(m, Vec3(1, 1, 0.5)), d = quilltest::add(m, Vec3(0, 1, 0));
    m.add_face(a, b, c);
    m.add_face(a, c, d);
    EXPECT_EQ(1, m.fill_holes(DBL_MAX));
    EXPECT_EQ(4u, m.n_faces());
    EXPECT_EQ(6u, m.n_edges());
    EXPECT_EQ(4u, m.n_vertices());
    EXPECT_TRUE(m.edge_handle(b, d).is_valid());
    EXPECT_EQ("", quilltest::connectivity_fault(m));
    EXPECT_TRUE(quilltest::is_manifold(m));
    EXPECT_FALSE(m.has_boundary());

    // A third triangle touching the fold only at b and d (both vertices then
    // have two fans): whichever way the kernel links the rims there, the
    // holes are closed without a second edge between any two vertices.
    TriMesh n;
    const VH p = quilltest::add(n, Vec3(0, 0, 0)), q = quilltest::add(n, Vec3(1, 0, 0));
    const VH r = quilltest::add(n, Vec3(1, 1, 0.5)), s = quilltest::add(n, Vec3(0, 1, 0));
    const VH t = quilltest::add(n, Vec3(2, 2, 2));
    n.add_face(p, q, r);
    n.add_face(p, r, s);
    n.add_face(q, t, s);
    EXPECT_EQ(2, n.fill_holes(DBL_MAX));
    EXPECT_FALSE(n.has_boundary());
    EXPECT_EQ("", quilltest::connectivity_fault(n));
}

TEST(FillHolesTest, HolesWithCornersThatAreNotFinite)
{
    // A cube without its top: the rim's corners include an infinite and a
    // NaN position. The largest limit still closes it (no triangulation over
    // the rim has a cost, so a fan around a new vertex does); any finite
    // limit leaves it, since its perimeter is not a finite number.
    for (double bad : {double(INFINITY), double(NAN)}) {
        SCOPED_TRACE(bad);
        TriMesh cube;
        quilltest::make_cube(cube);
        quilltest::delete_faces(cube, {FH(2), FH(3)});
        cube.set_point(VH(7), TriMesh::Point(bad, 1, 1));
        EXPECT_EQ(0, cube.fill_holes(1e300));
        EXPECT_EQ(1, cube.fill_holes(DBL_MAX));
        EXPECT_EQ(9u, cube.n_vertices());
        EXPECT_EQ(14u, cube.n_faces());
        EXPECT_FALSE(cube.has_boundary());
        EXPECT_EQ("", quilltest::connectivity_fault(cube));
    }
}

TEST(FillHolesTest, DegenerateRims)
{
    // A lone triangle: its back is the hole, closed by one face.
    TriMesh lone;
    lone.add_face(quilltest::add(lone, Vec3(0, 0, 0)), quilltest::add(lone, Vec3(1, 0, 0)),
                  quilltest::add(lone, Vec3(0, 1, 0)));
    EXPECT_EQ(1, lone.fill_holes(DBL_MAX));
    EXPECT_EQ(2u, lone.n_faces());
    EXPECT_TRUE(quilltest::is_manifold(lone));

    // A flat hole whose corners are all on one line (zero area everywhere).
    TriMesh grid;
    quilltest::make_grid(grid, 3);
    for (VH v : grid.vertices()) grid.set_point(v, TriMesh::Point(grid.point(v)[0], 0, 0));
    EXPECT_EQ(1, grid.fill_holes(DBL_MAX));
    EXPECT_FALSE(grid.has_boundary());
    EXPECT_TRUE(quilltest::is_manifold(grid));

    // A mesh without holes, and an empty mesh.
    TriMesh cube, empty;
    quilltest::make_cube(cube);
    EXPECT_EQ(0, cube.fill_holes(DBL_MAX));
    EXPECT_EQ(12u, cube.n_faces());
    EXPECT_EQ(0, empty.fill_holes(DBL_MAX));
}

TEST(FillHolesTest, ALargeCurvedHoleClosesWithoutFolds)
{
    // A square of 40 by 40 quads gone from a bumpy sphere: a rim of 160
    // corners, too many for one piece, that bends with the surface. The
    // pieces it is split into must still meet without a sharp crease: less
    // than 50 degrees between the normals of neighbouring faces.
    const auto bumpy = [](const Vec3& u) {
        return 1 + 0.08 * std::sin(5 * u[0] + 1) * std::sin(4 * u[1] + 2) * std::sin(3 * u[2] + 0.5);
    };
    constexpr int rings = 120;
    TriMesh m;
    quilltest::make_sphere(m, rings, 2 * rings, bumpy);
    std::vector<FH> doomed;
    for (int r = 30; r < 70; ++r)
        for (int c = 10; c < 50; ++c)
            for (FH f : quilltest::sphere_quad(rings, 2 * rings, r, c)) doomed.push_back(f);
    quilltest::delete_faces(m, doomed);
    const size_t before = m.n_faces();

    EXPECT_EQ(1, m.fill_holes(DBL_MAX));
    EXPECT_EQ(158u, m.n_faces() - before);  // no vertex inside
    double worst = 0;
    for (FH f : m.faces()) {
        if (size_t(f.idx()) < before) continue;
        const quill::Triangle<Vec3> t = m.triangle(f);
        const Vec3 n = t.normal();
        for (FH g : m.ff_range(f)) worst = std::max(worst, std::acos(std::min(1.0, n.dot(m.triangle(g).normal()))));
    }
    EXPECT_LT(worst, 50 * kPi / 180) << worst * 180 / kPi << " degrees";
}

TEST(FillHolesTest, RandomlyDamagedMeshesCloseCompletely)
{
    // Spheres, tori and open grids lose a random share of their faces (up to
    // nine tenths), some also get their vertices shaken: holes of every
    // shape, islands, and vertices where several holes meet.
    int with_pinches = 0;
    for (unsigned seed = 0; seed < 200; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TriMesh m;
        if (seed % 3 == 0) {
            quilltest::make_sphere(m, 8 + int(random() % 8), 8 + int(random() % 16), [](const Vec3&) { return 1.0; });
        } else if (seed % 3 == 1) {
            quilltest::make_torus(m, 3 + int(random() % 6), 3 + int(random() % 4), 2, 0.7);
        } else {
            quilltest::make_grid(m, 2 + int(random() % 6));
        }
        const double share = (random() % 100) / 100.0 * 0.9;
        std::vector<FH> doomed;
        for (FH f : m.faces())
            if ((random() % 1000) / 1000.0 < share) doomed.push_back(f);
        quilltest::delete_faces(m, doomed);
        if (random() % 4 == 0) {
            for (VH v : m.vertices())
                m.set_point(v, m.point(v) + TriMesh::Point(random() % 100, random() % 100, random() % 100) / 100.0);
        }
        // Vertices where several holes meet (several boundary gaps).
        bool pinched = false;
        for (VH v : m.vertices()) {
            int gaps = 0;
            for (HH h : m.voh_range(v)) gaps += m.is_boundary(h);
            pinched = pinched || gaps > 1;
        }
        with_pinches += pinched;

        m.fill_holes(DBL_MAX);
        ASSERT_FALSE(m.has_boundary());
        ASSERT_EQ("", quilltest::connectivity_fault(m));
        // Where every vertex had at most one gap, every vertex ends with one
        // closed fan. (Elsewhere sheets that only touched at a vertex may
        // stay that way.)
        if (!pinched) {
            ASSERT_TRUE(quilltest::is_manifold(m));
        }
    }
    EXPECT_GT(with_pinches, 30);
}

}  // namespace

TEST(FillHolesTest, AnAreaLimitBoundsTheHoleAreaNotItsPerimeter)
{
    // An open tube of radius 1: two round holes of area about pi and
    // perimeter about 2 pi.
    struct Case
    {
        double limit;
        int closed;
    };
    for (const Case c : {Case{3.0, 0}, Case{3.2, 2}, Case{INFINITY, 2}}) {
        TriMesh m;
        m.add_cylinder(TriMesh::TV(0, 0, 0), TriMesh::TV(0, 0, 20), 1, 1, 64, false);
        ASSERT_EQ(2, quilltest::boundary_loop_count(m));
        EXPECT_EQ(c.closed, quill::fill_holes_by_area(m, c.limit)) << c.limit;
        EXPECT_EQ(2 - c.closed, quilltest::boundary_loop_count(m)) << c.limit;
    }
    // The perimeter form with the same number keeps both open.
    TriMesh m;
    m.add_cylinder(TriMesh::TV(0, 0, 0), TriMesh::TV(0, 0, 20), 1, 1, 64, false);
    EXPECT_EQ(0, m.fill_holes(3.2));
}
