/*
 * Computes the outlines of slots, dashes, holes and tabs as plain point lists, with no state kept
 * between calls. Dashes are built from segment_rect, and perforation_along first lengthens its
 * segment so that the row reaches slightly past both ends. Some outlines repeat corners on
 * purpose, and remove_close_points can thin consecutive repeats afterwards.
 */
#include "fab/panel/panel_joinery_shapes.h"

#include <cmath>

namespace quillfab {
namespace panel_joinery {

polygon2 segment_rect(const point2& a, const point2& b, double half_width)
{
    const point2 d = (b - a).unit_vector();
    const point2 m = half_width * point2(-d.y(), d.x());
    return {a - m, b - m, b + m, a + m};
}

std::vector<polygon2> perforation_dashes(const point2& a, const point2& b, double spacing, double fraction,
                                         double width, bool ends)
{
    const double length = (b - a).length();
    const point2 d = (b - a).unit_vector();
    const double periods = length / spacing;
    // One period more than fits is used, so the row covers the whole segment. A zero spacing gives
    // a non-finite quotient, which must not be cast to int, and falls back to one dash.
    int count = std::isfinite(periods) ? static_cast<int>(periods) + 1 : 1;
    count = std::max(count, 1);
    // Half the excess, zero or negative for an ordinary spacing, centres the row. Length 2 and
    // spacing 0.5 give 5 periods and h = -0.25; with fraction 0.45 the first dash spans -0.1125 to
    // 0.1125, and ends trims it to start at 0.
    const double h = (length - count * spacing) / 2;
    std::vector<polygon2> dashes;
    dashes.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double l = (1 - fraction) / 2 + i;
        point2 start = a + (l * spacing + h) * d;
        point2 end = a + ((l + fraction) * spacing + h) * d;
        if (ends && i == 0) start = a;
        if (ends && i == count - 1) end = b;
        dashes.push_back(segment_rect(start, end, width / 2));
    }
    return dashes;
}

std::vector<polygon2> perforation_dashes(const segment2& s, double spacing, double fraction, double width, bool ends)
{
    return perforation_dashes(s.first, s.second, spacing, fraction, width, ends);
}

segment2 extend_segment(const segment2& s, double t)
{
    const point2 d = (s.second - s.first).unit_vector();
    return {s.first - t * d, s.second + t * d};
}

std::vector<polygon2> perforation_along(const segment2& s, double spacing, double fraction, double width)
{
    return perforation_dashes(extend_segment(s, 0.01 * spacing), spacing, fraction, width, true);
}

polygon2 circle_polygon(const point2& centre, double r, int n)
{
    // Dividing by the cosine puts the edge midpoints on the circle, so the polygon encloses it.
    // For r = 1 and n = 4 the corners lie at about 1.414. n must be at least 3.
    const double big_r = r / std::cos(M_PI / n);
    auto corner = [&](int k) {
        const double angle = 2 * M_PI * k / n;
        return centre + big_r * point2(std::sin(angle), std::cos(angle));
    };
    polygon2 ring;
    ring.reserve(static_cast<size_t>(2 * n));
    for (int k = 0; k < n; ++k) {
        ring.push_back(corner(k));
        ring.push_back(corner((k + 1) % n));
    }
    return ring;
}

polygon2 remove_close_points(const polygon2& ring)
{
    polygon2 kept;
    // A far-off start value lets the first point of an ordinary ring through.
    point2 last(1e10, 1e10);
    for (const point2& p : ring) {
        // The comparison is with the last kept point, so small steps add up: x values 0, 0.00006
        // and 0.00012 keep the first and third.
        if (std::fabs(p.x() - last.x()) <= 1e-4 && std::fabs(p.y() - last.y()) <= 1e-4) continue;
        kept.push_back(p);
        last = p;
    }
    return kept;
}

polygon2 barbed_tab_profile(const point2& s, const point2& e, double neck, const point2& end_offset,
                            const point2& start_offset, const point2& top)
{
    const double l = top.length();
    // A zero top has no direction, so this avoids dividing by zero.
    const point2 n = l == 0 ? point2(1, 0) : point2(top / l);
    return {s,
            s + neck * n,
            s + neck * n + 0.15 * start_offset,
            s + top - 0.15 * start_offset,
            e + top - 0.15 * end_offset,
            e + neck * n + 0.15 * end_offset,
            e + neck * n,
            e};
}

polygon2 flap_profile(const point2& s, const point2& e, const point2& top)
{
    return {s, s + top, e + top, e};
}

polygon2 slit_profile(const point2& s, const point2& e, const point2& across, double centre, double half)
{
    // With centre 0.5 and half 0.1, the slit lies between 0.4 and 0.6 of across.
    const point2 near = (centre - half) * across;
    const point2 far = (centre + half) * across;
    return {s + near, e + near, e + near, e + far, e + far, s + far, s + far, s + near};
}

}  // namespace panel_joinery
}  // namespace quillfab
