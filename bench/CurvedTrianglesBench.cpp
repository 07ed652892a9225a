// Curved AMF triangles: a 20k-triangle sphere whose vertices carry the
// sphere's normals, refined 4 levels (to about 5.2M triangles), beside
// OpenMesh's Loop subdivision of the same mesh to the same face count. Peak
// heap is reported for both.

#include "HeapCounter.h"

#include "quill/TriMesh.h"
#include "quill/amf_format/CurvedTriangles.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/LoopT.hh>
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

namespace {

using V3 = quill::Vector<double, 3>;

// An icosahedron subdivided five times and pushed onto the unit sphere:
// 20,480 triangles.
void icosphere(std::vector<V3>& points, std::vector<std::array<int, 3>>& faces)
{
    // The golden ratio, about 1.618. The twelve corners are the cyclic permutations of (+-1, +-t,
    // 0), all of length sqrt(1 + t * t), about 1.902, until they are scaled to 1.
    const double t = (1 + std::sqrt(5.0)) / 2;
    points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
             {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
             {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (auto& p : points) {
        p = p.unit_vector();
    }
    for (int level = 0; level < 5; ++level) {
        // Keyed by an edge's two ends in ascending order. Neighbouring faces walk a shared edge in
        // opposite directions, so (3, 9) and (9, 3) must give the same midpoint; two copies would
        // leave the mesh open along that edge. The map starts empty at each level because the
        // edges are new.
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            const auto key = std::minmax(a, b);
            const auto found = middle.find(key);
            if (found != middle.end()) {
                return found->second;
            }
            // The midpoint of a chord lies inside the sphere, so it is scaled out to length 1. The
            // benchmark can then use the point itself as its normal.
            points.push_back(((points[a] + points[b]) * 0.5).unit_vector());
            return middle[key] = static_cast<int>(points.size()) - 1;
        };
        std::vector<std::array<int, 3>> next;
        for (const auto& f : faces) {
            const int a = mid(f[0], f[1]), b = mid(f[1], f[2]), c = mid(f[2], f[0]);
            // Three corner triangles and the middle one, wound as the parent is. Each level
            // multiplies the faces by 4: 20 * 4^5 = 20,480.
            next.push_back({f[0], a, c});
            next.push_back({f[1], b, a});
            next.push_back({f[2], c, b});
            next.push_back({a, b, c});
        }
        faces = std::move(next);
    }
}

void BM_CurvedTrianglesFourLevels(benchmark::State& state)
{
    std::vector<V3> points;
    std::vector<std::array<int, 3>> faces;
    icosphere(points, faces);
    std::ostringstream quiet;
    // Anything written to std::cout goes to quiet until the old buffer is put back after the loop;
    // without that, std::cout would be left pointing at a destroyed buffer.
    std::streambuf* const out = std::cout.rdbuf(quiet.rdbuf());
    size_t peak = 0;
    size_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The subdivision refines the mesh in place, so a new one is built for each iteration with
        // the clock stopped.
        quill::TriMesh mesh;
        quill::amf::AMFVertexMap vertices;
        quill::amf::AMFNormalMap normals;
        for (size_t i = 0; i < points.size(); ++i) {
            vertices[int(i)] = mesh.add_vertex(quill::TriMesh::Point(points[i][0], points[i][1], points[i][2]));
            normals[int(i)] = points[i];
        }
        for (const auto& f : faces) {
            mesh.add_face(vertices[f[0]], vertices[f[1]], vertices[f[2]]);
        }
        // The peak is lowered to the bytes live now, so the difference taken afterwards is what
        // the subdivision needs beyond the input mesh and its two maps.
        const size_t before = g_nLiveBytes.load();
        g_nPeakBytes = before;
        state.ResumeTiming();
        quill::amf::subdivide_curved_triangles(mesh, vertices, normals, {}, 4);
        state.PauseTiming();
        peak = g_nPeakBytes.load() - before;
        // 20,480 * 4^4 = 5,242,880 faces once all four levels are done.
        result = mesh.n_faces();
        quiet.str("");
        state.ResumeTiming();
    }
    std::cout.rdbuf(out);
    state.counters["faces"] = static_cast<double>(result);
    state.counters["peak_MB"] = peak / 1e6;
}
BENCHMARK(BM_CurvedTrianglesFourLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

struct LoopTraits : public OpenMesh::DefaultTraits
{
    // Double coordinates in place of OpenMesh's default Vec3f.
    typedef OpenMesh::Vec3d Point;
};
using LoopMesh = OpenMesh::TriMesh_ArrayKernelT<LoopTraits>;

void BM_OpenMeshLoopFourLevels(benchmark::State& state)
{
    std::vector<V3> points;
    std::vector<std::array<int, 3>> faces;
    icosphere(points, faces);
    size_t peak = 0;
    size_t result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoopMesh mesh;
        std::vector<LoopMesh::VertexHandle> v;
        for (const auto& p : points) {
            v.push_back(mesh.add_vertex(LoopMesh::Point(p[0], p[1], p[2])));
        }
        for (const auto& f : faces) {
            mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
        }
        OpenMesh::Subdivider::Uniform::LoopT<LoopMesh> loop;
        const size_t before = g_nLiveBytes.load();
        g_nPeakBytes = before;
        state.ResumeTiming();
        // attach() adds the subdivider's working properties to the mesh and detach() removes them,
        // so both belong to the time and to the peak; loop(4) needs the mesh attached.
        loop.attach(mesh);
        loop(4);
        loop.detach();
        state.PauseTiming();
        peak = g_nPeakBytes.load() - before;
        result = mesh.n_faces();
        state.ResumeTiming();
    }
    state.counters["faces"] = static_cast<double>(result);
    state.counters["peak_MB"] = peak / 1e6;
}
BENCHMARK(BM_OpenMeshLoopFourLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
