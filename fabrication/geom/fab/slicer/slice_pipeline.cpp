/*
 * Drives one slicing run from mesh to page layout, and a shorter form of the same run that asks
 * whether the parts fit a page budget. The slices are the shared state: the first step fills them,
 * and the later stages change their parts in place. Order matters: splitting works on the already
 * notched outlines, and labels go on the final pieces. The parts are gathered last, into the list
 * that the layout reads. A failure comes back either as false with an error record, from stages
 * inside run_stage, or as an exception from the code outside it.
 */
#include "fab/slicer/slice_pipeline.h"

#include <cmath>
#include <exception>
#include <iostream>

#include "fab/common/console.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/error.h"
#include "fab/basics/plane.h"
#include "fab/basics/soup.h"
#include "fab/mesh/cut.h"
#include "fab/cutting/page_size.h"
#include "fab/polygon/polygon.h"
#include "fab/slicer/biscuits.h"
#include "fab/slicer/dowel_pieces.h"
#include "fab/slicer/labels.h"
#include "fab/slicer/layout_slices.h"
#include "fab/slicer/mesh_slicer.h"
#include "fab/slicer/notch.h"
#include "fab/slicer/outline.h"
#include "fab/slicer/slice.h"
#include "fab/slicer/slicer_errors.h"
#include "fab/slicer/split_part.h"

namespace quillfab {
namespace slicer {

namespace {

using vec3 = quill::Vector<double, 3>;

// Runs one stage: a standard exception becomes one error named after the
// stage, and the stage reports failure.
template <class Stage>
bool run_stage(const char* context, error_list_t& errors, Stage stage)
{
    // Nothing is rolled back: what the stage changed before it threw stays changed. Only types
    // derived from std::exception are caught; others pass through to the caller.
    try {
        stage();
    } catch (const std::exception& e) {
        errors.push_back(boost::shared_ptr<error_t>(new exceptional_error_t(context, e)));
        return false;
    }
    return true;
}

double total_part_area(const std::vector<boost::shared_ptr<slice_t>>& slices)
{
    double area = 0;
    for (const auto& slice : slices)
        for (const auto& part : slice->parts) area += poly_area(part->polygons);
    return area;
}

// Every part of at most filter_area is marked too small; the parts stay.
void mark_small_parts(const std::vector<boost::shared_ptr<slice_t>>& slices, double filter_area)
{
    std::cerr << "filtering\n";
    int marked = 0;
    for (const auto& slice : slices) {
        for (const auto& part : slice->parts) {
            // The bound is inclusive: with a filter of 5 a part of area 5 is marked, and with a
            // filter of 0 a part of no area still is. The mark also keeps the part out of the
            // thinness check later on.
            if (poly_area(part->polygons) <= filter_area) {
                part->errors.push_back(boost::shared_ptr<error_t>(new part_too_small_error_t()));
                ++marked;
            }
        }
    }
    debug("FILTERED OUT %d PARTS with area < %f\n", marked, filter_area);
}

}  // namespace

bool compute_slices(const quill::TriMesh& mesh, const prop_manager& props,
                    std::vector<boost::shared_ptr<slice_t>>& slices, std::vector<layout_t>& layouts,
                    part_list_t& parts, error_list_t& errors, int page_limit)
{
    // Links the last two steps: process_slices fills it and layout_slices reads it, while
    // prepare_slices takes it untouched.
    part_list_t collected;
    if (!prepare_slices(mesh, props, slices, collected, errors)) return false;
    std::vector<part_t::point_t> points;
    if (!process_slices(mesh, props, slices, parts, collected, errors, points, page_limit)) return false;
    return layout_slices(props, layouts, collected, errors, page_limit);
}

bool prepare_slices(const quill::TriMesh& mesh, const prop_manager& props,
                    std::vector<boost::shared_ptr<slice_t>>& slices, part_list_t& /*parts*/, error_list_t& errors)
{
    const vec3 normal = props.get_value_of<vec3>("slice_normal");
    const vec3 up = props.get_value_of<vec3>("slice_up");
    const bool symmetric = props.get_value_of<bool>("symmetric");
    const vec3 centre = props.get_value_of<vec3>("radial_center");
    // Emptied before the cut and the slicing, so that a failure of either leaves the caller an
    // empty list and not the slices of an earlier run.
    slices.clear();

    // The symmetric copy: the half behind the plane and its mirror image.
    quill::Ptr<quill::TriMesh> half;
    // Borrowed pointer: it refers to the caller's mesh or to the one owned by half, which is
    // declared outside the branch so that it outlives the slicing below.
    const quill::TriMesh* source = &mesh;
    if (symmetric) {
        plane_t plane;
        plane.x0 = centre;
        const double length = normal.length();
        // A normal of (0, 0, 2) gives (0, 0, 1); one of length 0 cannot be divided by its length
        // and falls back to the x axis.
        plane.n = length > 0 ? vec3(normal / length) : vec3(1, 0, 0);
        half = cut(mesh, plane, true, 1e-4);
        source = half.get();
    }

    return run_stage("slicing error", errors, [&] {
        const slice_t::frame_t frame = slice_frame(normal, up);
        const abb_tree_t<3, 2> tree(triangles(*source));
        slices = slice(tree, props, frame);
    });
}

bool process_slices(const quill::TriMesh& /*mesh*/, const prop_manager& props,
                    std::vector<boost::shared_ptr<slice_t>>& slices, part_list_t& parts, part_list_t& collected,
                    error_list_t& errors, std::vector<part_t::point_t>& points, int page_limit)
{
    // The settings are read outside the stages, so an exception from a lookup reaches the caller
    // before parts or slices have changed.
    const double filter_area = props.get_value_of<double>("filter_area");
    const bool is_waffle = props.get_value_of<bool>("is_waffle");
    const bool is_outline = props.get_value_of<bool>("is_outline");
    const bool check_thinness = props.get_value_of<bool>("is_check_thinness");
    const bool split_large = props.get_value_of<bool>("split_large_parts");
    const bool label_parts = props.get_value_of<bool>("is_label_parts");
    const double slice_depth = props.get_value_of<double>("slice_depth");
    const double stock_depth = props.get_value_of<double>("stock_depth");
    const double max_connector = props.get_value_of<double>("max_connector_size");
    const double kerf = props.get_value_of<double>("kerf");
    const bool biscuit = props.get_value_of<bool>("biscuit");
    const part_t::point_t page = page_size(props);
    // Only parts starts afresh. collected and errors are appended to, so a caller that passes used
    // lists keeps their old entries.
    parts.clear();

    // 1. Small parts: against the page budget in the scale search, marked
    // otherwise.
    if (page_limit > 0) {
        // With a page of 600 by 300 and a limit of 2, a total area above 360000 throws. Passing is
        // no proof of a fit, since shapes leave gaps between them. The throw stands outside
        // run_stage, which would catch it as a standard exception and hide its type from the scale
        // search.
        if (total_part_area(slices) > page[0] * page[1] * page_limit) throw too_many_pages_t();
    } else if (!run_stage("filtering error", errors, [&] { mark_small_parts(slices, filter_area); })) {
        return false;
    }

    // 2. Notches between the two families of a waffle.
    if (is_waffle && !run_stage("notching error", errors, [&] {
            std::cerr << "notching\n";
            // notch is handed the error list too, but only an exception from it ends the run here.
            notch(slices, props, errors);
        }))
        return false;

    // 3. Parts larger than a page become pieces joined by connectors.
    if (split_large && !run_stage("splitting error", errors, [&] {
            // Runs in both modes. On a 600 by 300 page a 700 by 200 part is split, one side too
            // long being enough; a part that fits comes back as the same object, with the errors
            // already on it.
            for (const auto& slice : slices) split_slice_parts(*slice, page, max_connector, kerf);
        }))
        return false;

    // 4. Checks and joints of the finished run.
    if (page_limit <= 0) {
        if (check_thinness && !run_stage("thinness check error", errors, [&] {
                std::cerr << "checking thinness\n";
                // Parts that already carry an error, such as the small-part mark, are skipped.
                for (const auto& slice : slices)
                    for (const auto& part : slice->parts)
                        if (part->errors.empty()) part->check_thinness(stock_depth);
                std::cerr << "checking thinness - done\n";
            }))
            return false;
        if (!is_waffle && is_outline && !run_stage("outline error", errors, [&] {
                std::cerr << "outlining\n";
                outline(slices, slice_depth);
            }))
            return false;
        // The one place that fills parts: it stays empty for a waffle, without the biscuit setting
        // and in a page budget run.
        if (!is_waffle && biscuit &&
            !run_stage("biscuit error", errors, [&] { parts = make_biscuits(slices, errors, props, points); }))
            return false;
    }

    // 5. The dowel pieces, as one more slice (in both modes; not wrapped).
    add_dowel_slice(slices, props);

    // 6. Labels, then every part of every slice is collected.
    for (const auto& slice : slices) {
        // Runs after the splitting and the dowel slice, so pieces and dowel parts are labelled as
        // well.
        if (page_limit <= 0 && label_parts && !run_stage("labeling error", errors, [&] { label(slice); }))
            return false;
        // Copies shared pointers, so the layout works on the very part objects that the slices
        // hold.
        collected.insert(collected.end(), slice->parts.begin(), slice->parts.end());
    }
    return true;
}

}  // namespace slicer
}  // namespace quillfab
