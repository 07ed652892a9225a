#pragma once
// The measuring and querying half of the 2-D polygon library: areas,
// perimeters, centroids, distances, nearest points, containment, the
// self-intersection test, the edge tree of a polygon set and the intervals in
// which a line or a strip runs inside polygons.
//
// A ring is a closed polygon whose last point joins its first without being
// repeated; a polygon set is a list of rings with no nesting structure, outer
// boundaries counter-clockwise (positive signed area) and holes clockwise.
// Edge j of a ring of n points runs from point j-1 to point j, point -1 being
// point n-1: edge 0 is the closing edge. polygon_tree numbers the edges of a
// set in that order, ring after ring.
//
// Every function only reads its arguments and keeps no state; concurrent calls
// are safe. Broken preconditions throw quill::debug::assertion_error.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/basics/box.h"
#include "quill/Box.h"
#include "quill/RawArray.h"
#include "quill/Vector.h"

namespace quillfab {

template <int d, int k>
class abb_tree_t;

using polygon_t = std::vector<quill::Vector<double, 2>>;
using polygon_set_t = std::vector<polygon_t>;

/// @name Areas, perimeters, centroids
///@{
/// The shoelace area, counter-clockwise positive; 0 for an empty ring. A last
/// point equal to the first is not counted twice.
double signed_poly_area(const polygon_t& poly);
/// The sum of the rings' signed areas.
double signed_poly_area(const polygon_set_t& polys);
/// |signed_poly_area(poly)|.
double poly_area(const polygon_t& poly);
/// |signed_poly_area(polys)|: holes subtract from their outer boundaries.
double poly_area(const polygon_set_t& polys);
/// The length of the closed ring; 0 for fewer than two points.
double polygon_perimeter(const polygon_t& poly);
double polygon_perimeter(const polygon_set_t& polys);
/// The area centroid; a ring of zero area gives non-finite coordinates.
quill::Vector<double, 2> polygon_centroid(const polygon_t& poly);
/// The area centroid of the whole set, holes counting negatively.
quill::Vector<double, 2> polygon_centroid(const polygon_set_t& polys);
///@}

/// @name Distances and nearest points
///@{
/// The distance from p to the ring's closed edges; 1e10 for an empty ring or
/// set, the distance to the point for a one-point ring. d = 2 or 3.
template <int d>
double polygon_distance(const std::vector<quill::Vector<double, d>>& poly, const quill::Vector<double, d>& p);
template <int d>
double polygon_distance(const std::vector<std::vector<quill::Vector<double, d>>>& polys,
                        const quill::Vector<double, d>& p);
/// polygon_distance, negative where polygon_inside holds.
double polygon_signed_distance(const polygon_t& poly, const quill::Vector<double, 2>& p);
double polygon_signed_distance(const polygon_set_t& polys, const quill::Vector<double, 2>& p);
/// The point of the ring's edges nearest to p, however far p lies; the
/// earliest edge wins ties. Assertion "poly.size() > 1".
quill::Vector<double, 2> polygon_closest_point(const polygon_t& poly, const quill::Vector<double, 2>& p);
/// The nearest point over all rings, earliest ring winning ties; (0, 0) for an
/// empty set. Every ring needs two points ("poly.size() > 1").
quill::Vector<double, 2> polygon_closest_point(const polygon_set_t& polys, const quill::Vector<double, 2>& p);
///@}

/// @name Containment
///@{
/// Parity of the crossings of the segment from p to p + (1e10, 1e11) with the
/// edges (end points included); any orientation. False for no points.
bool polygon_inside(const polygon_t& poly, const quill::Vector<double, 2>& p);
bool polygon_inside(const polygon_set_t& polys, const quill::Vector<double, 2>& p);
/// Whether the whole closed box lies inside the set: its minimum corner is
/// inside and no edge near the box has an end in it or crosses its sides.
bool polygon_inside(const polygon_set_t& polys, const box_t<2>& box);
/// Whether the first point of a lies inside the ring b (ray parity along
/// (sin 1, cos 1)); false for an empty b. a must hold a point.
bool poly_is_inside(quill::RawArray<const quill::Vector<double, 2>> a,
                    quill::RawArray<const quill::Vector<double, 2>> b);
/// Whether two non-adjacent edges meet (cross, touch or overlap); rings of
/// fewer than four points never do by this test. Quadratic.
bool polygon_self_intersects(const polygon_t& poly);
///@}

/// A segment tree over the edges of the set, edge j of a ring running from
/// point j-1 to point j, ring after ring; rings of fewer than two points
/// contribute nothing. A leaf's id is its edge's place in that order.
boost::shared_ptr<abb_tree_t<2, 1>> polygon_tree(const polygon_set_t& polys);

/// @name Lines and strips through polygons
///@{
/// The parameter intervals t (along dir from point, not normalised) where the
/// line lies inside the ring. A line along an edge or through a vertex is
/// moved sideways by 1e-10 of the ring's size until its crossings pair up.
/// Assertion "poly.size() > 2".
std::vector<quill::Box<double>> polygon_line_intersection(const polygon_t& poly, const quill::Vector<double, 2>& point,
                                                          const quill::Vector<double, 2>& dir);
/// The same over all rings pooled, so nested rings cancel by parity.
std::vector<quill::Box<double>> polygon_line_intersection(const polygon_set_t& polys,
                                                          const quill::Vector<double, 2>& point,
                                                          const quill::Vector<double, 2>& dir);
/// Where the strip of width w to the right of the line through point along
/// dir lies wholly inside the set, as intervals of the along-parameter.
std::vector<quill::Box<double>> polygon_strip_intervals(const polygon_set_t& polys,
                                                        const quill::Vector<double, 2>& point,
                                                        const quill::Vector<double, 2>& dir, double w);
///@}

extern template double polygon_distance<2>(const std::vector<quill::Vector<double, 2>>&,
                                           const quill::Vector<double, 2>&);
extern template double polygon_distance<3>(const std::vector<quill::Vector<double, 3>>&,
                                           const quill::Vector<double, 3>&);
extern template double polygon_distance<2>(const std::vector<std::vector<quill::Vector<double, 2>>>&,
                                           const quill::Vector<double, 2>&);
extern template double polygon_distance<3>(const std::vector<std::vector<quill::Vector<double, 3>>>&,
                                           const quill::Vector<double, 3>&);

}  // namespace quillfab
