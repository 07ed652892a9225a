// Baking a function into a 1024 x 1024 texture patch with the surface UV patch
// sampler (dense triangle samples averaged per texel, one batch evaluation,
// Gaussian splatting of radius 3 and normalisation), beside a plain reference
// that evaluates the same function once at every texel centre: the difference
// is the cost of sampling the triangles and splatting.
//
// The patch is the unit UV square as a grid of 64 x 64 quads at 1022 texels per
// UV unit, which with the 2-texel border gives a 1024 x 1024 grid.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/Vec4Functions.h"
#include "image/SurfaceUVPatchSampler.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using V2 = Wm4::Vector2f;
using V3 = Wm4::Vector3f;
using V4 = Wm4::Vector4f;

constexpr int kQuads = 64;
constexpr unsigned kResolution = 1022;

struct PatchMesh
{
    PatchMesh()
    {
        std::vector<V2> vUVs;
        for (int j = 0; j <= kQuads; ++j) {
            for (int i = 0; i <= kQuads; ++i) {
                const float u = static_cast<float>(i) / kQuads, v = static_cast<float>(j) / kQuads;
                mesh.AppendVertex(V3(u, v, 0.1f * std::sin(6.0f * u) * std::cos(5.0f * v)));
                vUVs.push_back(V2(u, v));
            }
        }
        auto Id = [](int i, int j) { return static_cast<unsigned>(j * (kQuads + 1) + i); };
        for (int j = 0; j < kQuads; ++j) {
            for (int i = 0; i < kQuads; ++i) {
                mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
                mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
            }
        }
        layer.BuildFromUVArray(mesh, vUVs, 0);
    }
    xgm::VFTriangleMesh mesh;
    xgm::UVLayerMesh layer;
};

const PatchMesh& Patch()
{
    static const PatchMesh patch;
    return patch;
}

class Ramp : public xgm::IFunctionUVToVec4
{
public:
    using IFunctionUVToVec4::Evaluate;
    V4 Evaluate(float u, float v) const override { return V4(u, v, u * v, 1.0f); }
};

unsigned char ToByte(float f)
{
    const float g = f * 255.0f;
    return g > 0.0f ? (g >= 255.0f ? 255 : static_cast<unsigned char>(g)) : 0;
}

void BM_PatchBake(benchmark::State& state)
{
    const PatchMesh& patch = Patch();
    Ramp ramp;
    const float fDefaults[4] = {0, 0, 0, 0};
    std::vector<unsigned char> vTexture;
    std::vector<bool> vMask;
    int w = 0, h = 0;
    for (auto _ : state) {
        xgm::SurfaceUVPatchSampler sampler;
        sampler.SetSource(&patch.mesh, &patch.layer);
        sampler.SetResolution(kResolution);
        sampler.SetFunction(&ramp, fDefaults);
        sampler.InitializeGrids();
        sampler.EvaluateBatch();
        sampler.SplatBatch();
        sampler.GetTexture(vTexture, w, h, 4, &vMask);
        benchmark::DoNotOptimize(vTexture.data());
    }
    state.counters["texels"] = static_cast<double>(w) * h;
}
BENCHMARK(BM_PatchBake)->Unit(benchmark::kMillisecond);

// The same bake by one sampler over and over: its arrays keep their memory, so
// this is the work itself without the first touch of fresh pages.
void BM_PatchBakeWarm(benchmark::State& state)
{
    const PatchMesh& patch = Patch();
    Ramp ramp;
    const float fDefaults[4] = {0, 0, 0, 0};
    std::vector<unsigned char> vTexture;
    std::vector<bool> vMask;
    int w = 0, h = 0;
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(kResolution);
    sampler.SetFunction(&ramp, fDefaults);
    for (auto _ : state) {
        sampler.InitializeGrids();
        sampler.EvaluateBatch();
        sampler.SplatBatch();
        sampler.GetTexture(vTexture, w, h, 4, &vMask);
        benchmark::DoNotOptimize(vTexture.data());
    }
    state.counters["texels"] = static_cast<double>(w) * h;
}
BENCHMARK(BM_PatchBakeWarm)->Unit(benchmark::kMillisecond);

// The first step alone: bounds, grids, triangle samples and the averaged batch.
void BM_PatchBakeInitializeGrids(benchmark::State& state)
{
    const PatchMesh& patch = Patch();
    Ramp ramp;
    const float fDefaults[4] = {0, 0, 0, 0};
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patch.mesh, &patch.layer);
    sampler.SetResolution(kResolution);
    sampler.SetFunction(&ramp, fDefaults);
    for (auto _ : state) {
        sampler.InitializeGrids();
        benchmark::DoNotOptimize(sampler.GetBatchSamplePoints().data());
    }
    state.counters["samples"] = static_cast<double>(sampler.GetTriangleSampleCount());
}
BENCHMARK(BM_PatchBakeInitializeGrids)->Unit(benchmark::kMillisecond);

// Reference: the function once per texel centre of the same 1024 x 1024 grid,
// written as bytes; no triangles, no splatting.
void BM_TexelCentreReference(benchmark::State& state)
{
    Ramp ramp;
    const xgm::IFunctionUVToVec4& function = ramp;
    const int n = static_cast<int>(kResolution) + 2;
    std::vector<unsigned char> vTexture(static_cast<size_t>(n) * n * 4);
    for (auto _ : state) {
        for (int y = 0; y < n; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / kResolution;
            for (int x = 0; x < n; ++x) {
                const V4 value = function.Evaluate((static_cast<float>(x) + 0.5f) / kResolution, v);
                unsigned char* pOut = &vTexture[(static_cast<size_t>(y) * n + x) * 4];
                for (int k = 0; k < 4; ++k) {
                    pOut[k] = ToByte(value[k]);
                }
            }
        }
        benchmark::DoNotOptimize(vTexture.data());
    }
    state.counters["texels"] = static_cast<double>(n) * n;
}
BENCHMARK(BM_TexelCentreReference)->Unit(benchmark::kMillisecond);

}  // namespace
