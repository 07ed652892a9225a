#pragma once
// quillfab::run_style_driver: runs one fabrication style from a mesh file and
// settings, as the fabstyle program does:
//
//   fabstyle STYLE MESH FOLDER [key=value ...]
//   fabstyle STYLE --help      (the style's settings, defaults and units)
//
// The mesh is read tolerantly (safe_read_mesh), the style installs its
// settings, the page settings every style's output reads are added
// ("unit_conversion" 72, "format" "eps", "units" "in", "page_width" 8.5,
// "page_height" 11, "page_margins" 1), the key=value arguments are applied
// in order and checked (style_settings.h), a binary STL cut short is
// refused, an open, inside-out or self-crossing mesh is warned of, and the
// style computes and writes its files into FOLDER, named after the mesh
// file's stem, through a run folder (run_folder.h): only a run that wrote
// its files, every EPS, PDF and DXF page ending in its end marker, leaves
// them, replacing the earlier run's pages of the kind. The styles' own
// console lines go to standard output as they come; the driver's errors go
// to standard error.
//
// Styles: "crystal" (the "node_mesh" setting names a mesh file for the node
// shape; without it the node is a unit cube); "ball" and "balloon" (the
// mesh's edges less "skip_edges", or with "internal_count" above 0 all edges
// and struts to about that many internal lattice nodes; reports and sheets
// named after the stem); "strand" (the cells of a cubic lattice inside the
// mesh threaded into one closed chain of pieces, listed in STEM-strand.txt);
// "fuller" and "octopus" (the mesh's edges less "skip_edges" with vertex
// normals: stacking and cut reports, spider sheets);
// "plates" (the mesh snapped and its plates found, listed and written to
// STEM-plates.txt; "plate_height" above 0 adjusts every plate to it).

#include <iosfwd>
#include <string>
#include <vector>

namespace quillfab {

/// The arguments after the program name. Returns the exit status: 0 when the
/// style ran and wrote its files (or printed its help), 1 when reading the
/// mesh or running the style failed, the run wrote no file although pages
/// were asked for, a sheet's file could not be opened, or a page file it
/// wrote is cut short, 2 for arguments
/// that cannot be used (unknown style or setting, a value the setting
/// refuses, a missing argument), and a failed
/// step's own code for the panels style; every failure is named on
/// `errors`, and nothing is written unless the run succeeds.
int run_style_driver(const std::vector<std::string>& args, std::ostream& errors);

/// The usage text, with the list of styles.
std::string style_driver_usage();

}  // namespace quillfab
