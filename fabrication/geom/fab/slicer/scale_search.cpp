#include "fab/slicer/scale_search.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <vector>

#include "fab/common/prop_manager.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/cutting/page_size.h"
#include "fab/slicer/layout_slices.h"
#include "fab/slicer/slice.h"
#include "fab/slicer/slice_pipeline.h"
#include "fab/slicer/slicer_errors.h"
#include "quill/Debug.h"

namespace quillfab {
namespace slicer {

namespace {

// The next scale to test between the largest known to fit (lo, 0 for none)
// and the smallest known not to (hi, infinite for none).
double next_candidate(double lo, double hi, double first_guess)
{
    const bool bounded = std::isfinite(hi);
    if (lo == 0) return bounded ? hi / 2 : first_guess;
    return bounded ? (lo + hi) / 2 : 2 * lo;
}

// Runs the pipeline and the nesting on the mesh scaled by s: the number of
// pages the parts took, or -1 when they needed more than pages.
int pages_at_scale(const quill::TriMesh& mesh, const prop_manager& props, double s, int pages)
{
    quill::Ref<quill::TriMesh> copy = mesh.copy();
    copy->scale(s, quill::TriMesh::TV(0, 0, 0));
    std::vector<boost::shared_ptr<slice_t>> slices;
    part_list_t parts, collected;
    error_list_t errors;
    std::vector<part_t::point_t> points;
    std::vector<layout_t> layouts;
    try {
        if (prepare_slices(*copy, props, slices, parts, errors) &&
            process_slices(*copy, props, slices, parts, collected, errors, points, pages) &&
            layout_slices(props, layouts, collected, errors, pages)) {
            return static_cast<int>(layouts.back().size());
        }
    } catch (const too_many_pages_t&) {
        return -1;
    }
    throw std::runtime_error("largest_scale_fitting_on_pages: slicing failed");
}

}  // namespace

double largest_scale_fitting_on_pages(const quill::TriMesh& mesh, const prop_manager& props, int pages)
{
    if (pages < 1)
        quill::debug::assertion_failed("quillfab::slicer::largest_scale_fitting_on_pages", "fab/geom/slicer", 777,
                                       "pages > 0", nullptr);
    const int iterations = props.get_value_of<int>("scale_search_iterations");
    const double tolerance = props.get_value_of<double>("scale_search_tolerance");
    const double slice_depth = props.get_value_of<double>("slice_depth");
    const part_t::point_t page = page_size(props);

    // A mesh without a positive volume has no first guess: scaling by an
    // infinite or undefined factor would only make a mesh of non-numbers.
    const double volume = measure_volume(mesh);
    if (!(volume > 0) || !std::isfinite(volume))
        throw std::invalid_argument("largest_scale_fitting_on_pages: the mesh does not enclose a positive volume");
    const double first_guess = std::cbrt(page[0] * page[1] * slice_depth / volume);

    std::cerr << "\nsearching for the largest scale fitting within " << pages << " pages" << std::endl;
    double lo = 0;
    double hi = std::numeric_limits<double>::infinity();
    for (int tested = 0; tested < iterations && lo * tolerance < hi - lo; ++tested) {
        const double s = next_candidate(lo, hi, first_guess);
        const int used = pages_at_scale(mesh, props, s, pages);
        if (used < 0) {
            std::cerr << "tested scale " << s << ": doesn't fit on " << pages << " pages" << std::endl;
            hi = s;
        } else {
            std::cerr << "tested scale " << s << ": fits on " << used << " pages" << std::endl;
            lo = s;
        }
    }
    return lo;
}

}  // namespace slicer
}  // namespace quillfab
