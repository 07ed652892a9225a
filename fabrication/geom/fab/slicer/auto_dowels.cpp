#include "fab/slicer/auto_dowels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "fab/common/prop_manager.h"
#include "fab/triangulation/constrained_delaunay.h"
#include "fab/basics/abb_tree.h"
#include "fab/cutting/page_size.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/polygon.h"
#include "fab/slicer/biscuits.h"
#include "fab/slicer/mesh_slicer.h"
#include "fab/slicer/slice.h"
#include "fab/slicer/slicer_errors.h"
#include "fab/slicer/split_part.h"

namespace quillfab {
namespace slicer {

namespace {

using vec2 = part_t::point_t;
using pair_set_t = std::set<std::pair<int, int>>;
const double kPi = 3.14159265358979323846;

// Candidates tried per part; the search stops early once a rod crosses every
// slice.
const int kCandidates = 32;
// Draws that land outside the slice do not count against kCandidates; this
// bounds them, so a region the triangulation got wrong cannot spin forever.
const int kMaxDraws = 64 * kCandidates;

// Uniform reals in [lo, hi) from one 32-bit word each, so that the draws are
// the same on every platform and library.
class draw_t
{
public:
    explicit draw_t(uint32_t seed) : m_generator(seed) {}
    double operator()(double lo, double hi) { return lo + (hi - lo) * (m_generator() / 4294967296.0); }

private:
    std::mt19937 m_generator;
};

vec2 unit_or_x(const vec2& v)
{
    const double length = v.length();
    return length > 0 ? vec2(v / length) : vec2(1, 0);
}

struct triangulation_t
{
    std::vector<quill::Vector<double, 2>> points;
    std::vector<quill::Vector<int, 3>> triangles;
};

// The region's rings as one constrained triangulation, every point jittered
// by up to 1e-6 of the region's larger side first (x, then y, point after
// point, from the same draws as the candidates), with a seed just to the
// right of each ring so that what lies outside the region is left out.
triangulation_t triangulate_region(const polygon_set_t& region, draw_t& draw)
{
    triangulation_t t;
    std::vector<quill::Vector<int, 2>> constraints;
    box_t<2> box;
    for (const polygon_t& ring : region) {
        const int first = static_cast<int>(t.points.size());
        for (size_t k = 0; k < ring.size(); ++k) {
            t.points.push_back(ring[k]);
            for (int axis = 0; axis < 2; ++axis) {
                box.min[axis] = std::min(box.min[axis], ring[k][axis]);
                box.max[axis] = std::max(box.max[axis], ring[k][axis]);
            }
            const int next = k + 1 < ring.size() ? first + static_cast<int>(k) + 1 : first;
            constraints.emplace_back(first + static_cast<int>(k), next);
        }
    }
    const double N = t.points.empty() ? 0 : std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]);
    for (auto& p : t.points) {
        p[0] += draw(-1e-6 * N, 1e-6 * N);
        p[1] += draw(-1e-6 * N, 1e-6 * N);
    }
    std::vector<quill::Vector<double, 2>> seeds;
    size_t first = 0;
    for (const polygon_t& ring : region) {
        if (ring.size() >= 3) {
            const vec2 a = t.points[first], b = t.points[first + 1], c = t.points[first + 2];
            const vec2 sum = unit_or_x(b - a) + unit_or_x(c - b);
            const vec2 n = unit_or_x(vec2(sum[1], -sum[0]));
            seeds.push_back(b + n * (1e-6 * std::max((b - a).length(), (c - b).length())));
        }
        first += ring.size();
    }
    t.triangles = constrained_delaunay(t.points, constraints, true, seeds);
    return t;
}

double triangle_area(const triangulation_t& t, const quill::Vector<int, 3>& tri)
{
    const vec2 a = t.points[tri[0]], b = t.points[tri[1]], c = t.points[tri[2]];
    return 0.5 * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
}

bool slice_holds(const slice_t& slice, const vec2& p)
{
    for (const auto& part : slice.parts)
        if (polygon_inside(part->polygons, p)) return true;
    return false;
}

box_t<2> footprint(const vec2& p, double S)
{
    box_t<2> box;
    box.min = p - vec2(S, S);
    box.max = p + vec2(S, S);
    return box;
}

struct best_t
{
    vec2 point;
    pair_set_t pairs;
};

// The best of up to kCandidates rod positions inside the part's inset region:
// its centroid first, then points drawn evenly over the region's area.
best_t best_rod(const std::vector<boost::shared_ptr<slice_t>>& slices, int L, const part_t& part,
                const triangulation_t& region, double S, draw_t& draw)
{
    std::vector<double> sums;
    double g = 0;
    for (const auto& tri : region.triangles) sums.push_back(g += triangle_area(region, tri));
    if (!sums.empty()) sums.back() = std::numeric_limits<double>::infinity();

    best_t best;
    for (int i = 0; i < kMaxDraws; ++i) {
        vec2 p = polygon_centroid(part.polygons);
        if (i > 0) {
            if (region.triangles.empty()) break;
            const double u = draw(0, g);
            const size_t k = std::lower_bound(sums.begin(), sums.end(), u) - sums.begin();
            double alpha = draw(0, 1), beta = draw(0, 1);
            if (alpha + beta >= 1) {
                alpha = 1 - alpha;
                beta = 1 - beta;
            }
            const auto& tri = region.triangles[k];
            p = region.points[tri[0]] * alpha + region.points[tri[1]] * beta +
                region.points[tri[2]] * (1 - alpha - beta);
        }
        if (!slice_holds(*slices[L], p)) continue;
        pair_set_t pairs;
        walk_slices(slices, L, -1, footprint(p, S), pairs);
        walk_slices(slices, L, +1, footprint(p, S), pairs);
        if (pairs.size() > best.pairs.size()) {
            best.point = p;
            best.pairs = std::move(pairs);
        }
        if (best.pairs.size() + 1 == slices.size() || i >= kCandidates - 1) break;
    }
    return best;
}

// The rod's diameter: six sides take a fixed size, slot and cross dowels are
// at least as wide as the stock.
double dowel_diameter(const prop_manager& props)
{
    const int sides = props.get_value_of<int>("dowel_sides");
    if (sides == 6) return 0.2756;
    double d = props.get_value_of<double>("dowel_diameter");
    const double stock = props.get_value_of<double>("stock_depth");
    if ((sides == 12 || sides == 13 || sides == 14) && stock >= d) d = stock;
    return d;
}

}  // namespace

std::vector<part_t::point_t> computeAutoDowelPoints(const abb_tree_t<3, 2>& tree, const prop_manager& props,
                                                    mat_t<3, 3, double> frame,
                                                    std::vector<boost::shared_ptr<error_t>>& errors)
{
    // 1-2. The slices as the pipeline makes them, split pieces included.
    std::vector<boost::shared_ptr<slice_t>> slices;
    try {
        slices = slice(tree, props, frame);
        if (props.get_value_of<bool>("split_large_parts")) {
            const vec2 page = page_size(props);
            const double max_connector = props.get_value_of<double>("max_connector_size");
            const double kerf = props.get_value_of<double>("kerf");
            for (const auto& s : slices) split_slice_parts(*s, page, max_connector, kerf);
        }
    } catch (const std::exception& e) {
        errors.push_back(boost::shared_ptr<error_t>(new exceptional_error_t("slicing error", e)));
        return {};
    }

    // 3. The rod's radius, kerf included.
    const double S = (dowel_diameter(props) + props.get_value_of<double>("kerf")) / 2;
    const double border = props.get_value_of<double>("dowel_border_tolerance");
    const double area_tolerance = props.get_value_of<double>("dowel_area_tolerance");

    // 4. Every part of every slice still needs a dowel.
    std::map<int, std::set<int>> waiting;
    for (size_t s = 0; s < slices.size(); ++s) {
        std::set<int>& parts = waiting[static_cast<int>(s)];
        for (size_t p = 0; p < slices[s]->parts.size(); ++p) parts.insert(static_cast<int>(p));
    }
    draw_t draw(1023);

    // 5. From the lowest slice up, a rod per part not yet served.
    std::vector<vec2> points;
    while (!waiting.empty()) {
        const int L = waiting.begin()->first;
        const std::set<int> parts = waiting.begin()->second;
        waiting.erase(waiting.begin());
        for (int P : parts) {
            const part_t& part = *slices[L]->parts[P];
            const polygon_set_t inset = polygon_offset(part.polygons, -(S + border), true);
            if (signed_poly_area(inset) < area_tolerance * kPi * S * S) {
                std::cout << "part " << part.name << "too small; skipping" << std::endl;
                continue;
            }
            const triangulation_t region = triangulate_region(inset, draw);
            const best_t best = best_rod(slices, L, part, region, S, draw);
            if (best.pairs.empty()) {
                std::cout << "missed " << part.name << std::endl;
                continue;
            }
            points.push_back(best.point);
            for (const auto& pair : best.pairs) {
                const auto it = waiting.find(pair.first);
                if (it == waiting.end()) continue;
                it->second.erase(pair.second);
                if (it->second.empty()) waiting.erase(it);
            }
        }
    }
    return points;
}

}  // namespace slicer
}  // namespace quillfab
