#pragma once
// quillfab::slice_t: one planar cut through the model, the flat parts cut out
// of it, and where the plane lies. The frame's columns are the plane's x axis,
// its y axis and its normal; a point (u, v) of a part lies in space at
// u * x + v * y + depth * normal. Slices live on the heap and travel as
// boost::shared_ptr; their parts are shared with the part lists and layouts.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/common/mat.h"
#include "fab/cutting/part.h"
#include "quill/Vector.h"

namespace quillfab {

class prop_manager;

class slice_t
{
public:
    using frame_t = mat_t<3, 3, double>;

    /// Copies the fields and names the parts (name_parts). A frame that is not
    /// orthonormal (Frobenius norm of frame^T frame - I not below 1e-10) fails
    /// the precondition and no slice is made.
    slice_t(const std::string& prefix, frame_t frame, int index, double depth, const part_list_t& parts);

    /// prefix, "-" and index; without a prefix just the index ("7", "Z-3").
    std::string name() const;
    /// One part is named like the slice; two or more get name()-1, name()-2,
    /// ... in list order.
    void name_parts();
    /// Column 2 of the frame.
    quill::Vector<double, 3> normal() const;

    /// Empty for a plain stack, "Z" and "Y" for the two waffle families.
    std::string prefix;
    frame_t frame;
    int index;
    /// The plane is the set of points p with p . normal() = depth.
    double depth;
    /// A second position the slicer writes after construction; 0 until then.
    double station = 0;
    part_list_t parts;
};

/// The frame check of the slice constructors: whether the columns of the
/// frame are orthonormal within 1e-10.
bool is_orthonormal_frame(const slice_t::frame_t& frame);

/// The name both slice kinds share: prefix, "-" when it is not empty, index.
std::string slice_name(const std::string& prefix, int index);

namespace slicer {

/// A slice of parts made from the cut rings (make_parts with the manager's
/// gap_spacing, gap_size and min_point_spacing), its parts named. The caller
/// sets station.
boost::shared_ptr<slice_t> make_slice(const std::string& prefix, const slice_t::frame_t& frame, int index, double depth,
                                      const part_t::ring_list_t& polygons, const prop_manager& props);

}  // namespace slicer
}  // namespace quillfab
