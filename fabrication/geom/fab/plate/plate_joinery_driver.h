#pragma once
// The plate joinery entry points: the settings of the finger, dovetail and
// dowel styles, and the run that joins the plates of a construction with the
// style named by the "joinery" setting.

#include <boost/shared_ptr.hpp>

#include <vector>

#include "fab/cutting/layout_info.h"
#include "fab/plate/flat_joinery.h"

namespace quillfab {

class prop_manager;
struct plate_t;
struct polymesh_t;

/// Registers fit_overlap, free_face_offset, finger_count, finger_width,
/// finger_seed, dowel_diameter, dowel_length, dowel_density,
/// dowel_resolution and auto_dowel. "joinery", "kerf", "stock_width",
/// "stock_height" and "part_offset" are the host's.
void install_plate_joinery_properties(prop_manager& props);

/// Joins the plates with the style named by "joinery" ("finger", "dovetail"
/// or "dowel") and prints "freed F out of N plates in S steps". Dovetails
/// and dowels give one jointed solid per plate in `meshes` and leave the
/// plates as they are; fingers cut the plates' contours in place (and move
/// their side faces when fit_overlap or free_face_offset is set), and give
/// the flat parts laid out on stock sheets in `layouts`. `steps` is the
/// disassembly order. All three outputs are emptied first and stay empty
/// after a failure, which prints "<style> joinery failed: <reason>".
/// Returns whether the named style ran through; false also for an unknown
/// name. Nothing is thrown.
bool make_plate_joinery(std::vector<boost::shared_ptr<plate_t>> plates, const boost::shared_ptr<prop_manager>& props,
                        std::vector<boost::shared_ptr<polymesh_t>>& meshes, plate_joinery::disassembly_order_t& steps,
                        layout_t& layouts);

}  // namespace quillfab
