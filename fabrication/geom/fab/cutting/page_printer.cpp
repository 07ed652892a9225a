/*
 * Sets the pages of a layout on sheets in one running order. The directory form only builds a base
 * path for the file form, which opens a plotter and hands it to the plotter form, where the
 * drawing happens. One page counter runs on across the sheets, so a page's index alone decides its
 * sheet and slot. On each page the callback runs first, then the parts, then the decoration.
 */
#include "fab/cutting/page_printer.h"

#include <cmath>

#include "fab/common/console.h"
#include "fab/common/paths.h"
#include "fab/cutting/generic_plotter.h"
#include "fab/cutting/part.h"
#include "fab/print/plot_writers.h"
#include "fab/print/plotter.h"
#include "quill/ClassicLocale.h"

namespace quillfab {

namespace {

/// Pages per sheet along one axis; 0 when none fits (or the sizes make no sense).
double pages_along(double sheet, double page, double margin)
{
    // A sheet 25 wide with pages of 12 and margin 0.5 gives 26 / 13 = 2. A zero page with a zero
    // margin divides by zero, and the infinity or NaN ends as 0 on the next line.
    const double n = std::floor((2 * margin + sheet) / (2 * margin + page));
    return std::isfinite(n) && n >= 1 ? n : 0.0;
}

void decorate(plotter_t& plotter, const page_point_t& origin, const page_point_t& page_size,
              const page_point_t& margins, double scale, bool page_border, bool corner_marks, bool frame)
{
    if (corner_marks)
        draw_corner_marks(plotter, origin, page_size, margins, scale);
    else if (page_border)
        draw_page_frame(plotter, origin, page_size, margins, scale);
    else if (frame)
        draw_notched_frame(plotter, origin, page_size, margins, scale);
}

}  // namespace

void print(const layout_t& layout, page_point_t page_size, page_point_t sheet_size, plotter_t& plotter,
           const color_list_t& colors, bool page_border, bool corner_marks, bool frame, double margin,
           double line_width, bool labels, double scale, const page_callback_t& callback)
{
    const double m = margin;
    const double nx = pages_along(sheet_size[0], page_size[0], m);
    const double ny = pages_along(sheet_size[1], page_size[1], m);
    const long long pages = static_cast<long long>(layout.size());
    const double per_sheet = nx * ny;
    // The division is done in double, so a partly filled sheet counts: 5 pages at 4 per sheet give
    // ceil(1.25) = 2. When no page fits, the count is 0 and nothing is drawn.
    const long long sheets = per_sheet > 0 ? static_cast<long long>(std::ceil(pages / per_sheet)) : 0;
    {
        const quill::classic_locale_scope c_numbers;
        debug("%lld PAGE%s %lld SHEET%s PAGES [%f,%f]\n", pages, pages == 1 ? "" : "S", sheets, sheets == 1 ? "" : "S",
              nx, ny);
    }
    const page_point_t margins(m, m);
    long long i = 0;
    for (long long s = 0; s < sheets; ++s) {
        plotter.start_page(static_cast<int>(s), static_cast<int>(sheets), sheet_size, margins, scale, line_width);
        // Both loops also test i, which ends a last sheet early. With ny = 2, page 1 goes above
        // page 0 and page 2 starts the next column.
        for (double u = 0; u < nx && i < pages; ++u)
            for (double v = 0; v < ny && i < pages; ++v, ++i) {
                // Neighbouring pages stand a full margin pair apart: with page width 12 and margin
                // 0.5, column 1 starts at 13.
                const page_point_t origin(u * (page_size[0] + 2 * m), v * (page_size[1] + 2 * m));
                if (callback) callback(plotter, origin, page_size, margins, scale, static_cast<int>(i));
                // Placement and origin are added unscaled, in layout units; print_at applies the
                // scale to the sum.
                for (const LayoutInfo& placed : layout[i])
                    placed.part->print_at(plotter, page_point_t(placed.x, placed.y) + origin, placed.angle, scale,
                                          colors, labels);
                decorate(plotter, origin, page_size, margins, scale, page_border, corner_marks, frame);
            }
        plotter.end_page(page_point_t(sheet_size[0] + 2 * m, sheet_size[1] + 2 * m), scale);
    }
}

void print(const layout_t& layout, page_point_t page_size, page_point_t sheet_size, const std::string& base_path,
           const color_list_t& colors, bool page_border, bool corner_marks, bool frame, double margin,
           const std::string& format, double line_width, bool labels, double scale, const page_callback_t& callback)
{
    // Returning before the plotter is constructed is what keeps this format from producing output.
    if (format == "none") return;
    generic_plotter_t plotter(base_path, format);
    print(layout, page_size, sheet_size, plotter, colors, page_border, corner_marks, frame, margin, line_width, labels,
          scale, callback);
}

void print(const layout_t& layout, page_point_t page_size, page_point_t sheet_size, const std::string& directory,
           const std::string& name, const std::string& suffix, const color_list_t& colors, bool page_border,
           bool corner_marks, bool frame, double margin, const std::string& format, double line_width, bool labels,
           double scale, const page_callback_t& callback)
{
    print(layout, page_size, sheet_size, join_path(directory, name) + "-" + suffix, colors, page_border,
          corner_marks, frame, margin, format, line_width, labels, scale, callback);
}

}  // namespace quillfab
