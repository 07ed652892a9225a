// InitializeGetMesh, GetMesh and GetBoundingBox: the current assembly laid
// out on its printer's tray and its placed meshes handed out as arrays the
// library owns.

#include "Guard.h"
#include "TrayLayout.h"
#include "WrapperState.h"

#include "quill/TriMesh.h"
#include "quill/model/Assembly.h"
#include "quill/tray/Nesting.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/Printer.h"

#include <algorithm>
#include <stdexcept>

namespace Bwx {

std::vector<quill::Tray> nest_current_assembly(const WrapperState& state)
{
    // InitializeGetMesh and SaveModel test for an assembly first and return their own codes; the
    // exception is for a caller that did not.
    if (!state.current_assembly) throw std::logic_error("nest_current_assembly: no current assembly");
    const quill::Ref<quill::Assembly> assembly = quill::ref(*state.current_assembly);
    if (assembly->objects().empty()) return {};
    return quill::nest_assemblies(*assembly->printer(), {assembly}, false, 0.01, 3.0, false, state.copy_offsets);
}

// Has to run before GetMesh, which adds the tray_offset stored here to its vertices; until then
// that offset is zero, and later it is the one of the last successful call. The counts and the
// offsets pointer are written before the nesting, so they are set even when the nesting yields no
// tray.
API_RESULT InitializeGetMesh(uint64_t& object_count, uint64_t& offset_count, double*& offsets)
{
    return guarded([&] {
        WrapperState& state = WrapperState::get();
        if (!state.current_assembly) return API_FAILED;
        object_count = state.current_assembly->objects().size();
        // Offsets are stored flat as x, y pairs: six doubles are three offsets. The pointer leads
        // into the state's own vector, so the caller must not free it.
        offset_count = state.copy_offsets.size() / 2;
        offsets = state.copy_offsets.empty() ? nullptr : state.copy_offsets.data();
        WrapperState::touch();
        const std::vector<quill::Tray> trays = nest_current_assembly(state);
        if (trays.empty() || trays.front().empty()) return API_FAILED;
        // Only the first entry of the first tray counts; its translation is applied to the mesh of
        // each object.
        const auto& t = trays.front().front()->frame.t;
        state.tray_offset = {{t[0], t[1], t[2]}};
        return API_OK;
    });
}

// Both arrays live in the state and are refilled by each call, so a caller copies them before
// asking for the next index. The outputs are cleared outside the guard, so a failure leaves zero
// counts and null pointers.
API_RESULT GetMesh(uint64_t index, uint64_t& vertex_count, double*& vertices, uint64_t& triangle_count,
                   uint64_t*& triangles)
{
    vertex_count = 0;
    vertices = nullptr;
    triangle_count = 0;
    triangles = nullptr;
    return guarded([&] {
        WrapperState& state = WrapperState::get();
        state.mesh_vertices.clear();
        state.mesh_triangles.clear();
        if (!state.current_assembly) return API_FAILED;
        const auto& objects = state.current_assembly->objects();
        // Compared as 64 bits before the cast to size_t, so a large index cannot be cut down to a
        // valid one.
        if (index >= objects.size()) return API_FAILED;
        const auto& object = objects[size_t(index)];
        object->mesh->pull();
        const quill::TriMesh& mesh = *object->mesh->get();
        const auto& o = state.tray_offset;
        state.mesh_vertices.reserve(3 * mesh.n_vertices());
        for (const auto v : mesh.vertices()) {
            const auto& p = mesh.point(v);
            state.mesh_vertices.insert(state.mesh_vertices.end(), {p[0] + o[0], p[1] + o[1], p[2] + o[2]});
        }
        // Each corner is the position of its vertex's x in the vertex array.
        state.mesh_triangles.reserve(3 * mesh.n_faces());
        // Vertex 5 is written as 15, with its y at 16 and z at 17. This relies on the vertices
        // having been appended in index order. The array holds three entries for each counted
        // triangle.
        for (const auto f : mesh.faces())
            for (const auto v : mesh.fv_range(f)) state.mesh_triangles.push_back(3 * uint64_t(v.idx()));
        vertex_count = mesh.n_vertices();
        if (vertex_count != 0) vertices = state.mesh_vertices.data();
        triangle_count = mesh.n_faces();
        if (triangle_count != 0) triangles = state.mesh_triangles.data();
        return API_OK;
    });
}

API_RESULT GetBoundingBox(double& min_x, double& max_x, double& min_y, double& max_y, double& min_z,
                          double& max_z, bool ignore_copies)
{
    min_x = max_x = min_y = max_y = min_z = max_z = 0;
    return guarded([&] {
        WrapperState& state = WrapperState::get();
        if (!state.current_assembly) return API_FAILED;
        WrapperState::touch();
        auto box = state.current_assembly->bounding_box();
        // Copies widen the box by the box moved by each offset after the first.
        const auto& offsets = state.copy_offsets;
        if (state.settings.copy_count >= 2 && !ignore_copies && offsets.size() >= 4) {
            // Each copy is measured from the unwidened box, so offsets do not add up. With x from
            // 0 to 20 and offsets {0, 0, 50, 0} the loop starts at the second pair and x ends at
            // 70. Copies lie side by side, so z is untouched.
            const auto base = box;
            for (size_t i = 2; i + 1 < offsets.size(); i += 2) {
                box.min[0] = std::min(box.min[0], base.min[0] + offsets[i]);
                box.max[0] = std::max(box.max[0], base.max[0] + offsets[i]);
                box.min[1] = std::min(box.min[1], base.min[1] + offsets[i + 1]);
                box.max[1] = std::max(box.max[1], base.max[1] + offsets[i + 1]);
            }
        }
        // An assembly without vertices has an empty box: the zeros stay.
        if (box.min[0] > box.max[0]) return API_OK;
        min_x = box.min[0];
        max_x = box.max[0];
        min_y = box.min[1];
        max_y = box.max[1];
        min_z = box.min[2];
        max_z = box.max[2];
        return API_OK;
    });
}

}  // namespace Bwx
