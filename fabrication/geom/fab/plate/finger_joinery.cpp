/*
 * Divides one join at a time into stretches, gives each stretch to one plate and adds the boxes
 * the other plates lose to the caller's removal map. The constructor fixes the corner owners
 * first, because subtract chooses the starting plate and the number of fingers so that the end
 * fingers fall to them. A random start therefore survives only on a join that is not a cross join
 * and has no owner at either end.
 */
#include "fab/plate/finger_joinery.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "fab/plate/join_geometry.h"
#include "fab/plate/plate_corner.h"
#include "fab/plate/plate_join.h"
#include "quill/Debug.h"

namespace quillfab {
namespace plate_joinery {

namespace {

/// Conditions that plate data can break (not only a caller's slip) are
/// reported as runtime errors so that a host can recover.
void require(bool condition, const char* text)
{
    if (!condition) throw std::runtime_error(std::string("finger_joinery_t::subtract: failed ") + text);
}

}  // namespace

finger_joinery_t::finger_joinery_t(boost::shared_ptr<plate_set_t> set_) : flat_joinery_t(std::move(set_))
{
    set->split_joins();
    for (const auto& corner : set->corners) {
        plate_join_ptr x;
        for (const auto& join : corner->joins) {
            if (!join->is_x()) continue;
            if (x) throw std::runtime_error("finger_joinery_t: multiple x joins incident on a corner");
            x = join;
        }
        if (!x) continue;
        const plate_ptr s = notch_start(x);
        corner_owner[corner.get()] = x->c0 == corner.get() ? s : x->other(s);
    }
    for (const auto& corner : set->corners)
        if (!corner_owner.count(corner.get())) corner_owner[corner.get()] = corner->plates[0];
}

finger_joinery_t::~finger_joinery_t() = default;

void finger_joinery_t::set_seed(int seed)
{
    randomize = seed != 0;
    if (seed != 0) rng.seed(static_cast<std::uint32_t>(seed));
}

bool finger_joinery_t::supports(const plate_join_ptr& join) const
{
    return !join->is_split();
}

void finger_joinery_t::subtract(const plate_join_ptr& join, removal_map_t& removals)
{
    require(supports(join), "supports(join)");
    require(join->middles.empty(), "!join->middles.size()");
    const quill::Box<double> span = join_span(join);
    const auto plates = join->unique_plates();
    const int P = static_cast<int>(plates.size());
    require(P > 1, "plates.size() > 1");

    int n;
    if (join->in_one_corner())
        n = 1;
    else if (join->is_x())
        n = 2;
    else {
        // A nonzero finger_count takes precedence over finger_width. Width 3 on a length of 10
        // gives 3.33 + 0.5, floored to 3; the maximum below then ensures at least P + 1 fingers.
        int c = finger_count;
        if (c == 0 && finger_width == 0)
            throw std::runtime_error("finger_joinery: one of finger_count and finger_width must be nonzero");
        if (c == 0) c = static_cast<int>(std::floor((span.max - span.min) / finger_width + 0.5));
        n = std::max(c, P + 1);
    }

    // P, one past the last plate index, means no owner; std::find yields the same value when the
    // corner's owner is not part of this join.
    int owner[2] = {P, P};
    const plate_corner_t* ends[2] = {join->c0, join->c1};
    for (int e = 0; e < 2; ++e) {
        if (!ends[e]) continue;
        const auto found = corner_owner.find(ends[e]);
        if (found == corner_owner.end()) continue;
        owner[e] = static_cast<int>(std::find(plates.begin(), plates.end(), found->second) - plates.begin());
    }

    int start = 0;
    // The draw is taken even where start is replaced below, so corner ownership does not shift the
    // random sequence for later joins.
    if (randomize) start = static_cast<int>(rng() >> 31);
    int forced_start = 0;
    if (join->is_x()) {
        require(P == 2, "plates.size() == 2");
        forced_start = notch_start(join) == plates[1] ? 1 : 0;
        start = forced_start;
    }
    if (owner[0] < P) {
        start = (P - owner[0]) % P;
        require(start % P == owner[0], "start % plates.size() == owner[0]");
        // Adds the fewest fingers that make the last one fall to owner[1]; (n + 1) * P keeps the
        // dividend positive. With P = 2, n = 3, start = 0 and owner[1] = 1, 7 % 2 adds one finger
        // and the holders run 0, 1, 0, 1.
        if (owner[1] < P) n += (owner[1] + 1 + (n + 1) * P - n - start) % P;
    } else if (owner[1] < P) {
        start = (owner[1] + 1 + (n + 1) * P - n) % P;
    }
    if (owner[1] < P) require((start + n - 1) % P == owner[1], "(start + n-1) % plates.size() == owner[1]");
    if (join->is_x()) {
        require(n == 2, "n == 2");
        require(start == forced_start, "start == forced_start");
    }
    if (join->in_one_corner()) require(n == 1, "n == 1");

    const double step = (span.max - span.min) / n;
    for (int i = 0; i < n; ++i) {
        // The end fingers reach to the ends of join->box instead of span, so their holders keep
        // those end stretches too. This is why start and n must agree with the corner owners.
        const double lo = i == 0 ? join->box.min : span.min + i * step;
        const double hi = i == n - 1 ? join->box.max : span.min + (i + 1) * step;
        const int holder = (start + i) % P;
        for (int k = 0; k < P; ++k) {
            if (k == holder) continue;
            const vec2 d = join_direction(join, plates[k]);
            const quill::Box<double> strip = join_strip(join, plates[k]);
            box_t<2> box;
            box.min = vec2(lo, strip.min);
            box.max = vec2(hi, strip.max);
            removals[plates[k]].push_back(box_polygon(expand_box(*plates[k], d, box), d));
        }
    }
}

}  // namespace plate_joinery
}  // namespace quillfab
