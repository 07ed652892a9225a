/*
 * Carries a mesh's attachments over to another mesh in two ways. Mesh-wide properties are copied
 * by name through one template, whatever the shapes of the two meshes. Colours belong to vertices
 * and faces, which need not correspond between the meshes, so they are found by position through a
 * triangle tree over the source. copy_metadata does both and then renews the normals;
 * copy_material does only the first.
 */
#include "quill/model/CopyMaterial.h"

#include "quill/model/PrintInfo.h"

#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/amf_format/Color.h"
#include "quill/amf_format/Material.h"
#include "quill/amf_format/Metadata.h"
#include "quill/Debug.h"

#include <atomic>
#include <limits>
#include <vector>

namespace quill {

namespace {

/// Gives the target the mesh property `name` (added with T's default when
/// missing) and the source's value when the source has one.
template <class T>
void copy_mesh_property(const TriMesh& source, TriMesh& target, const char* name, const char* function,
                        const char* condition)
{
    OpenMesh::MPropHandleT<T> to;
    if (!target.get_property_handle(to, name)) {
        target.add_property(to, name);
        target.property(to) = T();
    }
    if (!to.is_valid()) debug::assertion_failed(function, __FILE__, __LINE__, condition, nullptr);
    // A handle is an index into one mesh's own property list, so the source needs its own lookup
    // under the same name.
    OpenMesh::MPropHandleT<T> from;
    if (source.get_property_handle(from, name)) target.property(to) = source.property(from);
}

// The first source vertex without a face to take its colour from is reported;
// later ones are not.
std::atomic<bool> g_colour_miss_due{true};

}  // namespace

void copy_material(const TriMesh& source, TriMesh& target)
{
    copy_mesh_property<Ptr<AMFInstanceMaterial>>(source, target, "material", "quill::copy_material",
                                                 "tprop.is_valid()");
    copy_mesh_property<PrintInfo>(source, target, "print_info", "quill::copy_material", "ptprop.is_valid()");
}

Ref<TriMesh> copy_metadata(const TriMesh& source, TriMesh& target)
{
    copy_mesh_property<Ptr<AMFInstanceMaterial>>(source, target, "material", "quill::copy_metadata",
                                                 "tprop.is_valid()");
    copy_mesh_property<PrintInfo>(source, target, "print_info", "quill::copy_metadata", "ptprop.is_valid()");
    copy_mesh_property<std::vector<AMFMetadata>>(source, target, "metadata", "quill::copy_metadata",
                                                 "mprop.is_valid()");
    copy_coating_colors(source, target);
    target.request_face_normals();
    target.request_vertex_normals();
    // Face normals go first because vertex normals are averaged from them.
    target.update_face_normals();
    target.update_vertex_normals();
    return ref(target);
}

void copy_coating_colors(const TriMesh& source, TriMesh& target)
{
    const bool vertex_colours = source.has_vertex_colors(), face_colours = source.has_face_colors();
    if (!vertex_colours && !face_colours) return;
    // A target that already has colours is not cleared, so a vertex skipped below keeps its old
    // one.
    if (!target.has_vertex_colors()) {
        // New colours start transparent black, also on vertices no face is
        // found for (the kernel leaves them unset).
        target.request_vertex_colors();
        for (const auto v : target.all_vertices()) target.set_color(v, TriMesh::Color(0, 0, 0, 0));
    }

    // The tree's triangles are the source's live faces in order.
    std::vector<OpenMesh::FaceHandle> faces;
    // A triangle's number need not be its face handle's index: if face 1 of four is deleted,
    // simplex 1 stands for handle 2.
    for (const auto f : source.faces()) faces.push_back(f);
    const Ref<TriangleTree> tree = triangle_tree(source, 1);

    for (const auto v : target.vertices()) {
        if (target.status(v).hidden()) continue;
        int simplex = -1;
        Vector<double, 3> w;
        tree->closest_point(to_vector(target.point(v)), simplex, w, std::numeric_limits<double>::infinity());
        if (simplex < 0 || simplex >= static_cast<int>(faces.size())) {
            // The exchange reads and clears the flag in one step, so two threads cannot both
            // report.
            if (g_colour_miss_due.exchange(false)) {
                debug::warning("Couldn't find face for mapping colors to new volume mesh.", "quill::copy_coating_colors",
                               __FILE__, __LINE__);
            }
            continue;
        }
        const OpenMesh::FaceHandle f = faces[simplex];
        Vector<double, 4> c(0.0);
        if (vertex_colours) {
            const auto corners = source.vertex_handles(f);
            // Corner i must be the one w[i] was computed for. With w = (0.5, 0.25, 0.25) the first
            // corner counts as much as the other two together.
            for (int i = 0; i < 3; ++i) c += w[i] * AMFColor::from_color(source.color(corners[i]));
        }
        // Without vertex colours, c is still zero in all four channels here, and the face colour
        // is blended over that.
        if (face_colours) c = AMFColor::blend(c, AMFColor::from_color(source.color(f)));
        target.set_color(v, AMFColor::to_color(c));
    }
}

}  // namespace quill
