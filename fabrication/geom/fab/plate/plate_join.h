#pragma once
// quillfab::plate_join_t: a stretch of the line along which two
// perpendicular plates overlap, with the plates around it by side, and the
// corners at its ends once plate_set_t::split_joins has run.

#include <boost/shared_ptr.hpp>

#include <iosfwd>
#include <vector>

#include "fab/plate/plate.h"
#include "quill/Box.h"
#include "quill/Vector.h"

namespace quillfab {

struct plate_corner_t;

struct plate_join_t : plate_or_join_t
{
    plate_join_t() = default;
    plate_join_t(const plate_join_t& other) = default;

    /// c0 set and equal to c1: the whole join lies within one corner.
    bool in_one_corner() const;
    /// All four slots filled: two plates crossing.
    bool is_x() const;
    /// One plate continues on both sides, the other ends at it.
    bool is_t() const;
    /// Both plates end at the join.
    bool is_l() const;
    /// Opposite slots filled with different plates.
    bool is_split() const;
    /// The distinct filled slots in slot order.
    std::vector<boost::shared_ptr<plate_t>> unique_plates() const;
    /// The join's plate that is not `plate`; the join must hold two plates.
    boost::shared_ptr<plate_t> other(const boost::shared_ptr<plate_t>& plate) const;
    /// For a T join, the plate present on one side only.
    boost::shared_ptr<plate_t> t_base() const;

    quill::Vector<double, 3> axis = quill::Vector<double, 3>(0, 0, 0);  ///< first plate's normal x second plate's normal
    quill::Box<double> box;         ///< extent along axis, t = axis . P
    /// Slots 0 and 2: the first plate on sides -1 and +1 of the second plate;
    /// slots 1 and 3: the second plate on sides -1 and +1 of the first.
    boost::shared_ptr<plate_t> plates[4];
    plate_corner_t* c0 = nullptr;  ///< corner at the low end of box, null for a free end
    plate_corner_t* c1 = nullptr;  ///< corner at the high end
    std::vector<plate_corner_t*> middles;  ///< corners inside a join kept whole, in order
};

std::ostream& operator<<(std::ostream& os, const boost::shared_ptr<plate_join_t>& join);

}  // namespace quillfab
