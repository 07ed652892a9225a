// Print-time models and the orientation search on the meshes the estimates
// pass them: a 100k-face torus (about the 50,000 vertices the estimates
// reduce to) and a 1.3M-face sphere for the extrusion model's one pass over
// every face.
//
// Counters: build_ms (the model or objective built), call_ms (one estimate
// at a skew turn), seconds (the estimate itself, the same every run).
// FENNIC_PRINT_TIME_BENCH_MAJOR sets the torus's ring count (faces 2 x
// major x major / 2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "BenchEnv.h"
#include "quill/Rotation.h"
#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/orient/Orientation.h"
#include "quill/model/Print3dObject.h"
#include "quill/estimates/PrintTime.h"
#include "quill/printers/Printer.h"
#include "quill/Shapes.h"

namespace {

using Clock = std::chrono::steady_clock;
using TV = quill::Vector<double, 3>;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

quill::Ref<quill::TriMesh> torus()
{
    static const quill::Ref<quill::TriMesh> mesh = [] {
        auto m = quill::make_ref<quill::TriMesh>();
        const int major = static_cast<int>(benchenv::EnvSize("FENNIC_PRINT_TIME_BENCH_MAJOR", 316)), minor = major / 2;
        const double R = 40, r = 12;
        std::vector<quill::TriMesh::VertexHandle> v;
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const double a = 2 * M_PI * i / major, b = 2 * M_PI * j / minor;
                v.push_back(m->add_vertex(quill::TriMesh::Point(
                    100 + (R + r * std::cos(b)) * std::cos(a), 100 + (R + r * std::cos(b)) * std::sin(a), 50 + r * std::sin(b))));
            }
        for (int i = 0; i < major; ++i)
            for (int j = 0; j < minor; ++j) {
                const int a = i * minor + j, b = ((i + 1) % major) * minor + j;
                const int c = ((i + 1) % major) * minor + (j + 1) % minor, d = i * minor + (j + 1) % minor;
                m->add_face(v[a], v[b], v[c]);
                m->add_face(v[a], v[c], v[d]);
            }
        return m;
    }();
    return mesh;
}

quill::Ref<quill::Printer> printer(const char* name)
{
    auto p = quill::make_ref<quill::Printer>(name);
    p->bed_size->set(TV(285, 153, 155));
    p->shell_thickness->set(2);
    return p;
}

quill::Rotation skew()
{
    quill::Rotation q(0.8, 0.3, -0.45, 0.2);
    q.normalize();
    return q;
}

void estimate(benchmark::State& state, const char* name, const quill::Ref<quill::TriMesh>& mesh)
{
    const auto p = printer(name);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const quill::PrintTimeFunction f = quill::print_time_function(*p, mesh, false, nullptr);
        const auto t1 = Clock::now();
        const double seconds = f(skew(), 1.0);
        const auto t2 = Clock::now();
        state.counters["faces"] = double(mesh->n_faces());
        state.counters["build_ms"] = ms(t0, t1);
        state.counters["call_ms"] = ms(t1, t2);
        state.counters["seconds"] = seconds;
    }
}

void BM_ExtrusionTimeTorus(benchmark::State& state) { estimate(state, "MakerBot Replicator 2", torus()); }

void BM_ExtrusionTimeDenseSphere(benchmark::State& state)
{
    static const auto sphere = quill::sphere_mesh(8, TV(100, 70, 70), 40);
    estimate(state, "MakerBot Replicator 2", sphere);
}

void BM_ObjetTimeTorus(benchmark::State& state) { estimate(state, "Objet Connex 500", torus()); }

// The whole search for least support, as the preparation pipeline runs it
// (1000 scanned rotations, 10 starts), on the torus turned onto its side.
void BM_OrientationForSupportTorus(benchmark::State& state)
{
    quill::Ref<quill::TriMesh> mesh = torus()->copy();
    for (auto v : mesh->vertices()) {
        const auto& x = mesh->point(v);
        const TV t = skew() * TV(x[0] - 100, x[1] - 100, x[2] - 50);
        mesh->set_point(v, quill::TriMesh::Point(t[0], t[1], t[2]));
    }
    const auto p = printer("MakerBot Replicator 2");
    const auto a = quill::make_ref<quill::Assembly>(
        "bench", *p,
        std::vector<quill::Ref<quill::Print3dObject>>{
            quill::make_ref<quill::Print3dObject>(quill::Ref<const quill::TriMesh>(mesh), false)});
    for (auto _ : state) {
        const quill::Rotation r = quill::optimal_orientation_for_support(*a, 1000, 10, nullptr);
        state.counters["faces"] = double(mesh->n_faces());
        state.counters["up_z"] = (r.conjugate() * TV(0, 0, 1))[2];
    }
}

}  // namespace

BENCHMARK(BM_ExtrusionTimeTorus)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExtrusionTimeDenseSphere)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ObjetTimeTorus)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OrientationForSupportTorus)->Unit(benchmark::kMillisecond)->Iterations(1);
