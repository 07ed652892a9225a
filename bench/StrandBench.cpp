// Strand growth and the surface-plus-internal lattice, on what users bring.
//
//   BM_GrowStrands          cubic rings of a ball of about 1k, 5k and 20k
//                           lattice cells joined greedily: every join scores
//                           the absorbed strand's candidates afresh and makes
//                           the candidate heap again, so the time grows with
//                           the square of the cells ("candidates" is the
//                           starting heap size). No open library threads
//                           lattice cells into one closed chain of pieces, so
//                           there is nothing to run beside it.
//   BM_SurfacePlusInternal  the internal lattice of a 1M-triangle torus (a
//                           scan-like split of each quad) at 100 and 1,000
//                           requested nodes: up to 15 rasterizing passes and
//                           a scan of every surface vertex per node
//
// Reported per run: the time and the peak heap bytes of the run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "HeapCounter.h"
#include "fab/common/prop_manager.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/surface_plus_internal.h"
#include "fab/strand/cubic_strand.h"
#include "fab/strand/strand_construction.h"
#include "quill/TriMesh.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cells within the radius that holds about `count` of them.
quillfab::cell_set_t Ball(int count)
{
    const double r = std::cbrt(3.0 * count / (4 * M_PI));
    const int n = int(std::ceil(r));
    quillfab::cell_set_t cells;
    for (int i = -n; i <= n; ++i)
        for (int j = -n; j <= n; ++j)
            for (int k = -n; k <= n; ++k)
                if (i * i + j * j + k * k <= r * r) cells.insert(quillfab::cell_t(i, j, k));
    return cells;
}

void Report(benchmark::State& state, double ms, size_t start)
{
    state.counters["ms"] = ms;
    state.counters["peak_MB"] = double(g_nPeakBytes.load() - start) / (1 << 20);
}

void BM_GrowStrands(benchmark::State& state)
{
    const quillfab::cell_set_t cells = Ball(int(state.range(0)));
    for (auto _ : state) {
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        std::ostringstream console;
        std::streambuf* previous = std::cout.rdbuf(console.rdbuf());
        const auto t0 = Clock::now();
        const std::vector<quillfab::cubic_strand_t> strands = quillfab::grow_strands<quillfab::cubic_strand_t>(cells);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::cout.rdbuf(previous);
        Report(state, ms, start);
        size_t longest = 0;
        for (const auto& s : strands) longest = std::max(longest, s.elements.size());
        state.counters["cells"] = double(cells.size());
        state.counters["strands"] = double(strands.size());
        state.counters["longest"] = double(longest);
        state.counters["console_kB"] = double(console.str().size()) / 1024;
    }
}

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

void BM_SurfacePlusInternal(benchmark::State& state)
{
    const quill::TriMesh& mesh = Torus(1000000);
    quillfab::prop_manager props;
    quillfab::add_surface_plus_internal_props(props);
    props.set_prop<int>("internal_count", int(state.range(0)));
    for (auto _ : state) {
        const size_t start = g_nLiveBytes.load();
        g_nPeakBytes.store(start);
        quillfab::internal_lattice_stats_t stats;
        const auto t0 = Clock::now();
        const auto edges = quillfab::surface_plus_internal(mesh, props, &stats);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        Report(state, ms, start);
        state.counters["nodes"] = double(stats.nodes);
        state.counters["passes"] = double(stats.passes);
        state.counters["vertices"] = double(edges->n_vertices());
    }
}

}  // namespace

BENCHMARK(BM_GrowStrands)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SurfacePlusInternal)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
