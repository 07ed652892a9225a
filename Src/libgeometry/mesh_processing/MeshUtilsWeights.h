#pragma once
// Per-vertex differential quantities and one-ring averages: mean curvature and
// its normal vector, the mixed Voronoi area, mean-value and uniform neighbour
// weights, the weighted Laplacian, neighbour centroids (some also over the
// displaced positions of a MeshDisplacement) and neighbour-normal averages.
//
// Neighbours of a vertex are the other ends of its edges in edge-list order.
// Curvature is computed in double precision; centroids and weights accumulate
// in float. Some centroids return the FLT_MAX vector (every component FLT_MAX)
// when no neighbour qualifies. Everything here only reads the mesh, except
// SetNormalsToNeighbourAverage.
//
// A displaced position is the position in the displacement's record of the
// vertex when that record is current, otherwise the mesh's own position.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {
class MeshDisplacement;
class VFTriangleMesh;
}  // namespace xgm

namespace MeshUtils {

// ---- Curvature and area ------------------------------------------------------------

// Half the length of the mean curvature normal K / (2 A dScale). With bSigned
// it is negative when the vertex normal does not point to K's side. Infinite
// when the area term is 0.
double GetMeanCurvature(const xgm::VFTriangleMesh& mesh, unsigned vID, bool bSigned, double dScale);
// K / (2 A): every component +infinity when the mixed area A is 0.
Wm4::Vector3f GetMeanCurvatureNormal(const xgm::VFTriangleMesh& mesh, unsigned vID);
// The vertex's mixed Voronoi area: the Voronoi part of each non-obtuse
// triangle, and half (obtuse at the vertex) or a quarter (obtuse elsewhere) of
// each obtuse one.
double GetMixedVoronoiArea(const xgm::VFTriangleMesh& mesh, unsigned vID);

// ---- Weights -------------------------------------------------------------------------

// Mean-value weights, tan(a/2) summed over the corners at vID beside each edge
// and divided by the edge length; a neighbour within 1e-5 of the vertex gets 0.
// When the weights sum to less than 1e-4 (or there are no neighbours) every
// weight becomes 1 (1/n when normalising).
void GetMeanValueWeights(const xgm::VFTriangleMesh& mesh, unsigned vID, const std::vector<unsigned>& vNeighbours,
                         std::vector<float>& vWeights, bool bNormalise);
// Every weight 1, or 1/n when normalising.
void GetUniformWeights(const xgm::VFTriangleMesh& mesh, unsigned vID, const std::vector<unsigned>& vNeighbours,
                       std::vector<float>& vWeights, bool bNormalise);
// Sum of w_i (p_i - p) over the caller's neighbours and weights.
Wm4::Vector3f GetWeightedLaplacian(const xgm::VFTriangleMesh& mesh, unsigned vID,
                                   const std::vector<unsigned>& vNeighbours, const std::vector<float>& vWeights);

// ---- Centroids -------------------------------------------------------------------------

// Mean of the neighbours' positions; the FLT_MAX vector without neighbours.
Wm4::Vector3f GetOneRingCentroid(const xgm::VFTriangleMesh& mesh, unsigned vID);
Wm4::Vector3f GetOneRingCentroid(const xgm::MeshDisplacement& displace, unsigned vID);
// Sum of w_i p_i with normalised cotangent weights; zero without neighbours.
Wm4::Vector3f GetCotangentCentroid(const xgm::VFTriangleMesh& mesh, unsigned vID);
// Sum of w_i p_i with normalised mean-value weights; zero without neighbours.
// The displacement form takes the weights from the mesh positions and sums
// the displaced positions.
Wm4::Vector3f GetMeanValueCentroid(const xgm::VFTriangleMesh& mesh, unsigned vID);
Wm4::Vector3f GetMeanValueCentroid(const xgm::MeshDisplacement& displace, unsigned vID);
// Mean of the neighbours on the boundary (with bFlagTest: the neighbours
// carrying vertex flag bit 1 instead). Without one: the vertex's own position
// (mesh form) or the FLT_MAX vector (displacement form).
Wm4::Vector3f GetBoundaryNeighbourCentroid(const xgm::VFTriangleMesh& mesh, unsigned vID, bool bFlagTest);
Wm4::Vector3f GetBoundaryNeighbourCentroid(const xgm::MeshDisplacement& displace, unsigned vID, bool bFlagTest);
// Mean of the other ends of the vertex's face-group boundary edges; the
// vertex's own position without one.
Wm4::Vector3f GetGroupBoundaryNeighbourCentroid(const xgm::VFTriangleMesh& mesh, unsigned vID);

// ---- Normals ---------------------------------------------------------------------------

// Unit vector along the sum of the neighbours' normals; zero when that sum is
// 1e-6 long or shorter (also without neighbours).
Wm4::Vector3f GetAverageNeighbourNormal(const xgm::VFTriangleMesh& mesh, unsigned vID);
// fAlpha n(vID) + (1 - fAlpha) GetAverageNeighbourNormal, not renormalised.
Wm4::Vector3f GetBlendedNormal(const xgm::VFTriangleMesh& mesh, unsigned vID, float fAlpha);
// Every live vertex in ascending id order gets its average neighbour normal;
// later vertices already see the new normals of earlier ones.
void SetNormalsToNeighbourAverage(xgm::VFTriangleMesh& mesh);

}  // namespace MeshUtils
