#pragma once
// Putting assemblies on trays for one printer: the tray of one assembly as it
// stands, copies of one assembly at given offsets pushed into a corner of the
// bed or centred on it, and the nesting of the assemblies' footprints page by
// page on the bed with the physics-based layout of the flat parts, every page
// becoming one tray.

#include "quill/Frame.h"
#include "quill/Ref.h"
#include "quill/Vector.h"
#include "quill/model/AssemblyFrame.h"

#include <vector>

namespace quill {

class Assembly;
class Printer;

/// One frame of the assembly, moved so that its box starts at the origin.
Tray make_tray(const Assembly& assembly);

/// The trays of the assemblies on the printer's bed (the assemblies' own
/// printers are not consulted). One assembly without rotation takes the
/// copies path: one tray, with a frame per (x, y) pair of `copy_offsets` (one
/// frame when the list is empty, none when it holds a single value), the
/// group touching the bed's minimum-x and maximum-y sides or centred on the
/// bed. Any other call nests: assemblies without footprint are skipped (and
/// counted on standard error), the others are laid out tallest first, and
/// each page becomes a tray; `stack_jobs` stands each tray on the tallest
/// assembly of the one before. Placements outside the bed are reported on
/// standard error and kept.
std::vector<Tray> nest_assemblies(const Printer& printer, const std::vector<Ref<Assembly>>& assemblies,
                                  bool allow_rotation, double overlap_threshold, double layout_offset,
                                  bool stack_jobs, const std::vector<double>& copy_offsets);

/// The frame of a nested placement: the footprint's corner m goes to
/// bed_offset + (x, y), the footprint turned by angle_degrees about z, and
/// the assembly's lowest point (min_z) to z_base.
Frame<Vector<double, 3>> nesting_frame(const Vector<double, 3>& bed_offset, double z_base, double x, double y,
                                       double angle_degrees, const Vector<double, 2>& m, double min_z);

}  // namespace quill
