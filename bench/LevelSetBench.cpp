// The sparse level set of quillfab_geom beside OpenVDB on the same work: the
// narrow-band distance field of a closed 200k-triangle torus at a grid
// spacing of diag / 300, an outward offset by four cells, and the extraction
// of the zero level as a mesh.
//
//   ours:    levelset_t (signed, default band of 1.001 cell diagonals),
//            offset(-d), extract_surface(0)
//   OpenVDB: meshToLevelSet (half-width 2 voxels, about our band),
//            LevelSetFilter::offset(-d), volumeToMesh at 0
//
// Reported per run: the time of each phase and the peak heap bytes (every
// operator new of the process counts while the run lasts; OpenVDB's threads
// run on oneTBB, as many as it takes (/0) or one (/1); our code on one
// thread), and the process CPU time of each phase (every thread counted),
// with our side's peak within each phase.
// FENNIC_LEVELSET_BENCH_TRIANGLES sets another triangle count,
// FENNIC_LEVELSET_BENCH_RESOLUTION another diag / h.
// BM_LevelSet_PeakSideBySide sets the whole run's peaks of the two side by
// side at 50k, 200k and 800k triangles on one grid spacing, with the bound
// our result mesh sets (see there).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <openvdb/openvdb.h>
#include <openvdb/tools/LevelSetFilter.h>
#include <openvdb/tools/MeshToVolume.h>
#include <openvdb/tools/VolumeToMesh.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "fab/io/mesh_io.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/TriMesh.h"

// ---- Heap accounting ------------------------------------------------------------------

#include "HeapCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
using V3 = quill::Vector<double, 3>;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of the whole process (every thread), in milliseconds: on a
// shared machine the wall clock of a pinned run also counts the time others
// held the core.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The shared input: a torus of about the requested number of triangles.
struct Input
{
    std::vector<V3> points;
    std::vector<std::array<int, 3>> triangles;
    double h = 0;
};

// A torus of about nTriangles triangles at the bench's grid spacing.
Input MakeInput(size_t nTriangles)
{
    Input in;
    const size_t nResolution = benchenv::EnvSize("FENNIC_LEVELSET_BENCH_RESOLUTION", 300);
    const int minor = std::max(3, static_cast<int>(std::sqrt(nTriangles / 5.0)));
    const int major = std::max(3, static_cast<int>(nTriangles / (2 * minor)));
    const double R = 10, r = 3;
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            const double u = 2 * M_PI * i / major, v = 2 * M_PI * j / minor;
            in.points.push_back(V3((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u),
                                   r * std::sin(v)));
        }
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            const int a = i * minor + j, b = ((i + 1) % major) * minor + j;
            const int c = ((i + 1) % major) * minor + (j + 1) % minor, d = i * minor + (j + 1) % minor;
            in.triangles.push_back({a, b, c});
            in.triangles.push_back({a, c, d});
        }
    const double diag = std::sqrt(2 * (2 * (R + r)) * (2 * (R + r)) + (2 * r) * (2 * r));
    in.h = diag / static_cast<double>(nResolution);
    return in;
}

const Input& TheInput()
{
    static const Input input = MakeInput(benchenv::EnvSize("FENNIC_LEVELSET_BENCH_TRIANGLES", 200000));
    return input;
}

struct Phases
{
    double build = 0, offset = 0, extract = 0;
    double build_cpu = 0, offset_cpu = 0, extract_cpu = 0;
    // Peak heap within each phase (our side only).
    size_t build_peak = 0, offset_peak = 0, extract_peak = 0;
    size_t peak = 0, cells = 0, faces = 0;
    // Bytes the extracted mesh holds (our side only).
    size_t result = 0;
    // A digest of the built band's cells and values (our side only).
    uint64_t cells_digest = 0;
};

// A digest (FNV-1a) of the band's cells and the bits of their values, in the
// grid's order: equal digests mean the same band cell for cell.
uint64_t CellsDigest(const quillfab::levelset_t& ls)
{
    uint64_t h = 1469598103934665603ull;
    const auto add = [&h](const void* data, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    for (const auto& entry : ls.grid) {
        const int cell[3] = {entry.first[0], entry.first[1], entry.first[2]};
        const double value = entry.second;
        add(cell, sizeof cell);
        add(&value, sizeof value);
    }
    return h;
}

void Report(benchmark::State& state, const Phases& p)
{
    state.counters["build_ms"] = p.build;
    state.counters["offset_ms"] = p.offset;
    state.counters["extract_ms"] = p.extract;
    state.counters["build_cpu_ms"] = p.build_cpu;
    state.counters["offset_cpu_ms"] = p.offset_cpu;
    state.counters["extract_cpu_ms"] = p.extract_cpu;
    if (p.build_peak != 0) {
        state.counters["build_peak_MB"] = double(p.build_peak) / (1 << 20);
        state.counters["offset_peak_MB"] = double(p.offset_peak) / (1 << 20);
        state.counters["extract_peak_MB"] = double(p.extract_peak) / (1 << 20);
        state.counters["result_MB"] = double(p.result) / (1 << 20);
    }
    state.counters["total_ms"] = p.build + p.offset + p.extract;
    state.counters["peak_MB"] = double(p.peak) / (1 << 20);
    state.counters["cells_or_voxels"] = double(p.cells);
    state.counters["faces"] = double(p.faces);
    if (p.cells_digest != 0) {
        // Counters are doubles: the digest's low 48 bits stay exact.
        state.counters["cells_digest"] = double(p.cells_digest & ((uint64_t(1) << 48) - 1));
    }
}

quill::TriMesh InputMesh(const Input& in)
{
    quill::TriMesh mesh;
    std::vector<OpenMesh::VertexHandle> v;
    for (const auto& p : in.points) v.push_back(mesh.add_vertex(quill::to_ovec(p)));
    for (const auto& t : in.triangles) mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
    return mesh;
}

// Our build, offset and extraction of the input mesh, each phase timed and
// its peak taken; the progress lines are swallowed.
Phases RunQuillfab(quill::TriMesh& mesh, const Input& in)
{
    std::ostringstream sink;
    std::streambuf* const saved = std::cout.rdbuf(sink.rdbuf());
    Phases p;
    const size_t start = g_nLiveBytes.load();
    g_nPeakBytes.store(start);
    {
        auto t0 = Clock::now();
        const double c0 = ProcessCpuMs();
        quillfab::levelset_t ls(mesh, in.h, true);
        auto t1 = Clock::now();
        const double c1 = ProcessCpuMs();
        p.build_peak = g_nPeakBytes.exchange(g_nLiveBytes.load()) - start;
        p.cells_digest = CellsDigest(ls);
        ls.offset(-4 * in.h, false);
        auto t2 = Clock::now();
        const double c2 = ProcessCpuMs();
        p.offset_peak = g_nPeakBytes.exchange(g_nLiveBytes.load()) - start;
        const size_t before_extraction = g_nLiveBytes.load();
        const auto surface = ls.extract_surface(0);
        auto t3 = Clock::now();
        const double c3 = ProcessCpuMs();
        p.extract_peak = g_nPeakBytes.load() - start;
        p.result = g_nLiveBytes.load() - before_extraction;
        p.build_cpu = c1 - c0;
        p.offset_cpu = c2 - c1;
        p.extract_cpu = c3 - c2;
        p.build = Milliseconds(t0, t1);
        p.offset = Milliseconds(t1, t2);
        p.extract = Milliseconds(t2, t3);
        p.cells = ls.grid.size();
        p.faces = surface->n_faces();
    }
    p.peak = std::max({g_nPeakBytes.load() - start, p.build_peak, p.offset_peak});
    std::cout.rdbuf(saved);
    return p;
}

// OpenVDB's meshToLevelSet, offset and volumeToMesh of the input on the
// threads it is given; with to_mesh its flat point, triangle and quad arrays
// then become the mesh type our extraction returns (a quill::TriMesh, quads
// as two triangles; the arrays are freed after), within the extraction's
// time and the peak.
Phases RunOpenVDB(const Input& in, bool to_mesh)
{
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    for (const auto& p : in.points) points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
    for (const auto& t : in.triangles) triangles.emplace_back(t[0], t[1], t[2]);
    Phases p;
    const size_t start = g_nLiveBytes.load();
    g_nPeakBytes.store(start);
    {
        auto t0 = Clock::now();
        const double c0 = ProcessCpuMs();
        const auto transform = openvdb::math::Transform::createLinearTransform(in.h);
        auto grid = openvdb::tools::meshToLevelSet<openvdb::FloatGrid>(*transform, points, triangles, 2.0f);
        auto t1 = Clock::now();
        const double c1 = ProcessCpuMs();
        openvdb::tools::LevelSetFilter<openvdb::FloatGrid> filter(*grid);
        filter.offset(static_cast<float>(-4 * in.h));
        auto t2 = Clock::now();
        const double c2 = ProcessCpuMs();
        std::vector<openvdb::Vec3s> out_points;
        std::vector<openvdb::Vec3I> out_triangles;
        std::vector<openvdb::Vec4I> out_quads;
        openvdb::tools::volumeToMesh(*grid, out_points, out_triangles, out_quads, 0.0);
        p.faces = out_triangles.size() + 2 * out_quads.size();
        quill::TriMesh mesh;
        if (to_mesh) {
            mesh.reserve(out_points.size(), out_points.size() + p.faces, p.faces);
            std::vector<OpenMesh::VertexHandle> v;
            v.reserve(out_points.size());
            for (const auto& q : out_points) v.push_back(mesh.add_vertex(quill::TriMesh::Point(q[0], q[1], q[2])));
            for (const auto& t : out_triangles) mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
            for (const auto& q : out_quads) {
                mesh.add_face(v[q[0]], v[q[1]], v[q[2]]);
                mesh.add_face(v[q[0]], v[q[2]], v[q[3]]);
            }
            std::vector<openvdb::Vec3s>().swap(out_points);
            std::vector<openvdb::Vec3I>().swap(out_triangles);
            std::vector<openvdb::Vec4I>().swap(out_quads);
        }
        auto t3 = Clock::now();
        const double c3 = ProcessCpuMs();
        p.build_cpu = c1 - c0;
        p.offset_cpu = c2 - c1;
        p.extract_cpu = c3 - c2;
        p.build = Milliseconds(t0, t1);
        p.offset = Milliseconds(t1, t2);
        p.extract = Milliseconds(t2, t3);
        p.cells = grid->activeVoxelCount();
    }
    p.peak = g_nPeakBytes.load() - start;
    return p;
}

void BM_LevelSet_Quillfab(benchmark::State& state)
{
    const Input& in = TheInput();
    quill::TriMesh mesh = InputMesh(in);
    for (auto _ : state) Report(state, RunQuillfab(mesh, in));
}

// Argument 1: OpenVDB on one thread; 0: on as many as oneTBB takes; 2: on
// one thread, ending in a quill::TriMesh (see RunOpenVDB).
void BM_LevelSet_OpenVDB(benchmark::State& state)
{
    openvdb::initialize();
    std::unique_ptr<tbb::global_control> one_thread;
    if (state.range(0) >= 1)
        one_thread = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
    const Input& in = TheInput();
    for (auto _ : state) Report(state, RunOpenVDB(in, state.range(0) == 2));
}

double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The whole run's peak of ours and of OpenVDB on one thread into its own
// arrays, side by side on the torus of range(0) triangles at the one grid
// spacing, interleaved over FENNIC_LEVELSET_BENCH_REPS repetitions (default
// 3, which goes first alternating); medians. ours_MB, vdb_MB and their
// peak_ratio; build_peak_MB, our build's own peak; result_MB, the bytes our
// result mesh holds, and bound_MB, OpenVDB's peak plus that result: our
// extraction's mesh, about twice OpenVDB's triangle count on one grid, is
// what our peak cannot go below, and within_bound is 1 when our peak is at
// most bound_MB;
// the processor times of the whole job and their ratio; the face counts and
// our cells' digest.
void BM_LevelSet_PeakSideBySide(benchmark::State& state)
{
    openvdb::initialize();
    const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
    const Input in = MakeInput(static_cast<size_t>(state.range(0)));
    quill::TriMesh mesh = InputMesh(in);
    const size_t reps = benchenv::EnvSize("FENNIC_LEVELSET_BENCH_REPS", 3);
    std::vector<double> ours_mb, vdb_mb, build_mb, result_mb, ours_cpu, vdb_cpu;
    Phases ours, vdb;
    for (auto _ : state) {
        for (size_t r = 0; r < reps; ++r) {
            if (r % 2 == 0) {
                ours = RunQuillfab(mesh, in);
                vdb = RunOpenVDB(in, false);
            } else {
                vdb = RunOpenVDB(in, false);
                ours = RunQuillfab(mesh, in);
            }
            ours_mb.push_back(double(ours.peak) / (1 << 20));
            vdb_mb.push_back(double(vdb.peak) / (1 << 20));
            build_mb.push_back(double(ours.build_peak) / (1 << 20));
            result_mb.push_back(double(ours.result) / (1 << 20));
            ours_cpu.push_back(ours.build_cpu + ours.offset_cpu + ours.extract_cpu);
            vdb_cpu.push_back(vdb.build_cpu + vdb.offset_cpu + vdb.extract_cpu);
        }
    }
    const double ours_peak = MedianOf(ours_mb), vdb_peak = MedianOf(vdb_mb), result = MedianOf(result_mb);
    state.counters["ours_MB"] = ours_peak;
    state.counters["vdb_MB"] = vdb_peak;
    state.counters["peak_ratio"] = ours_peak / vdb_peak;
    state.counters["build_peak_MB"] = MedianOf(build_mb);
    state.counters["result_MB"] = result;
    state.counters["bound_MB"] = vdb_peak + result;
    state.counters["within_bound"] = ours_peak <= vdb_peak + result ? 1.0 : 0.0;
    state.counters["ours_cpu_ms"] = MedianOf(ours_cpu);
    state.counters["vdb_cpu_ms"] = MedianOf(vdb_cpu);
    state.counters["time_ratio"] = MedianOf(ours_cpu) / MedianOf(vdb_cpu);
    state.counters["ours_faces"] = double(ours.faces);
    state.counters["vdb_faces"] = double(vdb.faces);
    state.counters["cells_digest"] = double(ours.cells_digest & ((uint64_t(1) << 48) - 1));
}

}  // namespace

BENCHMARK(BM_LevelSet_Quillfab)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LevelSet_OpenVDB)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LevelSet_PeakSideBySide)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

namespace {

// ---- Offsets of a sphere, a cube and a model, side by side -----------------------------
//
// Each case builds the signed level set of one closed mesh at one grid
// spacing h, offsets it by d and extracts the zero level (the hollowing and
// implicit-offset path); OpenVDB computes meshToVolume at the same voxel size
// with the band reaching past |d| on the side the level moves into and
// volumeToMesh at the matching iso value (-d: our positive d moves the level
// inward). OpenVDB runs on one thread, as ours does. Every repetition runs
// both, alternating which goes first; the counters are the medians over
// FENNIC_LEVELSET_BENCH_REPS repetitions (default 3) and their ratios:
// time_ratio of the processor time (steady on a loaded machine), wall_ratio
// of the wall clock, peak_ratio of the peak heap bytes.
//
// The model is the closed mesh in the file FENNIC_LEVELSET_BENCH_MODEL (any
// format OpenMesh reads; e.g. armadillo.off from libcgal-dev's data.tar.gz),
// at h = D/200 and D/100 (D its box diagonal) and d = +-D/50; without the
// variable those cases are skipped. Each of our results is also written to
// standard error as one line (vertices, faces, volume, closed, manifold and a
// digest of positions and faces in order), for comparing builds.

struct Shape
{
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Vec3I> triangles;
    double diagonal = 0;
};

void AddTriangle(Shape& s, const V3& a, const V3& b, const V3& c)
{
    const auto n = static_cast<openvdb::Index32>(s.points.size());
    for (const V3* p : {&a, &b, &c}) s.points.emplace_back(float((*p)[0]), float((*p)[1]), float((*p)[2]));
    s.triangles.emplace_back(n, n + 1, n + 2);
}

// Welds the corners of a triangle list that lie at one position.
void Weld(Shape& s)
{
    std::map<std::array<float, 3>, openvdb::Index32> ids;
    std::vector<openvdb::Vec3s> points;
    std::vector<openvdb::Index32> remap(s.points.size());
    for (size_t i = 0; i < s.points.size(); ++i) {
        const std::array<float, 3> key{s.points[i][0], s.points[i][1], s.points[i][2]};
        const auto found = ids.emplace(key, static_cast<openvdb::Index32>(points.size()));
        if (found.second) points.push_back(s.points[i]);
        remap[i] = found.first->second;
    }
    for (auto& t : s.triangles) t = openvdb::Vec3I(remap[t[0]], remap[t[1]], remap[t[2]]);
    s.points.swap(points);
}

void SetDiagonal(Shape& s)
{
    openvdb::Vec3s lo(1e30f), hi(-1e30f);
    for (const auto& p : s.points) {
        lo = openvdb::math::minComponent(lo, p);
        hi = openvdb::math::maxComponent(hi, p);
    }
    s.diagonal = s.points.empty() ? 0 : double((hi - lo).length());
}

// An icosahedron of radius 10 subdivided five times (20480 triangles).
const Shape& Sphere()
{
    static const Shape shape = [] {
        const double t = (1 + std::sqrt(5.0)) / 2;
        std::vector<V3> p = {V3(-1, t, 0), V3(1, t, 0), V3(-1, -t, 0), V3(1, -t, 0), V3(0, -1, t), V3(0, 1, t),
                             V3(0, -1, -t), V3(0, 1, -t), V3(t, 0, -1), V3(t, 0, 1), V3(-t, 0, -1), V3(-t, 0, 1)};
        std::vector<std::array<V3, 3>> faces;
        const int ico[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
        for (const auto& f : ico) faces.push_back({p[f[0]], p[f[1]], p[f[2]]});
        for (int level = 0; level < 5; ++level) {
            std::vector<std::array<V3, 3>> finer;
            for (const auto& f : faces) {
                const V3 ab = (f[0] + f[1]) / 2, bc = (f[1] + f[2]) / 2, ca = (f[2] + f[0]) / 2;
                finer.push_back({f[0], ab, ca});
                finer.push_back({f[1], bc, ab});
                finer.push_back({f[2], ca, bc});
                finer.push_back({ab, bc, ca});
            }
            faces.swap(finer);
        }
        Shape s;
        for (const auto& f : faces)
            AddTriangle(s, 10 * f[0] / f[0].length(), 10 * f[1] / f[1].length(), 10 * f[2] / f[2].length());
        Weld(s);
        SetDiagonal(s);
        return s;
    }();
    return shape;
}

// A cube of side 20, each side a 16 x 16 grid of squares (3072 triangles).
const Shape& Cube()
{
    static const Shape shape = [] {
        Shape s;
        const int n = 16;
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                auto corner = [&](int i, int j) {
                    V3 q(0.0, 0.0, 0.0);
                    q[axis] = side ? 10 : -10;
                    q[u] = -10 + 20.0 * i / n;
                    q[v] = -10 + 20.0 * j / n;
                    return q;
                };
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        const V3 a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
                        if (side) {
                            AddTriangle(s, a, b, c);
                            AddTriangle(s, a, c, d);
                        } else {
                            AddTriangle(s, a, c, b);
                            AddTriangle(s, a, d, c);
                        }
                    }
            }
        Weld(s);
        SetDiagonal(s);
        return s;
    }();
    return shape;
}

const Shape* Model()
{
    static const std::unique_ptr<Shape> shape = []() -> std::unique_ptr<Shape> {
        const char* path = std::getenv("FENNIC_LEVELSET_BENCH_MODEL");
        if (path == nullptr || *path == '\0') return nullptr;
        quill::TriMesh mesh;
        if (!quillfab::read_mesh(mesh, path, OpenMesh::IO::Options())) return nullptr;
        auto s = std::make_unique<Shape>();
        for (const auto v : mesh.vertices()) {
            const auto& p = mesh.point(v);
            s->points.emplace_back(float(p[0]), float(p[1]), float(p[2]));
        }
        for (const auto f : mesh.faces()) {
            const auto c = mesh.vertex_handles(f);
            s->triangles.emplace_back(c[0].idx(), c[1].idx(), c[2].idx());
        }
        SetDiagonal(*s);
        return s;
    }();
    return shape.get();
}

quill::TriMesh ToTriMesh(const Shape& s)
{
    quill::TriMesh mesh;
    std::vector<OpenMesh::VertexHandle> v;
    for (const auto& p : s.points) v.push_back(mesh.add_vertex(quill::TriMesh::Point(p[0], p[1], p[2])));
    for (const auto& t : s.triangles) mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
    return mesh;
}

// Whether every vertex has a single fan: the faces met by circulating around
// it are all the faces that name it.
bool Manifold(const quill::TriMesh& mesh)
{
    std::vector<int> named(mesh.n_vertices(), 0);
    for (const auto f : mesh.faces())
        for (const auto v : mesh.fv_range(f)) ++named[v.idx()];
    for (const auto v : mesh.vertices()) {
        int around = 0;
        for (const auto f : mesh.vf_range(v)) {
            (void)f;
            ++around;
        }
        if (around != named[v.idx()]) return false;
    }
    return true;
}

// A digest (FNV-1a) of the vertex positions and the faces' corner ids, in
// mesh order: equal digests mean the same mesh element by element.
uint64_t Digest(const quill::TriMesh& mesh)
{
    uint64_t h = 1469598103934665603ull;
    const auto add = [&h](const void* data, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    for (const auto v : mesh.vertices()) add(mesh.point(v).data(), 3 * sizeof(double));
    for (const auto f : mesh.faces())
        for (const auto v : mesh.fv_range(f)) {
            const int id = v.idx();
            add(&id, sizeof id);
        }
    return h;
}

struct Run
{
    double ms = 0;   // wall clock
    double cpu = 0;  // processor time of the whole process
    size_t peak = 0;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Run RunOurs(const quill::TriMesh& input, double h, double d, const std::string& name, bool report)
{
    quill::TriMesh mesh = input;
    std::ostringstream sink;
    std::streambuf* const saved = std::cout.rdbuf(sink.rdbuf());
    Run run;
    const size_t start = g_nLiveBytes.load();
    g_nPeakBytes.store(start);
    {
        const double c0 = ProcessCpuMs();
        const auto t0 = Clock::now();
        quillfab::levelset_t ls(mesh, h, true);
        ls.offset(d, false);
        const auto surface = ls.extract_surface(0);
        const auto t1 = Clock::now();
        run.cpu = ProcessCpuMs() - c0;
        run.ms = Milliseconds(t0, t1);
        run.peak = g_nPeakBytes.load() - start;
        if (report) {
            char line[256];
            std::snprintf(line, sizeof line, "result %s: vertices %zu faces %zu volume %.17g closed %d manifold %d digest %016llx\n",
                          name.c_str(), surface->n_vertices(), surface->n_faces(),
                          quillfab::measure_volume(*surface), surface->has_boundary() ? 0 : 1,
                          Manifold(*surface) ? 1 : 0, static_cast<unsigned long long>(Digest(*surface)));
            std::cerr << line;
        }
    }
    std::cout.rdbuf(saved);
    return run;
}

Run RunOpenVDB(const Shape& s, double h, double d, size_t& faces)
{
    Run run;
    const size_t start = g_nLiveBytes.load();
    g_nPeakBytes.store(start);
    {
        const double c0 = ProcessCpuMs();
        const auto t0 = Clock::now();
        const auto transform = openvdb::math::Transform::createLinearTransform(h);
        const float reach = static_cast<float>(std::fabs(d) / h) + 3.0f;
        const float exterior = d < 0 ? reach : 3.0f, interior = d > 0 ? reach : 3.0f;
        // The adapter's points are in index space, as meshToSignedDistanceField
        // makes them.
        std::vector<openvdb::Vec3s> index_points(s.points.size());
        for (size_t i = 0; i < s.points.size(); ++i)
            index_points[i] = openvdb::Vec3s(transform->worldToIndex(openvdb::Vec3d(s.points[i])));
        openvdb::tools::QuadAndTriangleDataAdapter<openvdb::Vec3s, openvdb::Vec3I> adapter(index_points, s.triangles);
        auto grid = openvdb::tools::meshToVolume<openvdb::FloatGrid>(adapter, *transform, exterior, interior);
        std::vector<openvdb::Vec3s> out_points;
        std::vector<openvdb::Vec3I> out_triangles;
        std::vector<openvdb::Vec4I> out_quads;
        openvdb::tools::volumeToMesh(*grid, out_points, out_triangles, out_quads, -d);
        const auto t1 = Clock::now();
        run.cpu = ProcessCpuMs() - c0;
        run.ms = Milliseconds(t0, t1);
        run.peak = g_nPeakBytes.load() - start;
        faces = out_triangles.size() + 2 * out_quads.size();
    }
    return run;
}

enum ShapeId { kSphere, kCube, kModel };

// Arguments: shape, spacing (for the sphere and the cube h in hundredths; for
// the model the divisor of D), sign of the offset.
void BM_Offset_SideBySide(benchmark::State& state)
{
    openvdb::initialize();
    tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
    const auto id = static_cast<ShapeId>(state.range(0));
    const Shape* shape = id == kSphere ? &Sphere() : id == kCube ? &Cube() : Model();
    if (shape == nullptr) {
        state.SkipWithError("no model: set FENNIC_LEVELSET_BENCH_MODEL");
        return;
    }
    const double h = id == kModel ? shape->diagonal / double(state.range(1)) : double(state.range(1)) / 100;
    const double d = double(state.range(2)) * (id == kModel ? shape->diagonal / 50 : 2.0);
    const std::string name = std::string(id == kSphere ? "sphere" : id == kCube ? "cube" : "model") + " h " +
                             std::to_string(h) + " d " + std::to_string(d);
    const quill::TriMesh input = ToTriMesh(*shape);
    const size_t reps = benchenv::EnvSize("FENNIC_LEVELSET_BENCH_REPS", 3);
    std::vector<double> ours_ms, vdb_ms, ours_cpu, vdb_cpu, ours_mb, vdb_mb;
    size_t vdb_faces = 0;
    for (auto _ : state) {
        for (size_t r = 0; r < reps; ++r) {
            Run ours, vdb;
            if (r % 2 == 0) {
                ours = RunOurs(input, h, d, name, r == 0);
                vdb = RunOpenVDB(*shape, h, d, vdb_faces);
            } else {
                vdb = RunOpenVDB(*shape, h, d, vdb_faces);
                ours = RunOurs(input, h, d, name, false);
            }
            ours_ms.push_back(ours.ms);
            vdb_ms.push_back(vdb.ms);
            ours_cpu.push_back(ours.cpu);
            vdb_cpu.push_back(vdb.cpu);
            ours_mb.push_back(double(ours.peak) / (1 << 20));
            vdb_mb.push_back(double(vdb.peak) / (1 << 20));
        }
    }
    state.SetLabel(name);
    state.counters["ours_ms"] = Median(ours_ms);
    state.counters["vdb_ms"] = Median(vdb_ms);
    state.counters["wall_ratio"] = Median(ours_ms) / Median(vdb_ms);
    state.counters["ours_cpu_ms"] = Median(ours_cpu);
    state.counters["vdb_cpu_ms"] = Median(vdb_cpu);
    state.counters["time_ratio"] = Median(ours_cpu) / Median(vdb_cpu);
    state.counters["ours_MB"] = Median(ours_mb);
    state.counters["vdb_MB"] = Median(vdb_mb);
    state.counters["peak_ratio"] = Median(ours_mb) / Median(vdb_mb);
    state.counters["vdb_faces"] = double(vdb_faces);
}

}  // namespace

BENCHMARK(BM_Offset_SideBySide)
    ->ArgNames({"shape", "h", "sign"})
    ->Args({kSphere, 35, 1})
    ->Args({kSphere, 35, -1})
    ->Args({kSphere, 17, 1})
    ->Args({kSphere, 17, -1})
    ->Args({kCube, 35, 1})
    ->Args({kCube, 35, -1})
    ->Args({kCube, 17, 1})
    ->Args({kCube, 17, -1})
    ->Args({kModel, 200, 1})
    ->Args({kModel, 200, -1})
    ->Args({kModel, 100, 1})
    ->Args({kModel, 100, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
