#pragma once
// The band of triangles along a plane that the refine-and-attach plane cut
// and the mirror remesh: every triangle with a vertex strictly behind the
// plane is removed; the ring three triangles deep around it (the inner band)
// has its border towards the removed part pulled onto the plane, and one more
// ring (the outer band) keeps the band's outside where it meets the rest of
// the surface.
//
// The removed part grows until the inner band is a proper band: where it
// touches itself at a vertex (a bowtie) or leaves a ring triangle without a
// neighbour in the ring, those triangles are removed too.

#include <vector>

#include "base/BitSet.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class VFTriangleMesh;

struct PlaneBand
{
    /// Triangles removed outright (ascending).
    std::vector<unsigned> vRemoved;
    /// The inner band (ascending) and its vertices that touch the removed part.
    std::vector<unsigned> vInner;
    std::vector<unsigned> vCutVertices;
    /// The outer band (ascending), its vertices that touch the removed part or
    /// the inner band, and those that touch the rest of the surface.
    std::vector<unsigned> vOuter;
    std::vector<unsigned> vOuterInnerVertices;
    std::vector<unsigned> vOuterVertices;
    /// Every triangle of the three sets, over the mesh's triangle ids.
    BitSet removal;
    /// The bounds of the three sets; bHasBounds false when they are empty.
    Wm4::AxisAlignedBox3f bounds;
    bool bHasBounds = false;
};

/// The band of the mesh along the plane (origin and Z axis of the frame; the
/// side the Z axis points to is kept).
void BuildPlaneBand(const VFTriangleMesh& mesh, const Frame3f& plane, PlaneBand& band);

}  // namespace xgm
