#pragma once
// quillfab::slicer::layout_slices: the slicer's parts nested on pages of
// stock, by the k-d tree packing ("simple") or the physics nesting
// ("advanced"), with the page count held against a limit.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/cutting/layout_info.h"
#include "fab/cutting/part.h"

namespace quillfab {

class error_t;
class prop_manager;

namespace slicer {

/// Empties layouts and fills it by layout_algorithm: one layout for
/// "simple" (part_offset apart), the physics nesting's frames for
/// "advanced", the last one the settled result. Pages are page_size(props).
/// With max_pages 0 the coverage of the last layout's pages goes to the
/// standard error stream ("layout coverage fractions = [f1, f2]") and no
/// page check is made. A standard exception of the nesting appends a "part
/// layout" exceptional_error_t to errors and gives false, keeping what
/// layouts holds. More pages than max_pages throw too_many_pages_t, layouts
/// kept.
bool layout_slices(const prop_manager& props, std::vector<layout_t>& layouts, const part_list_t& parts,
                   std::vector<boost::shared_ptr<error_t>>& errors, int max_pages);

}  // namespace slicer
}  // namespace quillfab
