/*
 * Anchors the interface's virtual destructor and reports no path by default.
 */
#include "fab/slicer/path_tessellator.h"

namespace quillfab {
namespace slicer {

path_tessellator_t::~path_tessellator_t() = default;

bool path_tessellator_t::has_path() const
{
    return false;
}

}  // namespace slicer
}  // namespace quillfab
