// Surface distances from seeds and from contours, on the meshes users bring:
// fine flat sheets, spheres, coarse CAD boxes, meshes of long obtuse slivers,
// sheets with holes and flipped faces, several shells, and a dense scan-sized
// sphere.

#include "quill/SurfaceDistance.h"

#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/Shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using quill::TriMesh;
using TV = quill::Vector<double, 3>;
using VH = OpenMesh::VertexHandle;
using FH = OpenMesh::FaceHandle;
using Distances = quill::Hashtable<VH, double>;
using VField = quill::Field<double, VH>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

double norm(const TV& v) { return std::sqrt(v.dot(v)); }

TV at(const TriMesh& mesh, VH v) { return quill::to_vector(mesh.point(v)); }

// A flat sheet [0, w] x [0, h] of nx x ny cells in the z = 0 plane, each cell
// split along alternating diagonals; vertex (i, j) has index j * (nx + 1) + i.
// `skip(i, j)` leaves cell (i, j) out (a hole).
void make_sheet(TriMesh& mesh, int nx, int ny, double w, double h,
                const std::function<bool(int, int)>& skip = nullptr)
{
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) mesh.add_vertex(TriMesh::Point(w * i / nx, h * j / ny, 0));
    const auto v = [&](int i, int j) { return VH(j * (nx + 1) + i); };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (skip && skip(i, j)) continue;
            if ((i + j) % 2 == 0) {
                mesh.add_face(v(i, j), v(i + 1, j), v(i + 1, j + 1));
                mesh.add_face(v(i, j), v(i + 1, j + 1), v(i, j + 1));
            } else {
                mesh.add_face(v(i, j), v(i + 1, j), v(i, j + 1));
                mesh.add_face(v(i + 1, j), v(i + 1, j + 1), v(i, j + 1));
            }
        }
}

// A flat strip of long obtuse slivers: rows `dy` apart, vertices `dx` apart
// along each row, odd rows shifted by dx / 2, so every triangle has its long
// side along x and an apex angle near 180 degrees when dy << dx.
void make_slivers(TriMesh& mesh, int columns, int rows, double dx, double dy)
{
    // Even rows have columns + 1 vertices at i * dx; odd rows have columns + 2
    // at (i - 0.5) * dx, clamped to the strip's ends.
    std::vector<std::vector<VH>> row(static_cast<size_t>(rows) + 1);
    for (int j = 0; j <= rows; ++j) {
        const bool odd = j % 2 == 1;
        const int count = odd ? columns + 2 : columns + 1;
        for (int i = 0; i < count; ++i) {
            double x = odd ? (i - 0.5) * dx : i * dx;
            x = std::min(columns * dx, std::max(0.0, x));
            row[static_cast<size_t>(j)].push_back(mesh.add_vertex(TriMesh::Point(x, j * dy, 0)));
        }
    }
    for (int j = 0; j < rows; ++j) {
        const bool odd = j % 2 == 1;
        const std::vector<VH>& lo = row[static_cast<size_t>(j)];
        const std::vector<VH>& hi = row[static_cast<size_t>(j) + 1];
        // Walk both rows from left to right, always advancing the row whose
        // next vertex lies further left.
        size_t a = 0, b = 0;
        while (a + 1 < lo.size() || b + 1 < hi.size()) {
            const double xa = a + 1 < lo.size() ? at(mesh, lo[a + 1])[0] : kInf;
            const double xb = b + 1 < hi.size() ? at(mesh, hi[b + 1])[0] : kInf;
            if (xa < xb || (xa == xb && !odd)) {
                mesh.add_face(lo[a], lo[a + 1], hi[b]);
                ++a;
            } else {
                mesh.add_face(lo[a], hi[b + 1], hi[b]);
                ++b;
            }
        }
    }
}

// The unit cube [0, 1]^3 as a CAD program exports it: eight corners, twelve
// outward triangles.
void make_box(TriMesh& mesh, const TV& origin = TV(0, 0, 0))
{
    for (int k = 0; k < 8; ++k)
        mesh.add_vertex(TriMesh::Point(origin[0] + (k & 1), origin[1] + ((k >> 1) & 1), origin[2] + ((k >> 2) & 1)));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.add_face(VH(q[0]), VH(q[1]), VH(q[2]));
        mesh.add_face(VH(q[0]), VH(q[2]), VH(q[3]));
    }
}

// Seeds as a caller that found a contour's crossings on edges makes them:
// for every edge whose ends lie on opposite sides of the zero set of `f`
// (linear along the edge), each end gets its distance to the crossing,
// positive on the side where f > 0. A vertex seeded twice keeps the smaller.
Distances crossing_seeds(const TriMesh& mesh, const std::function<double(const TV&)>& f)
{
    Distances seeds;
    for (const auto e : mesh.edges()) {
        const auto ends = mesh.vertex_handles(e);
        const TV a = at(mesh, ends[0]), b = at(mesh, ends[1]);
        const double fa = f(a), fb = f(b);
        if ((fa > 0) == (fb > 0)) continue;
        const double t = fa / (fa - fb);
        const double len = norm(b - a);
        const auto offer = [&](VH v, double value) {
            auto it = seeds.find(v);
            if (it == seeds.end() || std::fabs(value) < std::fabs(it->second)) seeds[v] = value;
        };
        offer(ends[0], (fa > 0 ? 1 : -1) * len * t);
        offer(ends[1], (fb > 0 ? 1 : -1) * len * (1 - t));
    }
    return seeds;
}

VField field_of(const TriMesh& mesh, const std::function<double(const TV&)>& f)
{
    VField field(static_cast<int>(mesh.n_vertices()));
    for (const auto v : mesh.vertices()) field[v] = f(at(mesh, v));
    return field;
}

// The largest error of `got` against `want` relative to max(want, floor), and
// the largest amount by which `got` falls below `want`, over the vertices
// `want` is finite at.
struct Errors
{
    double relative = 0;
    double below = 0;
    TV worst;  // where the relative error is largest
    double got = 0, want = 0;
    TV lowest;  // where the value falls furthest below
};

std::ostream& operator<<(std::ostream& out, const Errors& e)
{
    return out << "worst at (" << e.worst[0] << ", " << e.worst[1] << ", " << e.worst[2] << "): " << e.got
               << " for " << e.want << "; lowest at (" << e.lowest[0] << ", " << e.lowest[1] << ", " << e.lowest[2]
               << ")";
}

Errors compare(const TriMesh& mesh, const std::function<double(VH)>& got, const std::function<double(const TV&)>& want,
               double floor)
{
    Errors e;
    for (const auto v : mesh.vertices()) {
        const double w = want(at(mesh, v)), g = got(v);
        const double relative = std::fabs(g - w) / std::max(std::fabs(w), floor);
        if (!(relative <= e.relative)) {
            e.relative = relative;
            e.worst = at(mesh, v);
            e.got = g;
            e.want = w;
        }
        if (std::fabs(w) - std::fabs(g) > e.below) {
            e.below = std::fabs(w) - std::fabs(g);
            e.lowest = at(mesh, v);
        }
    }
    return e;
}

// == Seeded propagation ==========================================================

struct SeededCase
{
    std::string name;
    std::function<void(TriMesh&)> make;
    // The exact signed surface distance to a zero set, positive on one side.
    std::function<double(const TV&)> exact;
    // Whether the seeds carry their distance along the crossing edge, as the
    // thinness passes make them, rather than the exact distance.
    bool edge_seeds;
    double floor;      // distances below this are compared absolutely
    double tolerance;  // of the relative error
};

void PrintTo(const SeededCase& c, std::ostream* out) { *out << c.name; }

class SeededPropagation : public ::testing::TestWithParam<SeededCase>
{
};

TEST_P(SeededPropagation, MatchesTheSurfaceDistanceWithTheSeedsSign)
{
    const SeededCase& c = GetParam();
    TriMesh mesh;
    c.make(mesh);
    Distances seeds = crossing_seeds(mesh, c.exact);
    ASSERT_FALSE(seeds.empty());
    if (!c.edge_seeds)
        for (auto& [v, value] : seeds) value = c.exact(at(mesh, v));
    Distances d = seeds;
    quill::propagate_geodesic_distance(mesh, d);
    ASSERT_EQ(d.size(), mesh.n_vertices());
    int wrong_side = 0;
    for (const auto v : mesh.vertices()) {
        if (seeds.count(v)) {
            EXPECT_EQ(d.at(v), seeds.at(v));
        } else if ((d.at(v) > 0) != (c.exact(at(mesh, v)) > 0)) {
            ++wrong_side;
        }
    }
    EXPECT_EQ(wrong_side, 0);
    const Errors e = compare(mesh, [&](VH v) { return d.at(v); }, c.exact, c.floor);
    EXPECT_LT(e.relative, c.tolerance) << e;
}

const double kSheetH = 1.0 / 64;

// The signed distance, within the flat rectangle [0, w] x [0, h], to the part
// of the line n . p = c inside it (n a unit vector): near the rectangle's
// rim, points are nearer the ends of that segment than the line.
double line_in_rectangle(const TV& p, double nx, double ny, double c, double w, double h)
{
    std::vector<TV> ends;
    const auto on_x = [&](double x) {  // where the line meets the side at x
        if (ny != 0) {
            const double y = (c - nx * x) / ny;
            if (y >= 0 && y <= h) ends.push_back(TV(x, y, 0));
        }
    };
    const auto on_y = [&](double y) {
        if (nx != 0) {
            const double x = (c - ny * y) / nx;
            if (x >= 0 && x <= w) ends.push_back(TV(x, y, 0));
        }
    };
    on_x(0);
    on_x(w);
    on_y(0);
    on_y(h);
    const TV dir(-ny, nx, 0);
    const auto lo = std::min_element(ends.begin(), ends.end(), [&](const TV& a, const TV& b) { return a.dot(dir) < b.dot(dir); });
    const auto hi = std::max_element(ends.begin(), ends.end(), [&](const TV& a, const TV& b) { return a.dot(dir) < b.dot(dir); });
    const TV ab = *hi - *lo;
    const double t = std::min(1.0, std::max(0.0, (p - *lo).dot(ab) / ab.dot(ab)));
    const double side = nx * p[0] + ny * p[1] - c;
    return (side > 0 ? 1 : -1) * norm(p - (*lo + t * ab));
}

double slanted_line(const TV& p) { return line_in_rectangle(p, 0.6, 0.8, 0.55, 1, 1); }
double circle_outside(const TV& p) { return norm(p - TV(0.5, 0.45, 0)) - 0.23; }
double circle_inside(const TV& p) { return -circle_outside(p); }
// On a sphere of radius 2, the latitude circle at polar angle 1 rad.
double latitude(const TV& p) { return 2.0 * (1.0 - std::acos(std::max(-1.0, std::min(1.0, p[2] / norm(p))))); }

INSTANTIATE_TEST_SUITE_P(
    Meshes, SeededPropagation,
    ::testing::Values(
        SeededCase{"SheetStraightLine", [](TriMesh& m) { make_sheet(m, 64, 64, 1, 1); },
                   [](const TV& p) { return p[0] - 0.371; }, false, 2 * kSheetH, 0.05},
        // Where the line leaves the sheet, the round front about the
        // contour's end comes out up to 7 % long within a few edges of it.
        SeededCase{"SheetSlantedLine", [](TriMesh& m) { make_sheet(m, 64, 64, 1, 1); }, slanted_line, false,
                   4 * kSheetH, 0.07},
        SeededCase{"SheetCircleOutsidePositive", [](TriMesh& m) { make_sheet(m, 64, 64, 1, 1); }, circle_outside,
                   false, 2 * kSheetH, 0.05},
        SeededCase{"SheetCircleInsidePositive", [](TriMesh& m) { make_sheet(m, 64, 64, 1, 1); }, circle_inside, false,
                   2 * kSheetH, 0.05},
        // Edge seeds overstate the distance by up to an edge's length where
        // the contour runs along the edges; farther out the front corrects.
        SeededCase{"SheetCircleEdgeSeeds", [](TriMesh& m) { make_sheet(m, 64, 64, 1, 1); }, circle_outside, true,
                   8 * kSheetH, 0.1},
        SeededCase{"SheetSlantedLineEdgeSeeds", [](TriMesh& m) { make_sheet(m, 64, 64, 1, 1); }, slanted_line, true,
                   8 * kSheetH, 0.1},
        SeededCase{"SphereLatitude", [](TriMesh& m) { m = *quill::sphere_mesh(5, TV(0, 0, 0), 2.0); }, latitude,
                   false, 0.1, 0.04},
        SeededCase{"SliversAcrossTheLongSides", [](TriMesh& m) { make_slivers(m, 20, 400, 1.0, 0.05); },
                   [](const TV& p) { return p[0] - 9.3; }, false, 2.0, 0.05},
        SeededCase{"SliversAlongTheLongSides", [](TriMesh& m) { make_slivers(m, 20, 400, 1.0, 0.05); },
                   [](const TV& p) { return 10.013 - p[1]; }, false, 0.1, 0.05},
        SeededCase{"SliversSlanted", [](TriMesh& m) { make_slivers(m, 20, 400, 1.0, 0.05); },
                   [](const TV& p) { return line_in_rectangle(p, 0.8, -0.6, 2.0, 20, 20); }, false, 1.0, 0.05}),
    [](const ::testing::TestParamInfo<SeededCase>& info) { return info.param.name; });

TEST(SeededPropagationTest, PointSeedOnASheetGivesThePlanarDistance)
{
    TriMesh mesh;
    make_sheet(mesh, 64, 64, 1, 1);
    const VH centre(32 * 65 + 20);
    const TV c = at(mesh, centre);
    Distances d{{centre, 0.0}};
    quill::propagate_geodesic_distance(mesh, d);
    const Errors e = compare(mesh, [&](VH v) { return d.at(v); }, [&](const TV& p) { return norm(p - c); }, 3 * kSheetH);
    EXPECT_LT(e.relative, 0.05) << e;
    EXPECT_EQ(d.at(centre), 0.0);
}

TEST(SeededPropagationTest, SeedsKeepTheirValues)
{
    TriMesh mesh;
    make_sheet(mesh, 8, 8, 1, 1);
    // Values that disagree with the geometry are the caller's to give.
    Distances d{{VH(0), -0.5}, {VH(80), 0.25}, {VH(40), -0.0}};
    quill::propagate_geodesic_distance(mesh, d);
    EXPECT_EQ(d.at(VH(0)), -0.5);
    EXPECT_EQ(d.at(VH(80)), 0.25);
    EXPECT_TRUE(std::signbit(d.at(VH(40))));
    // The centre's neighbours are reached from the negative zero seed.
    EXPECT_NEAR(d.at(VH(41)), -0.125, 1e-12);
    EXPECT_NEAR(d.at(VH(31)), -0.125, 1e-12);
}

TEST(SeededPropagationTest, CoarseBoxCornerToCorner)
{
    // Over the surface of the unit cube, from corner 0 = (0,0,0): the three
    // edge neighbours at 1, the three face-diagonal corners at sqrt(2), the
    // far corner at sqrt(5) (two faces unfolded).
    TriMesh mesh;
    make_box(mesh);
    Distances d{{VH(0), 0.0}};
    quill::propagate_geodesic_distance(mesh, d);
    const double want[8] = {0, 1, 1, std::sqrt(2.0), 1, std::sqrt(2.0), std::sqrt(2.0), std::sqrt(5.0)};
    for (int k = 0; k < 8; ++k) {
        EXPECT_GE(d.at(VH(k)), want[k] * (1 - 1e-9)) << "corner " << k;
        EXPECT_LE(d.at(VH(k)), want[k] * 1.12) << "corner " << k;
    }
}

TEST(SeededPropagationTest, ShellWithoutSeedsGetsPlusInfinity)
{
    TriMesh mesh;
    make_box(mesh);
    const int first = static_cast<int>(mesh.n_vertices());
    mesh.add_mesh(*quill::sphere_mesh(2, TV(5, 0, 0), 1.0));
    const int isolated = mesh.add_vertex(TriMesh::Point(9, 9, 9)).idx();
    Distances d{{VH(0), -0.0}};
    quill::propagate_geodesic_distance(mesh, d);
    ASSERT_EQ(d.size(), mesh.n_vertices());
    for (int v = 1; v < first; ++v) EXPECT_LT(d.at(VH(v)), 0) << v;
    for (int v = first; v < static_cast<int>(mesh.n_vertices()); ++v) EXPECT_EQ(d.at(VH(v)), kInf) << v;
    EXPECT_EQ(d.at(VH(isolated)), kInf);

    Distances none;
    quill::propagate_geodesic_distance(mesh, none);
    ASSERT_EQ(none.size(), mesh.n_vertices());
    for (const auto& entry : none) EXPECT_EQ(entry.second, kInf);
}

TEST(SeededPropagationTest, DeletedElementsAreLeftOut)
{
    TriMesh mesh;
    make_sheet(mesh, 4, 4, 1, 1);
    // Delete the corner vertex 24 = (4, 4) with its faces.
    mesh.delete_vertex(VH(24), true);
    Distances d{{VH(0), 0.0}};
    quill::propagate_geodesic_distance(mesh, d);
    EXPECT_EQ(d.count(VH(24)), 0u);
    EXPECT_EQ(d.size(), mesh.n_vertices() - 1);
    EXPECT_NEAR(d.at(VH(23)), norm(TV(0.75, 1, 0)), 0.05);
}

TEST(SeededPropagationTest, BadSeedsFailTheAssertion)
{
    TriMesh mesh;
    make_box(mesh);
    Distances outside{{VH(8), 0.0}};
    EXPECT_THROW(quill::propagate_geodesic_distance(mesh, outside), quill::debug::assertion_error);
    Distances nan{{VH(1), std::nan("")}};
    EXPECT_THROW(quill::propagate_geodesic_distance(mesh, nan), quill::debug::assertion_error);
}

// == Distances to a field's contour ==============================================

TEST(ContourDistanceTest, SheetWithAHoleGoesAroundIt)
{
    // A sheet of 40 x 40 cells over [0, 1]^2 with the cells of columns 18 to
    // 21 and rows 0 to 27 cut out: a wall from the bottom edge to y = 0.7.
    // The contour is the line x = 0.2; a point behind the wall is reached
    // around its top corners.
    TriMesh mesh;
    make_sheet(mesh, 40, 40, 1, 1, [](int i, int j) { return i >= 18 && i <= 21 && j <= 27; });
    const VField d = quill::distance_to_contour(mesh, field_of(mesh, [](const TV& p) { return p[0] - 0.2; }));
    const TV a(0.45, 0.7, 0), b(0.55, 0.7, 0);
    const auto exact = [&](const TV& p) {
        if (p[0] <= 0.45 || p[1] >= 0.7) return std::fabs(p[0] - 0.2);
        // Behind the wall: from the contour to the wall's left top corner, on
        // along its top, then down to p.
        const double to_a = 0.45 - 0.2;
        if (p[0] < 0.55) return to_a + norm(p - a);
        return to_a + 0.1 + norm(p - b);
    };
    const VH behind(10 * 41 + 32);  // (0.8, 0.25)
    EXPECT_NEAR(d[behind], exact(at(mesh, behind)), 0.05 * exact(at(mesh, behind)));
    EXPECT_GT(d[behind], 1.3 * (0.8 - 0.2));
    Errors e;
    for (const auto v : mesh.vertices()) {
        if (mesh.is_isolated(v)) continue;
        const double w = exact(at(mesh, v));
        e.relative = std::max(e.relative, std::fabs(d[v] - w) / std::max(w, 2.0 / 40));
    }
    EXPECT_LT(e.relative, 0.06) << e;
}

TEST(ContourDistanceTest, CoarseBoxAroundItsMiddle)
{
    // Field x - 0.5 on a 12-triangle box: the contour runs around the box's
    // middle, half a unit from every corner over the faces.
    TriMesh mesh;
    make_box(mesh);
    const VField f = field_of(mesh, [](const TV& p) { return p[0] - 0.5; });
    const VField d = quill::distance_to_contour(mesh, f);
    const VField s = quill::signed_distance_to_contour(mesh, f);
    for (const auto v : mesh.vertices()) {
        EXPECT_NEAR(d[v], 0.5, 1e-12);
        EXPECT_NEAR(s[v], at(mesh, v)[0] > 0.5 ? 0.5 : -0.5, 1e-12);
    }
}

TEST(ContourDistanceTest, CoarseCylinderWithFanCaps)
{
    // A 32-sided cylinder of radius 5 and height 20 as CAD programs export
    // it: tall thin side triangles and long fan triangles in the caps. The
    // contour z = 7 runs around the side; a cap's centre lies the polygon's
    // inradius beyond the rim.
    TriMesh mesh;
    mesh.add_cylinder(TV(0, 0, 0), TV(0, 0, 20), 5, 5, 32, true);
    ASSERT_EQ(mesh.n_faces(), 128u);
    const VField f = field_of(mesh, [](const TV& p) { return p[2] - 7; });
    const VField s = quill::signed_distance_to_contour(mesh, f);
    const double inradius = 5 * std::cos(kPi / 32);
    for (const auto v : mesh.vertices()) {
        const TV p = at(mesh, v);
        const double rho = std::hypot(p[0], p[1]);
        const double want = (p[2] > 7 ? 1 : -1) * (std::fabs(p[2] - 7) + (rho < 1e-9 ? inradius : 0));
        ASSERT_TRUE(rho < 1e-9 || std::fabs(rho - 5) < 1e-9);
        EXPECT_NEAR(s[v], want, 1e-9) << "at (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    }
}

TEST(ContourDistanceTest, SphereLatitudeSignedAndUnsigned)
{
    const double r = 2.0, theta0 = 1.0;
    const auto mesh = quill::sphere_mesh(5, TV(0, 0, 0), r);
    const VField f = field_of(*mesh, [&](const TV& p) { return r * std::cos(theta0) - p[2]; });
    const VField s = quill::signed_distance_to_contour(*mesh, f);
    const VField d = quill::distance_to_contour(*mesh, f);
    const auto exact = [&](const TV& p) { return r * (std::acos(std::max(-1.0, std::min(1.0, p[2] / r))) - theta0); };
    const Errors es = compare(*mesh, [&](VH v) { return s[v]; }, exact, 0.1);
    EXPECT_LT(es.relative, 0.03) << es;
    EXPECT_LT(es.below, 0.02 * r * theta0) << es;
    for (const auto v : mesh->vertices()) EXPECT_EQ(d[v], std::fabs(s[v]));
}

struct OffsetCase
{
    std::string name;
    double offset;  // added to the first distance: the zero set moves to where it was -offset
};

void PrintTo(const OffsetCase& c, std::ostream* out) { *out << c.name; }

class ContourOffset : public ::testing::TestWithParam<OffsetCase>
{
};

TEST_P(ContourOffset, DistanceOfAShiftedDistanceMovesTheContour)
{
    // As the thin-region clean-up opens a region: the signed distance to the
    // contour of (a signed distance + offset) is the signed distance to the
    // contour moved by the offset. On a sheet with a circle of radius 0.2;
    // two passes, so the errors of both add up within a few edges of it, and
    // at the shrunken circle's centre, where the fronts from all sides meet,
    // the value comes out up to 7 % short.
    const double offset = GetParam().offset;
    TriMesh mesh;
    make_sheet(mesh, 64, 64, 1, 1);
    const TV c(0.52, 0.47, 0);
    const VField d = quill::signed_distance_to_contour(mesh, field_of(mesh, [&](const TV& p) { return norm(p - c) - 0.2; }));
    VField shifted(d.size());
    for (int v = 0; v < d.size(); ++v) shifted.flat[v] = d.flat[v] + offset;
    const VField moved = quill::signed_distance_to_contour(mesh, shifted);
    const Errors e = compare(mesh, [&](VH v) { return moved[v]; },
                             [&](const TV& p) { return norm(p - c) - (0.2 - offset); }, 3 * kSheetH);
    EXPECT_LT(e.relative, 0.07) << e;
}

INSTANTIATE_TEST_SUITE_P(Offsets, ContourOffset,
                         ::testing::Values(OffsetCase{"Shrink", 0.1}, OffsetCase{"Grow", -0.1},
                                           OffsetCase{"ShrinkByLessThanAnEdge", 0.01}),
                         [](const ::testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

struct NoContourCase
{
    std::string name;
    double value;  // the field's value everywhere
    double distance, signed_distance;
};

void PrintTo(const NoContourCase& c, std::ostream* out) { *out << c.name; }

class NoContour : public ::testing::TestWithParam<NoContourCase>
{
};

TEST_P(NoContour, GivesInfinity)
{
    const NoContourCase& c = GetParam();
    const auto mesh = quill::sphere_mesh(2, TV(0, 0, 0), 1.0);
    VField f(static_cast<int>(mesh->n_vertices()));
    for (int v = 0; v < f.size(); ++v) f.flat[v] = c.value;
    const VField d = quill::distance_to_contour(*mesh, f);
    const VField s = quill::signed_distance_to_contour(*mesh, f);
    for (int v = 0; v < f.size(); ++v) {
        EXPECT_EQ(d.flat[v], c.distance);
        EXPECT_EQ(s.flat[v], c.signed_distance);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, NoContour,
                         ::testing::Values(NoContourCase{"Positive", 0.25, kInf, kInf},
                                           NoContourCase{"Negative", -3.0, kInf, -kInf},
                                           NoContourCase{"PlusInfinity", kInf, kInf, kInf},
                                           NoContourCase{"MinusHalfLargest", -8.988465674311579e307, kInf, -kInf}),
                         [](const ::testing::TestParamInfo<NoContourCase>& info) { return info.param.name; });

TEST(ContourDistanceTest, ShellWithoutContourGetsInfinity)
{
    // Two shells: the field crosses zero on the box only.
    TriMesh mesh;
    make_box(mesh);
    mesh.add_mesh(*quill::sphere_mesh(2, TV(5, 0, 0), 1.0));
    const VField f = field_of(mesh, [](const TV& p) { return p[0] < 2 ? p[0] - 0.5 : -(p[0] - 5.0) - 2.0; });
    const VField d = quill::distance_to_contour(mesh, f);
    const VField s = quill::signed_distance_to_contour(mesh, f);
    for (int v = 0; v < 8; ++v) EXPECT_NEAR(d.flat[v], 0.5, 1e-12);
    for (int v = 8; v < f.size(); ++v) {
        EXPECT_EQ(d.flat[v], kInf);
        EXPECT_EQ(s.flat[v], -kInf);
    }
}

TEST(ContourDistanceTest, ExtremeValuesPutTheContourAtTheOtherEnd)
{
    // Thick vertices marked with minus half the largest double, as the
    // smoothing pass marks them: the contour hugs the other vertices.
    TriMesh mesh;
    make_sheet(mesh, 10, 1, 1, 0.1);
    VField f(static_cast<int>(mesh.n_vertices()));
    for (const auto v : mesh.vertices()) f[v] = at(mesh, v)[0] < 0.45 ? -8.988465674311579e307 : 0.5;
    const VField d = quill::distance_to_contour(mesh, f);
    for (const auto v : mesh.vertices()) {
        const double x = at(mesh, v)[0];
        EXPECT_NEAR(d[v], std::fabs(x - 0.5), 1e-9) << "x = " << x;
    }
}

TEST(ContourDistanceTest, ZeroValuesAreOnTheContour)
{
    TriMesh mesh;
    make_sheet(mesh, 8, 8, 1, 1);
    VField f(static_cast<int>(mesh.n_vertices()));
    for (int v = 0; v < f.size(); ++v) f.flat[v] = 1.0;
    f.flat[40] = 0.0;  // the centre (0.5, 0.5)
    const VField d = quill::distance_to_contour(mesh, f);
    const VField s = quill::signed_distance_to_contour(mesh, f);
    EXPECT_EQ(d.flat[40], 0.0);
    EXPECT_EQ(s.flat[40], 0.0);
    EXPECT_NEAR(d.flat[0], norm(TV(0.5, 0.5, 0)), 0.05 * norm(TV(0.5, 0.5, 0)));
}

TEST(ContourDistanceTest, BadFieldsFailTheAssertion)
{
    TriMesh mesh;
    make_box(mesh);
    VField shorter(7);
    EXPECT_THROW(quill::distance_to_contour(mesh, shorter), quill::debug::assertion_error);
    VField nan(8);
    nan.flat[3] = std::nan("");
    EXPECT_THROW(quill::signed_distance_to_contour(mesh, nan), quill::debug::assertion_error);
}

// == Distances from points inside faces ==========================================

TEST(SurfaceSeedTest, FarthestPointOfASheetFromTwoLists)
{
    TriMesh mesh;
    make_sheet(mesh, 40, 40, 1, 1);
    // A seed at the middle of face 0's corners and one at a corner of the
    // last face, given with coordinates that do not sum to one.
    const FH f0(0), fl(static_cast<int>(mesh.n_faces()) - 1);
    const auto c0 = mesh.vertex_handles(f0);
    const auto cl = mesh.vertex_handles(fl);
    const TV p0 = (TV(at(mesh, c0[0])) + TV(at(mesh, c0[1])) + TV(at(mesh, c0[2]))) / 3.0;
    const TV pl = at(mesh, cl[1]);
    const std::vector<quill::SurfaceSeed> first{{TV(1, 1, 1), f0}};
    const std::vector<quill::SurfaceSeed> second{{TV(0, 2, 0), fl}};
    const Distances d = quill::geodesic_distance(mesh, first, second, false);
    ASSERT_EQ(d.size(), mesh.n_vertices());
    const auto exact = [&](const TV& p) { return std::min(norm(p - p0), norm(p - pl)); };
    const Errors e = compare(mesh, [&](VH v) { return d.at(v); }, exact, 3.0 / 40);
    EXPECT_LT(e.relative, 0.05) << e;

    const Distances s = quill::geodesic_distance(mesh, first, second, true);
    for (const auto v : mesh.vertices()) {
        const TV p = at(mesh, v);
        if (std::fabs(norm(p - p0) - norm(p - pl)) < 0.05) continue;
        EXPECT_EQ(std::signbit(s.at(v)), norm(p - pl) < norm(p - p0)) << v.idx();
        EXPECT_EQ(std::fabs(s.at(v)), d.at(v));
    }
}

TEST(SurfaceSeedTest, GreatCircleDistanceOnASphere)
{
    const double r = 1.5;
    const auto mesh = quill::sphere_mesh(5, TV(0, 0, 0), r);
    const FH f(123);
    const auto c = mesh->vertex_handles(f);
    TV p = (TV(at(*mesh, c[0])) * 0.2 + TV(at(*mesh, c[1])) * 0.3 + TV(at(*mesh, c[2])) * 0.5);
    const TV dir = p / norm(p);
    const std::vector<quill::SurfaceSeed> seeds{{TV(0.2, 0.3, 0.5), f}};
    const Distances d = quill::geodesic_distance(*mesh, seeds, {}, false);
    ASSERT_EQ(d.size(), mesh->n_vertices());
    const auto exact = [&](const TV& q) { return r * std::acos(std::max(-1.0, std::min(1.0, q.dot(dir) / norm(q)))); };
    const Errors e = compare(*mesh, [&](VH v) { return d.at(v); }, exact, 0.2);
    EXPECT_LT(e.relative, 0.03) << e;
    EXPECT_LT(e.below, 0.01 * kPi * r) << e;
}

TEST(SurfaceSeedTest, CoarseBoxFromPointsIsNeverFarShort)
{
    // Over a 12-triangle box the paths to two corners of a face can pass on
    // either side of a box corner; a point source fitted to both would lie
    // too near (13 % short at the far corner). From a corner and from a
    // face's centre, every corner's value is within a few per cent of the
    // true distance over the surface (unfolded): the front across one face
    // from two corners reached around a box corner comes out 5 % short.
    TriMesh mesh;
    make_box(mesh);
    // The true distances over the unit cube's surface: from corner 3 =
    // (1, 1, 0), and from the centre of the bottom face z = 0.
    const double from_corner[8] = {std::sqrt(2.0), 1, 1, 0, std::sqrt(5.0), std::sqrt(2.0), std::sqrt(2.0), 1};
    const double centre = std::sqrt(0.5), far = std::sqrt(1.5 * 1.5 + 0.5 * 0.5);
    const double from_centre[8] = {centre, centre, centre, centre, far, far, far, far};
    // Face 0 = (0, 2, 3): corner 3 alone, and the bottom face's centre as
    // the midpoint of the diagonal 0-3.
    const auto corners = mesh.vertex_handles(FH(0));
    TV at3, mid;
    for (int k = 0; k < 3; ++k) {
        at3[k] = corners[k].idx() == 3 ? 1 : 0;
        mid[k] = corners[k].idx() == 3 || corners[k].idx() == 0 ? 0.5 : 0;
    }
    const struct
    {
        TV weights;
        const double* want;
    } cases[] = {{at3, from_corner}, {mid, from_centre}};
    for (const auto& c : cases) {
        const std::vector<quill::SurfaceSeed> seeds{{c.weights, FH(0)}};
        const Distances d = quill::geodesic_distance(mesh, seeds, {}, false);
        for (int k = 0; k < 8; ++k) {
            EXPECT_GE(d.at(VH(k)), c.want[k] * 0.94) << "corner " << k;
            EXPECT_LE(d.at(VH(k)), c.want[k] * 1.12 + 1e-12) << "corner " << k;
        }
    }
}

TEST(SurfaceSeedTest, PointOnLongObtuseSlivers)
{
    // The front reaches vertices across faces whose apex angle is near 180
    // degrees: through faces unfolded beyond them, not along the edges.
    TriMesh mesh;
    make_slivers(mesh, 20, 400, 1.0, 0.05);
    const FH f(4321);
    const auto c = mesh.vertex_handles(f);
    const TV p = (at(mesh, c[0]) + at(mesh, c[1]) + at(mesh, c[2])) / 3.0;
    const std::vector<quill::SurfaceSeed> seeds{{TV(1, 1, 1), f}};
    const Distances d = quill::geodesic_distance(mesh, seeds, {}, false);
    ASSERT_EQ(d.size(), mesh.n_vertices());
    const Errors e = compare(mesh, [&](VH v) { return d.at(v); }, [&](const TV& q) { return norm(q - p); }, 2.0);
    EXPECT_LT(e.relative, 0.05) << e;
    EXPECT_LT(e.below, 0.05) << e;
}

TEST(SurfaceSeedTest, OnlyReachedVerticesHaveEntries)
{
    TriMesh mesh;
    make_box(mesh);
    mesh.add_mesh(*quill::sphere_mesh(1, TV(5, 0, 0), 1.0));
    const std::vector<quill::SurfaceSeed> seeds{{TV(1, 0, 0), FH(0)}, {TV(0, 0, 0), FH(20)}};
    const Distances d = quill::geodesic_distance(mesh, seeds, {}, false);
    EXPECT_EQ(d.size(), 8u);
    EXPECT_EQ(d.at(mesh.vertex_handles(FH(0))[0]), 0.0);

    const std::vector<quill::SurfaceSeed> bad{{TV(1, 0, 0), FH(static_cast<int>(mesh.n_faces()))}};
    EXPECT_THROW(quill::geodesic_distance(mesh, bad, {}, false), quill::debug::assertion_error);
}

// == A dense scan ================================================================

TEST(DenseSurfaceTest, MillionTriangleSphere)
{
    // 1.3 M triangles: the whole front runs; its accuracy is that of the
    // fine sphere above or better.
    const double r = 1.0;
    const auto mesh = quill::sphere_mesh(8, TV(0, 0, 0), r);
    ASSERT_GT(mesh->n_faces(), 1000000u);
    const VField f = field_of(*mesh, [&](const TV& p) { return p[2] - 0.3; });
    const VField s = quill::signed_distance_to_contour(*mesh, f);
    const double theta0 = std::acos(0.3);
    const auto exact = [&](const TV& p) { return r * (theta0 - std::acos(std::max(-1.0, std::min(1.0, p[2] / r)))); };
    const Errors e = compare(*mesh, [&](VH v) { return s[v]; }, exact, 0.05);
    EXPECT_LT(e.relative, 0.02) << e;
}

TEST(DenseSurfaceTest, MillionTriangleScanSphere)
{
    // A latitude-longitude sphere of a million triangles, as a dense scan
    // comes: fans of 720 slivers at the poles, long thin quads' halves near
    // them, square ones at the equator. The whole front runs; its accuracy
    // is that of the fine spheres above or better.
    const double r = 1.0;
    const int rings = 710, segments = 720;
    TriMesh mesh;
    const VH north = mesh.add_vertex(TriMesh::Point(0, 0, r));
    const VH south = mesh.add_vertex(TriMesh::Point(0, 0, -r));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double theta = kPi * i / rings, phi = 2 * kPi * j / segments;
            mesh.add_vertex(TriMesh::Point(r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                                           r * std::cos(theta)));
        }
    const auto ring = [&](int i, int j) { return VH(2 + (i - 1) * segments + (j % segments)); };
    for (int j = 0; j < segments; ++j) {
        mesh.add_face(north, ring(1, j), ring(1, j + 1));
        mesh.add_face(south, ring(rings - 1, j + 1), ring(rings - 1, j));
        for (int i = 1; i + 1 < rings; ++i) {
            mesh.add_face(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
            mesh.add_face(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
        }
    }
    ASSERT_GT(mesh.n_faces(), 1000000u);
    const VField f = field_of(mesh, [&](const TV& p) { return p[2] - 0.3; });
    const VField s = quill::signed_distance_to_contour(mesh, f);
    const double theta0 = std::acos(0.3);
    const auto exact = [&](const TV& p) { return r * (theta0 - std::acos(std::max(-1.0, std::min(1.0, p[2] / r)))); };
    const Errors e = compare(mesh, [&](VH v) { return s[v]; }, exact, 0.05);
    EXPECT_LT(e.relative, 0.02) << e;
}

}  // namespace
