#pragma once
// Drawing on a plotter: a polyline as one stroke, a colour, and the three
// page border styles drawn around a sheet. The borders surround the page
// rectangle at position grown by half the margin on each side, in magenta,
// every point multiplied by the scale.

#include <vector>

#include "quill/Vector.h"

namespace quillfab {

class plotter_t;

/// One stroke of the given kind through (p - offset) * scale for every point.
void write_poly(plotter_t& plotter, const std::vector<quill::Vector<double, 2>>& polyline, double scale,
                const quill::Vector<double, 2>& offset, int kind);
void write_color(plotter_t& plotter, const quill::Vector<double, 3>& rgb);

/// A closed rectangle.
void draw_page_frame(plotter_t& plotter, const quill::Vector<double, 2>& position,
                     const quill::Vector<double, 2>& page_size, const quill::Vector<double, 2>& margins,
                     double scale);
/// Four L-shaped marks with arms of 0.5 model units, one in each corner.
void draw_corner_marks(plotter_t& plotter, const quill::Vector<double, 2>& position,
                       const quill::Vector<double, 2>& page_size, const quill::Vector<double, 2>& margins,
                       double scale);
/// A closed rectangle with one V notch in its top edge at three quarters of
/// the width and two in its left edge at a quarter of the height, so that the
/// sheet's orientation shows after cutting.
void draw_notched_frame(plotter_t& plotter, const quill::Vector<double, 2>& position,
                        const quill::Vector<double, 2>& page_size, const quill::Vector<double, 2>& margins,
                        double scale);

}  // namespace quillfab
