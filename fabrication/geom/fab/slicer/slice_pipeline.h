#pragma once
// The slicer's pipeline: a mesh and the slicer settings become labelled,
// notched and joined flat parts laid out on pages of stock. Three steps, each
// returning whether it succeeded: prepare_slices (symmetric copy, frame,
// triangle tree, slicing), process_slices (small parts, notches, splitting,
// thinness, outlines, biscuits or dowels, dowel pieces, labels) and
// layout_slices. A step turns a standard exception of one of its stages into
// one exceptional_error_t named after the stage, appended to the error list,
// and stops there; errors that belong to one part stay on that part.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/cutting/layout_info.h"
#include "fab/cutting/part.h"
#include "quill/Ref.h"
#include "quill/TriMesh.h"

namespace quillfab {

class error_t;
class prop_manager;
class slice_t;

namespace slicer {

using error_list_t = std::vector<boost::shared_ptr<error_t>>;

/// prepare_slices, process_slices (an empty points list) and layout_slices,
/// each only when the one before succeeded; the result of the last one run.
/// parts receives what the biscuit stage makes; every collected part goes to
/// the layout. A page limit of 0 is the normal run; a positive one is the
/// page budget of the scale search.
bool compute_slices(const quill::TriMesh& mesh, const prop_manager& props,
                    std::vector<boost::shared_ptr<slice_t>>& slices, std::vector<layout_t>& layouts,
                    part_list_t& parts, error_list_t& errors, int page_limit);

/// Empties slices and fills it with the mesh cut by the settings' frame; with
/// symmetric set the mesh is first replaced by its half behind the plane
/// through radial_center and that half's mirror image (a failure of that cut
/// is thrown, not recorded). parts is not read.
bool prepare_slices(const quill::TriMesh& mesh, const prop_manager& props,
                    std::vector<boost::shared_ptr<slice_t>>& slices, part_list_t& parts, error_list_t& errors);

/// Runs the stages over the slices and appends every part of every slice,
/// the dowel pieces included, to collected. With page_limit p > 0 parts
/// whose total area exceeds p pages throw too_many_pages_t before anything
/// else, and the small-part marks, thinness check, outlines, biscuits and
/// labels are left out. mesh is not read.
bool process_slices(const quill::TriMesh& mesh, const prop_manager& props,
                    std::vector<boost::shared_ptr<slice_t>>& slices, part_list_t& parts, part_list_t& collected,
                    error_list_t& errors, std::vector<part_t::point_t>& points, int page_limit);

}  // namespace slicer
}  // namespace quillfab
