// The miter style's print-out: which boards meet at each vertex, in order
// around it ("-incidence.txt"), and full-size drawings of every board seen
// from above on EPS pages ("-boards-<page>.eps"): the top face solid, the
// lower edges dashed where the top face hides them, a centre line, the
// board's label, the two angles of each end cut and the length brackets.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/common/font.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/soup.h"
#include "fab/joinery/miter_joinery.h"
#include "fab/joinery/miter_pages.h"
#include "fab/joinery/print_common.h"
#include "fab/joinery/sphere_search.h"
#include "fab/mesh/weld_boundaries.h"
#include "fab/polygon/chain.h"
#include "fab/io/file_output.h"
#include "fab/print/convert_eps.h"
#include "fab/print/page_files.h"
#include "quill/OVec.h"
#include "quill/TriMesh.h"
#include "quill/ClassicLocale.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

double page_jitter(std::mt19937& generator, double a, double b)
{
    for (;;) {
        const double x = a + (b - a) * static_cast<double>(generator()) * (1.0 / 4294967296.0);
        if (x < b) return x;
    }
}

vec2 direction_2d(const vec2& v)
{
    const double length = v.length();
    return length == 0 ? vec2(1, 0) : v / length;
}

// One open page file, written beside its name and moved there by finish
// (footer, flushed, closed, moved, converted) only when complete.
struct board_page_t
{
    std::unique_ptr<file_output_t> output;
    FILE* file = nullptr;
    std::string name;
};

void open_board_page(board_page_t& page, const std::string& name)
{
    page.name = name;
    try {
        page.output.reset(new file_output_t(name, false));
    } catch (const std::runtime_error&) {
        throw std::runtime_error("can't open '" + name + "' for writing");
    }
    page.file = page.output->file;
}

void finish_board_page(board_page_t& page, const std::string& format, const vec2& page_size, double k)
{
    write_eps_footer(page.file);
    write_eps_trailer(page.file);
    page.file = nullptr;
    const std::unique_ptr<file_output_t> output = std::move(page.output);
    if (std::ferror(output->file)) output->fail(errno ? errno : EIO);
    output->commit();
    convert_eps(page.name, format, page_size, k, true);
}

void write_length_bracket(FILE* out, double x0, double x1, double y, double ih, double k)
{
    std::fprintf(out, "newpath %g %g moveto %g %g lineto %g %g lineto %g %g lineto stroke\n", x0 * k, (y + ih) * k,
                 x0 * k, y * k, x1 * k, y * k, x1 * k, (y + ih) * k);
}

}  // namespace

double board_extent(const board_t& board)
{
    double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
    for (const triangle_t<3>& t : board.solid)
        for (const vec3* p : {&t.p0, &t.p1, &t.p2}) {
            const double x = p->dot(board.direction);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    return board.solid.empty() ? 0.0 : hi - lo;
}

std::pair<std::string, std::string> miter_bevel_labels(const plane_t& plane, const vec3& x, const vec3& y,
                                                       const vec3& z)
{
    const vec3& n = plane.n;
    const double m = degrees_tenths(std::atan2(n.dot(x), n.dot(y)));
    const double b = degrees_tenths(std::asin(std::max(-1.0, std::min(1.0, n.dot(z)))));
    return {quill::format_helper("M %g", m), quill::format_helper("B %g", b)};
}

void write_two_line_label(FILE* out, const std::pair<std::string, std::string>& texts, const vec2& anchor, double s,
                          double k, int alignment)
{
    const double width =
        0.8 * s * std::max(get_width_of(texts.first, 0.3), get_width_of(texts.second, 0.3));
    double x = anchor[0];
    if (alignment == 2) x -= width;
    if (alignment == 1) x -= width / 2;
    ps_write_text(out, texts.first, vec2(x, anchor[1] + s / 2), s, vec2(1, 0), k, 0);
    ps_write_text(out, texts.second, vec2(x, anchor[1] - s / 2), s, vec2(1, 0), k, 0);
}

namespace {

// "<base>-incidence.txt": for each vertex in order, its boards in order
// around it, each marked L where it leaves the vertex and R where it arrives.
void write_incidence_report(const std::string& name, const std::vector<int>& vertex_order,
                            const boost::unordered_map<int, std::vector<int>>& vertex_halfedges,
                            const boost::unordered_map<int, int>& board_index)
{
    text_file_t file(name);
    file << "For each vertex, we give the list of incident edges in order.\nEach edge is also marked with left "
            "(L) or right (R)\n\n";
    for (size_t j = 0; j < vertex_order.size(); ++j) {
        file << quill::format_helper("%d :", static_cast<int>(j));
        const auto found = vertex_halfedges.find(vertex_order[j]);
        if (found != vertex_halfedges.end()) {
            const std::vector<int>& list = found->second;
            for (size_t i = 0; i < list.size(); ++i) {
                const int o = list[i];
                int index;
                char side;
                if (board_index.count(o)) {
                    index = board_index.at(o);
                    side = 'L';
                } else if (board_index.count(o ^ 1)) {
                    index = board_index.at(o ^ 1);
                    side = 'R';
                } else {
                    throw std::runtime_error("impossible");
                }
                file << (i ? "," : "") << quill::format_helper(" %d%c", index, side);
            }
        }
        file << "\n";
    }
    file.close();
}

// The measures of the board pages, from the style's properties: the drawable
// page, the fonts, the scale C that fits the longest board across the page
// (and no board wider than the widest print), the room B above a board for
// its label and the most room R a board takes.
struct board_layout_t
{
    double margins = 0, W = 0, H = 0;
    double l = 0, s = 0;
    double gap = 0, ih = 0, k = 0;
    int digits = 0;
    double C = 0, B = 0, R = 0;
    double tol = 0;
    vec2 page_size;
};

board_layout_t board_layout(const prop_manager* props, double bw, const std::vector<board_t*>& boards)
{
    board_layout_t layout;
    const double page_width = get_value_of<double>(props, "page_width");
    const double page_height = get_value_of<double>(props, "page_height");
    layout.margins = get_value_of<double>(props, "page_margins");
    layout.l = get_value_of<double>(props, "label_font_size");
    layout.s = get_value_of<double>(props, "small_font_size");
    const double max_print_width = get_value_of<double>(props, "max_board_print_width");
    layout.gap = get_value_of<double>(props, "print_gap");
    layout.digits = get_value_of<int>(props, "length_digits");
    layout.ih = get_value_of<double>(props, "length_indicator_height");
    layout.k = get_value_of<double>(props, "unit_conversion");
    layout.W = page_width - 2 * layout.margins;
    layout.H = page_height - 2 * layout.margins;
    double longest = 0;
    for (const board_t* board : boards) longest = std::max(longest, board_extent(*board));
    layout.C = std::min(layout.W / longest, max_print_width / bw);
    layout.B = std::max(2 * layout.s, layout.l);
    layout.R = layout.C * bw + layout.B + 3 * layout.s + 2.2 * layout.ih;
    layout.tol = bw * 1e-4;
    layout.page_size = vec2(page_width, page_height);
    return layout;
}

// Where a board's own coordinates (along it, across it) land on the page.
struct board_placement_t
{
    double C, u0, y_offset;
    double X(double u) const { return C * u - C * u0; }
    double Y(double v) const { return C * v + y_offset; }
};

// The board's solid welded into one closed mesh (the weld tolerance
// relative to the solid's box diagonal); throws invalid where it cannot be.
quill::Ref<quill::TriMesh> welded_board_solid(const board_t& board, double tol, const std::string& invalid)
{
    const quill::Ref<quill::TriMesh> soup = fab_to_om(board.solid);
    double diagonal = 0;
    if (soup->n_vertices()) {
        vec3 lo = quill::to_vector(soup->point(*soup->vertices_begin())), hi = lo;
        for (const auto v : soup->vertices()) {
            const vec3 p = quill::to_vector(soup->point(v));
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        }
        diagonal = (hi - lo).length();
    }
    if (diagonal == 0) throw std::runtime_error(invalid);
    const quill::Ref<quill::TriMesh> welded = [&]() {
        try {
            return weld_boundaries(*soup, tol / diagonal, 0, false);
        } catch (const std::exception&) {
            throw std::runtime_error(invalid);
        }
    }();
    if (welded->n_vertices() == 0 || welded->n_edges() == 0) throw std::runtime_error(invalid);
    return welded;
}

// The welded solid's vertices in the board's frame (along a, across c, up
// b), by vertex index, and their box.
std::vector<vec3> board_frame_points(const quill::TriMesh& welded, const vec3& a, const vec3& b, const vec3& c,
                                     vec3& lo, vec3& hi)
{
    std::vector<vec3> uvw;
    uvw.reserve(welded.n_vertices());
    lo = vec3(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
              std::numeric_limits<double>::max());
    hi = -lo;
    for (const auto v : welded.vertices()) {
        const vec3 p = quill::to_vector(welded.point(v));
        const vec3 q(p.dot(a), p.dot(c), p.dot(b));
        uvw.push_back(q);
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], q[i]);
            hi[i] = std::max(hi[i], q[i]);
        }
    }
    return uvw;
}

// The creases of the welded solid seen from above, in the board's frame:
// those with both ends on the top face (at height w1) in top, the rest in
// hidden. An open edge makes the solid invalid.
void split_crease_edges(const quill::TriMesh& welded, const std::vector<vec3>& uvw, double w1, double tol,
                        const std::string& invalid, std::vector<segment_t<2>>& top,
                        std::vector<segment_t<2>>& hidden)
{
    const auto face_normal = [&](quill::TriMesh::FaceHandle f) {
        auto fv = welded.cfv_iter(f);
        const vec3 p0 = quill::to_vector(welded.point(*fv));
        ++fv;
        const vec3 p1 = quill::to_vector(welded.point(*fv));
        ++fv;
        const vec3 p2 = quill::to_vector(welded.point(*fv));
        return unit((p1 - p0).cross(p2 - p0));
    };
    for (const auto e : welded.edges()) {
        const auto h0 = welded.halfedge_handle(e, 0), h1 = welded.halfedge_handle(e, 1);
        if (welded.is_boundary(h0) || welded.is_boundary(h1)) throw std::runtime_error(invalid);
        const vec3 n0 = face_normal(welded.face_handle(h0)), n1 = face_normal(welded.face_handle(h1));
        if ((n0 - n1).squared_length() <= 1e-8) continue;
        const vec3& p = uvw[welded.from_vertex_handle(h0).idx()];
        const vec3& q = uvw[welded.to_vertex_handle(h0).idx()];
        const segment_t<2> segment{vec2(p[0], p[1]), vec2(q[0], q[1])};
        if (std::fabs(p[2] - w1) <= tol && std::fabs(q[2] - w1) <= tol)
            top.push_back(segment);
        else
            hidden.push_back(segment);
    }
}

// Each edge below the top face, its ends jittered a little so that it never
// runs exactly through a corner of the top's outline, split where it crosses
// the outline and dashed where the top hides it.
void draw_hidden_edges(FILE* out, const std::vector<segment_t<2>>& hidden, const abb_tree_t<2, 1>& tree,
                       std::mt19937& generator, const board_placement_t& at, double k)
{
    std::vector<ray_intersection_result_t<2>> crossings;
    for (const segment_t<2>& segment : hidden) {
        vec2 p = segment.p0, q = segment.p1;
        p[0] += page_jitter(generator, -1e-7, 1e-7);
        p[1] += page_jitter(generator, -1e-7, 1e-7);
        q[0] += page_jitter(generator, -1e-7, 1e-7);
        q[1] += page_jitter(generator, -1e-7, 1e-7);
        const vec2 along = direction_2d(q - p);
        p += 1e-5 * along;
        q -= 1e-5 * along;
        crossings.clear();
        tree.ray_intersection(p, q, crossings);
        std::sort(crossings.begin(), crossings.end(),
                  [](const ray_intersection_result_t<2>& x, const ray_intersection_result_t<2>& z) {
                      return x.t < z.t;
                  });
        std::vector<vec2> points{p};
        for (const ray_intersection_result_t<2>& crossing : crossings) points.push_back(crossing.point);
        points.push_back(q);
        bool dashed = point_in_polygon_tree(tree, p);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            std::fprintf(out, dashed ? "[3 3] 0 setdash\n" : "[] 0 setdash\n");
            std::fprintf(out, "newpath %g %g moveto %g %g lineto stroke\n", at.X(points[i][0]) * k,
                         at.Y(points[i][1]) * k, at.X(points[i + 1][0]) * k, at.Y(points[i + 1][1]) * k);
            dashed = !dashed;
        }
    }
}

// The top face's outline, solid.
void draw_outline(FILE* out, const std::vector<std::vector<vec2>>& outline, const board_placement_t& at, double k)
{
    std::fprintf(out, "gsave 1 setlinewidth 0 setgray\n");
    for (const std::vector<vec2>& polygon : outline) {
        if (polygon.empty()) continue;
        std::fprintf(out, "newpath\n%g %g moveto\n", at.X(polygon.back()[0]) * k, at.Y(polygon.back()[1]) * k);
        for (const vec2& p : polygon) std::fprintf(out, "%g %g lineto\n", at.X(p[0]) * k, at.Y(p[1]) * k);
        std::fprintf(out, "stroke\n");
    }
    std::fprintf(out, "grestore\n");
}

// The length bracket under the board, u0 to u1, and below it the brackets
// of the ends where the top face (x0 to x1) is shorter than the board;
// whether there were any of those.
bool draw_length_brackets(FILE* out, double u0, double u1, double x0, double x1, double v0,
                          const board_placement_t& at, const board_layout_t& layout)
{
    const double s = layout.s, ih = layout.ih, k = layout.k, tol = layout.tol;
    const double step = length_step(layout.digits);
    const auto length_text = [&](double length) {
        return quill::format_helper("%.*f\"", layout.digits, round_to_digits(length, step));
    };
    const double yb = at.Y(v0) - 2 * s - ih;
    write_length_bracket(out, at.X(u0), at.X(u1), yb, ih, k);
    ps_write_text(out, length_text(u1 - u0), vec2(at.X((u0 + u1) / 2), yb - s / 2), s, vec2(1, 0), k, 1);
    const double y2 = yb - 1.2 * ih;
    bool overhang = false;
    if (x0 > u0 + tol) {
        write_length_bracket(out, at.X(u0), at.X(x0), y2, ih, k);
        ps_write_text(out, length_text(x0 - u0), vec2(at.X((u0 + x0) / 2), y2 - s / 2), s, vec2(1, 0), k, 0);
        overhang = true;
    }
    if (u1 > x1 + tol) {
        write_length_bracket(out, at.X(x1), at.X(u1), y2, ih, k);
        ps_write_text(out, length_text(u1 - x1), vec2(at.X((x1 + u1) / 2), y2 - s / 2), s, vec2(1, 0), k, 2);
        overhang = true;
    }
    return overhang;
}

// Draws board number index, labelled label, with its top edge at page height
// y: the edges below its top face, its centre line, the top face, the label,
// the angles of its end cuts and its length brackets. Returns the height it
// took.
double draw_board(FILE* out, const board_t& board, int index, const std::string& label, double y,
                  const board_layout_t& layout, std::mt19937& generator)
{
    const double C = layout.C, k = layout.k, l = layout.l, s = layout.s, tol = layout.tol;
    const vec3 a = board.direction, b = board.normal, c = b.cross(a);
    const std::string invalid =
        quill::format_helper("board %d has an invalid mesh, probably due to extremely degenerate cuts", index);
    const quill::Ref<quill::TriMesh> welded = welded_board_solid(board, tol, invalid);
    vec3 lo, hi;
    const std::vector<vec3> uvw = board_frame_points(*welded, a, b, c, lo, hi);
    const double u0 = lo[0], v0 = lo[1], u1 = hi[0], v1 = hi[1], w1 = hi[2];
    const board_placement_t at{C, u0, y - C * v1 - layout.B};

    std::vector<segment_t<2>> top, hidden;
    split_crease_edges(*welded, uvw, w1, tol, invalid, top, hidden);
    const std::vector<std::vector<vec2>> outline = lines_to_polygons(top);
    const abb_tree_t<2, 1> tree(top);
    double x0 = std::numeric_limits<double>::max(), x1 = -std::numeric_limits<double>::max();
    for (const std::vector<vec2>& polygon : outline)
        for (const vec2& p : polygon) {
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
        }

    std::fprintf(out, "gsave\n1 setlinewidth .5 setgray\n");
    draw_hidden_edges(out, hidden, tree, generator, at, k);
    const double yc = at.Y(board.center.dot(c));
    std::fprintf(out, ".5 setlinewidth 0 setgray [6 6] 0 setdash\nnewpath %g %g moveto %g %g lineto stroke\n",
                 at.X(x0) * k, yc * k, at.X(x1) * k, yc * k);
    std::fprintf(out, "grestore\n");
    draw_outline(out, outline, at, k);

    ps_set_color(out, vec3(1, 0, 0));
    ps_write_text(out, label, vec2(at.X((u0 + u1) / 2), at.Y(v1) + l / 2), l, vec2(1, 0), k, 1);
    ps_set_color(out, vec3(0, 0, 1));
    if (board.start_planes.size() == 2 && board.end_planes.size() == 2) {
        write_two_line_label(out, miter_bevel_labels(board.start_planes[0], -a, c, b), vec2(at.X(u0), at.Y(v1) + s),
                             s, k, 0);
        write_two_line_label(out, miter_bevel_labels(board.end_planes[1], a, c, b), vec2(at.X(u1), at.Y(v1) + s), s,
                             k, 2);
        write_two_line_label(out, miter_bevel_labels(board.start_planes[1], -a, -c, b),
                             vec2(at.X(u0), at.Y(v0) - s), s, k, 0);
        write_two_line_label(out, miter_bevel_labels(board.end_planes[0], a, -c, b), vec2(at.X(u1), at.Y(v0) - s),
                             s, k, 2);
    }
    const bool overhang = draw_length_brackets(out, u0, u1, x0, x1, v0, at, layout);
    return overhang ? layout.R : layout.R - 1.2 * layout.ih;
}

}  // namespace

void miter_joinery_t::print(const std::string& base_name, const std::string& format) const
{
    const quill::classic_locale_scope c_numbers;
    boost::unordered_map<int, int> board_index;
    for (size_t i = 0; i < board_order.size(); ++i) board_index[board_order[i]->halfedge] = static_cast<int>(i);
    write_incidence_report(base_name + "-incidence.txt", vertex_order, vertex_halfedges, board_index);
    // "none" switches the drawn output off, as for the other page writers.
    if (format == "none") return;

    const board_layout_t layout = board_layout(props, *board_width, board_order);
    std::mt19937 generator(81293);
    board_page_t page;
    int page_count = 0;
    double y = 0;
    double previous_bottom = std::numeric_limits<double>::infinity();
    for (size_t index = 0; index < board_order.size(); ++index) {
        const board_t& board = *board_order[index];
        if (page.file && y - layout.R < 0) finish_board_page(page, format, layout.page_size, layout.k);
        if (!page.file) {
            open_board_page(page, quill::format_helper("%s-boards-%d.eps", base_name.c_str(), page_count++));
            write_eps_header(page.file, vec2(layout.W, layout.H), vec2(layout.margins, layout.margins), layout.k, 0,
                             false);
            std::fprintf(page.file, "1 setlinecap 1 setlinejoin\n");
            y = layout.H;
            previous_bottom = std::numeric_limits<double>::infinity();
        }
        FILE* out = page.file;
        if (std::isfinite(previous_bottom)) {
            const double ys = (previous_bottom + y) / 2;
            std::fprintf(out, "0 1 0 setrgbcolor newpath 0 %g moveto %g %g lineto stroke\n", ys * layout.k,
                         layout.W * layout.k, ys * layout.k);
        }
        const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
        const int from = vertex_rank[mesh->from_vertex_handle(h).idx()];
        const int to = vertex_rank[mesh->to_vertex_handle(h).idx()];
        const std::string label = quill::format_helper("%d:%d-%d", static_cast<int>(index), from, to);
        previous_bottom = y - draw_board(out, board, static_cast<int>(index), label, y, layout, generator);
        y = previous_bottom - layout.gap;
    }
    if (page.file) finish_board_page(page, format, layout.page_size, layout.k);
}

}  // namespace edge_joinery
}  // namespace quillfab
