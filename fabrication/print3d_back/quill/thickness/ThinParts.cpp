#include "quill/thickness/ThinParts.h"

#include "quill/BlockTree.h"
#include "quill/Levelset.h"
#include "quill/TriangleMesh.h"
#include "quill/Contour.h"
#include "quill/Debug.h"
#include "quill/FastSweep.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/Printer.h"
#include "quill/Rasterize.h"

#include "fab/mesh/decimate.h"

#include <algorithm>

namespace quill {

namespace {

Ref<Levelset<3>> levelset_of(const TriMesh& mesh, double dx,
                             const Ptr<const SparseGrid<3>>& grid = Ptr<const SparseGrid<3>>())
{
    const auto topology = make_ref<TriangleMesh>(mesh.elements());
    return rasterize(*topology, mesh.X(), dx, true, false, -1, grid);
}

void add_to_values(Levelset<3>& levelset, float shift)
{
    for (float& value : levelset.values)
        value += shift;
}

// The zero level as a mesh, simplified within a thousandth.
Ref<TriMesh> contour_mesh(const Levelset<3>& levelset)
{
    const ContourMesh contour = dualcontour(*levelset.grid, levelset.values);
    const auto mesh = make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
    decimate(*mesh, static_cast<int>(mesh->n_vertices()), 1.0, 0.001, 0.01);
    return mesh;
}

}  // namespace

Ref<TriMesh> thin_parts(const Print3dObject& object, const Printer& printer, double spacing)
{
    return thin_parts(object, printer.thin_threshold(), spacing);
}

Ref<TriMesh> thin_parts(const Print3dObject& object, double thin_threshold, double spacing)
{
    const double dx = std::min(spacing, thin_threshold / 2);
    object.mesh->pull();
    const Ref<const TriMesh> mesh = object.mesh->get();
    const Ref<const Levelset<3>> ls = mesh_levelset(object, dx, -1);
    return thin_parts(mesh, dx, thin_threshold, Ptr<const Levelset<3>>(ls));
}

Ref<TriMesh> thin_parts(const Ref<const TriMesh>& mesh, double dx, double thin_threshold,
                        const Ptr<const Levelset<3>>& given)
{
    QUILL_ASSERT("quill::thin_parts", thin_threshold >= 0);
    const Ref<Levelset<3>> ls = given ? given->copy() : levelset_of(*mesh, dx);
    if (!(ls->dx() == dx)) {
        debug::assertion_failed("quill::thin_parts", __FILE__, __LINE__, "ls->dx == dx", nullptr);
    }
    const double h = thin_threshold * 0.5 * 1.01;
    const double m = band_margin(dx);

    // The core: eroded by h, regrown by 2h + m.
    fast_sweep(*ls, Box<double>(-(h + m), 0), false, true);
    add_to_values(*ls, static_cast<float>(h / dx));
    reinit_interface(*ls);
    fast_sweep(*ls, Box<double>(0, 2 * h + 2 * m), false, true);
    add_to_values(*ls, -static_cast<float>((2 * h + m) / dx));
    const Ref<TriMesh> core = contour_mesh(*ls);

    const Ref<TriMesh> thin = csg_difference(*mesh, *core);
    if (thin->n_vertices() == 0)
        return thin;

    // Keep what lies in the core and farther than h + m from the thin material.
    // Rasterized over the core's blocks too, so that every cell of the core
    // away from the thin material has its (negated: inside) value rather than
    // a sign guessed from beyond the thin material's own blocks.
    const Ref<Levelset<3>> far = levelset_of(*thin, dx, Ptr<const SparseGrid<3>>(ls->grid));
    fast_sweep(*far, Box<double>(0, 2 * m + h), false, true);
    for (float& value : far->values)
        value = -value;
    add_to_values(*far, static_cast<float>((h + m) / dx));
    const Ref<Levelset<3>> keep = intersect_levelsets({ls, far});
    return csg_difference(*mesh, *contour_mesh(*keep));
}

}  // namespace quill
