#pragma once
// quillfab::plate_set_t: the plates of a construction with the joins where
// two perpendicular plates overlap and the corners where three of them meet.
// Construction finds the joins of every perpendicular pair and then the
// corners; split_joins cuts joins at the corners they pass through and links
// corners and joins both ways. Everything runs on the calling thread.

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <vector>

#include "fab/basics/box.h"
#include "fab/basics/intervals.h"
#include "fab/plate/plate.h"
#include "fab/plate/plate_corner.h"
#include "fab/plate/plate_join.h"

namespace quillfab {

using plate_ptr = boost::shared_ptr<plate_t>;
using plate_join_ptr = boost::shared_ptr<plate_join_t>;
using plate_corner_ptr = boost::shared_ptr<plate_corner_t>;
/// Hashes a shared pointer by the address it holds.
struct plate_ptr_hash
{
    template <class T>
    std::size_t operator()(const boost::shared_ptr<T>& p) const
    {
        return std::hash<const T*>()(p.get());
    }
};
using plate_join_set = std::unordered_set<plate_join_ptr, plate_ptr_hash>;

struct plate_set_t
{
    /// The plates (shared, not copied), their joins and their corners; the
    /// joins' corner pointers stay null until split_joins.
    explicit plate_set_t(const std::vector<plate_ptr>& plates);

    /// A fully independent copy: new plates, joins and corners linked to
    /// each other as the originals are.
    boost::shared_ptr<plate_set_t> copy() const;

    /// Cuts every join that passes through more than one corner (or through
    /// one and on past it) into pieces between consecutive corners; a join
    /// in keep stays whole with the corners inside it in `middles`. Then
    /// every corner lists the joins that end at or pass through it.
    void split_joins(const plate_join_set& keep);
    void split_joins();

    std::vector<plate_ptr> plates;
    std::vector<plate_join_ptr> joins;
    std::vector<plate_corner_ptr> corners;  ///< owned here; joins point at them
};

/// Appends the joins of the perpendicular plates a (smaller id) and b: one
/// per stretch of the line where both contours cross each other's mid-plane.
void find_plate_joins(std::vector<plate_join_ptr>& joins, const plate_ptr& a, const plate_ptr& b);

/// Where, within box's first coordinate, plate p's contour runs on past the
/// other plate's footprint [box.min.y, box.max.y] on the given side (+1:
/// below the footprint, -1: above it), d being the join axis in p's frame.
intervals_t plate_continuation_range(const plate_t& p, const quill::Vector<double, 2>& d, const box_t<2>& box,
                                     int side);
/// Whether that stretch is longer than p.height * 1e-4 in total.
bool plate_continues(const plate_t& p, const quill::Vector<double, 2>& d, const box_t<2>& box, int side);

/// The corners of the joins: three plates joined pairwise whose joins each
/// reach the slab of the plate across them, in plate order.
std::vector<plate_corner_ptr> find_plate_corners(const std::vector<plate_ptr>& plates,
                                                 const std::vector<plate_join_ptr>& joins);

}  // namespace quillfab
