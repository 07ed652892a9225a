// One measuring pick as the view makes it on every mouse move: the first
// point's ray hit, then the wall thickness behind it (MinInterior along the
// normal: nearest surface point and a second ray), on a 12-triangle CAD box,
// a coarse 64-segment cylinder and a 1M-triangle sphere; beside it CGAL's
// AABB tree answering the same first-hit rays on the sphere. A pick must cost
// in proportion to the octree depth, not to the triangle count.
//
// The sphere's size: FENNIC_BENCH_MEASURE_RINGS x FENNIC_BENCH_MEASURE_SEGMENTS
// (default 501 x 1000, 1M triangles). The trees are built before the timed loops.

#include <benchmark/benchmark.h>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AnalysisTools/MeasuringTool.h"
#include "BenchEnv.h"
#include "CgalMeshCopy.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh>;
using AABBTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;
using Wm4::Vector3f;

const float kPi = 3.14159265358979f;

void AddSphere(xgm::VFTriangleMesh& m, int nRings, int nSegments)
{
    const unsigned nTop = m.AppendVertex(Vector3f(0, 0, 1));
    std::vector<unsigned> ids;
    for (int r = 1; r < nRings; ++r) {
        const float th = kPi * r / nRings;
        for (int s = 0; s < nSegments; ++s) {
            const float ph = 2.0f * kPi * s / nSegments;
            ids.push_back(m.AppendVertex(Vector3f(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th))));
        }
    }
    const unsigned nBottom = m.AppendVertex(Vector3f(0, 0, -1));
    auto id = [&](int r, int s) { return ids[(r - 1) * nSegments + (s % nSegments)]; };
    for (int s = 0; s < nSegments; ++s) {
        m.AppendTriangle(nTop, id(1, s), id(1, s + 1));
        m.AppendTriangle(nBottom, id(nRings - 1, s + 1), id(nRings - 1, s));
    }
    for (int r = 1; r + 1 < nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            m.AppendTriangle(id(r, s), id(r + 1, s), id(r + 1, s + 1));
            m.AppendTriangle(id(r, s), id(r + 1, s + 1), id(r, s + 1));
        }
    }
}

void AddBox(xgm::VFTriangleMesh& m)
{
    unsigned v[8];
    for (int k = 0; k < 8; ++k) {
        v[k] = m.AppendVertex(Vector3f(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f));
    }
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        m.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        m.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

void AddCylinder(xgm::VFTriangleMesh& m, int nSegments)
{
    std::vector<unsigned> ids;
    for (int r = 0; r < 2; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            const float a = 2.0f * kPi * s / nSegments;
            ids.push_back(m.AppendVertex(Vector3f(std::cos(a), std::sin(a), r == 0 ? -1.0f : 1.0f)));
        }
    }
    auto id = [&](int r, int s) { return ids[r * nSegments + (s % nSegments)]; };
    for (int s = 0; s < nSegments; ++s) {
        m.AppendTriangle(id(0, s), id(0, s + 1), id(1, s + 1));
        m.AppendTriangle(id(0, s), id(1, s + 1), id(1, s));
    }
}

std::shared_ptr<fc::MeshSO> Object(int nKind)
{
    static std::shared_ptr<fc::MeshSO> objects[3];
    if (objects[nKind] == nullptr) {
        auto pSurface = std::make_shared<xgm::GSurface>();
        if (nKind == 0) {
            AddBox(*pSurface->GetMesh());
        } else if (nKind == 1) {
            AddCylinder(*pSurface->GetMesh(), 64);
        } else {
            AddSphere(*pSurface->GetMesh(), static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_MEASURE_RINGS", 501)),
                      static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_MEASURE_SEGMENTS", 1000)));
        }
        objects[nKind] = std::make_shared<fc::MeshSO>();
        objects[nKind]->SetSurface(pSurface);
        // The octree is built on the first query, before the timed loop.
        Vector3f vHit;
        unsigned tHit = 0;
        objects[nKind]->GetSurface()->GetOctree().FindRayIntersection(Vector3f(5, 0, 0), Vector3f(-1, 0, 0), vHit,
                                                                      tHit);
        objects[nKind]->GetSurface()->GetOctree().FindNearestPoint(Vector3f(0.5f, 0, 0), vHit, tHit);
    }
    return objects[nKind];
}

// Rays from a ring of eye points at distance 5 towards the centre, slightly off it.
Vector3f RayOrigin(int k) { return Vector3f(5.0f * std::cos(0.37f * k), 5.0f * std::sin(0.37f * k), 0.3f * std::sin(0.11f * k)); }

void BM_MeasuringPickAndWall(benchmark::State& state)
{
    const std::shared_ptr<fc::MeshSO> pObject = Object(static_cast<int>(state.range(0)));
    fc::MeasuringTool tool;
    tool.SetTargets({pObject});
    int k = 0;
    size_t nHits = 0;
    for (auto _ : state) {
        const Vector3f o = RayOrigin(k++);
        Vector3f d = Vector3f(0.05f, -0.03f, 0.02f) - o;
        d.Normalize();
        tool.SetAccumulate(true, true);
        tool.PickFirstPoint(o, d);
        const float fValue = tool.GetValue();
        nHits += fValue > 0.0f ? 1 : 0;
        benchmark::DoNotOptimize(fValue);
    }
    state.counters["triangles"] = static_cast<double>(pObject->GetSurface()->GetMesh()->GetTriangleCount());
    state.counters["hit_fraction"] = static_cast<double>(nHits) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_MeasuringPickAndWall)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_CgalFirstHitOnSphere(benchmark::State& state)
{
    static SurfaceMesh* pMesh = nullptr;
    static AABBTree* pTree = nullptr;
    if (pTree == nullptr) {
        pMesh = new SurfaceMesh;
        benchcgal::CopyToSurfaceMesh(*Object(2)->GetSurface()->GetMesh(), *pMesh);
        pTree = new AABBTree(faces(*pMesh).first, faces(*pMesh).second, *pMesh);
        pTree->accelerate_distance_queries();
        pTree->build();
        benchmark::DoNotOptimize(pTree->first_intersection(
            Kernel::Ray_3(Kernel::Point_3(5, 0, 0), Kernel::Point_3(0, 0, 0))));
    }
    int k = 0;
    for (auto _ : state) {
        const Vector3f o = RayOrigin(k++);
        const Kernel::Ray_3 ray(Kernel::Point_3(o[0], o[1], o[2]), Kernel::Point_3(0.05, -0.03, 0.02));
        auto hit = pTree->first_intersection(ray);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_CgalFirstHitOnSphere)->Unit(benchmark::kMicrosecond);

}  // namespace

