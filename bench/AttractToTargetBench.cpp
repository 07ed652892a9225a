// Attract To Target on a 100k-triangle region pulled onto a 500k-triangle
// target: the AttractToTarget operator without remeshing (one MeshAttractor
// over the region's copy: three scales of at least ten vertex and triangle
// steps, each step one nearest-point query per vertex and per triangle
// through the target's octree) beside a single nearest-point projection of
// the same vertices through CGAL's AABB tree (Simple_cartesian<double>,
// accelerated distance queries) and through the target's octree. All run on
// one thread; both search structures are built before the timed runs.
//
// The region is a whole lumpy sphere (its one region has no border), the
// target the round unit sphere. FENNIC_BENCH_ATTRACT_REGION_STACKS (default
// 158) and FENNIC_BENCH_ATTRACT_TARGET_STACKS (default 354) set the spheres'
// stacks; slices are twice that, so the defaults give 99 856 and 501 264
// triangles.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>
#include <set>
#include <vector>

#include "BenchEnv.h"
#include "Operators/AttractToTarget.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/GSurfaceTargetWrapper.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/ParallelUtils.h"
#include "spatial/IMeshOctree.h"

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using CgalPoint = Kernel::Point_3;
using CgalTriangles = std::vector<Kernel::Triangle_3>;
using CgalPrimitive = CGAL::AABB_triangle_primitive<Kernel, CgalTriangles::const_iterator>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, CgalPrimitive>>;
using V3 = Wm4::Vector3f;

void MakeSphere(xgm::VFTriangleMesh& mesh, int nStacks)
{
    xgm::SphereGenerator gen;
    gen.m_fRadius = 1.0f;
    gen.m_nStacks = nStacks;
    gen.m_nSlices = 2 * nStacks;
    gen.Generate(mesh);
}

struct Inputs
{
    Inputs() : targetSurface(&target, nullptr, false), wrapper(&targetSurface)
    {
        MakeSphere(target, static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_ATTRACT_TARGET_STACKS", 354)));
        MakeSphere(region, static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_ATTRACT_REGION_STACKS", 158)));
        // Lumps of up to 8 % of the radius.
        for (unsigned v = 0; v < region.GetMaxVertexID(); ++v) {
            const V3 p = region.GetVertexRef(v);
            const float f = 1.0f + 0.08f * std::sin(5.0f * p[0]) * std::sin(4.0f * p[1]) * std::sin(3.0f * p[2] + 0.5f);
            region.SetVertex(v, f * p);
        }
        wrapper.Prepare();
        targetSurface.GetOctree().GetBounds();
        for (unsigned t = 0; t < target.GetMaxTriangleID(); ++t) {
            Wm4::Vector3d p[3];
            target.GetTriVertices(t, p);
            triangles.emplace_back(CgalPoint(p[0][0], p[0][1], p[0][2]), CgalPoint(p[1][0], p[1][1], p[1][2]),
                                   CgalPoint(p[2][0], p[2][1], p[2][2]));
        }
        tree.insert(triangles.begin(), triangles.end());
        tree.build();
        tree.accelerate_distance_queries();
        for (unsigned v = 0; v < region.GetMaxVertexID(); ++v) {
            const V3 p = region.GetVertexRef(v);
            points.emplace_back(p[0], p[1], p[2]);
        }
        for (unsigned t = 0; t < region.GetMaxTriangleID(); ++t) {
            everyTriangle.insert(t);
        }
    }

    xgm::VFTriangleMesh target, region;
    xgm::GSurface targetSurface;
    xgm::GSurfaceTargetWrapper wrapper;
    CgalTriangles triangles;
    CgalTree tree;
    std::vector<CgalPoint> points;
    std::set<unsigned> everyTriangle;
};

Inputs& GetInputs()
{
    static Inputs inputs;
    return inputs;
}

// A target that borrows the inputs' wrapper (the operator holds its target
// by shared pointer).
class BorrowedTarget : public xgm::ISpatialTargetQuery
{
public:
    explicit BorrowedTarget(xgm::ISpatialTargetQuery* pTarget) : m_pTarget(pTarget) {}
    void Prepare() override { m_pTarget->Prepare(); }
    bool FindNearestPoint(const V3& p, V3& q, V3* pNormal, float fRadius) override
    {
        return m_pTarget->FindNearestPoint(p, q, pNormal, fRadius);
    }
    bool HasNormals() override { return m_pTarget->HasNormals(); }

private:
    xgm::ISpatialTargetQuery* m_pTarget;
};

void BM_AttractToTarget(benchmark::State& state)
{
    Inputs& in = GetInputs();
    const auto pTarget = std::make_shared<BorrowedTarget>(&in.wrapper);
    double fWorst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        xgm::VFTriangleMesh work;
        work.Copy(in.region, false);
        xgm::GSurface surface(&work, nullptr, false);
        xgm::AttractToTarget op;
        op.Initialize(&surface);
        op.SetEditTriangles(in.everyTriangle);
        op.InitializeParameters();
        op.SetTarget(pTarget);
        op.SetRefinementMode(0);
        state.ResumeTiming();
        op.Validate(false);
        state.PauseTiming();
        const xgm::VFTriangleMesh& edited = op.GetEditedROIs()[0].EditMesh;
        fWorst = 0.0;
        for (auto it = edited.VerticesBegin(); it != edited.VerticesEnd(); ++it) {
            fWorst = std::max(fWorst, std::fabs(static_cast<double>(edited.GetVertexRef(*it).Length()) - 1.0));
        }
        state.ResumeTiming();
    }
    state.counters["region_triangles"] = static_cast<double>(in.region.GetTriangleCount());
    state.counters["target_triangles"] = static_cast<double>(in.target.GetTriangleCount());
    state.counters["worst_distance"] = fWorst;
}

// One nearest point per region vertex through CGAL's AABB tree.
void BM_CgalAabbNearestPointProjection(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::vector<CgalPoint> nearest(in.points.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.points.size(); ++i) {
            nearest[i] = in.tree.closest_point(in.points[i]);
        }
        benchmark::DoNotOptimize(nearest.data());
    }
    state.counters["queries"] = static_cast<double>(in.points.size());
}

// The same projection through the target's octree (ParallelUtils on the
// calling thread).
void BM_OctreeNearestPointProjection(benchmark::State& state)
{
    Inputs& in = GetInputs();
    for (auto _ : state) {
        state.PauseTiming();
        xgm::VFTriangleMesh work;
        work.Copy(in.region, false);
        state.ResumeTiming();
        ParallelUtils::ProjectVertices(&work, &in.targetSurface.GetOctree(), nullptr);
        benchmark::DoNotOptimize(work.GetVertexRef(0));
    }
    state.counters["queries"] = static_cast<double>(in.points.size());
}

BENCHMARK(BM_AttractToTarget)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalAabbNearestPointProjection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OctreeNearestPointProjection)->Unit(benchmark::kMillisecond);

}  // namespace
