// Block jobs on the tool framework's threaded job manager, beside the
// calling-thread manager and oneTBB's parallel_for: one nearest-surface query
// per point (the mesh octree) for 1M points against a sphere of about 200k
// triangles, each point's answer written to its own slot. All three give the
// same answers; the program prints the speed-ups over the calling thread at
// the end.
//
// Sizes: FENNIC_JOBS_BENCH_POINTS, FENNIC_JOBS_BENCH_TRIANGLES; worker count:
// FENNIC_JOBS_BENCH_THREADS (default: the hardware threads).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include "BenchEnv.h"
#include "Core/ToolManParallelJobManager2.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "spatial/IMeshOctree.h"

namespace {

using V3 = Wm4::Vector3f;

// Serves both as the block size of the job and as the grain size of parallel_for, so the work is
// cut at a like scale: 1M points make 1000 blocks.
constexpr size_t kPointsPerBlock = 1000;

unsigned ThreadCount()
{
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    const unsigned nHardware = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(benchenv::EnvSize("FENNIC_JOBS_BENCH_THREADS", nHardware));
}

// The octree is given the address of mesh, so an Input must stay where it was made; it is
// therefore filled in place on the heap and only its pointer is handed on.
struct Input
{
    xgm::VFTriangleMesh mesh;
    std::unique_ptr<xgm::IMeshOctree> pOctree;
    std::vector<V3> vPoints;
};

// A sphere of radius 1 (2 x stacks x slices triangles, slices = 2 x stacks)
// and points spread through the box of side 3 about it.
const Input& GetInput()
{
    static const std::unique_ptr<Input> pInput = [] {
        auto p = std::make_unique<Input>();
        const size_t nTriangles = benchenv::EnvSize("FENNIC_JOBS_BENCH_TRIANGLES", 200000);
        // With slices = 2 x stacks the sphere has 4 x stacks^2 triangles, so stacks is the root of
        // a quarter of the count. For 200000 that is 223.6, cut to 223, giving 198916 triangles.
        // The floor of 4 keeps tiny requests a usable sphere.
        const int nStacks = std::max(4, static_cast<int>(std::sqrt(double(nTriangles) / 4.0)));
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 1.0f;
        sphere.m_nStacks = nStacks;
        sphere.m_nSlices = 2 * nStacks;
        sphere.Generate(p->mesh);
        p->pOctree = std::make_unique<xgm::IMeshOctree>(&p->mesh);
        p->pOctree->Rebuild();
        // A fixed seed, so the points are the same from run to run.
        std::mt19937 random(20261217);
        std::uniform_real_distribution<float> coordinate(-1.5f, 1.5f);
        p->vPoints.resize(benchenv::EnvSize("FENNIC_JOBS_BENCH_POINTS", 1000000));
        for (V3& v : p->vPoints) {
            v = V3(coordinate(random), coordinate(random), coordinate(random));
        }
        return p;
    }();
    return *pInput;
}

// The nearest triangle of each point in [nBegin, nEnd).
void QueryRange(const Input& input, size_t nBegin, size_t nEnd, std::vector<unsigned>& vNearest)
{
    for (size_t i = nBegin; i < nEnd; ++i) {
        V3 vPoint;
        // Reset for each point, so that a query which leaves it untouched records InvalidID and
        // not the previous point's triangle.
        unsigned tID = xgm::IMesh::InvalidID;
        input.pOctree->FindNearestPoint(input.vPoints[i], vPoint, tID);
        // Each index belongs to one range only, so threads write without a lock. The vector must
        // already have its full size, as growing it here would move it under the other threads.
        vNearest[i] = tID;
    }
}

// The query as a block job: blocks of kPointsPerBlock points.
class NearestJob : public xgm::ISimpleBlockJob
{
public:
    // Keeps references only; the input and the answer vector have to outlive the job's run.
    NearestJob(const Input& input, std::vector<unsigned>& vNearest) : m_Input(input), m_vNearest(vNearest) {}
    unsigned NumBlocks() override
    {
        // Rounds up, so a remainder gets a block of its own: 2500 points make 3 blocks, and no
        // points make none.
        return static_cast<unsigned>((m_Input.vPoints.size() + kPointsPerBlock - 1) / kPointsPerBlock);
    }
    // Leaves the pointer as it came, since blocks write straight to the answers and need no data
    // of their own.
    void MakeBlockData(std::shared_ptr<xgm::IBlockData>&) override {}
    void ProcessBlock(xgm::IBlockData*, unsigned nBlock) override
    {
        const size_t nBegin = size_t(nBlock) * kPointsPerBlock;
        // The end is clamped for the last block: with 2500 points, block 2 covers 2000 to 2500.
        QueryRange(m_Input, nBegin, std::min(nBegin + kPointsPerBlock, m_Input.vPoints.size()), m_vNearest);
    }

private:
    const Input& m_Input;
    std::vector<unsigned>& m_vNearest;
};

// Seconds per run of each way, and its answers, for the summary.
std::map<std::string, double>& Seconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}
std::map<std::string, std::vector<unsigned>>& Answers()
{
    static std::map<std::string, std::vector<unsigned>> answers;
    return answers;
}

// The frame the three ways share: run must fill vNearest for all points. The input is fetched
// before the loop, so building it is not timed.
template <class Run>
void Measure(benchmark::State& state, const std::string& sName, Run run)
{
    const Input& input = GetInput();
    std::vector<unsigned> vNearest(input.vPoints.size(), xgm::IMesh::InvalidID);
    // Timed here as well as by the library, because the summary needs the plain seconds after the
    // benchmarks have ended.
    double fTotal = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run(input, vNearest);
        fTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(vNearest.data());
    }
    // Both maps are filled together under one name, which PrintSpeedUps relies on. A repeated
    // benchmark replaces its earlier entry.
    Seconds()[sName] = fTotal / double(state.iterations());
    Answers()[sName] = vNearest;
    // The name doubles as a key: it has to match the one given by BM_NearestCallingThread and
    // looked up in PrintSpeedUps.
    state.counters["threads"] = sName == "calling thread" ? 1 : ThreadCount();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(input.vPoints.size()));
}

void BM_NearestCallingThread(benchmark::State& state)
{
    xgm::TrivialParallelJobManager manager;
    Measure(state, "calling thread", [&](const Input& input, std::vector<unsigned>& vNearest) {
        NearestJob job(input, vNearest);
        manager.RunJob(&job, nullptr);
    });
}
BENCHMARK(BM_NearestCallingThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_NearestToolJobManager(benchmark::State& state)
{
    // Made once outside the timed loop, so its construction is not part of the time.
    fc::ToolManParallelJobManager2 manager(static_cast<int>(ThreadCount()));
    Measure(state, "tool job manager", [&](const Input& input, std::vector<unsigned>& vNearest) {
        NearestJob job(input, vNearest);
        manager.RunJob(&job, nullptr);
    });
}
BENCHMARK(BM_NearestToolJobManager)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_NearestTbbParallelFor(benchmark::State& state)
{
    // The limit holds only while this object lives, so it must span the whole measurement.
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, ThreadCount());
    Measure(state, "oneTBB parallel_for", [&](const Input& input, std::vector<unsigned>& vNearest) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, input.vPoints.size(), kPointsPerBlock),
                          [&](const tbb::blocked_range<size_t>& range) {
                              QueryRange(input, range.begin(), range.end(), vNearest);
                          });
    });
}
BENCHMARK(BM_NearestTbbParallelFor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PrintSpeedUps()
{
    const auto itBase = Seconds().find("calling thread");
    // Without the base run, as when a filter leaves it out, there is nothing to compare with;
    // returning here also avoids building the input just to print its sizes.
    if (itBase == Seconds().end()) {
        return;
    }
    std::printf("\n%zu points, %u triangles, %u threads; speed-up over the calling thread:\n",
                GetInput().vPoints.size(), GetInput().mesh.GetTriangleCount(), ThreadCount());
    for (const auto& entry : Seconds()) {
        // Compares the triangle IDs point by point, so one differing answer is enough to flag the
        // row.
        const bool bSame = Answers()[entry.first] == Answers()["calling thread"];
        // The factor is base time over own time: 800 ms against 100 ms prints 8.00x, and the base
        // itself 1.00x.
        std::printf("  %-22s %8.1f ms  %5.2fx%s\n", entry.first.c_str(), entry.second * 1000.0,
                    itBase->second / entry.second, bSame ? "" : "  (ANSWERS DIFFER)");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Removes the flags it knows from argv, so whatever is left for the next check is
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to come after the runs, which fill the maps it reads; this is why the program has its
    // own main.
    PrintSpeedUps();
    return 0;
}
