/*
 * Sends polylines and page borders to a plotter as strokes. Each stroke is a start_stroke, its
 * points multiplied by the scale, and an end_stroke. The three border styles share one rectangle,
 * lying halfway into the margin, and one colour. They set that colour on the plotter and do not
 * restore it, so a caller must set its own before drawing more.
 */
#include "fab/print/plot_writers.h"

#include <algorithm>

#include "fab/print/plotter.h"

namespace quillfab {

namespace {

using point = quill::Vector<double, 2>;
using polyline = std::vector<point>;

// Magenta has a red component, so the DXF plotter does not take it for pure blue and puts borders
// on "annotation", not on a cut layer.
const quill::Vector<double, 3> BorderColor(1.0, 0.0, 1.0);

// The page rectangle grown by half the margin on each side.
struct border_box
{
    double x0, y0, x1, y1;
};

border_box border_of(const point& p, const point& size, const point& m)
{
    // A 10 by 8 page at the origin with margins of 1 gives corners (-0.5, -0.5) and (10.5, 8.5).
    return {p.x() - m.x() / 2, p.y() - m.y() / 2, p.x() + size.x() + m.x() / 2, p.y() + size.y() + m.y() / 2};
}

void stroke_scaled(plotter_t& plotter, const polyline& points, double scale)
{
    plotter.start_stroke(points, 0);
    for (const point& p : points)
        plotter.stroke_point(p * scale);
    plotter.end_stroke();
}

}  // namespace

void write_poly(plotter_t& plotter, const polyline& points, double scale, const point& offset, int kind)
{
    // The list passed here is unscaled and without the offset; only the points sent one by one are
    // in output units.
    plotter.start_stroke(points, kind);
    for (const point& p : points)
        plotter.stroke_point((p - offset) * scale);
    plotter.end_stroke();
}

void write_color(plotter_t& plotter, const quill::Vector<double, 3>& rgb)
{
    plotter.color(rgb);
}

void draw_page_frame(plotter_t& plotter, const point& position, const point& page_size, const point& margins,
                     double scale)
{
    const border_box b = border_of(position, page_size, margins);
    plotter.color(BorderColor);
    // The first corner is repeated at the end because a stroke is not closed by itself.
    stroke_scaled(plotter, {point(b.x0, b.y0), point(b.x1, b.y0), point(b.x1, b.y1), point(b.x0, b.y1),
                            point(b.x0, b.y0)},
                  scale);
}

void draw_corner_marks(plotter_t& plotter, const point& position, const point& page_size, const point& margins,
                       double scale)
{
    const border_box b = border_of(position, page_size, margins);
    // The arm length is in model units and is scaled with the points. Each mark runs from one arm
    // end through the corner to the other, both arms pointing along the border towards the page
    // middle.
    const double arm = 0.5;
    const polyline marks[] = {
        {point(b.x0 + arm, b.y0), point(b.x0, b.y0), point(b.x0, b.y0 + arm)},
        {point(b.x1 - arm, b.y0), point(b.x1, b.y0), point(b.x1, b.y0 + arm)},
        {point(b.x1 - arm, b.y1), point(b.x1, b.y1), point(b.x1, b.y1 - arm)},
        {point(b.x0 + arm, b.y1), point(b.x0, b.y1), point(b.x0, b.y1 - arm)},
    };
    for (const polyline& mark : marks) {
        plotter.color(BorderColor);
        write_poly(plotter, mark, scale, point(0.0, 0.0), 0);
    }
}

void draw_notched_frame(plotter_t& plotter, const point& position, const point& page_size, const point& margins,
                        double scale)
{
    const border_box b = border_of(position, page_size, margins);
    // Taking half the smaller margin keeps the notches within the margin on both axes, so their
    // tips reach the page edge at most.
    const double t = std::min(margins.x(), margins.y()) / 2;
    const double top_notch = position.x() + 0.75 * page_size.x();
    const double side_notch = position.y() + 0.25 * page_size.y();
    // With a 10 by 8 page at the origin and margins of 1, t is 0.5. The top edge at 8.5 dips to
    // (7.5, 8) between x 8 and 7. The left edge at -0.5 has two notches, with tips at (0, 2.5) and
    // (0, 1.5). The points run counter-clockwise, so the left side is listed from the top down.
    const polyline frame = {
        point(b.x0, b.y0),
        point(b.x1, b.y0),
        point(b.x1, b.y1),
        point(top_notch + t, b.y1),
        point(top_notch, b.y1 - t),
        point(top_notch - t, b.y1),
        point(b.x0, b.y1),
        point(b.x0, side_notch + 2 * t),
        point(b.x0 + t, side_notch + t),
        point(b.x0, side_notch),
        point(b.x0 + t, side_notch - t),
        point(b.x0, side_notch - 2 * t),
        point(b.x0, b.y0),
    };
    plotter.color(BorderColor);
    write_poly(plotter, frame, scale, point(0.0, 0.0), 0);
}

}  // namespace quillfab
