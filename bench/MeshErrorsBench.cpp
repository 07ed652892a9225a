// The print back end's defect list of a 1M-triangle mesh (degenerate and
// self-intersections, open boundaries, negative volume, degenerate and small
// triangles) beside CGAL's does_self_intersect on the same mesh (CGAL stays
// in this program only).

#include <quill/TriMesh.h>
#include <quill/print3d/Print3dError.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// A torus of 500 x 1000 quads: 1,000,000 triangles, closed and sound.
const quill::TriMesh& torus()
{
    static const quill::TriMesh mesh = [] {
        quill::TriMesh m;
        const int nu = 1000, nv = 500;
        std::vector<quill::TriMesh::VertexHandle> v;
        for (int i = 0; i < nu; ++i) {
            for (int j = 0; j < nv; ++j) {
                const double a = 2 * M_PI * i / nu, b = 2 * M_PI * j / nv;
                v.push_back(m.add_vertex(quill::TriMesh::Point((10 + 3 * std::cos(b)) * std::cos(a),
                                                               (10 + 3 * std::cos(b)) * std::sin(a), 3 * std::sin(b))));
            }
        }
        for (int i = 0; i < nu; ++i) {
            for (int j = 0; j < nv; ++j) {
                const auto p = v[i * nv + j], q = v[((i + 1) % nu) * nv + j];
                const auto r = v[((i + 1) % nu) * nv + (j + 1) % nv], s = v[i * nv + (j + 1) % nv];
                m.add_face(p, q, r);
                m.add_face(p, r, s);
            }
        }
        return m;
    }();
    return mesh;
}

void BM_FindMeshErrors(benchmark::State& state)
{
    const quill::TriMesh& mesh = torus();
    size_t errors = 0;
    for (auto _ : state) {
        errors = quill::find_mesh_errors(mesh).size();
    }
    state.counters["errors"] = static_cast<double>(errors);
}
BENCHMARK(BM_FindMeshErrors)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CgalDoesSelfIntersect(benchmark::State& state)
{
    const quill::TriMesh& mesh = torus();
    SurfaceMesh cgal;
    std::vector<SurfaceMesh::Vertex_index> index;
    for (const auto v : mesh.vertices()) {
        const auto& p = mesh.point(v);
        index.push_back(cgal.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
    }
    for (const auto f : mesh.faces()) {
        const auto c = mesh.vertex_handles(f);
        cgal.add_face(index[c[0].idx()], index[c[1].idx()], index[c[2].idx()]);
    }
    bool crosses = false;
    for (auto _ : state) {
        crosses = CGAL::Polygon_mesh_processing::does_self_intersect(cgal);
    }
    state.counters["self_intersects"] = crosses ? 1 : 0;
}
BENCHMARK(BM_CgalDoesSelfIntersect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
