/*
 * Builds the slicer's error records and turns them into text on request. Most texts are fixed; the
 * others are put together from a caught exception, another slice's index or the names of parts.
 * References to slices are weak and have to be locked before use, as the slice may be gone by the
 * time the text is asked for.
 */
#include "fab/slicer/slicer_errors.h"

#include "fab/slicer/slice.h"

namespace quillfab {
namespace slicer {

// The text is copied at once, because the exception ends with the handler that caught it. Context
// "slicing error" and text "bad mesh" give "slicing error: bad mesh".
exceptional_error_t::exceptional_error_t(const std::string& context, const std::exception& e)
    : message(context + ": " + e.what())
{
}

std::string exceptional_error_t::str() const
{
    return message;
}

std::string part_too_small_error_t::str() const
{
    return "part is smaller than filter area.";
}

notch_intersects_hole_error_t::notch_intersects_hole_error_t(const boost::shared_ptr<slice_t>& other,
                                                             const point_list_t& points_)
    : other_slice(other), points(points_)
{
}

std::string notch_intersects_hole_error_t::str() const
{
    return "notch intersects hole in part";
}

multiple_notches_error_t::multiple_notches_error_t(const boost::shared_ptr<slice_t>& other,
                                                   const boost::shared_ptr<part_t>& other_part_,
                                                   const point_list_t& points_)
    : other_slice(other), other_part(other_part_), points(points_)
{
}

std::string multiple_notches_error_t::str() const
{
    // Locked once into a shared pointer, which keeps the slice alive until its index has been
    // read.
    const boost::shared_ptr<slice_t> other = other_slice.lock();
    // The slice may have gone with the slicing run that made the error.
    if (!other) return "multiple notches against a slice that no longer exists";
    return "multiple notches against slice " + std::to_string(other->index);
}

two_spline_parts_intersect_t::two_spline_parts_intersect_t(const boost::shared_ptr<slice_t>& other,
                                                           const point_list_t& points_)
    : other_slice(other), points(points_)
{
}

std::string two_spline_parts_intersect_t::str() const
{
    return "two spline parts intersect (notching occurs only between spline parts and non-spline parts)";
}

// Unlike the weak references above, these lists share ownership of their parts, so str() can read
// the names without a lock. Storing this record on one of those parts would form a cycle that is
// never freed.
multiple_components_error_t::multiple_components_error_t(const std::vector<part_list_t>& components_)
    : components(components_)
{
}

std::string multiple_components_error_t::str() const
{
    std::string text = "parts fall into multiple connected components; model will fall apart\ncomponents =";
    // A component without parts prints as " []".
    for (const part_list_t& component : components) {
        text += " [";
        for (size_t k = 0; k < component.size(); ++k) {
            if (k) text += ",";
            text += component[k]->name;
        }
        text += "]";
    }
    return text;
}

const char* too_many_pages_t::what() const noexcept
{
    // A string literal, so the pointer stays valid after the exception is gone.
    return "too many pages";
}

}  // namespace slicer
}  // namespace quillfab
