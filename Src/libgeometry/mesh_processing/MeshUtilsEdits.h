#pragma once
// Edits that touch many elements of a mesh at once: removing a set of
// triangles, affine changes of vertex positions, flattening a mesh into its UV
// layout, scaling UVs, assigning or offsetting face groups, smoothing and
// flipping, and the display colour of a face group.
//
// The position edits visit the live vertices in ascending id order and write
// with SetVertex. None of these operations reports errors; the list forms of
// Scale and Translate expect live vertex ids.

#include <set>
#include <vector>

#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class MeshChangeTracker;
class VFTriangleMesh;
template <class Real>
class XForm3;
}  // namespace xgm

namespace MeshUtils {

// ---- Removal -----------------------------------------------------------------------

// Removes the listed triangles (in list order; ids that are not live triangles
// are skipped) or, with bKeepListed, every live triangle that is not listed (in
// ascending id order). Removing a triangle also removes the edges and vertices
// left without triangles. The three vertex ids of every removed triangle go to
// removedVertices (not cleared), including vertices that no longer exist.
// A tracker is told of every triangle (MarkTriangleModified) before it goes.
void RemoveTriangles(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                     std::set<unsigned>& removedVertices, bool bKeepListed,
                     xgm::MeshChangeTracker* pTracker = nullptr);
void RemoveTriangles(xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                     std::set<unsigned>& removedVertices, bool bKeepListed,
                     xgm::MeshChangeTracker* pTracker = nullptr);

// ---- Positions and normals ---------------------------------------------------------

// p' = o + (p - o) * s per component; normals unchanged.
void Scale(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vScale, const Wm4::Vector3f& vOrigin);
void Scale(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, const Wm4::Vector3f& vScale,
           const Wm4::Vector3f& vOrigin);
// Uniform Scale about (0, 0, 0) by fLength / GetLoopLength(vLoop).
void ScaleToLoopLength(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, float fLength);
// p' = p + t; normals unchanged.
void Translate(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vOffset);
void Translate(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, const Wm4::Vector3f& vOffset);
// Positions through TransformPoint, normals through TransformNormal and then
// normalised in float (zero when 1e-6 long or shorter).
void Transform(xgm::VFTriangleMesh& mesh, const xgm::XForm3<double>& transform);
// p' = M (p - c) + c and n' = M n (not renormalised).
void RotateAboutPoint(xgm::VFTriangleMesh& mesh, const Wm4::Matrix3f& M, const Wm4::Vector3f& vCenter);

// Lays every vertex at its UV pair: component nAxes[0] = u, component
// nAxes[1] = v, the third 0, with vNormal as its normal. The UV pair is vAux
// with bUseAux, else the UV in set 0, else (-1, -1). The old positions and
// normals are saved at index = vertex id in the vectors given (resized to
// GetMaxVertexID()). Axes outside 0..2 are refused (reported, nothing changed).
void FlattenToUV(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vNormal, const int nAxes[2],
                 std::vector<Wm4::Vector3f>* pOldPositions, std::vector<Wm4::Vector3f>* pOldNormals, bool bUseAux);

// ---- UVs, groups, normals, colour -------------------------------------------------------

// When the set exists, every live vertex with a UV u in it gets o + (u - o) * s.
void ScaleUVs(xgm::VFTriangleMesh& mesh, unsigned nUVSet, const Wm4::Vector2f& vScale, const Wm4::Vector2f& vOrigin);
// Every live triangle goes into group nGroupID; the next free group id is
// raised above it.
void SetAllTriangleGroups(xgm::VFTriangleMesh& mesh, unsigned nGroupID);
// Every live triangle's group id moves by nDelta; the next free group id is
// raised above every new id.
void OffsetTriangleGroups(xgm::VFTriangleMesh& mesh, int nDelta);
// Entry k of the output (a temporary without one; resized to the number of
// listed vertices) becomes GetBlendedNormal(k-th vertex, fAlpha); only then are
// the normals written, so every blend sees the old normals.
void SmoothVertexNormals(xgm::VFTriangleMesh& mesh, const std::set<unsigned>& vertices,
                         std::vector<Wm4::Vector3f>* pNormals, float fAlpha);
void SmoothVertexNormals(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         std::vector<Wm4::Vector3f>* pNormals, float fAlpha);
// Rewires every live triangle (a, b, c) to (b, a, c), reversing the winding.
void FlipAllTriangles(xgm::VFTriangleMesh& mesh);

// Display colour of a face group: light red (1, 0.7, 0.7, 1) for InvalidID,
// white for 0, otherwise entry id mod 53 of a palette built once, on first
// use (safe to call from several threads).
Wm4::Vector4f GetFaceGroupColor(unsigned nGroupID);

}  // namespace MeshUtils
