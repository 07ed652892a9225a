/*
 * Splits the parts into layout groups, packs each group largest box first into its own run of
 * pages, then flattens each page's tree into placements. A part goes to the first page with a
 * fitting free leaf, and a new page is opened when none has one. layout_coverage works afterwards
 * on a finished layout and needs nothing from the trees.
 */
#include "fab/cutting/kdtree_layout.h"

#include <algorithm>
#include <string>
#include <utility>

#include "fab/cutting/kd_tree.h"
#include "fab/polygon/polygon.h"

namespace quillfab {

namespace {

using tree_ptr = kd_tree_t::ptr_t;

double box_area(const part_t& part)
{
    const part_t::point_t e = part_extent(part);
    return e[0] * e[1];
}

/// The parts by layout group, groups in order of first appearance.
std::vector<part_list_t> layout_groups(const part_list_t& parts)
{
    std::vector<std::pair<std::string, part_list_t>> groups;
    for (const boost::shared_ptr<part_t>& part : parts) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const std::pair<std::string, part_list_t>& g) { return g.first == part->layout_group; });
        if (it == groups.end()) it = groups.insert(groups.end(), {part->layout_group, part_list_t()});
        it->second.push_back(part);
    }
    std::vector<part_list_t> result;
    for (auto& g : groups) result.push_back(std::move(g.second));
    return result;
}

/// Puts the part into the best free leaf of the first page that has one;
/// false when no page has.
bool place_on_existing_page(std::vector<tree_ptr>& pages, const boost::shared_ptr<part_t>& part,
                            const part_t::point_t& margin)
{
    // Pages are tried oldest first and the search stops at the first with room, even if a later
    // one would fit tighter.
    for (tree_ptr& root : pages) {
        part_t::point_t best_size(1e8, 1e8);
        tree_ptr best_node;
        tree_ptr* best_slot = nullptr;
        kd_tree_t::find_best_leaf(root, &root, *part, margin, best_size, best_node, best_slot);
        // The slot is the root itself while the page is a single leaf, otherwise a child pointer
        // inside the tree. Ancestors need no update here: the new subtree has the same size as the
        // leaf it replaces, and the search reads only size.
        if (best_node) {
            *best_slot = kd_tree_t::split_leaf(*best_node, part, margin);
            return true;
        }
    }
    return false;
}

/// The pages of one group, each as its packing tree.
std::vector<tree_ptr> pack_group(part_list_t parts, const part_t::point_t& page_size, const part_t::point_t& margin)
{
    std::stable_sort(parts.begin(), parts.end(),
                     [](const boost::shared_ptr<part_t>& a, const boost::shared_ptr<part_t>& b) {
                         // Areas are of the bare box, without margin: 2 x 3 (6) goes before 5 x 1
                         // (5).
                         return box_area(*a) > box_area(*b);
                     });
    std::vector<tree_ptr> pages;
    for (const boost::shared_ptr<part_t>& part : parts) {
        if (place_on_existing_page(pages, part, margin)) continue;
        const tree_ptr fresh(new kd_tree_t(page_size));
        // A fresh page is a free leaf, which insert splits without a size check, so the loop needs
        // no failure case.
        pages.push_back(kd_tree_t::insert(fresh, part, margin));
    }
    return pages;
}

}  // namespace

layout_t layout_parts_kdtree(part_list_t parts, part_t::point_t page_size, double spacing)
{
    const part_t::point_t margin(spacing, spacing);
    layout_t layout;
    for (const part_list_t& group : layout_groups(parts))
        for (const tree_ptr& tree : pack_group(group, page_size, margin)) {
            layout.emplace_back();
            tree->collect(layout.back(), part_t::point_t(0.0, 0.0));
        }
    return layout;
}

std::vector<double> layout_coverage(const layout_t& layout, part_t::point_t page_size)
{
    std::vector<double> coverage;
    for (const layout_page_t& page : layout) {
        double area = 0;
        for (const LayoutInfo& placed : page) area += poly_area(placed.part->polygons);
        coverage.push_back(area / (page_size[0] * page_size[1]));
    }
    return coverage;
}

}  // namespace quillfab
