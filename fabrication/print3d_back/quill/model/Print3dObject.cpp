/*
 * Keeps a private copy of a mesh in a reactive property and derives the bounding box, triangle
 * tree and defects from it on demand. These derived values read the mesh through current_mesh,
 * whose pull ties them to the property, so a new mesh set by modify_geometry renews them. Material
 * and print settings are looked up by name on the current mesh. The level set functions start from
 * the same mesh, and offset_levelset builds on mesh_levelset.
 */
#include "quill/model/Print3dObject.h"

#include "quill/model/CopyMaterial.h"

#include "quill/TriangleMesh.h"
#include "quill/FastSweep.h"
#include "quill/Rasterize.h"

#include <cmath>
#include "quill/amf_format/Material.h"
#include "quill/amf_format/Metadata.h"

namespace quill {

QUILL_DEFINE_TYPE(Print3dObject, "Print3dObject");

namespace {

/// A copy of the mesh with its properties, normals added and computed when
/// asked for.
Ref<TriMesh> own_copy(const TriMesh& source, bool compute_normals)
{
    Ref<TriMesh> copy = source.copy();
    if (compute_normals) {
        // OpenMesh needs the storage requested before normals can be written, and vertex normals
        // are averaged from face normals, so the faces come first.
        copy->request_face_normals();
        copy->request_vertex_normals();
        if (copy->has_face_normals()) copy->update_face_normals();
        if (copy->has_vertex_normals()) copy->update_vertex_normals();
    }
    return copy;
}

Ptr<AMFInstanceMaterial> material_of(const TriMesh& mesh)
{
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> handle;
    if (!mesh.get_property_handle(handle, "material")) return Ptr<AMFInstanceMaterial>();
    return mesh.property(handle);
}

}  // namespace

Print3dObject::Print3dObject(const Ref<const TriMesh>& source, bool compute_normals)
    : mesh(make_ref<Prop<Ref<TriMesh>>>("mesh", own_copy(*source, compute_normals))),
      bounding_box(make_ref<Compute<Box<TV>>>([this] { return current_mesh()->bounding_box(); })),
      simplex_tree(make_ref<Compute<Ref<const TriangleTree>>>([this] { return triangle_tree(*current_mesh(), 4); })),
      errors(make_ref<Compute<std::vector<Ref<const Print3dError>>>>([this] { return find_mesh_errors(*current_mesh()); }))
{
}

Print3dObject::~Print3dObject() = default;

Ref<TriMesh> Print3dObject::current_mesh() const
{
    mesh->pull();
    return mesh->get();
}

Tuple<Print3dObject::TV, OpenMesh::FaceHandle> Print3dObject::closest_pick(const TV& point, double max_distance) const
{
    simplex_tree->pull();
    // A miss leaves -1 here, and that is how the caller tells it from a hit.
    int face = -1;
    const TV closest = simplex_tree->get()->closest_point(point, face, max_distance);
    return Tuple<TV, OpenMesh::FaceHandle>(closest, OpenMesh::FaceHandle(face));
}

Ptr<AMFInstanceMaterial> Print3dObject::get_material() const
{
    return material_of(*current_mesh());
}

std::string Print3dObject::get_material_name() const
{
    const Ptr<AMFInstanceMaterial> material = get_material();
    return material ? material->material->name() : std::string();
}

PrintInfo& Print3dObject::get_print_info()
{
    const Ref<TriMesh> held = current_mesh();
    TriMesh& m = *held;
    OpenMesh::MPropHandleT<PrintInfo> handle;
    if (!m.get_property_handle(handle, "print_info")) {
        m.add_property(handle, "print_info");
        m.property(handle) = PrintInfo();
    }
    // The reference points into the current mesh, so it must be fetched again after
    // modify_geometry has put another mesh in place.
    return m.property(handle);
}

void Print3dObject::modify_geometry(const Ref<TriMesh>& new_mesh)
{
    const Ref<TriMesh> current = current_mesh();
    // The metadata is copied before the set, so whatever recomputes after the change already finds
    // the new mesh complete.
    mesh->set(copy_metadata(*current, *new_mesh));
}

Ref<Print3dObject> Print3dObject::deep_copy() const
{
    return make_ref<Print3dObject>(Ref<const TriMesh>(current_mesh()), false);
}

std::vector<std::string> get_base_materials(const Ptr<AMFInstanceMaterial>& material)
{
    std::vector<std::string> names;
    if (!material) return names;
    for (const AMFMetadata& entry : material->material->metadata) {
        if (entry.type == "base_material") names.push_back(entry.data);
    }
    return names;
}

Ref<Levelset<3>> mesh_levelset(const Print3dObject& object, double dx, double extra_band)
{
    object.mesh->pull();
    const Ref<TriMesh> held = object.mesh->get();
    const auto topology = make_ref<TriangleMesh>(held->elements());
    // With dx = 0.1 and extra_band = 0.5 the band is about 0.1734 + 0.5 = 0.6734; an extra_band of
    // zero or less gives -1.
    const double band = extra_band > 0 ? std::sqrt(3.0) * 1.001 * dx + extra_band : -1;
    return rasterize(*topology, held->X(), dx, true, true, band, Ptr<const SparseGrid<3>>());
}

Ref<Levelset<3>> offset_levelset(const Print3dObject& object, double dx, double offset)
{
    const Ref<Levelset<3>> ls = mesh_levelset(object, dx, -1);
    const float t = std::sqrt(0.5f) + 1.0f + std::sqrt(1.0f / 3.0f);
    const float w = static_cast<float>(ls->dx() * 1.01 * static_cast<double>(t));
    offset_surface(*ls, static_cast<float>(offset), true, w);
    // The cut comes after the move, since the range is measured from the shifted surface; for a
    // cell size of 0.1, w is about 0.2307.
    return restrict_range(*ls, Box<double>(-w, w));
}

}  // namespace quill
