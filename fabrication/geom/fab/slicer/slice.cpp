/*
 * Builds slices and names the parts in them. make_slice turns cut rings into parts and hands them
 * to the slice_t constructor, which stores them, checks the frame and then names the parts from
 * prefix, index and position. Parts are held by shared pointer, so a name written here shows in
 * other lists holding the same part.
 */
#include "fab/slicer/slice.h"

#include <cmath>

#include "fab/common/prop_manager.h"
#include "quill/Debug.h"

namespace quillfab {

bool is_orthonormal_frame(const slice_t::frame_t& frame)
{
    // (frame^T frame - I), entry by entry, and its Frobenius norm.
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double e = 0;
            for (int k = 0; k < 3; ++k) e += frame(k, i) * frame(k, j);
            if (i == j) e -= 1;
            sum += e * e;
        }
    }
    // A column stretched to length 1.001 leaves 0.002001 on the diagonal and fails. NaN entries
    // fail too, as the comparison is then false.
    return std::sqrt(sum) < 1e-10;
}

std::string slice_name(const std::string& prefix, int index)
{
    std::string result = prefix;
    if (!prefix.empty()) result += "-";
    return result + std::to_string(index);
}

slice_t::slice_t(const std::string& prefix_, frame_t frame_, int index_, double depth_, const part_list_t& parts_)
    : prefix(prefix_), frame(frame_), index(index_), depth(depth_), parts(parts_)
{
    if (!is_orthonormal_frame(frame))
        quill::debug::assertion_failed("quillfab::slice_t::slice_t", __FILE__, __LINE__,
                                       "(frame.transpose()*frame-mat_t<3>::id()).norm() < 1e-10", nullptr);
    // Names are fixed at this moment; changing prefix, index or parts later needs another
    // name_parts call.
    name_parts();
}

std::string slice_t::name() const
{
    return slice_name(prefix, index);
}

void slice_t::name_parts()
{
    const std::string base = name();
    if (parts.size() == 1) {
        parts[0]->name = base;
        return;
    }
    // Numbering starts at 1, so slice Z-3 with two parts gives Z-3-1 and Z-3-2; an empty list
    // names nothing.
    for (size_t k = 0; k < parts.size(); ++k) parts[k]->name = base + "-" + std::to_string(k + 1);
}

quill::Vector<double, 3> slice_t::normal() const
{
    return quill::Vector<double, 3>(frame(0, 2), frame(1, 2), frame(2, 2));
}

namespace slicer {

boost::shared_ptr<slice_t> make_slice(const std::string& prefix, const slice_t::frame_t& frame, int index, double depth,
                                      const part_t::ring_list_t& polygons, const prop_manager& props)
{
    const double gap_spacing = props.get_value_of<double>("gap_spacing");
    const double gap_size = props.get_value_of<double>("gap_size");
    const double min_point_spacing = props.get_value_of<double>("min_point_spacing");
    const part_list_t parts = make_parts(polygons, gap_spacing, gap_size, min_point_spacing);
    return boost::shared_ptr<slice_t>(new slice_t(prefix, frame, index, depth, parts));
}

}  // namespace slicer
}  // namespace quillfab
