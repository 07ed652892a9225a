// Welding a triangle soup into a manifold mesh: quillfab::NonManifoldMesh
// (weld, manifoldify with zipping, write back into a quill::TriMesh) side by
// side with CGAL's repair_polygon_soup, orient_polygon_soup and
// polygon_soup_to_polygon_mesh (into a Surface_mesh), on the same soup, in
// one run.
//
// Input: what an STL file holds, every triangle with its own float-rounded
// corners: a torus grid (FENNIC_WELD_BENCH_TRIANGLES, 2M triangles by
// default) with a second, small torus touching it along one edge, so that
// one non-manifold edge has to be split. Each side runs at a quarter, half
// and the full size, to show how time and memory grow.
//
// Counters:
//   peak_MB            peak heap during the run (every allocation of the
//                      process is counted), input soup excluded
//   peak_bytes_per_tri the same per input triangle: flat when memory grows
//                      linearly with the input
//   vertices, faces    of the resulting mesh
//
// Most of our peak is the point tree over all 3n corners that welding builds
// (leaves and nodes, about 450 bytes per triangle); on a virtual machine
// the first touch of that memory is a good part of the time.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "BenchEnv.h"
#include "fab/mesh/nonmanifold_mesh.h"
#include "quill/TriMesh.h"

// ---- Heap accounting ------------------------------------------------------------------

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void* counted_alloc(size_t n, size_t align)
{
    void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                                : std::malloc(n != 0 ? n : 1);
    if (p == nullptr) return nullptr;
    const size_t live = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void counted_free(void* p)
{
    if (p != nullptr) {
        g_live.fetch_sub(malloc_usable_size(p));
        std::free(p);
    }
}

void* counted_new(size_t n, size_t align = 0)
{
    void* p = counted_alloc(n, align);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t n) { return counted_new(n); }
void* operator new[](size_t n) { return counted_new(n); }
void* operator new(size_t n, std::align_val_t a) { return counted_new(n, static_cast<size_t>(a)); }
void* operator new[](size_t n, std::align_val_t a) { return counted_new(n, static_cast<size_t>(a)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n, 0); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n, 0); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

namespace {

using Vec3 = quill::Vector<double, 3>;
using Triangle = quillfab::triangle_t<3>;

// ---- Input ----------------------------------------------------------------------------------

/// A torus of about n triangles around the z axis (radii R, r), centred at c,
/// corners rounded to float as an STL file stores them.
void add_torus(std::vector<Triangle>& soup, size_t n, double R, double r, const Vec3& c)
{
    const double pi = std::acos(-1.0);
    const int v = std::max(3, int(std::sqrt(double(n) / 2 / 4)));
    const int u = std::max(3, int(double(n) / 2 / v));
    auto at = [&](int i, int j) {
        const double a = 2 * pi * (i % u) / u, b = 2 * pi * (j % v) / v;
        const Vec3 p(c[0] + (R + r * std::cos(b)) * std::cos(a), c[1] + (R + r * std::cos(b)) * std::sin(a),
                     c[2] + r * std::sin(b));
        return Vec3(double(float(p[0])), double(float(p[1])), double(float(p[2])));
    };
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const Vec3 p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
            soup.push_back({p00, p10, p11});
            soup.push_back({p00, p11, p01});
        }
}

const std::vector<Triangle>& soup_of(size_t n)
{
    static size_t made = 0;
    static std::vector<Triangle> soup;
    if (made != n) {
        soup.clear();
        soup.shrink_to_fit();
        soup.reserve(n + 64);
        add_torus(soup, n, 4, 1, Vec3(0, 0, 0));
        // A small tetrahedron glued to one of the torus's triangles along an
        // edge: that edge gets three faces.
        const Triangle& t = soup[0];
        const Vec3 m = (t.p0 + t.p1) * 0.5 + Vec3(0, 0, -0.05);
        soup.push_back({t.p1, t.p0, m});
        soup.push_back({t.p0, t.p1, m + Vec3(0.01, 0.01, -0.01)});
        soup.push_back({t.p0, m + Vec3(0.01, 0.01, -0.01), m});
        soup.push_back({t.p1, m, m + Vec3(0.01, 0.01, -0.01)});
        made = n;
    }
    return soup;
}

size_t full_size() { return benchenv::EnvSize("FENNIC_WELD_BENCH_TRIANGLES", 2000000); }

void report(benchmark::State& state, size_t base, size_t triangles, uint64_t vertices, uint64_t faces)
{
    const double peak = double(g_peak.load() - base);
    state.counters["peak_MB"] = peak / (1 << 20);
    state.counters["peak_bytes_per_tri"] = peak / double(triangles);
    state.counters["vertices"] = double(vertices);
    state.counters["faces"] = double(faces);
}

// ---- Ours -------------------------------------------------------------------------------------

void BM_NonManifoldMeshWeld(benchmark::State& state)
{
    const size_t n = full_size() * size_t(state.range(0)) / 4;
    const auto& soup = soup_of(n);
    uint64_t vertices = 0, faces = 0;
    size_t base = 0;
    for (auto _ : state) {
        base = g_live.load();
        g_peak = base;
        quill::TriMesh out;
        {
            quillfab::NonManifoldMesh store(soup, 1e-7, 1e-7);
            store.manifoldify(true, false);
            store.add_to_trimesh(out, false, store.n_edges());
        }
        vertices = out.n_vertices();
        faces = out.n_faces();
        benchmark::DoNotOptimize(out);
    }
    report(state, base, soup.size(), vertices, faces);
}

// ---- CGAL -------------------------------------------------------------------------------------

void BM_CgalSoupRepair(benchmark::State& state)
{
    namespace PMP = CGAL::Polygon_mesh_processing;
    using Kernel = CGAL::Simple_cartesian<double>;
    using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

    const size_t n = full_size() * size_t(state.range(0)) / 4;
    const auto& soup = soup_of(n);
    uint64_t vertices = 0, faces = 0;
    size_t base = 0;
    for (auto _ : state) {
        base = g_live.load();
        g_peak = base;
        Mesh out;
        {
            // The soup as an STL reader hands it over: three points per triangle.
            std::vector<Kernel::Point_3> points;
            std::vector<std::array<std::size_t, 3>> polygons;
            points.reserve(3 * soup.size());
            polygons.reserve(soup.size());
            for (const Triangle& t : soup) {
                const std::size_t i = points.size();
                points.emplace_back(t.p0[0], t.p0[1], t.p0[2]);
                points.emplace_back(t.p1[0], t.p1[1], t.p1[2]);
                points.emplace_back(t.p2[0], t.p2[1], t.p2[2]);
                polygons.push_back({i, i + 1, i + 2});
            }
            PMP::repair_polygon_soup(points, polygons);
            PMP::orient_polygon_soup(points, polygons);
            PMP::polygon_soup_to_polygon_mesh(points, polygons, out);
        }
        vertices = out.number_of_vertices();
        faces = out.number_of_faces();
        benchmark::DoNotOptimize(out);
    }
    report(state, base, soup.size(), vertices, faces);
}

}  // namespace

BENCHMARK(BM_NonManifoldMeshWeld)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalSoupRepair)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);
