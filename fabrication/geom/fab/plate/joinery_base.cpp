/*
 * Decides which of two crossing plates is notched from which end, first from where their contours
 * stop beyond the join and, if both stop at both ends, from a fixed generic direction.
 */
#include "fab/plate/joinery_base.h"

#include <stdexcept>

#include "fab/plate/join_geometry.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/plate_set.h"
#include "quill/Debug.h"

namespace quillfab {
namespace plate_joinery {

namespace {

double sign(double x)
{
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}

}  // namespace

joinery_t::joinery_t(boost::shared_ptr<plate_set_t> set_) : set(std::move(set_)), generic_direction(11, 13, 17) {}

joinery_t::~joinery_t() = default;

boost::shared_ptr<plate_t> joinery_t::notch_start(const boost::shared_ptr<plate_join_t>& join) const
{
    QUILL_ASSERT("quillfab::plate_joinery::joinery_t::notch_start", !join->is_split() && join->is_x());
    const auto plates = join->unique_plates();
    QUILL_ASSERT("quillfab::plate_joinery::joinery_t::notch_start", plates.size() == 2);
    bool ends[2][2];
    for (int k = 0; k < 2; ++k) {
        const quill::Box<double> strip = join_strip(join, plates[k]);
        box_t<2> box;
        box.min = vec2(join->box.min, strip.min);
        box.max = vec2(join->box.max, strip.max);
        const vec2 d = join_direction(join, plates[k]);
        ends[k][0] = plate_ends(*plates[k], d, box, quill::Vector<int, 2>(-1, 0));
        ends[k][1] = plate_ends(*plates[k], d, box, quill::Vector<int, 2>(1, 0));
        // A plate open at both ends could not be slid into a slot from either one.
        if (!ends[k][0] && !ends[k][1])
            throw std::runtime_error("joinery_t::notch_start: plate continues on both sides of notch join");
    }
    for (int s = 0; s < 2; ++s)
        if (!ends[0][s] && !ends[1][s])
            throw std::runtime_error("joinery_t::notch_start: both plates continue on the same side of notch join");
    // The checks above leave at most one open end per plate and one open plate per end, so the
    // first open end settles the answer. Plate 0 open at the max end (a = 0, s = 1) gives
    // plates[1].
    for (int a = 0; a < 2; ++a)
        for (int s = 0; s < 2; ++s)
            if (!ends[a][s]) return plates[a ^ s];

    const vec3& g = generic_direction;
    const double sigma = sign(g.dot(join->axis));
    const vec3 a = join->axis * sigma;
    double t[2];
    for (int k = 0; k < 2; ++k) {
        const vec3& n = plates[k]->plane.n;
        // Orienting the axis and normals towards g makes t independent of their signs. For axis
        // (0, 0, 1) and normals (1, 0, 0) and (0, 1, 0), t is 13 and -11, so plates[0] is
        // returned.
        const vec3 nk = n * sign(g.dot(n));
        t[k] = nk.cross(g).dot(a);
    }
    // Reversing the axis swaps the min and max ends, so the choice flips with sigma to keep the
    // same physical notch.
    return ((t[0] < t[1]) != (sigma < 0)) ? plates[1] : plates[0];
}

}  // namespace plate_joinery
}  // namespace quillfab
