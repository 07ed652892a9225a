#pragma once
// quillfab::slicer::install_properties: registers every setting of the stacked
// and waffle slicer in a property manager, with its default, bounds, unit text
// and help text. Every other slicer operation reads its settings from that
// manager by key.

namespace quillfab {

class prop_manager;

namespace slicer {

/// Registers the slicer's settings (and, after layout_algorithm, the
/// physics-layout settings of add_layout_props) with the emit flag set. A key
/// registered before keeps its property and value; its attributes are set
/// again, and the manager warns only where the kind, default or emit state
/// differs. Lengths carry the unit "in", the radial offset "rad".
///
/// The not-set value of waffle_depth and waffle_offset is +infinity: a reader
/// that finds it uses slice_depth or slice_offset instead. slice_depth follows
/// the model's scale (set_props_auto, factor 0.01) until an argument sets it.
/// tool_diameter, the cutter's diameter for corner reliefs and dogbones (0:
/// none), is registered here too, so that the joinery finds it.
void install_properties(prop_manager& props);

}  // namespace slicer
}  // namespace quillfab
