// The print back end's defect list of a 1M-triangle mesh (degenerate and
// self-intersections, open boundaries, negative volume, degenerate and small
// triangles) beside CGAL's does_self_intersect on the same mesh (CGAL stays
// in this program only); and the geometry library's list of holes and
// edge-face crossings on a closed 1.3M-triangle sphere and on a broken mesh
// (a sphere with holes crossed by a second sphere, beside a flipped shell),
// both lists on the broken mesh printing their defect counts.

#include "quill/TriMesh.h"
#include "quill/session/Print3dError.h"

#include "fab/mesh/find_mesh_errors.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include <benchmark/benchmark.h>

#include <algorithm>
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

using VH = quill::TriMesh::VertexHandle;

// A latitude-longitude sphere of 2 segments (rings - 1) triangles, outward
// (or inward when flipped); faces whose ring and segment the filter refuses
// are left out, making holes.
template <class Keep>
void add_sphere(quill::TriMesh& m, int rings, int segments, double r, double cx, bool flipped, Keep keep)
{
    const VH north = m.add_vertex(quill::TriMesh::Point(cx, 0, r));
    const VH south = m.add_vertex(quill::TriMesh::Point(cx, 0, -r));
    std::vector<std::vector<VH>> row(rings - 1);
    for (int i = 1; i < rings; ++i)
        for (int s = 0; s < segments; ++s) {
            const double t = M_PI * i / rings, p = 2 * M_PI * s / segments;
            row[i - 1].push_back(m.add_vertex(
                quill::TriMesh::Point(cx + r * std::sin(t) * std::cos(p), r * std::sin(t) * std::sin(p), r * std::cos(t))));
        }
    auto face = [&](VH a, VH b, VH c) {
        if (flipped)
            m.add_face(a, c, b);
        else
            m.add_face(a, b, c);
    };
    for (int s = 0; s < segments; ++s) {
        const int t = (s + 1) % segments;
        face(north, row[0][s], row[0][t]);
        for (int i = 0; i + 1 < rings - 1; ++i) {
            if (!keep(i, s)) continue;
            face(row[i][s], row[i + 1][s], row[i + 1][t]);
            face(row[i][s], row[i + 1][t], row[i][t]);
        }
        face(south, row[rings - 2][t], row[rings - 2][s]);
    }
}

// 2 x 807 x 806 = 1,300,884 triangles, closed and sound.
quill::TriMesh& dense_sphere()
{
    static quill::TriMesh mesh = [] {
        quill::TriMesh m;
        add_sphere(m, 807, 807, 1.0, 0.0, false, [](int, int) { return true; });
        return m;
    }();
    return mesh;
}

// About 1.1M triangles: a dense sphere with six holes, a coarser sphere
// through it, and a small inward-facing sphere apart from both.
quill::TriMesh& broken_mesh()
{
    static quill::TriMesh mesh = [] {
        quill::TriMesh m;
        add_sphere(m, 700, 700, 1.0, 0.0, false, [](int i, int s) {
            return !((i % 100 == 50) && (s % 230 < 3));
        });
        add_sphere(m, 200, 200, 0.6, 0.9, false, [](int, int) { return true; });
        add_sphere(m, 40, 40, 0.2, 3.0, true, [](int, int) { return true; });
        return m;
    }();
    return mesh;
}

void BM_FabFindMeshErrorsSphere(benchmark::State& state)
{
    quill::TriMesh& mesh = dense_sphere();
    size_t errors = 0;
    for (auto _ : state) errors = quillfab::find_mesh_errors(mesh).size();
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["faces"] = static_cast<double>(mesh.n_faces());
}
BENCHMARK(BM_FabFindMeshErrorsSphere)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FabFindMeshErrorsBroken(benchmark::State& state)
{
    quill::TriMesh& mesh = broken_mesh();
    size_t holes = 0, crossings = 0;
    for (auto _ : state) {
        const quillfab::mesh_error_list errors = quillfab::find_mesh_errors(mesh);
        holes = crossings = 0;
        for (const auto& e : errors) (e->str() == "a hole" ? holes : crossings)++;
    }
    state.counters["holes"] = static_cast<double>(holes);
    state.counters["crossings"] = static_cast<double>(crossings);
    state.counters["faces"] = static_cast<double>(mesh.n_faces());
}
BENCHMARK(BM_FabFindMeshErrorsBroken)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindMeshErrorsBroken(benchmark::State& state)
{
    const quill::TriMesh& mesh = broken_mesh();
    std::vector<double> count(6);
    for (auto _ : state) {
        std::fill(count.begin(), count.end(), 0.0);
        for (const auto& e : quill::find_mesh_errors(mesh)) count[static_cast<size_t>(e->type)] += 1;
    }
    const char* names[6] = {"degenerate", "crossings", "boundaries", "negative", "degenerate_tri", "small_tri"};
    for (int k = 0; k < 6; ++k) state.counters[names[k]] = count[static_cast<size_t>(k)];
}
BENCHMARK(BM_FindMeshErrorsBroken)->Unit(benchmark::kMillisecond)->Iterations(3);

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
