/*
 * Swaps cut faces for their triangles and strips the working properties by name. The split uses
 * the face indices stored in the retriangulations, so no garbage may be collected between
 * computing those and replacing the faces. Removal looks up a slot in the mesh's property list and
 * treats a missing name as nothing to do, so it works whether or not a cut took place.
 */
#include "fab/intersections/working_properties.h"

#include <string>

#include "quill/Debug.h"

namespace quillfab {
namespace {

using Mesh = quill::TriMesh;

// The slot of the first property called `name` in a property list, or -1.
template <class Iterator>
int property_slot(Iterator begin, Iterator end, const std::string& name)
{
    // Null entries, left by removed properties, are counted too, because the slot is the handle's
    // index: in {a, null, b} the name b gives 2.
    int slot = 0;
    for (Iterator it = begin; it != end; ++it, ++slot)
        if (*it != nullptr && (*it)->name() == name) return slot;
    return -1;
}

// Frees a property found by name alone: removal needs only the slot, not the
// value type.
bool remove_vertex_property(Mesh& mesh, const std::string& name)
{
    OpenMesh::VPropHandleT<char> handle(property_slot(mesh.vprops_begin(), mesh.vprops_end(), name));
    // Read before the removal, which resets the handle; slot -1 makes the handle invalid and the
    // removal does nothing.
    const bool present = handle.is_valid();
    mesh.remove_property(handle);
    return present;
}

bool remove_edge_property(Mesh& mesh, const std::string& name)
{
    OpenMesh::EPropHandleT<char> handle(property_slot(mesh.eprops_begin(), mesh.eprops_end(), name));
    const bool present = handle.is_valid();
    mesh.remove_property(handle);
    return present;
}

bool remove_face_property(Mesh& mesh, const std::string& name)
{
    OpenMesh::FPropHandleT<char> handle(property_slot(mesh.fprops_begin(), mesh.fprops_end(), name));
    const bool present = handle.is_valid();
    mesh.remove_property(handle);
    return present;
}

}  // namespace

void split_intersecting_primitives(Mesh& mesh, const std::vector<retriangulation_t>& retriangulations,
                                   OriginHandle origin)
{
    FaceIntersectionsHandle face_intersections;
    EdgeIntersectionsHandle edge_intersections;
    const bool there = find_property(mesh, face_intersections, intersections_property) &&
                       find_property(mesh, edge_intersections, intersections_property);
    QUILL_ASSERT("quillfab::split_intersecting_primitives", there);

    for (const retriangulation_t& r : retriangulations) {
        const Mesh::FaceHandle cut(r.face);
        const int value = origin.is_valid() ? mesh.property(origin, cut) : 0;
        // The cut face goes first, since its halfedges must be free before triangles can be
        // attached along the same border. Passing false keeps vertices that lose their last face,
        // as the new triangles need them.
        mesh.delete_face(cut, false);
        for (const auto& t : r.triangles) {
            // Triples hold positions in r.vertices, not mesh indices: with vertices {7, 9, 4, 12}
            // the triple (0, 1, 3) adds the face 7, 9, 12.
            const Mesh::FaceHandle added =
                mesh.add_face(Mesh::VertexHandle(r.vertices[t[0]]), Mesh::VertexHandle(r.vertices[t[1]]),
                              Mesh::VertexHandle(r.vertices[t[2]]));
            if (added.is_valid() && origin.is_valid()) mesh.property(origin, added) = value;
        }
    }

    mesh.remove_property(face_intersections);
    mesh.remove_property(edge_intersections);
}

void split_intersecting_primitives(Mesh& mesh, const std::vector<retriangulation_t>& retriangulations)
{
    // A default handle is invalid, which turns off both the reading and the copying of the origin
    // value.
    split_intersecting_primitives(mesh, retriangulations, OriginHandle());
}

void remove_intersection_properties(Mesh& mesh)
{
    remove_vertex_property(mesh, vertex_type_property);
    remove_vertex_property(mesh, intersection_property);
    remove_face_property(mesh, intersections_property);
    remove_edge_property(mesh, intersections_property);
    remove_face_property(mesh, patch_property);
    // The condition does the removing and ends the loop at the first gap: with side_0, side_1 and
    // side_3 present, two go and side_3 stays.
    for (int side = 0; remove_face_property(mesh, "side_" + std::to_string(side)); ++side) {
    }
    remove_face_property(mesh, "to be deleted");
}

}  // namespace quillfab
