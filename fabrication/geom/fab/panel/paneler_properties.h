#pragma once
// The settings of the two panel drivers: the panel manager's table and the
// paneler's (which adds the output and stock settings), each with the
// physics-layout settings right after "layout_algorithm". Declaring a
// setting that exists keeps its type, default and emit flag and sets its
// attributes and help text again, so a host may run both on one manager.
// The area unit's suffix is the single Latin-1 byte 0xB2 ("²").

namespace quillfab {

class prop_manager;

/// The panel manager's 30 settings ("joinery" defaults to "rivet").
void install_panel_manager_properties(prop_manager& props);
/// The paneler's 36 settings ("joinery" defaults to "seam").
void install_paneler_properties(prop_manager& props);

}  // namespace quillfab
