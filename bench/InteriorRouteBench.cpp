// The curve handle's interior route finder beside OpenVDB's meshToVolume of
// the same solid at the same voxel size: a closed torus of about 200k
// triangles (R 20 mm, r 8 mm).
//
//   ours:    xgm::InteriorRouteFinder::Initialize at resolution 128 (the
//            voxel size is the longest side / 128; ray-cast inside fill on
//            a dense grid with a 5-cell border), then one search half way
//            round the ring, between two points inside the tube
//   OpenVDB: tools::meshToVolume at that voxel size, 3 voxels outside and
//            the whole interior filled (on oneTBB)
//
// Reported per run: the time, the voxelisation and search times apart, the
// grid's cells and the route's points (ours), the active voxels (OpenVDB).
// FENNIC_ROUTE_BENCH_TRIANGLES sets another triangle count.

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/MeshToVolume.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "Operators/CurveHandle.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using Clock = std::chrono::steady_clock;
using V3 = Wm4::Vector3f;

// Times a voxel grid build plus a route search inside a torus, and OpenVDB's conversion of the
// same triangles to a distance volume. TheTorus builds the surface once for both benchmarks, and
// VoxelSize derives OpenVDB's spacing from that surface's bounds. Each loop measures itself with
// the steady clock and hands the seconds to SetIterationTime, which the manual-time registrations
// at the end depend on.
constexpr double kPi = 3.14159265358979323846;
// Used both for our grid and in VoxelSize, so a change here moves the two sides together.
constexpr int kResolution = 128;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

std::shared_ptr<xgm::GSurface> TheTorus()
{
    static std::shared_ptr<xgm::GSurface> pSurface = [] {
        auto p = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& mesh = *p->GetMesh();
        const size_t nTriangles = benchenv::EnvSize("FENNIC_ROUTE_BENCH_TRIANGLES", 200000);
        const double R = 20.0, r = 8.0;
        // With nRing = 2.5 * nTube the total 2 * nTube * nRing is 5 * nTube², hence the division
        // by 5. For 200000 this gives nTube = 200 and nRing = 500. The ratio matches R / r, which
        // keeps the quads nearly square, about 0.25 mm a side. The floor of 8 also keeps the next
        // line from dividing by zero.
        const unsigned nTube = std::max(8u, static_cast<unsigned>(std::lround(std::sqrt(nTriangles / 5.0))));
        const unsigned nRing = std::max(8u, static_cast<unsigned>(nTriangles / (2 * nTube)));
        for (unsigned i = 0; i < nRing; ++i) {
            for (unsigned j = 0; j < nTube; ++j) {
                const double u = 2.0 * kPi * i / nRing, v = 2.0 * kPi * j / nTube;
                mesh.AppendVertex(V3(static_cast<float>((R + r * std::cos(v)) * std::cos(u)),
                                     static_cast<float>((R + r * std::cos(v)) * std::sin(u)),
                                     static_cast<float>(r * std::sin(v))));
            }
        }
        // Wraps both indices so the last ring and the last tube step join the first, which closes
        // the surface. It relies on vertex ids following the append order above.
        auto Id = [&](unsigned i, unsigned j) { return (i % nRing) * nTube + (j % nTube); };
        for (unsigned i = 0; i < nRing; ++i) {
            for (unsigned j = 0; j < nTube; ++j) {
                mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
                mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
            }
        }
        // Queried during the one-time setup so that any first-use work of the octree stays out of
        // the timed loop.
        p->GetOctree().GetBounds();
        return p;
    }();
    return pSurface;
}

// The torus is 2 * (20 + 8) = 56 mm across, so the default mesh gives 56 / 128 = 0.4375 mm.
float VoxelSize()
{
    Wm4::AxisAlignedBox3f box;
    TheTorus()->GetMesh()->GetBounds(box);
    const float fSide = std::max({box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]});
    return fSide / static_cast<float>(kResolution);
}

void BM_InteriorRoute_Ours(benchmark::State& state)
{
    std::shared_ptr<xgm::GSurface> pTorus = TheTorus();
    size_t nCells = 0, nPoints = 0;
    double dVoxelMs = 0.0, dSearchMs = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        xgm::InteriorRouteFinder finder;
        finder.Initialize(pTorus, kResolution);
        const Clock::time_point t1 = Clock::now();
        std::vector<V3> vRoute;
        // Both ends lie near the tube's centre circle, and the straight line between them crosses
        // the hole, so the route has to follow the ring. The 0.5 offset makes the way through
        // positive y about 1 mm shorter, so the two directions do not tie.
        const bool bFound = finder.FindRoutePolyline(V3(20.0f, 0.0f, 0.0f), V3(-20.0f, 0.5f, 0.0f), vRoute);
        const Clock::time_point t2 = Clock::now();
        // Covers the finder's construction, the voxelisation and the search, but not the finder's
        // destruction at the end of the body.
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
        // Returning here leaves the counters below unset.
        if (!bFound) {
            state.SkipWithError("no route found");
            return;
        }
        nCells = finder.GetGrid().GetValues().size();
        nPoints = vRoute.size();
        dVoxelMs = Milliseconds(t0, t1);
        dSearchMs = Milliseconds(t1, t2);
    }
    state.counters["input_tris"] = static_cast<double>(pTorus->GetMesh()->GetTriangleCount());
    state.counters["voxel_size"] = VoxelSize();
    state.counters["cells"] = static_cast<double>(nCells);
    state.counters["route_points"] = static_cast<double>(nPoints);
    state.counters["voxelise_ms"] = dVoxelMs;
    state.counters["search_ms"] = dSearchMs;
}

void BM_InteriorRoute_OpenVDB(benchmark::State& state)
{
    openvdb::initialize();
    std::shared_ptr<xgm::GSurface> pTorus = TheTorus();
    const xgm::VFTriangleMesh& mesh = *pTorus->GetMesh();
    const float h = VoxelSize();
    std::vector<openvdb::Vec3s> vPoints;
    std::vector<openvdb::Vec3I> vTriangles;
    // Walks the whole id range so that a point's position in vPoints equals its vertex id; the
    // triangles below use those ids as indices.
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        const V3& p = mesh.GetVertexRef(vID);
        vPoints.emplace_back(p.X(), p.Y(), p.Z());
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        vTriangles.emplace_back(t[0], t[1], t[2]);
    }
    size_t nActive = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const auto transform = openvdb::math::Transform::createLinearTransform(h);
        std::vector<openvdb::Vec3s> vIndexPoints;
        vIndexPoints.reserve(vPoints.size());
        for (const auto& p : vPoints) {
            // The adapter expects points in index space, that is, in voxel units: at h = 0.4375 an
            // x of 28 becomes 64. The conversion is part of the timed work.
            vIndexPoints.push_back(transform->worldToIndex(p));
        }
        // The adapter refers to these two arrays without copying them, so both must outlive the
        // meshToVolume call.
        openvdb::tools::QuadAndTriangleDataAdapter<openvdb::Vec3s, openvdb::Vec3I> adapter(vIndexPoints, vTriangles);
        // Both band widths are in voxels; the largest float as the interior width makes the band
        // fill the whole solid.
        auto grid = openvdb::tools::meshToVolume<openvdb::FloatGrid>(adapter, *transform, 3.0f,
                                                                     std::numeric_limits<float>::max());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        // Counted after the time is taken, so the traversal is not measured.
        nActive = grid->activeVoxelCount();
    }
    state.counters["input_tris"] = static_cast<double>(mesh.GetTriangleCount());
    state.counters["voxel_size"] = h;
    state.counters["active_voxels"] = static_cast<double>(nActive);
}

}  // namespace

// One iteration only, so the time and the counters come from a single sample.
BENCHMARK(BM_InteriorRoute_Ours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_InteriorRoute_OpenVDB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
