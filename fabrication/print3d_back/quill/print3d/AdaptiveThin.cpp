/*
 * Cuts movable objects back so that they keep a distance from fixed ones. Each fixed object is
 * grown by the separation, the grown shapes are joined into one surface, and that surface is
 * subtracted from each movable mesh, whose value is replaced. Fixed objects are not changed, and
 * movable ones are not thinned against each other.
 */
#include "quill/print3d/AdaptiveThin.h"

#include <quill/BlockTree.h>
#include <quill/Levelset.h>
#include <quill/contour.h>
#include <quill/implicit_offset.h>
#include <quill/parts/MeshProcessing.h>
#include <quill/print3d/Print3dObject.h>
#include <quill/print3d/Print3dProps.h>
#include <quill/print3d/Printer.h>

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
    // The printer supplies the gap, and the object properties supply the grid spacing and the
    // tolerance for simplifying the cutting surface.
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
    // The level sets and their trees are built once and reused for every movable object. Both
    // lists are filled together, so trees[i] belongs to levelsets[i].
    for (const Ref<const Print3dObject>& object : fixed) {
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
    // The contour is simplified before the subtraction, so the boolean operation has fewer
    // triangles to cut with.
    decimate(*surface, std::numeric_limits<int>::max(), 1.0, tolerance, 0.01);
    return csg_difference(*mesh, *surface);
}

Ref<TriMesh> thin_against(const Ref<const TriMesh>& mesh, const Ref<const TriMesh>& fixed, double dx, double separation,
                          double tolerance)
{
    // offset_implicit takes the distance before the spacing, the reverse of offset_levelset above.
    // Both are doubles, so swapping them would still compile.
    const Ref<TriMesh> grown = offset_implicit(*fixed, separation, dx);
    decimate(*grown, std::numeric_limits<int>::max(), 1.0, tolerance, 0.01);
    return csg_difference(*mesh, *grown);
}

// Computes max(inputs[0], min(inputs[1], inputs[2], ...)) per sample; where negative means inside,
// this is the part of the first shape that lies in the union of the others. Samples 0.2, -0.5 and
// 0.3 give max(0.2, -0.5) = 0.2, outside. At least two inputs are needed, because inputs[1] is
// read unconditionally.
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
        // Lowers n until blocks * n^3 is at most 300000, or n is 1. With 1000 blocks and 8
        // requested, 512000 and 343000 are too many and 216000 fits, so the result is 6. The cast
        // makes the whole product 64-bit, as it could overflow an int. Requests below 2 come back
        // unchanged.
        while (static_cast<long long>(blocks) * n * n * n > 300000 && n > 1)
            --n;
    }
    return n;
}

}  // namespace quill
