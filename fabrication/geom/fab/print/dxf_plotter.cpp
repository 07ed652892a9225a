/*
 * Turns strokes into separate DXF LINE entities, one for each pair of consecutive points. Each
 * point goes through the current transform and is converted to inches, then joined to the previous
 * one, which is kept already converted. Colour and stroke kind are state set before the points
 * arrive, and together they pick the layer. Calls must run start_page, strokes, end_page, with
 * start_stroke before the points of each stroke so that it is not joined to the last one.
 */
#include "fab/print/dxf_plotter.h"

#include <cmath>

#include "fab/print/page_files.h"
#include "quill/ClassicLocale.h"

namespace quillfab {

namespace {

constexpr int32_t PureBlue = 255;
constexpr double PointsPerInch = 72.0;
constexpr double Pi = 3.14159265358979323846;

const char* const CutLayers[] = {"boundary", "hole", "frame"};

// 255 * (65536 R + 256 G + B) with the components truncated to integers; a
// colour too far outside 0 .. 1 to fit is simply not blue.
int32_t packed_color(const quill::Vector<double, 3>& rgb)
{
    // Truncation makes (0.9, 0.9, 1.0) count as blue: only the last component survives, giving
    // 255. Magenta (1, 0, 1) gives 16711935 and is not blue.
    const double value =
        255.0 * (65536.0 * std::trunc(rgb.x()) + 256.0 * std::trunc(rgb.y()) + std::trunc(rgb.z()));
    // Converting an out-of-range double to an integer is undefined, so the range is tested first.
    // The negated form also catches NaN, for which both comparisons are false.
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

dxf_plotter_t::dxf_plotter_t(FILE* out) : m_out(out) {}

void dxf_plotter_t::start_page(int, int, const quill::Vector<double, 2>& page_size,
                               const quill::Vector<double, 2>& margin, double scale, double line_width)
{
    write_dxf_header(m_out, page_size, margin, scale, line_width, false);
}

void dxf_plotter_t::end_page(const quill::Vector<double, 2>&, double)
{
    write_dxf_footer(m_out);
}

void dxf_plotter_t::push_attrs()
{
    m_saved.push_back(m_transform);
}

void dxf_plotter_t::pop_attrs()
{
    if (m_saved.empty()) return;
    m_transform = m_saved.back();
    m_saved.pop_back();
}

void dxf_plotter_t::line_width(int) {}

void dxf_plotter_t::color(const quill::Vector<double, 3>& rgb)
{
    m_color = packed_color(rgb);
}

void dxf_plotter_t::rotate(double degrees)
{
    const double a = degrees * Pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    transform& m = m_transform;
    // Both axis rows are computed from both old rows, so a copy is needed. Rotating the identity
    // by 90 degrees gives x axis (0, 1) and y axis (-1, 0), so point (1, 0) maps to (0, 1).
    const transform old = m;
    for (int i = 0; i < 3; ++i) {
        m[i] = c * old[i] + s * old[3 + i];
        m[3 + i] = -s * old[i] + c * old[3 + i];
    }
}

void dxf_plotter_t::translate(const quill::Vector<double, 2>& offset)
{
    transform& m = m_transform;
    // The offset is measured along the current axes, so order matters: after a 90 degree rotation,
    // an offset of (72, 0) moves the origin by (0, 72), one inch up the page.
    for (int i = 0; i < 3; ++i)
        m[6 + i] += offset.x() * m[i] + offset.y() * m[3 + i];
}

void dxf_plotter_t::scale(const quill::Vector<double, 2>&) {}

void dxf_plotter_t::start_stroke(const std::vector<quill::Vector<double, 2>>&, int kind)
{
    m_first_point = true;
    m_kind = kind;
}

void dxf_plotter_t::stroke_point(const quill::Vector<double, 2>& p)
{
    const transform& m = m_transform;
    // Under the identity transform, point (144, 72) becomes (2, 1) inches.
    const quill::Vector<double, 2> q((m[0] * p.x() + m[3] * p.y() + m[6]) / PointsPerInch,
                                     (m[1] * p.x() + m[4] * p.y() + m[7]) / PointsPerInch);
    if (!m_first_point) {
        // A decimal comma from the process locale would make the coordinates unreadable as DXF
        // numbers.
        const quill::classic_locale_scope c_numbers;
        if (m_color == PureBlue) {
            // The kind indexes CutLayers, so a value outside 0 to 2 falls back to "boundary"
            // instead of reading past the array.
            if (m_kind < 0 || m_kind > 2) m_kind = 0;
            std::fprintf(m_out, "0\nLINE\n8\n%s\n62\n5\n10\n%f\n20\n%f\n11\n%f\n21\n%f\n", CutLayers[m_kind],
                         m_previous.x(), m_previous.y(), q.x(), q.y());
        } else {
            std::fprintf(m_out, "0\nLINE\n8\nannotation\n62\n1\n10\n%f\n20\n%f\n11\n%f\n21\n%f\n",
                         m_previous.x(), m_previous.y(), q.x(), q.y());
        }
    }
    m_previous = q;
    m_first_point = false;
}

void dxf_plotter_t::end_stroke()
{
    m_kind = 0;
}

void dxf_plotter_t::add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>&, int, int) {}

}  // namespace quillfab
