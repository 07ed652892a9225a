#pragma once
// The repair pipeline: one call that makes an arbitrary triangle mesh fit for
// printing, in place. Holes are closed, the mesh is turned outward, small
// closed components, skinny triangles, short edges and thin parts go, the
// triangles are reshaped, self-intersections are resolved (keeping the outer
// surface), optionally through an outward and back-inward offset, and a final
// fix repeats until no degenerate contact or edge-face intersection is left.

#include <stdexcept>
#include <string>

#include "quill/TriMesh.h"

namespace quillfab {

/// Thrown when repair_mesh has nothing solid to give: no triangles to start
/// with, nothing left at the end, or a final fix out of rounds.
class repair_error : public std::runtime_error
{
public:
    explicit repair_error(const std::string& what) : std::runtime_error(what) {}
};

/// The most rounds the final fix of repair_mesh makes.
constexpr int repair_final_rounds = 10;

/// Repairs the mesh for printing. Closed components whose volume is below
/// bubble_fraction times the mesh's volume are removed; skinny_angle (degrees)
/// bounds the corner angle the skinny-triangle flips allow; edges shorter than
/// short_edge_fraction times the box diagonal are collapsed, and the fraction
/// is also the thin-part size and the reshaping's distance tolerance. A
/// non-zero offset_fraction passes the surface through an offset by that
/// fraction of the diagonal and back. Progress goes to standard output,
/// ending with "repair done.". Failures pass to the caller with the mesh as
/// far as it got: repair_error when the mesh has no triangles or nothing
/// solid is left of it (the reason named), nonclosed_error when holes remain, the assertion error of a
/// failed internal check (the mesh garbage-collected), and repair_error when
/// the final fix still finds a degenerate contact or an intersection after
/// repair_final_rounds rounds.
void repair_mesh(quill::TriMesh& mesh, double bubble_fraction, double skinny_angle, double short_edge_fraction,
                 double offset_fraction);

}  // namespace quillfab
