// The triangle and point search trees against brute force on a torus, which
// has points near and far from every triangle, rays that cross it 0, 2 or 4
// times, and an inside that is not star-shaped.

#include "TestMeshes.h"

#include "quill/SimplexTree.h"
#include "quill/TriangleMesh.h"
#include "quill/Triangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using quill::Array;
using quill::make_ref;
using quill::Ray;
using quill::Ref;
using quill::TriangleMesh;
using quill::TriangleTree;
using quilltest::Vec3;

// Serves both as a search limit that excludes nothing and as the distance reported when there is
// nothing to find.
constexpr double inf = std::numeric_limits<double>::infinity();

// Holds one torus in two forms, the search tree and the plain arrays it was built from. The
// brute-force helpers read the arrays and never ask the tree, so a mistake in the tree can't hide
// in the expected values.
struct TorusTree : ::testing::Test
{
    TorusTree()
    {
        // 48 x 24 quads give 2304 triangles on a tube of radius 0.6 whose centre line has radius
        // 2. The tube therefore spans 1.4 to 2.6 from the axis and -0.6 to 0.6 in height, numbers
        // the tests below rely on.
        quilltest::make_torus(torus, 48, 24, 2.0, 0.6);
        topology = make_ref<TriangleMesh>(torus.elements());
        const auto X = torus.X();
        positions = Array<Vec3>(X.size());
        std::copy(X.begin(), X.end(), positions.begin());
        tree = make_ref<TriangleTree>(topology, positions, 4);
    }

    // Takes its corners from the topology handed to the tree, so k means the same triangle as a
    // face index the tree reports.
    quill::Triangle<Vec3> triangle(int k) const
    {
        const auto& e = topology->elements[k];
        return quill::Triangle<Vec3>(positions[e[0]], positions[e[1]], positions[e[2]]);
    }

    /// The nearest triangle's distance by trying every one.
    double brute_distance(const Vec3& p) const
    {
        double best = inf;
        for (int k = 0; k < topology->elements.size(); ++k) {
            best = std::min(best, (triangle(k).closest_point(p) - p).length());
        }
        return best;
    }

    /// Every crossing's parameter along the ray (Moller-Trumbore).
    std::vector<double> brute_hits(const Ray<Vec3>& ray) const
    {
        std::vector<double> hits;
        for (int k = 0; k < topology->elements.size(); ++k) {
            const auto t = triangle(k);
            // Solves start + d * direction = x0 + u * e1 + v * e2 by Cramer's rule. A determinant
            // of practically zero means that the ray runs parallel to the triangle's plane, and
            // such a triangle is skipped before the divisions.
            const Vec3 e1 = t.x1 - t.x0, e2 = t.x2 - t.x0, p = ray.direction.cross(e2);
            const double det = e1.dot(p);
            if (std::fabs(det) < 1e-300) continue;
            const Vec3 s = ray.start - t.x0, q = s.cross(e1);
            const double u = s.dot(p) / det, v = ray.direction.dot(q) / det, d = e2.dot(q) / det;
            // The hit lies in the triangle when u, v and 1 - u - v are all non-negative. Dividing
            // by the signed determinant lets crossings from either side count, so a ray leaving
            // the torus is found too.
            if (u >= 0 && v >= 0 && u + v <= 1 && d >= 0 && d <= ray.t_max) hits.push_back(d);
        }
        return hits;
    }

    quilltest::TriMesh torus;
    // Starts as an empty mesh that the constructor body replaces. Members are initialised in the
    // order they are declared, so topology and positions must stay above tree, whose initialiser
    // uses both.
    Ref<TriangleMesh> topology = make_ref<TriangleMesh>(Array<quill::Vector<int, 3>>());
    Array<Vec3> positions;
    Ref<TriangleTree> tree = make_ref<TriangleTree>(topology, positions, 1);
};

TEST_F(TorusTree, ClosestPointsAndDistancesAgreeWithBruteForce)
{
    // A fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-3.5, 3.5);
    for (int i = 0; i < 1000; ++i) {
        const Vec3 p(coordinate(random), coordinate(random), coordinate(random) * 0.5);
        int face = -1;
        Vec3 w;
        const Vec3 q = tree->closest_point(p, face, w, inf);
        ASSERT_GE(face, 0);
        const double expected = brute_distance(p);
        EXPECT_NEAR((q - p).length(), expected, 1e-12);
        EXPECT_NEAR(tree->distance(p), expected, 1e-12);
        // The weights give back the point on the reported triangle.
        const auto t = triangle(face);
        EXPECT_NEAR(((t.x0 * w[0] + t.x1 * w[1] + t.x2 * w[2]) - q).length(), 0, 1e-12);
        // Checked apart from the point itself, since weights with a wrong sum could still give the
        // right point on a triangle whose plane passes through the origin.
        EXPECT_NEAR(w[0] + w[1] + w[2], 1, 1e-12);
    }
}

TEST_F(TorusTree, NothingWithinTheLimitGivesFaceMinusOneAndTheLimitAsDistance)
{
    const Vec3 centre(0, 0, 0);  // the hole: 1.4 from the tube
    // Starts at a value that is neither -1 nor a likely answer, so the check below proves that the
    // search writes -1 when it finds nothing.
    int face = 7;
    tree->closest_point(centre, face, 1.0);
    EXPECT_EQ(face, -1);
    EXPECT_EQ(tree->distance(centre, 1.0), 1.0);
    // The limits 1.0 and 1.5 lie on either side of the true distance of about 1.4, so only the
    // second search may find a face.
    tree->closest_point(centre, face, 1.5);
    EXPECT_GE(face, 0);
}

TEST_F(TorusTree, ARayIsShortenedToItsFirstHitAsBruteForceFindsIt)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-3.5, 3.5);
    std::normal_distribution<double> direction;
    int hits = 0, misses = 0;
    for (int i = 0; i < 1000; ++i) {
        Ray<Vec3> ray(Vec3(coordinate(random), coordinate(random), coordinate(random) * 0.4),
                      Vec3(direction(random), direction(random), direction(random)));
        // Every third ray is cut to a finite length, so that a surface beyond its end must count
        // as a miss.
        if (i % 3 == 0) ray.t_max = 2.0;
        // Must run before the tree's query, which shortens ray.t_max to the hit; afterwards the
        // farther crossings would be filtered out.
        const std::vector<double> all = brute_hits(ray);
        const bool hit = tree->intersection(ray, 0);
        ASSERT_EQ(hit, !all.empty()) << i;
        if (hit) {
            ++hits;
            EXPECT_NEAR(ray.t_max, *std::min_element(all.begin(), all.end()), 1e-12);
            EXPECT_GE(ray.simplex, 0);
        } else {
            ++misses;
            EXPECT_EQ(ray.simplex, -1);
        }
    }
    // Both outcomes have to occur often, or the loop would say little about one of them.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST_F(TorusTree, ThicknessCatchesARayPassingJustBesideTheSurface)
{
    // Straight down at the tube's outer silhouette plus a hair: a thin ray
    // misses, a thickened surface is hit.
    Ray<Vec3> thin(Vec3(2.6 + 1e-4, 0, 5), Vec3(0, 0, -1));
    EXPECT_FALSE(tree->intersection(thin, 0));
    Ray<Vec3> thick(Vec3(2.6 + 1e-4, 0, 5), Vec3(0, 0, -1));
    EXPECT_TRUE(tree->intersection(thick, 0.05));
    EXPECT_LT(thick.t_max, 6);
}

TEST(SimplexTree, ThickRaysBesideLongSliversAgreeWithBruteForce)
{
    // A CAD box 100 x 1 x 1 of twelve triangles, every one a long sliver.
    // Rays aimed at points near its edges, grown by a thickness: the first
    // triangle whose plane the ray meets within the thickness of the
    // triangle, as trying every one finds it.
    const Array<Vec3> X(8);
    // The bits of k select the corner: bit 0 is x, bit 1 is y and bit 2 is z, so k = 5 gives (100,
    // 0, 1).
    for (int k = 0; k < 8; ++k) X[k] = Vec3(100.0 * (k & 1), (k >> 1) & 1, (k >> 2) & 1);
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    Array<quill::Vector<int, 3>> faces(12);
    for (int q = 0; q < 6; ++q) {
        // Each quad is cut along its first and third corners: {4, 5, 7, 6} becomes (4, 5, 7) and
        // (4, 7, 6).
        faces[2 * q] = quill::Vector<int, 3>(quads[q][0], quads[q][1], quads[q][2]);
        faces[2 * q + 1] = quill::Vector<int, 3>(quads[q][0], quads[q][2], quads[q][3]);
    }
    const auto topology = make_ref<TriangleMesh>(faces);
    const auto tree = make_ref<TriangleTree>(topology, X, 2);
    // Unlike brute_hits, this doesn't ask whether the crossing is inside the triangle. It takes
    // the point where the ray meets the plane and accepts it if the triangle's closest point is
    // within the thickness. A best of -1 stands for no hit, which is unambiguous because accepted
    // values are never negative.
    const auto brute = [&](const Ray<Vec3>& ray, double thickness) {
        double best = -1;
        for (int k = 0; k < 12; ++k) {
            const quill::Triangle<Vec3> t(X[faces[k][0]], X[faces[k][1]], X[faces[k][2]]);
            const Vec3 e1 = t.x1 - t.x0, e2 = t.x2 - t.x0, p = ray.direction.cross(e2);
            const double det = e1.dot(p);
            if (std::fabs(det) < 1e-300) continue;
            const Vec3 s = ray.start - t.x0, q = s.cross(e1);
            const double d = e2.dot(q) / det;
            if (!(d >= 0 && d <= ray.t_max)) continue;
            const Vec3 hit = ray.point(d);
            if ((t.closest_point(hit) - hit).length() <= thickness && (best < 0 || d < best)) best = d;
        }
        return best;
    };
    std::mt19937 random(17);
    std::uniform_real_distribution<double> unit(0, 1), off(-0.15, 0.15);
    int hits = 0, beside = 0;
    for (int i = 0; i < 2000; ++i) {
        // A point near one of the box's long or short edges, a start 3 to
        // 8 away from it.
        Vec3 aim(100 * unit(random), std::round(unit(random)), std::round(unit(random)));
        // The first form leaves x free and rounds y and z to 0 or 1, which gives a point on a long
        // edge. Every fourth aim instead lies on a short edge along y, at x = 0 or 100.
        if (i % 4 == 0) aim = Vec3(100 * std::round(unit(random)), unit(random), std::round(unit(random)));
        aim += Vec3(off(random), off(random), off(random));
        // The x part stays within 0.15 while y and z reach 1, so most rays run across the box's
        // long axis.
        const Vec3 from = aim + Vec3(off(random), 2 * unit(random) - 1, 2 * unit(random) - 1).unit_vector() *
                                    (3 + 5 * unit(random));
        // Short-edge aims have i divisible by 4 and so always get 0.05; the tiny thickness is
        // tried on long edges only.
        const double thickness = i % 2 == 0 ? 0.05 : 1e-6;
        Ray<Vec3> ray(from, aim - from);
        const double want = brute(ray, thickness);
        // A second ray is needed because a hit shortens the one it is given, which would spoil the
        // thick query that follows.
        Ray<Vec3> thin(from, aim - from);
        // Counts the rays whose answer depends on the thickness. The check after the loop demands
        // more than 20 of them, since otherwise the thin search alone would nearly pass.
        beside += tree->intersection(thin, 0) != (want >= 0);
        ASSERT_EQ(tree->intersection(ray, thickness), want >= 0) << i;
        if (want >= 0) {
            ++hits;
            EXPECT_NEAR(ray.t_max, want, 1e-12) << i;
        }
    }
    EXPECT_GT(hits, 400);
    EXPECT_GT(beside, 20);
}

TEST_F(TorusTree, InsideAgreesWithTheTorusItself)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<double> coordinate(-3, 3);
    int inside = 0;
    for (int i = 0; i < 1000; ++i) {
        const Vec3 p(coordinate(random), coordinate(random), coordinate(random) * 0.3);
        // Distance to the tube's centre circle in the plane, negative towards the axis. For p =
        // (2.3, 0, 0.4) ring is 0.3, the distance to the circle is 0.5 and from_tube is -0.1, so p
        // is inside.
        const double ring = std::hypot(p[0], p[1]) - 2.0;
        const double from_tube = std::hypot(ring, p[2]) - 0.6;
        // The faceted torus lies within about 0.01 of the smooth one.
        if (std::fabs(from_tube) < 0.02) continue;
        EXPECT_EQ(tree->inside(p), from_tube < 0) << p;
        inside += from_tube < 0;
    }
    EXPECT_GT(inside, 50);
}

TEST(SimplexTree, AnEmptyMeshFindsNothingAndATopologyBeyondThePointsIsRefused)
{
    const auto none = make_ref<TriangleMesh>(Array<quill::Vector<int, 3>>());
    const auto tree = make_ref<TriangleTree>(none, Array<Vec3>(), 4);
    int face = 3;
    tree->closest_point(Vec3(1, 2, 3), face);
    EXPECT_EQ(face, -1);
    // With no limit given and no triangle to find, the distance is infinite, not zero.
    EXPECT_EQ(tree->distance(Vec3(1, 2, 3)), inf);
    Ray<Vec3> ray(Vec3(0, 0, 0), Vec3(1, 0, 0));
    EXPECT_FALSE(tree->intersection(ray, 1));
    EXPECT_FALSE(tree->inside(Vec3()));

    const auto one = make_ref<TriangleMesh>(Array<quill::Vector<int, 3>>{quill::Vector<int, 3>(0, 1, 5)});
    // The node count is the largest index plus one, here 5 + 1, even though only three vertices
    // are used. Three positions can't serve it, so building the tree must throw.
    EXPECT_EQ(one->nodes(), 6);
    EXPECT_THROW(make_ref<TriangleTree>(one, Array<Vec3>(3), 4), quill::debug::assertion_error);
}

TEST(ParticleTree, TheNearestPointWithinTheLimitTheFirstOfEqualOnes)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-1, 1);
    Array<Vec3> points(2000);
    for (auto& p : points) p = Vec3(coordinate(random), coordinate(random), coordinate(random));
    points[1500] = points[20];  // a repeated point: index 20 is the answer
    const auto tree = make_ref<quill::PointTree>(points, 4);
    for (int i = 0; i < 300; ++i) {
        const Vec3 q(coordinate(random), coordinate(random), coordinate(random));
        int best = -1;
        for (int k = 0; k < points.size(); ++k) {
            // The strict comparison keeps the lower index when two points are equally near, which
            // is the rule the tree has to match for the repeated point.
            if (best < 0 || (points[k] - q).squared_length() < (points[best] - q).squared_length()) best = k;
        }
        int found = -1;
        const Vec3 p = tree->closest_point(q, found);
        EXPECT_EQ(found, best);
        EXPECT_EQ(p, points[best]);
    }
    int found = -1;
    // Both copies are at distance zero from this query, so the tie is certain here and not left to
    // the random points.
    tree->closest_point(points[20], found);
    EXPECT_EQ(found, 20);
    // The points lie in [-1, 1]^3, so the nearest is at least 9 * sqrt(3), about 15.6, away and
    // far outside the limit.
    tree->closest_point(Vec3(10, 10, 10), found, 1.0);
    EXPECT_EQ(found, -1);
}

}  // namespace
