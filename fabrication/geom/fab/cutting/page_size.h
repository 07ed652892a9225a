#pragma once
// The size of one page of stock that parts are laid out on.

#include "quill/Vector.h"

namespace quillfab {

class prop_manager;

/// (page_width, page_height), or (stock_width, stock_height) when both page
/// values are -1; any other pair, even with one -1, is taken as it is. A
/// missing key reads as 0 after the manager's lookup line.
quill::Vector<double, 2> page_size(const prop_manager& props);

}  // namespace quillfab
