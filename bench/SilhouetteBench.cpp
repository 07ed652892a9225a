// The silhouette of a 200k-triangle torus tilted towards the viewer (its
// outline overlaps itself), beside a Clipper union of the same projected
// triangles (non-zero filling), in one run.
//
// Clipper works on integers: points are scaled by 1e9 and rounded once.
// Counters: rings, area (of the result, Clipper's scaled back).

#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include "quill/Rotation.h"
#include "quill/TriMesh.h"
#include "quill/bridge/Silhouette.h"

#include <cmath>

#include "BenchEnv.h"

namespace {

using quill::TriMesh;

// One tilted torus, built on first use and kept, feeds both benchmarks. The silhouette call works
// on the mesh directly, while the Clipper run gets a list of separate triangles made by dropping
// z, prepared before its timed loop. Both keep the result of their last pass and sum signed ring
// areas from it after timing, so the two area counters can be compared.
const TriMesh& torus()
{
    static const TriMesh mesh = [] {
        TriMesh m;
        const int major = int(benchenv::EnvSize("FENNIC_SILHOUETTE_BENCH_MAJOR", 500));
        const int minor = 200;  // 2 * 500 * 200 = 200k triangles
        for (int i = 0; i < major; ++i) {
            for (int j = 0; j < minor; ++j) {
                const double u = 2 * M_PI * i / major, v = 2 * M_PI * j / minor;
                const double x = (30 + 10 * std::cos(v)) * std::cos(u), y = (30 + 10 * std::cos(v)) * std::sin(u),
                             z = 10 * std::sin(v);
                // Tilted 50 degrees about x: the hole closes, the outline folds.
                m.add_vertex(TriMesh::Point(x, y * std::cos(0.87) - z * std::sin(0.87), y * std::sin(0.87) + z * std::cos(0.87)));
            }
        }
        // Maps a grid position to its vertex, relying on the row-by-row order of the loop above.
        // Positions one past the end wrap round, which closes the torus: at(500, 200) with 500
        // rows gives vertex 0.
        const auto at = [&](int i, int j) {
            return TriMesh::VertexHandle(((i + major) % major) * minor + (j + minor) % minor);
        };
        for (int i = 0; i < major; ++i) {
            for (int j = 0; j < minor; ++j) {
                m.add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                m.add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
        return m;
    }();
    return mesh;
}

// Shoelace sum with the last point joined to the first. The sign follows the winding: the unit
// square gives 1 counter-clockwise and -1 clockwise, so rings wound the opposite way subtract from
// a total. An empty ring gives 0.
double ring_area(const quill::RawArray<quill::Vector<double, 2>>& ring)
{
    double a = 0;
    for (int k = 0; k < ring.size(); ++k) {
        const auto& p = ring[k];
        const auto& q = ring[(k + 1) % ring.size()];
        a += 0.5 * (p[0] * q[1] - p[1] * q[0]);
    }
    return a;
}

void BM_Silhouette(benchmark::State& state)
{
    const TriMesh& mesh = torus();
    quill::Nested<quill::Vector<double, 2>> outline;
    for (auto _ : state) outline = quill::silhouette(mesh, quill::Rotation());
    double area = 0;
    for (int i = 0; i < outline.size(); ++i) area += ring_area(outline[i]);
    state.counters["rings"] = outline.size();
    state.counters["area"] = area;
    state.counters["triangles"] = double(mesh.n_faces());
}

void BM_ClipperUnionOfProjectedTriangles(benchmark::State& state)
{
    const TriMesh& mesh = torus();
    // Coordinates reach about 40, so scaled values reach about 4e10 and need Clipper's 64-bit
    // integers.
    constexpr double scale = 1e9;
    ClipperLib::Paths triangles;
    for (const auto f : mesh.faces()) {
        const auto t = mesh.triangle(f);
        ClipperLib::Path p;
        for (const auto& x : {t.x0, t.x1, t.x2}) {
            p.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(x[0] * scale)),
                                             ClipperLib::cInt(std::llround(x[1] * scale))));
        }
        // Triangles on the far side of the torus project with the opposite winding. Left so, a
        // near and a far triangle would add up to winding number 0 where they overlap, and
        // non-zero filling would leave a gap there. Turning them all the same way makes covered
        // areas count 1 or more.
        if (!ClipperLib::Orientation(p)) ClipperLib::ReversePath(p);
        triangles.push_back(p);
    }
    ClipperLib::Paths result;
    for (auto _ : state) {
        // Adding the paths is timed together with the union, since each pass starts with an empty
        // clipper.
        ClipperLib::Clipper clipper;
        clipper.AddPaths(triangles, ClipperLib::ptSubject, true);
        result.clear();
        clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    double area = 0;
    // Areas scale with the square of the factor: a unit square measures 1e18 in Clipper's integers
    // and comes back as 1. Hole rings have negative area and so reduce the sum.
    for (const auto& p : result) area += ClipperLib::Area(p) / (scale * scale);
    state.counters["rings"] = double(result.size());
    state.counters["area"] = area;
}

}  // namespace

BENCHMARK(BM_Silhouette)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClipperUnionOfProjectedTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);
