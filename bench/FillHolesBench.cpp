// Hole filling on a large mesh: quill::TriMesh::fill_holes side by side with
// CGAL's Polygon_mesh_processing::triangulate_hole, on the same holes of the
// same input, in one run.
//
// Input: a bumpy latitude-longitude sphere of about a million triangles
// (FENNIC_FILL_BENCH_TRIANGLES lowers it for a quick run) with holes punched
// into it, rectangles of quads kept two quads apart and away from the poles:
//   - 150 small holes: squares of 2 to 8 quads a side (8 to 32 boundary
//     edges);
//   - 20 long thin holes: strips one quad wide and 20 to 115 quads long;
//   - 5 large holes: squares of 30 to 70 quads a side (120 to 280 boundary
//     edges) whose rims follow the bumps, far from planar.
// Both meshes are built from the same vertex and triangle arrays; only the
// filling is timed (for CGAL: finding one border halfedge per hole and
// triangulating each hole with the default parameters).
//
// Counters:
//   holes          holes closed
//   faces_added    new faces
//   open_after     boundary halfedges left (0 when every hole closed)
//   max_dihedral   largest angle, in degrees, between the normals of a new
//                  face and a face next to it
//   min_angle      smallest corner angle of a new face, degrees

#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <queue>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "BenchEnv.h"
#include "quill/TriMesh.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vec3 = quill::Vector<double, 3>;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

constexpr double kPi = 3.14159265358979323846;

// ---- Input ----------------------------------------------------------------------------------

struct Input
{
    std::vector<Vec3> points;
    std::vector<std::array<int, 3>> triangles;  // the sphere without the hole faces
    int holes = 0;
};

double BumpyRadius(const Vec3& u)
{
    return 1 + 0.08 * std::sin(5 * u[0] + 1) * std::sin(4 * u[1] + 2) * std::sin(3 * u[2] + 0.5) +
           0.015 * std::sin(17 * u[0]) * std::sin(19 * u[1] + 1) * std::sin(13 * u[2] + 2);
}

// Vertex (r, s) of rows 1 .. rings-1 is 2 + (r-1)·segments + s; 0 and 1 are
// the poles. Quad (r, s) joins rows r and r+1; the polar rows are fans.
class Sphere
{
public:
    Sphere(int rings, int segments) : m_rings(rings), m_segments(segments) {}

    int vertex(int r, int s) const
    {
        if (r == 0) return 0;
        if (r == m_rings) return 1;
        return 2 + (r - 1) * m_segments + ((s % m_segments) + m_segments) % m_segments;
    }

    void build(Input& input) const
    {
        auto place = [&](double theta, double phi) {
            const Vec3 u(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            input.points.push_back(BumpyRadius(u) * u);
        };
        place(0, 0);
        place(kPi, 0);
        for (int r = 1; r < m_rings; ++r)
            for (int s = 0; s < m_segments; ++s) place(kPi * r / m_rings, 2 * kPi * s / m_segments);
    }

    // The triangles of quad (r, s).
    void quad(int r, int s, std::vector<std::array<int, 3>>& out) const
    {
        if (r == 0) {
            out.push_back({0, vertex(1, s), vertex(1, s + 1)});
        } else if (r == m_rings - 1) {
            out.push_back({vertex(r, s), 1, vertex(r, s + 1)});
        } else {
            out.push_back({vertex(r, s), vertex(r + 1, s), vertex(r + 1, s + 1)});
            out.push_back({vertex(r, s), vertex(r + 1, s + 1), vertex(r, s + 1)});
        }
    }

    int rings() const { return m_rings; }
    int segments() const { return m_segments; }

private:
    int m_rings;
    int m_segments;
};

const Input& TheInput()
{
    static std::unique_ptr<Input> input;
    if (input) return *input;
    input = std::make_unique<Input>();
    const size_t triangles = benchenv::EnvSize("FENNIC_FILL_BENCH_TRIANGLES", 1000000);
    const int rings = std::max(64, int(std::sqrt(double(triangles) / 4)));
    const Sphere sphere(rings, 2 * rings);
    sphere.build(*input);

    // Holes: rectangles of quads (row range x column range) kept apart by a
    // margin of two quads.
    std::vector<std::vector<char>> taken(size_t(rings), std::vector<char>(size_t(2 * rings), 0));
    std::vector<std::vector<char>> removed(size_t(rings), std::vector<char>(size_t(2 * rings), 0));
    std::mt19937 random(5489u);
    auto place = [&](int rows, int columns) {
        for (int attempt = 0; attempt < 10000; ++attempt) {
            const int r0 = 4 + int(random() % unsigned(rings - 8 - rows));
            const int s0 = int(random() % unsigned(2 * rings));
            bool free = true;
            for (int r = r0 - 2; r < r0 + rows + 2 && free; ++r)
                for (int s = s0 - 2; s < s0 + columns + 2 && free; ++s) free = !taken[r][(s + 2 * rings) % (2 * rings)];
            if (!free) continue;
            for (int r = r0 - 2; r < r0 + rows + 2; ++r)
                for (int s = s0 - 2; s < s0 + columns + 2; ++s) taken[r][(s + 2 * rings) % (2 * rings)] = 1;
            for (int r = r0; r < r0 + rows; ++r)
                for (int s = s0; s < s0 + columns; ++s) removed[r][(s + 2 * rings) % (2 * rings)] = 1;
            ++input->holes;
            return;
        }
    };
    for (int i = 0; i < 5; ++i) {
        const int k = 15 + 5 * i;
        place(2 * k, 2 * k);
    }
    for (int i = 0; i < 20; ++i) place(1, 20 + 5 * i);
    for (int i = 0; i < 150; ++i) {
        const int k = 1 + i % 4;
        place(2 * k, 2 * k);
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < 2 * rings; ++s)
            if (!removed[r][s]) sphere.quad(r, s, input->triangles);
    return *input;
}

// ---- Quality of the new faces ------------------------------------------------------------------

struct Quality
{
    double max_dihedral = 0;
    double min_angle = 180;
};

double AngleDegrees(const Vec3& a, const Vec3& b)
{
    const double l = a.length() * b.length();
    if (!(l > 0)) return 0;
    return std::acos(std::max(-1.0, std::min(1.0, a.dot(b) / l))) * 180 / kPi;
}

Vec3 Normal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    return (b - a).cross(c - a);
}

void AddCornerAngles(const Vec3& a, const Vec3& b, const Vec3& c, Quality& q)
{
    q.min_angle = std::min({q.min_angle, AngleDegrees(b - a, c - a), AngleDegrees(a - b, c - b), AngleDegrees(a - c, b - c)});
}

Quality MeasureQuill(const quill::TriMesh& mesh, size_t first_new)
{
    Quality q;
    for (quill::TriMesh::FaceHandle f : mesh.faces()) {
        if (size_t(f.idx()) < first_new) continue;
        const quill::Triangle<Vec3> t = mesh.triangle(f);
        AddCornerAngles(t.x0, t.x1, t.x2, q);
        const Vec3 n = Normal(t.x0, t.x1, t.x2);
        for (quill::TriMesh::FaceHandle g : mesh.ff_range(f)) {
            const quill::Triangle<Vec3> u = mesh.triangle(g);
            q.max_dihedral = std::max(q.max_dihedral, AngleDegrees(n, Normal(u.x0, u.x1, u.x2)));
        }
    }
    return q;
}

Vec3 ToVec(const Kernel::Point_3& p)
{
    return Vec3(p.x(), p.y(), p.z());
}

Quality MeasureCgal(const SurfaceMesh& mesh, const std::vector<SurfaceMesh::Face_index>& added)
{
    Quality q;
    auto corners = [&](SurfaceMesh::Face_index f, Vec3 c[3]) {
        int i = 0;
        for (SurfaceMesh::Vertex_index v : mesh.vertices_around_face(mesh.halfedge(f))) c[i++] = ToVec(mesh.point(v));
    };
    for (SurfaceMesh::Face_index f : added) {
        Vec3 c[3];
        corners(f, c);
        AddCornerAngles(c[0], c[1], c[2], q);
        const Vec3 n = Normal(c[0], c[1], c[2]);
        for (SurfaceMesh::Halfedge_index h : mesh.halfedges_around_face(mesh.halfedge(f))) {
            const SurfaceMesh::Face_index g = mesh.face(mesh.opposite(h));
            if (g == SurfaceMesh::null_face()) continue;
            Vec3 d[3];
            corners(g, d);
            q.max_dihedral = std::max(q.max_dihedral, AngleDegrees(n, Normal(d[0], d[1], d[2])));
        }
    }
    return q;
}

void Report(benchmark::State& state, int holes, size_t faces_added, size_t open_after, const Quality& q)
{
    state.counters["holes"] = holes;
    state.counters["faces_added"] = double(faces_added);
    state.counters["open_after"] = double(open_after);
    state.counters["max_dihedral"] = q.max_dihedral;
    state.counters["min_angle"] = q.min_angle;
}

// ---- The two fillers ---------------------------------------------------------------------------

void BM_FillHoles_Quill(benchmark::State& state)
{
    const Input& input = TheInput();
    for (auto _ : state) {
        quill::TriMesh mesh;
        mesh.reserve(input.points.size(), input.triangles.size() * 3 / 2, input.triangles.size());
        for (const Vec3& p : input.points) mesh.add_vertex(quill::to_ovec(p));
        for (const auto& t : input.triangles)
            mesh.add_face(quill::TriMesh::VertexHandle(t[0]), quill::TriMesh::VertexHandle(t[1]),
                          quill::TriMesh::VertexHandle(t[2]));
        const size_t before = mesh.n_faces();

        const auto t0 = Clock::now();
        const int holes = mesh.fill_holes(DBL_MAX);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());

        size_t open = 0;
        for (quill::TriMesh::HalfedgeHandle h : mesh.halfedges()) open += mesh.is_boundary(h);
        Report(state, holes, mesh.n_faces() - before, open, MeasureQuill(mesh, before));
    }
}

void BM_FillHoles_CgalTriangulateHole(benchmark::State& state)
{
    const Input& input = TheInput();
    for (auto _ : state) {
        SurfaceMesh mesh;
        mesh.reserve(input.points.size(), input.triangles.size() * 3 / 2, input.triangles.size());
        for (const Vec3& p : input.points) mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
        for (const auto& t : input.triangles)
            mesh.add_face(SurfaceMesh::Vertex_index(t[0]), SurfaceMesh::Vertex_index(t[1]), SurfaceMesh::Vertex_index(t[2]));

        const auto t0 = Clock::now();
        std::vector<SurfaceMesh::Halfedge_index> rims;
        std::unordered_set<uint32_t> seen;
        for (SurfaceMesh::Halfedge_index h : mesh.halfedges()) {
            if (!mesh.is_border(h) || seen.count(uint32_t(h))) continue;
            rims.push_back(h);
            SurfaceMesh::Halfedge_index g = h;
            do {
                seen.insert(uint32_t(g));
                g = mesh.next(g);
            } while (g != h);
        }
        std::vector<SurfaceMesh::Face_index> added;
        int holes = 0;
        for (SurfaceMesh::Halfedge_index h : rims) {
            const size_t before = added.size();
            CGAL::Polygon_mesh_processing::triangulate_hole(mesh, h, std::back_inserter(added));
            holes += added.size() > before;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());

        size_t open = 0;
        for (SurfaceMesh::Halfedge_index h : mesh.halfedges()) open += mesh.is_border(h);
        Report(state, holes, added.size(), open, MeasureCgal(mesh, added));
    }
}

}  // namespace

BENCHMARK(BM_FillHoles_Quill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_FillHoles_CgalTriangulateHole)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
