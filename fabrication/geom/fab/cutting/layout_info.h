#pragma once
// quillfab::LayoutInfo: one placed part of a page. A layout is a list of
// pages, a page a list of placements.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "quill/Vector.h"

namespace quillfab {

class part_t;

struct LayoutInfo
{
    /// Page position of the part's box minimum.
    double x = 0;
    double y = 0;
    /// Degrees, counter-clockwise about the placed box minimum.
    double angle = 0;
    boost::shared_ptr<part_t> part;
    /// Where the part overlaps others (physics nesting only); not printed.
    std::vector<std::vector<quill::Vector<double, 2>>> overlaps;
};

using layout_page_t = std::vector<LayoutInfo>;
using layout_t = std::vector<layout_page_t>;

}  // namespace quillfab
