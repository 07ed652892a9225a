#pragma once
// One simple operation over every vertex of a mesh, or over every entry of a
// vertex or point list, run as a block job with one block per vertex or entry:
// moving vertices onto a spatial index, nearest points of vertex and point
// lists, vertex normals, and vertex colours taken from another mesh.
//
// Each function takes an optional job manager (usually the tool manager's
// worker pool); with none, the job runs on the calling thread. A block writes
// only its own vertex record or output entry, so no locks are taken. The
// caller must not change the mesh's topology during a call.
//
// The search structure of a target is made ready on the calling thread before
// any block runs (IMeshSpatialDS::GetBounds, ISpatialTargetQuery::Prepare, a
// rebuild of an octree without root), so no block ever builds it lazily.
//
// A query that finds no nearest point leaves its vertex or output entry as it
// was; a target vertex without a nearest source point keeps its colour.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {
class GSurface;
class IMeshOctree;
class IMeshSpatialDS;
class IParallelJobManager;
class ISpatialTargetQuery;
class VFTriangleMesh;
}  // namespace xgm

namespace ParallelUtils {

// Moves every live vertex to its nearest point on the target. Normals are not
// touched (EstimateNormals recomputes them).
void ProjectVertices(xgm::VFTriangleMesh* pMesh, xgm::IMeshSpatialDS* pTarget, xgm::IParallelJobManager* pManager);

// ProjectVertices onto an octree, each search bounded by the distance to the
// triangle the vertex was moved onto the last time: vLastTriangles[v] names it
// (InvalidID, or an id the octree's mesh does not hold: none). Any triangle
// bounds the nearest distance from above, and a search within a bound beyond
// it finds the very point and triangle the unbounded one finds, so the
// vertices land exactly where ProjectVertices puts them. The list is grown to
// the mesh's vertex id bound and each vertex's entry set to the triangle it
// was moved onto (left as it was when none is found).
void ProjectVertices(xgm::VFTriangleMesh* pMesh, xgm::IMeshOctree* pOctree, xgm::IParallelJobManager* pManager,
                     std::vector<unsigned>& vLastTriangles);

// vPositions[i] = nearest target point of vertex vVertices[i] (every id is
// used as given; an id beyond the mesh's id bound leaves its entry as it was).
// vPositions is grown to the id count when shorter; a longer list keeps its
// tail. The mesh is not changed.
bool ProjectVertexList(xgm::VFTriangleMesh* pMesh, const std::vector<unsigned>& vVertices,
                       xgm::IMeshSpatialDS* pTarget, xgm::IParallelJobManager* pManager,
                       std::vector<Wm4::Vector3f>& vPositions);

// out[i] = nearest target point of points[i]. The float forms never resize
// out: the caller gives it at least as many entries as there are points. The
// double forms grow it when shorter and query in single precision.
bool ProjectPoints(const std::vector<Wm4::Vector3f>& vPoints, xgm::IMeshSpatialDS* pTarget,
                   xgm::IParallelJobManager* pManager, std::vector<Wm4::Vector3f>& vOut);
bool ProjectPoints(const std::vector<Wm4::Vector3d>& vPoints, xgm::IMeshSpatialDS* pTarget,
                   xgm::IParallelJobManager* pManager, std::vector<Wm4::Vector3d>& vOut);
bool ProjectPointsToTarget(const std::vector<Wm4::Vector3f>& vPoints, xgm::ISpatialTargetQuery* pTarget,
                           xgm::IParallelJobManager* pManager, std::vector<Wm4::Vector3f>& vOut);
bool ProjectPointsToTarget(const std::vector<Wm4::Vector3d>& vPoints, xgm::ISpatialTargetQuery* pTarget,
                           xgm::IParallelJobManager* pManager, std::vector<Wm4::Vector3d>& vOut);

// Area-weighted normals of every live vertex, or of the listed vertices (ids
// beyond the mesh's id bound are skipped).
void EstimateNormals(xgm::VFTriangleMesh* pMesh, xgm::IParallelJobManager* pManager);
void EstimateNormals(xgm::VFTriangleMesh* pMesh, const std::vector<unsigned>& vVertices,
                     xgm::IParallelJobManager* pManager);

// Colours every live target vertex with the source's vertex colours mixed at
// its nearest source point, each channel clamped to [0, 1]. The octree (over
// the source) is built first when it has no root.
void SampleVertexColors(xgm::VFTriangleMesh* pTarget, xgm::VFTriangleMesh* pSource, xgm::IMeshOctree* pSourceOctree,
                        xgm::IParallelJobManager* pManager);

// The same with the texel of the source surface's material images under UV
// layer 0. A source without a UV layer or a material set is reported and
// nothing is coloured.
void SampleVertexColorsFromMaterials(xgm::VFTriangleMesh* pTarget, xgm::GSurface* pSource,
                                     xgm::IParallelJobManager* pManager);

}  // namespace ParallelUtils
