#pragma once
// quillfab::plate_joinery::dowel_joinery_t: plates joined by round dowels. At
// every L or T join the female plate (the one that ends there, or the higher
// id of an L pair) is cut back to the male's face and a row of dowels is
// drilled through the male into the female's end; both plates get the holes.
// Cross joins are halved. Every corner block goes to one plate.

#include <boost/shared_ptr.hpp>

#include <unordered_map>
#include <vector>

#include "fab/plate/nonflat_joinery.h"
#include "quill/Vector.h"

namespace quillfab {

struct plate_corner_t;

namespace plate_joinery {

struct dowel_t
{
    int id = 0;
    quill::Vector<double, 3> center;  ///< the middle of the dowel
    quill::Vector<double, 3> axis;    ///< unit drilling direction
    double length = 0;
    double radius = 0;
    int resolution = 0;  ///< sides of the prism standing for the cylinder

    /// The prism inscribed in the cylinder, reaching length / 2 to each side
    /// of the center; its id is the dowel's.
    boost::shared_ptr<polymesh_t> mesh() const;
};

class dowel_joinery_t : public nonflat_joinery_t
{
public:
    /// Splits the set's joins at their interior corners and gives every
    /// corner to the plate that is the stem of the fewest T joins there (the
    /// lowest id among equals), never to the plate notched next to it by a
    /// cross join. Throws "dowel_joinery_t: multiple x joins incident on a
    /// corner".
    explicit dowel_joinery_t(boost::shared_ptr<plate_set_t> set);
    ~dowel_joinery_t() override;

    bool supports(const plate_join_ptr& join) const override;
    void subtract(const plate_corner_ptr& corner, cutter_map_t& cutters) override;
    /// Prints a warning block and makes no dowels where the join is too
    /// short; throws when the female is too thin or the male too thick for
    /// the dowel sizes.
    void subtract(const plate_join_ptr& join, cutter_map_t& cutters) override;

    double dowel_length = 2.0;
    double dowel_diameter = 0.125;
    double dowel_density = 1.0;  ///< wanted dowels per unit of join length
    double dowel_depth = 0;      ///< how far inside the male's outer face a dowel starts
    int dowel_resolution = 20;
    /// Every dowel made, under both plates it joins.
    std::unordered_map<plate_ptr, std::vector<boost::shared_ptr<dowel_t>>, plate_ptr_hash> dowels;
    int next_id = 0;
    std::unordered_map<const plate_corner_t*, plate_ptr> corner_owner;
};

}  // namespace plate_joinery
}  // namespace quillfab
