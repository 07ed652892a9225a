/*
 * Rebuilds a mesh around its thin parts on a level set and welds the result to the untouched rest.
 * The region mesh W is contoured from the distance to the thin parts and used twice, first to cut
 * the outer part from the input and then, inverted, to cut the inner part from the rebuilt
 * surface. The three level sets share one grid, so one index means the same cell in each of them.
 */
#include "quill/thickness/AdaptiveThicken.h"

#include "quill/Levelset.h"
#include "quill/TriangleMesh.h"
#include "quill/Contour.h"
#include "quill/FastSweep.h"
#include "quill/MedialAxis.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/repair/JoinWelded.h"
#include "quill/Rasterize.h"

#include "fab/mesh/decimate.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace quill {

namespace {

Ref<TriMesh> mesh_of(const ContourMesh& contour)
{
    return make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
}

}  // namespace

double medial_normal_threshold(double angle_degrees)
{
    const double a = angle_degrees * 0.017453292519943295;
    const double sx = std::sin(a) - std::sin(0.0), cy = std::cos(a) - std::cos(0.0);
    return std::sqrt(sx * sx + cy * cy);
}

float filleted_union(float K, float X, float D)
{
    if (D < 0)
        return std::min(K, X);
    const float lo = std::min(K, X), hi = std::max(K, X);
    // Infinite values would turn the formula into NaN, so they take the plain minimum. At hi = D
    // the root equals D - lo and the result is lo, so the blend meets the plain union without a
    // step. For K = X = 0.5 and D = 1 it gives about 0.29, which is more material than the union's
    // 0.5.
    if (std::isfinite(lo) && std::isfinite(hi) && hi < D) {
        const float q = hi * hi + lo * lo - 2 * D * (hi + lo) + 2 * D * D;
        return D - std::sqrt(std::max(q, 0.0f));
    }
    return lo;
}

Ref<TriMesh> adaptive_thicken(const Ref<const TriMesh>& mesh, const Ref<const TriMesh>& thin, double dx,
                              double thickness, double tolerance, double angle, double fillet, int iterations)
{
    if (thin->n_vertices() == 0)
        return mesh->copy();
    const float f = static_cast<float>(band_margin(dx));
    // With thickness 2, dx 0.5 and fillet 1, h is about 5.87, or 11.7 cells, C is 2 cells and D is
    // 4 cells.
    const double h = (fillet + 1.5) * thickness + std::sqrt(3.0) * dx;
    const float C = static_cast<float>(thickness / 2) / static_cast<float>(dx);
    const float D = C * 2 * static_cast<float>(fillet);
    const double B = medial_normal_threshold(angle);
    std::cout << "safety: " << f << " safety_offset: " << h << std::endl;

    // The working region: the thin parts grown by h.
    const auto thin_topology = make_ref<TriangleMesh>(thin->elements());
    const Ref<Levelset<3>> L = rasterize(*thin_topology, thin->X(), dx, true, false, -1);
    // The distance is swept to f beyond h, so the surface at distance h, which the shift turns
    // into the zero level, lies inside the computed band.
    fast_sweep(*L, Box<double>(0, f + h), false, true);
    const float shift = static_cast<float>(h / dx);
    for (float& value : L->values)
        value -= shift;
    std::cout << "safety_offset/dx: " << h / dx << " " << shift << std::endl;
    const Ref<TriMesh> W = mesh_of(dualcontour(*L->grid, L->values));
    std::cout << W->n_vertices() << " " << W->n_faces() << std::endl;
    decimate(*W, static_cast<int>(W->n_vertices()), 1.0, tolerance, 0.01);

    const Ref<TriMesh> kept = clip_against(*mesh, *W);
    std::cout << "pre-rasterize: " << mesh->n_faces() << ", " << mesh->n_vertices() << std::endl;

    // The shape and its medial axis on the region's grid.
    const auto topology = make_ref<TriangleMesh>(mesh->elements());
    // Passing L's grid is what allows the loop below to combine the values by index.
    const Ref<Levelset<3>> M =
        rasterize(*topology, mesh->X(), dx, true, true, f + thickness / 2, Ptr<const SparseGrid<3>>(L->grid));
    std::cout << "normal threshold: " << B << std::endl;
    const Array<float> A = medial_axis_distance(*M, B);
    const Ref<Levelset<3>> Ax = make_ref<Levelset<3>>(M->grid, Box<double>(0, 0), A);
    fast_sweep(*Ax, Box<double>(0, f + thickness / 2), true, false);
    std::cout << "smoothing medial axis: iterations = " << iterations << std::endl;
    smooth(*Ax->grid, Ax->values, iterations, 0.5);
    std::cout << "half thin: " << static_cast<float>(thickness / 2) << " half_thin_over_dx: " << C << " fillet: " << D
              << std::endl;

    // Rebuild: the tube's radius ramps from 0 a cell diagonal inside the
    // region's edge up to C.
    for (int j = 0; j < M->values.size(); ++j) {
        const float I = static_cast<float>(-static_cast<double>(L->values[j]) - std::sqrt(3.0));
        const float s = std::min(C, std::max(I, 0.0f));
        const float X = Ax->values[j] - s;
        M->values[j] = filleted_union(M->values[j], X, D);
    }
    const Ref<Levelset<3>> R = restrict_range(*M, Box<double>(-f, f));

    const Ref<TriMesh> T = mesh_of(dualcontour(*R->grid, R->values));
    std::cout << "predecimated: " << T->n_faces() << " , " << T->n_vertices() << std::endl;
    decimate(*T, std::numeric_limits<int>::max(), 1.0, tolerance, 0.01);
    const int k = T->remove_infinite_vertices();
    // Compacts the mesh after the removal, before it is clipped.
    T->garbage_collection();
    std::cout << "thickened mesh has " << k << " infinite vertices." << std::endl;

    // The inversion must follow the first clip, which needed W facing outwards. Both clips use the
    // same decimated surface, so their cut borders run along the same curve and can be welded.
    W->invert();
    const Ref<TriMesh> inside = clip_against(*T, *W);
    return join_welded(inside, kept, dx * 1e-4);
}

}  // namespace quill
