#pragma once
// The k-d tree page layout: parts placed on pages by guillotine packing, one
// packing tree per page, and the share of each page the parts cover.

#include <vector>

#include "fab/cutting/layout_info.h"
#include "fab/cutting/part.h"

namespace quillfab {

/// Places the parts on pages of the given size, each part's box at least
/// spacing from its cell's sides (so parts end up 2 * spacing apart and
/// spacing from the page edges). Parts are grouped by layout_group, groups
/// in order of first appearance, and no page holds two groups. In a group,
/// parts go largest box first (ties keep their order) into the first page
/// with a free rectangle that holds them, the best fitting one; a part no
/// page holds starts a new page, even one larger than the page, which it
/// then sticks out of. Placements have angle 0.
layout_t layout_parts_kdtree(part_list_t parts, part_t::point_t page_size, double spacing);

/// Per page, the net area of its parts' rings over the page's area.
std::vector<double> layout_coverage(const layout_t& layout, part_t::point_t page_size);

}  // namespace quillfab
