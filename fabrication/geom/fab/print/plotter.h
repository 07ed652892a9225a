#pragma once
// quillfab::plotter_t: the abstract vector plotter through which flat parts,
// labels, page borders and preview images reach cut files. Drawing code talks
// only to this interface; ps_plotter_t writes PostScript operators and
// dxf_plotter_t DXF LINE entities. One stroke is start_stroke, stroke_point
// once per point, then end_stroke; attribute and transform calls come between
// strokes, and start_page / end_page bracket a page. No plotter closes a ring
// by itself: a closed contour passes its first point again at the end.
//
// Stroke kinds: 0 outer line (or label), 1 hole or inner cut, 2 frame.
//
// A plotter belongs to one thread at a time.

#include <vector>

#include "quill/Vector.h"

namespace quillfab {

class plotter_t
{
public:
    virtual ~plotter_t();

    virtual void start_page(int page, int page_count, const quill::Vector<double, 2>& page_size,
                            const quill::Vector<double, 2>& margin, double scale, double line_width) = 0;
    virtual void end_page(const quill::Vector<double, 2>& page_extent, double scale) = 0;
    virtual void push_attrs() = 0;
    virtual void pop_attrs() = 0;
    virtual void line_width(int width) = 0;
    /// Red, green and blue in 0 .. 1.
    virtual void color(const quill::Vector<double, 3>& rgb) = 0;
    /// Degrees, counter-clockwise; applied before the transform already set.
    virtual void rotate(double degrees) = 0;
    virtual void translate(const quill::Vector<double, 2>& offset) = 0;
    virtual void scale(const quill::Vector<double, 2>& factors) = 0;
    virtual void start_stroke(const std::vector<quill::Vector<double, 2>>& points, int kind) = 0;
    virtual void stroke_point(const quill::Vector<double, 2>& p) = 0;
    virtual void end_stroke() = 0;
    /// width x height RGB pixels, row after row from the top.
    virtual void add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>& pixels, int width,
                                 int height) = 0;
};

}  // namespace quillfab
