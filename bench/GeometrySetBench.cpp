// Ray picking of the widget geometry set: FindRayHit over a gizmo-sized set
// (a few hundred primitives of every kind) and over a set of about 20k
// triangles, side by side with CGAL's AABB tree first_intersection over the
// same triangles and the same rays, in one run.
//
// FindRayHit tests every primitive in turn (widgets rebuild their set on
// every change, so nothing is indexed); a gizmo pick should stay well under
// 50 us. The CGAL rows include no tree build: that is timed once in its own row.
//
// Counters:
//   primitives   triangles tested per ray
//   hits         rays (of 256) that hit something; equal on both sides

#include <benchmark/benchmark.h>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <cmath>
#include <random>
#include <vector>

#include "tools/GeometrySet.h"

namespace {

using xgm::Frame3f;
using xgm::GeometrySet;
using Wm4::Vector3f;
using Color = GeometrySet::Color;

typedef CGAL::Simple_cartesian<double> Kernel;
typedef std::vector<Kernel::Triangle_3>::const_iterator TriangleIterator;
typedef CGAL::AABB_triangle_primitive<Kernel, TriangleIterator> Primitive;
typedef CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>> Tree;

constexpr float Pi = 3.14159265f;

// Roughly what the transform gizmo builds: arrows, plane handles, rotation
// bands, a centre cube, spheres and a few labels.
void BuildGizmo(GeometrySet& set)
{
    const Color red(1, 0, 0, 1), grey(0.5f, 0.5f, 0.5f, 1), black(0, 0, 0, 1);
    for (int axis = 0; axis < 3; ++axis) {
        Frame3f frame;
        frame.SetAxes(Frame3f().GetAxis(axis), Frame3f().GetAxis((axis + 1) % 3), Frame3f().GetAxis((axis + 2) % 3));
        set.m_nPickID = 1 + axis;
        set.AppendFlatArrow(frame, 1, 0.1f, 0.25f, 0.01f, red, black);
        Frame3f cone = frame;
        cone.SetOrigin(1.0f * frame.GetAxisX());
        set.AppendCone(red, cone, 0.08f, 0.2f, 16);
        set.m_nPickID = 4 + axis;
        set.AppendBorderedRightTriangle(frame, 0.3f, 0.3f, grey, black);
        set.m_nPickID = 7 + axis;
        set.AppendArcBand(frame, 0, Pi / 2, 0.8f, 0.9f, grey, black);
        set.m_nPickID = 10 + axis;
        set.AppendBorderedDisc(cone, 0.05f, grey, black);
        set.AppendCenteredText(frame, 0.05f, "12.50", black, 1, true, Color(1, 1, 1, 0.8f));
    }
    set.m_nPickID = 13;
    set.AppendBox(grey, 0.1f, true, black);
    set.AppendSphere(grey, 0.05f, 12, 8, nullptr);
    set.m_nPickID = 0;
    set.AppendProtractorRing(Frame3f(), 1.2f, grey, black, 72);
}

// A latitude-longitude sphere of radius 1 with 100 slices and 100 stacks: about 20k triangles.
void BuildLargeSet(GeometrySet& set)
{
    set.m_nPickID = 1;
    set.AppendSphere(Color(1, 1, 1, 1), 1, 100, 100, nullptr);
}

// The set's pickable triangles, as FindRayHit splits them.
std::vector<Kernel::Triangle_3> Triangles(const GeometrySet& set)
{
    std::vector<Kernel::Triangle_3> out;
    const auto p = [](const Vector3f& v) { return Kernel::Point_3(v[0], v[1], v[2]); };
    for (const auto& t : set.GetTriangles()) {
        out.emplace_back(p(t.p0), p(t.p1), p(t.p2));
    }
    for (const auto& q : set.GetQuads()) {
        out.emplace_back(p(q.p0), p(q.p1), p(q.p2));
        out.emplace_back(p(q.p0), p(q.p2), p(q.p3));
    }
    const auto& pairs = set.GetStripPairs();
    for (const auto& s : set.GetStrips()) {
        for (int j = 0; j + 1 < s.nCount; ++j) {
            const auto& a = pairs[static_cast<size_t>(s.nFirst + j)];
            const auto& b = pairs[static_cast<size_t>(s.nFirst + j + 1)];
            out.emplace_back(p(a.a), p(a.b), p(b.b));
            out.emplace_back(p(a.a), p(b.b), p(b.a));
        }
    }
    const auto& fanVertices = set.GetFanVertices();
    for (const auto& f : set.GetFans()) {
        for (int j = 1; j + 1 < f.nCount; ++j) {
            out.emplace_back(p(fanVertices[static_cast<size_t>(f.nFirst)]),
                             p(fanVertices[static_cast<size_t>(f.nFirst + j)]),
                             p(fanVertices[static_cast<size_t>(f.nFirst + j + 1)]));
        }
    }
    for (const auto& l : set.GetLabels()) {
        Vector3f c[4];
        GeometrySet::GetLabelQuad(l, c);
        out.emplace_back(p(c[0]), p(c[1]), p(c[2]));
        out.emplace_back(p(c[0]), p(c[2]), p(c[3]));
    }
    return out;
}

// 256 rays from a sphere of radius 5 towards points near the centre.
std::vector<Wm4::Ray3f> Rays()
{
    std::mt19937 rng(7);
    std::normal_distribution<float> normal(0, 1);
    std::uniform_real_distribution<float> near(-0.7f, 0.7f);
    std::vector<Wm4::Ray3f> rays;
    while (rays.size() < 256) {
        Vector3f origin(normal(rng), normal(rng), normal(rng));
        if (origin.Normalize() < 1e-3f) {
            continue;
        }
        origin *= 5.0f;
        Vector3f dir = Vector3f(near(rng), near(rng), near(rng)) - origin;
        dir.Normalize();
        rays.emplace_back(origin, dir);
    }
    return rays;
}

void FindRayHit(benchmark::State& state, void (*build)(GeometrySet&))
{
    GeometrySet set;
    build(set);
    const std::vector<Wm4::Ray3f> rays = Rays();
    int nHits = 0;
    for (auto _ : state) {
        nHits = 0;
        for (const Wm4::Ray3f& ray : rays) {
            Vector3f hit;
            int nID = 0;
            nHits += set.FindRayHit(ray, hit, nID) ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rays.size()));
    state.counters["primitives"] = static_cast<double>(Triangles(set).size());
    state.counters["hits"] = nHits;
}

void CgalFirstIntersection(benchmark::State& state, void (*build)(GeometrySet&))
{
    GeometrySet set;
    build(set);
    const std::vector<Kernel::Triangle_3> triangles = Triangles(set);
    Tree tree(triangles.begin(), triangles.end());
    tree.accelerate_distance_queries();
    std::vector<Kernel::Ray_3> rays;
    for (const Wm4::Ray3f& r : Rays()) {
        rays.emplace_back(Kernel::Point_3(r.Origin[0], r.Origin[1], r.Origin[2]),
                          Kernel::Vector_3(r.Direction[0], r.Direction[1], r.Direction[2]));
    }
    int nHits = 0;
    for (auto _ : state) {
        nHits = 0;
        for (const Kernel::Ray_3& ray : rays) {
            const auto hit = tree.first_intersection(ray);
            nHits += hit ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rays.size()));
    state.counters["primitives"] = static_cast<double>(triangles.size());
    state.counters["hits"] = nHits;
}

void CgalTreeBuild(benchmark::State& state)
{
    GeometrySet set;
    BuildLargeSet(set);
    const std::vector<Kernel::Triangle_3> triangles = Triangles(set);
    for (auto _ : state) {
        Tree tree(triangles.begin(), triangles.end());
        tree.build();
        benchmark::DoNotOptimize(tree.size());
    }
}

}  // namespace

BENCHMARK_CAPTURE(FindRayHit, gizmo, BuildGizmo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CgalFirstIntersection, gizmo, BuildGizmo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FindRayHit, sphere_20k, BuildLargeSet)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CgalFirstIntersection, sphere_20k, BuildLargeSet)->Unit(benchmark::kMillisecond);
BENCHMARK(CgalTreeBuild)->Unit(benchmark::kMillisecond);
