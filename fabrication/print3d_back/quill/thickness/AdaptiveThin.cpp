/*
 * Cuts movable meshes back so that they keep a separation from fixed shapes, by two routes. The
 * plain route grows the fixed shapes, simplifies the resulting surface and subtracts it with a
 * mesh boolean. The refined route overlaps the target's level set with the fixed ones to find the
 * blocks that matter, rebuilds those on a finer grid and welds them to the rest. Level-set values
 * are negative inside a shape, so min joins shapes and max intersects them.
 */
#include "quill/thickness/AdaptiveThin.h"

#include "quill/BlockTree.h"
#include "quill/Levelset.h"
#include "quill/Contour.h"
#include "quill/ImplicitOffset.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/Print3dObject.h"
#include "quill/session/Print3dProps.h"
#include "quill/repair/JoinWelded.h"
#include "quill/printers/Printer.h"
#include "quill/TriangleMesh.h"
#include "quill/FastSweep.h"
#include "quill/Rasterize.h"
#include "quill/Debug.h"

#include "fab/intersections/clip_mesh.h"

#include "fab/mesh/decimate.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace quill {

void adaptive_thin(const std::vector<Ref<Print3dObject>>& movable, const std::vector<Ref<const Print3dObject>>& fixed,
                   const Printer& printer, const Print3dProps& props)
{
    if (movable.empty() || fixed.empty())
        return;
    adaptive_thin(movable, fixed, printer.separation_threshold(), props.thinning_spacing(),
                  props.simplification_tolerance());
}

void adaptive_thin(const std::vector<Ref<Print3dObject>>& movable, const std::vector<Ref<const Print3dObject>>& fixed,
                   double separation, double spacing, double tolerance)
{
    if (movable.empty() || fixed.empty())
        return;
    std::cout << "thinning " << movable.size() << " objects against " << fixed.size() << " fixed objects." << std::endl;
    std::vector<Ref<const Levelset<3>>> levelsets;
    std::vector<Ref<const BlockTree<3>>> trees;
    for (const Ref<const Print3dObject>& object : fixed) {
        // Grown once per fixed object and shared by all movable ones. levelsets[i] and trees[i]
        // must stay a pair.
        const Ref<Levelset<3>> grown = offset_levelset(*object, spacing, separation);
        levelsets.push_back(grown);
        trees.push_back(block_tree(*grown));
    }
    for (const Ref<Print3dObject>& object : movable) {
        object->mesh->pull();
        const Ref<const TriMesh> current = object->mesh->get();
        object->mesh->set(thin_against(current, levelsets, trees, tolerance));
    }
}

Ref<TriMesh> thin_against(const Ref<const TriMesh>& mesh, const std::vector<Ref<const Levelset<3>>>& levelsets,
                          const std::vector<Ref<const BlockTree<3>>>& trees, double tolerance)
{
    const Ref<Levelset<3>> grown = levelset_operation(levelsets, trees, op_union);
    const ContourMesh contour = dualcontour(*grown->grid, grown->values);
    const auto surface = make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
    decimate(*surface, std::numeric_limits<int>::max(), 1.0, tolerance, 0.01);
    return csg_difference(*mesh, *surface);
}

Ref<TriMesh> thin_against(const Ref<const TriMesh>& mesh, const Ref<const TriMesh>& fixed, double dx, double separation,
                          double tolerance)
{
    // Separation comes before spacing here, the reverse of offset_levelset above; both are
    // doubles, so a swap would compile.
    const Ref<TriMesh> grown = offset_implicit(*fixed, separation, dx);
    decimate(*grown, std::numeric_limits<int>::max(), 1.0, tolerance, 0.01);
    return csg_difference(*mesh, *grown);
}

Ref<const TriMesh> adaptive_thin(const Ref<const TriMesh>& mesh, const Ref<const Levelset<3>>& target_ls,
                                 const Ref<const BlockTree<3>>& target_tree,
                                 const std::vector<Ref<const TriMesh>>& fixed_meshes,
                                 const std::vector<Ref<const Levelset<3>>>& fixed_ls,
                                 const std::vector<Ref<const BlockTree<3>>>& fixed_tree, double separation,
                                 int refinement, double tolerance)
{
    // This also keeps op_overlap from running on the target alone, where its inputs[1] would not
    // exist.
    if (fixed_meshes.empty())
        return mesh;
    for (const Ref<const Levelset<3>>& tls : fixed_ls) {
        // An exact comparison without tolerance, since the values are combined cell by cell. As a
        // negated equality it also fails for a NaN spacing.
        if (!(target_ls->dx() == tls->dx())) {
            debug::assertion_failed("quill::adaptive_thin", __FILE__, __LINE__, "target_ls->dx == tls->dx", nullptr);
        }
    }
    QUILL_ASSERT("quill::adaptive_thin", fixed_meshes.size() == fixed_ls.size());
    QUILL_ASSERT("quill::adaptive_thin", fixed_meshes.size() == fixed_tree.size());
    std::cout << "adaptive thinning with " << fixed_meshes.size() << " fixed meshes, separation " << separation
              << ", dx = " << target_ls->dx() << std::endl;

    // The part of the target inside the grown fixed objects, within a band.
    std::vector<Ref<const Levelset<3>>> inputs{target_ls};
    // The target must stay at index 0: op_overlap intersects input 0 with the union of all that
    // follow. The trees go in the same order as the level sets.
    std::vector<Ref<const BlockTree<3>>> trees{target_tree};
    inputs.insert(inputs.end(), fixed_ls.begin(), fixed_ls.end());
    trees.insert(trees.end(), fixed_tree.begin(), fixed_tree.end());
    const Ref<Levelset<3>> overlap = levelset_operation(inputs, trees, op_overlap);
    const float band = static_cast<float>(band_margin(overlap->dx())) + static_cast<float>(separation);
    const Ref<Levelset<3>> region = restrict_range(*overlap, Box<double>(-band, band));

    const int blocks = region->grid->blocks();
    const int n = refinement_factor(refinement, blocks);
    std::cout << "refining levelset with " << blocks << " blocks, refinement " << n << " (requested " << refinement
              << "), " << static_cast<long long>(n) * n * n * blocks << " new blocks." << std::endl;
    // With no block near the overlap's surface nothing is rebuilt. The early return above hands
    // back the same mesh; this one gives a copy.
    if (blocks == 0)
        return mesh->copy();

    const Ref<const SparseGrid<3>> fine = region->grid->refine_domain(n);
    const double fine_dx = fine->dx;
    const auto boxes = boundary_boxes(*fine);
    const auto region_mesh = make_ref<TriMesh>(*std::get<0>(boxes), std::get<1>(boxes));
    region_mesh->invert();

    const Ref<TriMesh> combined = quillfab::remove_primitive_intersections(*mesh->copy(), *region_mesh->copy())->copy();
    const Ref<TriMesh> outer = clip_against(*combined, *region_mesh);
    // The range has to cover the separation, because the new surface lies that far from the fixed
    // meshes. The margin is taken again for the finer spacing.
    const double reach = band_margin(fine_dx) + separation;
    std::cout << "rasterizing hi-res levelset with dx " << fine_dx << "element count " << combined->n_faces()
              << " range- " << reach << std::endl;
    const auto topology = make_ref<TriangleMesh>(combined->elements());
    // Rasterized on the given fine grid, as is each F below, so index c means the same cell in
    // both.
    const Ref<Levelset<3>> rebuilt =
        rasterize(*topology, combined->X(), fine_dx, true, false, reach, Ptr<const SparseGrid<3>>(fine));
    const float grow = static_cast<float>(separation / fine_dx);
    for (const Ref<const TriMesh>& fixed : fixed_meshes) {
        const auto fixed_topology = make_ref<TriangleMesh>(fixed->elements());
        const Ref<Levelset<3>> F =
            rasterize(*fixed_topology, fixed->X(), fine_dx, true, false, reach, Ptr<const SparseGrid<3>>(fine));
        for (int c = 0; c < rebuilt->values.size(); ++c) {
            // The fixed meshes come in ungrown; grow - F is positive nearer than grow, which takes
            // the cell out of the solid. With grow 5, a cell at -3 and F = 2 becomes max(-3, 3) =
            // 3, outside; with F = 9 it stays max(-3, -4) = -3.
            rebuilt->values[c] = std::max(rebuilt->values[c], grow - F->values[c]);
        }
    }
    const ContourMesh contour = marching_cubes(*rebuilt->grid, rebuilt->values);
    const auto thinned = make_ref<TriMesh>(*std::get<0>(contour), std::get<1>(contour));
    decimate(*thinned, std::numeric_limits<int>::max(), 1.0, tolerance, 0.01);
    return join_welded(thinned, outer, 0.01 * fine_dx);
}

// With a target value of -1 and fixed values 2 and -3, the min is -3 and max(-3, -1) = -1, so the
// cell lies in the overlap.
void op_overlap(int count, const std::vector<const float*>& inputs, float* output)
{
    const int n = static_cast<int>(inputs.size());
    for (int c = 0; c < count; ++c) {
        float out = inputs[1][c];
        for (int i = 2; i < n; ++i)
            out = std::min(out, inputs[i][c]);
        output[c] = std::max(out, inputs[0][c]);
    }
}

int refinement_factor(int requested, int blocks)
{
    int n = requested;
    if (requested >= 2) {
        // The cast makes the product 64-bit, as int could overflow. For 1000 blocks and a request
        // of 8, 512000 and 343000 are over the limit and 216000 is not, so 6 is returned. The loop
        // stops at 1 even if the blocks alone exceed the limit.
        while (static_cast<long long>(blocks) * n * n * n > 300000 && n > 1)
            --n;
    }
    return n;
}

}  // namespace quill
