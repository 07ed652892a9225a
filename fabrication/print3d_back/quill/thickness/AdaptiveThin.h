#pragma once
// Thinning movable print objects against fixed ones: every part of a movable
// object closer than the separation to a fixed object is cut away, so that
// the printer can keep the parts apart. Fixed objects and the inputs of the
// mesh forms never change.
#include "quill/Ref.h"
#include "quill/TriMesh.h"

#include <vector>

namespace quill {

template <int d>
class Levelset;
template <int d>
class BlockTree;
class Print3dObject;
class Print3dProps;
class Printer;

/// The printer's "separation_threshold", the table's "thinning_spacing" and
/// "simplification_tolerance"; nothing when either list is empty.
void adaptive_thin(const std::vector<Ref<Print3dObject>>& movable, const std::vector<Ref<const Print3dObject>>& fixed,
                   const Printer& printer, const Print3dProps& props);
/// Writes "thinning N objects against M fixed objects.", grows every fixed
/// object by the separation on a level set of that spacing, and replaces the
/// mesh of every movable object, in order, by the mesh less the union of the
/// grown fixed objects. Nothing, and no output, when either list is empty.
/// Objects already done keep their new meshes when a later one fails.
void adaptive_thin(const std::vector<Ref<Print3dObject>>& movable, const std::vector<Ref<const Print3dObject>>& fixed,
                   double separation, double spacing, double tolerance);

/// The mesh less the union of the level sets' shapes (one tree per level set,
/// signs computed), that union's surface simplified within `tolerance`.
Ref<TriMesh> thin_against(const Ref<const TriMesh>& mesh, const std::vector<Ref<const Levelset<3>>>& levelsets,
                          const std::vector<Ref<const BlockTree<3>>>& trees, double tolerance);
/// The mesh less `fixed` grown by `separation` on a level set of spacing dx.
Ref<TriMesh> thin_against(const Ref<const TriMesh>& mesh, const Ref<const TriMesh>& fixed, double dx, double separation,
                          double tolerance);

/// The refined form: the part of the mesh (level set target_ls with its tree)
/// inside the union of the fixed level sets (the fixed meshes grown by the
/// separation, one tree each, all at the target's spacing) is found, its
/// blocks within the margin plus the separation of its surface are refined
/// by refinement_factor(refinement, blocks), and there the mesh is rebuilt
/// at the fine spacing less the fixed meshes grown by the separation, then
/// welded to the untouched rest. Writes "adaptive thinning with ..." and
/// "refining levelset with ..." lines. No fixed meshes: the very mesh given.
/// Mismatched spacings or list lengths fail the core assertion first.
Ref<const TriMesh> adaptive_thin(const Ref<const TriMesh>& mesh, const Ref<const Levelset<3>>& target_ls,
                                 const Ref<const BlockTree<3>>& target_tree,
                                 const std::vector<Ref<const TriMesh>>& fixed_meshes,
                                 const std::vector<Ref<const Levelset<3>>>& fixed_ls,
                                 const std::vector<Ref<const BlockTree<3>>>& fixed_tree, double separation,
                                 int refinement, double tolerance);

/// Combination of level-set blocks for the overlap of the first shape with
/// the union of the others: out = max(input 0, min(input 1, input 2, ...)),
/// folded in that order. At least two inputs.
void op_overlap(int count, const std::vector<const float*>& inputs, float* output);

/// The refinement factor used for a refined region of `blocks` blocks: the
/// requested one, lowered while the refined block count n^3 * blocks exceeds
/// 300000 and n > 1 (a request below 2 is used as it is).
int refinement_factor(int requested, int blocks);

}  // namespace quill
