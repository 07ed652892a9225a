#pragma once
// quillfab::dxf_plotter_t: a plotter that writes DXF LINE entities, in
// inches, to an open stream it does not own. Its input is in PostScript
// points (72 per inch) under a 3x3 transform that rotate and translate build
// as the PostScript operators of the same names do, so a drawing sent to both
// plotters lands in the same place. Blue strokes (colour components truncated
// to (0, 0, 1)) are cut lines on the layer of their stroke kind ("boundary",
// "hole", "frame"); everything else goes to "annotation" in red. Line widths,
// scales and raster images are not represented in DXF and write nothing.

#include <array>
#include <cstdint>
#include <cstdio>

#include "fab/print/plotter.h"

namespace quillfab {

class dxf_plotter_t : public plotter_t
{
public:
    explicit dxf_plotter_t(FILE* out);

    /// Writes the start of the entities section.
    void start_page(int page, int page_count, const quill::Vector<double, 2>& page_size,
                    const quill::Vector<double, 2>& margin, double scale, double line_width) override;
    /// Writes the end of the entities section and of the file.
    void end_page(const quill::Vector<double, 2>& page_extent, double scale) override;
    /// Saves the transform only (colour and stroke kind are not saved).
    void push_attrs() override;
    /// Restores the last saved transform; with nothing saved it does nothing.
    void pop_attrs() override;
    void line_width(int width) override;
    void color(const quill::Vector<double, 3>& rgb) override;
    void rotate(double degrees) override;
    void translate(const quill::Vector<double, 2>& offset) override;
    void scale(const quill::Vector<double, 2>& factors) override;
    void start_stroke(const std::vector<quill::Vector<double, 2>>& points, int kind) override;
    /// A LINE from the previous point unless the point starts a stroke.
    void stroke_point(const quill::Vector<double, 2>& p) override;
    void end_stroke() override;
    void add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>& pixels, int width,
                         int height) override;

private:
    /// Column by column: (x, y) maps to (m0 x + m3 y + m6, m1 x + m4 y + m7).
    using transform = std::array<double, 9>;

    FILE* m_out;
    bool m_first_point = false;
    transform m_transform = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<transform> m_saved;
    int32_t m_color = 0;
    int32_t m_kind = 0;
    quill::Vector<double, 2> m_previous{0.0, 0.0};
};

}  // namespace quillfab
