/*
 * Puts the vertex number ahead of the reason, so that listed errors can be located.
 */
#include "fab/joinery/spider_error.h"

#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

std::string spider_error_t::str() const
{
    return quill::format_helper("spider at vertex %d: %s", vertex, reason.c_str());
}

}  // namespace edge_joinery
}  // namespace quillfab
