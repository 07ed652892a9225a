#pragma once
// Operations that keep UV layers (UVLayerMesh: UV points as a mesh whose
// triangle ids mirror those of a base mesh) in step with their base meshes:
// UV sub-meshes, UV look-ups of 3-D points, UVs of moved vertices, copying and
// separating triangle sets, and a few whole-mesh measures. The functions hold
// no state.

#include <set>
#include <vector>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class BitSet;
class IDMap;
class IMeshOctree;
class MeshDisplacement;
class UVLayerMesh;
class VFTriangleMesh;

class UVLayerMeshUtils
{
public:
    // Copies the layer part of the listed triangles into out, each at the id
    // that triangleMap gives it (old -> new); a triangle the layer lacks, or
    // whose id does not map, is skipped, and so is one that cannot be inserted
    // there. Out is cleared first and receives exactly the layer vertices of
    // the copied triangles' corners, appended in increasing layer id, with
    // position and normal. Every inserted triangle keeps its layer face group
    // (out's next group id is raised above it). pVertexMap, when given, is
    // reinitialised for the layer's vertex id bound and receives layer -> out
    // vertex ids.
    static void GetSubMeshUV(const UVLayerMesh& layer, VFTriangleMesh& out, const std::vector<unsigned>& vTriangles,
                             const IDMap& triangleMap, IDMap* pVertexMap);

    // Whether the layer edge at the corners of va and vb in triangle tID
    // bridges a seam: the edge is not a layer-boundary edge while both of its
    // ends are layer-boundary vertices. Collapsing it would weld two seams.
    // False when the mesh or the layer lacks the triangle or va/vb is no corner.
    static bool SeamBridge(const VFTriangleMesh& mesh, const UVLayerMesh& layer, unsigned tID, unsigned va,
                           unsigned vb);

    // The UV of the point of the base surface nearest to vPoint, among the
    // triangles that both the mesh and the layer have: the nearest point's
    // barycentric blend of the layer triangle's corner UVs. The octree (built
    // on mesh) is filtered for the query only; its filter is null afterwards.
    // False when no such triangle is found (uv untouched).
    static bool ClosestPointUVCoordinates(const UVLayerMesh& layer, const VFTriangleMesh& mesh, IMeshOctree& octree,
                                          const Wm4::Vector3f& vPoint, Wm4::Vector2f& uv);

    // The UV of vPoint searched locally: among triangle tID and the layer
    // triangles around layer vertex wID, the one whose base triangle (corner
    // positions from pDisplace when given, else from mesh) lies nearest to
    // vPoint; a later candidate wins only when strictly nearer. The result
    // blends that layer triangle's corner UVs at the nearest point. False (uv
    // untouched) when no candidate is a triangle of both the layer and the mesh
    // with a finite distance.
    static bool ClosestPointUVNearVertex(const UVLayerMesh& layer, unsigned tID, unsigned wID,
                                         const VFTriangleMesh& mesh, const MeshDisplacement* pDisplace,
                                         const Wm4::Vector3f& vPoint, Wm4::Vector2f& uv);

    // Moves the layer vertices of moved base vertices to the UVs of their new
    // positions. vNewPositions[i] is the new position of vMoved[i]; a moved
    // vertex whose list index is set in pinned keeps its UVs. Per layer, every
    // listed triangle the layer has is visited in list order; the first time a
    // layer corner of a moved, unpinned base vertex is met, its UV is found with
    // ClosestPointUVNearVertex from that triangle, and later meetings reuse it.
    // The UVs are written as (u, v, 0) once the layer's triangles are visited.
    static void UpdateUVsForMovedVertices(const std::vector<unsigned>& vMoved, const std::vector<unsigned>& vTriangles,
                                          const BitSet& pinned, const VFTriangleMesh& mesh,
                                          const std::vector<Wm4::Vector3f>& vNewPositions,
                                          const MeshDisplacement* pDisplace,
                                          const std::vector<UVLayerMesh*>& vLayers);

    // Disconnects the listed triangles from the rest of the mesh: every vertex
    // they share with other triangles gets a copy (position, normal, auxiliary
    // values, colour) that the listed triangles use instead. False when the
    // mesh refused to rewire a triangle.
    static bool SeparateTriangles(VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles);

    // Copies source triangle vTriangles[i] into target at id vTargetIDs[i],
    // with copies of its vertices appended to target. pVertexMap (a local map
    // when null) is initialised for the two vertex id ranges and receives
    // source -> target vertex ids. With bKeepGroups each inserted triangle takes
    // its source group (target's next group id is raised above it). False when
    // the lists differ in length, no vertex was copied, or no triangle could be
    // inserted (the vertex copies then stay in target).
    static bool CopyTrianglesToMesh(const VFTriangleMesh& source, VFTriangleMesh& target,
                                    const std::vector<unsigned>& vTriangles, const std::vector<unsigned>& vTargetIDs,
                                    IDMap* pVertexMap, bool bKeepGroups);

    // Appends a full copy of every listed source vertex to target. vNewIDs
    // runs parallel to vVertices (replaced): the copy's id, or InvalidID for a
    // listed id that is not a source vertex. True when at least one was copied.
    static bool AppendVertexCopies(const VFTriangleMesh& source, VFTriangleMesh& target,
                                   const std::vector<unsigned>& vVertices, std::vector<unsigned>& vNewIDs);

    // The distinct face groups of the listed triangles, ascending (replaces vGroups).
    static void GetTriangleGroups(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                                  std::vector<unsigned>& vGroups);

    // sqrt(area in B / area in A) summed over the listed triangles that both
    // meshes have; 1 when either sum is 0 or not finite.
    static float GetAreaScale(const VFTriangleMesh& meshA, const VFTriangleMesh& meshB,
                              const std::set<unsigned>& triangles);

    // Mean layer edge length over mean base edge length along a closed loop of
    // base vertices (one sample per layer triangle on each loop edge); 1 when
    // the loop yields no sample or no base length.
    static float GetLoopUVScale(const VFTriangleMesh& mesh, const UVLayerMesh& layer,
                                const std::vector<unsigned>& vLoop);

    // Scales the whole layer uniformly so that the larger of its x and y
    // extents is 1 and moves it so that its bounds' centre is (0.5, 0.5, 0).
    // False (layer untouched) when it has no extent or a non-finite one.
    static bool NormalizeToUnitSquare(UVLayerMesh& layer);

    // Fills the layer from a free-boundary conformal map of the whole mesh
    // (boundary mode 3). Mode 1 writes the UVs into the vertices' own UV pairs
    // and builds the layer from them; other modes leave the mesh alone and build
    // the layer from the computed per-vertex UVs. Every triangle goes into
    // group nGroup. False (layer and mesh untouched) when the map fails.
    static bool ComputeLayerUVs(UVLayerMesh& layer, VFTriangleMesh& mesh, int nGroup, int nMode);
};

}  // namespace xgm
