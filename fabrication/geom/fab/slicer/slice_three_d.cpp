/*
 * Builds the record of one slab, checking its frame, and tests whether chosen mesh vertices lie on
 * a plane.
 */
#include "fab/slicer/slice_three_d.h"

#include "quill/OVec.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"

namespace quillfab {

sliceThreeD_t::sliceThreeD_t(const std::string& prefix_, frame_t frame_, int index_, double depth_,
                             const part_list_t& parts_, quill::Ptr<quill::TriMesh> mesh_)
    : prefix(prefix_), frame(frame_), index(index_), depth(depth_), parts(parts_), mesh(mesh_)
{
    // Tests the stored copy against a tolerance of 1e-10; normal() relies on it to return a unit
    // vector.
    if (!is_orthonormal_frame(frame))
        quill::debug::assertion_failed("quillfab::sliceThreeD_t::sliceThreeD_t", __FILE__, __LINE__,
                                       "(frame.transpose()*frame-mat_t<3>::id()).norm() < 1e-10", nullptr);
}

std::string sliceThreeD_t::name() const
{
    return slice_name(prefix, index);
}

quill::Vector<double, 3> sliceThreeD_t::normal() const
{
    // The third column of the frame, read row by row.
    return quill::Vector<double, 3>(frame(0, 2), frame(1, 2), frame(2, 2));
}

namespace slicer {

bool vertices_on_plane(const quill::TriMesh& mesh, std::vector<int> vertices, const plane_t& plane)
{
    const int count = static_cast<int>(mesh.n_vertices());
    // Stops at the first vertex off the plane, so a bad id listed after it goes unchecked.
    for (const int id : vertices) {
        QUILL_ASSERT("quillfab::slicer::vertices_on_plane", id >= 0 && id < count);
        const auto& p = mesh.point(quill::TriMesh::VertexHandle(id));
        // Written as a negated comparison so that a NaN distance counts as off the plane.
        if (!(plane.distance(quill::to_vector(p)) < 1e-6)) return false;
    }
    return true;
}

}  // namespace slicer
}  // namespace quillfab
