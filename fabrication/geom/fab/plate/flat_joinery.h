#pragma once
// quillfab::plate_joinery::flat_joinery_t: joinery styles that only cut
// regions out of each plate's 2-D contour. apply runs the style over every
// join of the set, collects the regions to cut per plate and cuts them;
// offset then moves the plates' side faces for a press or loose fit, and the
// static parts turns the cut plates into labelled flat parts for the cut
// file, numbered from a disassembly order.

#include <boost/shared_ptr.hpp>

#include <unordered_map>
#include <utility>
#include <vector>

#include "fab/plate/joinery_base.h"
#include "fab/plate/plate_set.h"
#include "fab/polygon/polygon.h"
#include "quill/Vector.h"

namespace quillfab {

class part_t;

namespace plate_joinery {

/// The regions to cut out of each plate, in the plate's frame.
using removal_map_t = std::unordered_map<plate_ptr, polygon_set_t, plate_ptr_hash>;
/// The ids of the plates taken off together and the direction they go.
using disassembly_step_t = std::pair<std::vector<int>, quill::Vector<double, 3>>;
using disassembly_order_t = std::vector<disassembly_step_t>;

class flat_joinery_t : public joinery_t
{
public:
    explicit flat_joinery_t(boost::shared_ptr<plate_set_t> set);
    ~flat_joinery_t() override;

    /// Cuts every plate of the set in place. The style's subtract runs over
    /// every join before any plate is cut, so a failure leaves all uncut.
    virtual void apply();
    virtual bool supports(const plate_join_ptr& join) const = 0;
    /// Adds, for one join, the regions each of its plates loses.
    virtual void subtract(const plate_join_ptr& join, removal_map_t& removals) = 0;

    /// Moves the side faces of the plates: faces pressing against each
    /// other inside an interlocking joint overlap by fit_overlap (a negative
    /// value leaves that gap), other touching faces stay in contact, and
    /// side faces touching nothing move out by free_face_offset. Thickness
    /// never changes. Throws std::runtime_error, before anything moves, when
    /// a contact is not a rectangle or no consistent set of moves exists.
    void offset(double fit_overlap, double free_face_offset);

    /// Assembly numbers from a disassembly order: the single plates in the
    /// reverse order of their removal, the last one freed getting 0.
    static std::unordered_map<int, int> id_to_label(const disassembly_order_t& order);
    /// One flat part per plate, in plate order: the contour grown by half the
    /// kerf, named by its label number and labelled inside. Throws
    /// "flat_joinery_t::parts: make_parts returned nothing" for a plate left
    /// without a contour.
    static std::vector<boost::shared_ptr<part_t>> parts(const std::vector<plate_ptr>& plates, double kerf,
                                                        const disassembly_order_t& order);
};

}  // namespace plate_joinery
}  // namespace quillfab
