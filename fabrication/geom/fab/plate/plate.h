#pragma once
// The value types of a plate construction: a plate is a 2-D contour swept
// along its plane's normal by its height (the stock thickness). Plates are
// always held by boost::shared_ptr and referred to by identity, so one plate
// object is shared, never duplicated, inside a plate set. Joins and corners,
// where plates meet, live in plate_join.h and plate_corner.h; the set that
// finds them in plate_set.h.

#include <boost/shared_ptr.hpp>

#include <iosfwd>

#include "fab/basics/box.h"
#include "fab/basics/plane.h"
#include "fab/polygon/polygon.h"
#include "quill/Vector.h"

namespace quillfab {

struct polymesh_t;

/// The in-plane frame of a plate: a 3x2 matrix, row by row, whose columns
/// are the unit axes u and v with u x v = n.
struct plate_axes_t
{
    double m[3][2] = {};

    quill::Vector<double, 3> u() const { return quill::Vector<double, 3>(m[0][0], m[1][0], m[2][0]); }
    quill::Vector<double, 3> v() const { return quill::Vector<double, 3>(m[0][1], m[1][1], m[2][1]); }
    /// The 3-D offset u * q.x + v * q.y of a 2-D frame point.
    quill::Vector<double, 3> map(const quill::Vector<double, 2>& q) const { return u() * q[0] + v() * q[1]; }
};

/// Common base of plates and joins.
struct plate_or_join_t
{
    virtual ~plate_or_join_t();
};

struct plate_t : plate_or_join_t
{
    /// The plane is stored through its point nearest the origin, n (n . p) for
    /// the given point p.
    plate_t(int id, const plane_t& plane, const plate_axes_t& axes, double height, const polygon_set_t& polygons);
    plate_t(const plate_t& other);

    /// The box of every contour vertex on both faces; the empty box for an
    /// empty contour.
    box_t<3> box() const;
    plane_t top_plane() const;
    /// The same material seen from its top face: normal -n, first axis
    /// negated, rings reversed and mirrored so they stay counter-clockwise.
    boost::shared_ptr<plate_t> flipped() const;
    /// The closed prism of the plate: base points, then top points; the base
    /// face, the top face, then one quad per contour edge.
    boost::shared_ptr<polymesh_t> mesh() const;

    int id;
    plane_t plane;  ///< x0 nearest the origin, unit n from the base face into the material
    plate_axes_t axes;
    double height;
    polygon_set_t polygons;  ///< the contour in the (u, v) frame
};

/// u = unit(n x e) for the first of e = (0, 0, 1), (0, 1, 0) with
/// |n x e|^2 >= 1e-8, v = n x u. Throws "plate: failed to find plane axes"
/// for a zero normal.
plate_axes_t plane_axes(const plane_t& plane);

/// |n_a . n_b| <= 1e-4.
bool plates_perpendicular(const plate_t& a, const plate_t& b);

/// The corners of the 2-D box (min.x, min.y, max.x, max.y) of the frame with
/// first axis d and second axis perp(d) = (-d.y, d.x), counter-clockwise.
polygon_t box_polygon(const box_t<2>& box, const quill::Vector<double, 2>& d);

std::ostream& operator<<(std::ostream& os, const boost::shared_ptr<plate_t>& plate);

}  // namespace quillfab
