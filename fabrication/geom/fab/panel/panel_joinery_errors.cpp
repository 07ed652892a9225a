/*
 * Supplies the messages of the joinery error records, most of them fixed texts, while the records
 * themselves carry the offending holes or edge for the caller.
 */
#include "fab/panel/panel_joinery_errors.h"

#include <locale>
#include <sstream>
#include <utility>

namespace quillfab {
namespace panel_joinery {

std::string couldnt_place_label_error_t::str() const
{
    return "No valid label position found";
}

std::string border_self_intersects_error_t::str() const
{
    return "The part border intersects itself";
}

// The list is taken by value and moved, so the record owns its holes after the caller's list is
// gone.
hole_intersects_something_error_t::hole_intersects_something_error_t(std::vector<polygon2> h) : holes(std::move(h)) {}

std::string hole_intersects_something_error_t::str() const
{
    return "A joinery hole intersects something it shouldn't";
}

joinery_didnt_fit_error_t::joinery_didnt_fit_error_t(const flat_edge_t& e) : edge(e) {}

std::string joinery_didnt_fit_error_t::str() const
{
    std::ostringstream out;
    // The classic locale keeps a point as decimal mark and adds no digit grouping, whatever the
    // global locale is; otherwise commas could blur the coordinate pairs.
    out.imbue(std::locale::classic());
    out << "edge [[" << edge.from.pos.x() << "," << edge.from.pos.y() << "],[" << edge.to.pos.x() << ","
        << edge.to.pos.y() << "]] too small for joinery";
    return out.str();
}

}  // namespace panel_joinery
}  // namespace quillfab
