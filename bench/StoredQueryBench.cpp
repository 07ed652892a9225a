// The remote scene and query commands on a dense scan: a sphere of about a
// million triangles (FENNIC_STORED_QUERY_BENCH_TRIANGLES sets another count)
// beside two coarse boxes. Ordering the objects by distance and casting a ray
// through the scene answer from the octrees, built once before the timing;
// the intersection query walks both octrees; the packed mesh write moves the
// whole mesh through the scene transform.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "WindowlessCommandsContext.h"
#include "BenchEnv.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "sg/StoredCommandsExecutor.h"

namespace {

using SC = fc::StoredCommands;

// A scene and nothing of a window.
using SceneOnlyContext = fc::test::WindowlessCommandsContext;

std::shared_ptr<fc::MeshSO> MeshObject(xgm::VFTriangleMesh* pMesh)
{
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

// 12 triangles, as a CAD export brings a box.
xgm::VFTriangleMesh* CoarseBox(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    for (int i = 0; i < 8; ++i) {
        pMesh->AppendVertex(Wm4::Vector3f((i & 1) ? vMax.X() : vMin.X(), (i & 2) ? vMax.Y() : vMin.Y(),
                                          (i & 4) ? vMax.Z() : vMin.Z()));
    }
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        pMesh->AppendTriangle(f[0], f[1], f[2]);
        pMesh->AppendTriangle(f[0], f[2], f[3]);
    }
    return pMesh;
}

struct Rig
{
    std::shared_ptr<fc::Scene> pScene = std::make_shared<fc::Scene>();
    SceneOnlyContext context{pScene};
    int nSphere = -1, nBox = -1;

    Rig()
    {
        const size_t nTriangles = benchenv::EnvSize("FENNIC_STORED_QUERY_BENCH_TRIANGLES", 1000000);
        const int nStacks = std::max(3, static_cast<int>(std::sqrt(double(nTriangles) / 4.0)));
        xgm::SphereGenerator sphere;
        sphere.m_nStacks = nStacks;
        sphere.m_nSlices = 2 * nStacks;
        auto* pMesh = new xgm::VFTriangleMesh();
        sphere.Generate(*pMesh);
        const auto pSphere = MeshObject(pMesh);
        pScene->AddSceneObject(pSphere, false);
        nSphere = pSphere->GetID();
        for (float x : {0.5f, 4.0f}) {
            const auto pObject = MeshObject(CoarseBox(Wm4::Vector3f(x - 0.25f, -0.25f, -0.25f),
                                                      Wm4::Vector3f(x + 0.25f, 0.25f, 0.25f)));
            pScene->AddSceneObject(pObject, false);
            nBox = pObject->GetID();
        }
        // The octrees are built by the first query; the benchmarks time the
        // queries on built trees.
        SC warm;
        warm.AppendSortObjectsByDistance({0, 0, 0});
        fc::StoredCommandsExecutor::ExecuteQueryCommand(warm, context, 0);
    }
};

Rig& TheRig()
{
    static Rig s_Rig;
    return s_Rig;
}

void Run(benchmark::State& state, SC& set)
{
    Rig& rig = TheRig();
    for (auto _ : state) {
        for (unsigned i = 0; i < set.Count(); ++i) {
            set.At(i).r.spatial.vFloatList.nCount = 0;
            fc::StoredCommandsExecutor::ExecuteQueryCommand(set, rig.context, i);
        }
        benchmark::DoNotOptimize(set.At(0).r.spatial.bOK);
    }
}

void BM_ObjectsByDistance(benchmark::State& state)
{
    SC set;
    set.AppendSortObjectsByDistance({3, 2, 1});
    Run(state, set);
}
BENCHMARK(BM_ObjectsByDistance)->Unit(benchmark::kMillisecond);

void BM_AllRayHits(benchmark::State& state)
{
    SC set;
    set.AppendFindAllRayHits({-5, 0.01f, 0.02f}, {1, 0, 0});
    Run(state, set);
}
BENCHMARK(BM_AllRayHits)->Unit(benchmark::kMillisecond);

void BM_IntersectingObjects(benchmark::State& state)
{
    SC set;
    set.AppendFindIntersectingObjects(TheRig().nSphere);
    Run(state, set);
}
BENCHMARK(BM_IntersectingObjects)->Unit(benchmark::kMillisecond);

void BM_WritePackedMesh(benchmark::State& state)
{
    QTemporaryDir folder;
    SC set;
    set.AppendWritePackedMeshFile(QDir(folder.path()).filePath(QStringLiteral("sphere.lmesh")).toStdString(),
                                  TheRig().nSphere);
    Rig& rig = TheRig();
    for (auto _ : state) {
        fc::StoredCommandsExecutor::ExecuteSceneCommand(set, rig.context, 0);
        benchmark::DoNotOptimize(set.At(0).r.scene.bOK);
    }
}
BENCHMARK(BM_WritePackedMesh)->Unit(benchmark::kMillisecond);

}  // namespace
