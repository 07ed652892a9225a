/*
 * Packs one page by cutting free rectangles: split_leaf turns a free leaf into two nested cuts
 * that hold the part and two smaller free leaves. A leaf is reached either by find_best_leaf,
 * which searches by size and returns the slot to overwrite, or by insert, which descends by
 * free_size and refreshes it on the way back. Nodes store no position; collect and dump derive it
 * by adding split offsets from the root down.
 */
#include "fab/cutting/kd_tree.h"

#include <algorithm>

#include "fab/common/console.h"
#include "fab/cutting/part.h"
#include "quill/ClassicLocale.h"

namespace quillfab {

namespace {

kd_tree_t::point_t padded_extent(const part_t& part, const kd_tree_t::point_t& margin)
{
    return part_extent(part) + margin * 2.0;
}

bool holds(const kd_tree_t::point_t& room, const kd_tree_t::point_t& extent)
{
    return extent[0] <= room[0] && extent[1] <= room[1];
}

/// Whether the child can take the part: it has free room for it. A part leaf
/// never can, even for a part of no extent (its free size is 0 x 0).
bool child_takes(const kd_tree_t& child, const kd_tree_t::point_t& extent)
{
    return !(child.is_leaf() && child.part) && holds(child.free_size, extent);
}

kd_tree_t::point_t second_origin(const kd_tree_t& node, const kd_tree_t::point_t& position)
{
    kd_tree_t::point_t p = position;
    p[node.axis == 0 ? 0 : 1] += node.split_offset;
    return p;
}

}  // namespace

kd_tree_t::kd_tree_t(const point_t& size_) : size(size_), free_size(size_) {}

kd_tree_t::kd_tree_t(const boost::shared_ptr<part_t>& part_, const point_t& margin) : offset(margin), part(part_)
{
    update();
}

kd_tree_t::kd_tree_t(int axis_, double split_offset_, const ptr_t& first_, const ptr_t& second_)
    : axis(axis_), split_offset(split_offset_), first(first_), second(second_)
{
    update();
}

// A free leaf matches neither branch and keeps the size it was built with. For an inner node, size
// takes the uncut dimension from the first child, so the two children must agree there, as those
// split_leaf builds do.
void kd_tree_t::update()
{
    if (first) {
        const point_t& a = first->size;
        const point_t& b = second->size;
        size = axis != 0 ? point_t(a[0], a[1] + b[1]) : point_t(a[0] + b[0], a[1]);
        // Takes over one child's pair whole, the one with the longer diagonal, rather than a
        // maximum per axis: 6 x 2 (40) beats 4 x 4 (32) and the node reports 6 x 2. Reporting 6 x
        // 4 would promise room that neither child has.
        free_size = first->free_size.squared_length() > second->free_size.squared_length() ? first->free_size
                                                                                            : second->free_size;
    } else if (part) {
        free_size = point_t(0.0, 0.0);
        size = padded_extent(*part, offset);
    }
}

void kd_tree_t::find_best_leaf(const ptr_t& node, ptr_t* slot, const part_t& part, const point_t& margin,
                               point_t& best_size, ptr_t& best_node, ptr_t*& best_slot)
{
    // Prunes a subtree whose whole rectangle is too small; at a leaf this is the fitting test
    // itself.
    if (!holds(node->size, padded_extent(part, margin))) return;
    if (node->first) {
        find_best_leaf(node->first, &node->first, part, margin, best_size, best_node, best_slot);
        find_best_leaf(node->second, &node->second, part, margin, best_size, best_node, best_slot);
    } else if (!node->part && holds(best_size, node->size)) {
        // Neither axis may grow, so leaves of different shape do not replace each other: after 10
        // x 5, a 5 x 10 leaf is passed over, while 8 x 5 wins.
        best_size = node->size;
        best_node = node;
        best_slot = slot;
    }
}

kd_tree_t::ptr_t kd_tree_t::insert(const ptr_t& node, const boost::shared_ptr<part_t>& part, const point_t& margin)
{
    if (node->is_free_leaf()) return split_leaf(*node, part, margin);
    const point_t extent = padded_extent(*part, margin);
    const bool fits1 = node->first && child_takes(*node->first, extent);
    const bool fits2 = node->second && child_takes(*node->second, extent);
    if (!fits1 && !fits2) {
        const point_t e = part_extent(*part);
        const quill::classic_locale_scope c_numbers;
        debug("BAD [%f,%f] [%f,%f] L %d G %d\n", e[0], e[1], extent[0], extent[1], 0, 0);
        node->dump(0, point_t(0.0, 0.0));
        uerror("can't find split point");
        return node;
    }
    bool into_first = fits1;
    // With room in both, the child with the shorter free diagonal takes the part, the first on a
    // tie, which leaves the roomier one for later parts.
    if (fits1 && fits2)
        into_first = node->second->free_size.squared_length() >= node->first->free_size.squared_length();
    if (into_first)
        node->first = insert(node->first, part, margin);
    else
        node->second = insert(node->second, part, margin);
    // The child may now be a different subtree, so the cached sizes are taken again at each level
    // as the recursion unwinds.
    node->update();
    return node;
}

kd_tree_t::ptr_t kd_tree_t::split_leaf(const kd_tree_t& leaf, const boost::shared_ptr<part_t>& part,
                                       const point_t& margin)
{
    const ptr_t q(new kd_tree_t(part, margin));
    const double W = leaf.free_size[0], H = leaf.free_size[1];
    const double pw = q->size[0], ph = q->size[1];
    // Each cut leaves two free rectangles and is scored by the larger. For a 10 x 6 leaf and a 4 x
    // 3 cell, the column cut leaves 4 x 3 and 6 x 6, scoring 36; the row cut leaves 6 x 3 and 10 x
    // 3, scoring 30, so the column wins.
    const double column_cut = std::max((H - ph) * pw, (W - pw) * H);
    const double row_cut = std::max((W - pw) * ph, W * (H - ph));
    if (column_cut > row_cut) {
        // The free piece comes first, so the part sits at the high end of the column, at y = 3 in
        // that example; the row cut below keeps it at the leaf's origin.
        const ptr_t column(new kd_tree_t(1, H - ph, ptr_t(new kd_tree_t(point_t(pw, H - ph))), q));
        return ptr_t(new kd_tree_t(0, pw, column, ptr_t(new kd_tree_t(point_t(W - pw, H)))));
    }
    const ptr_t row(new kd_tree_t(0, pw, q, ptr_t(new kd_tree_t(point_t(W - pw, ph)))));
    return ptr_t(new kd_tree_t(1, ph, row, ptr_t(new kd_tree_t(point_t(W, H - ph)))));
}

void kd_tree_t::collect(layout_page_t& out, const point_t& position) const
{
    if (first) {
        first->collect(out, position);
        second->collect(out, second_origin(*this, position));
    } else if (part) {
        LayoutInfo placed;
        placed.x = offset[0] + position[0];
        placed.y = offset[1] + position[1];
        placed.part = part;
        out.push_back(placed);
    }
}

void kd_tree_t::dump(int depth, const point_t& position) const
{
    const quill::classic_locale_scope c_numbers;
    debug("%*s", 2 * depth, "");
    if (part && !first) {
        const point_t e = part_extent(*part);
        debug("PART %s [%f,%f] AT [%f,%f]\n", part->name.c_str(), e[0], e[1], offset[0] + position[0],
              offset[1] + position[1]);
        return;
    }
    debug("[%f,%f] [%f,%f]", size[0], size[1], free_size[0], free_size[1]);
    if (first) debug(" %f ON %s", split_offset, axis != 0 ? "Y" : "X");
    debug(" AT [%f,%f]\n", position[0], position[1]);
    if (first) {
        first->dump(depth + 1, position);
        second->dump(depth + 1, second_origin(*this, position));
    }
}

}  // namespace quillfab
