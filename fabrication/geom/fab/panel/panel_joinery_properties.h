#pragma once
// The panel joinery's 28 settings. The host adds "kerf" and "stock_depth",
// which every joinery style reads too.

namespace quillfab {

class prop_manager;

namespace panel_joinery {

/// Declares the settings with their defaults, units, help texts, groups and
/// marks, in a fixed order; a setting declared already follows the manager's
/// re-declaration rules.
void install_properties(prop_manager& props);

}  // namespace panel_joinery
}  // namespace quillfab
