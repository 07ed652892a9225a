// Nearest-point and first-hit ray queries against a closed, jittered sphere:
// the mesh octree, the lazily refined triangle bounding-volume tree, and
// CGAL's AABB tree as the reference, side by side, plus the cost of building
// each structure.
//
// Default size: about 50k triangles and 20k queries of each kind, so that the
// program runs in seconds. The full comparison (about a million triangles, a
// million nearest-point queries and a million rays):
//   FENNIC_SPATIAL_BENCH_FULL=1 build/<dir>/bench/spatial_queries_bench
// or set the sizes directly with FENNIC_SPATIAL_BENCH_TRIANGLES and
// FENNIC_SPATIAL_BENCH_QUERIES.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshBVTree.h"
#include "spatial/IMeshOctree.h"

namespace {

using V3 = Wm4::Vector3f;

using Kernel = CGAL::Simple_cartesian<double>;
using CgalPoint = Kernel::Point_3;
using CgalTriangle = Kernel::Triangle_3;
using CgalRay = Kernel::Ray_3;
using CgalTriangles = std::vector<CgalTriangle>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;

using benchenv::EnvSize;

bool FullSize()
{
    const char* szValue = std::getenv("FENNIC_SPATIAL_BENCH_FULL");
    return szValue != nullptr && *szValue != '\0' && *szValue != '0';
}

struct Scene
{
    xgm::VFTriangleMesh mesh;
    CgalTriangles vCgalTriangles;
    std::vector<V3> vPoints;
    std::vector<V3> vRayOrigins, vRayDirections;
};

// A latitude-longitude sphere of radius 1 with about nTriangles triangles
// (2 x segments x (rings - 1), segments = 2 x rings), the vertex radii jittered
// by a quarter of the ring spacing so that the surface stays smooth at any size.
void BuildSphere(Scene& scene, size_t nTriangles, std::mt19937& rng)
{
    const int nRings = std::max(4, static_cast<int>(std::sqrt(static_cast<double>(nTriangles) / 4.0)));
    const int nSegments = 2 * nRings;
    const double kPi = 3.14159265358979323846;
    const double fJitter = 0.25 * kPi / nRings;
    std::uniform_real_distribution<double> jitter(-fJitter, fJitter);
    auto Point = [&](double fTheta, double fPhi) {
        const double r = 1.0 + jitter(rng);
        return V3(static_cast<float>(r * std::sin(fTheta) * std::cos(fPhi)),
                  static_cast<float>(r * std::sin(fTheta) * std::sin(fPhi)), static_cast<float>(r * std::cos(fTheta)));
    };
    xgm::VFTriangleMesh& mesh = scene.mesh;
    const unsigned vNorth = mesh.AppendVertex(Point(0.0, 0.0));
    std::vector<unsigned> vRing(static_cast<size_t>(nRings - 1) * nSegments);
    for (int i = 1; i < nRings; ++i) {
        for (int j = 0; j < nSegments; ++j) {
            vRing[static_cast<size_t>(i - 1) * nSegments + j] =
                mesh.AppendVertex(Point(kPi * i / nRings, 2.0 * kPi * j / nSegments));
        }
    }
    const unsigned vSouth = mesh.AppendVertex(Point(kPi, 0.0));
    auto Ring = [&](int i, int j) { return vRing[static_cast<size_t>(i) * nSegments + (j % nSegments)]; };
    for (int j = 0; j < nSegments; ++j) {
        mesh.AppendTriangle(vNorth, Ring(0, j), Ring(0, j + 1));
        mesh.AppendTriangle(vSouth, Ring(nRings - 2, j + 1), Ring(nRings - 2, j));
        for (int i = 0; i + 1 < nRings - 1; ++i) {
            mesh.AppendTriangle(Ring(i, j), Ring(i + 1, j), Ring(i + 1, j + 1));
            mesh.AppendTriangle(Ring(i, j), Ring(i + 1, j + 1), Ring(i, j + 1));
        }
    }
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        V3 v[3];
        mesh.GetTriVertices(*it, v);
        scene.vCgalTriangles.emplace_back(CgalPoint(v[0][0], v[0][1], v[0][2]), CgalPoint(v[1][0], v[1][1], v[1][2]),
                                          CgalPoint(v[2][0], v[2][1], v[2][2]));
    }
}

V3 RandomUnit(std::mt19937& rng)
{
    std::normal_distribution<double> dist(0.0, 1.0);
    for (;;) {
        const double x = dist(rng), y = dist(rng), z = dist(rng);
        const double fLength = std::sqrt(x * x + y * y + z * z);
        if (fLength > 1e-3) {
            return V3(static_cast<float>(x / fLength), static_cast<float>(y / fLength), static_cast<float>(z / fLength));
        }
    }
}

// Query points within 10% of the radius from the surface, where picking and
// projection happen (points near the centre are nearly equidistant from every
// triangle, which no tree prunes). Rays from anywhere in [-1.5, 1.5]^3, half
// of them aimed at a random point of the sphere.
void BuildQueries(Scene& scene, size_t nQueries, std::mt19937& rng)
{
    std::uniform_real_distribution<float> box(-1.5f, 1.5f);
    std::uniform_real_distribution<float> shell(0.9f, 1.1f);
    for (size_t i = 0; i < nQueries; ++i) {
        scene.vPoints.push_back(RandomUnit(rng) * shell(rng));
        const V3 o(box(rng), box(rng), box(rng));
        V3 d = (i % 2 == 0) ? RandomUnit(rng) * 0.9f - o : RandomUnit(rng);
        d.Normalize();
        scene.vRayOrigins.push_back(o);
        scene.vRayDirections.push_back(d);
    }
}

Scene& GetScene()
{
    static std::unique_ptr<Scene> pScene = [] {
        const bool bFull = FullSize();
        const size_t nTriangles = EnvSize("FENNIC_SPATIAL_BENCH_TRIANGLES", bFull ? 1000000 : 50000);
        const size_t nQueries = EnvSize("FENNIC_SPATIAL_BENCH_QUERIES", bFull ? 1000000 : 20000);
        auto p = std::make_unique<Scene>();
        std::mt19937 rng(2024);
        BuildSphere(*p, nTriangles, rng);
        BuildQueries(*p, nQueries, rng);
        return p;
    }();
    return *pScene;
}

xgm::IMeshOctree& Octree()
{
    static std::unique_ptr<xgm::IMeshOctree> pOctree = [] {
        auto p = std::make_unique<xgm::IMeshOctree>(&GetScene().mesh);
        p->Rebuild();
        return p;
    }();
    return *pOctree;
}

// Refined by one pass of both query sets, so that the timed runs measure
// searching rather than the lazy splits (BM_BVTreeFirstPass measures those).
xgm::IMeshBVTree& BVTree()
{
    static std::unique_ptr<xgm::IMeshBVTree> pTree = [] {
        auto p = std::make_unique<xgm::IMeshBVTree>(&GetScene().mesh);
        const Scene& scene = GetScene();
        V3 vOut;
        unsigned nID;
        for (size_t i = 0; i < scene.vPoints.size(); ++i) {
            p->FindNearestPoint(scene.vPoints[i], vOut, nID);
            p->FindRayIntersection(scene.vRayOrigins[i], scene.vRayDirections[i], vOut, nID);
        }
        return p;
    }();
    return *pTree;
}

CgalTree& Cgal()
{
    static std::unique_ptr<CgalTree> pTree = [] {
        const Scene& scene = GetScene();
        auto p = std::make_unique<CgalTree>(scene.vCgalTriangles.begin(), scene.vCgalTriangles.end());
        p->build();
        p->accelerate_distance_queries();
        return p;
    }();
    return *pTree;
}

void SetCounters(benchmark::State& state, size_t nQueries, size_t nFound)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nQueries));
    state.counters["triangles"] = static_cast<double>(GetScene().mesh.GetTriangleCount());
    state.counters["found"] = static_cast<double>(nFound);
}

// ---- Building ----

void BM_OctreeBuild(benchmark::State& state)
{
    xgm::IMeshOctree octree(&GetScene().mesh);
    for (auto _ : state) {
        octree.Rebuild();
        benchmark::DoNotOptimize(octree.GetRoot());
    }
    SetCounters(state, 0, 0);
}
BENCHMARK(BM_OctreeBuild)->Unit(benchmark::kMillisecond);

// Building only files every triangle under one root; ExpandAll does every split.
void BM_BVTreeExpandAll(benchmark::State& state)
{
    xgm::IMeshBVTree tree(&GetScene().mesh);
    for (auto _ : state) {
        tree.Clear();
        tree.ExpandAll();
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    SetCounters(state, 0, 0);
}
BENCHMARK(BM_BVTreeExpandAll)->Unit(benchmark::kMillisecond);

void BM_CgalBuild(benchmark::State& state)
{
    const Scene& scene = GetScene();
    for (auto _ : state) {
        CgalTree tree(scene.vCgalTriangles.begin(), scene.vCgalTriangles.end());
        tree.build();
        tree.accelerate_distance_queries();
        benchmark::DoNotOptimize(&tree);
    }
    SetCounters(state, 0, 0);
}
BENCHMARK(BM_CgalBuild)->Unit(benchmark::kMillisecond);

// ---- Nearest points ----

void BM_OctreeNearestPoint(benchmark::State& state)
{
    const Scene& scene = GetScene();
    xgm::IMeshOctree& octree = Octree();
    size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        V3 vNearest;
        unsigned tID;
        for (const V3& p : scene.vPoints) {
            nFound += octree.FindNearestPoint(p, vNearest, tID) ? 1 : 0;
        }
    }
    SetCounters(state, scene.vPoints.size(), nFound);
}
BENCHMARK(BM_OctreeNearestPoint)->Unit(benchmark::kMillisecond);

void BM_BVTreeNearestPoint(benchmark::State& state)
{
    const Scene& scene = GetScene();
    xgm::IMeshBVTree& tree = BVTree();
    size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        V3 vNearest;
        unsigned tID;
        for (const V3& p : scene.vPoints) {
            nFound += tree.FindNearestPoint(p, vNearest, tID) ? 1 : 0;
        }
    }
    SetCounters(state, scene.vPoints.size(), nFound);
}
BENCHMARK(BM_BVTreeNearestPoint)->Unit(benchmark::kMillisecond);

void BM_CgalNearestPoint(benchmark::State& state)
{
    const Scene& scene = GetScene();
    CgalTree& tree = Cgal();
    size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        for (const V3& p : scene.vPoints) {
            const auto result = tree.closest_point_and_primitive(CgalPoint(p[0], p[1], p[2]));
            benchmark::DoNotOptimize(result);
            ++nFound;
        }
    }
    SetCounters(state, scene.vPoints.size(), nFound);
}
BENCHMARK(BM_CgalNearestPoint)->Unit(benchmark::kMillisecond);

// ---- First hits of rays ----

void BM_OctreeRay(benchmark::State& state)
{
    const Scene& scene = GetScene();
    xgm::IMeshOctree& octree = Octree();
    size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        V3 vHit;
        unsigned tID;
        for (size_t i = 0; i < scene.vRayOrigins.size(); ++i) {
            nFound += octree.FindRayIntersection(scene.vRayOrigins[i], scene.vRayDirections[i], vHit, tID) ? 1 : 0;
        }
    }
    SetCounters(state, scene.vRayOrigins.size(), nFound);
}
BENCHMARK(BM_OctreeRay)->Unit(benchmark::kMillisecond);

void BM_BVTreeRay(benchmark::State& state)
{
    const Scene& scene = GetScene();
    xgm::IMeshBVTree& tree = BVTree();
    size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        V3 vHit;
        unsigned tID;
        for (size_t i = 0; i < scene.vRayOrigins.size(); ++i) {
            nFound += tree.FindRayIntersection(scene.vRayOrigins[i], scene.vRayDirections[i], vHit, tID) ? 1 : 0;
        }
    }
    SetCounters(state, scene.vRayOrigins.size(), nFound);
}
BENCHMARK(BM_BVTreeRay)->Unit(benchmark::kMillisecond);

void BM_CgalRay(benchmark::State& state)
{
    const Scene& scene = GetScene();
    CgalTree& tree = Cgal();
    size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        for (size_t i = 0; i < scene.vRayOrigins.size(); ++i) {
            const V3& o = scene.vRayOrigins[i];
            const V3& d = scene.vRayDirections[i];
            const CgalRay ray(CgalPoint(o[0], o[1], o[2]), Kernel::Vector_3(d[0], d[1], d[2]));
            const auto hit = tree.first_intersection(ray);
            nFound += hit ? 1 : 0;
        }
    }
    SetCounters(state, scene.vRayOrigins.size(), nFound);
}
BENCHMARK(BM_CgalRay)->Unit(benchmark::kMillisecond);

// ---- The lazy tree from scratch: every split made on the way ----

void BM_BVTreeFirstPass(benchmark::State& state)
{
    const Scene& scene = GetScene();
    xgm::IMeshBVTree tree(&scene.mesh);
    for (auto _ : state) {
        tree.Clear();
        V3 vOut;
        unsigned nID;
        for (size_t i = 0; i < scene.vPoints.size(); ++i) {
            tree.FindNearestPoint(scene.vPoints[i], vOut, nID);
        }
    }
    SetCounters(state, scene.vPoints.size(), tree.GetNodeCount());
}
BENCHMARK(BM_BVTreeFirstPass)->Unit(benchmark::kMillisecond);

}  // namespace
