// The pattern generator's distance grid beside OpenVDB on the same struts:
// 25,000 random capsules of diameter 1 and length 1 to 3 in a cube of side
// 99.6, at a cell size of 0.2 (a fifth of the diameter, as the generator
// sizes it): a 512^3 grid.
//
//   ours:    MakePattern::InitializeGrid, RasterizeEdges (one capsule per
//            edge, cells within 1.5 radii), then the implicit polygonizer at
//            one cube per grid cell, on the calling thread
//   OpenVDB: tools::ParticlesToLevelSet of spheres a quarter of the
//            diameter apart along each capsule (the same union up to the
//            spheres' scallops) into a level set at voxel 0.2, then
//            tools::volumeToMesh at 0 (oneTBB)
//
// A second run checks the memory estimate: the whole computation (repair,
// reduction and normals included) of a cubic lattice of 2,700 struts of
// diameter 2 and length 10, with the peak resident growth beside
// MakePattern::EstimateMemoryUsage.
//
// A third run clips a strut of diameter 4 through a million-triangle sphere
// of radius 10 by intersection (the clip solid at resolution 128 from the
// sphere's octree, on the calling thread).
//
// FENNIC_PATTERN_BENCH_CAPSULES sets another capsule count.

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetUtil.h>
#include <openvdb/tools/ParticlesToLevelSet.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "Operators/MakePattern.h"
#include "PeakResident.h"
#include "base/SpatialGraph.h"
#include "fabrication/SupportMesherGridImplicit.h"
#include "geometry/ScalarFunctions.h"
#include "image/ImplicitPolygonizer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/VoxelGrid.h"

namespace {

using Clock = std::chrono::steady_clock;
using V3f = Wm4::Vector3f;

constexpr float Diameter = 1.0f;
constexpr float CellSize = 0.2f;
constexpr float Side = 99.6f;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A check sum of the vertex positions and triangles in id order (24 bits, so
// that the counter shows it exactly): equal sums mean the same mesh.
double MeshSum(const xgm::VFTriangleMesh& mesh)
{
    uint32_t nHash = 2166136261u;
    const auto add = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            nHash = (nHash ^ static_cast<const unsigned char*>(p)[i]) * 16777619u;
        }
    };
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            const V3f& p = mesh.GetVertexRef(vID);
            add(&p, sizeof(p));
        }
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            add(mesh.GetTriangle(tID), 3 * sizeof(unsigned));
        }
    }
    return double(nHash & 0xFFFFFFu);
}

struct Capsule
{
    V3f a, b;
};

// Seeded: every run sees the same struts.
std::vector<Capsule> MakeCapsules(size_t nCount)
{
    uint64_t x = 88172645463325252ull;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return static_cast<float>((x >> 11) * (1.0 / 9007199254740992.0));
    };
    std::vector<Capsule> v;
    for (size_t i = 0; i < nCount; ++i) {
        const float fLength = 1.0f + 2.0f * next();
        V3f d(next() - 0.5f, next() - 0.5f, next() - 0.5f);
        d.Normalize();
        V3f a(3.0f + next() * (Side - 6.0f), 3.0f + next() * (Side - 6.0f), 3.0f + next() * (Side - 6.0f));
        v.push_back({a, a + fLength * d});
    }
    // Two struts at opposite corners pin the grid to the full side.
    v.push_back({V3f(0, 0, 0), V3f(0.5f, 0, 0)});
    v.push_back({V3f(Side, Side, Side), V3f(Side - 0.5f, Side, Side)});
    return v;
}

const std::vector<Capsule>& TheCapsules()
{
    static const std::vector<Capsule> v = MakeCapsules(benchenv::EnvSize("FENNIC_PATTERN_BENCH_CAPSULES", 25000));
    return v;
}

struct ConstantField : xgm::IFunctionXYZToScalar
{
    using IFunctionXYZToScalar::Evaluate;
    float Evaluate(float, float, float) const override { return Diameter; }
};

void BM_PatternGrid_Ours(benchmark::State& state)
{
    const std::vector<Capsule>& capsules = TheCapsules();
    xgm::SpatialGraph graph;
    for (const Capsule& c : capsules) {
        graph.AddEdge(graph.AddNode(Wm4::Vector3d(c.a.X(), c.a.Y(), c.a.Z()), 0, 1.0),
                      graph.AddNode(Wm4::Vector3d(c.b.X(), c.b.Y(), c.b.Z()), 0, 1.0), 0);
    }
    const ConstantField field;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        xgm::MakePattern::Grid grid;
        xgm::MakePattern::InitializeGrid(grid, graph, Diameter, 1.5f, CellSize);
        std::vector<V3f> vSeeds;
        xgm::MakePattern::RasterizeEdges(grid, graph, field, 1.5f, vSeeds, nullptr);
        const auto t1 = Clock::now();
        xgm::SupportMesherGridImplicit function(0.0f, &grid);
        function.m_vSeeds = vSeeds;
        xgm::VFTriangleMesh mesh;
        xgm::ImplicitPolygonizer polygonizer;
        polygonizer.SetFunction(&function);
        polygonizer.SetMesh(&mesh);
        const float h = grid.GetCellSize();
        const V3f& o = grid.GetOrigin();
        const float fBox[6] = {o.X(), o.Y(), o.Z(), o.X() + grid.GetCountX() * h, o.Y() + grid.GetCountY() * h,
                               o.Z() + grid.GetCountZ() * h};
        const int N = static_cast<int>(std::max({grid.GetCountX(), grid.GetCountY(), grid.GetCountZ()}));
        polygonizer.Initialize(fBox, N);
        polygonizer.Polygonize(false, true);
        const auto t2 = Clock::now();
        state.counters["grid_n"] = double(grid.GetCountX());
        state.counters["raster_ms"] = Milliseconds(t0, t1);
        state.counters["mesh_ms"] = Milliseconds(t1, t2);
        state.counters["total_ms"] = Milliseconds(t0, t2);
        state.counters["faces"] = double(mesh.GetTriangleCount());
    }
}

// Spheres along the capsules, in world units.
class SphereList
{
public:
    using PosType = openvdb::Vec3R;

    explicit SphereList(const std::vector<Capsule>& capsules)
    {
        const float r = 0.5f * Diameter;
        for (const Capsule& c : capsules) {
            const float fLength = (c.b - c.a).Length();
            const int n = std::max(1, static_cast<int>(std::ceil(fLength / (0.5f * r))));
            for (int i = 0; i <= n; ++i) {
                const V3f p = c.a + (static_cast<float>(i) / n) * (c.b - c.a);
                m_vPoints.emplace_back(p.X(), p.Y(), p.Z());
            }
        }
        m_dRadius = r;
    }
    size_t size() const { return m_vPoints.size(); }
    void getPos(size_t n, openvdb::Vec3R& xyz) const { xyz = m_vPoints[n]; }
    void getPosRad(size_t n, openvdb::Vec3R& xyz, openvdb::Real& radius) const
    {
        xyz = m_vPoints[n];
        radius = m_dRadius;
    }
    void getPosRadVel(size_t n, openvdb::Vec3R& xyz, openvdb::Real& radius, openvdb::Vec3R& velocity) const
    {
        getPosRad(n, xyz, radius);
        velocity = openvdb::Vec3R(0, 0, 0);
    }
    void getAtt(size_t, openvdb::Index32& att) const { att = 0; }

private:
    std::vector<openvdb::Vec3R> m_vPoints;
    double m_dRadius = 0.5;
};

void BM_PatternGrid_OpenVDB(benchmark::State& state)
{
    openvdb::initialize();
    const SphereList spheres(TheCapsules());
    for (auto _ : state) {
        const auto t0 = Clock::now();
        openvdb::FloatGrid::Ptr grid = openvdb::createLevelSet<openvdb::FloatGrid>(CellSize, 3.0);
        openvdb::tools::ParticlesToLevelSet<openvdb::FloatGrid> raster(*grid);
        raster.setRmin(1.0);
        raster.rasterizeSpheres(spheres);
        raster.finalize(true);
        const auto t1 = Clock::now();
        std::vector<openvdb::Vec3s> points;
        std::vector<openvdb::Vec3I> triangles;
        std::vector<openvdb::Vec4I> quads;
        openvdb::tools::volumeToMesh(*grid, points, triangles, quads, 0.0);
        const auto t2 = Clock::now();
        state.counters["spheres"] = double(spheres.size());
        state.counters["raster_ms"] = Milliseconds(t0, t1);
        state.counters["mesh_ms"] = Milliseconds(t1, t2);
        state.counters["total_ms"] = Milliseconds(t0, t2);
        state.counters["faces"] = double(triangles.size() + 2 * quads.size());
    }
}

void BM_PatternEstimate_PeakResident(benchmark::State& state)
{
    for (auto _ : state) {
        xgm::MakePattern pattern;
        pattern.SetPatternType(xgm::MakePattern::CustomSegments);
        pattern.ResetPatternDefaults(1.0f);
        pattern.SetDimension(2.0f);
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                for (int k = 0; k < 10; ++k) {
                    const V3f p(10.0f * i, 10.0f * j, 10.0f * k);
                    if (i < 9) pattern.AddSegment(p, p + V3f(10, 0, 0), 1.0f, 1.0f);
                    if (j < 9) pattern.AddSegment(p, p + V3f(0, 10, 0), 1.0f, 1.0f);
                    if (k < 9) pattern.AddSegment(p, p + V3f(0, 0, 10), 1.0f, 1.0f);
                }
            }
        }
        const double dEstimate = static_cast<double>(pattern.EstimateMemoryUsage());
        fennic_bench::reset_peak();
        const double dBefore = fennic_bench::status_kb("VmRSS");
        const auto t0 = Clock::now();
        pattern.Validate(nullptr);
        const auto t1 = Clock::now();
        const double dPeak = fennic_bench::status_kb("VmHWM") - dBefore;
        const std::shared_ptr<xgm::GSurface> pResult = pattern.GetResult();
        const uint64_t* n = pattern.GetEstimateGridSize();
        state.counters["grid_n"] = double(std::max({n[0], n[1], n[2]}));
        state.counters["estimate_MB"] = dEstimate / 1048576.0;
        state.counters["peak_MB"] = dPeak / 1024.0;
        state.counters["estimate_to_peak"] = dPeak > 0 ? dEstimate / 1024.0 / dPeak : 0.0;
        // The process's whole peak (getrusage), the figure to read when this
        // case runs alone in a fresh process (--benchmark_filter=PeakResident).
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double dMaxRss = static_cast<double>(usage.ru_maxrss) * 1024.0;
        state.counters["maxrss_MB"] = dMaxRss / 1048576.0;
        state.counters["estimate_to_maxrss"] = dMaxRss > 0 ? dEstimate / dMaxRss : 0.0;
        state.counters["total_ms"] = Milliseconds(t0, t1);
        state.counters["faces"] = pResult ? double(pResult->GetMesh()->GetTriangleCount()) : 0.0;
        state.counters["mesh_sum"] = pResult ? MeshSum(*pResult->GetMesh()) : 0.0;
    }
}

void BM_PatternClip_MillionTriangleSphere(benchmark::State& state)
{
    auto pSphere = std::make_unique<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 10.0f;
    sphere.m_nStacks = 500;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pSphere->GetMesh());
    pSphere->UpdateSpatialStructures(false, false, false);
    for (auto _ : state) {
        xgm::MakePattern pattern;
        pattern.SetSurface(pSphere.get());
        pattern.SetPatternType(xgm::MakePattern::CustomSegments);
        pattern.ResetPatternDefaults(1.0f);
        pattern.SetDimension(4.0f);
        pattern.SetClipToSurface(true);
        pattern.AddSegment(V3f(-14, 0, 0), V3f(14, 0, 0), 1.0f, 1.0f);
        const auto t0 = Clock::now();
        pattern.Validate(nullptr);
        const auto t1 = Clock::now();
        const std::shared_ptr<xgm::GSurface> pResult = pattern.GetResult();
        state.counters["input_faces"] = double(pSphere->GetMesh()->GetTriangleCount());
        state.counters["total_ms"] = Milliseconds(t0, t1);
        state.counters["faces"] = pResult ? double(pResult->GetMesh()->GetTriangleCount()) : 0.0;
        state.counters["open_edges"] = pResult ? double(pResult->GetMesh()->CountOpenEdges()) : -1.0;
    }
}

}  // namespace

BENCHMARK(BM_PatternGrid_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PatternGrid_OpenVDB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PatternEstimate_PeakResident)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PatternClip_MillionTriangleSphere)->Unit(benchmark::kMillisecond)->Iterations(1);
