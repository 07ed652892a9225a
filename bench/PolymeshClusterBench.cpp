// Plane clustering of the polymesh conversion beside CGAL's region growing
// on planes (Shape_detection), on the same triangle meshes.
//
// Inputs: a cube whose sides are split into n x n squares of two triangles
// (default n = 91: 99,372 triangles, FENNIC_BENCH_POLYMESH_N), exact, and the
// same kind of cube with every vertex moved by up to 1e-7 (default n = 30:
// 10,800 triangles, FENNIC_BENCH_POLYMESH_NOISY_N; the clustering merges the
// largest region triangle by triangle there, see the reference page). Both
// sides use a distance tolerance of 1e-5 of the cube's size; CGAL's angle
// tolerance is 1 degree. Each run reports the regions found (6 expected).

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Shape_detection/Region_growing/Region_growing.h>
#include <CGAL/Shape_detection/Region_growing/Region_growing_on_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <array>
#include <map>
#include <random>
#include <unordered_set>
#include <vector>

#include "BenchEnv.h"
#include "fab/plate/cluster_planes.h"
#include "quill/TriMesh.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using NeighborQuery = CGAL::Shape_detection::Polygon_mesh::One_ring_neighbor_query<SurfaceMesh>;
using RegionType = CGAL::Shape_detection::Polygon_mesh::Least_squares_plane_fit_region<Kernel, SurfaceMesh>;
using Sorting = CGAL::Shape_detection::Polygon_mesh::Least_squares_plane_fit_sorting<Kernel, SurfaceMesh, NeighborQuery>;
using RegionGrowing =
    CGAL::Shape_detection::Region_growing<SurfaceMesh::Face_range, NeighborQuery, RegionType, Sorting::Seed_map>;

struct Input
{
    quill::TriMesh mesh;
    SurfaceMesh cgal;
};

void build_cube(Input& in, int n, double noise)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::map<std::array<int, 3>, int> index;
    std::vector<quill::TriMesh::VertexHandle> qv;
    std::vector<SurfaceMesh::Vertex_index> cv;
    auto vertex = [&](std::array<int, 3> g) {
        auto it = index.find(g);
        if (it != index.end()) return it->second;
        double p[3];
        for (int k = 0; k < 3; ++k) p[k] = double(g[k]) / n + (noise > 0 ? jitter(rng) : 0.0);
        qv.push_back(in.mesh.add_vertex(quill::TriMesh::Point(p[0], p[1], p[2])));
        cv.push_back(in.cgal.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
        const int i = static_cast<int>(qv.size()) - 1;
        index[g] = i;
        return i;
    };
    auto face = [&](int a, int b, int c) {
        in.mesh.add_face(qv[a], qv[b], qv[c]);
        in.cgal.add_face(cv[a], cv[b], cv[c]);
    };
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    auto g = [&](int di, int dj) {
                        std::array<int, 3> c;
                        c[axis] = side * n;
                        c[a] = i + di;
                        c[b] = j + dj;
                        return vertex(c);
                    };
                    const int v00 = g(0, 0), v10 = g(1, 0), v11 = g(1, 1), v01 = g(0, 1);
                    if (side == 1) {
                        face(v00, v10, v11);
                        face(v00, v11, v01);
                    } else {
                        face(v00, v11, v10);
                        face(v00, v01, v11);
                    }
                }
        }
}

const Input& input(bool noisy)
{
    static Input exact, rough;
    static bool built[2] = {false, false};
    Input& in = noisy ? rough : exact;
    if (!built[noisy]) {
        const int n = noisy ? static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_POLYMESH_NOISY_N", 30))
                            : static_cast<int>(benchenv::EnvSize("FENNIC_BENCH_POLYMESH_N", 91));
        build_cube(in, n, noisy ? 1e-7 : 0.0);
        built[noisy] = true;
    }
    return in;
}

void BM_ClusterPlanes(benchmark::State& state)
{
    const Input& in = input(state.range(0) != 0);
    std::size_t regions = 0;
    for (auto _ : state) {
        const quillfab::cluster_map_t clusters = quillfab::cluster_planes(in.mesh, 1e-5, false);
        std::unordered_set<const quillfab::cluster_t*> distinct;
        for (const auto& c : clusters) distinct.insert(c.second.get());
        regions = distinct.size();
        benchmark::DoNotOptimize(regions);
    }
    state.counters["triangles"] = static_cast<double>(in.mesh.n_faces());
    state.counters["regions"] = static_cast<double>(regions);
}

void BM_CgalRegionGrowingPlanes(benchmark::State& state)
{
    const Input& in = input(state.range(0) != 0);
    std::size_t regions = 0;
    for (auto _ : state) {
        NeighborQuery neighbors(in.cgal);
        RegionType region(in.cgal, 1e-5, 1.0, 1, in.cgal.points());
        Sorting sorting(in.cgal, neighbors, in.cgal.points());
        sorting.sort();
        const auto face_range = faces(in.cgal);
        RegionGrowing growing(face_range, neighbors, region, sorting.seed_map());
        std::vector<std::vector<std::size_t>> found;
        growing.detect(std::back_inserter(found));
        regions = found.size();
        benchmark::DoNotOptimize(regions);
    }
    state.counters["triangles"] = static_cast<double>(in.cgal.number_of_faces());
    state.counters["regions"] = static_cast<double>(regions);
}

}  // namespace

// Argument 0: the exact cube; 1: the noisy one.
BENCHMARK(BM_ClusterPlanes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalRegionGrowingPlanes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
