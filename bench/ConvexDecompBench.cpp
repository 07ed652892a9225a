// Activation of the convex decomposition tool on a 50 k-vertex mesh of 50
// face groups, beside CGAL doing the same geometric work on the same points:
// convex_hull_3 of each group's vertices and a Delaunay_triangulation_3 of the
// centres and the samples (each vertex moved 0.2 along its normal).
//
// Input: a bumpy latitude-longitude sphere of radius 10 with about 50 000
// vertices (FENNIC_CONVEX_BENCH_RINGS rings of 280 segments, 180 by
// default), its triangles grouped into 50 longitude wedges.
//
// Counters:
//   parts       face groups decomposed (ours)
//   cells_tris  triangles of all Voronoi cells (ours)
//   hull_faces  hull facets over all groups (CGAL)
//   tets        finite tetrahedra of the triangulation (CGAL)

#include <benchmark/benchmark.h>

#include <CGAL/Delaunay_triangulation_3.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/convex_hull_3.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "tools/ConvexDecomposition.h"

namespace {

using Wm4::Vector3f;

// Must be at least 2, since the poles connect to rings 1 and kRings - 1. With 180 there are 179
// rings between the poles, so 179 * 280 + 2 = 50122 vertices and 280 * (2 + 2 * 178) = 100240
// triangles.
const int kRings = int(benchenv::EnvSize("FENNIC_CONVEX_BENCH_RINGS", 180));
constexpr int kSegments = 280;
constexpr int kGroups = 50;

std::shared_ptr<fc::MeshSO> MakeGroupedSphere()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const double dPi = 3.14159265358979323846;
    const unsigned nSouth = mesh.AppendVertex(Vector3f(0, 0, -10));
    std::vector<unsigned> vIDs;
    // Starts at 1 and stops before kRings because the poles are single vertices of their own. A
    // ring at either end would collapse to 280 coincident points.
    for (int r = 1; r < kRings; ++r) {
        const double dPolar = dPi * r / kRings;
        for (int s = 0; s < kSegments; ++s) {
            const double dAround = 2.0 * dPi * s / kSegments;
            // The radius stays within 9.7 to 10.3. The sine term vanishes at both poles, so the
            // rings close in on the pole vertices at radius 10, and the whole number 7 makes the
            // bumps meet at the seam.
            const double dRadius = 10.0 + 0.3 * std::sin(5 * dPolar) * std::cos(7 * dAround);
            vIDs.push_back(mesh.AppendVertex(Vector3f(float(dRadius * std::sin(dPolar) * std::cos(dAround)),
                                                      float(dRadius * std::sin(dPolar) * std::sin(dAround)),
                                                      float(-dRadius * std::cos(dPolar)))));
        }
    }
    const unsigned nNorth = mesh.AppendVertex(Vector3f(0, 0, 10));
    // Rings count from 1 and the poles are not in vIDs. The segment wraps, so at(1, 280) is at(1,
    // 0) and the last wedge closes onto the first.
    auto at = [&](int r, int s) { return vIDs[size_t((r - 1) * kSegments + (s % kSegments))]; };
    // Integer division gives groups 1 to 50, each 5 or 6 segments wide: segments 0 to 5 fall in
    // group 1, segment 6 in group 2 (300 / 280 = 1) and segment 279 in group 50.
    auto group = [&](int s) { return unsigned(1 + s * kGroups / kSegments); };
    for (int s = 0; s < kSegments; ++s) {
        // Caps and quads are all wound counter-clockwise as seen from outside, so the surface is
        // closed and consistently oriented.
        mesh.AppendTriangleInGroup(nSouth, at(1, s + 1), at(1, s), group(s), 0);
        for (int r = 1; r + 1 < kRings; ++r) {
            mesh.AppendTriangleInGroup(at(r, s), at(r, s + 1), at(r + 1, s + 1), group(s), 0);
            mesh.AppendTriangleInGroup(at(r, s), at(r + 1, s + 1), at(r + 1, s), group(s), 0);
        }
        mesh.AppendTriangleInGroup(nNorth, at(kRings - 1, s), at(kRings - 1, s + 1), group(s), 0);
    }
    // Runs once all triangles are in; the CGAL benchmark reads these normals back to place its
    // samples.
    MeshUtils::EstimateNormals(mesh, 1, false);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Built on the first call and then shared, so both benchmarks work on the same mesh. Each calls it
// before its timed loop, which keeps the construction out of the measurement.
const std::shared_ptr<fc::MeshSO>& Sphere()
{
    static const std::shared_ptr<fc::MeshSO> s_pSphere = MakeGroupedSphere();
    return s_pSphere;
}

void BM_ConvexDecomposition(benchmark::State& state)
{
    fc::ConvexDecomposition decomposition;
    decomposition.SetObject(Sphere());
    size_t nCellTriangles = 0;
    for (auto _ : state) {
        decomposition.Compute();
        // Reset on each pass so the counter reports one run, not the sum of three.
        nCellTriangles = 0;
        for (const fc::ConvexDecompPart& part : decomposition.GetParts()) {
            nCellTriangles += part.pSurface->GetMesh()->GetTriangleCount();
        }
    }
    state.counters["parts"] = double(decomposition.GetParts().size());
    state.counters["cells_tris"] = double(nCellTriangles);
    state.counters["vertices"] = double(Sphere()->GetSurface()->GetMesh()->GetVertexCount());
}
BENCHMARK(BM_ConvexDecomposition)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CgalHullsAndDelaunay(benchmark::State& state)
{
    typedef CGAL::Exact_predicates_inexact_constructions_kernel K;
    typedef K::Point_3 Point;
    const xgm::VFTriangleMesh& mesh = *Sphere()->GetSurface()->GetMesh();
    // The same inputs as ours: the vertices of each group, the centres and the samples.
    std::vector<std::vector<Point>> vGroups(kGroups + 1);
    // One set of flags per group: a vertex on the border of two wedges enters both groups, but
    // each only once, and the poles enter all 50. Group ids start at 1, so slot 0 stays empty.
    std::vector<std::vector<bool>> vSeen(kGroups + 1, std::vector<bool>(mesh.GetMaxVertexID(), false));
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        const unsigned g = mesh.GetTriangleGroup(t);
        for (int k = 0; k < 3; ++k) {
            const unsigned v = mesh.GetTriangle(t)[k];
            if (!vSeen[g][v]) {
                vSeen[g][v] = true;
                Vector3f p;
                mesh.GetVertex(v, p);
                vGroups[g].emplace_back(p[0], p[1], p[2]);
            }
        }
    }
    std::vector<Point> vPoints;
    for (const std::vector<Point>& vGroup : vGroups) {
        if (vGroup.empty()) {
            continue;
        }
        // The centre is the plain mean of the group's distinct vertices, not weighted by area.
        double c[3] = {0, 0, 0};
        for (const Point& p : vGroup) {
            c[0] += p.x();
            c[1] += p.y();
            c[2] += p.z();
        }
        vPoints.emplace_back(c[0] / double(vGroup.size()), c[1] / double(vGroup.size()), c[2] / double(vGroup.size()));
    }
    // At the default size this adds 50122 samples to the 50 centres, 50172 points in all.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Vector3f p, n;
            mesh.GetVertex(v, p, &n);
            const Vector3f s = p + 0.2f * n;
            vPoints.emplace_back(s[0], s[1], s[2]);
        }
    }
    size_t nHullFaces = 0, nTets = 0;
    for (auto _ : state) {
        nHullFaces = 0;
        for (const std::vector<Point>& vGroup : vGroups) {
            // Fewer than four points cannot span a solid.
            if (vGroup.size() < 4) {
                continue;
            }
            CGAL::Surface_mesh<Point> hull;
            CGAL::convex_hull_3(vGroup.begin(), vGroup.end(), hull);
            nHullFaces += hull.number_of_faces();
        }
        // Built from scratch on each pass, so the time covers inserting every point as well as
        // freeing the triangulation.
        CGAL::Delaunay_triangulation_3<K> triangulation(vPoints.begin(), vPoints.end());
        nTets = triangulation.number_of_finite_cells();
    }
    state.counters["hull_faces"] = double(nHullFaces);
    state.counters["tets"] = double(nTets);
}
BENCHMARK(BM_CgalHullsAndDelaunay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
