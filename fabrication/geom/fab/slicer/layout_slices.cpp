/*
 * Nests the parts with the algorithm the settings name, reports how well the pages are filled when
 * no limit is set, then checks the page count. Work inside the try block turns standard exceptions
 * into an entry in errors and a false result, while the limit is enforced after it, so
 * too_many_pages_t reaches the caller as an exception. The caller's list is cleared first and
 * filled in place.
 */
#include "fab/slicer/layout_slices.h"

#include <iostream>

#include "fab/common/prop_manager.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/layout_box2d.h"
#include "fab/cutting/page_size.h"
#include "fab/cutting/universe.h"
#include "fab/slicer/slicer_errors.h"
#include "quill/Debug.h"

namespace quillfab {
namespace slicer {

bool layout_slices(const prop_manager& props, std::vector<layout_t>& layouts, const part_list_t& parts,
                   std::vector<boost::shared_ptr<error_t>>& errors, int max_pages)
{
    layouts.clear();
    try {
        const part_t::point_t page = page_size(props);
        const std::string& algorithm = props.get_value_of<std::string>("layout_algorithm");
        if (algorithm == "simple") {
            const double offset = props.get_value_of<double>("part_offset");
            layouts.push_back(layout_parts_kdtree(parts, page, offset));
        } else if (algorithm == "advanced") {
            // The universe only reads the layout settings from the manager.
            boost::shared_ptr<universe_t> universe(new universe_t(page, const_cast<prop_manager&>(props)));
            layouts = layout_parts_box2d(parts, universe, true, part_t::point_t(0, -10));
            std::cerr << std::endl;
        }
        if (max_pages == 0 && !layouts.empty()) {
            const std::vector<double> fractions = layout_coverage(layouts.back(), page);
            std::cerr << "layout coverage fractions = [";
            for (size_t k = 0; k < fractions.size(); ++k) std::cerr << (k ? ", " : "") << fractions[k];
            std::cerr << "]" << std::endl;
        }
    } catch (const std::exception& e) {
        errors.push_back(boost::shared_ptr<error_t>(new exceptional_error_t("part layout", e)));
        return false;
    }
    if (layouts.empty())
        quill::debug::assertion_failed("quillfab::slicer::layout_slices", __FILE__, __LINE__, "layout.size()",
                                       nullptr);
    if (max_pages == 0) return true;
    // The last layout has one entry per page, so 3 pages pass a limit of 3 and throw for 2. The
    // cast keeps the comparison signed; unsigned, a limit of -1 would accept any count.
    if (max_pages >= static_cast<int>(layouts.back().size())) return true;
    throw too_many_pages_t();
}

}  // namespace slicer
}  // namespace quillfab
