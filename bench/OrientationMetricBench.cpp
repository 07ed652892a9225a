// The print orientation search's support estimate: every candidate up
// direction (the fixed-seed sphere samples and the six axes, some thousands)
// against every triangle of a scan-like mesh, on one thread and as block
// jobs on eight (which must give the one-thread values bit for bit), beside
// an Eigen product of the triangle normals by the directions, the floor of
// what the first test of the estimate (the normal against each direction)
// can cost. The whole orientation search of the tool runs on a
// million-triangle scan as well.
//
// The mesh is a latitude/longitude sphere of radius 20 with every vertex
// pushed in or out by up to 0.3 (a dense scan's noise), about 100k triangles
// (FENNIC_BENCH_ORIENT_SLICES x FENNIC_BENCH_ORIENT_STACKS, default 224 x
// 224), and 1M for the search (FENNIC_BENCH_ORIENT_DENSE, default 708).

#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Operators/OrientationOptimization.h"
#include "Operators/SupportDirectionMetric.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/LegacyRandom.h"

namespace {

std::shared_ptr<xgm::GSurface> MakeScan(int nSlices, int nStacks)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nSlices = nSlices;
    sphere.m_nStacks = nStacks;
    sphere.Generate(mesh);
    xgm::LegacyRandom random(7u);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p = mesh.GetVertexRef(*it);
        const float r = p.Length();
        const float fNoise = 0.3f * static_cast<float>(2.0 * random.NextUnit() - 1.0);
        if (r > 0.0f) {
            p *= (r + fNoise) / r;
        }
        mesh.SetVertex(*it, p);
    }
    return pSurface;
}

struct Input
{
    std::shared_ptr<xgm::GSurface> pSurface;
    std::vector<Wm4::Vector3f> vDirections;
    std::unique_ptr<xgm::SupportDirectionMetric> pMetric;
};

Input& TheInput()
{
    static Input* pInput = nullptr;
    if (pInput == nullptr) {
        pInput = new Input();
        pInput->pSurface = MakeScan(static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_ORIENT_SLICES", 224)),
                                    static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_ORIENT_STACKS", 224)));
        pInput->vDirections = xgm::OrientationOptimization::MakeCandidateDirections();
        pInput->pMetric = std::make_unique<xgm::SupportDirectionMetric>(*pInput->pSurface->GetMesh());
        pInput->pMetric->SetMinHeight(0.1f);
    }
    return *pInput;
}

void Counters(benchmark::State& state, const Input& input)
{
    state.counters["triangles"] = input.pMetric->GetTriangleCount();
    state.counters["directions"] = static_cast<double>(input.vDirections.size());
    state.counters["pairs/s"] = benchmark::Counter(
        static_cast<double>(input.pMetric->GetTriangleCount()) * static_cast<double>(input.vDirections.size()),
        benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SupportMetric_OneThread(benchmark::State& state)
{
    Input& input = TheInput();
    std::vector<float> vVolume, vArea;
    for (auto _ : state) {
        input.pMetric->Compute(input.vDirections, vVolume, vArea, nullptr, nullptr);
        benchmark::DoNotOptimize(vVolume.data());
    }
    Counters(state, input);
}
BENCHMARK(BM_SupportMetric_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SupportMetric_BlockJobs(benchmark::State& state)
{
    Input& input = TheInput();
    fc::ToolManParallelJobManager2 jobs(static_cast<int>(state.range(0)));
    std::vector<float> vOne, vOneArea, vVolume, vArea;
    input.pMetric->Compute(input.vDirections, vOne, vOneArea, nullptr, nullptr);
    for (auto _ : state) {
        input.pMetric->Compute(input.vDirections, vVolume, vArea, &jobs, nullptr);
        benchmark::DoNotOptimize(vVolume.data());
    }
    if (vVolume.size() != vOne.size() ||
        std::memcmp(vVolume.data(), vOne.data(), vOne.size() * sizeof(float)) != 0 ||
        std::memcmp(vArea.data(), vOneArea.data(), vOneArea.size() * sizeof(float)) != 0) {
        state.SkipWithError("the block jobs differ from one thread");
    }
    Counters(state, input);
}
BENCHMARK(BM_SupportMetric_BlockJobs)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Normals (T x 3) times directions (3 x D): one dot product per pair, what
// the estimate's facing test costs at the least.
void BM_EigenNormalsByDirections(benchmark::State& state)
{
    Input& input = TheInput();
    const xgm::VFTriangleMesh& mesh = *input.pSurface->GetMesh();
    std::vector<unsigned> vTriangles;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            vTriangles.push_back(t);
        }
    }
    Eigen::MatrixXf N(static_cast<Eigen::Index>(vTriangles.size()), 3);
    for (size_t i = 0; i < vTriangles.size(); ++i) {
        const Wm4::Vector3f n = mesh.GetTriNormal(vTriangles[i]);
        N.row(static_cast<Eigen::Index>(i)) << n[0], n[1], n[2];
    }
    Eigen::MatrixXf D(3, static_cast<Eigen::Index>(input.vDirections.size()));
    for (size_t j = 0; j < input.vDirections.size(); ++j) {
        const Wm4::Vector3f& d = input.vDirections[j];
        D.col(static_cast<Eigen::Index>(j)) << d[0], d[1], d[2];
    }
    Eigen::setNbThreads(1);
    Eigen::MatrixXf C;
    for (auto _ : state) {
        C.noalias() = N * D;
        benchmark::DoNotOptimize(C.data());
    }
    Counters(state, input);
}
BENCHMARK(BM_EigenNormalsByDirections)->Unit(benchmark::kMillisecond)->UseRealTime();

// The orientation tool's whole search on a million-triangle scan, on the
// eight-thread job manager the tool manager lends.
void BM_OrientationSearch_DenseScan(benchmark::State& state)
{
    const int n = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_ORIENT_DENSE", 708));
    const std::shared_ptr<xgm::GSurface> pScan = MakeScan(n, n);
    auto pJobs = std::make_shared<fc::ToolManParallelJobManager2>(8);
    size_t nProposals = 0;
    for (auto _ : state) {
        xgm::OrientationOptimization search;
        search.SetJobManager(pJobs);
        search.SetSurface(pScan, 1.0f);
        search.ComputeOrientations(nullptr);
        nProposals = search.GetOrientations(false).size();
    }
    state.counters["triangles"] = pScan->GetMesh()->GetTriangleCount();
    state.counters["proposals"] = static_cast<double>(nProposals);
}
BENCHMARK(BM_OrientationSearch_DenseScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
