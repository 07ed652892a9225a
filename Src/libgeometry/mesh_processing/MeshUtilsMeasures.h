#pragma once
// Read-only measurements of a mesh: edge-length statistics, loop lengths,
// surface and UV areas, bounds of vertex and triangle subsets, closedness, and
// the volume, centre of mass and inertia tensor of a closed surface.
//
// Edge-length statistics come out as minimum, maximum, average. The minimum
// starts at FLT_MAX and the maximum at 0, except in the whole-mesh form, whose
// maximum starts at FLT_MIN (the smallest positive normal float). The triangle
// forms count an edge once per triangle that uses it, so interior edges weigh
// twice as much as boundary edges. With nothing measured the average is 0/0
// (not a number) and the minimum and maximum keep their start values.
//
// Ids that are not live are skipped by every form that takes a list.

#include <set>
#include <vector>

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class BitSet;
class VFTriangleMesh;
template <class Real>
class XForm3;
}  // namespace xgm

namespace MeshUtils {

// ---- Edge lengths ----------------------------------------------------------------

// The three edges of every triangle; average = sum of (length / 3) in float over
// the triangles' edges, divided by the number of triangles.
void GetEdgeLengthStatistics(const xgm::VFTriangleMesh& mesh, float& fMin, float& fMax, float& fAverage);
// The three edges of every listed triangle; the average is accumulated in double
// and divided by the number of triangles measured.
void GetEdgeLengthStatistics(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles, float& fMin,
                             float& fMax, float& fAverage);
void GetEdgeLengthStatistics(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, float& fMin,
                             float& fMax, float& fAverage);
// Every edge whose two ends are both in the vertex set (bit vID set; ids beyond
// the bit set are not in it); each counted once.
void GetEdgeLengthStatistics(const xgm::VFTriangleMesh& mesh, const xgm::BitSet& vertices, float& fMin, float& fMax,
                             float& fAverage);
// Every boundary edge, each once.
void GetBoundaryEdgeLengthStatistics(const xgm::VFTriangleMesh& mesh, float& fMin, float& fMax, float& fAverage);
// The mesh edges between consecutive loop vertices, closing edge included;
// pairs that are not joined by an edge are skipped.
void GetLoopEdgeLengthStatistics(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, float& fMin,
                                 float& fMax, float& fAverage);
// The same along an open path (no closing edge).
void GetPathEdgeLengthStatistics(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vPath, float& fMin,
                                 float& fMax, float& fAverage);

// ---- Lengths and areas -------------------------------------------------------------

// Sum of the distances between consecutive loop vertices, closing edge
// included; 0 for fewer than two vertices.
float GetLoopLength(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop);
// The same between the vertices' UVs in set nUVSet; -1 when a loop vertex has
// no UV there (or the set does not exist).
float GetUVLoopLength(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, unsigned nUVSet);

// Sum of the areas of all triangles, or of the listed ones.
double ComputeArea(const xgm::VFTriangleMesh& mesh);
double ComputeArea(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles);
// Sum of the 2-D areas spanned by the triangles' corner vAux pairs.
double ComputeUVArea(const xgm::VFTriangleMesh& mesh);
// Sum of the 2-D areas of the triangles whose three UVs exist in set nUVSet;
// 0 when the set does not exist.
double ComputeUVArea(const xgm::VFTriangleMesh& mesh, unsigned nUVSet);

// ---- Bounds ------------------------------------------------------------------------
// The 3-D forms reset the box to empty (minima FLT_MAX, maxima -FLT_MAX) first.

void GetTrianglesBounds(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                        Wm4::AxisAlignedBox3f& box);
void GetTrianglesBounds(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                        Wm4::AxisAlignedBox3f& box);
void GetVerticesBounds(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                       Wm4::AxisAlignedBox3f& box);
void GetVerticesBounds(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& vertices,
                       Wm4::AxisAlignedBox3f& box);
// Box of every vertex position mapped through the transform.
void GetTransformedBounds(const xgm::VFTriangleMesh& mesh, const xgm::XForm3<float>& transform,
                          Wm4::AxisAlignedBox3f& box);
// Box of the boundary vertices; the box is left untouched when there are none.
void GetBoundaryBounds(const xgm::VFTriangleMesh& mesh, Wm4::AxisAlignedBox3f& box);
// Box of the UVs (set nUVSet) of the boundary vertices that have one; left
// untouched when there are none.
void GetBoundaryUVBounds(const xgm::VFTriangleMesh& mesh, unsigned nUVSet, Wm4::AxisAlignedBox2f& box);

// ---- Closedness and mass properties --------------------------------------------------

// True when no edge is a boundary edge (an empty mesh is closed).
bool IsClosed(const xgm::VFTriangleMesh& mesh);

// Volume, centre of mass and inertia tensor about the centre of mass (row-major,
// symmetric) of the solid bounded by the mesh, each vertex position first mapped
// through the transform; integrated over the surface triangle by triangle in
// double precision. The volume is signed: an outward-wound closed mesh gives a
// positive one. A zero volume gives non-finite centre and inertia values.
void ComputeMassProperties(const xgm::VFTriangleMesh& mesh, const xgm::XForm3<double>& transform, double& dVolume,
                           Wm4::Vector3d& vCenter, Wm4::Matrix3d& mInertia);

}  // namespace MeshUtils
