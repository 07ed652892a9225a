// The offset thickening on the inputs users bring: the measuring mesh of a
// 1.3M-face sphere (its edges are all far below the budget length, so it
// comes back as a copy with its triangle tree), a whole run of
// adaptive_thicken_new on the 1.3M-face sphere (nothing thin: the object
// keeps its mesh after the ray measure and the field passes), and on a
// coarse 28-triangle block with a 0.3 thick fin (threshold 1), and on the
// sphere pressed into a lens 0.4 thick (thin nearly everywhere: the whole
// surface moves).
//
// Measured (release, shared machine under load): measuring mesh 1.5-2.5 s,
// the thick sphere 3.7-6.5 s unchanged, the fin block 1.6-1.9 s, the lens
// 210-221 s (closed, volume x3.8), nearly all of it in the envelope's
// thick-shell rasterization: every one of the 1.3M small triangles visits
// the cells within offset + K dx of it.
//
// Counters: faces (of the measuring mesh), changed (1 when the object got a
// new mesh), closed (1 when the result has no boundary), volume_ratio (the
// result's volume over the input's).

#include <benchmark/benchmark.h>

#include "../fabrication/print3d_back/tests/ThickenFixtures.h"
#include "quill/PropManager.h"
#include "quill/TriMesh.h"
#include "quill/thickness/MeasuringMesh.h"
#include "quill/model/Print3dObject.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/PrinterSet.h"
#include "quill/printers/Printer.h"
#include "quill/thickness/Thickening.h"
#include "quill/Shapes.h"

#include <iostream>
#include <sstream>

namespace {

using quill::make_ref;

void BM_RemeshForThickeningDenseSphere(benchmark::State& state)
{
    const auto mesh = quill::sphere_mesh(8, quill::Vector<double, 3>(0, 0, 0), 20.0);
    std::ostringstream quiet;
    std::streambuf* const out = std::cout.rdbuf(quiet.rdbuf());
    int faces = 0;
    for (auto _ : state) {
        const auto [measure, tree] = quill::remesh_for_thickening(*mesh, 0.3, 100000);
        faces = static_cast<int>(measure->n_faces());
        benchmark::DoNotOptimize(tree.get());
    }
    std::cout.rdbuf(out);
    state.counters["faces"] = faces;
}
BENCHMARK(BM_RemeshForThickeningDenseSphere)->Unit(benchmark::kMillisecond)->Iterations(1);

void thicken(benchmark::State& state, const quill::Ref<quill::TriMesh>& mesh)
{
    const auto manager = make_ref<quill::PropManager>();
    const auto printers = make_ref<quill::PrinterSet>();
    const auto props = make_ref<quill::Print3dProps>(*manager, *printers);
    const auto printer = make_ref<quill::Printer>("bench printer");
    std::ostringstream quiet;
    std::streambuf* const out = std::cout.rdbuf(quiet.rdbuf());
    int changed = 0, closed = 0;
    double volume = 0;
    for (auto _ : state) {
        const auto object = make_ref<quill::Print3dObject>(quill::Ref<const quill::TriMesh>(mesh), false);
        object->mesh->pull();
        const quill::TriMesh* before = object->mesh->get().get();
        quill::adaptive_thicken_new(*object, *props, *printer);
        object->mesh->pull();
        changed = object->mesh->get().get() != before;
        closed = !object->mesh->get()->has_boundary();
        volume = object->mesh->get()->volume() / mesh->volume();
    }
    std::cout.rdbuf(out);
    state.counters["changed"] = changed;
    state.counters["closed"] = closed;
    state.counters["volume_ratio"] = volume;
}

void BM_AdaptiveThickenNewDenseSphere(benchmark::State& state)
{
    thicken(state, quill::sphere_mesh(8, quill::Vector<double, 3>(0, 0, 0), 20.0));
}
BENCHMARK(BM_AdaptiveThickenNewDenseSphere)->Unit(benchmark::kMillisecond)->Iterations(1);

// A dense scan of a thin part: the 1.3M-face sphere of radius 20 pressed to
// a lens 0.4 thick at its middle, thin nearly everywhere.
void BM_AdaptiveThickenNewDenseLens(benchmark::State& state)
{
    const auto lens = quill::sphere_mesh(8, quill::Vector<double, 3>(0, 0, 0), 20.0);
    for (const auto v : lens->vertices()) {
        auto p = lens->point(v);
        p[2] *= 0.01;
        lens->set_point(v, p);
    }
    thicken(state, lens);
}
BENCHMARK(BM_AdaptiveThickenNewDenseLens)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AdaptiveThickenNewFinBlock(benchmark::State& state)
{
    thicken(state, print3dtest::fin_block(0.3));
}
BENCHMARK(BM_AdaptiveThickenNewFinBlock)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
