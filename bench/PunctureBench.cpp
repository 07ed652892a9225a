// Puncture holes in a dense scan: the cylinder through a 1.3M-face sphere
// (the closest point, the flood fill over the faces around the picked point
// and around the opposite wall, the inward ray), and the sphere minus that
// cylinder.
//
// Counters: the cylinder's height (the diameter plus 2 %) and the faces of
// the punctured mesh.
// FENNIC_PUNCTURE_BENCH_REFINEMENTS sets another sphere (faces 20 x 4^n).

#include <benchmark/benchmark.h>

#include "BenchEnv.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/repair/Puncture.h"
#include "quill/Shapes.h"

namespace {

using TV = quill::Vector<double, 3>;

const quill::TriMesh& sphere()
{
    static const quill::Ref<quill::TriMesh> mesh = quill::sphere_mesh(
        static_cast<int>(benchenv::EnvSize("FENNIC_PUNCTURE_BENCH_REFINEMENTS", 8)), TV(0, 0, 0), 10);
    return *mesh;
}

const quill::TriangleTree& tree()
{
    static const quill::Ref<quill::TriangleTree> t = quill::triangle_tree(sphere(), 4);
    return *t;
}

void BM_PunctureCylinder(benchmark::State& state)
{
    const quill::TriMesh& mesh = sphere();
    const quill::TriangleTree& t = tree();
    quill::Cylinder c;
    for (auto _ : state) {
        c = quill::puncture_cylinder(mesh, t, TV(0.3, 0.2, 11), 1.0);
        benchmark::DoNotOptimize(c);
    }
    state.counters["faces"] = static_cast<double>(mesh.n_faces());
    state.counters["height"] = c.height;
}
BENCHMARK(BM_PunctureCylinder)->Unit(benchmark::kMillisecond);

void BM_PunctureMesh(benchmark::State& state)
{
    const quill::TriMesh& mesh = sphere();
    const quill::Cylinder c = quill::puncture_cylinder(mesh, tree(), TV(0.3, 0.2, 11), 1.0);
    size_t faces = 0;
    for (auto _ : state) {
        const quill::Ref<quill::TriMesh> cut = quill::puncture_mesh(mesh, c, 30);
        faces = cut->n_faces();
    }
    state.counters["faces_out"] = static_cast<double>(faces);
}
BENCHMARK(BM_PunctureMesh)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
