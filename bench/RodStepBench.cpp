// One step of a patch of hairs: 64 elastic rods of 40 points at 55 constraint
// iterations, stepped on six threads as the hair patch does (each rod on one
// thread) and on one, beside a plain Eigen loop that runs only the stretch
// projections of the same rods, to show what the frame constraints cost.

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <memory>
#include <thread>
#include <vector>

#include "curve/DiscreteRod.h"

namespace {

// Both benchmarks share these sizes, so each side sweeps 64 x 39 segments 55 times per pass. The
// rods or columns are built before timing starts, and their state carries over from pass to pass,
// so later passes continue from the shape the earlier ones left. Threads are started and joined
// inside the timed loop, so their cost is part of both results.
const int kRods = 64;
const int kPoints = 40;
const int kIterations = 55;

std::vector<std::unique_ptr<xgm::DiscreteRod>> MakeHairs()
{
    // Places the rods on an 8 x 8 grid through r % 8 and r / 8 (integer division) and bends each
    // along x by 0.2 t squared. At the last point t is 1.95, which gives a bend of about 0.76.
    std::vector<std::unique_ptr<xgm::DiscreteRod>> vRods;
    for (int r = 0; r < kRods; ++r) {
        std::vector<Wm4::Vector3f> vLine;
        for (int i = 0; i < kPoints; ++i) {
            const float t = 0.05f * static_cast<float>(i);
            vLine.push_back(Wm4::Vector3f(static_cast<float>(r % 8) + 0.2f * t * t, t, static_cast<float>(r / 8)));
        }
        auto pRod = std::make_unique<xgm::DiscreteRod>();
        pRod->Initialize(vLine, xgm::DiscreteRod::PinnedEnd, xgm::DiscreteRod::FreeEnd);
        pRod->m_nIterations = kIterations;
        vRods.push_back(std::move(pRod));
    }
    return vRods;
}

void StepOnThreads(std::vector<std::unique_ptr<xgm::DiscreteRod>>& vRods, int nThreads)
{
    std::vector<std::thread> vThreads;
    for (int t = 0; t < nThreads; ++t) {
        // Thread t takes rods t, t + nThreads and so on, so no two threads touch the same rod and
        // no lock is needed. With 64 rods on six threads, four threads get 11 rods and two get 10.
        // t is captured by value because the loop goes on changing it; the references stay valid
        // until the joins below.
        vThreads.emplace_back([&, t]() {
            for (size_t r = static_cast<size_t>(t); r < vRods.size(); r += static_cast<size_t>(nThreads)) {
                vRods[r]->Step(1);
            }
        });
    }
    for (std::thread& thread : vThreads) {
        thread.join();
    }
}

void BM_HairStep(benchmark::State& state)
{
    auto vRods = MakeHairs();
    const int nThreads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        StepOnThreads(vRods, nThreads);
    }
    state.SetLabel(std::to_string(nThreads) + " threads");
}
// Wall-clock time is used because the work runs on other threads, which the main thread's
// processor time would miss.
BENCHMARK(BM_HairStep)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stretch projections alone, on Eigen columns, six threads.
void BM_EigenStretchReference(benchmark::State& state)
{
    std::vector<Eigen::Matrix3Xf> vPositions(kRods, Eigen::Matrix3Xf(3, kPoints));
    std::vector<Eigen::VectorXf> vRestLengths(kRods, Eigen::VectorXf::Constant(kPoints - 1, 0.05f));
    for (int r = 0; r < kRods; ++r) {
        for (int i = 0; i < kPoints; ++i) {
            // Points start 0.06 apart against a rest length of 0.05, so the first pass has real
            // stretch to remove.
            vPositions[r].col(i) = Eigen::Vector3f(static_cast<float>(r % 8), 0.06f * static_cast<float>(i), 0.0f);
        }
    }
    for (auto _ : state) {
        std::vector<std::thread> vThreads;
        for (int t = 0; t < 6; ++t) {
            vThreads.emplace_back([&, t]() {
                for (int r = t; r < kRods; r += 6) {
                    Eigen::Matrix3Xf& p = vPositions[r];
                    for (int k = 0; k < kIterations; ++k) {
                        for (int j = 0; j + 1 < kPoints; ++j) {
                            const Eigen::Vector3f d = p.col(j + 1) - p.col(j);
                            const float L = d.norm();
                            if (L > 0.0f) {
                                // Each end takes half the correction. For the first segment L is
                                // 0.06, so both ends move 0.005 and the length becomes 0.05; the
                                // next segment then starts from the moved point and measures
                                // 0.065. The L > 0 test avoids a division by zero when points
                                // coincide.
                                const Eigen::Vector3f c = d * ((L - vRestLengths[r][j]) / L * 0.5f);
                                p.col(j) += c;
                                p.col(j + 1) -= c;
                            }
                        }
                    }
                }
            });
        }
        for (std::thread& thread : vThreads) {
            thread.join();
        }
        benchmark::DoNotOptimize(vPositions[0].data());
    }
}
BENCHMARK(BM_EigenStretchReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
