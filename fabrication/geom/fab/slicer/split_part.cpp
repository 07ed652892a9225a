#include "fab/slicer/split_part.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "fab/common/font.h"
#include "fab/basics/intervals.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/offset.h"
#include "fab/polygon/polygon.h"
#include "fab/polygon/split.h"
#include "fab/slicer/half_box.h"
#include "quill/Debug.h"

namespace quillfab {
namespace slicer {

namespace {

using vec2 = part_t::point_t;

vec2 axis_vector(int a)
{
    return a == 0 ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
}

vec2 connector_midpoint(const connector_t& c)
{
    return c.position + c.direction * (c.size / 2);
}

double connector_label_height(const connector_t& c, const std::string& text)
{
    return std::min(0.9 * get_width_of(text, 0.3), 0.4) * c.size;
}

vec2 connector_label_point(const connector_t& c, const std::string& text, double q)
{
    return c.position + c.direction * (0.5 * q * get_width_of(text, 0.3) + 1.1 * c.size);
}

box_t<2> ring_box(const part_t::ring_t& ring)
{
    box_t<2> box;
    for (const vec2& p : ring)
        for (int i = 0; i < 2; ++i) {
            box.min[i] = std::min(box.min[i], p[i]);
            box.max[i] = std::max(box.max[i], p[i]);
        }
    return box;
}

part_t::ring_t box_ring(const box_t<2>& b)
{
    return {b.min, vec2(b.max[0], b.min[1]), b.max, vec2(b.min[0], b.max[1])};
}

// A grid count as printed in the refusal: counts that are no number (a page
// too small for the connectors) read as 0.
int grid_count(double n)
{
    if (std::isnan(n)) return 0;
    return static_cast<int>(std::max(static_cast<double>(INT_MIN), std::min(static_cast<double>(INT_MAX), n)));
}

}  // namespace

part_t::ring_t connector_shape(const connector_t& c)
{
    const vec2 u = c.direction * c.size;
    const vec2 p(-u[1], u[0]);
    const vec2& P = c.position;
    return {P - u * 0.01 - p * 0.2, P + u * 0.4 - p * 0.2, P + u - p * 0.5,
            P + u + p * 0.5,        P + u * 0.4 + p * 0.2, P - u * 0.01 + p * 0.2};
}

connector_t place_connector(const abb_tree_t<2, 1>& tree, std::vector<box_t<2>>& occupied, const vec2& p0,
                            const vec2& p1, int axis, double cap)
{
    connector_t best;
    for (int i = 1; i <= 10; ++i) {
        const double f = i / 11.0;
        const vec2 q = p0 + (p1 - p0) * f;
        const double room = std::min(std::min((q - p0).length(), (q - p1).length()) / 0.6, cap);
        const double z = connector_fit(tree, occupied, q, axis, room, 0.1);
        const double offset = std::fabs(f - 0.5);
        if (z > 1.1 * best.size || (best.size < 1.1 * z && offset < best.offset)) {
            best.position = q;
            best.direction = axis_vector(axis);
            best.size = z;
            best.offset = offset;
        }
    }
    // A connector that does not fit takes no room: a box of no extent at the
    // origin would only shrink later connectors there.
    if (best.size != 0) {
        box_t<2> box = ring_box(connector_shape(best));
        const double grow = 0.1 * best.size;
        box.min -= vec2(grow, grow);
        box.max += vec2(grow, grow);
        occupied.push_back(box);
    }
    return best;
}

boost::shared_ptr<part_t> part_containing(const part_list_t& parts, const vec2& point)
{
    for (const boost::shared_ptr<part_t>& part : parts)
        if (polygon_inside(part->polygons, point)) return part;
    throw std::runtime_error("part_containing: no part found");
}

namespace {

// The cuts of a split: n[a] cells along axis a, chunk[a] long, the cut
// positions across each axis and, along each cut, where it runs through the
// part (in the other coordinate); ext is the part's box grown by reach.
struct split_grid_t
{
    int n[2] = {0, 0};
    double chunk[2] = {0, 0};
    double reach = 0;
    box_t<2> ext;
    std::vector<double> cut[2];
    std::vector<intervals_t> material[2];
};

// The grid of a part of the given extent on the page, room S left for the
// connectors; a grid of no cells or of more than 100 along an axis is
// refused.
void size_split_grid(const part_t& part, const vec2& extent, const vec2& page, double S, split_grid_t& grid)
{
    const double v = extent[0], u = extent[1];
    const double gx = std::ceil((v - S) / (page[0] - 1.01 * S));
    const double gy = std::ceil((u - S) / (page[1] - 1.01 * S));
    if (!(std::min(gx, gy) > 0) || !(std::max(gx, gy) <= 100)) {
        char text[512];
        std::snprintf(text, sizeof text, "refusing to chop part '%s' into %d by %d grid", part.name.c_str(),
                      grid_count(gx), grid_count(gy));
        throw std::runtime_error(text);
    }
    grid.n[0] = static_cast<int>(gx);
    grid.n[1] = static_cast<int>(gy);
    grid.chunk[0] = (v - S) / grid.n[0];
    grid.chunk[1] = (u - S) / grid.n[1];
    for (int a = 0; a < 2; ++a)
        if (!(grid.chunk[a] + S <= page[a]))
            quill::debug::assertion_failed("quillfab::slicer::split_part", __FILE__, __LINE__,
                                           "chunk_size[a] + max_connector_size <= page_size[a]", nullptr);

    // The box that the removal boxes start from only has to reach past the
    // part. The Boolean operations move every vertex by up to 1e-9 of their
    // inputs' extent (their jitter), so a box not much larger than the part
    // keeps the pieces' shared cut lines within that of each other.
    const double m = std::max(v, u);
    grid.reach = 0.01 * m + S;
    grid.ext = part.box;
    grid.ext.min -= vec2(grid.reach, grid.reach);
    grid.ext.max += vec2(grid.reach, grid.reach);
}

// cut[a][k]: the k-th cut across axis a; material[a][k]: where it runs
// through the part, in the other coordinate.
void find_cuts(const part_t& part, const abb_tree_t<2, 1>& tree, split_grid_t& grid)
{
    for (int a = 0; a < 2; ++a)
        for (int k = 1; k < grid.n[a]; ++k) {
            const double c = part.box.min[a] + k * grid.chunk[a];
            const int o = 1 - a;
            vec2 from, to;
            from[a] = to[a] = c;
            from[o] = grid.ext.min[o];
            to[o] = grid.ext.max[o];
            std::vector<ray_intersection_result_t<2>> hits;
            tree.ray_intersection(from, to, hits);
            if (hits.size() & 1)
                quill::debug::assertion_failed("quillfab::slicer::split_part", __FILE__, __LINE__,
                                               "!(ints.size() & 1)", nullptr);
            std::vector<vec2> points;
            for (const auto& hit : hits) points.push_back(hit.point);
            grid.cut[a].push_back(c);
            grid.material[a].push_back(points_to_intervals(points, vec2(0.0, 0.0), axis_vector(o)));
        }
}

// The connectors across each cut, one per stretch of material in each row
// of cells (connectors[a][k * n[o] + r]: across cut k of axis a, in row r),
// none on a stretch shorter than a hundredth of S or where none fits.
void place_cut_connectors(const abb_tree_t<2, 1>& tree, const split_grid_t& grid, double S,
                          std::vector<std::vector<connector_t>> (&connectors)[2])
{
    std::vector<box_t<2>> occupied;
    for (int a = 0; a < 2; ++a) {
        const int o = 1 - a;
        connectors[a].resize(grid.cut[a].size() * grid.n[o]);
        for (size_t k = 0; k < grid.cut[a].size(); ++k)
            for (int r = 0; r < grid.n[o]; ++r) {
                const double lo = r == 0 ? grid.ext.min[o] : grid.cut[o][r - 1];
                const double hi = r == grid.n[o] - 1 ? grid.ext.max[o] : grid.cut[o][r];
                for (const interval_t& s : intervals_intersection({interval_t(lo, hi)}, grid.material[a][k])) {
                    if (!(s.max - s.min > 0.01 * S)) continue;
                    vec2 p0, p1;
                    p0[a] = p1[a] = grid.cut[a][k];
                    p0[o] = s.min;
                    p1[o] = s.max;
                    const connector_t c = place_connector(tree, occupied, p0, p1, a, S);
                    if (c.size != 0) connectors[a][k * grid.n[o] + r].push_back(c);
                }
            }
    }
}

// The pieces of cell (i, j): the part less everything beyond the cell's
// cuts, with the tabs of the connectors leaving the cell kept and the
// sockets of those entering it taken, shrunk by half the kerf, without the
// slivers a cut grazing the outline leaves.
part_list_t cell_pieces(const boost::shared_ptr<part_t>& part, const split_grid_t& grid,
                        const std::vector<std::vector<connector_t>> (&connectors)[2], int i, int j, double kerf,
                        double total_area)
{
    const int index[2] = {i, j};
    part_t::ring_list_t removal, keep;
    for (int a = 0; a < 2; ++a) {
        const int o = 1 - a;
        for (int after = 0; after < 2; ++after) {
            const int k = after ? index[a] : index[a] - 1;
            if (k < 0 || k >= static_cast<int>(grid.cut[a].size())) continue;
            // Everything beyond the cut; the boxes grow by different
            // amounts so that no two share an edge.
            const double grow = (2 * a + after) * grid.reach / 4;
            box_t<2> beyond = grid.ext;
            beyond.min -= vec2(grow, grow);
            beyond.max += vec2(grow, grow);
            if (after)
                beyond.min[a] = grid.cut[a][k];
            else
                beyond.max[a] = grid.cut[a][k];
            removal.push_back(box_ring(beyond));
            for (const connector_t& c : connectors[a][k * grid.n[o] + index[o]])
                (after ? keep : removal).push_back(connector_shape(c));
        }
    }
    part_t::ring_list_t region = split_polygons(removal, 0);
    if (!keep.empty()) region = polygon_difference(region, keep);
    if (kerf != 0) region = polygon_offset(region, -kerf / 2, true);
    part_t::ring_list_t rings = polygon_difference(part->polygons, region);
    if (rings.size() >= 2) {
        // Slivers left where a cut grazes the outline.
        rings.erase(std::remove_if(rings.begin(), rings.end(),
                                   [&](const part_t::ring_t& r) { return poly_area(r) <= 1e-4 * total_area; }),
                    rings.end());
    }
    return make_parts_like(part, rings);
}

// Labels each connector's tab and socket with the name of the piece on the
// other side.
void label_connectors(const split_grid_t& grid, const std::vector<std::vector<connector_t>> (&connectors)[2],
                      const std::vector<part_list_t>& cells)
{
    const int* n = grid.n;
    for (int i = 0; i < n[0]; ++i)
        for (int j = 0; j < n[1]; ++j) {
            const int index[2] = {i, j};
            for (int a = 0; a < 2; ++a) {
                const int o = 1 - a;
                if (index[a] >= static_cast<int>(grid.cut[a].size())) continue;
                const int next = a == 0 ? (i + 1) * n[1] + j : i * n[1] + j + 1;
                for (const connector_t& c : connectors[a][index[a] * n[o] + index[o]]) {
                    const boost::shared_ptr<part_t> A = part_containing(cells[i * n[1] + j], connector_midpoint(c));
                    const boost::shared_ptr<part_t> B =
                        part_containing(cells[next], c.position + c.direction * (1.01 * c.size));
                    const double q = connector_label_height(c, B->name);
                    A->do_label_at(B->name, connector_midpoint(c), q, c.direction);
                    B->do_label_at(A->name, connector_label_point(c, A->name, q), q, c.direction);
                }
            }
        }
}

// Each piece takes the part's labels that touch it.
void carry_labels(const part_t& part, const part_list_t& pieces)
{
    for (const boost::shared_ptr<part_t>& piece : pieces) {
        const boost::shared_ptr<abb_tree_t<2, 1>> piece_tree = polygon_tree(piece->polygons);
        for (size_t l = 0; l < part.labels.size(); ++l) {
            const part_t::ring_t& line = part.labels[l];
            const bool inside = std::any_of(line.begin(), line.end(), [&](const vec2& p) {
                return p[0] >= piece->box.min[0] && p[0] <= piece->box.max[0] && p[1] >= piece->box.min[1] &&
                       p[1] <= piece->box.max[1] && point_in_polygon_tree(*piece_tree, p);
            });
            if (inside) piece->add_raw_label(line, part.label_colors[l]);
        }
    }
}

}  // namespace

part_list_t split_part(boost::shared_ptr<part_t> part, const vec2& page, double S, double kerf)
{
    const vec2 extent = part_extent(*part);
    if (extent[0] <= page[0] && extent[1] <= page[1]) return {part};

    split_grid_t grid;
    size_split_grid(*part, extent, page, S, grid);
    const boost::shared_ptr<abb_tree_t<2, 1>> tree = polygon_tree(part->polygons);
    find_cuts(*part, *tree, grid);
    std::vector<std::vector<connector_t>> connectors[2];
    place_cut_connectors(*tree, grid, S, connectors);

    // The pieces of every cell, i along x outer, j along y inner, numbered
    // in that order.
    const double total_area = poly_area(part->polygons);
    std::vector<part_list_t> cells(grid.n[0] * grid.n[1]);
    for (int i = 0; i < grid.n[0]; ++i)
        for (int j = 0; j < grid.n[1]; ++j)
            cells[i * grid.n[1] + j] = cell_pieces(part, grid, connectors, i, j, kerf, total_area);
    int number = 0;
    for (part_list_t& cell : cells)
        for (const boost::shared_ptr<part_t>& piece : cell) {
            piece->name = part->name + ":" + std::to_string(++number);
            piece->parent = part;
        }
    label_connectors(grid, connectors, cells);

    part_list_t pieces;
    for (part_list_t& cell : cells) pieces.insert(pieces.end(), cell.begin(), cell.end());
    carry_labels(*part, pieces);
    return pieces;
}

void split_slice_parts(slice_t& slice, const vec2& page, double S, double kerf)
{
    part_list_t pieces;
    for (const boost::shared_ptr<part_t>& part : slice.parts) {
        const part_list_t split = split_part(part, page, S, kerf);
        pieces.insert(pieces.end(), split.begin(), split.end());
    }
    slice.parts = pieces;
}

}  // namespace slicer
}  // namespace quillfab
