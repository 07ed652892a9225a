// The miter style's print-out: which boards meet at each vertex, in order
// around it ("-incidence.txt"), and full-size drawings of every board seen
// from above on EPS pages ("-boards-<page>.eps"): the top face solid, the
// lower edges dashed where the top face hides them, a centre line, the
// board's label, the two angles of each end cut and the length brackets.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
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

// One open page file: finished (footer, closed, converted) by finish.
struct board_page_t
{
    FILE* file = nullptr;
    std::string name;
};

void finish_board_page(board_page_t& page, const std::string& format, const vec2& page_size, double k)
{
    write_eps_footer(page.file);
    std::fclose(page.file);
    page.file = nullptr;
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

void miter_joinery_t::print(const std::string& base_name, const std::string& format) const
{
    const quill::classic_locale_scope c_numbers;
    boost::unordered_map<int, int> board_index;
    for (size_t i = 0; i < board_order.size(); ++i) board_index[board_order[i]->halfedge] = static_cast<int>(i);
    {
        std::ofstream file;
        open_report(file, base_name + "-incidence.txt");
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
    }
    // "none" switches the drawn output off, as for the other page writers.
    if (format == "none") return;

    const double page_width = get_value_of<double>(props, "page_width");
    const double page_height = get_value_of<double>(props, "page_height");
    const double margins = get_value_of<double>(props, "page_margins");
    const double l = get_value_of<double>(props, "label_font_size");
    const double s = get_value_of<double>(props, "small_font_size");
    const double max_print_width = get_value_of<double>(props, "max_board_print_width");
    const double gap = get_value_of<double>(props, "print_gap");
    const int digits = get_value_of<int>(props, "length_digits");
    const double ih = get_value_of<double>(props, "length_indicator_height");
    const double k = get_value_of<double>(props, "unit_conversion");
    const double bw = *board_width;
    const double W = page_width - 2 * margins, H = page_height - 2 * margins;
    double longest = 0;
    for (const board_t* board : board_order) longest = std::max(longest, board_extent(*board));
    const double C = std::min(W / longest, max_print_width / bw);
    const double B = std::max(2 * s, l);
    const double R = C * bw + B + 3 * s + 2.2 * ih;
    const double tol = bw * 1e-4;
    const vec2 page_size(page_width, page_height);

    std::mt19937 generator(81293);
    board_page_t page;
    int page_count = 0;
    double y = 0;
    double previous_bottom = std::numeric_limits<double>::infinity();
    for (size_t index = 0; index < board_order.size(); ++index) {
        const board_t& board = *board_order[index];
        if (page.file && y - R < 0) finish_board_page(page, format, page_size, k);
        if (!page.file) {
            page.name = quill::format_helper("%s-boards-%d.eps", base_name.c_str(), page_count++);
            page.file = std::fopen(page.name.c_str(), "w");
            if (!page.file) throw std::runtime_error("can't open '" + page.name + "' for writing");
            write_eps_header(page.file, vec2(W, H), vec2(margins, margins), k, 0, false);
            std::fprintf(page.file, "1 setlinecap 1 setlinejoin\n");
            y = H;
            previous_bottom = std::numeric_limits<double>::infinity();
        }
        FILE* out = page.file;
        if (std::isfinite(previous_bottom)) {
            const double ys = (previous_bottom + y) / 2;
            std::fprintf(out, "0 1 0 setrgbcolor newpath 0 %g moveto %g %g lineto stroke\n", ys * k, W * k, ys * k);
        }

        const vec3 a = board.direction, b = board.normal, c = b.cross(a);
        const quill::Ref<quill::TriMesh> soup = fab_to_om(board.solid);
        // The weld tolerance is relative to the solid's box diagonal.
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
        const std::string invalid = quill::format_helper(
            "board %d has an invalid mesh, probably due to extremely degenerate cuts", static_cast<int>(index));
        if (diagonal == 0) throw std::runtime_error(invalid);
        const quill::Ref<quill::TriMesh> welded = [&]() {
            try {
                return weld_boundaries(*soup, tol / diagonal, 0, false);
            } catch (const std::exception&) {
                throw std::runtime_error(invalid);
            }
        }();
        if (welded->n_vertices() == 0 || welded->n_edges() == 0) throw std::runtime_error(invalid);
        std::vector<vec3> uvw;
        uvw.reserve(welded->n_vertices());
        vec3 lo(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::max());
        vec3 hi = -lo;
        for (const auto v : welded->vertices()) {
            const vec3 p = quill::to_vector(welded->point(v));
            const vec3 q(p.dot(a), p.dot(c), p.dot(b));
            uvw.push_back(q);
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], q[i]);
                hi[i] = std::max(hi[i], q[i]);
            }
        }
        const double u0 = lo[0], v0 = lo[1], u1 = hi[0], v1 = hi[1], w1 = hi[2];
        const double y_offset = y - C * v1 - B;
        const auto X = [&](double u) { return C * u - C * u0; };
        const auto Y = [&](double v) { return C * v + y_offset; };

        const auto face_normal = [&](quill::TriMesh::FaceHandle f) {
            auto fv = welded->cfv_iter(f);
            const vec3 p0 = quill::to_vector(welded->point(*fv));
            ++fv;
            const vec3 p1 = quill::to_vector(welded->point(*fv));
            ++fv;
            const vec3 p2 = quill::to_vector(welded->point(*fv));
            return unit((p1 - p0).cross(p2 - p0));
        };
        std::vector<segment_t<2>> top, hidden;
        for (const auto e : welded->edges()) {
            const auto h0 = welded->halfedge_handle(e, 0), h1 = welded->halfedge_handle(e, 1);
            if (welded->is_boundary(h0) || welded->is_boundary(h1)) throw std::runtime_error(invalid);
            const vec3 n0 = face_normal(welded->face_handle(h0)), n1 = face_normal(welded->face_handle(h1));
            if ((n0 - n1).squared_length() <= 1e-8) continue;
            const vec3& p = uvw[welded->from_vertex_handle(h0).idx()];
            const vec3& q = uvw[welded->to_vertex_handle(h0).idx()];
            const segment_t<2> segment{vec2(p[0], p[1]), vec2(q[0], q[1])};
            if (std::fabs(p[2] - w1) <= tol && std::fabs(q[2] - w1) <= tol)
                top.push_back(segment);
            else
                hidden.push_back(segment);
        }
        const std::vector<std::vector<vec2>> outline = lines_to_polygons(top);
        const abb_tree_t<2, 1> tree(top);
        double x0 = std::numeric_limits<double>::max(), x1 = -std::numeric_limits<double>::max();
        for (const std::vector<vec2>& polygon : outline)
            for (const vec2& p : polygon) {
                x0 = std::min(x0, p[0]);
                x1 = std::max(x1, p[0]);
            }

        std::fprintf(out, "gsave\n1 setlinewidth .5 setgray\n");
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
                std::fprintf(out, "newpath %g %g moveto %g %g lineto stroke\n", X(points[i][0]) * k,
                             Y(points[i][1]) * k, X(points[i + 1][0]) * k, Y(points[i + 1][1]) * k);
                dashed = !dashed;
            }
        }
        const double yc = Y(board.center.dot(c));
        std::fprintf(out, ".5 setlinewidth 0 setgray [6 6] 0 setdash\nnewpath %g %g moveto %g %g lineto stroke\n",
                     X(x0) * k, yc * k, X(x1) * k, yc * k);
        std::fprintf(out, "grestore\n");

        std::fprintf(out, "gsave 1 setlinewidth 0 setgray\n");
        for (const std::vector<vec2>& polygon : outline) {
            if (polygon.empty()) continue;
            std::fprintf(out, "newpath\n%g %g moveto\n", X(polygon.back()[0]) * k, Y(polygon.back()[1]) * k);
            for (const vec2& p : polygon) std::fprintf(out, "%g %g lineto\n", X(p[0]) * k, Y(p[1]) * k);
            std::fprintf(out, "stroke\n");
        }
        std::fprintf(out, "grestore\n");

        const auto h = quill::TriMesh::HalfedgeHandle(board.halfedge);
        const int from = vertex_rank[mesh->from_vertex_handle(h).idx()];
        const int to = vertex_rank[mesh->to_vertex_handle(h).idx()];
        ps_set_color(out, vec3(1, 0, 0));
        ps_write_text(out, quill::format_helper("%d:%d-%d", static_cast<int>(index), from, to),
                      vec2(X((u0 + u1) / 2), Y(v1) + l / 2), l, vec2(1, 0), k, 1);
        ps_set_color(out, vec3(0, 0, 1));
        if (board.start_planes.size() == 2 && board.end_planes.size() == 2) {
            write_two_line_label(out, miter_bevel_labels(board.start_planes[0], -a, c, b), vec2(X(u0), Y(v1) + s), s,
                                 k, 0);
            write_two_line_label(out, miter_bevel_labels(board.end_planes[1], a, c, b), vec2(X(u1), Y(v1) + s), s, k,
                                 2);
            write_two_line_label(out, miter_bevel_labels(board.start_planes[1], -a, -c, b), vec2(X(u0), Y(v0) - s),
                                 s, k, 0);
            write_two_line_label(out, miter_bevel_labels(board.end_planes[0], a, -c, b), vec2(X(u1), Y(v0) - s), s,
                                 k, 2);
        }
        const double step = length_step(digits);
        const auto length_text = [&](double length) {
            return quill::format_helper("%.*f\"", digits, round_to_digits(length, step));
        };
        const double yb = Y(v0) - 2 * s - ih;
        write_length_bracket(out, X(u0), X(u1), yb, ih, k);
        ps_write_text(out, length_text(u1 - u0), vec2(X((u0 + u1) / 2), yb - s / 2), s, vec2(1, 0), k, 1);
        const double y2 = yb - 1.2 * ih;
        bool overhang = false;
        if (x0 > u0 + tol) {
            write_length_bracket(out, X(u0), X(x0), y2, ih, k);
            ps_write_text(out, length_text(x0 - u0), vec2(X((u0 + x0) / 2), y2 - s / 2), s, vec2(1, 0), k, 0);
            overhang = true;
        }
        if (u1 > x1 + tol) {
            write_length_bracket(out, X(x1), X(u1), y2, ih, k);
            ps_write_text(out, length_text(u1 - x1), vec2(X((x1 + u1) / 2), y2 - s / 2), s, vec2(1, 0), k, 2);
            overhang = true;
        }
        const double used = overhang ? R : R - 1.2 * ih;
        previous_bottom = y - used;
        y = previous_bottom - gap;
    }
    if (page.file) finish_board_page(page, format, page_size, k);
}

}  // namespace edge_joinery
}  // namespace quillfab
