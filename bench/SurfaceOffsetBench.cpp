// The Offset tool's operator beside an OpenVDB level-set offset of the same
// surface: a closed torus of about 50k triangles (R 20 mm, r 8 mm), taken
// whole as one region, moved outwards by five of its mean edge lengths L.
//
//   ours:    xgm::SurfaceOffset, separate copy, the tool's defaults (density
//            0.5, so the copy is remeshed at about L), from region set-up to
//            the solved copy; nearest points on the tool manager's threaded
//            job manager (one worker per core, as in the program)
//   OpenVDB: meshToLevelSet at voxel size L and L / 2 (half-width 3 voxels),
//            LevelSetFilter::offset by -5 L, volumeToMesh at 0 (on oneTBB)
//
// Reported per run: the time, the result's triangles, and its accuracy: every
// result vertex's distance to the input surface (octree nearest point) against
// the asked 5 L, as the mean and largest absolute error, both over L.
// FENNIC_OFFSET_BENCH_TRIANGLES sets another triangle count.

#include <benchmark/benchmark.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetFilter.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "BenchEnv.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Operators/SurfaceOffset.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "spatial/IMeshOctree.h"

namespace {

using Clock = std::chrono::steady_clock;
using V3 = Wm4::Vector3f;

constexpr double kPi = 3.14159265358979323846;
constexpr float kOffsetInEdges = 5.0f;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The torus, its octree (for the accuracy measure) and its mean edge length.
struct Input
{
    xgm::GSurface surface;
    float fMeanEdge = 0.0f;
};

Input& TheInput()
{
    static Input* pInput = [] {
        auto* in = new Input;
        xgm::VFTriangleMesh& mesh = *in->surface.GetMesh();
        const size_t nTriangles = benchenv::EnvSize("FENNIC_OFFSET_BENCH_TRIANGLES", 50000);
        const double R = 20.0, r = 8.0;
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
        auto Id = [&](unsigned i, unsigned j) { return (i % nRing) * nTube + (j % nTube); };
        for (unsigned i = 0; i < nRing; ++i) {
            for (unsigned j = 0; j < nTube; ++j) {
                mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
                mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
            }
        }
        MeshUtils::EstimateNormals(mesh, 1, false);
        float fMin = 0.0f, fMax = 0.0f;
        MeshUtils::GetEdgeLengthStatistics(mesh, fMin, fMax, in->fMeanEdge);
        in->surface.GetOctree().GetBounds();
        return in;
    }();
    return *pInput;
}

// Distances of the points to the input surface against the asked offset.
void ReportAccuracy(benchmark::State& state, const std::vector<V3>& vPoints, size_t nTriangles)
{
    Input& in = TheInput();
    const double fAsked = kOffsetInEdges * in.fMeanEdge;
    xgm::IMeshOctree& octree = in.surface.GetOctree();
    double fSum = 0.0, fMax = 0.0;
    for (const V3& p : vPoints) {
        V3 q;
        unsigned tID = xgm::IMesh::InvalidID;
        if (octree.FindNearestPoint(p, q, tID)) {
            const double fError = std::fabs((p - q).Length() - fAsked);
            fSum += fError;
            fMax = std::max(fMax, fError);
        }
    }
    state.counters["input_tris"] = static_cast<double>(in.surface.GetMesh()->GetTriangleCount());
    state.counters["L"] = in.fMeanEdge;
    state.counters["tris"] = static_cast<double>(nTriangles);
    state.counters["mean_err_per_L"] = vPoints.empty() ? 0.0 : fSum / vPoints.size() / in.fMeanEdge;
    state.counters["max_err_per_L"] = fMax / in.fMeanEdge;
}

void BM_Offset_SurfaceOffset(benchmark::State& state)
{
    Input& in = TheInput();
    std::set<unsigned> sRegion;
    for (auto it = in.surface.GetMesh()->TrianglesBegin(); it != in.surface.GetMesh()->TrianglesEnd(); ++it) {
        sRegion.insert(*it);
    }
    fc::ToolManParallelJobManager2 jobs(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    std::vector<V3> vPoints;
    size_t nTriangles = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        xgm::SurfaceOffset op;
        op.SetParallelJobManager(&jobs);
        op.Initialize(&in.surface);
        bool bDone = op.SetEditTriangles(sRegion);
        if (bDone) {
            op.InitializeParameters();
            op.SetOffset(kOffsetInEdges * in.fMeanEdge);
            bDone = op.Validate(false);
        }
        state.SetIterationTime(Seconds(t0, Clock::now()));
        if (!bDone) {
            state.SkipWithError("the offset failed");
            return;
        }
        const xgm::VFTriangleMesh& copy = op.GetOffsetROIs()[0].offsetMesh;
        vPoints.clear();
        for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
            vPoints.push_back(copy.GetVertexRef(*it));
        }
        nTriangles = copy.GetTriangleCount();
    }
    ReportAccuracy(state, vPoints, nTriangles);
}

// state.range(0): voxels per mean edge length.
void BM_Offset_OpenVDB(benchmark::State& state)
{
    openvdb::initialize();
    Input& in = TheInput();
    const xgm::VFTriangleMesh& mesh = *in.surface.GetMesh();
    std::vector<openvdb::Vec3s> vInPoints(mesh.GetMaxVertexID());
    std::vector<openvdb::Vec3I> vInTriangles;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const V3& p = mesh.GetVertexRef(*it);
        vInPoints[*it] = openvdb::Vec3s(p.X(), p.Y(), p.Z());
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        vInTriangles.emplace_back(t[0], t[1], t[2]);
    }
    const double h = in.fMeanEdge / static_cast<double>(state.range(0));
    std::vector<V3> vPoints;
    size_t nTriangles = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const auto transform = openvdb::math::Transform::createLinearTransform(h);
        auto grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, vInPoints, vInTriangles, 3.0f);
        openvdb::tools::LevelSetFilter<openvdb::FloatGrid> filter(*grid);
        filter.offset(-kOffsetInEdges * in.fMeanEdge);
        std::vector<openvdb::Vec3s> vOutPoints;
        std::vector<openvdb::Vec3I> vOutTriangles;
        std::vector<openvdb::Vec4I> vOutQuads;
        openvdb::tools::volumeToMesh(*grid, vOutPoints, vOutTriangles, vOutQuads, 0.0);
        state.SetIterationTime(Seconds(t0, Clock::now()));
        vPoints.clear();
        for (const openvdb::Vec3s& p : vOutPoints) {
            vPoints.emplace_back(p.x(), p.y(), p.z());
        }
        nTriangles = vOutTriangles.size() + 2 * vOutQuads.size();
    }
    ReportAccuracy(state, vPoints, nTriangles);
}

}  // namespace

BENCHMARK(BM_Offset_SurfaceOffset)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Offset_OpenVDB)->Arg(1)->Arg(2)->ArgName("voxels_per_L")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
