#pragma once
// quillfab::sliceThreeD_t: a slice of the three-dimensional slicer, the slice
// record of slice.h with the piece of the model (a slab of the mesh) that
// belongs to it. Its parts keep the names they were given. Also the test that
// mesh vertices lie on a plane.

#include <string>
#include <vector>

#include "fab/basics/plane.h"
#include "fab/slicer/slice.h"
#include "quill/Ref.h"

namespace quill {
class TriMesh;
}

namespace quillfab {

class sliceThreeD_t
{
public:
    using frame_t = slice_t::frame_t;

    /// Copies the fields and holds the mesh; the parts' names stay. A frame
    /// that is not orthonormal fails the precondition as for slice_t.
    sliceThreeD_t(const std::string& prefix, frame_t frame, int index, double depth, const part_list_t& parts,
                  quill::Ptr<quill::TriMesh> mesh);

    /// prefix, "-" and index ("slice-5").
    std::string name() const;
    quill::Vector<double, 3> normal() const;

    std::string prefix;
    frame_t frame;
    int index;
    double depth;
    /// 0 until the slicer writes it.
    double station = 0;
    part_list_t parts;
    /// The slab of the model this slice was cut from; may be empty.
    quill::Ptr<quill::TriMesh> mesh;
};

namespace slicer {

/// Whether every listed vertex of the mesh lies strictly within 1e-6 of the
/// plane; true for no vertices. An id that is not a vertex of the mesh fails
/// the precondition.
bool vertices_on_plane(const quill::TriMesh& mesh, std::vector<int> vertices, const plane_t& plane);

}  // namespace slicer
}  // namespace quillfab
