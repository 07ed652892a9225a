#pragma once
// Vertex normals, Gaussian curvature and cotangent weights.
//
// A vertex normal is estimated from the triangles around the vertex, summed in
// double precision and returned in float. Weighting modes: 0 counts every
// triangle's unit normal once, 1 weights it by the triangle's area. The
// mesh-position estimate adds nothing for any other mode (zero normal); the
// displacement estimate treats other modes as 0. Degenerate triangles add the
// zero vector, and a vertex whose triangles cancel out (or that has none) gets
// the zero normal.
//
// Normal arrays: the whole-mesh update indexes the array by vertex id (it must
// hold GetMaxVertexID() entries); the list and set updates fill it densely, one
// entry per processed vertex in processing order (skipped boundary vertices
// take no entry). Without an array the normals are written into the mesh, or
// handed to the displacement in the displacement forms.

#include <set>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {
class IMesh;
class MeshDisplacement;
class VFTriangleMesh;
}  // namespace xgm

namespace MeshUtils {

// Normal of vertex vID from the mesh positions, its triangles visited in the
// order of its triangle list.
Wm4::Vector3f EstimateNormal(const xgm::VFTriangleMesh& mesh, unsigned vID, int nMode);

// The same from the displaced positions of the displacement's vertices. mesh
// must be the displacement's mesh; otherwise the mismatch is reported and the
// displacement's mesh is used.
Wm4::Vector3f EstimateNormal(const xgm::VFTriangleMesh& mesh, const xgm::MeshDisplacement& displace, unsigned vID,
                             int nMode);

// Every live vertex in ascending id order; boundary vertices are left alone
// when bSkipBoundary is set.
void EstimateNormals(xgm::VFTriangleMesh& mesh, int nMode, bool bSkipBoundary, Wm4::Vector3f* pNormals = nullptr);

// The listed vertices, in list order (set: ascending).
void EstimateNormals(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, int nMode, bool bSkipBoundary,
                     Wm4::Vector3f* pNormals = nullptr);
void EstimateNormals(xgm::VFTriangleMesh& mesh, const std::set<unsigned>& vertices, int nMode, bool bSkipBoundary,
                     Wm4::Vector3f* pNormals = nullptr);

// The listed vertices of the displacement's mesh, from displaced positions.
// Without an array each normal is stored in the vertex's displacement record
// (MeshDisplacement::SetVertexNormal, which makes a stale record current first).
void EstimateNormals(xgm::MeshDisplacement& displace, const std::vector<unsigned>& vVertices, int nMode,
                     bool bSkipBoundary, Wm4::Vector3f* pNormals = nullptr);
void EstimateNormals(xgm::MeshDisplacement& displace, const std::set<unsigned>& vertices, int nMode,
                     bool bSkipBoundary, Wm4::Vector3f* pNormals = nullptr);

// Unit normal of a triangle from its unit edge vectors p1 - p0 and p2 - p0
// (float; zero for a degenerate triangle).
Wm4::Vector3f GetTriNormal(const xgm::IMesh& mesh, unsigned tID);

// The corner normals blended with the barycentric coordinates of vPoint,
// normalised (zero when shorter than 1e-6).
Wm4::Vector3f GetInterpolatedNormal(const xgm::IMesh& mesh, unsigned tID, const Wm4::Vector3f& vPoint);

// Angle deficit 2 pi - (sum of the corner angles at the vertex). With bArea it
// is divided by dScale^2 times a third of the area of the vertex's triangles;
// callers then pass a vertex with triangles and a positive scale.
double GetGaussianCurvature(const xgm::VFTriangleMesh& mesh, unsigned vID, bool bArea, double dScale);

// One weight per listed neighbour: half the sum of the cotangents of the
// corners opposite the edge vID-neighbour (one corner on a boundary edge;
// non-finite cotangents count as 0). With bNormalise the weights are divided
// by their sum. Neighbours must be joined to vID by an edge; one that is not
// gets weight 0.
void GetCotangentWeights(const xgm::VFTriangleMesh& mesh, unsigned vID, const std::vector<unsigned>& vNeighbours,
                         std::vector<float>& vWeights, bool bNormalise);

}  // namespace MeshUtils
