#pragma once
// quillfab::ps_plotter_t: a plotter that writes PostScript operators to an
// open stream it does not own. Numbers are written in the C locale with six
// decimals. Pages are the business of a subclass (an EPS page plotter writes
// its header and footer there); this one writes nothing for them. Stream
// errors are left for the owner of the stream to find.

#include <cstdio>

#include "fab/print/plotter.h"

namespace quillfab {

class ps_plotter_t : public plotter_t
{
public:
    explicit ps_plotter_t(FILE* out);

    void start_page(int page, int page_count, const quill::Vector<double, 2>& page_size,
                    const quill::Vector<double, 2>& margin, double scale, double line_width) override;
    void end_page(const quill::Vector<double, 2>& page_extent, double scale) override;
    void push_attrs() override;
    void pop_attrs() override;
    void line_width(int width) override;
    void color(const quill::Vector<double, 3>& rgb) override;
    void rotate(double degrees) override;
    void translate(const quill::Vector<double, 2>& offset) override;
    void scale(const quill::Vector<double, 2>& factors) override;
    void start_stroke(const std::vector<quill::Vector<double, 2>>& points, int kind) override;
    void stroke_point(const quill::Vector<double, 2>& p) override;
    void end_stroke() override;
    /// An RGB image procedure that ends the page: the pixels Flate-compressed
    /// and ASCII85-encoded inline, lines of 81 characters, ending "~>".
    void add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>& pixels, int width,
                         int height) override;

protected:
    FILE* m_out;
    bool m_first_point = false;
};

}  // namespace quillfab
