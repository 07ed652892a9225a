// The strength colouring's spreading of section values over the vertices of
// a million-vertex sphere (what the strength tool and the print tool colour
// by: one nearest-triangle query per section point, then n one-ring passes
// with n = radius / average edge length), beside a plain compressed-sparse-
// row one-ring loop doing the same passes with the same update rule on the
// same mesh (the adjacency built once, outside the timed loop).
//
// The sphere is FENNIC_BENCH_STRENGTH_COLOUR_SLICES x ..._STACKS (default
// 1415 x 707, about a million vertices) of radius 50; the sections are eight
// rings around it. The "passes" counter is n.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace {

struct Input
{
    std::shared_ptr<xgm::GSurface> pSurface;
    xgm::GeometryBuffer loops;
    float fRadius = 0.0f;
    float fStep = 0.0f;
    // One-rings as compressed rows, in vertex id order.
    std::vector<unsigned> vStart, vNeighbours;
};

Input& TheInput()
{
    static Input* pInput = nullptr;
    if (pInput != nullptr) {
        return *pInput;
    }
    pInput = new Input();
    pInput->pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 50.0f;
    sphere.m_nSlices = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_STRENGTH_COLOUR_SLICES", 1415));
    sphere.m_nStacks = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_STRENGTH_COLOUR_STACKS", 707));
    xgm::VFTriangleMesh& mesh = *pInput->pSurface->GetMesh();
    sphere.Generate(mesh);
    float fMin = 0.0f, fMax = 0.0f;
    mesh.GetEdgeLengthStats(fMin, fMax, pInput->fStep);
    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    const Wm4::Vector3f d(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
    pInput->fRadius = 0.05f * d.Length();
    for (int k = 0; k < 8; ++k) {
        xgm::GeometryBuffer::Polyline loop;
        loop.Color = Wm4::Vector4f(0.1f * float(k), 0.0f, 0.0f, 1.0f);
        const float y = -40.0f + 10.0f * float(k);
        const float r = std::sqrt(50.0f * 50.0f - y * y);
        for (int i = 0; i < 200; ++i) {
            const float a = 6.2831853f * float(i) / 200.0f;
            loop.vPoints.emplace_back(r * std::cos(a), y, r * std::sin(a));
        }
        pInput->loops.m_LineLoops.push_back(loop);
    }
    pInput->pSurface->GetOctree();  // built before the timed loops
    Wm4::Vector3f vNearest;
    unsigned tID = 0;
    pInput->pSurface->GetOctree().FindNearestPoint(Wm4::Vector3f(0, 0, 0), vNearest, tID);
    const unsigned nBound = mesh.GetMaxVertexID();
    pInput->vStart.assign(nBound + 1, 0);
    for (unsigned u = 0; u < nBound; ++u) {
        if (mesh.IsVertex(u)) {
            xgm::IMesh::VtxNbrIterator it;
            it.vID = u;
            mesh.BeginVtxEdges(it);
            for (unsigned t = mesh.GetNextVtxNeighbour(it); t != xgm::IMesh::InvalidID;
                 t = mesh.GetNextVtxNeighbour(it)) {
                pInput->vNeighbours.push_back(t);
            }
        }
        pInput->vStart[u + 1] = unsigned(pInput->vNeighbours.size());
    }
    return *pInput;
}

void BM_StrengthColourSpread(benchmark::State& state)
{
    Input& in = TheInput();
    std::vector<Wm4::Vector3f> perVertex;
    for (auto _ : state) {
        xgm::MeshStrengthAnalysis::SpreadLoopValues(in.loops, *in.pSurface, perVertex, in.fRadius, in.fStep);
        benchmark::DoNotOptimize(perVertex.data());
    }
    state.counters["passes"] = double(std::max(1, int(in.fRadius / in.fStep)));
    state.counters["vertices"] = double(in.pSurface->GetMesh()->GetVertexCount());
}
BENCHMARK(BM_StrengthColourSpread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The passes alone, over the compressed rows, from the same start values.
void BM_PlainCsrOneRingDiffusion(benchmark::State& state)
{
    Input& in = TheInput();
    const xgm::VFTriangleMesh& mesh = *in.pSurface->GetMesh();
    const unsigned nBound = mesh.GetMaxVertexID();
    std::vector<Wm4::Vector3f> positions(nBound);
    for (unsigned v = 0; v < nBound; ++v) {
        if (mesh.IsVertex(v)) {
            mesh.GetVertex(v, positions[v]);
        }
    }
    const int nPasses = std::max(1, int(in.fRadius / in.fStep));
    std::vector<float> V(nBound), W(nBound), D(nBound);
    for (auto _ : state) {
        std::fill(V.begin(), V.end(), 0.0f);
        std::fill(W.begin(), W.end(), 1.0f);
        std::fill(D.begin(), D.end(), FLT_MAX);
        D[0] = 0.0f;
        for (int pass = 0; pass < nPasses; ++pass) {
            for (unsigned u = 0; u < nBound; ++u) {
                const float su = std::sqrt(D[u]);
                for (unsigned k = in.vStart[u]; k < in.vStart[u + 1]; ++k) {
                    const unsigned c = in.vNeighbours[k];
                    const float reach = su + (positions[c] - positions[u]).Length();
                    D[c] = std::min(D[c], reach * reach);
                    V[c] += 0.1f * V[u];
                    W[c] += 0.1f;
                }
            }
            for (unsigned u = 0; u < nBound; ++u) {
                V[u] /= W[u];
                W[u] = 1.0f;
            }
        }
        benchmark::DoNotOptimize(V.data());
    }
    state.counters["passes"] = double(nPasses);
}
BENCHMARK(BM_PlainCsrOneRingDiffusion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
