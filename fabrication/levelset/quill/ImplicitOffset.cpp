#include "quill/ImplicitOffset.h"

#include <cmath>

#include "quill/Contour.h"
#include "quill/Debug.h"
#include "quill/FastSweep.h"
#include "quill/Rasterize.h"

namespace quill {

namespace {

using TV = Vector<double, 3>;

// The level set of the mesh with its zero level moved by `distance`.
Ref<Levelset<3>> moved_levelset(const TriMesh& mesh, double distance, double dx)
{
    const auto topology = make_ref<TriangleMesh>(mesh.elements());
    const auto ls = rasterize(*topology, mesh.X(), dx, true, false, -1);
    offset_surface(*ls, distance, true, -1);
    return ls;
}

Ref<TriMesh> mesh_of(const ContourMesh& contour)
{
    return make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
}

}  // namespace

Ref<TriMesh> offset_implicit(const TriMesh& mesh, double distance, int resolution)
{
    QUILL_ASSERT("quill::offset_implicit", resolution >= 1);
    const auto box = mesh.bounding_box();
    if (mesh.n_faces() == 0 || !(box.min[0] <= box.max[0])) return make_ref<TriMesh>();
    return offset_implicit(mesh, distance, (box.max - box.min).length() / resolution);
}

Ref<TriMesh> offset_implicit(const TriMesh& mesh, double distance, double spacing)
{
    QUILL_ASSERT("quill::offset_implicit", spacing > 0 && std::isfinite(spacing) && std::isfinite(distance));
    if (mesh.n_faces() == 0) return make_ref<TriMesh>();
    const auto ls = moved_levelset(mesh, distance, spacing);
    return mesh_of(dualcontour(*ls->grid, ls->values));
}

Ref<TriMesh> hollow(const TriMesh& mesh, double wall, double spacing)
{
    const char* const function = "quill::hollow";
    QUILL_ASSERT(function, wall > 0 && std::isfinite(wall));
    QUILL_ASSERT(function, spacing > 0 && std::isfinite(spacing));
    QUILL_ASSERT(function, mesh.volume() > 0);
    const auto ls = moved_levelset(mesh, -wall, spacing);
    const auto inner = mesh_of(dualcontour(*ls->grid, ls->values));
    inner->invert();
    auto shell = mesh.copy();
    shell->add_mesh(*inner);
    return shell;
}

}  // namespace quill
