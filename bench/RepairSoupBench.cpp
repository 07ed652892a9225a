// Tolerant reading and repair of triangle soups by quillfab_geom beside a CGAL
// Polygon Mesh Processing pipeline of the same jobs, in one run with
// interleaved repetitions.
//
//   ours: safe_read_mesh (weld and edge tolerances 1e-8 of the diagonal) and
//         repair_mesh(1e-6, 179, 1e-5, 0)
//   CGAL: read_polygon_soup, repair_polygon_soup, orient_polygon_soup,
//         polygon_soup_to_polygon_mesh, stitch_borders, triangulate_hole on
//         every border, orient_to_bound_a_volume and
//         experimental::autorefine_and_remove_self_intersections
//
// Inputs: binary STL soups (every facet on its own, corners rounded to
// float) of three bumpy spheres that pass through each other, of about 20k,
// 150k and 600k triangles, written once per run into the temporary folder:
// latitude-longitude spheres, whose poles grow sharper with size, and cube
// spheres, whose triangles keep one shape at every size (the series that
// shows how the cost grows with size alone; it goes on to 1.2M);
// and the models listed in FENNIC_REPAIR_BENCH_MODELS (paths separated by
// ':', any format both readers take, e.g. armadillo.off from libcgal-dev's
// data.tar.gz), read as they are. FENNIC_REPAIR_BENCH_REPS repetitions
// (default 3) alternate which pipeline goes first; the counters are the
// medians and their ratios (time_ratio of the processor time, steady on a
// loaded machine; wall_ratio of the wall clock; _lo and _hi the least and
// largest processor time, or processor-time ratio of one repetition). FENNIC_REPAIR_BENCH_CGAL_MAX (default 2000000)
// skips CGAL on inputs of more triangles; 1 skips it everywhere (0, like any
// value that is not positive, means the default).
//
// Each of our results is also written to standard error as one line
// (vertices, faces, volume, closed, manifold), for comparing builds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/IO/polygon_soup_io.h>
#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/stitch_borders.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BenchEnv.h"
#include "fab/io/mesh_io.h"
#include "fab/io/stl.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/repair.h"
#include "quill/TriMesh.h"

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using Vec3 = quill::Vector<double, 3>;
using Clock = std::chrono::steady_clock;

constexpr double kPi = 3.14159265358979323846;

double Milliseconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The bumpy sphere's point in the unit direction u.
Vec3 BumpyPoint(const Vec3& u)
{
    const double r = 1 + 0.05 * std::sin(5 * u[0] + 1) * std::sin(4 * u[1] + 2) * std::sin(3 * u[2] + 0.5);
    return r * u;
}

Vec3 BumpyPoint(double theta, double phi)
{
    return BumpyPoint(Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)));
}

// A latitude-longitude sphere of about 2 n^2 triangles as separate facets. Its
// pole triangles narrow as n grows (their width over their height is about
// 2 pi / n), so a larger sphere is also a harder one.
void AddSphere(std::vector<quillfab::triangle_t<3>>& soup, int n, const Vec3& centre, double scale)
{
    auto at = [&](int r, int s) {
        return centre + scale * BumpyPoint(kPi * r / n, r == 0 || r == n ? 0.0 : 2 * kPi * (s % n) / n);
    };
    for (int s = 0; s < n; ++s) {
        soup.push_back({at(0, 0), at(1, s), at(1, s + 1)});
        for (int r = 1; r + 1 < n; ++r) {
            soup.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            soup.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
        soup.push_back({at(n, 0), at(n - 1, s + 1), at(n - 1, s)});
    }
}

// A cube sphere of 12 n^2 triangles as separate facets: each face of the cube
// [-n, n]^3 gridded n by n, its points spread by the tangent (equal angles)
// and pushed out to the bumpy sphere. Its triangles keep their shape whatever
// n is, so sizes differ in size only. A point depends only on its lattice
// coordinates, so the faces meeting at a cube edge share its points bit for bit.
void AddCubeSphere(std::vector<quillfab::triangle_t<3>>& soup, int n, const Vec3& centre, double scale)
{
    auto at = [&](const int lattice[3]) {
        Vec3 d;
        for (int k = 0; k < 3; ++k) d[k] = std::tan(kPi / 4 * lattice[k] / n);
        return centre + scale * BumpyPoint(d / d.length());
    };
    for (int axis = 0; axis < 3; ++axis)
        for (const int side : {-1, 1}) {
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            auto corner = [&](int i, int j) {
                int lattice[3];
                lattice[axis] = side * n;
                lattice[a] = 2 * i - n;
                lattice[b] = 2 * j - n;
                return at(lattice);
            };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const Vec3 p00 = corner(i, j), p10 = corner(i + 1, j), p11 = corner(i + 1, j + 1),
                               p01 = corner(i, j + 1);
                    // Counter-clockwise seen from outside: a, b, axis is right-handed.
                    if (side > 0) {
                        soup.push_back({p00, p10, p11});
                        soup.push_back({p00, p11, p01});
                    } else {
                        soup.push_back({p00, p11, p10});
                        soup.push_back({p00, p01, p11});
                    }
                }
        }
}

struct ScratchFile
{
    std::string path;
    ~ScratchFile()
    {
        if (!path.empty()) std::remove(path.c_str());
    }
};

enum class Tessellation { LatitudeLongitude, CubeSphere };

// Three overlapping spheres of about `triangles` facets in all.
const std::string& SoupFile(size_t triangles, Tessellation tessellation)
{
    static ScratchFile files[2][4];
    static size_t sizes[2][4] = {};
    const int kind = static_cast<int>(tessellation);
    const int slot = triangles < 50000 ? 0 : triangles < 300000 ? 1 : triangles < 900000 ? 2 : 3;
    ScratchFile& file = files[kind][slot];
    if (sizes[kind][slot] == triangles && !file.path.empty()) return file.path;
    std::vector<quillfab::triangle_t<3>> soup;
    const Vec3 centres[3] = {Vec3(0, 0, 0), Vec3(1.1, 0.3, 0.1), Vec3(0.5, 1.0, -0.3)};
    const double scales[3] = {1.0, 0.9, 0.8};
    const double per_sphere = static_cast<double>(triangles) / 3;
    for (int i = 0; i < 3; ++i) {
        if (tessellation == Tessellation::LatitudeLongitude)
            AddSphere(soup, std::max(6, static_cast<int>(std::sqrt(per_sphere / 2))), centres[i], scales[i]);
        else
            AddCubeSphere(soup, std::max(2, static_cast<int>(std::lround(std::sqrt(per_sphere / 12)))), centres[i],
                          scales[i]);
    }
    file.path = "/tmp/fennic-repair-soup-bench-" + std::to_string(::getpid()) + "-" + std::to_string(kind) + "-" +
                std::to_string(triangles) + ".stl";
    quillfab::write_stl(file.path, soup, true);
    sizes[kind][slot] = triangles;
    return file.path;
}

std::vector<std::string> Models()
{
    std::vector<std::string> out;
    const char* list = std::getenv("FENNIC_REPAIR_BENCH_MODELS");
    if (list == nullptr) return out;
    std::stringstream in(list);
    std::string path;
    while (std::getline(in, path, ':'))
        if (!path.empty()) out.push_back(path);
    return out;
}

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

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

struct Outcome
{
    double ms = 0;   // wall clock
    double cpu = 0;  // processor time of the process
    size_t faces = 0;
    bool closed = false;
    bool failed = false;
};

Outcome RunOurs(const std::string& path, const std::string& name, bool report)
{
    Outcome out;
    std::ostringstream sink;
    std::streambuf* const saved = std::cout.rdbuf(sink.rdbuf());
    quill::TriMesh mesh;
    const double c0 = ProcessCpuMs();
    const auto t0 = Clock::now();
    try {
        quillfab::safe_read_mesh(mesh, path, 1e-8, 1e-8, false, true, OpenMesh::IO::Options());
        quillfab::repair_mesh(mesh, 1e-6, 179, 1e-5, 0);
    } catch (const std::exception& e) {
        std::cerr << "ours failed on " << name << ": " << e.what() << '\n';
        out.failed = true;
    }
    out.ms = Milliseconds(t0, Clock::now());
    out.cpu = ProcessCpuMs() - c0;
    std::cout.rdbuf(saved);
    mesh.garbage_collection();
    out.faces = mesh.n_faces();
    out.closed = !mesh.has_boundary();
    if (report && !out.failed) {
        char line[256];
        std::snprintf(line, sizeof line, "result %s: vertices %zu faces %zu volume %.17g closed %d manifold %d\n",
                      name.c_str(), mesh.n_vertices(), mesh.n_faces(), quillfab::measure_volume(mesh),
                      out.closed ? 1 : 0, Manifold(mesh) ? 1 : 0);
        std::cerr << line;
    }
    return out;
}

Outcome RunCgal(const std::string& path)
{
    Outcome out;
    const double c0 = ProcessCpuMs();
    const auto t0 = Clock::now();
    CgalMesh mesh;
    try {
        std::vector<Kernel::Point_3> points;
        std::vector<std::vector<std::size_t>> polygons;
        if (!CGAL::IO::read_polygon_soup(path, points, polygons)) throw std::runtime_error("read failed");
        PMP::repair_polygon_soup(points, polygons);
        PMP::orient_polygon_soup(points, polygons);
        PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
        PMP::stitch_borders(mesh);
        std::vector<CgalMesh::Halfedge_index> borders;
        PMP::extract_boundary_cycles(mesh, std::back_inserter(borders));
        for (auto h : borders) {
            std::vector<CgalMesh::Face_index> added;
            PMP::triangulate_hole(mesh, h, std::back_inserter(added));
        }
        if (CGAL::is_closed(mesh)) PMP::orient_to_bound_a_volume(mesh);
        if (!PMP::experimental::autorefine_and_remove_self_intersections(mesh)) out.failed = true;
    } catch (const std::exception& e) {
        std::cerr << "CGAL failed: " << e.what() << '\n';
        out.failed = true;
    }
    out.ms = Milliseconds(t0, Clock::now());
    out.cpu = ProcessCpuMs() - c0;
    out.faces = mesh.number_of_faces();
    out.closed = CGAL::is_closed(mesh);
    return out;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

size_t CountTriangles(const std::string& path)
{
    quill::TriMesh mesh;
    std::ostringstream sink;
    std::streambuf* const saved = std::cerr.rdbuf(sink.rdbuf());
    quillfab::read_mesh(mesh, path, OpenMesh::IO::Options());
    std::cerr.rdbuf(saved);
    return mesh.n_faces();
}

void SideBySide(benchmark::State& state, const std::string& path, const std::string& name, size_t triangles)
{
    const size_t reps = benchenv::EnvSize("FENNIC_REPAIR_BENCH_REPS", 3);
    const bool with_cgal = triangles <= benchenv::EnvSize("FENNIC_REPAIR_BENCH_CGAL_MAX", 2000000);
    std::vector<double> ours_ms, cgal_ms, ours_cpu, cgal_cpu;
    Outcome ours, cgal;
    for (auto _ : state) {
        for (size_t r = 0; r < reps; ++r) {
            if (r % 2 == 0 || !with_cgal) {
                ours = RunOurs(path, name, r == 0);
                if (with_cgal) cgal = RunCgal(path);
            } else {
                cgal = RunCgal(path);
                ours = RunOurs(path, name, false);
            }
            ours_ms.push_back(ours.ms);
            ours_cpu.push_back(ours.cpu);
            if (with_cgal) {
                cgal_ms.push_back(cgal.ms);
                cgal_cpu.push_back(cgal.cpu);
            }
        }
    }
    state.SetLabel(name);
    state.counters["input_triangles"] = double(triangles);
    state.counters["ours_ms"] = Median(ours_ms);
    state.counters["ours_cpu_ms"] = Median(ours_cpu);
    state.counters["ours_cpu_lo"] = *std::min_element(ours_cpu.begin(), ours_cpu.end());
    state.counters["ours_cpu_hi"] = *std::max_element(ours_cpu.begin(), ours_cpu.end());
    state.counters["ours_faces"] = double(ours.faces);
    state.counters["ours_closed"] = ours.closed ? 1 : 0;
    state.counters["ours_failed"] = ours.failed ? 1 : 0;
    if (with_cgal) {
        state.counters["cgal_ms"] = Median(cgal_ms);
        state.counters["cgal_cpu_ms"] = Median(cgal_cpu);
        state.counters["cgal_cpu_lo"] = *std::min_element(cgal_cpu.begin(), cgal_cpu.end());
        state.counters["cgal_cpu_hi"] = *std::max_element(cgal_cpu.begin(), cgal_cpu.end());
        state.counters["wall_ratio"] = Median(ours_ms) / Median(cgal_ms);
        state.counters["time_ratio"] = Median(ours_cpu) / Median(cgal_cpu);
        std::vector<double> ratios;
        for (size_t r = 0; r < ours_cpu.size(); ++r) ratios.push_back(ours_cpu[r] / cgal_cpu[r]);
        state.counters["time_ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["time_ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
        state.counters["cgal_faces"] = double(cgal.faces);
        state.counters["cgal_closed"] = cgal.closed ? 1 : 0;
        state.counters["cgal_failed"] = cgal.failed ? 1 : 0;
    }
}

void BM_RepairSoup(benchmark::State& state)
{
    const size_t triangles = static_cast<size_t>(state.range(0));
    const std::string& path = SoupFile(triangles, Tessellation::LatitudeLongitude);
    SideBySide(state, path, "spheres " + std::to_string(triangles), triangles);
}

void BM_RepairCubeSphereSoup(benchmark::State& state)
{
    const size_t triangles = static_cast<size_t>(state.range(0));
    const std::string& path = SoupFile(triangles, Tessellation::CubeSphere);
    SideBySide(state, path, "cube spheres " + std::to_string(triangles), triangles);
}

void BM_RepairModel(benchmark::State& state)
{
    const auto models = Models();
    const size_t i = static_cast<size_t>(state.range(0));
    if (i >= models.size()) {
        state.SkipWithError("no such model: list it in FENNIC_REPAIR_BENCH_MODELS");
        return;
    }
    const std::string name = models[i].substr(models[i].find_last_of('/') + 1);
    SideBySide(state, models[i], name, CountTriangles(models[i]));
}

}  // namespace

BENCHMARK(BM_RepairSoup)->Arg(20000)->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RepairCubeSphereSoup)->Arg(20000)->Arg(150000)->Arg(600000)->Arg(1200000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RepairModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
