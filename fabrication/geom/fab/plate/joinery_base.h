#pragma once
// quillfab::plate_joinery::joinery_t: the root of the plate joinery styles.
// It holds the plate set being joined (shared with the caller, its plates
// changed in place) and decides which plate of a cross join is notched from
// which end.

#include <boost/shared_ptr.hpp>

#include "quill/Vector.h"

namespace quillfab {

struct plate_t;
struct plate_join_t;
struct plate_set_t;

namespace plate_joinery {

class joinery_t
{
public:
    explicit joinery_t(boost::shared_ptr<plate_set_t> set);
    virtual ~joinery_t();

    /// For a cross join of two plates, the plate that continues past the
    /// join's box.min end (the other is slotted from that end). Throws when a
    /// plate runs through on both sides or both continue on one side; when
    /// neither reaches past the box, generic_direction breaks the tie.
    boost::shared_ptr<plate_t> notch_start(const boost::shared_ptr<plate_join_t>& join) const;

    boost::shared_ptr<plate_set_t> set;
    /// A direction in general position with respect to a construction's.
    quill::Vector<double, 3> generic_direction;
};

}  // namespace plate_joinery
}  // namespace quillfab
