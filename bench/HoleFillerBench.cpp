// The hole filler (fill types COILS and RotInvCoord) side by side with CGAL's
// Polygon_mesh_processing::triangulate_refine_and_fair_hole, on the same hole
// of the same input, in one run.
//
// Input: a bumpy latitude-longitude sphere with 500 vertices per row; the cap
// above row 8 is the region to fill, so its loop has 500 vertices
// (FENNIC_HOLE_FILL_BENCH_LOOP changes the count). The filler gets the cap's
// triangles as its cut region and makes the fill (cut, generators, loop
// pairing, parameterisation and shaping, the twist search included); CGAL
// gets the sphere without the cap and fills its one border. Building the
// meshes is not timed.
//
// The "ByLoop" runs take the loop size from their argument (125 to 2,000
// vertices) for the growth of the COILS fill's time beside CGAL's.
//
// The fills differ in density: at CGAL's default density control (sqrt 2)
// its fill has about four times the COILS fill's triangles. The "Matched"
// CGAL runs first fill the same hole with COILS (untimed) and then search
// CGAL's density_control_factor (bisection, untimed) for the fill whose
// triangle count comes nearest the COILS fill's, and time that one: the same
// job at the same fill density. matched_factor is the factor found.
//
// Both sides run on one thread: the time is the thread's processor time
// (CLOCK_THREAD_CPUTIME_ID), steady on a shared machine; wall_ms gives the
// wall clock beside it.
//
// Counters:
//   fill_vertices  vertices of the fill (for CGAL: the loop's plus the added ones)
//   fill_faces     triangles of the fill
//   min_angle      smallest corner angle of a fill triangle, degrees

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "BenchEnv.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/HoleFiller.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of the calling thread, in seconds.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Sets the iteration's time to the thread's processor time since c0 and
// reports the wall clock since t0 beside it.
void SetCpuTime(benchmark::State& state, double c0, Clock::time_point t0)
{
    state.SetIterationTime(ThreadCpuSeconds() - c0);
    state.counters["wall_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRings = 60;
constexpr int kCapRows = 8;

struct Input
{
    int segments = 0;
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> capTriangles;  // indices into triangles
};

double BumpyRadius(double x, double y, double z)
{
    return 1 + 0.06 * std::sin(5 * x + 1) * std::sin(4 * y + 2) * std::sin(3 * z + 0.5);
}

// Vertex 0 is the north pole, 1 the south pole; row r (1 .. kRings-1) holds
// segments vertices from 2 + (r-1) segments.
Input MakeInput(int nSegments)
{
    Input in;
    in.segments = nSegments;
    const int S = in.segments;
    auto add = [&](double theta, double phi) {
        const double x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi), z = std::cos(theta);
        const double r = BumpyRadius(x, y, z);
        in.points.push_back({r * x, r * y, r * z});
    };
    add(0, 0);
    add(kPi, 0);
    for (int r = 1; r < kRings; ++r) {
        for (int s = 0; s < S; ++s)
            add(kPi * r / kRings, 2 * kPi * s / S);
    }
    auto v = [&](int r, int s) { return 2 + (r - 1) * S + ((s % S) + S) % S; };
    for (int s = 0; s < S; ++s) {
        in.capTriangles.push_back(int(in.triangles.size()));
        in.triangles.push_back({0, v(1, s), v(1, s + 1)});
    }
    for (int r = 1; r + 1 < kRings; ++r) {
        for (int s = 0; s < S; ++s) {
            if (r < kCapRows) {
                in.capTriangles.push_back(int(in.triangles.size()));
                in.capTriangles.push_back(int(in.triangles.size()) + 1);
            }
            in.triangles.push_back({v(r, s), v(r + 1, s), v(r + 1, s + 1)});
            in.triangles.push_back({v(r, s), v(r + 1, s + 1), v(r, s + 1)});
        }
    }
    for (int s = 0; s < S; ++s)
        in.triangles.push_back({1, v(kRings - 1, s + 1), v(kRings - 1, s)});
    return in;
}

// nSegments 0: the size the environment gives (500 by default).
const Input& TheInput(int nSegments = 0)
{
    static std::map<int, Input> inputs;
    if (nSegments <= 0)
        nSegments = int(benchenv::EnvSize("FENNIC_HOLE_FILL_BENCH_LOOP", 500));
    auto it = inputs.find(nSegments);
    if (it == inputs.end())
        it = inputs.emplace(nSegments, MakeInput(nSegments)).first;
    return it->second;
}

template <class P>
double MinCornerAngle(const P& a, const P& b, const P& c)
{
    const P p[3] = {a, b, c};
    double fMin = 180.0;
    for (int k = 0; k < 3; ++k) {
        double u[3], w[3];
        for (int j = 0; j < 3; ++j) {
            u[j] = double(p[(k + 1) % 3][j]) - double(p[k][j]);
            w[j] = double(p[(k + 2) % 3][j]) - double(p[k][j]);
        }
        const double d = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
        const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        if (lu > 0 && lw > 0)
            fMin = std::min(fMin, std::acos(std::max(-1.0, std::min(1.0, d / (lu * lw)))) * 180.0 / kPi);
    }
    return fMin;
}

void RunHoleFiller(benchmark::State& state, const Input& input, xgm::HoleFiller::HoleFillType eType)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (const auto& p : input.points)
        mesh.AppendVertex(Wm4::Vector3f(float(p[0]), float(p[1]), float(p[2])));
    for (const auto& t : input.triangles)
        mesh.AppendTriangle(unsigned(t[0]), unsigned(t[1]), unsigned(t[2]));
    MeshUtils::EstimateNormals(mesh, 1, false);
    const std::set<unsigned> cap(input.capTriangles.begin(), input.capTriangles.end());

    for (auto _ : state) {
        xgm::HoleFiller filler;
        filler.SetFillType(eType);
        filler.SetSurface(&surface);
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuSeconds();
        const bool bDone = filler.SetCutRegion(cap) && filler.IsValid();
        SetCpuTime(state, c0, t0);
        if (!bDone) {
            state.SkipWithError("the fill failed");
            break;
        }
        const xgm::VFTriangleMesh& fill = filler.GetFillMesh();
        double fMinAngle = 180.0;
        for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
            Wm4::Vector3f p[3];
            fill.GetTriVertices(*it, p);
            fMinAngle = std::min(fMinAngle, MinCornerAngle(p[0], p[1], p[2]));
        }
        state.counters["fill_vertices"] = double(fill.GetVertexCount());
        state.counters["fill_faces"] = double(fill.GetTriangleCount());
        state.counters["min_angle"] = fMinAngle;
    }
}

// state.range(0): the fill type (0 COILS, 1 RotInvCoord).
void BM_HoleFiller(benchmark::State& state)
{
    RunHoleFiller(state, TheInput(), static_cast<xgm::HoleFiller::HoleFillType>(state.range(0)));
}

// state.range(0): the loop size; COILS.
void BM_HoleFillerCOILSByLoop(benchmark::State& state)
{
    RunHoleFiller(state, TheInput(int(state.range(0))), xgm::HoleFiller::COILS);
}

// The input without its cap, as CGAL's mesh (the cap's own vertices are left
// isolated; they take no part).
void MakeCgalMesh(const Input& input, SurfaceMesh& mesh)
{
    std::vector<bool> inCap(input.triangles.size(), false);
    for (int t : input.capTriangles)
        inCap[size_t(t)] = true;
    for (const auto& p : input.points)
        mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
    for (size_t i = 0; i < input.triangles.size(); ++i) {
        if (inCap[i])
            continue;
        const auto& t = input.triangles[i];
        mesh.add_face(SurfaceMesh::Vertex_index(t[0]), SurfaceMesh::Vertex_index(t[1]),
                      SurfaceMesh::Vertex_index(t[2]));
    }
}

// CGAL's fill of the one border at the density control factor.
void CgalFill(SurfaceMesh& mesh, double fDensity, std::vector<SurfaceMesh::Face_index>& faces,
              std::vector<SurfaceMesh::Vertex_index>& vertices)
{
    SurfaceMesh::Halfedge_index border;
    for (SurfaceMesh::Halfedge_index h : mesh.halfedges()) {
        if (mesh.is_border(h)) {
            border = h;
            break;
        }
    }
    CGAL::Polygon_mesh_processing::triangulate_refine_and_fair_hole(
        mesh, border, std::back_inserter(faces), std::back_inserter(vertices),
        CGAL::parameters::density_control_factor(fDensity));
}

size_t CgalFillFaces(const Input& input, double fDensity)
{
    SurfaceMesh mesh;
    MakeCgalMesh(input, mesh);
    std::vector<SurfaceMesh::Face_index> faces;
    std::vector<SurfaceMesh::Vertex_index> vertices;
    CgalFill(mesh, fDensity, faces, vertices);
    return faces.size();
}

size_t CoilsFillFaces(const Input& input)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (const auto& p : input.points)
        mesh.AppendVertex(Wm4::Vector3f(float(p[0]), float(p[1]), float(p[2])));
    for (const auto& t : input.triangles)
        mesh.AppendTriangle(unsigned(t[0]), unsigned(t[1]), unsigned(t[2]));
    MeshUtils::EstimateNormals(mesh, 1, false);
    xgm::HoleFiller filler;
    filler.SetFillType(xgm::HoleFiller::COILS);
    filler.SetSurface(&surface);
    const std::set<unsigned> cap(input.capTriangles.begin(), input.capTriangles.end());
    if (!filler.SetCutRegion(cap) || !filler.IsValid())
        return 0;
    return filler.GetFillMesh().GetTriangleCount();
}

// The density control factor whose CGAL fill comes nearest the COILS fill's
// triangle count: bisection on the factor (the count grows with it).
double MatchedDensity(const Input& input)
{
    const size_t nTarget = CoilsFillFaces(input);
    const double fDefault = std::sqrt(2.0);
    if (nTarget == 0)
        return fDefault;
    double lo = 0.05, hi = 4.0;
    double fBest = fDefault;
    size_t nBestOff = SIZE_MAX;
    for (int i = 0; i < 14; ++i) {
        const double mid = 0.5 * (lo + hi);
        const size_t n = CgalFillFaces(input, mid);
        const size_t nOff = n > nTarget ? n - nTarget : nTarget - n;
        if (nOff < nBestOff) {
            nBestOff = nOff;
            fBest = mid;
        }
        if (n < nTarget)
            lo = mid;
        else
            hi = mid;
    }
    return fBest;
}

void RunCgal(benchmark::State& state, const Input& input, double fDensity)
{
    for (auto _ : state) {
        SurfaceMesh mesh;
        MakeCgalMesh(input, mesh);
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuSeconds();
        std::vector<SurfaceMesh::Face_index> faces;
        std::vector<SurfaceMesh::Vertex_index> vertices;
        CgalFill(mesh, fDensity, faces, vertices);
        SetCpuTime(state, c0, t0);

        double fMinAngle = 180.0;
        for (SurfaceMesh::Face_index f : faces) {
            std::vector<Kernel::Point_3> p;
            for (SurfaceMesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
                p.push_back(mesh.point(v));
            fMinAngle = std::min(fMinAngle, MinCornerAngle(p[0], p[1], p[2]));
        }
        state.counters["fill_vertices"] = double(vertices.size() + size_t(input.segments));
        state.counters["fill_faces"] = double(faces.size());
        state.counters["min_angle"] = fMinAngle;
        state.counters["density_factor"] = fDensity;
    }
}

void BM_CgalTriangulateRefineAndFairHole(benchmark::State& state) { RunCgal(state, TheInput(), std::sqrt(2.0)); }

// state.range(0): the loop size.
void BM_CgalByLoop(benchmark::State& state) { RunCgal(state, TheInput(int(state.range(0))), std::sqrt(2.0)); }

// At the density of the COILS fill of the same hole.
void BM_CgalMatched(benchmark::State& state)
{
    const Input& input = TheInput();
    RunCgal(state, input, MatchedDensity(input));
}

// state.range(0): the loop size; at the density of the COILS fill.
void BM_CgalByLoopMatched(benchmark::State& state)
{
    const Input& input = TheInput(int(state.range(0)));
    RunCgal(state, input, MatchedDensity(input));
}

}  // namespace

BENCHMARK(BM_HoleFiller)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CgalTriangulateRefineAndFairHole)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_HoleFillerCOILSByLoop)
    ->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CgalByLoop)
    ->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CgalMatched)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_CgalByLoopMatched)
    ->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
