#pragma once
// quillfab::plate_joinery::dovetail_joinery_t: plates joined by dovetails.
// At an L join the male plate carries a row of through tails and the female
// the sockets; at a T join the ending plate gets one sliding dovetail housed
// into the through plate, slid in from an open end; crossing plates are
// halved. The constructor decides every corner block's owner (a plate, or a
// T join whose two plates share it), the T joins that stay plain and the
// male of every L join; corners decide in the order of their plates' ids
// and where counts tie the lower plate id wins, so the order in which the
// plates come does not change the joints.

#include <boost/shared_ptr.hpp>

#include <unordered_map>
#include <unordered_set>

#include "fab/plate/nonflat_joinery.h"
#include "quill/Box.h"
#include "quill/Vector.h"

namespace quillfab {

struct plate_corner_t;
struct plate_join_t;
struct plate_or_join_t;

namespace plate_joinery {

class dovetail_joinery_t : public nonflat_joinery_t
{
public:
    /// Keeps cross and T joins whole and splits the others at their corners.
    /// Throws "dovetail_joinery_t: multiple x joins incident on a corner" and
    /// "dovetail_joinery_t: x join has an interior corner".
    explicit dovetail_joinery_t(boost::shared_ptr<plate_set_t> set);
    ~dovetail_joinery_t() override;

    bool supports(const plate_join_ptr& join) const override;
    void subtract(const plate_corner_ptr& corner, cutter_map_t& cutters) override;
    /// Throws "dovetail_joinery_t: T join doesn't reach the end of both
    /// plates in at least one direction" for a T join the dovetail cannot
    /// slide into.
    void subtract(const plate_join_ptr& join, cutter_map_t& cutters) override;

    /// One tail over the share `along` of a join, reaching the fraction h of
    /// `across` from across.min (narrow end) towards across.max (wide end,
    /// w of the share's length); its sides slope 1 in s, and the narrow end
    /// keeps at least m of the share's length. Local (u, y) points map to
    /// u d + y perp(d).
    static polygon_t tail_polygon(const quill::Vector<double, 2>& d, const quill::Box<double>& along,
                                  const quill::Box<double>& across, double s, double w, double m, double h);

    int tail_count = 2;
    double slope = 7.0;
    double tail_width = 0.7;
    double min_tail_width = 0.3;
    double l_depth = 1.0;  ///< L tails as a fraction of the band across the join
    double t_depth = 0.5;  ///< sliding dovetails as a fraction of the through plate's thickness
    /// The plate, or the T join whose two plates keep, each corner's block.
    std::unordered_map<const plate_corner_t*, boost::shared_ptr<plate_or_join_t>> corner_owner;
    std::unordered_map<const plate_join_t*, plate_ptr> male_plate;
    std::unordered_set<const plate_join_t*> skip;  ///< T joins left plain
};

}  // namespace plate_joinery
}  // namespace quillfab
