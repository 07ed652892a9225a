// Tray nesting of the print back end: 30 assemblies of coarse CAD boxes (one
// box, or an L of two boxes; seeded sizes) nested on the bed of one printer
// by the physics-based layout (quill::nest_assemblies, rotation off, the flat
// API's overlap threshold 0.01 and layout offset 3), beside a bottom-left
// placement of the same footprint boxes written here with the same gaps (the
// layout grows every footprint by 3 on a page 3 larger on every side: 6
// between parts, none to the bed's edge) and no rotation.
//
// BM_NestWithDenseScan: the same with the first assembly replaced by a
// 1M-triangle torus (a dense scan, 80 across); silhouette_ms is the time its
// footprint takes (computed once, before the timed nesting).
//
// BM_Nest3dJobs: the same 30 boxes on a PrinterSet's "MakerBot Replicator
// Dual" in three PLA colours (two may be loaded at once), through the session's
// printer jobs (quill::Nest3d: grouping, the greedy merge, nesting per
// instance) and then every tray's fill, volumes and time. The L-shaped boxes
// overlap themselves and are reported as not ready (placed counts the rest).
//
// Counters:
//   trays  trays (pages) used
//   first  assemblies on the first tray
//   fill   footprint area of all assemblies over the area of the trays used
//          (quill::estimate_fraction_filled summed over the trays / trays)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <random>
#include <sstream>
#include <vector>

#include "quill/PropManager.h"
#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/tray/Nest3d.h"
#include "quill/tray/Nesting.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/Printer.h"
#include "quill/printers/PrinterSet.h"
#include "quill/estimates/TrayEstimates.h"

namespace {

using quill::Ref;
using V3 = quill::Vector<double, 3>;

const V3 bed(300, 200, 150);
const double spacing = 3.0;
const double gap = 2 * spacing;

void add_box(quill::TriMesh& mesh, const V3& lo, const V3& hi)
{
    quill::TriMesh::VertexHandle v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = mesh.add_vertex(
            quill::TriMesh::Point(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]));
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads) {
        mesh.add_face(v[q[0]], v[q[1]], v[q[2]]);
        mesh.add_face(v[q[0]], v[q[2]], v[q[3]]);
    }
}

struct Job
{
    Ref<quill::Printer> printer = quill::make_ref<quill::Printer>("Bench Bed");
    std::vector<Ref<quill::Assembly>> assemblies;
};

Job thirty_assemblies()
{
    Job job;
    job.printer->bed_size->set(bed);
    job.printer->nest_in_center_of_bed->set(false);
    std::mt19937 random(211);
    std::uniform_real_distribution<double> side(15, 60), height(5, 40);
    for (int i = 0; i < 30; ++i) {
        const double w = side(random), d = side(random), h = height(random);
        Ref<quill::TriMesh> m = quill::make_ref<quill::TriMesh>();
        add_box(*m, V3(0, 0, 0), V3(w, d * (i % 3 == 0 ? 0.3 : 1.0), h));
        if (i % 3 == 0) add_box(*m, V3(0, 0, 0), V3(w * 0.3, d, h));  // an L of two shells
        job.assemblies.push_back(quill::make_ref<quill::Assembly>(
            "a" + std::to_string(i), *job.printer,
            std::vector<Ref<quill::Print3dObject>>{
                quill::make_ref<quill::Print3dObject>(Ref<const quill::TriMesh>(m), false)}));
    }
    return job;
}

Ref<quill::TriMesh> dense_torus()
{
    Ref<quill::TriMesh> m = quill::make_ref<quill::TriMesh>();
    const int nu = 1000, nv = 500;  // 1M triangles
    std::vector<quill::TriMesh::VertexHandle> v;
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            const double u = 2 * M_PI * i / nu, w = 2 * M_PI * j / nv;
            v.push_back(m->add_vertex(quill::TriMesh::Point((30 + 10 * std::cos(w)) * std::cos(u),
                                                            (30 + 10 * std::cos(w)) * std::sin(u),
                                                            10 + 10 * std::sin(w))));
        }
    }
    const auto at = [&](int i, int j) { return v[(i % nu) * nv + (j % nv)]; };
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            m->add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m->add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return m;
}

double footprint_area(const Job& job)
{
    double area = 0;
    for (const auto& a : job.assemblies) area += quill::estimate_fraction_filled(quill::make_tray(*a));
    return area * bed[0] * bed[1];
}

void BM_NestAssemblies(benchmark::State& state)
{
    const Job job = thirty_assemblies();
    for (auto& a : job.assemblies) a->silhouette();  // footprints are the assemblies' own, computed once
    std::vector<quill::Tray> trays;
    std::streambuf* out = std::cout.rdbuf();
    std::ostringstream progress;
    for (auto _ : state) {
        std::cout.rdbuf(progress.rdbuf());  // the layout's progress lines
        trays = quill::nest_assemblies(*job.printer, job.assemblies, false, 0.01, spacing, false, {});
        std::cout.rdbuf(out);
    }
    double filled = 0;
    size_t placed = 0;
    for (const auto& t : trays) {
        if (!t.empty()) filled += quill::estimate_fraction_filled(t);
        placed += t.size();
    }
    state.counters["trays"] = double(trays.size());
    state.counters["placed"] = double(placed);
    state.counters["first"] = trays.empty() ? 0.0 : double(trays[0].size());
    state.counters["fill"] = filled / double(trays.size());
}

void BM_NestWithDenseScan(benchmark::State& state)
{
    Job job = thirty_assemblies();
    job.assemblies[0] = quill::make_ref<quill::Assembly>(
        "scan", *job.printer,
        std::vector<Ref<quill::Print3dObject>>{
            quill::make_ref<quill::Print3dObject>(Ref<const quill::TriMesh>(dense_torus()), false)});
    const auto t0 = std::chrono::steady_clock::now();
    for (auto& a : job.assemblies) a->silhouette();
    const auto t1 = std::chrono::steady_clock::now();
    std::vector<quill::Tray> trays;
    std::streambuf* out = std::cout.rdbuf();
    std::ostringstream progress;
    for (auto _ : state) {
        std::cout.rdbuf(progress.rdbuf());
        trays = quill::nest_assemblies(*job.printer, job.assemblies, false, 0.01, spacing, false, {});
        std::cout.rdbuf(out);
    }
    size_t placed = 0;
    for (const auto& t : trays) placed += t.size();
    state.counters["silhouette_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["trays"] = double(trays.size());
    state.counters["placed"] = double(placed);
}

void BM_Nest3dJobs(benchmark::State& state)
{
    const Ref<quill::PrinterSet> set = quill::make_ref<quill::PrinterSet>();
    quill::Printer& dual = set->get("MakerBot Replicator Dual");
    const Job boxes = thirty_assemblies();
    std::vector<Ref<quill::Assembly>> list;
    const char* colours[] = {"PLA Red", "PLA White", "PLA Yellow"};
    for (size_t i = 0; i < boxes.assemblies.size(); ++i) {
        const Ref<quill::Assembly> a = quill::make_ref<quill::Assembly>(
            "a" + std::to_string(i), dual, boxes.assemblies[i]->objects());
        a->set_material(0, colours[(i / 2) % 3]);
        list.push_back(a);
    }
    size_t jobs = 0, trays = 0, placed = 0;
    double seconds = 0;
    std::streambuf* out = std::cout.rdbuf();
    std::ostringstream progress;
    for (auto _ : state) {
        const Ref<quill::PropManager> manager = quill::make_ref<quill::PropManager>();
        const quill::PropRef<std::vector<Ref<quill::Assembly>>> assemblies = quill::make_assemblies_prop();
        assemblies->set(list);
        const Ref<quill::Nest3d> nest = quill::make_ref<quill::Nest3d>(*manager, assemblies);
        std::streambuf* err = std::cerr.rdbuf();
        std::cout.rdbuf(progress.rdbuf());
        std::cerr.rdbuf(progress.rdbuf());  // the not-ready reports
        const auto result = nest->printer_jobs();
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
        jobs = result.size();
        trays = 0;
        placed = 0;
        seconds = 0;
        for (const auto& job : result) {
            trays += job->trays.size();
            for (const auto& t : job->trays) placed += t.size();
            benchmark::DoNotOptimize(job->fraction_filled());
            benchmark::DoNotOptimize(job->material_volumes());
            for (double t : job->estimated_times()) seconds += t;
        }
    }
    state.counters["jobs"] = double(jobs);
    state.counters["trays"] = double(trays);
    state.counters["placed"] = double(placed);
    state.counters["print_hours"] = seconds / 3600;
}

/// Bottom-left: each box, largest first, at the lowest then leftmost
/// candidate corner (the bed corner and the right and top sides of the boxes
/// placed) where it fits the page and meets no other box.
void BM_BottomLeftBoxes(benchmark::State& state)
{
    const Job job = thirty_assemblies();
    struct Rect
    {
        double x0, y0, x1, y1;
    };
    std::vector<std::pair<double, double>> sizes;
    for (const auto& a : job.assemblies) {
        const auto b = a->bounding_box();
        sizes.emplace_back(b.max[0] - b.min[0], b.max[1] - b.min[1]);
    }
    size_t pages_used = 0, first = 0;
    for (auto _ : state) {
        auto order = sizes;
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return a.first * a.second > b.first * b.second; });
        std::vector<std::vector<Rect>> pages;
        for (const auto& [w, d] : order) {
            bool done = false;
            for (auto& page : pages) {
                std::vector<std::pair<double, double>> corners{{0, 0}};
                for (const auto& r : page) {
                    corners.emplace_back(r.x1 + gap, r.y0);
                    corners.emplace_back(r.x0, r.y1 + gap);
                }
                std::sort(corners.begin(), corners.end(),
                          [](const auto& a, const auto& b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
                for (const auto& [x, y] : corners) {
                    const Rect c{x, y, x + w, y + d};
                    if (c.x1 > bed[0] || c.y1 > bed[1]) continue;
                    const bool free = std::none_of(page.begin(), page.end(), [&](const Rect& r) {
                        return c.x0 < r.x1 + gap && r.x0 < c.x1 + gap && c.y0 < r.y1 + gap && r.y0 < c.y1 + gap;
                    });
                    if (!free) continue;
                    page.push_back(c);
                    done = true;
                    break;
                }
                if (done) break;
            }
            if (!done) pages.push_back({Rect{0, 0, w, d}});
        }
        pages_used = pages.size();
        first = pages.empty() ? 0 : pages[0].size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["trays"] = double(pages_used);
    state.counters["first"] = double(first);
    state.counters["fill"] = footprint_area(job) / (double(pages_used) * bed[0] * bed[1]);
}

}  // namespace

BENCHMARK(BM_NestAssemblies)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NestWithDenseScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Nest3dJobs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BottomLeftBoxes)->Unit(benchmark::kMillisecond);
