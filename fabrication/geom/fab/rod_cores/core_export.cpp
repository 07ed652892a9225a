/*
 * Exports a set of cores as drawings: a grid sheet with the mesh's widened outline on the mount
 * plane and a numbered mark where each core's line meets it, and lengths sheets with a column of
 * bars per core. export_cores runs it all, and core k carries the number k on both. The lengths
 * come from the last layout for cut files, from lengths_pages_t when a page size is set, and
 * otherwise from one drawing that is written and cleared in batches. The grid is written last,
 * whole if it fits the stock and in overlapping tiles if not.
 */
#include "fab/rod_cores/core_export.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "fab/common/font.h"
#include "fab/common/paths.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/colors.h"
#include "fab/mesh/outline.h"
#include "fab/cutting/page_printer.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/polygon.h"
#include "fab/print/drawing.h"
#include "quill/TriMesh.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;
using vec2 = quill::Vector<double, 2>;
using polyline = drawing_t::polyline;

const vec3 kContour(0, 255, 0);
const vec3 kCross(0, 255, 255);
const vec3 kMark(255, 0, 255);
const vec3 kSecondaryMark(255, 0, 0);
const vec3 kNumber(0, 0, 0);
const vec3 kRod(255, 0, 255);
const vec3 kString(0, 255, 255);
const vec3 kRodText(0.5, 0, 0.5);
const vec3 kStringText(0, 0.5, 0.5);
const vec3 kDimension(0.5, 0.5, 0.5);

// Stroke kinds of the grid sheet's cut lines on a DXF page.
constexpr int kCutBoundary = 0;
constexpr int kCutHole = 1;

// Each polygon is widened on its own before the union, so parts whose widened outlines overlap
// merge into one contour.
void draw_projected_contour(drawing_t& drawing, const quill::TriMesh& mesh, const plane_t& plane, const vec3& n,
                            const vec3& side, double widening)
{
    polygon_set_t polygons = outline(mesh, plane.x0, n, side);
    polygons = clamped_polygon_offset(polygons, widening, std::sqrt(2.0));
    for (polygon_t& poly : polygons) {
        // A ring of negative signed area is turned round, so that all rings enter the union with
        // the same orientation.
        if (signed_poly_area(poly) < 0) std::reverse(poly.begin(), poly.end());
    }
    polygons = polygon_union(polygons);
    for (const polygon_t& poly : polygons) {
        if (poly.empty()) continue;
        polyline closed = poly;
        // The first point is repeated because plotters do not close a ring themselves.
        closed.push_back(poly.front());
        // The board's outline is cut out of it.
        drawing.add_cut_polyline(closed, kContour, kCutBoundary);
    }
}

polyline circle(const vec2& centre, double r)
{
    polyline points;
    // 24 steps of 15 degrees give 25 points, the last one closing the circle. The extra 0.1 is
    // less than a step of about 0.26, so rounding in the running sum cannot drop the closing point
    // and no 26th is added.
    for (double alpha = 0; alpha <= 2 * M_PI + 0.1; alpha += M_PI / 12) {
        points.push_back(centre + vec2(r * std::cos(alpha), r * std::sin(alpha)));
    }
    return points;
}

// Draws one mark and its number inside a square cell of side s centred on P. A type other than the
// four tested below leaves just the number.
void draw_core_mark(drawing_t& drawing, const vec2& P, double m1, double m2, double s, const std::string& text,
                    const std::string& type, int ndigits)
{
    const double w = get_width_of(text, 0.3);
    // The number goes into the free square at the cell's lower right, between the circle of
    // diameter m1 and the cell corner. q is the distance of that square's centre from P along each
    // axis and g is its side: s = 1 and m1 = 0.5 give q about 0.338 and g about 0.323.
    const double q = (m1 / std::sqrt(2.0) + s) / 4;
    const double g = (s - m1 / std::sqrt(2.0)) / 2;
    vec2 offset(q, -q);
    // The smaller bound wins, height for short numbers and width for long ones, with 5 percent
    // left free.
    double h = 0.95 * std::min(g / 0.8, g / w);
    const double px = P[0], py = P[1];
    // A circle or square mark is the hole a core's end goes into; a cross
    // only marks the spot.
    if (type == "circle") {
        drawing.add_cut_polyline(circle(P, m1 / 2), kMark, kCutHole);
    } else if (type == "cross+circle") {
        drawing.add_cut_polyline(circle(P, m2 / 2), kSecondaryMark, kCutHole);
    }
    if (type == "cross" || type == "cross+circle") {
        drawing.add_polyline({vec2(px, py + m1 / 2), vec2(px, py - m1 / 2)}, kMark);
        drawing.add_polyline({vec2(px - m1 / 2, py), vec2(px + m1 / 2, py)}, kMark);
        // The quarter between the arms of a cross is empty, so the number moves m1 / 4 nearer to
        // the centre and may grow by the same amount.
        offset = vec2(q - m1 / 4, -q + m1 / 4);
        h = 0.95 * std::min((m1 / 4 + g) / 0.8, (m1 / 4 + g) / w);
    } else if (type == "square") {
        drawing.add_cut_polyline({vec2(px - m1 / 2, py + m1 / 2), vec2(px + m1 / 2, py + m1 / 2),
                                  vec2(px + m1 / 2, py - m1 / 2), vec2(px - m1 / 2, py - m1 / 2),
                                  vec2(px - m1 / 2, py + m1 / 2)},
                                 kMark, kCutHole);
        const double S = (s - m1) / 2;
        // S is the strip between the square and the cell edge. If digits there would come out
        // below 7, the number goes inside the square, otherwise beneath it. With s = 1 and m1 =
        // 0.5, two digits give about 10.7 and go beneath, four give about 5.3 and go inside.
        if (0.95 * S / (0.8 * ndigits) * 72 < 7) {
            offset = vec2(0, 0);
            h = 0.95 * std::min(m1 / 0.8, m1 / w);
        } else {
            offset = vec2(0, -0.51 * m1 - S / 2);
            h = 0.95 * std::min(S / 0.8, (m1 + S) / w);
        }
    }
    drawing.add_text(text, kNumber, P + offset, h, vec2(1, 0), 1);
}

// Draws the dimension line beside a bar that runs from cursor down to cursor + delta. delta is
// negative, and the arrowheads and the printed length -delta / f rely on that sign.
void draw_length_dimension(drawing_t& drawing, double delta, double f, const vec2& cursor, double ox, int column,
                           const vec3& color)
{
    const double X = cursor[0] + ox + 0.33 + 2 * column * 0.33;
    const double Y = cursor[1];
    const std::string text = quill::format_helper("%.3f", f != 0 ? -delta / f : 0.0);
    const double width = 0.6 * get_width_of(text, 0.3);
    // Text longer than nine tenths of the bar is shrunk to six tenths of it. A text 4 font units
    // wide needs 2.4 at height 0.6; on a bar of 2 the height becomes 0.3 and the text takes 1.2.
    const double height = width <= 0.9 * std::abs(delta) ? 0.6 : 0.6 * std::abs(delta) / (width / 0.6);
    drawing.add_text(text, color, vec2(X + 0.5, Y + delta / 2), height, vec2(0, -1), 1);
    drawing.add_polyline({vec2(X - 0.297, Y), vec2(X + 0.297, Y)}, kDimension);
    drawing.add_polyline({vec2(X - 0.1, Y - 0.15), vec2(X, Y - 0.05), vec2(X + 0.1, Y - 0.15)}, kDimension);
    drawing.add_polyline({vec2(X - 0.1, Y + delta + 0.15), vec2(X, Y + delta + 0.05), vec2(X + 0.1, Y + delta + 0.15)},
                         kDimension);
    drawing.add_polyline({vec2(X, Y - 0.05), vec2(X, Y + delta + 0.05)}, kDimension);
    drawing.add_polyline({vec2(X - 0.297, Y + delta), vec2(X + 0.297, Y + delta)}, kDimension);
}

// One column of a lengths sheet; f is the drawing units per length of core.
void draw_core_lengths(const Core_t& core, drawing_t& drawing, double f, vec2& cursor, const std::string& text)
{
    // A reference into the caller's cursor, so that the step at the end places the next core's
    // column to the right. Only x is carried over; each column starts again at the top.
    double& x = cursor[0];
    double y = 0;
    drawing.add_text(text, kNumber, vec2(x + 0.5, 0), 0.75, vec2(1, 0), 1);
    y = -0.75;
    for (const core_piece_t& piece : core.pieces) {
        const double L = (piece.to - piece.from).length();
        // Bars grow downwards, hence the minus sign: a piece of length 10 with f = 0.5 moves y by
        // -5.
        const double delta = -L * f;
        // Inside pieces are drawn as narrow closed boxes, the others as a single line.
        if (piece.inside) {
            drawing.add_polyline({vec2(x - 0.1, y), vec2(x + 0.1, y), vec2(x + 0.1, y + delta), vec2(x - 0.1, y + delta),
                                  vec2(x - 0.1, y)},
                                 kRod);
        } else {
            drawing.add_polyline({vec2(x, y), vec2(x, y + delta)}, kString);
        }
        draw_length_dimension(drawing, delta, f, vec2(x, y), 0.1, 0, piece.inside ? kRodText : kStringText);
        y += delta;
    }
    x += 2;
}

void draw_alignment_cross(drawing_t& drawing, const vec2& c, double t)
{
    // One stroke draws both arms by returning to the centre and retracing the upper half of the
    // vertical one.
    drawing.add_polyline({vec2(c[0] - t / 4, c[1]), vec2(c[0] + t / 4, c[1]), c, vec2(c[0], c[1] + t / 4),
                          vec2(c[0], c[1] - t / 4)},
                         kCross);
}

bool is_multiple(double v, double size)
{
    // The comparison has no tolerance: 36 over 24 gives 1 - 1.5 and fails, 48 over 24 gives 0 and
    // passes. size must not be zero.
    return std::floor(v / size) - v / size == 0;
}

// Counts inside and outside pieces alike, as the bars of a column do; a core without pieces has
// length 0.
double core_length(const Core_t& core)
{
    double length = 0;
    for (const core_piece_t& piece : core.pieces) length += (piece.to - piece.from).length();
    return length;
}

// The lengths columns laid out on pages of the drawable page size: as many
// columns side by side as the page is wide, every column scaled alike so
// that the longest core fits the page's height. The columns' bars, ticks
// and text are sized in inches whatever the drawing unit (u drawing units
// an inch), so that a millimetre page shows them as an inch page does; the
// lengths written beside the bars are the cores' own.
class lengths_pages_t
{
public:
    lengths_pages_t(boost::shared_ptr<prop_manager> props, const std::vector<Core_t>& cores, double diag,
                    const vec2& page, double margins, double u)
        : m_props(std::move(props)), m_page(page), m_margins(margins), m_u(u), m_current(m_props)
    {
        double longest = 0;
        size_t tallest = 0;
        for (size_t k = 0; k < cores.size(); ++k)
            if (core_length(cores[k]) > longest) {
                longest = core_length(cores[k]);
                tallest = k;
            }
        // Column units are inches: the mesh's diagonal over 140 of them, as
        // on a sheet without pages, unless the page is lower than that.
        m_f = 140 / diag;
        // Without cores there is no tallest column to measure, and cores.size() - 1 below would
        // wrap around.
        if (cores.empty()) return;
        // The highest index has the most digits, so its label stands in for the widest one while
        // the column is measured.
        const std::string widest = std::to_string(cores.size() - 1);
        for (int pass = 0; pass < 8; ++pass) {
            const box_t<2> box = column_box(cores[tallest], widest);
            const double height = box.max[1] - box.min[1];
            // The part of the height that does not come from the bars: label, gap and whatever
            // text or ticks stick out.
            const double overhead = height - longest * m_f * m_u;
            // A smaller m_f shortens the bars but not the fixed sizes around them, so another pass
            // could not make such a column fit.
            if (box.max[0] - box.min[0] > m_page[0] || overhead >= m_page[1])
                throw std::runtime_error(quill::format_helper(
                    "export_cores: a lengths column, %g wide and more than %g high, does not fit on a page of %g "
                    "by %g (page_width, page_height)",
                    box.max[0] - box.min[0], overhead, m_page[0], m_page[1]));
            if (height <= m_page[1]) break;
            // Solves for the scale at which bars plus overhead fill the page, less 0.1 percent.
            // With bars of 140, an overhead of 2 and a page of 72 the factor is 0.999 * 70 / 140.
            // Dimension text may change size with the bars, hence the repeated passes. A longest
            // core of length 0 never gets here: it has either thrown or left the loop, so the
            // divisor is not zero.
            m_f *= 0.999 * (m_page[1] - overhead) / (height - overhead);
        }
    }

    /// Adds the core's column to the current page, writing that page first
    /// when the column does not fit beside what it holds.
    void add(const Core_t& core, const std::string& text, const std::string& base, const std::string& format)
    {
        drawing_t column = drawn_column(core, text);
        const box_t<2> box = column.bounding_box();
        if (box.min[0] > box.max[0]) return;
        const double width = box.max[0] - box.min[0];
        // The test for m_columns lets a first column go on the page whatever its width, so no
        // empty page is written ahead of it.
        if (m_columns > 0 && m_x + width > m_page[0]) write(base, format);
        // Puts the column's left edge at m_x and its top at the top of the page, so columns of
        // different heights hang from one line.
        const vec2 shift(m_x - box.min[0], m_page[1] - box.max[1]);
        for (size_t i = 0; i < column.polylines.size(); ++i) {
            polyline moved = column.polylines[i];
            for (auto& p : moved) p += shift;
            m_current.add_polyline(moved, column.colors[i]);
        }
        // Columns are at least 2 inches apart, more when wide: with m_u = 72 a width of 100
        // advances by 144, a width of 120 by 156.
        m_x += std::max(2 * m_u, width + 0.5 * m_u);
        ++m_columns;
    }

    /// Writes the current page as base-N (an empty page when nothing was
    /// ever written) unless it is empty and a page has been written.
    void finish(const std::string& base, const std::string& format)
    {
        // Has to follow the last add, which leaves its column on a page not yet written.
        if (m_columns > 0 || m_written == 0) write(base, format);
    }

private:
    drawing_t drawn_column(const Core_t& core, const std::string& text) const
    {
        drawing_t column(m_props);
        vec2 cursor(0, 0);
        draw_core_lengths(core, column, m_f, cursor, text);
        // Everything is drawn in inches first and then scaled as a whole, so bars, ticks and text
        // keep their proportions. The printed lengths were formatted before this and do not change
        // with m_u.
        for (polyline& points : column.polylines)
            for (auto& p : points) p *= m_u;
        return column;
    }

    box_t<2> column_box(const Core_t& core, const std::string& text) const
    {
        return drawn_column(core, text).bounding_box();
    }

    void write(const std::string& base, const std::string& format)
    {
        m_current.size = m_page;
        m_current.margins = vec2(m_margins, m_margins);
        m_current.write(quill::format_helper("%s-%d", base.c_str(), m_written), format, vec2(0, 0), false);
        // Polylines and colours are matched by index, so both lists are emptied together before
        // the drawing is used for the next page.
        m_current.polylines.clear();
        m_current.colors.clear();
        m_x = 0;
        m_columns = 0;
        ++m_written;
    }

    // Has to stay declared before m_current, which is constructed from it after the constructor's
    // argument has been moved away.
    boost::shared_ptr<prop_manager> m_props;
    vec2 m_page;
    double m_margins;
    double m_u;
    double m_f = 1;
    drawing_t m_current;
    double m_x = 0;
    int m_columns = 0;
    int m_written = 0;
};

}  // namespace

// Gives the crossing point relative to plane.x0, first along up, then along n x up. With n = (0,
// 0, 1), up = (1, 0, 0) and x0 at the origin, the point (3, 4, 0) becomes (3, 4). The values are
// distances when n and up are perpendicular unit vectors.
vec2 core_mount_position(const Core_t& core, const plane_t& plane, const vec3& up)
{
    const vec3 P = line_plane_intersection(plane, core.line);
    const vec3 d = P - plane.x0;
    return vec2(d.dot(up), d.dot(plane.n.cross(up)));
}

// Returns without output for the format "none" or a null mesh. Throws when the mesh has no extent,
// when a lengths column cannot fit its page, or when the grid needs tiling and the stock size is
// not positive.
void export_cores(boost::shared_ptr<prop_manager> props, quill::Ptr<quill::TriMesh> mesh,
                  const std::vector<Core_t>& cores, const std::vector<layout_t>& layouts, const std::string& folder,
                  const std::string& name)
{
    const std::string format = props->get_value_of<std::string>("format");
    const bool cutfile = props->get_value_of<std::string>("output_type") == "cutfile";
    if (format == "none" || !mesh) {
        return;
    }
    const double uc = props->get_value_of<double>("unit_conversion");
    const std::string base = join_path(folder, name);
    const std::string grid_name = base + "-" + "grid";
    const std::string lengths_name = base + "-" + "lengths";
    const std::string first_grid = quill::format_helper("%s-%d", grid_name.c_str(), 0);

    const vec3 up = props->get_value_of<vec3>("mount_plane_up");
    const vec3 n = props->get_value_of<vec3>("mount_plane_normal");
    plane_t plane;
    plane.x0 = props->get_value_of<vec3>("mount_plane_point");
    plane.n = n;
    const vec3 u_hat = up.length() > 0 ? up.unit_vector() : up;
    vec3 side = n.cross(u_hat);
    // An up vector that is zero or parallel to the normal gives no cross product, so a fixed axis
    // takes its place.
    side = side.length() > 0 ? side.unit_vector() : vec3(1, 0, 0);

    const quill::Box<vec3> box = mesh->bounding_box();
    const bool empty_box = box.min[0] > box.max[0] || box.min[1] > box.max[1] || box.min[2] > box.max[2];
    const double diag = empty_box ? 0.0 : (box.max - box.min).length();
    // Nothing can be drawn to the scale of a mesh without extent.
    if (!(diag > 0)) {
        // The negated test also catches a NaN diagonal. It has to come before the divisions by
        // diag that set the scale of the lengths.
        throw std::runtime_error("export_cores: the mesh has no extent (empty or a single point)");
    }
    const int n_strings = props->get_value_of<int>("n_strings");
    // Side of the cell each mark and its number may fill: a diagonal of 200 with 50 strings gives
    // 4.
    const double s = n_strings > 0 ? diag / n_strings : diag;
    const double mark_dim = props->get_value_of<double>("output_mark_dim");
    const std::string mark_type = props->get_value_of<std::string>("output_mark_type");
    const double stock_height = props->get_value_of<double>("stock_height");
    const double stock_width = props->get_value_of<double>("stock_width");
    const double core_stock_height = props->get_value_of<double>("core_stock_height");
    const double core_stock_width = props->get_value_of<double>("core_stock_width");

    int ndigits = 0;
    // Counts the digits of the number of cores, so 10 cores give 2 although the last label is 9.
    for (double v = static_cast<double>(cores.size()); v >= 1; v /= 10) ++ndigits;

    // A cut file takes its lengths from the last layout alone; the column code below is skipped
    // for it, and without layouts it gets no lengths sheet.
    if (cutfile && !layouts.empty()) {
        print(layouts.back(), vec2(core_stock_width, core_stock_height), vec2(core_stock_width, core_stock_height),
              lengths_name, all_colors, true, false, false, 0.5, format, 0.0, true, uc, page_callback_t());
    }

    // A mark is never larger than its cell, which keeps the free space computed in draw_core_mark
    // positive.
    const double m1 = std::min(s, mark_dim);
    const double m2 = std::min(s, props->get_value_of<double>("secondary_output_mark_dim"));
    const double page_margins = props->get_value_of<double>("page_margins");
    drawing_t grid(props);
    grid.margins = vec2(m1 / 2 + page_margins, m1 / 2 + page_margins);
    drawing_t lengths(props);
    lengths.margins = vec2(5, 5);
    vec2 cursor(0, 0);
    // Growing the outline by half a mark leaves room for a hole whose centre lies on the mesh's
    // own outline.
    const double widening = m1 / 2 + props->get_value_of<double>("grid_outline_offset");

    try {
        draw_projected_contour(grid, *mesh, plane, n, side, widening);
    } catch (const std::runtime_error& e) {
        // A failed outline is only reported, and the export ends before any mark or column is
        // drawn.
        std::cout << e.what() << std::endl << "projected outline output failed." << std::endl;
        return;
    }

    // With a drawable page size the lengths go on pages of that size;
    // without one, on sheets of 75 columns at the mesh's scale.
    const double page_width = props->has_prop("page_width") ? props->get_value_of<double>("page_width") : 0.0;
    const double page_height = props->has_prop("page_height") ? props->get_value_of<double>("page_height") : 0.0;
    std::unique_ptr<lengths_pages_t> pages;
    if (!cutfile && page_width > 0 && page_height > 0)
        pages.reset(new lengths_pages_t(props, cores, diag, vec2(page_width, page_height), page_margins,
                                            uc > 0 ? 72 / uc : 1.0));

    int sheets = 0;
    bool drawn_since_write = false;
    for (size_t k = 0; k < cores.size(); ++k) {
        const std::string text = std::to_string(k);
        const vec2 P = core_mount_position(cores[k], plane, up);
        draw_core_mark(grid, P, m1, m2, s, text, mark_type, ndigits);
        if (pages) {
            pages->add(cores[k], text, lengths_name, format);
        } else if (!cutfile) {
            draw_core_lengths(cores[k], lengths, 140 / diag, cursor, text);
            drawn_since_write = true;
            // Column k is already drawn here, so the first sheet holds cores 0 to 75 and the next
            // 76 to 150. The file number follows from k: 75 gives 0 and 150 gives 1.
            if (k > 0 && k % 75 == 0) {
                lengths.fit_to_content();
                lengths.write(quill::format_helper("%s-%d", lengths_name.c_str(), int(k / 75 - 1)), format,
                              vec2(0, 0), false);
                lengths.polylines.clear();
                lengths.colors.clear();
                // The next sheet starts again at the left edge.
                cursor[0] = 0;
                ++sheets;
                drawn_since_write = false;
            }
        }
    }
    if (pages) {
        pages->finish(lengths_name, format);
    } else if (!cutfile && (sheets == 0 || drawn_since_write)) {
        // Writes the columns left since the last full sheet. With no cores at all sheets is still
        // 0, and an empty sheet is written.
        lengths.fit_to_content();
        lengths.write(quill::format_helper("%s-%d", lengths_name.c_str(), sheets), format, vec2(0, 0), false);
    }

    // Sets the size read below, so it has to come after the last mark and before the alignment
    // crosses are added.
    grid.fit_to_content();
    const double W = grid.size[0];
    const double H = grid.size[1];
    if (W <= stock_width && H <= stock_height) {
        grid.write(first_grid, format, vec2(0, 0), false);
        return;
    }
    // Tiles step by the stock size.
    if (!(stock_width > 0) || !(stock_height > 0)) {
        // A step of zero would keep the tiling loops below from ending.
        throw std::runtime_error(quill::format_helper("export_cores: stock size must be positive to tile the grid, "
                                                      "got %g by %g",
                                                      stock_width, stock_height));
    }
    const double t = 72 / uc;
    // Each tile is t larger than the step between tiles, so neighbours share a strip of width t.
    // The crosses are centred in those strips and appear on both tiles, which lets the sheets be
    // lined up.
    grid.size = vec2(stock_width + t, stock_height + t);
    const double y_end = std::ceil(H / stock_height) * stock_height;
    const double x_end = std::ceil(W / stock_width) * stock_width;
    for (double y = 0; y <= y_end; y += stock_height / 2) {
        for (double x = 0; x <= x_end; x += stock_width / 2) {
            // Half steps put crosses at tile corners and at the middle of tile edges, but not in
            // tile centres: with a stock of 24 by 24, (24, 12) gets one and (12, 12) does not.
            if (is_multiple(x, stock_width) || is_multiple(y, stock_height)) {
                draw_alignment_cross(grid, vec2(x + t / 2, y + t / 2), t);
            }
        }
    }
    for (double y = 0; y <= H; y += stock_height) {
        // Rows are numbered from the largest y down: H = 50 with a stock height of 24 gives r = 2
        // at y = 0, 1 at 24 and 0 at 48.
        const int r = static_cast<int>((H - y) / stock_height);
        for (double x = 0; x <= W; x += stock_width) {
            const int c = static_cast<int>(x / stock_width);
            grid.write(quill::format_helper("%s-r%d-c%d", grid_name.c_str(), r, c), format, vec2(x, y), true);
        }
    }
}

}  // namespace quillfab
