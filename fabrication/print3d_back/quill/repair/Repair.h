#pragma once
// Making a print mesh printable: the standard repair, and the repair that
// falls back to shrink-wrapping when the repair throws or loses part of the
// visible surface. The fallback wrap retries with a coarser spacing when its
// level set does not fit in memory. Inputs are never changed.

#include "quill/Ref.h"

#include <functional>
#include <string>

namespace quill {

class TriMesh;

/// The two operations the repair stands on: repair_mesh itself, and the
/// bridge's shrink-wrap (mesh, amount, least spacing, largest spacing,
/// tolerance, final tolerance). Callers that want to watch or replace them
/// (tests) start from a copy of bridge_repair_services().
struct RepairServices
{
    std::function<Ref<TriMesh>(const TriMesh&)> repair;
    std::function<Ref<TriMesh>(const TriMesh&, double, double, double, double, double)> shrinkwrap;
};

/// repair_mesh and the bridge's shrinkwrap.
const RepairServices& bridge_repair_services();

/// The bridge's repair with the offset distance 1e-5: a closed copy.
Ref<TriMesh> repair_mesh(const TriMesh& mesh);

/// The repaired mesh, or, when the repair throws or leaves some sample point
/// of the input farther than max(0.01 d, 1) outside it (d the box diagonal),
/// the mesh shrink-wrapped by 0.001 d at the spacing max(0.0015 d, 0.1).
/// Every step is announced on standard output; only failures of the wrap pass
/// to the caller.
Ref<TriMesh> repair_or_shrinkwrap(const TriMesh& mesh);
Ref<TriMesh> repair_or_shrinkwrap(const TriMesh& mesh, const RepairServices& services);

/// What repair_or_shrinkwrap gave: the repair, or the wrap in its place
/// (which grows the model and smooths its edges), and why the repair was
/// not kept.
struct RepairOutcome
{
    bool shrinkwrapped = false;
    /// The repair's failure, or the lost-surface message; empty when the
    /// repair was kept.
    std::string reason;
};

/// As repair_or_shrinkwrap, telling the caller in `outcome` whether the
/// result is the fallback wrap rather than a repair, so that it is never
/// passed on as a plain repair.
Ref<TriMesh> repair_or_shrinkwrap(const TriMesh& mesh, const RepairServices& services, RepairOutcome& outcome);

/// The mesh wrapped in a closed surface (spacing as both the least and the
/// largest cell size). When the wrap runs out of memory it is tried again at
/// 1.5 times the spacing, announced on standard output, as long as the new
/// spacing is within the mesh's box diagonal; past it the std::bad_alloc
/// passes on. Other exceptions pass at once.
Ref<TriMesh> shrinkwrap_mesh(const TriMesh& mesh, double amount, double spacing, double tolerance,
                             double final_tolerance);
Ref<TriMesh> shrinkwrap_mesh(const TriMesh& mesh, double amount, double spacing, double tolerance,
                             double final_tolerance, const RepairServices& services);

/// Whether the repaired mesh lost part of the input's surface: some point of
/// the input sampled at the spacing `tolerance` lies farther than the
/// tolerance from the repaired surface and outside it. The first such point
/// is written to standard output.
bool repair_lost_visible_parts(const TriMesh& input, const TriMesh& repaired, double tolerance);

}  // namespace quill
