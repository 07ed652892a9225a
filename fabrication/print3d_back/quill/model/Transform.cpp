/*
 * Applies scale, rotation and translation to mesh vertices in place and then signals the mesh
 * property, because writes to the mesh itself do not pass through the property's set. The assembly
 * versions apply the object version to each object; transform also composes the assembly's frame,
 * while scale leaves it alone.
 */
#include "quill/model/Transform.h"

#include "quill/model/Assembly.h"
#include "quill/model/Print3dObject.h"

#include "quill/TriMesh.h"

namespace quill {

namespace {

using Vec3 = Vector<double, 3>;

bool is_identity(const Frame<Vec3>& frame, double scale)
{
    // The comparison is exact, so a frame that is off by rounding still runs the full transform.
    return frame.t == Vec3(0, 0, 0) && frame.r == Rotation() && scale == 1.0;
}

Ref<TriMesh> mesh_of(Print3dObject& object)
{
    object.mesh->pull();
    return object.mesh->get();
}

}  // namespace

void transform(Print3dObject& object, const Frame<Vec3>& frame, double scale)
{
    if (is_identity(frame, scale)) return;
    const Ref<TriMesh> mesh = mesh_of(object);
    for (Vec3& p : mesh->X()) p = frame.r * (scale * p) + frame.t;
    mesh->request_face_normals();
    mesh->request_vertex_normals();
    mesh->update_face_normals();
    mesh->update_vertex_normals();
    object.mesh->signal();
}

void transform(Assembly& assembly, const Frame<Vec3>& frame, double scale)
{
    if (is_identity(frame, scale)) return;
    for (const Ref<Print3dObject>& object : assembly.objects()) transform(*object, frame, scale);
    const Frame<Vec3> current = assembly.frame();
    // With frame a quarter turn about z plus a move of (0, 0, 5), an origin at (1, 0, 0) goes to
    // (0, 1, 5); scale does not enter.
    assembly.frame->set(Frame<Vec3>(frame.t + frame.r * current.t, frame.r * current.r));
}

void scale(Print3dObject& object, double factor, const Vec3& centre)
{
    if (factor == 1.0) return;
    mesh_of(object)->scale(factor, centre);
    object.mesh->signal();
}

void scale(Assembly& assembly, double factor, const Vec3& centre)
{
    for (const Ref<Print3dObject>& object : assembly.objects()) scale(*object, factor, centre);
}

Ref<Assembly> make_assembly(const Printer& printer, Print3dObject& object)
{
    return make_ref<Assembly>("<make_assembly>", printer, std::vector<Ref<Print3dObject>>{ref(object)});
}

}  // namespace quill
