#pragma once
// The slicer's reportable errors, which the pipeline keeps in its own error
// list or in the error list of the part concerned, and too_many_pages_t, the
// signal from the pipeline to the scale search that the parts need more pages
// than allowed. Errors refer to slices and parts through weak pointers, so
// that errors stored on parts keep nothing alive.

#include <exception>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "fab/basics/error.h"
#include "fab/cutting/part.h"
#include "quill/Vector.h"

namespace quillfab {

class slice_t;

namespace slicer {

using point_list_t = std::vector<quill::Vector<double, 2>>;

/// A standard exception caught in a step of the pipeline: the context, ": "
/// and the exception's text.
class exceptional_error_t : public error_t
{
public:
    exceptional_error_t(const std::string& context, const std::exception& e);
    std::string str() const override;

    std::string message;
};

/// "part is smaller than filter area."
class part_too_small_error_t : public error_t
{
public:
    std::string str() const override;
};

/// A common line of two slices of different families crosses a hole of the
/// part. The points are the ends of the stretches involved, in pairs, in the
/// part's own frame.
class notch_intersects_hole_error_t : public error_t
{
public:
    notch_intersects_hole_error_t(const boost::shared_ptr<slice_t>& other, const point_list_t& points);
    std::string str() const override;

    boost::weak_ptr<slice_t> other_slice;
    point_list_t points;
};

/// The part crosses the other slice's common line in two or more stretches
/// (or two crossing parts overlap in two or more). The text names the other
/// slice's index while that slice exists.
class multiple_notches_error_t : public error_t
{
public:
    multiple_notches_error_t(const boost::shared_ptr<slice_t>& other, const boost::shared_ptr<part_t>& other_part,
                             const point_list_t& points);
    std::string str() const override;

    boost::weak_ptr<slice_t> other_slice;
    boost::weak_ptr<part_t> other_part;
    point_list_t points;
};

/// A part of one slice meets the common line of another slice of the same
/// family; notches join spline parts only with parts of other families.
class two_spline_parts_intersect_t : public error_t
{
public:
    two_spline_parts_intersect_t(const boost::shared_ptr<slice_t>& other, const point_list_t& points);
    std::string str() const override;

    boost::weak_ptr<slice_t> other_slice;
    point_list_t points;
};

/// The notched parts do not hang together: the text lists each component's
/// part names, " [A:1,A:2] [B]".
class multiple_components_error_t : public error_t
{
public:
    explicit multiple_components_error_t(const std::vector<part_list_t>& components);
    std::string str() const override;

    std::vector<part_list_t> components;
};

/// Thrown when the parts need more pages than allowed; caught by type by the
/// search for the largest scale that fits. Not an error record.
class too_many_pages_t : public std::exception
{
public:
    const char* what() const noexcept override;
};

}  // namespace slicer
}  // namespace quillfab
