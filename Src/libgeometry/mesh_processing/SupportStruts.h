#pragma once
// Meshes of support pieces (round struts, flat capsule slabs, posts along a
// chain of nodes) and the geometric tests the support generator uses to place
// branches. The builders append to a mesh and leave its existing elements
// alone; nothing here keeps state.
//
// Node lists are the positions of the support generator's nodes, in its order.
// Angles between unit vectors are acos of their clamped dot product;
// normalising a vector not longer than 1e-6 gives the zero vector.

#include <memory>
#include <vector>

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class VFTriangleMesh;

// One node of a post: its frame (origin, X and Y axes are used) and radius.
struct StrutPathNode
{
    Frame3f Frame;
    float fRadius = 0.0f;
};

// ---- Mesh builders -----------------------------------------------------------------------

// An open round tube from P1 (radius fR1 + fMargin) to P0 (radius fR0 +
// fMargin) with min(nSlices, 6) slices, its rings in planes spanned by the
// frame's X and Y axes. Unless nKind is 3, 4 or 5 the P0 end moves down by
// fExtension along the frame's Z; for kinds 1 and 5 the P1 end moves up by it.
void AppendStrutTube(const Wm4::Vector3f& vP0, const Wm4::Vector3f& vP1, const Frame3f& frame, int nKind, float fR1,
                     float fR0, float fExtension, float fMargin, int nSlices, VFTriangleMesh& mesh);

// A flat strut: discs of radius fA at P0 and fB at P1 joined by tangent sides,
// 2 (n + 1) profile points with n = max(nSegments / 2, 3), extruded along the
// world Y axis by fThickness (centred on P0's height) and capped, facing
// outwards. False, appending nothing, when P0 and P1 coincide.
bool AppendCapsuleSlab(const Wm4::Vector3f& vP0, const Wm4::Vector3f& vP1, float fA, float fB, float fThickness,
                       int nSegments, VFTriangleMesh& mesh);

// A capped post through the nodes in order (half-step offset exactly for 4
// slices). Fewer than two nodes append nothing. Always true.
bool AppendNodeTube(const std::vector<StrutPathNode>& vNodes, unsigned nSlices, VFTriangleMesh& mesh);

// Whether a strut (kind 3, no extension, 6 slices) between the two points
// would intersect the surface, by the surface octree's triangle test. False for
// a null surface.
bool TestStrutCollision(std::shared_ptr<GSurface> pSurface, const Frame3f& frame, const Wm4::Vector3f& vP0,
                        float fR0, const Wm4::Vector3f& vP1, float fR1, float fMargin);

// ---- Geometric tests and constructions -----------------------------------------------------

// Q lies within fMaxHeight along the unit axis above the apex (not behind it),
// within fMaxDistance of it and inside the cone of the half-angle. The apex
// itself passes only for a half-angle of at least 90 degrees.
bool IsInCone(const Wm4::Vector3f& vApex, const Wm4::Vector3f& vAxis, float fHalfAngle, const Wm4::Vector3f& vQuery,
              float fMaxHeight, float fMaxDistance);

// vOut = normalise(Z + tan(fTilt) (cos(fAzimuth) X + sin(fAzimuth) Y)) with
// the frame's axes; returns vOut.
Wm4::Vector3f& ConeDirection(Wm4::Vector3f& vOut, const Frame3f& frame, float fTilt, float fAzimuth);

// Largest distance from the point to a node; 0 without nodes.
float MaxNodeDistance(const Wm4::Vector3f& vPoint, const std::vector<Wm4::Vector3f>& vNodes);
// Smallest (largest) angle between the unit direction and the unit vector from
// the point to a node; FLT_MAX (0) without nodes.
float MinNodeAngle(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vDirection,
                   const std::vector<Wm4::Vector3f>& vNodes);
float MaxNodeAngle(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vDirection,
                   const std::vector<Wm4::Vector3f>& vNodes);
// Smallest |w' . v'| over the nodes, where v' and w' are V and the unit
// direction to the node with their components along the unit U removed and
// normalised; 1 without nodes.
float MinPerpendicularAlignment(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vU, const Wm4::Vector3f& vV,
                                const std::vector<Wm4::Vector3f>& vNodes);

// Where two branches leaving P0 and P1 downwards at fAngle from the vertical
// (in the vertical plane through both points) meet. True, writing the point,
// when they meet strictly below both; coincident points give their midpoint.
bool FindBranchJunction(const Wm4::Vector3f& vP0, const Wm4::Vector3f& vP1, const Wm4::Vector3f& vUp, float fAngle,
                        Wm4::Vector3f& vJunction);

// The midpoint of P0 and P1 dropped along the unit U to the level of the lower
// of the two (P1 on a tie), then further down by its distance from that point
// times tan(fAngle). Returns vOut.
Wm4::Vector3f& ProjectJunctionBelow(Wm4::Vector3f& vOut, const Wm4::Vector3f& vP0, const Wm4::Vector3f& vP1,
                                    const Wm4::Vector3f& vU, float fAngle);

}  // namespace xgm
