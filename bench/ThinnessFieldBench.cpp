// The per-vertex thinness field on spheres of radius 20 at one spacing (0.5)
// and threshold (3, three sublevels), as the icosphere is refined from 82k
// to 1.3M faces: the level-set work is the same for all, so the time should
// grow with the vertex count (the edge crossings and the surface distances),
// not faster.
//
// Counters: vertices, thin (vertices with a value above 0; none on a sphere
// this thick).

#include <benchmark/benchmark.h>

#include "quill/TriMesh.h"
#include "quill/thickness/ThinnessField.h"
#include "quill/Shapes.h"

namespace {

void BM_ThinnessFieldSphere(benchmark::State& state)
{
    const auto mesh = quill::sphere_mesh(static_cast<int>(state.range(0)), quill::Vector<double, 3>(0, 0, 0), 20.0);
    int thin = 0;
    for (auto _ : state) {
        const quill::VertexField field = quill::thinness_field(*mesh, 0.5, 3.0, 3);
        thin = 0;
        for (int i = 0; i < field.size(); ++i) thin += field.flat[i] > 0;
        benchmark::DoNotOptimize(thin);
    }
    state.counters["vertices"] = static_cast<double>(mesh->n_vertices());
    state.counters["thin"] = thin;
}
BENCHMARK(BM_ThinnessFieldSphere)->Arg(6)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
