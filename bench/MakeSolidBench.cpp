// The make-solid operator (voxel engine plus repair, smoothing and projection)
// beside OpenVDB on the same input: an open 200k-triangle scan-like sheet (a
// bumpy dome, open along its rim) made solid at solid resolution 256.
//
//   ours:    xgm::MakeSolid with its defaults ("Fast": occupancy solid, hole
//            closing, repair, 3 smoothing passes and projection onto the
//            input), solid and mesh resolution 256, on the calling thread
//   OpenVDB: tools::meshToVolume (3 voxels each side) and tools::volumeToMesh
//            at 0, voxel size = the largest side / 256 (oneTBB); OpenVDB has
//            no hole closing, so its result of the open sheet is a thin shell
//
// Reported per run: the total time and the result's triangle count.
// FENNIC_SOLID_BENCH_TRIANGLES sets another triangle count,
// FENNIC_SOLID_BENCH_RESOLUTION another resolution.

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "Operators/MakeSolid.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using Clock = std::chrono::steady_clock;
using V3f = Wm4::Vector3f;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A bumpy dome over the unit disc, open along its rim, of about the requested
// number of triangles.
std::unique_ptr<xgm::GSurface> MakeScan()
{
    auto pSurface = std::make_unique<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const size_t nTriangles = benchenv::EnvSize("FENNIC_SOLID_BENCH_TRIANGLES", 200000);
    const int n = std::max(2, static_cast<int>(std::sqrt(nTriangles / 2.0)));
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = 2.0f * i / n - 1.0f, z = 2.0f * j / n - 1.0f;
            const float r2 = std::min(1.0f, x * x + z * z);
            const float y = 0.6f * std::sqrt(1.0f - r2) + 0.02f * std::sin(23.0f * x) * std::cos(19.0f * z);
            mesh.AppendVertex(V3f(x * 10, y * 10, z * 10));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + (n + 1), d = c + 1;
            mesh.AppendTriangle(a, d, b);
            mesh.AppendTriangle(a, c, d);
        }
    }
    return pSurface;
}

xgm::GSurface& TheInput()
{
    static const std::unique_ptr<xgm::GSurface> pInput = MakeScan();
    return *pInput;
}

int TheResolution()
{
    return static_cast<int>(benchenv::EnvSize("FENNIC_SOLID_BENCH_RESOLUTION", 256));
}

void BM_MakeSolidOperator_Ours(benchmark::State& state)
{
    xgm::GSurface& input = TheInput();
    for (auto _ : state) {
        xgm::MakeSolid op;
        op.SetSurface(&input);
        op.SetSolidResolution(TheResolution());
        op.SetMeshResolution(TheResolution());
        const auto t0 = Clock::now();
        const std::shared_ptr<xgm::GSurface> pResult = op.GetResult(nullptr);
        const auto t1 = Clock::now();
        state.counters["total_ms"] = Milliseconds(t0, t1);
        state.counters["faces"] = pResult ? double(pResult->GetMesh()->GetTriangleCount()) : 0.0;
    }
}

void BM_MakeSolidOperator_OpenVDB(benchmark::State& state)
{
    openvdb::initialize();
    const xgm::VFTriangleMesh& mesh = *TheInput().GetMesh();
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        V3f p;
        mesh.GetVertex(vID, p);
        points.emplace_back(p.X(), p.Y(), p.Z());
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        const unsigned* t = mesh.GetTriangle(tID);
        triangles.emplace_back(t[0], t[1], t[2]);
    }
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const float fSide = std::max({box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]});
    const float h = fSide / static_cast<float>(TheResolution());
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const auto transform = openvdb::math::Transform::createLinearTransform(h);
        std::vector<openvdb::Vec3s> indexPoints;
        indexPoints.reserve(points.size());
        for (const auto& p : points) {
            indexPoints.push_back(transform->worldToIndex(p));
        }
        openvdb::tools::QuadAndTriangleDataAdapter<openvdb::Vec3s, openvdb::Vec3I> adapter(indexPoints, triangles);
        auto grid = openvdb::tools::meshToVolume<openvdb::FloatGrid>(adapter, *transform, 3.0f, 3.0f);
        std::vector<openvdb::Vec3s> outPoints;
        std::vector<openvdb::Vec3I> outTriangles;
        std::vector<openvdb::Vec4I> outQuads;
        openvdb::tools::volumeToMesh(*grid, outPoints, outTriangles, outQuads, 0.0);
        const auto t1 = Clock::now();
        state.counters["total_ms"] = Milliseconds(t0, t1);
        state.counters["faces"] = double(outTriangles.size() + 2 * outQuads.size());
    }
}

}  // namespace

BENCHMARK(BM_MakeSolidOperator_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MakeSolidOperator_OpenVDB)->Unit(benchmark::kMillisecond)->Iterations(1);
