#pragma once
// Printing a layout: its pages are set on sheets, column by column, as many
// as fit with a margin m around each ((2m + sheet) / (2m + page) per axis,
// rounded down), and every part is drawn through part_t::print_at at its
// page's origin plus its placement, followed by at most one page decoration
// (corner marks, else the page border, else the notched frame). A summary
// line "<n> PAGE(S) <s> SHEET(S) PAGES [nx,ny]" goes to standard error.
//
// The file forms write each sheet as base-<s>.eps through generic_plotter_t
// and convert it to the format ("eps", "pdf" or "dxf"); the format "none"
// writes nothing at all.

#include <string>
#include <vector>

#include <boost/function.hpp>

#include "fab/cutting/layout_info.h"
#include "quill/Vector.h"

namespace quillfab {

class plotter_t;

using page_point_t = quill::Vector<double, 2>;
using color_list_t = std::vector<quill::Vector<double, 3>>;
/// Called once per page before its parts are drawn: (plotter, page origin on
/// the sheet, page size, margins, scale, page index).
using page_callback_t =
    boost::function<void(plotter_t&, const page_point_t&, const page_point_t&, const page_point_t&, double, int)>;

/// The plotter form. Sizes in layout units; scale converts them to plotter points.
void print(const layout_t& layout, page_point_t page_size, page_point_t sheet_size, plotter_t& plotter,
           const color_list_t& colors, bool page_border, bool corner_marks, bool frame, double margin,
           double line_width, bool labels, double scale, const page_callback_t& callback);

/// The file form: sheets in base_path-0.eps, base_path-1.eps, ...
void print(const layout_t& layout, page_point_t page_size, page_point_t sheet_size, const std::string& base_path,
           const color_list_t& colors, bool page_border, bool corner_marks, bool frame, double margin,
           const std::string& format, double line_width, bool labels, double scale, const page_callback_t& callback);

/// The directory form: the file form with base path directory/name-suffix.
void print(const layout_t& layout, page_point_t page_size, page_point_t sheet_size, const std::string& directory,
           const std::string& name, const std::string& suffix, const color_list_t& colors, bool page_border,
           bool corner_marks, bool frame, double margin, const std::string& format, double line_width, bool labels,
           double scale, const page_callback_t& callback);

}  // namespace quillfab
