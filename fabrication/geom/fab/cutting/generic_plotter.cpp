/*
 * Each sheet runs from start_page, which opens a file and points m_out at it, through the drawing
 * calls to end_page, which completes the file and hands it to convert_eps. Whether m_out is null
 * decides if a drawing call reaches ps_plotter_t or is dropped, so a sheet that failed to open
 * passes through the same calls without output. Failed sheets also go to a process-wide list,
 * guarded by one mutex and shared by the plotters.
 */
#include "fab/cutting/generic_plotter.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

#include "fab/common/console.h"
#include "fab/io/file_output.h"
#include "fab/print/convert_eps.h"
#include "fab/print/page_files.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

std::mutex& unopened_mutex()
{
    static std::mutex m;
    return m;
}

std::vector<generic_plotter_t::unopened_sheet_t>& unopened_sheets()
{
    static std::vector<generic_plotter_t::unopened_sheet_t> sheets;
    return sheets;
}

void note_unopened_sheet(const std::string& file, const std::string& cause)
{
    const std::lock_guard<std::mutex> lock(unopened_mutex());
    unopened_sheets().push_back({file, cause});
}

}  // namespace

std::vector<generic_plotter_t::unopened_sheet_t> generic_plotter_t::take_unopened_sheets()
{
    // Swapping under the lock hands each recorded sheet to exactly one caller; a sheet that fails
    // meanwhile waits and lands in the next batch.
    const std::lock_guard<std::mutex> lock(unopened_mutex());
    std::vector<unopened_sheet_t> sheets;
    sheets.swap(unopened_sheets());
    return sheets;
}

generic_plotter_t::generic_plotter_t(const std::string& base_path_, const std::string& format_)
    : ps_plotter_t(nullptr), base_path(base_path_), format(format_)
{
}

// Defined here, where file_output_t is complete: the header just forward-declares it, and
// unique_ptr cannot delete an incomplete type.
generic_plotter_t::~generic_plotter_t() = default;

void generic_plotter_t::start_page(int page, int, const quill::Vector<double, 2>& page_size,
                                   const quill::Vector<double, 2>& margin, double scale, double line_width)
{
    // Drops what an unfinished previous sheet left before the new open can fail. With m_out null,
    // the early returns below leave a plotter whose drawing calls do nothing.
    m_output.reset();
    m_out = nullptr;
    file_name = quill::format_helper("%s-%d.eps", base_path.c_str(), page);
    try {
        m_output.reset(new file_output_t(file_name, false));
    } catch (const file_open_error& e) {
        post("ERROR: Failed to open \"%s\" for writing!\n", file_name.c_str());
        // An error number of 0 carries no system message, so the exception's own text becomes the
        // cause.
        note_unopened_sheet(file_name, e.error_number != 0 ? std::strerror(e.error_number) : e.what());
        return;
    } catch (const std::runtime_error& e) {
        post("ERROR: Failed to open \"%s\" for writing!\n", file_name.c_str());
        note_unopened_sheet(file_name, e.what());
        return;
    }
    m_out = m_output->file;
    write_eps_header(m_out, page_size, margin, scale, line_width, false);
}

void generic_plotter_t::end_page(const quill::Vector<double, 2>& page_extent, double scale)
{
    if (!m_output) return;  // the sheet's file never opened: nothing to finish or convert
    write_eps_footer(m_out);
    write_eps_trailer(m_out);
    m_out = nullptr;
    // The local takes ownership first, so if commit throws, the member is already empty and the
    // file object is destroyed on the way out. It is also destroyed before convert_eps, which
    // works from the file name.
    std::unique_ptr<file_output_t> output = std::move(m_output);
    output->commit();
    output.reset();
    convert_eps(file_name, format, page_extent, scale, true);
}

// Drawing goes to the sheet's file only while one is open.

void generic_plotter_t::push_attrs()
{
    if (m_out) ps_plotter_t::push_attrs();
}

void generic_plotter_t::pop_attrs()
{
    if (m_out) ps_plotter_t::pop_attrs();
}

void generic_plotter_t::line_width(int width)
{
    if (m_out) ps_plotter_t::line_width(width);
}

void generic_plotter_t::color(const quill::Vector<double, 3>& rgb)
{
    if (m_out) ps_plotter_t::color(rgb);
}

void generic_plotter_t::rotate(double degrees)
{
    if (m_out) ps_plotter_t::rotate(degrees);
}

void generic_plotter_t::translate(const quill::Vector<double, 2>& offset)
{
    if (m_out) ps_plotter_t::translate(offset);
}

void generic_plotter_t::scale(const quill::Vector<double, 2>& factors)
{
    if (m_out) ps_plotter_t::scale(factors);
}

void generic_plotter_t::start_stroke(const std::vector<quill::Vector<double, 2>>& points, int kind)
{
    if (m_out) ps_plotter_t::start_stroke(points, kind);
}

void generic_plotter_t::stroke_point(const quill::Vector<double, 2>& p)
{
    if (m_out) ps_plotter_t::stroke_point(p);
}

void generic_plotter_t::end_stroke()
{
    if (m_out) ps_plotter_t::end_stroke();
}

void generic_plotter_t::add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>& pixels, int width,
                                        int height)
{
    if (m_out) ps_plotter_t::add_raster_data(pixels, width, height);
}

}  // namespace quillfab
