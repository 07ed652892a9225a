#pragma once
// quillfab::plate_corner_t: three mutually perpendicular plates whose joins
// meet in one place.

#include <boost/shared_ptr.hpp>

#include <iosfwd>
#include <vector>

#include "quill/Box.h"
#include "quill/Vector.h"

namespace quillfab {

struct plate_t;
struct plate_join_t;

struct plate_corner_t
{
    /// The slab, along axis, of the first plate whose normal is parallel to
    /// it (|n x axis|^2 < 1e-8); throws "plate_corner_t::box: got
    /// nonorthogonal axis" when no plate qualifies.
    quill::Box<double> box(const quill::Vector<double, 3>& axis) const;

    boost::shared_ptr<plate_t> plates[3];
    std::vector<boost::shared_ptr<plate_join_t>> joins;
};

std::ostream& operator<<(std::ostream& os, const boost::shared_ptr<plate_corner_t>& corner);

}  // namespace quillfab
