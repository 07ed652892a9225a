#pragma once
// The settings a flat-stock slicing reads: the general fabrication properties
// the flat API installs before the slicer's own, and the values it sets from
// a request once both are installed.

#include "bwx/BrackwaterAPI.h"

namespace quillfab {
class prop_manager;
}

namespace Bwx {

/// Declares the twenty general fabrication properties (program name, output,
/// scale and units, page and biscuit stock) with their defaults.
void install_general_properties(quillfab::prop_manager& props);

/// Sets the request's slicing direction and stock depth and the fixed
/// choices of a flat-stock slicing: inches, a 16 x 12 sheet, slices one
/// stock depth apart, no waffle, no splitting, no thinness check.
void apply_make_params(quillfab::prop_manager& props, const MakeParams& params);

}  // namespace Bwx
