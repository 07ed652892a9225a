#pragma once
// quillfab::kd_tree_t: a node of the guillotine packing tree of one page.
// A node is a free leaf (a free rectangle), a part leaf (a placed part in a
// cell of its padded extent, margin on every side) or an inner node cut in
// two along x (axis 0: children side by side) or y (axis 1: one above the
// other), the second child split_offset further along the axis.
//
// size and free_size of an inner node are recomputed by update, which the
// inner-node constructor and insert (on its way back up) call. A leaf
// replaced through the slot that find_best_leaf returns leaves its
// ancestors' values as they were; find_best_leaf reads only size.

#include <boost/shared_ptr.hpp>

#include "fab/cutting/layout_info.h"
#include "quill/Vector.h"

namespace quillfab {

class part_t;

class kd_tree_t
{
public:
    using point_t = quill::Vector<double, 2>;
    using ptr_t = boost::shared_ptr<kd_tree_t>;

    /// A free leaf of the size.
    explicit kd_tree_t(const point_t& size);
    /// A part leaf: the part shifted by margin inside a cell of its padded extent.
    kd_tree_t(const boost::shared_ptr<part_t>& part, const point_t& margin);
    /// An inner node; size and free size from the children.
    kd_tree_t(int axis, double split_offset, const ptr_t& first, const ptr_t& second);

    bool is_leaf() const { return !first; }
    bool is_free_leaf() const { return !first && !part; }

    void update();

    /// Depth first, first child before second: the free leaf under node
    /// (held in slot) that holds the part with its margin and is no larger on
    /// either axis than best_size, which it then replaces (so among equal
    /// ones the last visited wins). Callers start from (1e8, 1e8) and an
    /// empty best_node.
    static void find_best_leaf(const ptr_t& node, ptr_t* slot, const part_t& part, const point_t& margin,
                               point_t& best_size, ptr_t& best_node, ptr_t*& best_slot);
    /// The tree with the part inserted. A free leaf takes it with no size
    /// check; otherwise it goes down into a child whose free size holds it.
    /// When none does, the "BAD" line and a dump go to standard error and
    /// "can't find split point" to standard output; the tree is unchanged.
    static ptr_t insert(const ptr_t& node, const boost::shared_ptr<part_t>& part, const point_t& margin);
    /// The subtree that places the part in the free leaf, cut by whichever
    /// guillotine cut leaves the larger free rectangle (ties: across y).
    static ptr_t split_leaf(const kd_tree_t& leaf, const boost::shared_ptr<part_t>& part, const point_t& margin);

    /// Appends a placement per part leaf, depth first, the tree's origin at position.
    void collect(layout_page_t& out, const point_t& position) const;
    /// Writes the tree to standard error, two spaces of indent per level.
    void dump(int depth, const point_t& position) const;

    int axis = -1;
    double split_offset = 0;
    point_t offset;
    point_t size;
    ptr_t first;
    ptr_t second;
    boost::shared_ptr<part_t> part;
    point_t free_size;
};

}  // namespace quillfab
