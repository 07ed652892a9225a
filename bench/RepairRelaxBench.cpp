// The repair pipeline and relaxation remeshing of quillfab_geom side by side
// with CGAL's Polygon Mesh Processing on the same inputs, in one run.
//
// Repair input: two bumpy latitude-longitude spheres that pass through each
// other, one with scan-like holes, one turned inside out, about 200k
// triangles in all (FENNIC_REPAIR_BENCH_TRIANGLES). Ours: repair_mesh(1e-6,
// 179, 1e-5, 0). CGAL: the chain of the same jobs, stitch_borders,
// triangulate_hole on every border and orient_to_bound_a_volume, ended by
// experimental::autorefine_and_remove_self_intersections, so that both leave
// no crossing (BM_Repair_Cgal/1 runs experimental::remove_self_intersections
// before it, as the chain once ended, which alone leaves crossings).
//
// Relax input: one bumpy sphere of about 100k triangles
// (FENNIC_RELAX_BENCH_TRIANGLES). Ours: relax towards its mean edge length,
// 10 iterations (feature angle 30, collapse ratio 0.8, split ratio 4/3,
// projected). CGAL: isotropic_remeshing at the same length, 10 iterations.
//
// Every iteration works on a fresh copy of the input (the copy is not timed).
//
// Counters:
//   faces        triangles of the result
//   min_angle    the smallest corner angle of the result, in degrees
//   closed       1 when the result has no border edge
//   intersects   1 when the result still crosses itself (repair only; ours:
//                the first-only edge-face search, CGAL: does_self_intersect)
//   volume       the volume the result encloses (repair only; the two read
//                the inside-out shell differently: ours takes it as carving
//                the other, CGAL's orientation turns it outward)
//   done         1 when CGAL's self-intersection removal reports success
//   heap_mb      heap in use after the run minus before it (the result's size)
//   peak_rss_mb  the process's peak resident size so far (monotone over the run)

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/border.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/remesh.h>
#include <CGAL/Polygon_mesh_processing/repair_self_intersections.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/stitch_borders.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "BenchEnv.h"
#include "fab/intersections/edge_face_search.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/relax.h"
#include "fab/mesh/repair.h"
#include "quill/TriMesh.h"

namespace {

namespace PMP = CGAL::Polygon_mesh_processing;
using Vec3 = quill::Vector<double, 3>;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using VH = OpenMesh::VertexHandle;

constexpr double kPi = 3.14159265358979323846;

Vec3 BumpyPoint(double theta, double phi)
{
    const Vec3 u(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    const double r = 1 + 0.05 * std::sin(5 * u[0] + 1) * std::sin(4 * u[1] + 2) * std::sin(3 * u[2] + 0.5);
    return r * u;
}

// A closed sphere of about 2 n^2 triangles around the centre.
void AddSphere(quill::TriMesh& mesh, int n, const Vec3& centre, double scale)
{
    const VH north = mesh.add_vertex(quill::to_ovec(centre + scale * BumpyPoint(0, 0)));
    const VH south = mesh.add_vertex(quill::to_ovec(centre + scale * BumpyPoint(kPi, 0)));
    std::vector<std::vector<VH>> row(n - 1);
    for (int r = 1; r < n; ++r)
        for (int s = 0; s < n; ++s)
            row[r - 1].push_back(
                mesh.add_vertex(quill::to_ovec(centre + scale * BumpyPoint(kPi * r / n, 2 * kPi * s / n))));
    for (int s = 0; s < n; ++s) {
        const int t = (s + 1) % n;
        mesh.add_face(north, row[0][s], row[0][t]);
        for (int r = 0; r + 1 < n - 1; ++r) {
            mesh.add_face(row[r][s], row[r + 1][s], row[r + 1][t]);
            mesh.add_face(row[r][s], row[r + 1][t], row[r][t]);
        }
        mesh.add_face(south, row[n - 2][t], row[n - 2][s]);
    }
}

CgalMesh ToCgal(const quill::TriMesh& mesh)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> vertices;
    vertices.reserve(mesh.n_vertices());
    for (auto v : mesh.vertices()) {
        const auto& p = mesh.point(v);
        vertices.push_back(out.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
    }
    for (auto f : mesh.faces()) {
        const auto c = mesh.vertex_handles(f);
        out.add_face(vertices[c[0].idx()], vertices[c[1].idx()], vertices[c[2].idx()]);
    }
    return out;
}

double Angle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 u = b - a, v = c - a;
    const double lengths = u.length() * v.length();
    if (!(lengths > 0)) return 0;
    return std::acos(std::max(-1.0, std::min(1.0, u.dot(v) / lengths))) * 180 / kPi;
}

double MinAngle(const std::vector<std::array<Vec3, 3>>& triangles)
{
    double smallest = 180;
    for (const auto& t : triangles)
        smallest = std::min({smallest, Angle(t[0], t[1], t[2]), Angle(t[1], t[2], t[0]), Angle(t[2], t[0], t[1])});
    return smallest;
}

std::vector<std::array<Vec3, 3>> Triangles(const quill::TriMesh& mesh)
{
    std::vector<std::array<Vec3, 3>> out;
    for (auto f : mesh.faces()) {
        const auto c = mesh.vertex_handles(f);
        out.push_back({quill::to_vector(mesh.point(c[0])), quill::to_vector(mesh.point(c[1])),
                       quill::to_vector(mesh.point(c[2]))});
    }
    return out;
}

std::vector<std::array<Vec3, 3>> Triangles(const CgalMesh& mesh)
{
    std::vector<std::array<Vec3, 3>> out;
    for (auto f : mesh.faces()) {
        std::array<Vec3, 3> t;
        int i = 0;
        for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
            const auto& p = mesh.point(v);
            if (i < 3) t[i] = Vec3(p.x(), p.y(), p.z());
            ++i;
        }
        out.push_back(t);
    }
    return out;
}

double HeapMb() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

void Report(benchmark::State& state, const std::vector<std::array<Vec3, 3>>& triangles, bool closed, double heap)
{
    state.counters["faces"] = static_cast<double>(triangles.size());
    state.counters["min_angle"] = MinAngle(triangles);
    state.counters["closed"] = closed ? 1 : 0;
    state.counters["heap_mb"] = heap;
    state.counters["peak_rss_mb"] = PeakRssMb();
}

// == Inputs ====================================================================

const quill::TriMesh& DefectiveMesh()
{
    static const std::unique_ptr<quill::TriMesh> mesh = [] {
        auto m = std::make_unique<quill::TriMesh>();
        const size_t triangles = benchenv::EnvSize("FENNIC_REPAIR_BENCH_TRIANGLES", 200000);
        const int n = std::max(6, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 4)));
        AddSphere(*m, n, Vec3(0, 0, 0), 1.0);
        // Scan-like holes: patches around a few seeds.
        std::mt19937 random(7);
        for (int i = 0; i < 5; ++i) {
            const Vec3 centre = quill::to_vector(m->point(VH(static_cast<int>(random() % m->n_vertices()))));
            for (auto f : m->faces()) {
                const auto c = m->vertex_handles(f);
                if ((quill::to_vector(m->point(c[0])) - centre).length() < 0.08) m->delete_face(f, true);
            }
        }
        m->garbage_collection();
        quill::TriMesh other;
        AddSphere(other, n, Vec3(0.9, 0.3, 0.2), 0.8);
        quillfab::flip_mesh(other);
        m->add_mesh(other);
        return m;
    }();
    return *mesh;
}

const quill::TriMesh& RelaxInput()
{
    static const std::unique_ptr<quill::TriMesh> mesh = [] {
        auto m = std::make_unique<quill::TriMesh>();
        const size_t triangles = benchenv::EnvSize("FENNIC_RELAX_BENCH_TRIANGLES", 100000);
        AddSphere(*m, std::max(6, static_cast<int>(std::sqrt(static_cast<double>(triangles) / 2))), Vec3(), 1.0);
        return m;
    }();
    return *mesh;
}

// == Repair ====================================================================

void BM_Repair_Ours(benchmark::State& state)
{
    quill::TriMesh mesh;
    double heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mesh = DefectiveMesh();
        const double before = HeapMb();
        state.ResumeTiming();
        std::ostringstream log;
        auto* old = std::cout.rdbuf(log.rdbuf());
        try {
            quillfab::repair_mesh(mesh, 1e-6, 179, 1e-5, 0);
        } catch (const std::exception& e) {
            std::cout.rdbuf(old);
            state.SkipWithError(e.what());
            return;
        }
        std::cout.rdbuf(old);
        heap = HeapMb() - before;
    }
    Report(state, Triangles(mesh), !mesh.has_boundary(), heap);
    state.counters["intersects"] = quillfab::find_edge_face_intersections(mesh, true).empty() ? 0 : 1;
    state.counters["volume"] = quillfab::measure_volume(mesh);
}

// CGAL's chain ends in its self-intersection removal that leaves no crossing
// (autorefine_and_remove_self_intersections, which refines the crossing
// surfaces and keeps the outer one); with range(0) 1 its local
// remove_self_intersections runs before it, as the chain had it.
void BM_Repair_Cgal(benchmark::State& state)
{
    CgalMesh mesh;
    double heap = 0;
    bool done = true;
    for (auto _ : state) {
        state.PauseTiming();
        mesh = ToCgal(DefectiveMesh());
        const double before = HeapMb();
        state.ResumeTiming();
        PMP::stitch_borders(mesh);
        std::vector<CgalMesh::Halfedge_index> borders;
        PMP::extract_boundary_cycles(mesh, std::back_inserter(borders));
        for (auto h : borders) {
            std::vector<CgalMesh::Face_index> added;
            PMP::triangulate_hole(mesh, h, std::back_inserter(added));
        }
        PMP::orient_to_bound_a_volume(mesh);
        if (state.range(0) == 1) PMP::experimental::remove_self_intersections(mesh);
        done = PMP::experimental::autorefine_and_remove_self_intersections(mesh);
        heap = HeapMb() - before;
    }
    Report(state, Triangles(mesh), CGAL::is_closed(mesh), heap);
    state.counters["intersects"] = PMP::does_self_intersect(mesh) ? 1 : 0;
    state.counters["done"] = done ? 1 : 0;
    state.counters["volume"] = CGAL::is_closed(mesh) ? PMP::volume(mesh) : 0.0;
}

// == Relaxation ================================================================

void BM_Relax_Ours(benchmark::State& state)
{
    quill::TriMesh mesh;
    double heap = 0;
    const double length = RelaxInput().mean_edge_length();
    for (auto _ : state) {
        state.PauseTiming();
        mesh = RelaxInput();
        const double before = HeapMb();
        state.ResumeTiming();
        quillfab::relax(mesh, length, 30, 1.0, false, 10, true, true, -1, 1, 1e-6, false, 0.8, 4.0 / 3.0, 10, true,
                        false);
        heap = HeapMb() - before;
    }
    Report(state, Triangles(mesh), !mesh.has_boundary(), heap);
}

void BM_Relax_Cgal(benchmark::State& state)
{
    CgalMesh mesh;
    double heap = 0;
    const double length = RelaxInput().mean_edge_length();
    for (auto _ : state) {
        state.PauseTiming();
        mesh = ToCgal(RelaxInput());
        const double before = HeapMb();
        state.ResumeTiming();
        PMP::isotropic_remeshing(faces(mesh), length, mesh, CGAL::parameters::number_of_iterations(10));
        mesh.collect_garbage();
        heap = HeapMb() - before;
    }
    Report(state, Triangles(mesh), CGAL::is_closed(mesh), heap);
}

BENCHMARK(BM_Relax_Ours)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Relax_Cgal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Repair_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Repair_Cgal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

}  // namespace
