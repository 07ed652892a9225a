// The thickness analysis of a lumpy closed ball with about 100k vertices on
// 8 threads: the whole FindDefects (20 rays per vertex through the octree,
// the per-vertex minima, the thin regions), the ray casting alone through the
// octree on the same rays the bench makes (20 per vertex in the 30 degree
// cone about the inward normal), and CGAL's AABB tree first_intersection
// (Simple_cartesian<double>) on those rays, split over 8 threads the same
// way. Both search structures are built before the timed runs.
// FENNIC_BENCH_THICKNESS_STACKS (default 224) sets the stacks, slices twice
// that: 100 130 vertices.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "BenchEnv.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Operators/MeshThicknessAnalysis.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/LegacyRandom.h"
#include "spatial/IMeshOctree.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;
using V3 = Wm4::Vector3f;

constexpr unsigned kThreads = 8;
constexpr int kRays = 20;

// One cast from a surface vertex into the ball: origin o and unit direction d. Kept in float, as
// the octree takes it; the CGAL run widens the same numbers to double, so both search structures
// see identical rays.
struct Ray
{
    V3 o, d;
};

// The primitives in pTree hold iterators into triangles, so that vector has to be complete before
// the tree is built and must not reallocate afterwards.
struct Inputs
{
    std::shared_ptr<xgm::GSurface> pSurface;
    std::vector<Ray> vRays;
    CgalTriangles triangles;
    std::unique_ptr<CgalTree> pTree;
};

// Built once, on the first call, and kept until the program ends. Each benchmark calls it ahead of
// its timed loop, so whichever runs first pays for the set-up without it entering the measured
// time.
const Inputs& GetInputs()
{
    static const Inputs* pInputs = [] {
        auto* p = new Inputs;
        const int nStacks = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_THICKNESS_STACKS", 224));
        auto* pMesh = new xgm::VFTriangleMesh();
        xgm::SphereGenerator gen;
        gen.m_fRadius = 20.0f;
        gen.m_nStacks = nStacks;
        gen.m_nSlices = 2 * nStacks;
        gen.Generate(*pMesh);
        // Scales each vertex along its own radius by a factor between 0.92 and 1.08, so the radius
        // stays within 18.4 to 21.6. The factor never nears zero, which keeps the centre inside
        // and the surface free of folds.
        for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
            const V3 q = pMesh->GetVertexRef(v) / 20.0f;
            const float f = 1.0f + 0.08f * std::sin(5.0f * q[0]) * std::sin(4.0f * q[1]) * std::sin(3.0f * q[2] + 0.5f);
            pMesh->SetVertex(v, f * pMesh->GetVertexRef(v));
        }
        p->pSurface = std::make_shared<xgm::GSurface>(pMesh, nullptr, true);
        // Has to follow the displacement loop, since the octree is to index the moved vertices.
        p->pSurface->GetOctree().Rebuild();
        p->pSurface->GetOctree().BuildQueryLayout();
        // A fixed seed gives the same rays in every run, which keeps the hit counts comparable.
        xgm::LegacyRandom random(1);
        // Radius of the disc that the 30 degree cone cuts at unit distance from its tip, about
        // 0.577.
        const float fCone = std::tan(30.0f * 3.14159265f / 180.0f);
        for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
            const V3 pos = pMesh->GetVertexRef(v);
            // The direction to the centre stands for the inward normal; the lumps tilt the true
            // normal slightly away from it.
            V3 d = -pos;
            d.Normalize();
            // Crosses d with an axis it is not nearly parallel to, as the product would otherwise
            // be close to zero and normalize badly. At the limit of 0.9 its length is still about
            // 0.44.
            V3 x = std::fabs(d.X()) < 0.9f ? V3(1, 0, 0).Cross(d) : V3(0, 1, 0).Cross(d);
            x.Normalize();
            // Already of unit length, because d and x are unit vectors at right angles.
            const V3 y = d.Cross(x);
            // Rejection sampling: k advances only when a pair falls inside the disc, so every
            // vertex gets exactly kRays rays. With u and w spread over [-1, 1] about one pair in
            // four is kept. For example u = 0.3, w = 0.4 gives 0.25, below 0.333, and a ray tilted
            // by about 26.6 degrees.
            for (int k = 0; k < kRays;) {
                const float u = static_cast<float>(random.NextUnit() * 2.0 - 1.0);
                const float w = static_cast<float>(random.NextUnit() * 2.0 - 1.0);
                if (u * u + w * w > fCone * fCone) continue;
                V3 r = d + x * u + y * w;
                r.Normalize();
                // Starts 0.001 inside the surface, so that the ray does not at once hit the
                // triangles meeting at its own vertex.
                p->vRays.push_back({pos + d * 1e-3f, r});
                ++k;
            }
        }
        // Takes every ID below the maximum as a live triangle, so the mesh must have no gaps in
        // its numbering.
        for (unsigned t = 0; t < pMesh->GetMaxTriangleID(); ++t) {
            V3 q[3];
            pMesh->GetTriVertices(t, q);
            p->triangles.emplace_back(Kernel::Point_3(q[0][0], q[0][1], q[0][2]), Kernel::Point_3(q[1][0], q[1][1], q[1][2]),
                                      Kernel::Point_3(q[2][0], q[2][1], q[2][2]));
        }
        p->pTree = std::make_unique<CgalTree>(p->triangles.begin(), p->triangles.end());
        // CGAL would otherwise build the tree lazily at the first query, which would fall inside
        // the timed loop.
        p->pTree->build();
        return p;
    }();
    return *pInputs;
}

// Runs cast(i) for every ray index on kThreads threads in chunks of 256.
template <class Cast>
int64_t OnThreads(size_t nRays, Cast cast)
{
    std::atomic<size_t> nNext(0);
    std::atomic<int64_t> nHits(0);
    std::vector<std::thread> vThreads;
    for (unsigned t = 0; t < kThreads; ++t) {
        vThreads.emplace_back([&] {
            int64_t nMine = 0;
            // Each fetch_add claims a chunk no other thread gets. With 600 rays the chunks start
            // at 0, 256 and 512, the last ending at 600; a thread stops once its claimed start is
            // past the end.
            for (size_t i = nNext.fetch_add(256); i < nRays; i = nNext.fetch_add(256)) {
                for (size_t j = i; j < std::min(nRays, i + 256); ++j) nMine += cast(j) ? 1 : 0;
            }
            // Added once per thread, so that the threads do not contend for the shared counter at
            // every ray.
            nHits += nMine;
        });
    }
    // The threads use this function's locals by reference, so all must finish before it returns.
    for (auto& thread : vThreads) thread.join();
    return nHits;
}

void BM_ThicknessFindDefects_8Threads(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    fc::ToolManParallelJobManager2 jobs(kThreads);
    xgm::MeshThicknessAnalysis analysis;
    analysis.SetSurface(in.pSurface);
    analysis.SetJobManager(&jobs);
    analysis.SetMinThickness(1.0f);
    for (auto _ : state) {
        analysis.FindDefects();
        benchmark::DoNotOptimize(analysis.GetVertexThickness().data());
    }
    state.counters["vertices"] = static_cast<double>(in.pSurface->GetMesh()->GetVertexCount());
    // Counts rays, not vertices, so that the items per second can be set beside the two ray-only
    // runs.
    state.SetItemsProcessed(state.iterations() * int64_t(in.pSurface->GetMesh()->GetVertexCount()) * kRays);
}
// Wall time, because the work is done on other threads and the calling thread's CPU time would
// miss it.
BENCHMARK(BM_ThicknessFindDefects_8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OctreeRays_8Threads(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    xgm::IMeshOctree& octree = in.pSurface->GetOctree();
    int64_t nHits = 0;
    for (auto _ : state) {
        // Starting and joining the threads is part of the time, equally here and in the CGAL run.
        // nHits is overwritten at each iteration, so it holds the count of one pass.
        nHits = OnThreads(in.vRays.size(), [&](size_t i) {
            V3 hit;
            unsigned t;
            return octree.FindRayIntersection(in.vRays[i].o, in.vRays[i].d, hit, t);
        });
    }
    state.counters["rays"] = static_cast<double>(in.vRays.size());
    state.counters["hits"] = static_cast<double>(nHits);
    state.SetItemsProcessed(state.iterations() * int64_t(in.vRays.size()));
}
BENCHMARK(BM_OctreeRays_8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalAabbRays_8Threads(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    int64_t nHits = 0;
    for (auto _ : state) {
        nHits = OnThreads(in.vRays.size(), [&](size_t i) {
            const Ray& r = in.vRays[i];
            const Kernel::Ray_3 ray(Kernel::Point_3(r.o.X(), r.o.Y(), r.o.Z()), Kernel::Vector_3(r.d.X(), r.d.Y(), r.d.Z()));
            // The result is an optional, empty when the ray meets no triangle; only whether there
            // was a hit is counted.
            return bool(in.pTree->first_intersection(ray));
        });
    }
    state.counters["rays"] = static_cast<double>(in.vRays.size());
    state.counters["hits"] = static_cast<double>(nHits);
    state.SetItemsProcessed(state.iterations() * int64_t(in.vRays.size()));
}
BENCHMARK(BM_CgalAabbRays_8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
