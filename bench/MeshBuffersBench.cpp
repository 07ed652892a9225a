// The mesh object renderer's vertex buffers on a large mesh: bringing them up
// to date after an edit that touched about 1 % of the triangles (only the
// octree cells meeting the edit's box are rebuilt), beside rebuilding every
// buffer, on the same mesh in one run. No GL context is needed: buffers are
// compiled only when drawn.
//
// MESH_BUFFERS_GRID (default 1000) sets the grid side: 2 x side^2 triangles.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchEnv.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using Wm4::Vector3f;

struct LargeMesh
{
    LargeMesh()
    {
        nSide = static_cast<int>(benchenv::EnvSize("MESH_BUFFERS_GRID", 1000));
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        for (int y = 0; y <= nSide; ++y) {
            for (int x = 0; x <= nSide; ++x) {
                mesh.AppendVertex(Vector3f(float(x), float(y), 0.5f * std::sin(0.05f * x) * std::cos(0.05f * y)));
            }
        }
        for (int y = 0; y < nSide; ++y) {
            for (int x = 0; x < nSide; ++x) {
                const unsigned a = y * (nSide + 1) + x, b = a + 1, c = a + nSide + 1, d = c + 1;
                mesh.AppendTriangle(a, b, d);
                mesh.AppendTriangle(a, d, c);
            }
        }
        pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(pSurface);
        pRenderer = std::make_unique<fc::MeshSORenderer>(pObject);
        pRenderer->UpdateBuffers();
    }

    // The settings the renderer reads are this run's, not the user's; made
    // first, removed last.
    benchenv::RunFolder folder{"fennic_mesh_buffers_bench"};
    int nSide = 0;
    std::shared_ptr<fc::MeshSO> pObject;
    std::unique_ptr<fc::MeshSORenderer> pRenderer;
};

LargeMesh& Mesh()
{
    static LargeMesh s_Mesh;
    return s_Mesh;
}

// Recolours the vertices of a square holding about 1 % of the triangles and
// reports its box as the object's accumulated bounds, as a brush does.
void EditOnePercent(LargeMesh& m, int nStep)
{
    const int nEdge = m.nSide / 10;
    const int x0 = (nStep * 37) % (m.nSide - nEdge), y0 = (nStep * 53) % (m.nSide - nEdge);
    xgm::VFTriangleMesh& mesh = *m.pObject->GetSurface()->GetMesh();
    const Wm4::Vector4f color(float(nStep % 10) / 10.0f, 0.5f, 0.5f, 1.0f);
    for (int y = y0; y <= y0 + nEdge; ++y) {
        for (int x = x0; x <= x0 + nEdge; ++x) {
            mesh.SetVertexColor(unsigned(y * (m.nSide + 1) + x), color);
        }
    }
    m.pObject->AccumulateBounds(
        Wm4::AxisAlignedBox3f(float(x0), float(x0 + nEdge), float(y0), float(y0 + nEdge), -1.0f, 1.0f));
}

void BM_UpdateAfterOnePercentEdit(benchmark::State& state)
{
    LargeMesh& m = Mesh();
    int nStep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EditOnePercent(m, ++nStep);
        state.ResumeTiming();
        m.pRenderer->UpdateBuffers();
    }
    state.counters["triangles"] = double(m.pObject->GetSurface()->GetMesh()->GetTriangleCount());
    state.counters["buffers"] = double(m.pRenderer->GetActiveBuffers().size());
}
BENCHMARK(BM_UpdateAfterOnePercentEdit)->Unit(benchmark::kMillisecond);

void BM_FullRebuild(benchmark::State& state)
{
    LargeMesh& m = Mesh();
    for (auto _ : state) {
        m.pRenderer->InvalidateBuffers(nullptr);
        m.pRenderer->UpdateBuffers();
    }
    state.counters["triangles"] = double(m.pObject->GetSurface()->GetMesh()->GetTriangleCount());
}
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
