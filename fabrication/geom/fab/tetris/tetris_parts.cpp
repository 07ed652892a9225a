/*
 * Turns a table of small flat polyominoes into lists of shared piece objects and derives new lists
 * from them by symmetry, by flatness and by anchoring. Kind and rank are copied from list to list,
 * so a derived piece can still be traced to its table row. Deduplication rests on
 * same_up_to_translation, which compares bounding boxes first, and anchoring rests on footprint.
 * Each list returned holds newly allocated pieces; only anchor_parts modifies the pieces it is
 * given.
 */
#include "fab/tetris/tetris_parts.h"

#include <algorithm>
#include <limits>

#include <boost/make_shared.hpp>

#include "fab/common/wheel_color.h"
#include "fab/basics/octahedral_group.h"

namespace quillfab {
namespace tetris {

shape_t::shape_t(const cell_set_t& cells) : cells(cells) {}

shape_t::~shape_t() = default;

part_t::part_t(const cell_set_t& cells, int kind, int rank, int orientation)
    : shape_t(cells), kind(kind), rank(rank), orientation(orientation)
{
}

bool int_box_t::empty() const
{
    for (int a = 0; a < 3; ++a)
        if (min[a] > max[a]) return true;
    return false;
}

namespace {

// Rows of four (x, y) cells; a row with fewer distinct cells repeats (0, 0).
const int kStandardCells[9][4][2] = {
    {{0, 0}, {1, 0}, {2, 0}, {3, 0}},  // straight tetromino
    {{0, 0}, {1, 0}, {2, 0}, {0, 1}},  // L tetromino
    {{0, 0}, {1, 0}, {0, 1}, {1, 1}},  // square tetromino
    {{0, 0}, {1, 0}, {1, 1}, {2, 1}},  // skew tetromino
    {{0, 0}, {1, 0}, {2, 0}, {1, 1}},  // T tetromino
    {{0, 0}, {1, 0}, {2, 0}, {0, 0}},  // straight triomino
    {{0, 0}, {1, 0}, {0, 1}, {0, 0}},  // L triomino
    {{0, 0}, {1, 0}, {0, 0}, {0, 0}},  // domino
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}},  // monomino
};

cell_t cell_extent(const int_box_t& box)
{
    // An empty box has min at the largest int and max at the smallest, so the subtraction below
    // would overflow.
    if (box.empty()) return cell_t(0, 0, 0);
    return box.max - box.min;
}

}  // namespace

part_list standard_parts(int min_cells)
{
    part_list parts;
    for (int kind = 0; kind < 9; ++kind) {
        cell_set_t cells;
        for (const auto& xy : kStandardCells[kind]) cells.insert(cell_t(xy[0], xy[1], 0));
        const int n = static_cast<int>(cells.size());
        // The set has dropped repeated cells, so n is the distinct count: a domino gives n = 2 and
        // rank 2. Rows never grow in size down the table, which is why this filter keeps a prefix
        // of the kinds.
        if (n >= min_cells) parts.push_back(boost::make_shared<part_t>(cells, kind, 4 - n, 0));
    }
    return parts;
}

part_list transform_parts(const part_list& parts, bool reflections)
{
    part_list out;
    for (const part_ptr& piece : parts) {
        for (int g = 0; g < octahedral_group_t::count; ++g) {
            const octahedral_group_t element(g);
            if (!reflections && element.is_reflection()) continue;
            cell_set_t cells;
            for (const cell_t& c : piece->cells) cells.insert(element * c);
            // The search covers the output of earlier pieces too, so when two inputs share a
            // shape, the first one's kind and rank survive.
            const bool known = std::any_of(out.begin(), out.end(), [&](const part_ptr& p) {
                return same_up_to_translation(cells, p->cells);
            });
            if (known) continue;
            // The new element is applied after the turn the piece already had, so the index stays
            // relative to the standard piece even when the input was itself transformed.
            const int orientation = (element * octahedral_group_t(piece->orientation)).index();
            out.push_back(boost::make_shared<part_t>(cells, piece->kind, piece->rank, orientation));
        }
    }
    return out;
}

std::vector<quill::Vector<double, 3>> part_colors(const part_list& parts)
{
    // The wheel is divided by the highest kind present plus one, not by the number of pieces:
    // kinds 0 and 2 give n = 3.
    int n = 0;
    for (const part_ptr& p : parts) n = std::max(n, p->kind + 1);
    std::vector<quill::Vector<double, 3>> colors;
    colors.reserve(parts.size());
    for (const part_ptr& p : parts) colors.push_back(wheel_color(p->kind, n));
    return colors;
}

int_box_t bounding_box(const cell_set_t& cells)
{
    int_box_t box;
    // Starting inverted lets the first cell set both corners, and leaves a box that empty()
    // recognises when there are no cells.
    box.min = cell_t(std::numeric_limits<int>::max());
    box.max = cell_t(std::numeric_limits<int>::min());
    for (const cell_t& c : cells)
        for (int a = 0; a < 3; ++a) {
            box.min[a] = std::min(box.min[a], c[a]);
            box.max[a] = std::max(box.max[a], c[a]);
        }
    return box;
}

shape_t translated(const cell_set_t& cells, const cell_t& offset)
{
    shape_t moved;
    for (const cell_t& c : cells) moved.cells.insert(c + offset);
    return moved;
}

shape_t footprint(const cell_set_t& cells, const cell_t& point)
{
    shape_t covered;
    for (const cell_t& c : cells) {
        cell_t lo, hi;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(c[a], point[a]);
            hi[a] = std::max(c[a], point[a]);
        }
        for (int x = lo[0]; x <= hi[0]; ++x)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int z = lo[2]; z <= hi[2]; ++z) covered.cells.insert(cell_t(x, y, z));
    }
    return covered;
}

bool same_up_to_translation(const cell_set_t& a, const cell_set_t& b)
{
    if (a.size() != b.size()) return false;
    const int_box_t box_a = bounding_box(a), box_b = bounding_box(b);
    if (!(cell_extent(box_a) == cell_extent(box_b))) return false;
    if (a.empty()) return true;
    // Matching the min corners leaves one possible shift. With equal sizes, finding every shifted
    // cell of a in b proves the sets equal, so no reverse check is needed.
    const cell_t shift = box_b.min - box_a.min;
    for (const cell_t& c : a)
        if (!b.count(c + shift)) return false;
    return true;
}

part_list make_flat_parts(const part_list& parts)
{
    part_list flat;
    for (const part_ptr& p : parts) {
        const bool in_plane =
            std::all_of(p->cells.begin(), p->cells.end(), [](const cell_t& c) { return c[2] == 0; });
        if (in_plane) flat.push_back(boost::make_shared<part_t>(p->cells, p->kind, p->rank, p->orientation));
    }
    return flat;
}

part_list anchor_parts(part_list& flat)
{
    part_list footprints;
    for (const part_ptr& p : flat) {
        cell_t anchor;
        int fewest = -1;
        for (const cell_t& c : p->cells) {
            // For the L tetromino (0,0), (1,0), (2,0), (0,1), the corner (0,0) covers 4 cells,
            // (1,0) covers 5 and either end covers 6, so the corner becomes the anchor.
            const int n = footprint(p->cells, c).size();
            if (fewest < 0 || n < fewest) {
                fewest = n;
                anchor = c;
            }
        }
        // This writes through the shared pointer, so every list holding the same piece sees the
        // move. It must come before the footprint below, which is taken about the origin.
        p->cells = translated(p->cells, -anchor).cells;
        footprints.push_back(
            boost::make_shared<part_t>(footprint(p->cells, cell_t(0, 0, 0)).cells, p->kind, p->rank, p->orientation));
    }
    return footprints;
}

}  // namespace tetris
}  // namespace quillfab
