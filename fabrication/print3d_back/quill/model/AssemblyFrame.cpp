/*
 * Measures how far an assembly's meshes reach once placed: the frame is applied to a temporary
 * copy of each vertex, so the stored meshes and other placements sharing the assembly stay
 * unchanged.
 */
#include "quill/model/AssemblyFrame.h"

#include "quill/model/Assembly.h"

#include "quill/TriMesh.h"

#include <algorithm>

namespace quill {

QUILL_DEFINE_TYPE(AssemblyFrame, "AssemblyFrame");

AssemblyFrame::AssemblyFrame(const Ref<Assembly>& assembly, const Frame<Vector<double, 3>>& frame)
    : assembly(assembly), frame(frame)
{
}

AssemblyFrame::~AssemblyFrame() = default;

Box<Vector<double, 3>> placed_box(const AssemblyFrame& placed)
{
    Box<Vector<double, 3>> box;
    for (const auto& o : placed.assembly->objects()) {
        const Ref<TriMesh> mesh = o->mesh->get();
        for (const auto v : mesh->vertices()) {
            const auto& p = mesh->point(v);
            // Mapping the vertices, not the corners of an unplaced box, keeps the result tight
            // under rotation.
            const Vector<double, 3> q = placed.frame * Vector<double, 3>(p[0], p[1], p[2]);
            for (int a = 0; a < 3; ++a) {
                box.min[a] = std::min(box.min[a], q[a]);
                box.max[a] = std::max(box.max[a], q[a]);
            }
        }
    }
    return box;
}

}  // namespace quill
