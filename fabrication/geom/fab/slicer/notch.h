#pragma once
// quillfab::slicer::notch: slots where parts of crossing slices meet, so that
// a waffle slides together. At each crossing one part is slotted from the
// middle of the crossing towards one end of the slices' common line and the
// other part towards the other end; the slots are stock_depth - kerf wide,
// may flare at their mouths (notch_smooth_factor, notch_smooth_angle) and get
// reliefs at their inner corners for a cylindrical cutter (dogbone_length,
// dogbone_angle, tool_diameter). Each slot is labelled with the number of the
// slice that goes into it. Parts that cannot be notched cleanly get error
// records and are still notched; a model that falls apart is reported once.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/cutting/part.h"
#include "fab/slicer/slice.h"
#include "quill/Box.h"
#include "quill/Vector.h"

namespace quillfab {

class error_t;
class prop_manager;

namespace slicer {

/// The notch settings, read once from the slicer's properties. Angles in
/// radians. The kerf never exceeds half the stock depth, so a slot is never
/// narrower than half the stock.
struct notch_params_t
{
    explicit notch_params_t(const prop_manager& props);
    notch_params_t() = default;

    double smooth_factor = 0;
    double smooth_angle = 0;
    double stock_depth = 0;
    double kerf = 0;
    double tool_diameter = 0;
    double dogbone_angle = 0;
    double dogbone_length = 0;
    double max_label_size = 0;

    /// (stock - kerf) / 2: half the slot's width.
    double half_width() const;
    /// ((smooth_factor + 1) * stock - kerf) / 2: half the mouth's width.
    double mouth_half_width() const;
    /// How far the walls run from the full slot width to the mouth's. A
    /// smooth angle of 0 (or a smooth factor of 0) means no flare.
    double flare_length() const;
};

/// Notches every pair of non-parallel slices (i before j in the list),
/// cutting the slots into the parts, then checks the assembly's connectivity
/// into errors. Parts named in flipped_parts have their notch directions
/// reversed.
void notch(std::vector<boost::shared_ptr<slice_t>>& slices, const prop_manager& props,
           std::vector<boost::shared_ptr<error_t>>& errors);

/// The common line of slice 1 with slice 2 in slice 1's frame: dir is the
/// unit axis in that frame, base the line's point nearest to the frame's
/// origin. The same parameter t names the same point in both slices.
void notch_base_and_axis(const slice_t& slice1, const slice_t& slice2, const quill::Vector<double, 3>& axis,
                         quill::Vector<double, 2>& base, quill::Vector<double, 2>& dir);

/// The counter-clockwise slot along base + t * dir over [s.min, s.max], its
/// inner end at s.min: left_end and right_end are where the material along
/// the mouth lines ends, past which the walls flare.
part_t::ring_t poly_notch(const quill::Vector<double, 2>& base, const quill::Vector<double, 2>& dir,
                          const quill::Box<double>& s, double left_end, double right_end,
                          const notch_params_t& settings);

}  // namespace slicer
}  // namespace quillfab
