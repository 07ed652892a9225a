/*
 * Returns a string literal, so reporting the failure allocates nothing and cannot throw.
 */
#include "fab/panel/too_many_pages.h"

namespace quillfab {

const char* paneler::too_many_pages_t::what() const noexcept
{
    return "the panels need more pages than allowed";
}

}  // namespace quillfab
