// The face decomposition's update pass for one brush step on a sphere of
// about 1 M triangles: the vertices under a stamp of radius 0.15 move along
// their normals, their triangles are filed again, and the buffers meeting
// the step's box are rebuilt under the stroke's smaller limit, as the mesh
// renderer does for a stroke's frame (4000 triangles a buffer, 500 in the
// touched cells). The stamps walk across the sphere's front, pushing it
// out on one pass of their 32 places and back in on the next, and every run
// (each argument, each repetition) starts from the sphere as it was made: so
// every run times the same input however many steps it takes and whatever
// ran before it in the program. (Before, the front was pushed out step after
// step across the runs: a run's step took the longer the more steps had run
// before it, /1 3.4 ms alone and 5-7 ms after other runs.)
//
// DECOMPOSITION_BENCH_TRIANGLES (default 1000000) sets the size. The
// argument is 0 for buffers rebuilt whole, 1 for buffers whose changed
// records are rewritten in place (as the mesh renderer has them), 2 for
// that with the shared buffer filled afresh every step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"
#include "spatial/OctreeFaceDecomposition.h"

namespace {

using Wm4::Vector3f;

void MakeSphere(xgm::VFTriangleMesh& mesh, size_t nTriangles)
{
    const unsigned nRings = static_cast<unsigned>(std::sqrt(static_cast<double>(nTriangles) / 4.0));
    const unsigned nSegments = 2 * nRings;
    std::vector<unsigned> vIDs;
    for (unsigned i = 0; i <= nRings; ++i) {
        const float fPhi = static_cast<float>(M_PI) * i / nRings;
        for (unsigned j = 0; j < nSegments; ++j) {
            const float fTheta = 2.0f * static_cast<float>(M_PI) * j / nSegments;
            vIDs.push_back(mesh.AppendVertex(
                Vector3f(std::sin(fPhi) * std::cos(fTheta), std::sin(fPhi) * std::sin(fTheta), std::cos(fPhi))));
        }
    }
    for (unsigned i = 0; i < nRings; ++i) {
        for (unsigned j = 0; j < nSegments; ++j) {
            const unsigned a = vIDs[i * nSegments + j], b = vIDs[i * nSegments + (j + 1) % nSegments];
            const unsigned c = vIDs[(i + 1) * nSegments + j], d = vIDs[(i + 1) * nSegments + (j + 1) % nSegments];
            mesh.AppendTriangle(a, c, b);
            mesh.AppendTriangle(b, c, d);
        }
    }
}

// The vertices of the first active buffer (the shared one).
struct SharedBufferSize : xgm::IProcessBufferCallback
{
    explicit SharedBufferSize(xgm::OctreeFaceDecomposition& decomp) { decomp.ProcessActiveBuffers(*this); }
    void ProcessBuffer(xgm::IVertex3Buffer* pBuffer) override
    {
        if (!bSeen) {
            nVertices = pBuffer->GetVertexCount();
            bSeen = true;
        }
    }
    bool bSeen = false;
    uint32_t nVertices = 0;
};

void BM_DecompositionStrokeStep(benchmark::State& state)
{
    static xgm::VFTriangleMesh mesh;
    static xgm::IMeshOctree octree;
    static std::vector<Vector3f> vMade;
    if (vMade.empty()) {
        MakeSphere(mesh, benchenv::EnvSize("DECOMPOSITION_BENCH_TRIANGLES", 1000000));
        octree.SetMesh(&mesh);
        octree.SetMaxDepthFromTriangleCount(mesh.GetTriangleCount());
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            Vector3f p;
            mesh.GetVertex(v, p);
            vMade.push_back(p);
        }
    }
    // The sphere as it was made, filed afresh.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        mesh.SetVertex(v, vMade[v]);
    }
    octree.Rebuild();
    xgm::OctreeFaceDecomposition decomp;
    decomp.Initialize(&mesh, &octree);
    decomp.SetMaxTrianglesPerBuffer(4000);
    decomp.SetRewriteInPlace(state.range(0) != 0);
    decomp.SetKeepSharedBuffer(state.range(0) != 2);
    decomp.ValidateBuffers();
    std::vector<unsigned> vVertices;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        vVertices.push_back(v);
    }
    int nStep = 0;
    size_t nMoved = 0;
    double fBuilt = 0.0;
    double fRewritten = 0.0;
    double fTrianglesRewritten = 0.0;
    double fShared = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const float fAngle = -0.6f + 0.04f * static_cast<float>(nStep % 32);
        // Out on one pass of the stamp's places, back in on the next.
        const float fPush = (nStep++ / 32) % 2 == 0 ? 0.0005f : -0.0005f;
        const Vector3f vCentre(std::cos(fAngle), std::sin(fAngle), 0.1f);
        Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        std::vector<unsigned> vTris;
        std::vector<unsigned> vRing;
        for (unsigned v : vVertices) {
            Vector3f p;
            mesh.GetVertex(v, p);
            const float fDist = (p - vCentre).Length();
            if (fDist < 0.15f) {
                const Vector3f q = p * (1.0f + fPush * (1.0f - fDist / 0.15f));
                mesh.SetVertex(v, q);
                for (int k = 0; k < 3; ++k) {
                    box.Min[k] = std::min(box.Min[k], std::min(p[k], q[k]));
                    box.Max[k] = std::max(box.Max[k], std::max(p[k], q[k]));
                }
                // (The call empties its list: each vertex's ring is added.)
                mesh.GetVertexTriangles(v, vRing, false);
                vTris.insert(vTris.end(), vRing.begin(), vRing.end());
                ++nMoved;
            }
        }
        std::sort(vTris.begin(), vTris.end());
        vTris.erase(std::unique(vTris.begin(), vTris.end()), vTris.end());
        octree.InsertTriangles(vTris);
        for (unsigned t : vTris) {
            Vector3f vTri[3];
            mesh.GetTriVertices(t, vTri);
            for (const Vector3f& p : vTri) {
                for (int k = 0; k < 3; ++k) {
                    box.Min[k] = std::min(box.Min[k], p[k]);
                    box.Max[k] = std::max(box.Max[k], p[k]);
                }
            }
        }
        state.ResumeTiming();
        decomp.UpdateBuffers(box, 500);
        fBuilt += decomp.GetLastBuffersMade();
        fRewritten += decomp.GetLastBuffersRewritten();
        fTrianglesRewritten += decomp.GetLastTrianglesRewritten();
        SharedBufferSize shared(decomp);
        fShared += shared.nVertices;
    }
    const double fSteps = static_cast<double>(nStep);
    state.counters["region_vertices"] = static_cast<double>(nMoved) / fSteps;
    state.counters["buffers_built"] = fBuilt / fSteps;
    state.counters["buffers_rewritten"] = fRewritten / fSteps;
    state.counters["triangles_rewritten"] = fTrianglesRewritten / fSteps;
    // The shared buffer's vertices (the first active buffer's).
    state.counters["shared_vertices"] = fShared / fSteps;
}
BENCHMARK(BM_DecompositionStrokeStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
