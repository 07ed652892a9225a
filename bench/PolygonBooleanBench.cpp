// Polygon booleans of quillfab_geom's polygon library side by side with
// Clipper (libpolyclipping) on the same input, in one run.
//
// Input (FENNIC_POLYGON_BENCH_VERTICES, 50,000 by default, per ring):
//   - two wavy star-shaped rings, r = 1 + 0.1 sin(50 t) about the origin and
//     r = 1 + 0.1 sin(53 t + 1) about (0.3, 0.1), each point moved in or out by
//     up to 1e-6 at random (seeded; well below the point spacing, so the
//     rings stay simple): union and difference;
//   - one self-crossing ring of twice as many vertices, the epitrochoid
//     x = 6 cos t - 3 cos 6t, y = 6 sin t - 3 sin 6t with the same noise:
//     removal of self-intersections by the even-odd rule.
// Clipper works on integers: points are scaled by 1e9 and rounded once,
// outside the timing; its union and difference use the non-zero rule, its
// self-intersection removal SimplifyPolygon with the even-odd rule.
//
// Counters:
//   area    area of the result (Clipper's scaled back)
//   rings   rings in the result
//   points  points in the result

#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "BenchEnv.h"
#include "fab/polygon/boolean.h"

namespace {

using Vec2 = quill::Vector<double, 2>;
using quillfab::polygon_set_t;
using quillfab::polygon_t;

const double clipper_scale = 1e9;

template <class F>
polygon_t noisy_curve(size_t n, unsigned seed, F point_at)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> noise(-1e-6, 1e-6);
    polygon_t ring;
    ring.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * double(i) / double(n);
        const Vec2 p = point_at(t);
        ring.push_back(p * (1 + noise(random) / p.length()));
    }
    return ring;
}

struct Input
{
    Input()
    {
        const size_t n = benchenv::EnvSize("FENNIC_POLYGON_BENCH_VERTICES", 50000);
        a = noisy_curve(n, 1, [](double t) { return (1 + 0.1 * std::sin(50 * t)) * Vec2(std::cos(t), std::sin(t)); });
        b = noisy_curve(n, 2, [](double t) {
            return Vec2(0.3, 0.1) + (1 + 0.1 * std::sin(53 * t + 1)) * Vec2(std::cos(t), std::sin(t));
        });
        crossing = noisy_curve(2 * n, 3, [](double t) {
            return Vec2(6 * std::cos(t) - 3 * std::cos(6 * t), 6 * std::sin(t) - 3 * std::sin(6 * t));
        });
    }
    polygon_t a, b, crossing;
};

const Input& input()
{
    static const Input in;
    return in;
}

ClipperLib::Path to_clipper(const polygon_t& ring)
{
    ClipperLib::Path path;
    path.reserve(ring.size());
    for (const Vec2& p : ring)
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p[0] * clipper_scale)),
                                            ClipperLib::cInt(std::llround(p[1] * clipper_scale))));
    return path;
}

void report(benchmark::State& state, const polygon_set_t& result)
{
    size_t points = 0;
    for (const polygon_t& ring : result) points += ring.size();
    state.counters["area"] = quillfab::signed_poly_area(result);
    state.counters["rings"] = double(result.size());
    state.counters["points"] = double(points);
}

void report(benchmark::State& state, const ClipperLib::Paths& result)
{
    double area = 0;
    size_t points = 0;
    for (const ClipperLib::Path& path : result) {
        area += ClipperLib::Area(path);
        points += path.size();
    }
    state.counters["area"] = area / (clipper_scale * clipper_scale);
    state.counters["rings"] = double(result.size());
    state.counters["points"] = double(points);
}

ClipperLib::Paths clip(ClipperLib::ClipType type, const ClipperLib::Path& a, const ClipperLib::Path& b)
{
    ClipperLib::Clipper clipper;
    clipper.AddPath(a, ClipperLib::ptSubject, true);
    clipper.AddPath(b, ClipperLib::ptClip, true);
    ClipperLib::Paths result;
    clipper.Execute(type, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return result;
}

void BM_Union_Ours(benchmark::State& state)
{
    const Input& in = input();
    polygon_set_t result;
    for (auto _ : state) result = quillfab::polygon_union({in.a}, {in.b});
    report(state, result);
}

void BM_Union_Clipper(benchmark::State& state)
{
    const ClipperLib::Path a = to_clipper(input().a), b = to_clipper(input().b);
    ClipperLib::Paths result;
    for (auto _ : state) result = clip(ClipperLib::ctUnion, a, b);
    report(state, result);
}

void BM_Difference_Ours(benchmark::State& state)
{
    const Input& in = input();
    polygon_set_t result;
    for (auto _ : state) result = quillfab::polygon_difference({in.a}, {in.b});
    report(state, result);
}

void BM_Difference_Clipper(benchmark::State& state)
{
    const ClipperLib::Path a = to_clipper(input().a), b = to_clipper(input().b);
    ClipperLib::Paths result;
    for (auto _ : state) result = clip(ClipperLib::ctDifference, a, b);
    report(state, result);
}

void BM_RemoveSelfIntersections_Ours(benchmark::State& state)
{
    const Input& in = input();
    polygon_set_t result;
    for (auto _ : state) result = quillfab::remove_self_intersections({in.crossing});
    report(state, result);
}

void BM_RemoveSelfIntersections_Clipper(benchmark::State& state)
{
    const ClipperLib::Path ring = to_clipper(input().crossing);
    ClipperLib::Paths result;
    for (auto _ : state) ClipperLib::SimplifyPolygon(ring, result, ClipperLib::pftEvenOdd);
    report(state, result);
}

}  // namespace

BENCHMARK(BM_Union_Ours)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Union_Clipper)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Difference_Ours)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Difference_Clipper)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RemoveSelfIntersections_Ours)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RemoveSelfIntersections_Clipper)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
