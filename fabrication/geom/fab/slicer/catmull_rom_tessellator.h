#pragma once
// The path of the spline family drawn from the user's control points: a
// uniform Catmull-Rom spline in the plane of the first family's frame.

#include <vector>

#include "fab/slicer/path_tessellator.h"
#include "fab/slicer/slice.h"
#include "quill/Vector.h"

namespace quillfab {

/// The uniform Catmull-Rom spline (tension 1/2) through the control points:
/// P0, then per span i = 1 .. N-1 its start P(i-1) and n + 1 points at
/// t = k / (n + 1), k = 1 .. n + 1, the last being Pi; span control points
/// are clamped to the list. 1 + (N - 1)(n + 2) points, just P0 for N = 1,
/// none for no control points.
std::vector<quill::Vector<double, 2>> spline_points(const std::vector<quill::Vector<double, 2>>& control, int n);

namespace slicer {

/// Holds pointers to the control points and the frame, which must outlive it.
class catmull_rom_tessellator_t : public path_tessellator_t
{
public:
    catmull_rom_tessellator_t(const std::vector<quill::Vector<double, 2>>* control, const slice_t::frame_t* frame);
    bool has_path() const override;
    /// Doubles the samples per span (from 5) until no two consecutive points
    /// lie farther apart than spacing, then maps (x, y) to x * (frame x axis)
    /// + y * (frame y axis). A spacing that is not positive throws
    /// std::invalid_argument; fewer than five points fail the precondition
    /// "flat_points.size() > 4".
    void tessellate(double spacing, std::vector<quill::Vector<double, 3>>& points) const override;

private:
    const std::vector<quill::Vector<double, 2>>* m_control;
    const slice_t::frame_t* m_frame;
};

}  // namespace slicer
}  // namespace quillfab
