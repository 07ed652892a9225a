#pragma once
// quill::Print3dObject: one printable body. It holds its own copy of a mesh as
// the property "mesh" (the print settings, material and metadata live on that
// mesh as the mesh properties "print_info", "material" and "metadata") and
// three values computed from the mesh when first read after it was set: the
// bounding box, a search tree over its triangles, and its defects.

#include "quill/Box.h"
#include "quill/Object.h"
#include "quill/Reactive.h"
#include "quill/Ref.h"
#include "quill/SimplexTree.h"
#include "quill/Tuple.h"
#include "quill/TriMesh.h"
#include "quill/Vector.h"
#include "quill/session/Print3dError.h"
#include "quill/model/PrintInfo.h"

#include <string>
#include <vector>

namespace quill {

class AMFInstanceMaterial;
template <int d>
class Levelset;

class Print3dObject : public Object
{
public:
    QUILL_DECLARE_TYPE(Print3dObject);

    using TV = Vector<double, 3>;

    ~Print3dObject() override;
    // The computed values are bound to this object.
    Print3dObject(const Print3dObject&) = delete;
    Print3dObject& operator=(const Print3dObject&) = delete;

    /// The point of the mesh nearest to `point` within `max_distance`, and
    /// its face; the face's index is -1 (and the point means nothing) when no
    /// face lies that near.
    Tuple<TV, OpenMesh::FaceHandle> closest_pick(const TV& point, double max_distance) const;

    /// The mesh's material instance ("material"), or null; never adds the
    /// property.
    Ptr<AMFInstanceMaterial> get_material() const;
    /// The name of that material, "" without one.
    std::string get_material_name() const;
    /// The mesh's print settings, added with defaults on first use; writes
    /// through the reference change the mesh and signal nothing.
    PrintInfo& get_print_info();

    /// Makes `new_mesh` itself the object's mesh, after giving it the current
    /// mesh's material, print settings, metadata, coating colours and fresh
    /// normals; box, tree and defects follow on their next read.
    void modify_geometry(const Ref<TriMesh>& new_mesh);

    /// An independent object with a copy of the current mesh.
    Ref<Print3dObject> deep_copy() const;

    const Ref<Prop<Ref<TriMesh>>> mesh;
    const Ref<Compute<Box<TV>>> bounding_box;
    const Ref<Compute<Ref<const TriangleTree>>> simplex_tree;
    const Ref<Compute<std::vector<Ref<const Print3dError>>>> errors;

protected:
    /// Holds a copy of `source` (with its properties); with `compute_normals`
    /// the copy gets face normals ("f:normals"), then vertex normals
    /// ("v:normals").
    Print3dObject(const Ref<const TriMesh>& source, bool compute_normals);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    /// Pulls "mesh" (recording it as an input of a computation running) and
    /// returns the mesh.
    Ref<TriMesh> current_mesh() const;
};

/// The signed level set of the object's mesh at cell size dx (negative
/// inside). With extra_band > 0 its values are exact out to
/// sqrt(3) * 1.001 * dx + extra_band from the surface; otherwise only the
/// least band the level set needs is asked for (band -1).
Ref<Levelset<3>> mesh_levelset(const Print3dObject& object, double dx, double extra_band);

/// The object's level set moved outward by `offset` and cut to the values
/// within the band margin of the cell size (about 2.3073 cells).
Ref<Levelset<3>> offset_levelset(const Print3dObject& object, double dx, double offset);

/// The "base_material" entries of the instance's material, in order, repeats
/// kept; none for a null instance.
std::vector<std::string> get_base_materials(const Ptr<AMFInstanceMaterial>& material);

}  // namespace quill
