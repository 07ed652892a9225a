#pragma once
// quillfab::generic_plotter_t: the PostScript plotter of the page printer,
// writing one EPS file per sheet, base_path + "-" + sheet number + ".eps"
// (sheets count from 0), and converting each into the requested format once
// complete. A sheet file is written beside its target and replaces it only
// when complete. A sheet whose file cannot be opened is reported on standard
// output ("ERROR: Failed to open "<file>" for writing!") and is neither
// drawn nor converted; the next sheet is tried anew. Such sheets are also
// kept in a list for the process, with the cause, which a caller that must
// not take a run with a sheet missing for a success (the fabstyle driver)
// empties before the run and reads after it.

#include <memory>
#include <string>
#include <vector>

#include "fab/print/ps_plotter.h"

namespace quillfab {

struct file_output_t;

class generic_plotter_t : public ps_plotter_t
{
public:
    /// format: "eps", "pdf" or "dxf" (anything else fails at the end of the
    /// first sheet, through convert_eps).
    generic_plotter_t(const std::string& base_path, const std::string& format);
    ~generic_plotter_t() override;

    /// Opens the sheet's file and writes the EPS header (no clipping).
    void start_page(int page, int page_count, const quill::Vector<double, 2>& page_size,
                    const quill::Vector<double, 2>& margin, double scale, double line_width) override;
    /// Writes the footer, completes the file and converts it, the EPS then
    /// removed; page_extent is the full sheet with its margins.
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
    void add_raster_data(const std::vector<quill::Vector<unsigned char, 3>>& pixels, int width,
                         int height) override;

    /// A sheet whose file could not be opened, and why.
    struct unopened_sheet_t
    {
        std::string file;
        std::string cause;
    };
    /// The sheets whose files could not be opened, by any plotter of the
    /// process, since the last call, in order; the list is emptied.
    static std::vector<unopened_sheet_t> take_unopened_sheets();

    std::string base_path;
    std::string format;
    /// The file of the current (or last) sheet.
    std::string file_name;

private:
    std::unique_ptr<file_output_t> m_output;
};

}  // namespace quillfab
