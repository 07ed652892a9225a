#pragma once
// The rings the joinery cuts with a cylindrical cutter: circular arcs, reliefs
// that let a cutter of radius r reach the inside corners of a ring, and the
// rectangular and plus-shaped holes of dowels. Rings are closed implicitly
// (the first point is not repeated); the hole rings run clockwise, as holes
// of a polygon set do. Every output ring is appended to.

#include <vector>

#include "quill/Vector.h"

namespace quillfab {
namespace slicer {

using ring_t = std::vector<quill::Vector<double, 2>>;

/// Appends the n + 1 points centre + R, turning R by angle / n each step; a
/// negative angle runs clockwise. A full turn repeats the first point last.
void append_arc(const quill::Vector<double, 2>& centre, quill::Vector<double, 2> start, int n, double angle,
                ring_t& out);

/// Copies the ring, replacing each clockwise corner (an inside corner of a
/// counter-clockwise boundary, every corner of a clockwise hole) by a half
/// circle of 9 points through the corner, starting and ending sqrt(2) * r
/// from it along the two edges at a right angle. With |r| < 1e-6 nothing is
/// written and the result is false.
bool add_corner_reliefs(const ring_t& ring, ring_t& out, double r);

/// The clockwise rectangle a wide and b high about p, starting at
/// p + (a/2, -b/2): 4 points, or 36 with reliefs for a cutter radius
/// |r| >= 1e-6.
void rectangle_hole(const quill::Vector<double, 2>& p, double a, double b, double r, ring_t& out);

/// The clockwise plus sign about p with arms reaching a/2 and b wide (a > b):
/// 12 points, or 76 with reliefs at the eight corners at the arms' ends (the
/// four where the arms meet stay sharp) for |r| >= 1e-6.
void cross_hole(const quill::Vector<double, 2>& p, double a, double b, double r, ring_t& out);

}  // namespace slicer
}  // namespace quillfab
