#pragma once
// Three routines of the plane cut: nesting the cut loops into the sets that
// each become one cap, moving the triangles behind the plane into mapped face
// groups, and flipping edges beside the cut to better the triangles along it.
//
// FindNestedLoops takes the closed cut loops projected into the cut plane and
// sorts them into one set per outermost loop: the loops inside it, in layers
// by nesting depth (its holes in layer 1, islands inside them in layer 2, ...).
// Each ordered pair of loops is tested for containment at most once while the
// outer loops are found and assigned; containment means every point of one
// loop lies inside the other by the winding-number test. With two or more
// outer loops, a loop that no outer loop contains ends up in no set. Loops
// that contain each other (coincident loops) cannot be layered one after the
// other: whatever is left of a set at that point forms its last layer.
//
// RemapGroupsBehindPlane records, without applying it, the move of every
// triangle whose centroid is not strictly in front of the plane from its face
// group g to groupMap.GetNew(g) (triangles whose group has no new id stay),
// and lists each group that receives triangles once, as (group, 0), in
// ascending order.
//
// TryFlipCutEdge flips the edge between a cut-loop vertex vA and its
// neighbour vB when the flip gives better triangles: vB must not lie on the
// cut; the edge must have exactly two triangles; the vertex the flip joins to
// the cut must not lie nearer the plane than vB; the mean aspect ratio of the
// two new triangles must not be worse than that of the two old ones; the new triangles' normals must stay within about 32 degrees of the
// old ones; and the flip must not take the surface off a crease: the four
// points lie in one plane (one opposite vertex within 1e-5 x the edge's
// length of the other triangle's plane), or the two old triangles meet at no
// more than 4.5 degrees. So a CAD model's facets (a 64-sided cylinder's meet
// at 5.6 degrees) keep their corners, and a dense or scanned curved surface
// (a 20k-triangle sphere's neighbours meet at 3.6 degrees at most) is flipped
// as the normal rule allows. A UV layer, when given, flips with the mesh;
// where its two triangles share no UV side (a seam) the answer is true and
// nothing flips.

#include <map>
#include <memory>
#include <vector>

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class FaceGroupChange;
class IDMap;
class UVLayerMesh;
class VFTriangleMesh;

/// One outermost cut loop with the loops nested inside it.
struct NestedLoopSet
{
    /// The loops of the set in ascending index order, then the outer loop.
    std::vector<int> vLoops;
    /// Layer 0 is the outer loop alone; layer k the loops inside no other loop
    /// of the set once layers 0..k-1 are taken away; each in ascending order.
    std::vector<std::vector<int>> vLayers;
    /// Loop index -> its layer index.
    std::map<int, int> mLoopDepth;
};

/// Appends one set per outer loop, in the order of the outer loops' indices.
void FindNestedLoops(const std::vector<std::vector<Wm4::Vector2d>>& vLoops, std::vector<NestedLoopSet>& vSets);

/// Whether the cap's triangles close the loops (fill vertices, each loop as
/// the kept surface runs it; vLoops picks them): every loop edge on exactly
/// one of them, running it the other way, and every other edge of theirs on
/// two, running it both ways.
bool CapsCloseLoops(const VFTriangleMesh& fill, const std::vector<unsigned>& vTriangles, const std::vector<int>& vLoops,
                    const std::vector<std::vector<unsigned>>& vFillLoops);

/// One entry of the target-group list: the group id, then 0.
struct GroupSide
{
    int nGroupID;
    int nSide;
};

/// Records the regrouping behind the plane (origin and Z axis of the frame)
/// in pChange and appends the target groups to vTargetGroups.
void RemapGroupsBehindPlane(const VFTriangleMesh& mesh, const Frame3f& planeFrame, const IDMap& groupMap,
                            const std::shared_ptr<FaceGroupChange>& pChange, std::vector<GroupSide>& vTargetGroups);

/// The cut plane: the points x with N . x = d, N of unit length.
struct CutPlane
{
    Wm4::Vector3f vNormal;
    float fConstant;
};

/// Tries to flip the edge vA-vB (vA on the cut). vCutVertices holds every
/// cut-loop vertex, sorted. pUVLayer may be null. True when the edge flipped,
/// and when the UV layer's triangles of the edge share no side.
bool TryFlipCutEdge(VFTriangleMesh& mesh, UVLayerMesh* pUVLayer, const CutPlane& plane,
                    const std::vector<unsigned>& vCutVertices, unsigned vA, unsigned vB);

/// Turns each curve so that it runs along its boundary edges in the winding
/// of the triangles beside them.
void OrientCurvesAlongBoundary(const VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vCurves);

}  // namespace xgm
