// The packed live-mesh file: packing a mesh, writing and reading the file
// bytes, and unpacking into a new mesh, for a sphere of about a million
// triangles (FENNIC_LIVE_MESH_BENCH_TRIANGLES sets another count). Reading
// checks every count and index before use; its rate should stay close to the
// write rate, since both move whole arrays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "BenchEnv.h"
#include "core/PackedLiveMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"

namespace {

const xgm::VFTriangleMesh& Sphere()
{
    static const xgm::VFTriangleMesh* s_pMesh = [] {
        const size_t nTriangles = benchenv::EnvSize("FENNIC_LIVE_MESH_BENCH_TRIANGLES", 1000000);
        // 2 S (T - 1) triangles with S = 2 T.
        const int nStacks = std::max(3, static_cast<int>(std::sqrt(double(nTriangles) / 4.0)));
        xgm::SphereGenerator sphere;
        sphere.m_nStacks = nStacks;
        sphere.m_nSlices = 2 * nStacks;
        auto* pMesh = new xgm::VFTriangleMesh();
        sphere.Generate(*pMesh);
        return pMesh;
    }();
    return *s_pMesh;
}

const std::string& FileBytes()
{
    static const std::string s_Bytes = [] {
        fc::PackedLiveMesh record;
        fc::PackLiveMesh(Sphere(), record, nullptr);
        std::ostringstream out;
        fc::WritePackedLiveMesh(out, record);
        return out.str();
    }();
    return s_Bytes;
}

void SetCounters(benchmark::State& state)
{
    state.counters["triangles"] = Sphere().GetTriangleCount();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(FileBytes().size()));
}

void BM_Pack(benchmark::State& state)
{
    for (auto _ : state) {
        fc::PackedLiveMesh record;
        fc::PackLiveMesh(Sphere(), record, nullptr);
        benchmark::DoNotOptimize(record.pVertices.get());
    }
    SetCounters(state);
}

void BM_Write(benchmark::State& state)
{
    fc::PackedLiveMesh record;
    fc::PackLiveMesh(Sphere(), record, nullptr);
    for (auto _ : state) {
        std::ostringstream out;
        benchmark::DoNotOptimize(fc::WritePackedLiveMesh(out, record));
    }
    SetCounters(state);
}

void BM_Read(benchmark::State& state)
{
    std::istringstream in(FileBytes());
    for (auto _ : state) {
        in.clear();
        in.seekg(0);
        fc::PackedLiveMesh record;
        benchmark::DoNotOptimize(fc::ReadPackedLiveMesh(in, record));
    }
    SetCounters(state);
}

void BM_Unpack(benchmark::State& state)
{
    std::istringstream in(FileBytes());
    fc::PackedLiveMesh record;
    fc::ReadPackedLiveMesh(in, record);
    for (auto _ : state) {
        xgm::VFTriangleMesh mesh;
        benchmark::DoNotOptimize(fc::UnpackLiveMesh(record, mesh, nullptr));
    }
    SetCounters(state);
}

}  // namespace

BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);
