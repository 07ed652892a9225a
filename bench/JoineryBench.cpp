// The edge joinery on dense scans: the edge mesh of a torus whose quads are
// split along a random diagonal each (vertex degrees 4 to 8, about half of
// them odd, as in a scanned surface), at 100k and 1M triangles.
//
//   BM_EdgeMesh        the strut graph of the mesh and its breadth-first
//                      renumbering (what every style's constructor does)
//   BM_BallCompute     rods and small-angle checks of every vertex
//   BM_BalloonCompute  pairing the odd vertices and the path through every
//                      edge; "odd" is their count and "all_pairs" the pairs a
//                      heap of every pair would have held (the pairing makes
//                      them hop count by hop count instead)
//   BM_MiterCompute    board normals, mitred cuts and the convex solid of
//                      every board
//   BM_SpiderCompute   board normals, the spiders' arm aiming and board
//                      placing passes, square-cut board solids
//
// Reported per run: the time and the peak heap bytes of the run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <type_traits>

#include "HeapCounter.h"
#include "fab/common/prop_manager.h"
#include "fab/joinery/ball_joinery.h"
#include "fab/joinery/balloon_joinery.h"
#include "fab/joinery/board.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/joinery.h"
#include "fab/joinery/miter_joinery.h"
#include "fab/joinery/spider_joinery.h"
#include "quill/TriMesh.h"

namespace {

using Clock = std::chrono::steady_clock;

const quill::TriMesh& Torus(size_t triangles)
{
    static std::map<size_t, quill::TriMesh> meshes;
    auto found = meshes.find(triangles);
    if (found != meshes.end()) return found->second;
    quill::TriMesh& mesh = meshes[triangles];
    const int minor = static_cast<int>(std::sqrt(triangles / 4.0));
    const int major = static_cast<int>(triangles / (2 * minor));
    std::vector<quill::TriMesh::VertexHandle> v;
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            const double a = 2 * M_PI * i / major, b = 2 * M_PI * j / minor;
            v.push_back(mesh.add_vertex(
                quill::TriMesh::Point((100 + 30 * std::cos(b)) * std::cos(a), (100 + 30 * std::cos(b)) * std::sin(a),
                                      30 * std::sin(b))));
        }
    std::mt19937 random(3);
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            const auto a = v[i * minor + j], b = v[((i + 1) % major) * minor + j];
            const auto c = v[((i + 1) % major) * minor + (j + 1) % minor], d = v[i * minor + (j + 1) % minor];
            if (random() & 1) {
                mesh.add_face(a, b, c);
                mesh.add_face(a, c, d);
            } else {
                mesh.add_face(a, b, d);
                mesh.add_face(b, c, d);
            }
        }
    return mesh;
}

boost::shared_ptr<quillfab::prop_manager> Props()
{
    boost::shared_ptr<quillfab::prop_manager> props(new quillfab::prop_manager);
    quillfab::edge_joinery::joinery_t::add_props(*props);
    // Balls a sixth of the struts' length, rods a fifth of the balls.
    props->set_prop<double>("ball_diameter", 0.1);
    props->set_prop<double>("edge_diameter", 0.02);
    props->set_prop<double>("hole_depth", 0.02);
    return props;
}

void Report(benchmark::State& state, double ms, size_t start)
{
    state.counters["ms"] = ms;
    state.counters["peak_MB"] = double(g_nPeakBytes.load() - start) / (1 << 20);
    state.counters["triangles"] = double(state.range(0));
}

void BM_EdgeMesh(benchmark::State& state)
{
    const quill::TriMesh& mesh = Torus(state.range(0));
    for (auto _ : state) {
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        const auto t0 = Clock::now();
        const boost::shared_ptr<quillfab::edge_mesh_t> edges(new quillfab::edge_mesh_t(mesh, {}));
        benchmark::DoNotOptimize(edges->reordered());
        Report(state, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), start);
    }
}

void BM_BallCompute(benchmark::State& state)
{
    const boost::shared_ptr<quillfab::edge_mesh_t> edges(new quillfab::edge_mesh_t(Torus(state.range(0)), {}));
    const auto props = Props();
    for (auto _ : state) {
        quillfab::edge_joinery::ball_joinery_t ball(edges, props);
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        const auto t0 = Clock::now();
        ball.compute();
        Report(state, std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), start);
        state.counters["small_angles"] = double(ball.errors.size());
    }
}

void BM_BalloonCompute(benchmark::State& state)
{
    const boost::shared_ptr<quillfab::edge_mesh_t> edges(new quillfab::edge_mesh_t(Torus(state.range(0)), {}));
    const auto props = Props();
    size_t odd = 0;
    for (const auto& list : edges->neighbors) odd += list.size() & 1;
    for (auto _ : state) {
        quillfab::edge_joinery::balloon_joinery_t balloon(edges, props);
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        std::ostringstream console;
        std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
        const auto t0 = Clock::now();
        balloon.compute();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::cout.rdbuf(previous);
        Report(state, ms, start);
        state.counters["odd"] = double(odd);
        state.counters["all_pairs"] = double(odd) * double(odd - 1) / 2;
        state.counters["runs"] = double(balloon.edge_count());
    }
}

// The board styles on the torus, boards a tenth of the struts' length wide.
template <class Style>
void BoardCompute(benchmark::State& state)
{
    const quill::TriMesh& mesh = Torus(state.range(0));
    const auto props = Props();
    props->set_prop<double>("board_width", 0.06);
    props->set_prop<double>("board_height", 0.03);
    props->set_prop<double>("spider_width", 0.03);
    props->set_prop<double>("spider_length", 0.15);
    props->set_prop<bool>("verbose", false);
    for (auto _ : state) {
        Style style(mesh, props);
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        std::ostringstream console;
        std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
        const auto t0 = Clock::now();
        style.compute();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::cout.rdbuf(previous);
        Report(state, ms, start);
        state.counters["boards"] = double(style.edge_count());
        state.counters["worst_dot"] = quillfab::edge_joinery::worst_dot(*style.mesh, style.boards);
        // How far the spiders' arms are from their boards after the passes.
        if constexpr (std::is_same_v<Style, quillfab::edge_joinery::spider_joinery_t>)
            state.counters["direction_error"] = style.spider_errors().first;
    }
}

void BM_MiterCompute(benchmark::State& state)
{
    BoardCompute<quillfab::edge_joinery::miter_joinery_t>(state);
}

void BM_SpiderCompute(benchmark::State& state)
{
    BoardCompute<quillfab::edge_joinery::spider_joinery_t>(state);
}

}  // namespace

BENCHMARK(BM_EdgeMesh)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BallCompute)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BalloonCompute)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_MiterCompute)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SpiderCompute)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
