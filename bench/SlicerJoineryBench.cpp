// The slicer's joinery on sections of a dense torus: notching a waffle of
// two crossing families, biscuits and outlines between the slices of a
// plain stack, and splitting a large section into page-sized pieces.
//
// The torus (tube radius 1 about a circle of radius 3) has 2 x
// FENNIC_BENCH_SLICER_JOINERY_RINGS x FENNIC_BENCH_SLICER_JOINERY_SEGMENTS
// triangles (default 1000 x 500: 1M), so every section ring has some
// thousand points. Each benchmark runs at several slice counts: the time per
// slice (or per crossing of the waffle) should stay flat. The slices are
// made once; each iteration works on fresh copies of their parts, copied
// outside the timed region.

#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include "BenchEnv.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/error.h"
#include "fab/slicer/biscuits.h"
#include "fab/slicer/mesh_slicer.h"
#include "fab/slicer/notch.h"
#include "fab/slicer/outline.h"
#include "fab/slicer/properties.h"
#include "fab/slicer/split_part.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using slice_list = std::vector<boost::shared_ptr<quillfab::slice_t>>;

quillfab::abb_tree_t<3, 2>& Torus()
{
    static std::unique_ptr<quillfab::abb_tree_t<3, 2>> pTree;
    if (pTree) return *pTree;
    const int rings = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_SLICER_JOINERY_RINGS", 1000));
    const int segments = static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_SLICER_JOINERY_SEGMENTS", 500));
    std::vector<Vec3> points;
    for (int i = 0; i < rings; ++i) {
        const double a = 2 * M_PI * (i + 0.5) / rings;
        for (int j = 0; j < segments; ++j) {
            const double b = 2 * M_PI * (j + 0.25) / segments;
            const double w = 3 + std::cos(b);
            points.emplace_back(w * std::cos(a), w * std::sin(a), std::sin(b));
        }
    }
    auto at = [&](int i, int j) { return size_t((i + rings) % rings) * segments + (j + segments) % segments; };
    std::vector<quillfab::triangle_t<3>> soup;
    auto add = [&](size_t p, size_t q, size_t r) {
        quillfab::triangle_t<3> t;
        t.p0 = points[p];
        t.p1 = points[q];
        t.p2 = points[r];
        soup.push_back(t);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            add(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            add(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    pTree.reset(new quillfab::abb_tree_t<3, 2>(soup));
    return *pTree;
}

std::unique_ptr<quillfab::prop_manager> Props()
{
    std::unique_ptr<quillfab::prop_manager> props(new quillfab::prop_manager());
    quillfab::slicer::install_properties(*props);
    return props;
}

// The slices of the torus at the spacing, made once per setting.
const slice_list& Slices(bool waffle, double spacing)
{
    static std::map<std::pair<bool, double>, slice_list> made;
    auto found = made.find({waffle, spacing});
    if (found != made.end()) return found->second;
    auto props = Props();
    props->set_prop<bool>("is_waffle", waffle);
    props->set_prop<double>("slice_depth", spacing);
    std::streambuf* saved = std::cerr.rdbuf(nullptr);
    slice_list slices =
        quillfab::slicer::slice(Torus(), *props, quillfab::slicer::slice_frame(Vec3(0, 0, 1), Vec3(0, 1, 0)));
    std::cerr.rdbuf(saved);
    return made[{waffle, spacing}] = slices;
}

slice_list Copy(const slice_list& slices)
{
    slice_list copy;
    for (const auto& s : slices) {
        boost::shared_ptr<quillfab::slice_t> c(new quillfab::slice_t(*s));
        for (auto& part : c->parts) part.reset(new quillfab::part_t(*part));
        copy.push_back(c);
    }
    return copy;
}

size_t PartCount(const slice_list& slices)
{
    size_t n = 0;
    for (const auto& s : slices) n += s->parts.size();
    return n;
}

// Waffle spacing 0.4, 0.2, 0.133: about 5 x 20, 10 x 40 and 15 x 60 slices.
void BM_Notch_Waffle(benchmark::State& state)
{
    const double spacing = 0.4 / state.range(0);
    const slice_list& slices = Slices(true, spacing);
    auto props = Props();
    size_t families[2] = {0, 0};
    for (const auto& s : slices) ++families[s->prefix == "Y"];
    std::streambuf* saved = std::cout.rdbuf(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        slice_list work = Copy(slices);
        std::vector<boost::shared_ptr<quillfab::error_t>> errors;
        state.ResumeTiming();
        quillfab::slicer::notch(work, *props, errors);
        benchmark::DoNotOptimize(errors.size());
    }
    std::cout.rdbuf(saved);
    state.counters["slices"] = static_cast<double>(slices.size());
    state.counters["parts"] = static_cast<double>(PartCount(slices));
    state.counters["crossings"] = static_cast<double>(families[0] * families[1]);
    state.counters["per_crossing_us"] = benchmark::Counter(static_cast<double>(families[0] * families[1]),
                                                           benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_Notch_Waffle)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Plain stacks of about 50, 100 and 200 slices.
void BM_Biscuits_Stack(benchmark::State& state)
{
    const slice_list& slices = Slices(false, 2.0 / (50 * state.range(0)));
    auto props = Props();
    size_t pieces = 0;
    std::streambuf* saved = std::cout.rdbuf(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        slice_list work = Copy(slices);
        std::vector<boost::shared_ptr<quillfab::error_t>> errors;
        state.ResumeTiming();
        pieces = quillfab::slicer::make_biscuits(work, errors, *props, {}).size();
    }
    std::cout.rdbuf(saved);
    state.counters["slices"] = static_cast<double>(slices.size());
    state.counters["biscuits"] = static_cast<double>(pieces);
    state.counters["per_slice"] = benchmark::Counter(static_cast<double>(slices.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_Biscuits_Stack)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Outline_Stack(benchmark::State& state)
{
    const slice_list& slices = Slices(false, 2.0 / (50 * state.range(0)));
    size_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        slice_list work = Copy(slices);
        state.ResumeTiming();
        quillfab::slicer::outline(work, 2.0 / (50 * state.range(0)));
        lines = 0;
        for (const auto& s : work)
            for (const auto& p : s->parts) lines += p->labels.size();
    }
    state.counters["slices"] = static_cast<double>(slices.size());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["per_slice"] = benchmark::Counter(static_cast<double>(slices.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_Outline_Stack)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The torus's middle section (an 8-wide annulus of some thousand points per
// ring) on pages of 4, 2 and 1 units: about 3 x 3, 5 x 5 and 10 x 10 cells.
void BM_SplitPart_Section(benchmark::State& state)
{
    const slice_list& slices = Slices(false, 2.0 / 3);
    boost::shared_ptr<quillfab::part_t> section;
    for (const auto& s : slices)
        for (const auto& p : s->parts)
            if (!section || p->polygons.size() > section->polygons.size()) section = p;
    section->name = "T";
    const double page = 4.0 / state.range(0);
    size_t pieces = 0;
    for (auto _ : state) {
        boost::shared_ptr<quillfab::part_t> work(new quillfab::part_t(*section));
        pieces = quillfab::slicer::split_part(work, quillfab::part_t::point_t(page, page), 0.2, 0.002).size();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["points"] = static_cast<double>(section->polygons[0].size());
}
BENCHMARK(BM_SplitPart_Section)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
