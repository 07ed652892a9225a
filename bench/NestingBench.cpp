// Nesting of flat parts on pages: the physics-based layout of quillfab_geom
// (Box2D) side by side with its k-d tree layout and a plain bottom-left
// placement of the parts' boxes written here, on the same parts, in one run.
//
// Input: N mixed parts (N = 50, 100, 200; seeded): rectangles, L-shapes,
// right triangles and 12-sided discs, each 0.5 to 3 units across, on pages of
// 10 x 10 units. The physics layout runs as the slicer calls it (rotation on,
// gravity (0, -10), default properties); the k-d tree layout and the
// bottom-left placement keep 0.005 between parts (the physics layout's
// default growth of each part) and never rotate.
//
// Counters:
//   utilisation  net area of the placed parts over the area of the pages used
//   pages        pages used
//   placed       parts placed (the physics layout may give up on some)
//   steps        Box2D world steps (physics layout only)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fab/common/prop_manager.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/layout_box2d.h"

namespace {

using Vec2 = quill::Vector<double, 2>;
using quillfab::part_list_t;
using quillfab::part_ptr;
using quillfab::part_t;

const Vec2 page_size(10, 10);
const double spacing = 0.005;

part_ptr make_part(const part_t::ring_t& ring, int index)
{
    part_ptr part(new part_t(0, 0));
    part->install_polygon(ring, quill::Vector<double, 3>(0.0, 0.0, 1.0), 0);
    part->name = "part" + std::to_string(1000 + index);
    return part;
}

part_list_t mixed_parts(int n)
{
    std::mt19937 random(74);
    std::uniform_real_distribution<double> size(0.5, 3.0);
    part_list_t parts;
    for (int i = 0; i < n; ++i) {
        const double w = size(random), h = size(random);
        part_t::ring_t ring;
        switch (i % 4) {
        case 0:
            ring = {{0, 0}, {w, 0}, {w, h}, {0, h}};
            break;
        case 1: {
            const double t = std::min(w, h) * 0.35;
            ring = {{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}};
            break;
        }
        case 2:
            ring = {{0, 0}, {w, 0}, {0, h}};
            break;
        default:
            for (int k = 0; k < 12; ++k)
                ring.emplace_back(w / 2 * std::cos(2 * M_PI * k / 12), w / 2 * std::sin(2 * M_PI * k / 12));
        }
        parts.push_back(make_part(ring, i));
    }
    return parts;
}

double net_area(const part_t& part)
{
    return quillfab::signed_poly_area(part.polygons);
}

void report(benchmark::State& state, const quillfab::layout_t& layout, size_t used_pages)
{
    double area = 0;
    size_t placed = 0;
    for (const auto& page : layout)
        for (const auto& info : page) {
            area += net_area(*info.part);
            ++placed;
        }
    state.counters["utilisation"] = used_pages ? area / (double(used_pages) * page_size[0] * page_size[1]) : 0;
    state.counters["pages"] = double(used_pages);
    state.counters["placed"] = double(placed);
}

size_t pages_with_parts(const quillfab::layout_t& layout)
{
    return size_t(std::count_if(layout.begin(), layout.end(), [](const auto& page) { return !page.empty(); }));
}

/// Silences the layout's progress lines while it runs.
class quiet_streams
{
public:
    quiet_streams() : m_out(std::cout.rdbuf(m_sink.rdbuf())), m_err(std::cerr.rdbuf(m_sink.rdbuf())) {}
    ~quiet_streams()
    {
        std::cout.rdbuf(m_out);
        std::cerr.rdbuf(m_err);
    }

private:
    std::ostringstream m_sink;
    std::streambuf* m_out;
    std::streambuf* m_err;
};

void BM_PhysicsLayout(benchmark::State& state)
{
    const part_list_t parts = mixed_parts(int(state.range(0)));
    quillfab::layout_t final_layout;
    int steps = 0;
    for (auto _ : state) {
        quillfab::prop_manager props;
        quillfab::add_layout_props(props);
        boost::shared_ptr<quillfab::universe_t> universe(new quillfab::universe_t(page_size, props));
        quiet_streams quiet;
        quillfab::layout_frames_t frames = quillfab::layout_parts_box2d(parts, universe, true, Vec2(0, -10));
        final_layout = frames.back();
        steps = universe->step_count;
        benchmark::DoNotOptimize(frames);
    }
    report(state, final_layout, pages_with_parts(final_layout));
    state.counters["steps"] = steps;
}

void BM_KdTreeLayout(benchmark::State& state)
{
    const part_list_t parts = mixed_parts(int(state.range(0)));
    quillfab::layout_t layout;
    for (auto _ : state) {
        layout = quillfab::layout_parts_kdtree(parts, page_size, spacing);
        benchmark::DoNotOptimize(layout);
    }
    report(state, layout, pages_with_parts(layout));
}

struct rect_t
{
    double x0, y0, x1, y1;
};

bool overlaps(const rect_t& a, const rect_t& b)
{
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

/// Bottom-left placement of the parts' boxes (each grown by spacing), tallest
/// first: a box goes to the lowest, then leftmost, free corner position of
/// the first page that has one.
quillfab::layout_t bottom_left(const part_list_t& parts)
{
    part_list_t order = parts;
    std::stable_sort(order.begin(), order.end(), [](const part_ptr& a, const part_ptr& b) {
        return quillfab::part_extent(*a)[1] > quillfab::part_extent(*b)[1];
    });
    std::vector<std::vector<rect_t>> pages;
    quillfab::layout_t layout;
    for (const part_ptr& part : order) {
        const Vec2 size = quillfab::part_extent(*part) + Vec2(2 * spacing, 2 * spacing);
        bool done = false;
        for (size_t p = 0; p <= pages.size() && !done; ++p) {
            if (p == pages.size()) {
                pages.emplace_back();
                layout.emplace_back();
            }
            std::vector<double> xs{0}, ys{0};
            for (const rect_t& r : pages[p]) {
                xs.push_back(r.x1);
                ys.push_back(r.y1);
            }
            std::sort(ys.begin(), ys.end());
            std::sort(xs.begin(), xs.end());
            for (double y : ys) {
                for (double x : xs) {
                    const rect_t candidate{x, y, x + size[0], y + size[1]};
                    if (candidate.x1 > page_size[0] || candidate.y1 > page_size[1]) continue;
                    if (std::any_of(pages[p].begin(), pages[p].end(),
                                    [&](const rect_t& r) { return overlaps(r, candidate); }))
                        continue;
                    pages[p].push_back(candidate);
                    quillfab::LayoutInfo info;
                    info.x = x + spacing;
                    info.y = y + spacing;
                    info.part = part;
                    layout[p].push_back(info);
                    done = true;
                    break;
                }
                if (done) break;
            }
            // A part larger than an empty page gets that page to itself.
            if (!done && pages[p].empty()) {
                pages[p].push_back({0, 0, size[0], size[1]});
                quillfab::LayoutInfo info;
                info.part = part;
                layout[p].push_back(info);
                done = true;
            }
        }
    }
    return layout;
}

void BM_BottomLeft(benchmark::State& state)
{
    const part_list_t parts = mixed_parts(int(state.range(0)));
    quillfab::layout_t layout;
    for (auto _ : state) {
        layout = bottom_left(parts);
        benchmark::DoNotOptimize(layout);
    }
    report(state, layout, pages_with_parts(layout));
}

// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// on a loaded machine, so that the three share its load alike.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

}  // namespace

BENCHMARK(BM_BottomLeft)->Apply(Sizes);
BENCHMARK(BM_KdTreeLayout)->Apply(Sizes);
BENCHMARK(BM_PhysicsLayout)->Apply(Sizes)->Iterations(1);
