/*
 * Turns a few control points into a dense path in space. spline_points samples the plane curve at
 * a given density; tessellate calls it with more and more samples until neighbouring points are
 * close enough, then maps the result through the frame. The checks at the start of tessellate keep
 * that loop from running for ever.
 */
#include "fab/slicer/catmull_rom_tessellator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fab/slicer/detail/plane_sections.h"
#include "quill/Debug.h"

namespace quillfab {

std::vector<quill::Vector<double, 2>> spline_points(const std::vector<quill::Vector<double, 2>>& control, int n)
{
    using point = quill::Vector<double, 2>;
    std::vector<point> out;
    const int count = static_cast<int>(control.size());
    if (count == 0) return out;
    out.push_back(control[0]);
    // Clamping repeats the end points: the first span has p0 = p1 and the last has p3 = p2, so the
    // curve starts and ends on control points.
    auto at = [&](int i) { return control[std::min(std::max(i, 0), count - 1)]; };
    for (int i = 1; i < count; ++i) {
        const point p0 = at(i - 2), p1 = at(i - 1), p2 = at(i), p3 = at(i + 1);
        out.push_back(p1);
        for (int k = 1; k <= n + 1; ++k) {
            const double t = double(k) / (n + 1), t2 = t * t, t3 = t2 * t;
            out.push_back(0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t2 +
                                 (3.0 * p1 - p0 - 3.0 * p2 + p3) * t3));
        }
    }
    return out;
}

namespace slicer {

catmull_rom_tessellator_t::catmull_rom_tessellator_t(const std::vector<quill::Vector<double, 2>>* control,
                                                     const slice_t::frame_t* frame)
    : m_control(control), m_frame(frame)
{
}

bool catmull_rom_tessellator_t::has_path() const
{
    return true;
}

void catmull_rom_tessellator_t::tessellate(double spacing, std::vector<quill::Vector<double, 3>>& points) const
{
    detail::require_positive_spacing("the spline's tessellation spacing", spacing);
    // A point that is not finite would keep every step too long for ever.
    for (const auto& p : *m_control)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            throw std::invalid_argument("spline_points holds a point that is not a finite number");
    std::vector<quill::Vector<double, 2>> flat;
    // For the points (0, 0) and (1, 0) with spacing 0.1, the longest steps are about 0.20 at n =
    // 5, 0.11 at 10 and 0.06 at 20, so 20 is kept.
    for (int n = 5;; n *= 2) {
        flat = spline_points(*m_control, n);
        bool close = true;
        for (size_t k = 1; k < flat.size() && close; ++k) close = (flat[k] - flat[k - 1]).length() <= spacing;
        if (close) break;
    }
    // Two control points already give 8 points at n = 5, so it is a list of none or one that fails
    // here.
    if (!(flat.size() > 4))
        quill::debug::assertion_failed("quillfab::slicer::catmull_rom_tessellator_t::tessellate", __FILE__, __LINE__,
                                       "flat_points.size() > 4", nullptr);
    const quill::Vector<double, 3> x = detail::frame_column(*m_frame, 0);
    const quill::Vector<double, 3> y = detail::frame_column(*m_frame, 1);
    points.clear();
    for (const auto& p : flat) points.push_back(p[0] * x + p[1] * y);
}

}  // namespace slicer
}  // namespace quillfab
