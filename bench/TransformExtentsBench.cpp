// The transform tool UI's extents scan: the group's size along three axes,
// read from every live vertex of 1 M vertices (one pass per axis, as the
// panel asks while a group turns), beside Eigen's column-wise minimum and
// maximum over the same positions held as an N x 3 matrix.
//
// Counters:
//   vertices   positions scanned per axis

#include <benchmark/benchmark.h>

#include <Eigen/Core>

#include <memory>
#include <random>
#include <vector>

#include "geometry/Frame3.h"
#include "libgui/toolui/transform/TransformSOToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

constexpr unsigned kVertices = 1000000;

std::vector<Wm4::Vector3f> MakePositions()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::vector<Wm4::Vector3f> v(kVertices);
    for (Wm4::Vector3f& p : v) {
        p = Wm4::Vector3f(coordinate(random), coordinate(random), coordinate(random));
    }
    return v;
}

void BM_DimensionExtents(benchmark::State& state)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    for (const Wm4::Vector3f& p : MakePositions()) {
        pSurface->GetMesh()->AppendVertex(p);
    }
    fc::TransformSOToolUI_Dimension dimension({pSurface});
    const xgm::Frame3f frame;
    double vMin[3], vMax[3];
    for (auto _ : state) {
        dimension.GetExtents(frame, vMin, vMax);
        benchmark::DoNotOptimize(vMin);
        benchmark::DoNotOptimize(vMax);
    }
    state.counters["vertices"] = kVertices;
}
BENCHMARK(BM_DimensionExtents)->Unit(benchmark::kMillisecond);

void BM_EigenColwiseMinMax(benchmark::State& state)
{
    const std::vector<Wm4::Vector3f> v = MakePositions();
    Eigen::Matrix<float, Eigen::Dynamic, 3> m(static_cast<Eigen::Index>(kVertices), 3);
    for (unsigned k = 0; k < kVertices; ++k) {
        m.row(k) << v[k][0], v[k][1], v[k][2];
    }
    for (auto _ : state) {
        Eigen::Matrix<float, 1, 3> vMax = m.colwise().maxCoeff();
        Eigen::Matrix<float, 1, 3> vMin = m.colwise().minCoeff();
        benchmark::DoNotOptimize(vMax.data());
        benchmark::DoNotOptimize(vMin.data());
    }
    state.counters["vertices"] = kVertices;
}
BENCHMARK(BM_EigenColwiseMinMax)->Unit(benchmark::kMillisecond);

}  // namespace
