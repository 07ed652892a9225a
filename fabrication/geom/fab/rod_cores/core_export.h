#pragma once
// quillfab::export_cores writes what is needed to build the cores of
// compute_cores: the grid sheet (a template for the mounting board: the
// mesh's widened outline seen along the mounting normal, a mark and number
// per core, tiled with alignment crosses when larger than the stock), and the
// lengths: the strip pages in cut-file mode, else sheets of length diagrams
// (one column per core). With a drawable page size ("page_width" and
// "page_height" above 0, "page_margins" around it) the columns fill pages of
// that size, side by side and all scaled so that the longest core fits the
// page's height, their bars and text sized in inches; without one a sheet
// holds 75 cores after the first, drawn at 140 units per mesh diagonal.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/rod_cores/cores.h"
#include "quill/Ref.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

class drawing_t;

/// Files go to folder/name-grid-0, folder/name-grid-rR-cC (tiles, rows from
/// the top) and folder/name-lengths-N, with the extension of "format"
/// ("none" writes nothing, nor does a null mesh). Throws std::runtime_error
/// before any file for a mesh without extent (empty, one point) and for a
/// stock size that is not positive when the grid must be tiled. An open mesh
/// has no outline: standard output says so and the grid and lengths sheets
/// are not written. A page too small for one lengths column throws
/// std::runtime_error before any lengths page.
void export_cores(boost::shared_ptr<prop_manager> props, quill::Ptr<quill::TriMesh> mesh,
                  const std::vector<Core_t>& cores, const std::vector<layout_t>& layouts, const std::string& folder,
                  const std::string& name);

/// The core's mounting position in the plane's frame: (d.up, d.(n x up)).
quill::Vector<double, 2> core_mount_position(const Core_t& core, const plane_t& plane,
                                             const quill::Vector<double, 3>& up);

}  // namespace quillfab
