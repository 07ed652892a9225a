// The board styles: convex solids from planes (a cube's faces, random plane
// sets, corners on more than three planes), the miter style's board normals
// and end cuts on flat fans, boundary vertices and regular solids with its
// board pages and incidence report, and the spider style's arms, hinges,
// reports and spider sheets.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <string>


#include "HalfspaceReference.h"
#include "JoineryTestUtil.h"
#include "MeshTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/io/mesh_io.h"
#include "fab/styles/style_driver.h"
#include "fab/basics/plane.h"
#include "fab/basics/soup.h"
#include "fab/basics/triangle.h"
#include "fab/joinery/board.h"
#include "fab/joinery/convex_solid.h"
#include "fab/joinery/miter_joinery.h"
#include "fab/joinery/miter_pages.h"
#include "fab/joinery/spider_joinery.h"
#include "fab/cutting/part.h"
#include "fab/mesh/weld_boundaries.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"

namespace {

using quillfab::plane_t;
using quillfab::prop_manager;
using quillfab::triangle_t;
using namespace quillfab::edge_joinery;
using joinerytest::Vec3;

using Triangles = std::vector<triangle_t<3>>;

// The distinct corners of a soup, merged within tol.
std::vector<Vec3> corners_of(const Triangles& soup, double tol)
{
    // Compares each point with the corners kept so far, and the first one met stands for its
    // cluster. The tolerance is an absolute distance. The search is quadratic, which is fine for
    // the small soups used here.
    std::vector<Vec3> corners;
    for (const auto& t : soup)
        for (const Vec3* p : {&t.p0, &t.p1, &t.p2}) {
            bool known = false;
            for (const Vec3& c : corners) known = known || (c - *p).length() <= tol;
            if (!known) corners.push_back(*p);
        }
    return corners;
}

// The signed volume of the soup (positive for outward faces).
double volume_of(const Triangles& soup)
{
    // Sums the signed tetrahedra between the origin and each triangle. The origin's position
    // cancels out for a closed soup only, so the figure means little unless the soup is also known
    // to be closed.
    double v = 0;
    for (const auto& t : soup) v += t.p0.dot(t.p1.cross(t.p2)) / 6;
    return v;
}

// Open halfedges left after welding the soup within tol (relative to its
// diagonal): 0 for a closed solid.
int open_halfedges_after_weld(const Triangles& soup, double relative_tol)
{
    const quill::Ref<quill::TriMesh> welded = quillfab::weld_boundaries(*quillfab::fab_to_om(soup), relative_tol, 0, false);
    int open = 0;
    for (const auto h : welded->halfedges()) open += welded->is_boundary(h);
    // A mesh without faces has no open halfedges either. Returning -1 for it keeps an empty result
    // from passing as a closed solid in the comparisons with 0.
    return welded->n_faces() ? open : -1;
}

// The normals point out of the box, so the solid lies on the side each normal points away from.
// The planes come in x, y, z pairs, and the slab test relies on this order when it drops the last
// two. hi lies on the three positive planes, lo on the three negative ones.
std::vector<plane_t> box_planes(const Vec3& lo, const Vec3& hi)
{
    return {{hi, Vec3(1, 0, 0)}, {lo, Vec3(-1, 0, 0)}, {hi, Vec3(0, 1, 0)},
            {lo, Vec3(0, -1, 0)}, {hi, Vec3(0, 0, 1)}, {lo, Vec3(0, 0, -1)}};
}

// ---- convex solids ----------------------------------------------------------

TEST(ConvexSolidTest, CubeFacesGiveEightCornersOnceAndTwelveOutwardTriangles)
{
    const Triangles solid = convex_solid(box_planes(Vec3(-1, -2, -3), Vec3(1, 2, 3)));
    EXPECT_EQ(12u, solid.size());
    EXPECT_EQ(8u, corners_of(solid, 1e-12).size());
    EXPECT_NEAR(2 * 4 * 6, volume_of(solid), 1e-9);
    // The smallest faces are 2 by 4, so their halves have area 4. The limit of 1 therefore rules
    // out slivers without depending on which diagonal splits a face.
    for (const auto& t : solid) EXPECT_GT(t.area(), 1.0);
    EXPECT_EQ(0, open_halfedges_after_weld(solid, 1e-9));
}

TEST(ConvexSolidTest, NoPlanesOrUnboundedSetsGiveNoTriangles)
{
    EXPECT_TRUE(convex_solid({}).empty());
    // Two parallel slabs bound nothing in the third direction: no corner.
    std::vector<plane_t> slab = box_planes(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    // Keeps the x and y pairs, an endless square column. Any three of these four planes include a
    // parallel pair, so no triple meets in a point.
    slab.resize(4);
    EXPECT_TRUE(convex_solid(slab).empty());
    // Disjoint half-spaces: an empty region.
    std::vector<plane_t> empty = box_planes(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    // This half-space is x >= 5, while the box ends at x = 1. Triples of planes still meet in
    // points, but no point satisfies the whole set.
    empty.push_back({Vec3(5, 0, 0), Vec3(-1, 0, 0)});
    EXPECT_TRUE(convex_solid(empty).empty());
}

// A square pyramid: its apex lies on four planes, so four triples find it and
// the fans there carry zero-area triangles; welded it is still closed.
TEST(ConvexSolidTest, CornersOnMoreThanThreePlanesStillWeldClosed)
{
    const double s = 1 / std::sqrt(2.0);
    // The sloping planes are x + z <= 1 and its three rotations, so the base at z = 0 is the
    // square from -1 to 1. Area 4 times height 1 over 3 gives the volume 4/3 expected below.
    const std::vector<plane_t> pyramid = {{Vec3(0, 0, 1), Vec3(s, 0, s)},  {Vec3(0, 0, 1), Vec3(-s, 0, s)},
                                          {Vec3(0, 0, 1), Vec3(0, s, s)},  {Vec3(0, 0, 1), Vec3(0, -s, s)},
                                          {Vec3(0, 0, 0), Vec3(0, 0, -1)}};
    const Triangles solid = convex_solid(pyramid);
    EXPECT_EQ(5u, corners_of(solid, 1e-12).size());
    int flat = 0;
    for (const auto& t : solid) flat += t.area() < 1e-12;
    // Zero-area triangles are part of the output, not filtered out. Code that reads a solid must
    // cope with them or weld first.
    EXPECT_GT(flat, 0);
    EXPECT_NEAR(4.0 / 3, volume_of(solid), 1e-9);
    EXPECT_EQ(0, open_halfedges_after_weld(solid, 1e-7));

    // The cube's corners after its edges are bevelled through them: three
    // bevel planes and three faces meet at each corner.
    std::vector<plane_t> planes = box_planes(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    for (int a = 0; a < 3; ++a)
        for (const double sa : {-1.0, 1.0})
            for (const double sb : {-1.0, 1.0}) {
                // The bevel's normal is halfway between those of the two faces, and its plane
                // passes through their common edge, so it touches the cube without cutting
                // anything off. For a = 0, sa = 1, sb = -1 it is x - y <= 2, which holds with
                // equality on the edge x = 1, y = -1. The loops cover the 12 edges: 3 axis pairs
                // times 4 sign pairs.
                Vec3 n;
                n[a] = sa;
                n[(a + 1) % 3] = sb;
                Vec3 corner(1, 1, 1);
                corner[a] = sa;
                corner[(a + 1) % 3] = sb;
                planes.push_back({corner, n / std::sqrt(2.0)});
            }
    const Triangles cube = convex_solid(planes);
    EXPECT_EQ(8u, corners_of(cube, 1e-12).size());
    EXPECT_NEAR(8, volume_of(cube), 1e-9);
    EXPECT_EQ(0, open_halfedges_after_weld(cube, 1e-7));
}

// Planes tangent to the unit sphere in random directions (fixed seed) bound
// a polytope around the origin: its corners are CGAL's half-space
// intersection's, and its faces close up.
TEST(ConvexSolidTest, RandomTangentPlaneSetsMatchTheHalfspaceIntersection)
{
    // The seed fixes the generator's sequence, but std::normal_distribution may turn it into
    // different numbers in another standard library. The checks below hold for any set of tangent
    // planes, so no expected value is tied to one particular sequence.
    std::mt19937 generator(90321);
    std::normal_distribution<double> gauss;
    for (int round = 0; round < 8; ++round) {
        const int count = 8 + 4 * round;
        std::vector<plane_t> planes;
        while (static_cast<int>(planes.size()) < count) {
            // Three independent Gaussian values favour no direction. Very short vectors are drawn
            // again, because dividing by a length near zero would magnify rounding. As the plane's
            // point is the unit normal itself, the plane touches the unit sphere.
            Vec3 n(gauss(generator), gauss(generator), gauss(generator));
            if (n.length() < 1e-3) continue;
            n = n / n.length();
            planes.push_back({n, n});
        }
        for (const Vec3 n : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(0, 0, 1),
                             Vec3(0, 0, -1)})
            planes.push_back({3 * n, n});  // keeps the region bounded
        const Triangles solid = convex_solid(planes);
        SCOPED_TRACE(count);
        ASSERT_FALSE(solid.empty());
        // The reference takes each plane as six plain numbers, point then normal. The origin
        // passed with them lies strictly inside the region, since the planes are at distance 1 or
        // 3 from it.
        std::vector<std::array<double, 6>> flat;
        for (const plane_t& p : planes) flat.push_back({p.x0[0], p.x0[1], p.x0[2], p.n[0], p.n[1], p.n[2]});
        const auto expected = halfspacereference::intersection_corners(flat, {0, 0, 0});
        const std::vector<Vec3> corners = corners_of(solid, 1e-9);
        EXPECT_EQ(expected.size(), corners.size());
        // Looks from the reference to the solid only. The equal counts checked before it cover the
        // other direction: an extra corner in the solid would make the numbers differ.
        for (const auto& e : expected) {
            double nearest = 1e300;
            for (const Vec3& c : corners) nearest = std::min(nearest, (c - Vec3(e[0], e[1], e[2])).length());
            EXPECT_LT(nearest, 1e-9);
        }
        EXPECT_EQ(0, open_halfedges_after_weld(solid, 1e-9));
        EXPECT_GT(volume_of(solid), 4.0 / 3 * M_PI);  // it holds the unit ball
    }
}

// ---- miter boards -----------------------------------------------------------

std::vector<quill::TriMesh::VertexHandle> add_points(quill::TriMesh& mesh, const std::vector<Vec3>& points)
{
    // The handles come back in the order of the points, so callers can use one index for both
    // lists when they build faces.
    std::vector<quill::TriMesh::VertexHandle> v;
    for (const Vec3& p : points) v.push_back(mesh.add_vertex(quill::TriMesh::Point(p[0], p[1], p[2])));
    return v;
}

// A flat hexagon of six triangles around vertex 0 in z = 0, spokes 10 long.
void add_flat_fan(quill::TriMesh& mesh)
{
    // The rim points run counterclockwise seen from +z, so the face normals point to +z, which the
    // tests take as the boards' normal. The modulo closes the ring: the sixth face uses rim
    // vertices 6 and 1. The result has 12 edges, 6 spokes and 6 rim sides, each 10 long.
    std::vector<Vec3> points = {Vec3(0, 0, 0)};
    for (int k = 0; k < 6; ++k) points.push_back(10 * Vec3(std::cos(k * M_PI / 3), std::sin(k * M_PI / 3), 0));
    const auto v = add_points(mesh, points);
    for (int k = 0; k < 6; ++k) mesh.add_face(v[0], v[1 + k], v[1 + (k + 1) % 6]);
}

// The regular icosahedron with corners (0, +-1, +-g) cycled, g the golden ratio.
void add_icosahedron(quill::TriMesh& mesh)
{
    const double g = (1 + std::sqrt(5.0)) / 2;
    std::vector<Vec3> p;
    for (const double a : {-1.0, 1.0})
        for (const double b : {-g, g}) {
            p.push_back(Vec3(0, a, b));
            p.push_back(Vec3(a, b, 0));
            p.push_back(Vec3(b, 0, a));
        }
    const auto v = add_points(mesh, p);
    // Neighbouring corners such as (0, -1, g) and (0, 1, g) are 2 apart. On this solid three
    // corners that are pairwise neighbours always bound a face, so testing the triples by distance
    // finds the 20 faces without a table.
    const double edge = 2;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            for (size_t k = j + 1; k < p.size(); ++k) {
                if (std::fabs((p[i] - p[j]).length() - edge) > 1e-9 || std::fabs((p[j] - p[k]).length() - edge) > 1e-9 ||
                    std::fabs((p[i] - p[k]).length() - edge) > 1e-9)
                    continue;
                // A triple comes in index order, which says nothing about its winding. The solid
                // is centred at the origin, so a normal that points along p[i] points outward.
                // Otherwise two corners are swapped, because neighbouring faces must agree in
                // winding to share an edge in a halfedge mesh.
                const bool outward = (p[j] - p[i]).cross(p[k] - p[i]).dot(p[i]) > 0;
                if (outward)
                    mesh.add_face(v[i], v[j], v[k]);
                else
                    mesh.add_face(v[i], v[k], v[j]);
            }
}

struct miter_fixture_t
{
    boost::shared_ptr<prop_manager> props = joinerytest::joinery_props();
    std::unique_ptr<miter_joinery_t> style;

    // The properties are set before the style is constructed and computed, so it sees them
    // whichever step reads them. Values that a test puts into props beforehand stay in force
    // unless they are among the four set here. The mesh must outlive the calls on the style.
    void run(const quill::TriMesh& mesh, double width, double height, double shrink)
    {
        props->set_prop<double>("board_width", width);
        props->set_prop<double>("board_height", height);
        props->set_prop<double>("board_shrink", shrink);
        props->set_prop<bool>("verbose", false);
        style.reset(new miter_joinery_t(mesh, props));
        style->compute();
    }
};

// Whether two planes through one point are the same cut seen from its two
// sides: opposite normals.
bool shared_plane(const plane_t& a, const plane_t& b)
{
    // Assumes unit normals: two opposite ones then sum to zero. The points must coincide as well,
    // so two parallel cuts at different places do not count as shared.
    return (a.x0 - b.x0).length() < 1e-12 && (a.n + b.n).length() < 1e-12;
}

TEST(MiterJoineryTest, FlatFanSharesBisectingCutsInsideAndCutsSquareAtTheRim)
{
    quill::TriMesh mesh;
    add_flat_fan(mesh);
    miter_fixture_t f;
    testing::internal::CaptureStdout();
    f.run(mesh, 1.0, 0.5, 0.0);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());  // verbose off
    ASSERT_EQ(12, f.style->edge_count());
    EXPECT_EQ(7, f.style->vertex_count());
    for (const auto& [e, board] : f.style->boards) EXPECT_NEAR(1.0, board.normal.dot(Vec3(0, 0, 1)), 1e-12);

    int shared = 0, square = 0;
    for (const auto& [v, list] : f.style->vertex_halfedges) {
        const Vec3 q = quill::to_vector(mesh.point(quill::TriMesh::VertexHandle(v)));
        for (size_t j = 0; j < list.size(); ++j) {
            // The list holds the halfedges around the vertex in order, and the modulo pairs the
            // last with the first. OpenMesh numbers the two halfedges of edge e as 2e and 2e + 1,
            // so half the index finds the board.
            const int h1 = list[j], h2 = list[(j + 1) % list.size()];
            const board_t& a = f.style->boards.at(h1 / 2);
            const board_t& b = f.style->boards.at(h2 / 2);
            // A board starts at this vertex if the listed halfedge is its own, otherwise it ends
            // here, and that selects the plane list. Within it, plane 0 is the cut towards the
            // next board in the list and plane 1 the cut towards the previous one.
            const plane_t& pa = (h1 == a.halfedge ? a.start_planes : a.end_planes)[0];
            const plane_t& pb = (h2 == b.halfedge ? b.start_planes : b.end_planes)[1];
            // Both directions are turned to point away from the vertex, whichever way the boards
            // run.
            const Vec3 m = h1 == a.halfedge ? a.direction : -a.direction;
            const Vec3 w = h2 == b.halfedge ? b.direction : -b.direction;
            // Signed angle from m to w about +z, between -180 and 180 degrees. The turns inside
            // the fan give 60. The outside of a rim vertex is a turn of 240, which wraps to -120,
            // so the sign alone separates the two cases.
            const double between = std::atan2(m.cross(w).dot(Vec3(0, 0, 1)), m.dot(w));
            SCOPED_TRACE(testing::Message() << "vertex " << v << " pair " << j);
            if (between > 0) {
                // A convex turn: one plane bisecting the two boards.
                EXPECT_TRUE(shared_plane(pa, pb));
                EXPECT_NEAR(pa.n.dot(m), -pa.n.dot(w), 1e-12);
                ++shared;
            } else {
                // The outside of a rim vertex, 240 degrees wide: square cuts.
                EXPECT_LT((pa.n + m).length(), 1e-12);
                EXPECT_LT((pb.n + w).length(), 1e-12);
                EXPECT_LT((pa.x0 - q).length(), 1e-12);
                ++square;
            }
        }
    }
    EXPECT_EQ(6 + 6 * 2, shared);  // the hub's six turns and two per rim vertex
    // Each of the six rim vertices has one outside gap. The hub has none, since its spokes go all
    // the way round.
    EXPECT_EQ(6, square);
}

// Each end cut moves inward by the shrink along its own normal: the solid's
// farthest reach along every cut normal sits that far inside the cut.
TEST(MiterJoineryTest, ShrinkShortensEachEndAlongItsCutNormal)
{
    quill::TriMesh fan, box;
    add_flat_fan(fan);
    geomtest::add_cube(box, Vec3(0, 0, 0), 10);
    for (const quill::TriMesh* mesh : {&fan, &box})
        for (const double shrink : {0.0, 0.25}) {
            miter_fixture_t f;
            f.run(*mesh, 1.0, 0.5, shrink);
            for (const auto& [e, board] : f.style->boards) {
                ASSERT_FALSE(board.solid.empty());
                for (const auto* planes : {&board.start_planes, &board.end_planes})
                    for (const plane_t& p : *planes) {
                        // The largest signed distance of a solid corner from the cut plane: 0 if
                        // the solid touches the plane, -0.25 if it ends 0.25 short of it. The
                        // planes stored in the board are thus the unshrunk ones, and the shrink
                        // shows in the solid alone. The assertion above matters, as an empty solid
                        // would leave the start value in place.
                        double reach = -1e300;
                        for (const auto& t : board.solid)
                            for (const Vec3* x : {&t.p0, &t.p1, &t.p2}) reach = std::max(reach, p.n.dot(*x - p.x0));
                        EXPECT_NEAR(-shrink, reach, 1e-9) << "edge " << e;
                    }
            }
        }
}

// On a regular solid every board is the mirror image of its neighbours in
// the shared cut, its normal points away from the centre through its edge's
// midpoint, and all boards are equal in their own frames.
TEST(MiterJoineryTest, RegularSolidsGiveEqualBoardsMirroredInTheirCuts)
{
    quill::TriMesh tetra, octa, icosa;
    joinerytest::add_tetrahedron(tetra, 3);
    joinerytest::add_octahedron(octa, 5);
    add_icosahedron(icosa);
    struct solid_case_t
    {
        const char* name;
        const quill::TriMesh* mesh;
        int edges;
        // The lean checked below is half the supplement of this angle. For the tetrahedron that is
        // (180 - 70.53) / 2 = 54.74 degrees, for the octahedron 35.26 and for the icosahedron
        // 20.91.
        double dihedral;  // between neighbouring faces, degrees
    };
    const solid_case_t cases[] = {{"tetrahedron", &tetra, 6, 70.528779365509308},
                                  {"octahedron", &octa, 12, 109.47122063449069},
                                  {"icosahedron", &icosa, 30, 138.18968510422140}};
    for (const solid_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        miter_fixture_t f;
        f.run(*c.mesh, 0.3, 0.1, 0.0);
        ASSERT_EQ(c.edges, f.style->edge_count());
        std::vector<std::vector<double>> shapes;
        for (const auto& [e, board] : f.style->boards) {
            const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
            const Vec3 p0 = quill::to_vector(c.mesh->point(c.mesh->from_vertex_handle(h)));
            const Vec3 p1 = quill::to_vector(c.mesh->point(c.mesh->to_vertex_handle(h)));
            const Vec3 mid = (p0 + p1) / 2;
            // The solids are centred at the origin, so the vector to the midpoint is also the
            // direction away from the centre.
            EXPECT_NEAR(1.0, board.normal.dot(mid / mid.length()), 1e-9);
            // The two faces at the edge lean the dihedral's supplement apart,
            // each half of it from the board's top face.
            const auto f0 = c.mesh->face_handle(h), f1 = c.mesh->face_handle(c.mesh->opposite_halfedge_handle(h));
            const Vec3 n0 = quill::to_vector(c.mesh->calc_face_normal(f0));
            const Vec3 n1 = quill::to_vector(c.mesh->calc_face_normal(f1));
            // Rounding can push the dot product of two unit vectors just above 1, where acos
            // returns NaN. The clamp prevents that.
            const double lean = std::acos(std::min(1.0, n0.dot(board.normal)));
            EXPECT_NEAR((180 - c.dihedral) / 2, lean * 180 / M_PI, 1e-9);
            EXPECT_NEAR(lean, std::acos(std::min(1.0, n1.dot(board.normal))), 1e-9);

            const Vec3 a = board.direction, b = board.normal, s = b.cross(a);
            // The distinct corners in the board's frame, by their place
            // along it, across it (unsigned: the board may run either way)
            // and up.
            std::vector<std::array<double, 3>> frame;
            for (const Vec3& x : corners_of(board.solid, 1e-9)) {
                const Vec3 r = x - board.center;
                frame.push_back({r.dot(a), std::fabs(r.dot(s)), r.dot(b)});
            }
            // Many corners share a coordinate up to rounding. Treating differences below 1e-7 as
            // ties stops that noise from deciding the order, so that matching corners land at the
            // same place in each board's list. This ordering is consistent as long as coordinates
            // are either nearly equal or clearly apart.
            std::sort(frame.begin(), frame.end(), [](const auto& p, const auto& q) {
                for (int i = 0; i < 3; ++i)
                    if (std::fabs(p[i] - q[i]) > 1e-7) return p[i] < q[i];
                return false;
            });
            std::vector<double> shape;
            for (const auto& p : frame) shape.insert(shape.end(), p.begin(), p.end());
            shapes.push_back(shape);
        }
        for (size_t k = 1; k < shapes.size(); ++k) {
            ASSERT_EQ(shapes[0].size(), shapes[k].size());
            for (size_t i = 0; i < shapes[0].size(); ++i) EXPECT_NEAR(shapes[0][i], shapes[k][i], 1e-9);
        }
        // Mirror images in the shared cut.
        for (const auto& [v, list] : f.style->vertex_halfedges)
            for (size_t j = 0; j < list.size(); ++j) {
                const int h1 = list[j], h2 = list[(j + 1) % list.size()];
                const board_t& a = f.style->boards.at(h1 / 2);
                const board_t& b = f.style->boards.at(h2 / 2);
                const plane_t& cut = (h1 == a.halfedge ? a.start_planes : a.end_planes)[0];
                const Vec3 m = h1 == a.halfedge ? a.direction : -a.direction;
                const Vec3 w = h2 == b.halfedge ? b.direction : -b.direction;
                // Reflects directions, not points, so the plane's position plays no part. Both
                // vectors passed to it, the board's direction away from the vertex and its normal,
                // must land on the neighbour's.
                const auto mirror = [&cut](const Vec3& x) { return x - 2 * x.dot(cut.n) * cut.n; };
                EXPECT_LT((mirror(m) - w).length(), 1e-9);
                EXPECT_LT((mirror(a.normal) - b.normal).length(), 1e-9);
            }
    }
}

TEST(MiterJoineryTest, BoardsArePrintedInVertexRankOrderAndSkipEdgesIsIgnored)
{
    quill::TriMesh box;
    geomtest::add_cube(box, Vec3(0, 0, 0), 10);
    miter_fixture_t f;
    // run() does not touch this property, so the style gets it. If the miter style honoured it,
    // the count below would be 15 instead of 18.
    f.props->set_prop<std::vector<int>>("skip_edges", {0, 1, 2});
    f.run(box, 1.0, 0.5, 0.0);
    ASSERT_EQ(18, f.style->edge_count());  // 12 sides and 6 face diagonals
    ASSERT_EQ(18u, f.style->board_order.size());
    std::vector<std::pair<int, int>> keys;
    for (const board_t* b : f.style->board_order) {
        const auto h = quill::TriMesh::HalfedgeHandle(b->halfedge);
        // Pairs compare by the start vertex's rank first and by the end vertex's rank on a tie,
        // which is the order the boards are expected in.
        keys.emplace_back(f.style->vertex_rank[box.from_vertex_handle(h).idx()],
                          f.style->vertex_rank[box.to_vertex_handle(h).idx()]);
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // The two arrays are inverses: if vertex_order[2] is 7, then vertex_rank[7] must be 2.
    for (size_t k = 0; k < f.style->vertex_order.size(); ++k)
        EXPECT_EQ(static_cast<int>(k), f.style->vertex_rank[f.style->vertex_order[k]]);
    double total = 0;
    for (const auto& [e, board] : f.style->boards) total += board_extent(board);
    EXPECT_NEAR(total, f.style->total_length(), 1e-9);
}

// ---- miter pages ------------------------------------------------------------

TEST(MiterPagesTest, BevelLabelsGiveTheCutsAnglesInTenthsOfDegrees)
{
    const Vec3 a(1, 0, 0), c(0, 1, 0), b(0, 0, 1);
    struct label_case_t
    {
        // The cut's unit normal. With it go the frame's axes: x points out of the board at the end
        // being cut (-a at the start, a at the end), y runs across the board and z through its
        // thickness.
        Vec3 normal;
        Vec3 x, y, z;
        const char* m;
        const char* bevel;
    };
    const double r = 1 / std::sqrt(2.0);
    const label_case_t cases[] = {
        {-a, -a, c, b, "M 90", "B 0"},        // square cut at the start
        {a, -a, c, b, "M -90", "B 0"},        // square cut seen from the other side
        {a, a, c, b, "M 90", "B 0"},          // square cut at the end
        {Vec3(-r, r, 0), -a, c, b, "M 45", "B 0"},  // a mitre in the board's plane
        {Vec3(-r, 0, r), -a, c, b, "M 90", "B 45"},  // a bevel through the thickness
        {Vec3(std::cos(0.3), std::sin(0.3), 0), a, c, b, "M 72.8", "B 0"},
    };
    // The expected values fit M as the angle whose sine and cosine go with the normal's x and y
    // parts, and B as its rise towards z. In the last case these parts are cos 0.3 and sin 0.3, so
    // M is 90 degrees less 0.3 radians (17.19), or 72.81, printed as 72.8. Whole numbers appear
    // without a decimal.
    for (const label_case_t& k : cases) {
        const auto labels = miter_bevel_labels(plane_t{Vec3(), k.normal}, k.x, k.y, k.z);
        EXPECT_EQ(k.m, labels.first);
        EXPECT_EQ(k.bevel, labels.second);
    }
}

class MiterPrintTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because path() refers to the folder it prepares. The output
        // folder is made here, before any test prints into it.
        TempFolderTest::SetUp();
        ::mkdir(path("out").c_str(), 0755);
        geomtest::add_cube(box, Vec3(0, 0, 0), 10);
        props->set_prop<bool>("verbose", false);
        style.reset(new miter_joinery_t(box, props));
        style->compute();
    }

    // Declared before the style that is built on it. Members are destroyed in reverse order, so
    // the mesh outlives the style.
    quill::TriMesh box;
    boost::shared_ptr<prop_manager> props = joinerytest::joinery_props();
    std::unique_ptr<miter_joinery_t> style;
};

// The report lists every vertex's boards in order around it; each board
// leaves one vertex (L) and arrives at the other (R).
TEST_F(MiterPrintTest, IncidenceListsEachBoardOnceLeavingAndOnceArriving)
{
    style->print(path("out/box"), "none");
    EXPECT_EQ(std::vector<std::string>{"box-incidence.txt"}, printtest::folder_entries(path("out")));
    const std::string report = printtest::read_file(path("out/box-incidence.txt"));
    const std::string head =
        "For each vertex, we give the list of incident edges in order.\nEach edge is also marked with left (L) or "
        "right (R)\n\n";
    ASSERT_EQ(head, report.substr(0, head.size()));
    std::istringstream in(report.substr(head.size()));
    // A line such as "0 : 3L, 7R, 12L": the vertex, then its boards separated by a comma and a
    // space.
    const std::regex line_form("([0-9]+) :( [0-9]+[LR])(, [0-9]+[LR])*");
    std::map<std::string, int> seen;
    int vertex = 0;
    for (std::string line; std::getline(in, line); ++vertex) {
        ASSERT_TRUE(std::regex_match(line, line_form)) << line;
        EXPECT_EQ(std::to_string(vertex) + " :", line.substr(0, line.find(':') + 1));
        std::istringstream items(line.substr(line.find(':') + 1));
        // Splitting at the commas leaves the space in front of each item, which substr(1) drops.
        // The key is then the board number with its letter, such as "12L".
        for (std::string item; std::getline(items, item, ',');) ++seen[item.substr(1)];
    }
    EXPECT_EQ(8, vertex);
    // 18 boards with two ends each. The size is checked before the loop, because looking up a
    // missing key with [] would add it to the map. In the loop a missing entry reads as 0 and
    // fails.
    ASSERT_EQ(36u, seen.size());
    for (int b = 0; b < 18; ++b) {
        EXPECT_EQ(1, seen[std::to_string(b) + "L"]) << b;
        EXPECT_EQ(1, seen[std::to_string(b) + "R"]) << b;
    }
}

TEST_F(MiterPrintTest, PagesRuleRowsGreenLabelRedAndAngleBlueReproducibly)
{
    style->print(path("out/box"), "eps");
    // A second run of the same style under another stem, kept in the folder for the byte
    // comparison below.
    style->print(path("out/again"), "eps");
    std::vector<std::string> pages;
    for (const std::string& name : printtest::folder_entries(path("out")))
        if (name.rfind("box-boards-", 0) == 0) pages.push_back(name);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ("box-boards-0.eps", pages[0]);
    int rules = 0, labels = 0;
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const std::string eps = printtest::read_file(path("out/" + page));
        // The same input gives the same hidden-line splitting every time.
        EXPECT_EQ(eps, printtest::read_file(path("out/again" + page.substr(3))));
        size_t at = 0;
        while ((at = eps.find("0 1 0 setrgbcolor newpath 0 ", at)) != std::string::npos) ++rules, ++at;
        at = 0;
        while ((at = eps.find("1.000000 0.000000 0.000000 setrgbcolor\n", at)) != std::string::npos) ++labels, ++at;
        EXPECT_NE(std::string::npos, eps.find("0.000000 0.000000 1.000000 setrgbcolor\n"));
        EXPECT_NE(std::string::npos, eps.find("[3 3] 0 setdash\n"));
        EXPECT_EQ(std::string::npos, eps.find(','));  // C numbers under the German locale
    }
    EXPECT_EQ(18, labels);
    // Rules stand between rows, so a page with n boards has n - 1 of them. Over the whole set that
    // makes 18 less the number of pages: with two pages, 16.
    EXPECT_EQ(18 - static_cast<int>(pages.size()), rules);
}

TEST_F(MiterPrintTest, PagesRenderWithinTheirBoundingBoxUnderAGermanLocale)
{
    style->print(path("out/box"), "eps");
    if (printtest::program_output({"sh", "-c", "command -v gs"}).empty()) GTEST_SKIP() << "gs is not installed";
    const std::string file = path("out/box-boards-0.eps");
    const std::string eps = printtest::read_file(file);
    const size_t declared = eps.find("%%BoundingBox:");
    ASSERT_NE(std::string::npos, declared);
    // 14 is the length of "%%BoundingBox:", so the stream starts at the numbers. The classic
    // locale is set on it because a global locale with a decimal comma would stop the parsing at
    // the point.
    std::istringstream box_text(eps.substr(declared + 14));
    box_text.imbue(std::locale::classic());
    double bx0, by0, bx1, by1;
    ASSERT_TRUE(box_text >> bx0 >> by0 >> bx1 >> by1);
    // The bbox device writes its result to stderr, so the shell first joins that to the captured
    // output. The file arrives as $0, outside the script's text, so its path needs no quoting. The
    // added PostScript calls the built-in showpage, as the device reports a box when a page is
    // shown.
    const std::string report = printtest::program_output(
        {"sh", "-c",
         "exec 2>&1; LC_ALL=de_DE.UTF-8 gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox \"$0\" -c 'systemdict "
         "/showpage get exec'",
         file});
    EXPECT_EQ(std::string::npos, report.find("Error")) << report;
    const size_t at = report.find("%%HiResBoundingBox:");
    ASSERT_NE(std::string::npos, at) << report;
    std::istringstream drawn(report.substr(at + 19));
    drawn.imbue(std::locale::classic());
    double x0, y0, x1, y1;
    ASSERT_TRUE(drawn >> x0 >> y0 >> x1 >> y1) << report;
    EXPECT_GE(x0, bx0);
    EXPECT_GE(y0, by0);
    EXPECT_LE(x1, bx1);
    EXPECT_LE(y1, by1);
    // PostScript units are 1/72 inch, so the drawing must be more than three inches wide.
    EXPECT_GT(x1 - x0, 72.0 * 3);  // boards drawn, not an empty page
}

TEST_F(MiterPrintTest, AnOpenBoardSolidIsReportedByItsIndex)
{
    // The index in board_order is the number the error message gives, here 5. Dropping half of the
    // triangles leaves the solid open. The fixture builds a new style for each test, so the damage
    // stays in this one.
    board_t* broken = style->board_order[5];
    broken->solid.resize(broken->solid.size() / 2);
    try {
        style->print(path("out/box"), "eps");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("board 5 has an invalid mesh, probably due to extremely degenerate cuts", e.what());
    }
    // A board without triangles must be refused as well, although it has no open edge to find.
    broken->solid.clear();
    EXPECT_THROW(style->print(path("out/box"), "eps"), std::runtime_error);
}

TEST_F(MiterPrintTest, DriverRunsMiterOnACubeAndAnIcosahedron)
{
    quill::TriMesh icosa;
    add_icosahedron(icosa);
    quillfab::write_mesh(path("cube.obj"), box);
    quillfab::write_mesh(path("icosahedron.obj"), icosa);
    for (const char* name : {"cube", "icosahedron"}) {
        SCOPED_TRACE(name);
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        // The arguments are the style's name, the mesh file and the output folder. The output
        // names checked below take their stem from the mesh file, so cube.obj leads to
        // cube-incidence.txt.
        const int status = quillfab::run_style_driver({"miter", path(std::string(name) + ".obj"), path("out")}, errors);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, status) << errors.str();
        EXPECT_NE(std::string::npos, console.find("miter joinery: " + std::to_string(name[0] == 'c' ? 18 : 30) + " boards"))
            << console;
        EXPECT_TRUE(printtest::file_exists(path("out/" + std::string(name) + "-incidence.txt")));
        EXPECT_TRUE(printtest::file_exists(path("out/" + std::string(name) + "-boards-0.eps")));
    }
}

// ---- spiders ----------------------------------------------------------------

struct spider_fixture_t
{
    boost::shared_ptr<prop_manager> props = joinerytest::joinery_props();
    std::unique_ptr<spider_joinery_t> style;
    std::string console;

    void run(const quill::TriMesh& mesh)
    {
        props->set_prop<bool>("verbose", false);
        style.reset(new spider_joinery_t(mesh, props));
        // Capturing starts after construction, so console holds just what compute() prints. The
        // adjustment report appears there even though verbose is off, unlike in the miter style,
        // which stays silent.
        testing::internal::CaptureStdout();
        style->compute();
        console = testing::internal::GetCapturedStdout();
    }
};

TEST(SpiderJoineryTest, FlatFanNeedsNoBendAndArmsAreEvenlySpaced)
{
    quill::TriMesh mesh;
    add_flat_fan(mesh);
    spider_fixture_t f;
    f.run(mesh);
    EXPECT_EQ(0u, f.console.find("adjusting spiders\n  spiders: direction error 0, target error ")) << f.console;
    EXPECT_NE(std::string::npos, f.console.find("\n  boards:  direction error 0\n")) << f.console;
    ASSERT_EQ(7u, f.style->spiders.size());
    for (const auto& [v, spider] : f.style->spiders) {
        const size_t c = spider.arms.size();
        ASSERT_EQ(v == 0 ? 6u : 3u, c);
        for (size_t j = 0; j < c; ++j) {
            const auto& arm = spider.arms[j];
            const auto& next = spider.arms[(j + 1) % c];
            EXPECT_EQ(0.0, arm.hinge1_angle);
            EXPECT_EQ(0.0, arm.hinge2_angle);
            // Exactly 2 pi / c apart, whatever the edges' own directions.
            const double step = std::atan2(arm.direction.cross(next.direction).dot(spider.normal),
                                           arm.direction.dot(next.direction));
            EXPECT_NEAR(2 * M_PI / c, step < 0 ? step + 2 * M_PI : step, 1e-12);
        }
    }
    for (const auto& [e, board] : f.style->boards) {
        // One cut at each end, perpendicular to the board, where a miter board has two that lean
        // towards its neighbours.
        ASSERT_EQ(1u, board.start_planes.size());
        ASSERT_EQ(1u, board.end_planes.size());
        EXPECT_LT((board.start_planes[0].n + board.direction).length(), 1e-12);  // square cuts
        EXPECT_FALSE(board.solid.empty());
    }
}

// Arms aimed at tilted boards: after the adjustment every arm carries the
// spider's normal onto its board's normal and its tip onto the board's line.
TEST(SpiderJoineryTest, ArmsOfRegularSolidsMeetTheirBoards)
{
    quill::TriMesh box, icosa;
    geomtest::add_cube(box, Vec3(0, 0, 0), 20);
    add_icosahedron(icosa);
    for (const quill::TriMesh* mesh : {&box, &icosa}) {
        spider_fixture_t f;
        // The sizes follow the edges. Two arms share each edge, so their lengths together must
        // stay below it: 2 * 4 against the cube's 20, and 2 * 0.8 = 1.6 against the icosahedron's
        // 2.
        f.props->set_prop<double>("spider_length", mesh == &box ? 4.0 : 0.8);
        f.props->set_prop<double>("spider_width", mesh == &box ? 1.0 : 0.1);
        f.run(*mesh);
        const auto errors = f.style->spider_errors();
        EXPECT_LT(errors.first, 1e-4) << f.console;
        // The boards run through the tips, then move half their height
        // inward so that the spiders sit on their outer faces.
        EXPECT_NEAR(0.5, errors.second, 1e-6) << f.console;
        // The adjustment may not fold an arm by more than a quarter turn at either hinge.
        for (const auto& [v, spider] : f.style->spiders)
            for (const auto& arm : spider.arms) {
                EXPECT_LE(std::fabs(arm.hinge1_angle), M_PI / 2);
                EXPECT_LE(std::fabs(arm.hinge2_angle), M_PI / 2);
            }
    }
}

// By symmetry every arm of a regular solid bends alike and every board has
// the same length.
TEST(SpiderJoineryTest, RegularSolidsGiveEqualArmsAndBoards)
{
    quill::TriMesh tetra, octa, icosa;
    joinerytest::add_tetrahedron(tetra, 3);
    joinerytest::add_octahedron(octa, 5);
    add_icosahedron(icosa);
    for (const quill::TriMesh* mesh : {&tetra, &octa, &icosa}) {
        spider_fixture_t f;
        f.props->set_prop<double>("spider_length", 0.6);
        f.props->set_prop<double>("spider_width", 0.1);
        f.props->set_prop<double>("board_height", 0.1);
        f.run(*mesh);
        // The first arm of vertex 0 serves as the pattern for the others. It is a reference into
        // the style, so it is valid only while f is not run again.
        const auto& first = f.style->spiders.at(0).arms.at(0);
        for (const auto& [v, spider] : f.style->spiders)
            for (const auto& arm : spider.arms) {
                EXPECT_NEAR(first.hinge1_angle, arm.hinge1_angle, 1e-9);
                EXPECT_NEAR(first.hinge2_angle, arm.hinge2_angle, 1e-9);
                EXPECT_NEAR(first.length, arm.length, 1e-9);
            }
        const double length = f.style->boards.begin()->second.length;
        for (const auto& [e, board] : f.style->boards) EXPECT_NEAR(length, board.length, 1e-9);
        // Without this check the comparisons above would also pass if the adjustment did nothing
        // and left the angles at zero.
        EXPECT_NE(0.0, first.hinge1_angle);  // the arms do bend
    }
}

TEST(SpiderJoineryTest, SquareSecondHingeLiesOnTheFirst)
{
    quill::TriMesh box;
    geomtest::add_cube(box, Vec3(0, 0, 0), 20);
    spider_fixture_t f;
    // With the angle at 0 both hinges are at the same distance along the arm, so the triangle
    // between them has no area left.
    f.props->set_prop<double>("spider_angle", 0.0);
    f.run(box);
    for (const auto& [v, spider] : f.style->spiders) {
        for (const auto& arm : spider.arms) EXPECT_EQ(arm.hinge1_distance, arm.hinge2_distance);
        // Each arm's hinge triangle (its third) is flat.
        const size_t per_arm = spider.triangles.size() / spider.arms.size();
        for (size_t k = 0; k < spider.arms.size(); ++k) EXPECT_NEAR(0.0, spider.triangles[k * per_arm + 2].area(), 1e-12);
    }
}

TEST(SpiderJoineryTest, EqualArmCountsShareOneSheetPart)
{
    quill::TriMesh mesh;
    add_flat_fan(mesh);
    spider_fixture_t f;
    f.run(mesh);
    // Three spiders of degrees 3, 3 and 5.
    auto& spiders = f.style->spiders;
    // These are copies, not references: clear() on the next line destroys the spiders in the map.
    const auto three = spiders.at(1), six = spiders.at(0);
    spiders.clear();
    spiders[0] = three;
    spiders[1] = six;
    // Cutting the hub's six arms to five gives a count that differs from the other two spiders.
    spiders[1].arms.resize(5);
    spiders[2] = three;
    const auto parts = spider_sheet_parts(*f.style);
    ASSERT_EQ(3u, parts.size());
    // Parts are compared by address: spiders with equal arm counts must point to the same object,
    // not to an equal one. There is one entry per spider, so three pointers lead to two parts. The
    // pair loop then finds one equal pair among the three possible, without relying on the order
    // of the parts.
    std::set<const quillfab::part_t*> distinct;
    for (const auto& p : parts) distinct.insert(p.get());
    EXPECT_EQ(2u, distinct.size());
    int shared = 0;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = i + 1; j < 3; ++j) shared += parts[i] == parts[j];
    EXPECT_EQ(1, shared);
}

class SpiderPrintTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ::mkdir(path("out").c_str(), 0755);
        geomtest::add_cube(box, Vec3(0, 0, 0), 20);
        f.run(box);
    }

    quill::TriMesh box;
    spider_fixture_t f;
};

TEST_F(SpiderPrintTest, ReportsListHingesPerArmAndBoardLengths)
{
    // With "none" the two text reports are still written, but no sheets.
    f.style->print(path("out/box"), "none");
    EXPECT_EQ((std::vector<std::string>{"box-boards.txt", "box-incidence.txt"}), printtest::folder_entries(path("out")));
    const std::string incidence = printtest::read_file(path("out/box-incidence.txt"));
    ASSERT_EQ(0u, incidence.find("Vertex Connectivity:\nFor each vertex, we give the list of incident edges in "
                                 "counterclockwise order.\n"));
    // The angles have one decimal, may be negative and are padded with spaces to line up in
    // columns.
    const std::regex arm_line("  edge +[0-9]+, hinge1 +-?[0-9]+\\.[0-9], hinge2 +-?[0-9]+\\.[0-9], rotation +-?[0-9]+\\.[0-9]");
    std::istringstream in(incidence);
    int arms = 0, vertices = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("  edge", 0) == 0) {
            EXPECT_TRUE(std::regex_match(line, arm_line)) << line;
            ++arms;
        }
        // Adds 1 when the line starts with "vertex ", and 0 otherwise.
        vertices += line.rfind("vertex ", 0) == 0;
    }
    EXPECT_EQ(8, vertices);
    // Each of the 18 edges has an arm at both of its ends.
    EXPECT_EQ(36, arms);
    const std::string boards = printtest::read_file(path("out/box-boards.txt"));
    ASSERT_EQ(0u, boards.find("Board lengths:\n"));
    // Lengths are positive decimals, and the two vertex numbers must be among the cube's eight, 0
    // to 7.
    const std::regex board_line("board +[0-9]+ : length [0-9]+\\.[0-9]+, vertices [0-7] [0-7]");
    std::istringstream bin(boards);
    int count = 0;
    for (std::string line; std::getline(bin, line);)
        if (line.rfind("board", 0) == 0) {
            EXPECT_TRUE(std::regex_match(line, board_line)) << line;
            ++count;
        }
    EXPECT_EQ(18, count);
}

TEST_F(SpiderPrintTest, SpiderSheetRendersWithinItsBoundingBoxUnderAGermanLocale)
{
    f.style->print(path("out/box"), "eps");
    EXPECT_TRUE(printtest::file_exists(path("out/box-spiders-0.eps")));
    if (printtest::program_output({"sh", "-c", "command -v gs"}).empty()) GTEST_SKIP() << "gs is not installed";
    const std::string file = path("out/box-spiders-0.eps");
    const std::string eps = printtest::read_file(file);
    const size_t declared = eps.find("%%BoundingBox:");
    ASSERT_NE(std::string::npos, declared);
    std::istringstream box_text(eps.substr(declared + 14));
    box_text.imbue(std::locale::classic());
    double bx0, by0, bx1, by1;
    ASSERT_TRUE(box_text >> bx0 >> by0 >> bx1 >> by1);
    const std::string report = printtest::program_output(
        {"sh", "-c",
         "exec 2>&1; LC_ALL=de_DE.UTF-8 gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox \"$0\" -c 'systemdict "
         "/showpage get exec'",
         file});
    EXPECT_EQ(std::string::npos, report.find("Error")) << report;
    const size_t at = report.find("%%HiResBoundingBox:");
    ASSERT_NE(std::string::npos, at) << report;
    // 19 is the length of "%%HiResBoundingBox:". This box has fractions, so the comparison with
    // the declared one is not blurred by rounding to whole points.
    std::istringstream drawn(report.substr(at + 19));
    drawn.imbue(std::locale::classic());
    double x0, y0, x1, y1;
    ASSERT_TRUE(drawn >> x0 >> y0 >> x1 >> y1) << report;
    EXPECT_GE(x0, bx0);
    EXPECT_GE(y0, by0);
    EXPECT_LE(x1, bx1);
    EXPECT_LE(y1, by1);
    EXPECT_GT(x1 - x0, 72.0 * 3);
}

TEST_F(SpiderPrintTest, DriverRunsSpiderOnACubeAndAnIcosahedron)
{
    quill::TriMesh icosa;
    add_icosahedron(icosa);
    quillfab::write_mesh(path("cube.obj"), box);
    quillfab::write_mesh(path("icosahedron.obj"), icosa);
    for (const char* name : {"cube", "icosahedron"}) {
        SCOPED_TRACE(name);
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        // Properties follow the folder as name=value. The icosahedron's edges are only 2 long, so
        // it gets shorter and narrower arms than the cube with its side of 20.
        const std::vector<std::string> args = {"spider", path(std::string(name) + ".obj"), path("out"),
                                               name[0] == 'c' ? "spider_length=4" : "spider_length=0.8",
                                               name[0] == 'c' ? "spider_width=1" : "spider_width=0.1"};
        const int status = quillfab::run_style_driver(args, errors);
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, status) << errors.str();
        EXPECT_NE(std::string::npos,
                  console.find("spider joinery: " + std::to_string(name[0] == 'c' ? 18 : 30) + " boards"))
            << console;
        for (const char* suffix : {"-incidence.txt", "-boards.txt", "-spiders-0.eps"})
            EXPECT_TRUE(printtest::file_exists(path("out/" + std::string(name) + suffix))) << suffix;
    }
}

}  // namespace
