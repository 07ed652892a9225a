#pragma once
// How long a printer takes for a mesh turned and scaled uniformly: the
// choice of time model by the printer's name, the names of print qualities
// and fill modes, and the slicing and shell volume the models share.

#include "quill/Nested.h"
#include "quill/Ref.h"
#include "quill/Rotation.h"
#include "quill/Vector.h"

#include <functional>
#include <string>
#include <vector>

namespace quill {

class Printer;
class TriMesh;

/// Seconds to print the mesh turned by q (every vertex p replaced by q p)
/// and scaled by s.
using PrintTimeFunction = std::function<double(const Rotation& q, double s)>;

/// The Objet model when the printer's name contains "Objet", the extrusion
/// model for "MakerBot Replicator", else std::runtime_error "Don't know how
/// to estimate time for printer type 'NAME'". The mesh is shared (the Objet
/// model gives it face normals). `copies`, when given, holds 2k numbers: the
/// placements (dx, dy) of k copies on the bed, the first being the mesh
/// itself; it is used with scale 1 only and must outlive the function.
/// Strict: a turned mesh that does not fit the build volume raises
/// std::runtime_error "Geometry bounds [x,y,z] don't fit in build volume
/// [x,y,z]. Can't estimate print time."; otherwise it costs the largest
/// overflow ratio times the time of a full build volume.
PrintTimeFunction print_time_function(const Printer& printer, const Ref<TriMesh>& mesh, bool strict,
                                      const std::vector<double>* copies);

/// 0, 1, 2 for "High Quality", "High Speed", "Digital Material" (the whole
/// name, case counts); else std::runtime_error "Unrecognized print quality:
/// \"NAME\"".
int print_quality_index(const std::string& quality);

/// Seconds per cubic unit of infill for "Circular", "Hexagonal",
/// "Rectangular" and "Line"; else std::runtime_error "Unrecognized fill
/// mode: \"NAME\"".
double fill_mode_rate(const std::string& mode);

/// The closed rings (x, y) cut at the n levels y = z0 + j dz: per level the
/// intervals (start, end) of x inside the rings, in increasing order. A ring
/// point within 1e-4 of a level above z0 (in units of dz) is moved up by
/// 3e-4 dz first. A level crossed an odd number of times (a ring broken by a
/// point that is not finite) raises std::runtime_error "slice_polygons: Odd
/// number of intersections detected".
std::vector<std::vector<Vector<double, 2>>> slice_polygons(const Nested<Vector<double, 2>>& rings, int n, double z0,
                                                          double dz);

/// The volume inside the mesh's outermost shells: the components of
/// positive volume that no other surface encloses (cavities and parts nested
/// inside others do not count again).
double outer_shell_volume(const TriMesh& mesh);

}  // namespace quill
