// Relaxation remeshing and shrink-wrapping: the iteration bounds and stopping
// test, the distance tolerance's default, what a mesh that is already good
// keeps, the shape gain on noisy spheres while every vertex stays on the input
// surface, sharp cube edges, and a wrap that closes a mesh with holes; the
// cosine bound that feature marking compares dihedral cosines with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MeshTestUtil.h"
#include "fab/basics/triangle.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/detail/cosine_bound.h"
#include "fab/mesh/face_quality_module.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/relax.h"
#include "fab/mesh/shrinkwrap.h"

namespace {

using geomtest::Vec3;
using quill::TriMesh;
using quillfab::triangle_t;

double worst_quality(const TriMesh& mesh)
{
    double q = 1;
    for (auto f : mesh.faces()) q = std::min(q, quillfab::triangle_quality(quillfab::face_triangle(mesh, f)));
    return q;
}

std::vector<triangle_t<3>> surface(const TriMesh& mesh)
{
    std::vector<triangle_t<3>> out;
    for (auto f : mesh.faces()) out.push_back(quillfab::face_triangle(mesh, f));
    return out;
}

double farthest_vertex_from(const TriMesh& mesh, const std::vector<triangle_t<3>>& triangles)
{
    double worst = 0;
    for (auto v : mesh.vertices()) {
        double best = INFINITY;
        for (const auto& tri : triangles)
            best = std::min(best, quillfab::dist_point_triangle(quill::to_vector(mesh.point(v)), tri));
        worst = std::max(worst, best);
    }
    return worst;
}

// A latitude-longitude sphere of radius 1 whose vertices are moved by up to
// `noise` along each axis.
void add_noisy_sphere(TriMesh& mesh, int rings, int segments, double noise, unsigned seed)
{
    geomtest::add_sphere(mesh, rings, segments, 1.0);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> shift(-noise, noise);
    for (auto v : mesh.vertices()) {
        // Braces: the draws go to x, y, z in this order with every compiler.
        const Vec3 d{shift(random), shift(random), shift(random)};
        mesh.set_point(v, mesh.point(v) + quill::to_ovec(d));
    }
}

bool relax_plain(TriMesh& mesh, double target, double min_quality, bool until_stable, int iterations,
                 double dist_tol = -1, bool verbose = false)
{
    return quillfab::relax(mesh, target, 30, min_quality, until_stable, iterations, true, true, dist_tol, 1, 1e-6,
                           verbose, 0.8, 4.0 / 3.0, 10, true, false);
}

// Comparing a cosine with the bound decides as comparing its acos with the
// angle: at the doubles around the bound, at the ends, at exact cosines of
// common angles and at random cosines, for the feature angles in use (1 and
// 30 degrees), the right angle thin-part erosion tests folds against, the
// skinny-triangle angles of the clean-up as it computes them, and others, and
// the edge cases with no bound.
TEST(RelaxCosineBound, DecidesAsTheAngleDoes)
{
    const double degree = M_PI / 180;
    const double angles[] = {1 * degree, 30 * degree, 0.5 * degree, 44 * degree, 45 * degree, 60 * degree,
                             89.9 * degree, 90 * degree, M_PI / 2, 120 * degree, 179 * degree, 179 * M_PI / 180,
                             10 * M_PI / 180, 1e-9, 0.0, -1.0, M_PI, 4.0};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> cosine(-1.0, 1.0);
    for (const double angle : angles) {
        SCOPED_TRACE(angle);
        const double bound = quillfab::detail::cosine_bound(angle);
        ASSERT_FALSE(std::isnan(bound));
        std::vector<double> cosines = {-1.0, -0.5, 0.0, 0.5, std::sqrt(3.0) / 2, 1.0, std::cos(angle)};
        if (std::isfinite(bound)) {
            double below = bound, above = bound;
            for (int i = 0; i < 200; ++i) {
                cosines.push_back(below = std::nextafter(below, -2.0));
                cosines.push_back(above = std::nextafter(above, 2.0));
            }
            cosines.push_back(bound);
        }
        for (int i = 0; i < 20000; ++i) cosines.push_back(cosine(random));
        for (const double c : cosines) {
            if (c < -1.0 || c > 1.0) continue;
            EXPECT_EQ(c < bound, std::acos(c) > angle) << "cosine " << c;
        }
    }
    EXPECT_EQ(quillfab::detail::cosine_bound(-1.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(quillfab::detail::cosine_bound(M_PI), -1.0);
    EXPECT_EQ(quillfab::detail::cosine_bound(std::numeric_limits<double>::quiet_NaN()), -1.0);
}

// The approximate acos stays within its stated error over [-1, 1]: a dense
// grid, the doubles next to -1, 0 and 1, and random cosines.
TEST(RelaxApproximateAcos, StaysWithinItsError)
{
    std::vector<double> cosines;
    for (int i = 0; i <= 200000; ++i) cosines.push_back(-1.0 + 2.0 * i / 200000);
    for (const double end : {-1.0, 0.0, 1.0}) {
        double below = end, above = end;
        for (int i = 0; i < 1000; ++i) {
            cosines.push_back(below = std::nextafter(below, -2.0));
            cosines.push_back(above = std::nextafter(above, 2.0));
        }
    }
    std::mt19937 random(5);
    std::uniform_real_distribution<double> cosine(-1.0, 1.0);
    for (int i = 0; i < 100000; ++i) cosines.push_back(cosine(random));
    double worst = 0;
    for (const double c : cosines) {
        if (c < -1.0 || c > 1.0) continue;
        worst = std::max(worst, std::fabs(quillfab::detail::approximate_acos(c) - std::acos(c)));
    }
    EXPECT_LT(worst, 6.8e-5);
    EXPECT_GT(worst, 6.7e-5);  // the largest error, at 0, is found
    EXPECT_LT(worst, quillfab::detail::approximate_acos_error);
}

// The feature test of a vertex decides as the sector angles' sum taken with
// std::acos does: seeded fans of corners whose defect lies at random, within
// a few errors of the approximation of the angle and at the angle itself, for
// the feature angles in use and others, on 3 to 40 corners.
TEST(RelaxApproximateAcos, AngleDefectDecidesAsTheSumDoes)
{
    const double degree = M_PI / 180;
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int near_angle = 0;
    for (const double angle : {1 * degree, 30 * degree, 0.01 * degree, 90 * degree, 170 * degree}) {
        for (int trial = 0; trial < 20000; ++trial) {
            const int n = 3 + static_cast<int>(random() % 38);
            // Sector angles summing to 2 pi minus a chosen defect.
            double defect;
            switch (trial % 4) {
            case 0: defect = (unit(random) * 2 - 1) * 2 * angle; break;
            case 1: defect = (trial % 8 < 4 ? 1 : -1) * (angle + (unit(random) * 2 - 1) * n * 2e-4); break;
            case 2: defect = (trial % 8 < 4 ? 1 : -1) * angle; break;
            default: defect = unit(random) * 1e-3; break;
            }
            std::vector<double> weights(n);
            double total = 0;
            for (double& w : weights) total += (w = 0.2 + unit(random));
            std::vector<double> c(n);
            for (int i = 0; i < n; ++i) c[i] = std::cos((2 * M_PI - defect) * weights[i] / total);
            if (trial % 16 == 0) c[random() % n] = trial % 32 == 0 ? 1.0 : -1.0;  // flat and folded corners
            double sum = 0;
            for (const double x : c) sum += std::acos(x);
            const bool exact = std::fabs(2 * M_PI - sum) > angle;
            near_angle += std::fabs(std::fabs(2 * M_PI - sum) - angle) < n * quillfab::detail::approximate_acos_error;
            ASSERT_EQ(exact, quillfab::detail::angle_defect_exceeds(c.data(), n, angle))
                << "angle " << angle << ", trial " << trial << ", " << n << " corners";
        }
    }
    EXPECT_GT(near_angle, 1000);  // the exact fallback is exercised
}

// The smoothing's test of a move, whether the dihedral sum at the vertex
// grows by more than 45 degrees, decides as the two sums taken with std::acos
// do: seeded rings of dihedral cosines before and after, with growths at
// random, within a few errors of the approximation of the limit and at it.
TEST(RelaxApproximateAcos, DihedralGrowthDecidesAsTheSumsDo)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int near_limit = 0;
    for (const double limit : {M_PI / 4, 0.0, 0.1, M_PI}) {
        for (int trial = 0; trial < 20000; ++trial) {
            const int na = 1 + static_cast<int>(random() % 16), nb = 1 + static_cast<int>(random() % 16);
            std::vector<double> b(nb), angles_a(na);
            double sum_b = 0;
            for (double& x : b) {
                const double angle = unit(random) * (trial % 3 == 0 ? M_PI : 0.3);
                sum_b += angle;
                x = std::cos(angle);
            }
            // The growth the after ring is built for.
            double growth;
            switch (trial % 3) {
            case 0: growth = (unit(random) * 2 - 1) * 2 * M_PI; break;
            case 1: growth = limit + (unit(random) * 2 - 1) * (na + nb) * 2e-4; break;
            default: growth = limit; break;
            }
            const double target = std::max(0.0, std::min(na * M_PI, sum_b + growth));
            std::vector<double> a(na);
            for (int i = 0; i < na; ++i) a[i] = std::cos(target / na);
            if (trial % 16 == 0) a[random() % na] = trial % 32 == 0 ? 1.0 : -1.0;
            double sa = 0, sb = 0;
            for (const double x : a) sa += std::acos(x);
            for (const double x : b) sb += std::acos(x);
            const bool exact = sa - sb > limit;
            near_limit += std::fabs(sa - sb - limit) < (na + nb) * quillfab::detail::approximate_acos_error;
            ASSERT_EQ(exact, quillfab::detail::acos_sum_growth_exceeds(a.data(), na, b.data(), nb, limit))
                << "limit " << limit << ", trial " << trial;
        }
    }
    EXPECT_GT(near_limit, 1000);  // the exact fallback is exercised
}

TEST(Relax, NoIterationOnlyCollectsGarbage)
{
    for (int iterations : {0, -2}) {
        SCOPED_TRACE(iterations);
        TriMesh mesh;
        add_noisy_sphere(mesh, 8, 12, 0.1, 1);
        const size_t faces = mesh.n_faces();
        mesh.delete_face(*mesh.faces().begin(), false);
        EXPECT_FALSE(relax_plain(mesh, 0.1, 0.9, false, iterations));
        EXPECT_EQ(faces - 1, mesh.n_faces());
        EXPECT_FALSE(mesh.has_face_normals());
        EXPECT_FALSE(mesh.has_vertex_normals());
    }
}

TEST(Relax, NegativeDistanceToleranceIsAFiftiethOfTheTarget)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 6, 8, 1.0);
    testing::internal::CaptureStdout();
    relax_plain(mesh, 2, 0.1, false, 1, -1, true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, out.find("setting dist_tol to 0.04\ndist_tol = 0.04\nrelax iter 0, quality ")) << out;
}

TEST(Relax, GoodEnoughMeshStopsBeforeChangingAnything)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 10, 20, 1.0);
    mesh.request_face_normals();  // a mesh that has normals keeps them
    const TriMesh before = mesh;
    EXPECT_FALSE(relax_plain(mesh, 0.3, worst_quality(mesh) / 2, false, 10));
    EXPECT_EQ(geomtest::links(before), geomtest::links(mesh));
    EXPECT_TRUE(mesh.has_face_normals());
    for (auto v : mesh.vertices()) EXPECT_EQ(before.point(v), mesh.point(v));
}

// An open n x n grid whose inner vertices are moved in its plane by up to
// `shift` along x and y: poorly shaped triangles, but no edge far shorter or
// longer than the mean.
void add_skewed_grid(TriMesh& mesh, int n, double shift, unsigned seed)
{
    geomtest::add_open_grid(mesh, n);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-shift, shift);
    for (auto v : mesh.vertices())
        if (!mesh.is_boundary(v)) mesh.set_point(v, mesh.point(v) + quill::to_ovec(Vec3{offset(random), offset(random), 0.0}));
}

double shortest_edge(const TriMesh& mesh)
{
    double shortest = INFINITY;
    for (auto e : mesh.edges()) shortest = std::min(shortest, mesh.calc_edge_length(e));
    return shortest;
}

TEST(Relax, AcceptableOnlyFlipsAndSmoothsAMeshOfEvenEdges)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        TriMesh mesh;
        add_skewed_grid(mesh, 8, 0.42, seed);
        const double before = worst_quality(mesh);
        ASSERT_LT(before, 0.1);
        ASSERT_GT(shortest_edge(mesh), 0.1 * mesh.mean_edge_length());
        const size_t vertices = mesh.n_vertices(), faces = mesh.n_faces();
        EXPECT_TRUE(quillfab::relax_acceptable(mesh, 30, 1e-3));
        EXPECT_EQ(vertices, mesh.n_vertices());
        EXPECT_EQ(faces, mesh.n_faces());
        EXPECT_GT(worst_quality(mesh), before);
        for (auto v : mesh.vertices()) EXPECT_EQ(0.0, mesh.point(v)[2]);
        EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    }
}

// Flips near the poles of a coarse latitude-longitude sphere make further
// flips worth while, over several passes. Flipping must stop only where no
// edge is left that a flip improves: a second call, whose first pass looks at
// every edge, finds nothing more to flip. With a feature angle of 0 every
// vertex of the curved surface is a feature, so nothing moves and only the
// flips change the mesh.
TEST(Relax, FlipsUntilNoEdgeIsLeftToFlip)
{
    const std::pair<int, int> spheres[] = {{12, 16}, {5, 40}, {4, 80}};
    for (const auto& [rings, segments] : spheres) {
        SCOPED_TRACE(testing::Message() << rings << " rings, " << segments << " segments");
        TriMesh mesh;
        geomtest::add_sphere(mesh, rings, segments, 1.0);
        auto flip_only = [](TriMesh& m) {
            return quillfab::relax(m, m.mean_edge_length(), 0.0, 2.0, false, 1, false, false, 1.0, 1.0, 1e-6, false,
                                   0.1, 10, 10, true, false);
        };
        const TriMesh before = mesh;
        ASSERT_TRUE(flip_only(mesh));
        ASSERT_NE(geomtest::links(before), geomtest::links(mesh));
        const TriMesh flipped = mesh;
        EXPECT_FALSE(flip_only(mesh));
        EXPECT_EQ(geomtest::links(flipped), geomtest::links(mesh));
        EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    }
}

TEST(Relax, AcceptableLeavesAGoodMeshAlone)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    ASSERT_GT(worst_quality(mesh), 0.1);
    const TriMesh before = mesh;
    EXPECT_FALSE(quillfab::relax_acceptable(mesh, 30, 1e-3));
    EXPECT_EQ(geomtest::links(before), geomtest::links(mesh));
}

struct noisy_case
{
    int rings, segments;
    double noise, target;
    unsigned seed;
};

class RelaxNoisySphere : public testing::TestWithParam<noisy_case>
{};

TEST_P(RelaxNoisySphere, RaisesTheWorstQualityAndStaysOnTheInput)
{
    const noisy_case c = GetParam();
    TriMesh mesh;
    add_noisy_sphere(mesh, c.rings, c.segments, c.noise, c.seed);
    const auto input = surface(mesh);
    const double before = worst_quality(mesh), volume = mesh.volume();
    const double target = c.target * mesh.mean_edge_length(), dist_tol = target / 50;
    EXPECT_TRUE(relax_plain(mesh, target, 0.5, false, 10, dist_tol));
    EXPECT_GT(worst_quality(mesh), before);
    EXPECT_LE(farthest_vertex_from(mesh, input), dist_tol);
    EXPECT_FALSE(mesh.has_boundary());
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    EXPECT_NEAR(volume, mesh.volume(), 0.05 * volume);
}

INSTANTIATE_TEST_SUITE_P(Spheres, RelaxNoisySphere,
                         testing::Values(noisy_case{12, 24, 0.04, 1.0, 1}, noisy_case{10, 30, 0.03, 0.8, 3}));

TEST(Relax, KeepsRightAngledCubeEdges)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1.0);
    EXPECT_TRUE(relax_plain(mesh, 0.2, 0.9, true, 10));
    EXPECT_GT(mesh.n_faces(), 100u);
    // Every vertex stays on the cube's surface and the corners are still there.
    int corners = 0;
    for (auto v : mesh.vertices()) {
        const Vec3 p = quill::to_vector(mesh.point(v));
        double to_face = INFINITY;
        int on_planes = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(p[i], -1e-12);
            EXPECT_LE(p[i], 1 + 1e-12);
            to_face = std::min({to_face, std::fabs(p[i]), std::fabs(1 - p[i])});
            on_planes += std::fabs(p[i]) < 1e-12 || std::fabs(1 - p[i]) < 1e-12;
        }
        EXPECT_LT(to_face, 1e-12);
        corners += on_planes == 3;
    }
    EXPECT_EQ(8, corners);
    EXPECT_NEAR(1.0, mesh.volume(), 1e-9);
}

TEST(Relax, KeepBoundaryLeavesTheBorderAlone)
{
    TriMesh mesh;
    geomtest::add_open_grid(mesh, 6);
    std::vector<Vec3> border;
    for (auto v : mesh.vertices())
        if (mesh.is_boundary(v)) border.push_back(quill::to_vector(mesh.point(v)));
    quillfab::relax(mesh, 0.4, 30, 0.99, true, 5, true, true, -1, 1, 1e-6, false, 0.8, 4.0 / 3.0, 10, true, true);
    std::vector<Vec3> after;
    for (auto v : mesh.vertices())
        if (mesh.is_boundary(v)) after.push_back(quill::to_vector(mesh.point(v)));
    EXPECT_EQ(border.size(), after.size());
    for (const Vec3& p : after) EXPECT_NE(border.end(), std::find(border.begin(), border.end(), p));
}

struct wrap_case
{
    double distance, spacing;
    bool relax;
};

class Shrinkwrap : public testing::TestWithParam<wrap_case>
{};

TEST_P(Shrinkwrap, ClosesAMeshWithHolesAboutDOutside)
{
    const wrap_case c = GetParam();
    TriMesh mesh;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    int removed = 0;
    for (auto f : mesh.faces())
        if (f.idx() % 37 == 0) {
            mesh.delete_face(f, true);
            ++removed;
        }
    mesh.garbage_collection();
    ASSERT_GT(removed, 3);
    ASSERT_TRUE(mesh.has_boundary());

    testing::internal::CaptureStdout();
    quillfab::shrinkwrap(mesh, c.distance, c.spacing, c.spacing, c.relax);
    testing::internal::GetCapturedStdout();
    const double h = c.spacing;
    const double d = (1 / std::sqrt(2.0) + 1 + 1 / std::sqrt(3.0)) * 1.01 * h;
    ASSERT_GT(mesh.n_faces(), 0u);
    EXPECT_FALSE(mesh.has_boundary());
    EXPECT_GT(mesh.volume(), 0);
    for (auto v : mesh.vertices()) {
        const double r = quill::to_vector(mesh.point(v)).length();
        ASSERT_NEAR(1 + d, r, h) << v.idx();
    }
}

INSTANTIATE_TEST_SUITE_P(Spheres, Shrinkwrap,
                         testing::Values(wrap_case{0.1, 0.1, false}, wrap_case{0.2, 0.2, true},
                                         wrap_case{0.5, 0.1, false}));

}  // namespace

namespace {

TEST(FakeShrinkwrap, TurnsInsideOutComponentsAndOffsets)
{
    TriMesh mesh, other;
    geomtest::add_sphere(mesh, 8, 12, 1.0);
    geomtest::add_sphere(other, 8, 12, 0.5, Vec3(3, 0, 0));
    quillfab::flip_mesh(other);
    mesh.add_mesh(other);
    const double volume = std::fabs(mesh.volume() - 2 * other.volume());  // both outward
    testing::internal::CaptureStdout();
    quillfab::fake_shrinkwrap(mesh, 0.1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("mesh has 2 components.\n")) << out;
    EXPECT_NE(std::string::npos, out.find("flipping component 1 with volume -")) << out;
    EXPECT_EQ(out.find("flipping component "), out.rfind("flipping component ")) << out;
    // Both components face outward and grew.
    EXPECT_GT(mesh.volume(), volume);
    EXPECT_FALSE(mesh.has_boundary());
}

}  // namespace
