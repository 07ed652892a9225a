// The assembly records through SetAssembly and GetAssembly on the meshes
// users bring: broken downloads with triangles wound against their
// neighbours, fins, twins and repeated corners keep every triangle, where
// they go in and where they come out.

#include "bwx/BrackwaterAPI.h"
#include "bwx/BrackwaterTesting.h"

#include "BwxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using bwx_test::FreshState;
using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

/// A latitude-longitude sphere as a dense scan or a download gives it, the
/// poles shared by their fans.
Bwx::APIMesh sphere(int n_lat, int n_lon, double r = 10)
{
    Bwx::APIMesh mesh;
    const double pi = std::acos(-1.0);
    mesh.vertices.insert(mesh.vertices.end(), {0, 0, r});
    for (int i = 1; i < n_lat; ++i)
        for (int j = 0; j < n_lon; ++j) {
            const double t = pi * i / n_lat, q = 2 * pi * j / n_lon;
            mesh.vertices.insert(mesh.vertices.end(),
                                 {r * std::sin(t) * std::cos(q), r * std::sin(t) * std::sin(q), r * std::cos(t)});
        }
    mesh.vertices.insert(mesh.vertices.end(), {0, 0, -r});
    const uint64_t south = uint64_t(1 + (n_lat - 1) * n_lon);
    const auto ring = [&](int i, int j) { return uint64_t(1 + (i - 1) * n_lon + (j % n_lon)); };
    for (int j = 0; j < n_lon; ++j) mesh.triangles.insert(mesh.triangles.end(), {0, ring(1, j), ring(1, j + 1)});
    for (int i = 1; i + 1 < n_lat; ++i)
        for (int j = 0; j < n_lon; ++j)
            mesh.triangles.insert(mesh.triangles.end(), {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j),
                                                         ring(i + 1, j + 1), ring(i, j + 1)});
    for (int j = 0; j < n_lon; ++j)
        mesh.triangles.insert(mesh.triangles.end(), {ring(n_lat - 1, j), south, ring(n_lat - 1, j + 1)});
    return mesh;
}

size_t triangle_count(const Bwx::APIMesh& mesh) { return mesh.triangles.size() / 3; }

Point corner(const Bwx::APIMesh& mesh, size_t t, int k)
{
    const uint64_t v = mesh.triangles[3 * t + size_t(k)];
    return {mesh.vertices[3 * v], mesh.vertices[3 * v + 1], mesh.vertices[3 * v + 2]};
}

/// The triangles by their corners' places, each turned to start at its
/// smallest corner (the winding kept), sorted.
std::vector<Triangle> by_places(const Bwx::APIMesh& mesh)
{
    std::vector<Triangle> out;
    for (size_t t = 0; t < triangle_count(mesh); ++t) {
        Triangle tri{corner(mesh, t, 0), corner(mesh, t, 1), corner(mesh, t, 2)};
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        out.push_back(tri);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// Edges, matched by their ends' places as an STL reader matches them, that
/// only one triangle has.
size_t open_edges(const Bwx::APIMesh& mesh)
{
    std::map<std::pair<Point, Point>, int> uses;
    for (size_t t = 0; t < triangle_count(mesh); ++t)
        for (int k = 0; k < 3; ++k) {
            Point a = corner(mesh, t, k), b = corner(mesh, t, (k + 1) % 3);
            if (b < a) std::swap(a, b);
            ++uses[{a, b}];
        }
    return size_t(std::count_if(uses.begin(), uses.end(), [](const auto& e) { return e.second == 1; }));
}

void flip(Bwx::APIMesh& mesh, size_t t) { std::swap(mesh.triangles[3 * t + 1], mesh.triangles[3 * t + 2]); }

void remove(Bwx::APIMesh& mesh, size_t t)
{
    mesh.triangles.erase(mesh.triangles.begin() + long(3 * t), mesh.triangles.begin() + long(3 * t + 3));
}

Bwx::APIMesh round_trip(const Bwx::APIMesh& record)
{
    Bwx::APIAssembly in;
    in.meshes = {record};
    EXPECT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    Bwx::APIAssembly out;
    EXPECT_EQ(Bwx::GetAssembly(out), Bwx::API_OK);
    EXPECT_EQ(out.meshes.size(), 1u);
    return out.meshes.empty() ? Bwx::APIMesh() : out.meshes.front();
}

struct BrokenCase
{
    const char* name;
    Bwx::APIMesh (*make)();
};

// Meshes a half-edge mesh cannot link as they are: every triangle comes back
// from the assembly at its places, wound as it went in, one normal per
// vertex, and no edge that was closed opens.
TEST_F(FreshState, TrianglesTheMeshCannotLinkComeBackAtTheirPlaces)
{
    const BrokenCase cases[] = {
        {"a box with one triangle wound against its neighbours",
         [] {
             Bwx::APIMesh m = bwx_test::box(0, 10);
             flip(m, 5);
             return m;
         }},
        {"a box with a fin: a third triangle on an edge",
         [] {
             Bwx::APIMesh m = bwx_test::box(0, 10);
             m.vertices.insert(m.vertices.end(), {5, -5, 0});
             m.triangles.insert(m.triangles.end(), {0, 1, 8});
             return m;
         }},
        {"a box with one triangle written twice",
         [] {
             Bwx::APIMesh m = bwx_test::box(0, 10);
             m.triangles.insert(m.triangles.end(), m.triangles.begin(), m.triangles.begin() + 3);
             return m;
         }},
        {"a box with a triangle that repeats a corner",
         [] {
             Bwx::APIMesh m = bwx_test::box(0, 10);
             m.triangles.insert(m.triangles.end(), {0, 0, 7});
             return m;
         }},
        {"two boxes of one CAD export sharing an edge",
         [] {
             Bwx::APIMesh m = bwx_test::box(0, 10);
             Bwx::APIMesh b = bwx_test::box(10, 20);
             // The second box moved down by 10 in z: it meets the first along
             // the edge from (10, 10, 0) to (10, 10, 10).
             const uint64_t base = m.vertices.size() / 3;
             for (size_t i = 0; i < b.vertices.size(); i += 3) b.vertices[i + 2] -= 10;
             m.vertices.insert(m.vertices.end(), b.vertices.begin(), b.vertices.end());
             for (const uint64_t v : b.triangles) m.triangles.push_back(v + base);
             return m;
         }},
        {"a sphere with flipped and missing triangles",
         [] {
             Bwx::APIMesh m = sphere(20, 30);
             for (size_t t = 7; t < triangle_count(m); t += 13) flip(m, t);
             for (size_t t = 3; t < 40; t += 9) remove(m, t);
             return m;
         }},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bwx::APIMesh in = c.make();
        const Bwx::APIMesh out = round_trip(in);
        EXPECT_EQ(triangle_count(out), triangle_count(in));
        EXPECT_EQ(by_places(out), by_places(in));
        EXPECT_EQ(out.normals.size(), out.vertices.size());
        EXPECT_EQ(open_edges(out), open_edges(in));
    }
}

// The download of the task: a sphere with triangles removed and others
// wound the wrong way, drawn from a seed; the record that comes back holds
// the same triangles. A kept seed runs first.
TEST_F(FreshState, BrokenSpheresDrawnFromASeedKeepEveryTriangle)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        std::mt19937 draw(seed);
        const int n_lat = std::uniform_int_distribution<int>(4, 40)(draw);
        const int n_lon = std::uniform_int_distribution<int>(3, 50)(draw);
        Bwx::APIMesh m = sphere(n_lat, n_lon);
        const size_t n = triangle_count(m);
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        for (size_t k = std::uniform_int_distribution<size_t>(0, n / 5)(draw); k > 0; --k) flip(m, pick(draw));
        for (size_t k = std::uniform_int_distribution<size_t>(0, n / 50)(draw); k > 0; --k)
            remove(m, std::uniform_int_distribution<size_t>(0, triangle_count(m) - 1)(draw));
        const Bwx::APIMesh out = round_trip(m);
        EXPECT_EQ(triangle_count(out), triangle_count(m));
        EXPECT_EQ(by_places(out), by_places(m));
        EXPECT_EQ(open_edges(out), open_edges(m));
    }
}

// The repair of such a download closes it: nothing is left open and no
// triangle is lost on the way into the back end.
TEST_F(FreshState, RepairAllClosesASphereWithFlippedAndMissingTriangles)
{
    Bwx::APIMesh m = sphere(30, 40);
    const size_t whole = triangle_count(m);
    for (size_t t = 11; t < whole; t += 29) flip(m, t);
    for (size_t t = 5; t < whole; t += 200) remove(m, t);
    Bwx::APIAssembly in;
    in.meshes = {m};
    ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
    ASSERT_EQ(Bwx::RepairAll(), Bwx::API_OK);
    Bwx::APIAssembly out;
    ASSERT_EQ(Bwx::GetAssembly(out), Bwx::API_OK);
    ASSERT_EQ(out.meshes.size(), 1u);
    EXPECT_EQ(open_edges(out.meshes.front()), 0u);
    EXPECT_GE(triangle_count(out.meshes.front()), triangle_count(m));
    std::printf("repaired: %zu triangles from %zu (whole %zu), %zu open edges\n", triangle_count(out.meshes.front()),
                triangle_count(m), whole, open_edges(out.meshes.front()));
}

}  // namespace
