#pragma once
// quill::EdgeViewer walks the boundary of one closed planar polygon by arc
// length t, the length travelled from point 0 along the edges in point order;
// the walk goes on past the closing edge, so t and t + P (P the perimeter)
// name the same point one turn later, and negative t counts turns backwards.
// The viewer keeps one current edge, moved edge by edge or by a jump through
// a cache of cumulative edge lengths. On that walk it turns intervals of t
// into polylines along the boundary, and cuts intervals of t down to the
// stretches of boundary inside a polygon set (winding number at least 1).
//
// The public operations never move the viewer they are called on: they walk
// a copy. Copies share the polygon holder and the immutable cache, so several
// threads may use one viewer. Broken preconditions throw
// quill::debug::assertion_error.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/basics/box.h"
#include "quill/Vector.h"

namespace quillfab {
template <int d, int k>
class abb_tree_t;
}

namespace quill {

class EdgeViewer
{
public:
    using point_t = Vector<double, 2>;
    using polygon_t = std::vector<point_t>;
    using polygon_set_t = std::vector<polygon_t>;
    using interval_t = quillfab::box_t<1>;
    using line_strip_t = std::vector<point_t>;

    /// Walks the polygon, which must stay alive and unchanged, from edge 0 of
    /// turn 0. The polygon must have a point.
    explicit EdgeViewer(const polygon_t& poly);
    /// As above, holding the polygon.
    explicit EdgeViewer(const boost::shared_ptr<const polygon_t>& poly);

    /// The current edge covers [edge_start_t(), edge_end_t()].
    double edge_start_t() const;
    double edge_end_t() const;
    /// The perimeter (the last cache entry).
    double poly_total_length() const;

    /// The point at t on the current edge.
    point_t point_on_edge(double t) const;

    /// One polyline along the boundary per interval [lo, hi].
    std::vector<line_strip_t> intervals_to_line_strips(const std::vector<interval_t>& intervals) const;
    /// The parts of the intervals whose boundary points lie inside the
    /// polygon set (winding number >= 1), by interval, then along the
    /// boundary.
    std::vector<interval_t> perimeter_intersection(const std::vector<interval_t>& intervals,
                                                   const polygon_set_t& polys) const;

private:
    friend struct EdgeViewerAccess;

    static boost::shared_ptr<const std::vector<double>> make_endt_cache(const polygon_t& poly);
    double lookup_end_t(uint64_t edge) const;
    double edge_delta_t() const;
    bool edge_contains_t(double t) const;
    int direction_to_t(double t) const;
    double distance_to_t(double t) const;
    void adjust_step(int k);
    void seek_to_t(double target);
    void jump_to_t(double target);

    boost::shared_ptr<const void> holder;
    const polygon_t& poly;
    int loops = 0;
    int steps = 0;
    boost::shared_ptr<const std::vector<double>> edge_endt_cache;
};

/// A viewer without a cache that refers to its polygon; it only steps.
class RefEdgeViewer
{
public:
    /// The polygon must have a point and outlive the viewer.
    explicit RefEdgeViewer(const std::vector<Vector<double, 2>>& poly) : poly(poly) {}

private:
    friend struct EdgeViewerAccess;

    void adjust_step(int k);

    const std::vector<Vector<double, 2>>& poly;
    int loops = 0;
    int steps = 0;
};

/// The winding number of the point with respect to a polygon set's segment
/// tree (quillfab::polygon_tree): counter-clockwise rings count +1.
int winding_number(const quillfab::abb_tree_t<2, 1>& tree, const Vector<double, 2>& p);

}  // namespace quill
