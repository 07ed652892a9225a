#pragma once
// Internal to the repair pipeline: its final fix, with the number of rounds
// as an argument so that running out of rounds can be shown on any mesh.

#include "quill/TriMesh.h"

namespace quillfab {
namespace detail {

/// While the mesh has a degenerate contact closer than 0.02 u or an edge
/// through a face: prints "mesh still has degeneracies or intersections.
/// Trying to fix...", erodes thin parts of size `thin`, removes primitive
/// intersections (0.05 u, u) and fixes self-intersections without force.
/// Throws repair_error when the mesh is still bad after max_rounds rounds.
void final_fix(quill::TriMesh& mesh, double thin, double u, int max_rounds);

}  // namespace detail
}  // namespace quillfab
