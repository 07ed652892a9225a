// RepairAll on broken downloads: latitude-longitude spheres as a dense scan
// or an exporter writes them (triangles in rows, corners shared), with every
// k-th triangle missing and every m-th wound against its neighbours. Such
// meshes made the hole filling close one fan of a vertex beside others, and
// the later deletions took the vertex for isolated while faces still used
// it: heap overflows in the self-intersection stages and OpenMesh's
// assertions. Each row below crashed so; the repair now ends with a closed
// mesh of about the sphere's volume.

#include "bwx/BrackwaterAPI.h"
#include "bwx/BrackwaterTesting.h"

#include "BwxTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using bwx_test::FreshState;
using Point = std::array<double, 3>;

struct BrokenSphere
{
    int n_lat, n_lon;  ///< 2 n_lon (n_lat - 1) triangles
    int k, k_at;       ///< triangle t is left out when t % k == k_at (k 0: none)
    int m, m_at;       ///< triangle t is wound the wrong way when t % m == m_at
};

/// The sphere of radius 10 in the order an STL file of it lists the
/// triangles, its corners numbered in order of first use as a reader welds
/// them; `whole` gets the volume of the unbroken polyhedron.
Bwx::APIMesh broken_sphere(const BrokenSphere& s, double& whole)
{
    Bwx::APIMesh mesh;
    const double pi = std::acos(-1.0), r = 10;
    std::map<std::pair<int, int>, uint64_t> ids;
    const auto id = [&](int i, int j) {
        j = i == 0 || i == s.n_lat ? 0 : j % s.n_lon;
        const auto found = ids.find({i, j});
        if (found != ids.end()) return found->second;
        const double t = pi * i / s.n_lat, q = 2 * pi * j / s.n_lon;
        const uint64_t n = mesh.vertices.size() / 3;
        if (i == 0 || i == s.n_lat)
            mesh.vertices.insert(mesh.vertices.end(), {0, 0, i == 0 ? r : -r});
        else
            mesh.vertices.insert(mesh.vertices.end(),
                                 {r * std::sin(t) * std::cos(q), r * std::sin(t) * std::sin(q), r * std::cos(t)});
        ids[{i, j}] = n;
        return n;
    };
    const auto at = [&](uint64_t v) { return Point{mesh.vertices[3 * v], mesh.vertices[3 * v + 1], mesh.vertices[3 * v + 2]}; };
    whole = 0;
    int t = 0;
    const auto add = [&](uint64_t a, uint64_t b, uint64_t c) {
        const Point p = at(a), q = at(b), u = at(c);
        whole += (p[0] * (q[1] * u[2] - q[2] * u[1]) - p[1] * (q[0] * u[2] - q[2] * u[0]) +
                  p[2] * (q[0] * u[1] - q[1] * u[0])) / 6;
        const int n = t++;
        if (s.k > 0 && n % s.k == s.k_at) return;
        if (s.m > 0 && n % s.m == s.m_at) std::swap(b, c);
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    };
    for (int i = 0; i < s.n_lat; ++i)
        for (int j = 0; j < s.n_lon; ++j) {
            const uint64_t a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            if (i != 0) add(a, b, d);
            if (i != s.n_lat - 1) add(b, c, d);
        }
    return mesh;
}

Point corner(const Bwx::APIMesh& mesh, size_t t, int k)
{
    const uint64_t v = mesh.triangles[3 * t + size_t(k)];
    return {mesh.vertices[3 * v], mesh.vertices[3 * v + 1], mesh.vertices[3 * v + 2]};
}

/// Edges, their ends matched by place as an STL reader matches them, that
/// do not have exactly one triangle on each side.
size_t unpaired_edges(const Bwx::APIMesh& mesh)
{
    std::map<std::pair<Point, Point>, int> sides;  // +1 one way, -1 the other
    for (size_t t = 0; t < mesh.triangles.size() / 3; ++t)
        for (int k = 0; k < 3; ++k) {
            Point a = corner(mesh, t, k), b = corner(mesh, t, (k + 1) % 3);
            int way = 1;
            if (b < a) {
                std::swap(a, b);
                way = -1;
            }
            sides[{a, b}] += way;
        }
    size_t n = 0;
    for (const auto& e : sides) n += e.second != 0 ? 1 : 0;
    return n;
}

double volume(const Bwx::APIMesh& mesh)
{
    double v = 0;
    for (size_t t = 0; t < mesh.triangles.size() / 3; ++t) {
        const Point p = corner(mesh, t, 0), q = corner(mesh, t, 1), u = corner(mesh, t, 2);
        v += (p[0] * (q[1] * u[2] - q[2] * u[1]) - p[1] * (q[0] * u[2] - q[2] * u[0]) +
              p[2] * (q[0] * u[1] - q[1] * u[0])) / 6;
    }
    return v;
}

std::string name(const BrokenSphere& s)
{
    return std::to_string(2 * s.n_lon * (s.n_lat - 1)) + " triangles, every " + std::to_string(s.k) + "th (at " +
           std::to_string(s.k_at) + ") missing, every " + std::to_string(s.m) + "th (at " + std::to_string(s.m_at) +
           ") flipped";
}

// Each row crashed the repair under the sanitizers (found by a seeded sweep
// over the spheres and strides).
TEST_F(FreshState, RepairAllClosesBrokenSpheresThatCrashedIt)
{
    const BrokenSphere rows[] = {
        {40, 60, 0, 0, 29, 0},       // 4,680 triangles: heap overflow in the patch search
        {40, 60, 0, 0, 7, 5},        //
        {40, 60, 300, 195, 7, 5},    // 4,665 triangles
        {40, 60, 300, 224, 13, 7},   //
        {100, 101, 300, 218, 13, 0}, // 19,932 triangles: OpenMesh's handle assertion
        {100, 101, 100, 34, 13, 1},  // 19,798 triangles
    };
    for (const BrokenSphere& row : rows) {
        SCOPED_TRACE(name(row));
        double whole = 0;
        Bwx::APIAssembly in;
        in.meshes = {broken_sphere(row, whole)};
        ASSERT_EQ(Bwx::SetAssembly(in), Bwx::API_OK);
        ASSERT_EQ(Bwx::RepairAll(), Bwx::API_OK);
        Bwx::APIAssembly out;
        ASSERT_EQ(Bwx::GetAssembly(out), Bwx::API_OK);
        ASSERT_EQ(out.meshes.size(), 1u);
        const Bwx::APIMesh& repaired = out.meshes.front();
        EXPECT_EQ(unpaired_edges(repaired), 0u);
        EXPECT_NEAR(volume(repaired), whole, 0.01 * whole);
    }
}

}  // namespace
