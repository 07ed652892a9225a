/*
 * Collects coloured polylines in model units and writes them as one page. The add methods append
 * to parallel lists that the page writers read by index, with fallbacks where the colour or kind
 * list is shorter. For PostScript and DXF, write opens one output, streams the page through the
 * page-file functions or a DXF plotter, checks the stream and then commits. For PDF it calls
 * itself for an EPS page and hands that file to the converter. fit_to_content changes the stored
 * points and size, so it belongs after the content is added and before writing.
 */
#include "fab/print/drawing.h"

#include <cerrno>
#include <stdexcept>

#include "fab/common/prop_manager.h"
#include "fab/io/file_output.h"
#include "fab/print/convert_eps.h"
#include "fab/print/dxf_plotter.h"
#include "fab/print/page_files.h"
#include "fab/print/plot_writers.h"
#include "fab/print/text_layout.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

// Polylines added straight to the public list without a colour are black.
quill::Vector<double, 3> color_of(const drawing_t& drawing, size_t i)
{
    return i < drawing.colors.size() ? drawing.colors[i] : quill::Vector<double, 3>(0.0, 0.0, 0.0);
}

void write_postscript_page(const drawing_t& drawing, FILE* out, bool eps, double s,
                           const quill::Vector<double, 2>& offset, bool clip)
{
    // Both headers open a gsave that the shared footer closes. Only the EPS page gets the end
    // marker, and it must come after the footer because a completeness check looks for it at the
    // end of the file.
    if (eps)
        write_eps_header(out, drawing.size, drawing.margins, s, 0.0, clip);
    else
        write_ps_header(out, drawing.size, drawing.margins, s, 0.0, clip);
    for (size_t i = 0; i < drawing.polylines.size(); ++i) {
        ps_set_color(out, color_of(drawing, i));
        ps_write_polyline(out, drawing.polylines[i], s, offset);
    }
    write_eps_footer(out);
    if (eps) write_eps_trailer(out);
}

// The polylines as LINE entities: cut lines (and pure blue ones) on the
// layer of their stroke kind, the others on "annotation".
void write_dxf_page(const drawing_t& drawing, FILE* out, double s, const quill::Vector<double, 2>& offset)
{
    dxf_plotter_t plotter(out);
    plotter.start_page(0, 1, drawing.size, drawing.margins, s, 0.0);
    const quill::Vector<double, 3> cut_blue(0.0, 0.0, 1.0);
    for (size_t i = 0; i < drawing.polylines.size(); ++i) {
        const int kind = i < drawing.cut_kinds.size() ? drawing.cut_kinds[i] : -1;
        // The plotter chooses the layer by colour, so a cut line is forced to pure blue whatever
        // its stored colour. A drawn-only line that is itself pure blue passes kind 0 and lands on
        // "boundary".
        write_color(plotter, kind >= 0 ? cut_blue : color_of(drawing, i));
        write_poly(plotter, drawing.polylines[i], s, offset, kind >= 0 ? kind : 0);
    }
    plotter.end_page(drawing.size, s);
}

void check_written(const file_output_t& output)
{
    // The stream's error flag stays set after a failed write, so one check at the end covers the
    // whole page. errno may be zero by then, hence the fallback to EIO.
    if (std::ferror(output.file)) output.fail(errno ? errno : EIO);
}

}  // namespace

drawing_t::drawing_t(boost::shared_ptr<prop_manager> props_) : props(std::move(props_)) {}

drawing_t::~drawing_t() = default;

void drawing_t::add_polyline(const polyline& points, const quill::Vector<double, 3>& color)
{
    polylines.push_back(points);
    colors.push_back(color);
}

void drawing_t::add_cut_polyline(const polyline& points, const quill::Vector<double, 3>& color, int kind)
{
    // Polylines added by other methods leave no kind entry, so the gap is filled with -1 first.
    // With three plain polylines and no kinds, this gives -1, -1, -1 and the new kind lands at
    // index 3, beside its polyline.
    cut_kinds.resize(polylines.size(), -1);
    add_polyline(points, color);
    cut_kinds.push_back(kind);
}

boost::shared_ptr<std::vector<drawing_t::polyline>> drawing_t::add_text(const std::string& text,
                                                                        const quill::Vector<double, 3>& color,
                                                                        const quill::Vector<double, 2>& position,
                                                                        double height,
                                                                        const quill::Vector<double, 2>& direction,
                                                                        int alignment)
{
    const size_t n = polylines.size();
    text_polylines(placed_text_transform(text, position, height, direction, alignment), text, polylines);
    // The number of polylines a text yields is not known beforehand, so colours are topped up
    // until both lists have the same length.
    while (colors.size() < polylines.size())
        colors.push_back(color);
    // With three polylines held and two added, this starts at index 2 and returns three copies:
    // the last old one and both new ones.
    const size_t first = n == 0 ? 0 : n - 1;
    return boost::shared_ptr<std::vector<polyline>>(
        new std::vector<polyline>(polylines.begin() + static_cast<std::ptrdiff_t>(first), polylines.end()));
}

box_t<2> drawing_t::bounding_box() const
{
    box_t<2> box;
    for (const polyline& points : polylines)
        for (const auto& p : points)
            for (int i = 0; i < 2; ++i) {
                // The two tests are independent because the first point has to set both the
                // minimum and the maximum of the inverted starting box.
                if (p[i] < box.min[i]) box.min[i] = p[i];
                if (p[i] > box.max[i]) box.max[i] = p[i];
            }
    return box;
}

void drawing_t::fit_to_content()
{
    const box_t<2> box = bounding_box();
    // A minimum above the maximum means no point was seen. Subtracting such a box would give a
    // meaningless size, so the page becomes zero by zero.
    if (box.min.x() > box.max.x()) {
        size = quill::Vector<double, 2>(0.0, 0.0);
        return;
    }
    size = box.max - box.min;
    for (polyline& points : polylines)
        for (auto& p : points)
            p -= box.min;
}

void drawing_t::write(const std::string& base, const std::string& format, const quill::Vector<double, 2>& offset,
                      bool clip) const
{
    if (format == "pdf") {
        write(base, "eps", offset, clip);
        const double s = get_value_of<double>(props.get(), "unit_conversion");
        // The page size includes both margins, matching the bounding box in the EPS header. The
        // EPS is only an intermediate here and is removed after a successful conversion.
        convert_eps(base + ".eps", "pdf", size + 2.0 * margins, s, true);
        return;
    }
    // The format is checked before the output is opened, so an unknown one creates no file.
    if (format != "ps" && format != "eps" && format != "dxf")
        throw std::runtime_error(quill::format_helper("drawing_t::write: unknown format \"%s\"", format.c_str()));

    const double s = get_value_of<double>(props.get(), "unit_conversion");
    file_output_t output(base + "." + format, false);
    if (format == "dxf")
        write_dxf_page(*this, output.file, s, offset);
    else
        write_postscript_page(*this, output.file, format == "eps", s, offset, clip);
    // The stream check has to precede the commit, or a page with a failed write could replace a
    // good earlier file.
    check_written(output);
    output.commit();
}

}  // namespace quillfab
