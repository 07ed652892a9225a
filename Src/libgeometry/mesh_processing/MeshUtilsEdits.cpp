/*
 * Applies bulk edits to a VFTriangleMesh by walking its live elements, or a caller's id list, and
 * writing each result back through the mesh's own setters. Edits that write only positions,
 * normals, UVs or groups run straight over the mesh iterators, since they add and remove nothing.
 * Edits that free or rewire triangles first copy the ids they will visit. Removal sends each
 * triangle through one helper, which keeps the order tracker, mesh, removed-vertex set. Normal
 * smoothing likewise goes through one template, which separates reading from writing. The only
 * state that outlives a call is the colour palette of GetFaceGroupColor.
 */
#include "mesh_processing/MeshUtilsEdits.h"

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "geometry/XForm3.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsPalette.h"
#include "mesh_processing/MeshUtilsWeights.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

// Serves both as the number of colours requested and as the modulus of the lookup in
// GetFaceGroupColor; the two must stay equal for the index to stay in range.
constexpr int FaceGroupPaletteSize = 53;

// The tracker hears of the triangle first, so that it can save it before it goes.
void RemoveOneTriangle(VFTriangleMesh& mesh, unsigned tID, std::set<unsigned>& removedVertices,
                       xgm::MeshChangeTracker* pTracker)
{
    // The corner ids are copied out before the removal, because the triangle can no longer be
    // asked for them afterwards.
    unsigned nV[3];
    mesh.GetTriangle(tID, nV);
    if (pTracker != nullptr) {
        pTracker->MarkTriangleModified(tID);
    }
    mesh.RemoveTriangle(tID);
    removedVertices.insert(nV, nV + 3);
}

// Works per component, so the axes scale independently: with p = 3, o = 1 and s = 2 the result is
// 1 + 2 * 2 = 5. A factor of 0 flattens that axis onto o, and a negative one mirrors about it.
Wm4::Vector3f ScaledAbout(const Wm4::Vector3f& p, const Wm4::Vector3f& s, const Wm4::Vector3f& o)
{
    return Wm4::Vector3f(o.X() + (p.X() - o.X()) * s.X(), o.Y() + (p.Y() - o.Y()) * s.Y(),
                         o.Z() + (p.Z() - o.Z()) * s.Z());
}

// Two passes over the same range, matched by position k and not by vertex id. Writing inside the
// first pass would let later blends pick up normals that were already smoothed. A vertex listed
// twice gets two equal entries, since both are blended from the old normals.
template <class IdRange>
void SmoothListedNormals(VFTriangleMesh& mesh, const IdRange& ids, std::vector<Wm4::Vector3f>* pNormals, float fAlpha)
{
    std::vector<Wm4::Vector3f> vLocal;
    std::vector<Wm4::Vector3f>& vNormals = (pNormals != nullptr) ? *pNormals : vLocal;
    // Sizes the caller's vector to the list, so whatever it held before is dropped or overwritten.
    vNormals.resize(ids.size());
    size_t k = 0;
    for (unsigned vID : ids) {
        vNormals[k++] = MeshUtils::GetBlendedNormal(mesh, vID, fAlpha);
    }
    k = 0;
    for (unsigned vID : ids) {
        mesh.SetNormal(vID, vNormals[k++]);
    }
}

}  // namespace

namespace MeshUtils {

void RemoveTriangles(VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                     std::set<unsigned>& removedVertices, bool bKeepListed, xgm::MeshChangeTracker* pTracker)
{
    if (bKeepListed) {
        // Keeping needs a membership test for each live triangle, so the list becomes a set and
        // the other overload does the work. Duplicates in the list vanish here.
        RemoveTriangles(mesh, std::set<unsigned>(vTriangles.begin(), vTriangles.end()), removedVertices, true,
                        pTracker);
        return;
    }
    for (unsigned tID : vTriangles) {
        // Tested right before each removal, so an id that appears twice is removed once and
        // skipped the second time.
        if (mesh.IsTriangle(tID)) {
            RemoveOneTriangle(mesh, tID, removedVertices, pTracker);
        }
    }
}

void RemoveTriangles(VFTriangleMesh& mesh, const std::set<unsigned>& triangles, std::set<unsigned>& removedVertices,
                     bool bKeepListed, xgm::MeshChangeTracker* pTracker)
{
    if (!bKeepListed) {
        for (unsigned tID : triangles) {
            if (mesh.IsTriangle(tID)) {
                RemoveOneTriangle(mesh, tID, removedVertices, pTracker);
            }
        }
        return;
    }
    // Collect first: removing while walking the slot table would free the slot
    // the walk stands on.
    std::vector<unsigned> vGoing;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (triangles.count(*it) == 0) {
            vGoing.push_back(*it);
        }
    }
    // No liveness test is needed: the ids came from the live walk, each occurs once, and removing
    // one triangle takes only its orphaned edges and vertices along, not other triangles.
    for (unsigned tID : vGoing) {
        RemoveOneTriangle(mesh, tID, removedVertices, pTracker);
    }
}

void Scale(VFTriangleMesh& mesh, const Wm4::Vector3f& vScale, const Wm4::Vector3f& vOrigin)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, ScaledAbout(mesh.GetVertexRef(*it), vScale, vOrigin));
    }
}

// The factor is applied once per list entry, so a vertex listed twice is scaled twice: with s = 2
// about 0, a coordinate of 1 ends at 4. List each vertex once for a single scaling.
void Scale(VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, const Wm4::Vector3f& vScale,
           const Wm4::Vector3f& vOrigin)
{
    for (unsigned vID : vVertices) {
        mesh.SetVertex(vID, ScaledAbout(mesh.GetVertexRef(vID), vScale, vOrigin));
    }
}

void ScaleToLoopLength(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, float fLength)
{
    // The whole mesh is scaled, not just the loop. A loop of length 4 with fLength 10 gives a
    // factor of 2.5. The loop must have a non-zero length, because it is the divisor.
    const float fScale = fLength / GetLoopLength(mesh, vLoop);
    Scale(mesh, Wm4::Vector3f(fScale, fScale, fScale), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
}

void Translate(VFTriangleMesh& mesh, const Wm4::Vector3f& vOffset)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, mesh.GetVertexRef(*it) + vOffset);
    }
}

// As with the list form of Scale, each entry counts: a vertex listed twice moves by twice the
// offset.
void Translate(VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, const Wm4::Vector3f& vOffset)
{
    for (unsigned vID : vVertices) {
        mesh.SetVertex(vID, mesh.GetVertexRef(vID) + vOffset);
    }
}

void Transform(VFTriangleMesh& mesh, const xgm::XForm3<double>& transform)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // The arithmetic runs in double, and values are rounded to float only for storing. The
        // normal is normalised after that rounding, so the stored vector is the one brought to
        // unit length.
        Wm4::Vector3d p, n;
        mesh.GetVertex(*it, p, &n);
        p = transform.TransformPoint(p);
        n = transform.TransformNormal(n);
        Wm4::Vector3f vPosition = xgm::ToFloat(p);
        Wm4::Vector3f vNormal = xgm::ToFloat(n);
        vNormal.Normalize();
        mesh.SetVertex(*it, vPosition, &vNormal);
    }
}

void RotateAboutPoint(VFTriangleMesh& mesh, const Wm4::Matrix3f& M, const Wm4::Vector3f& vCenter)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p, n;
        mesh.GetVertex(*it, p, &n);
        // Rotating the offset from vCenter and adding vCenter back leaves a vertex at the centre
        // where it is. The normal is a direction, so it takes M alone; its length is kept only if
        // M is a pure rotation or reflection.
        const Wm4::Vector3f vPosition = M * (p - vCenter) + vCenter;
        const Wm4::Vector3f vNormal = M * n;
        mesh.SetVertex(*it, vPosition, &vNormal);
    }
}

void FlattenToUV(VFTriangleMesh& mesh, const Wm4::Vector3f& vNormal, const int nAxes[2],
                 std::vector<Wm4::Vector3f>* pOldPositions, std::vector<Wm4::Vector3f>* pOldNormals, bool bUseAux)
{
    // Checked before anything is resized or written, because these values index the components of
    // vFlat below. With axes {0, 2}, for example, a UV of (0.25, 0.5) lands at (0.25, 0, 0.5).
    const bool bAxesValid = nAxes[0] >= 0 && nAxes[0] < 3 && nAxes[1] >= 0 && nAxes[1] < 3;
    lgASSERT(bAxesValid);
    if (!bAxesValid) {
        return;
    }
    if (pOldPositions != nullptr) {
        // Sized by the highest id range rather than the vertex count, so that a vertex id can
        // index directly even when ids have gaps. Slots of ids that are not live are not filled in
        // by the loop.
        pOldPositions->resize(mesh.GetMaxVertexID());
    }
    if (pOldNormals != nullptr) {
        pOldNormals->resize(mesh.GetMaxVertexID());
    }
    const bool bHaveUVSet = mesh.HasUVSet(0);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        Wm4::Vector3f p, n;
        // Position and normal are read before SetVertex overwrites both, which is what makes the
        // saved copies usable for restoring the mesh.
        mesh.GetVertex(vID, p, &n);
        if (pOldPositions != nullptr) {
            (*pOldPositions)[vID] = p;
        }
        if (pOldNormals != nullptr) {
            (*pOldNormals)[vID] = n;
        }
        Wm4::Vector2f uv(-1.0f, -1.0f);
        if (bUseAux) {
            uv = mesh.GetVertexAux(vID);
        } else if (bHaveUVSet && !mesh.GetUV(vID, 0, uv)) {
            // Sets the pair again after a failed lookup, so the fallback does not depend on what
            // GetUV left in uv.
            uv = Wm4::Vector2f(-1.0f, -1.0f);
        }
        Wm4::Vector3f vFlat(0.0f, 0.0f, 0.0f);
        vFlat[nAxes[0]] = uv.X();
        vFlat[nAxes[1]] = uv.Y();
        mesh.SetVertex(vID, vFlat, &vNormal);
    }
}

void ScaleUVs(VFTriangleMesh& mesh, unsigned nUVSet, const Wm4::Vector2f& vScale, const Wm4::Vector2f& vOrigin)
{
    if (!mesh.HasUVSet(nUVSet)) {
        return;
    }
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector2f uv;
        // A vertex without a UV in this set is skipped, so scaling does not give it one.
        if (mesh.GetUV(*it, nUVSet, uv)) {
            const Wm4::Vector2f vScaled(vOrigin.X() + (uv.X() - vOrigin.X()) * vScale.X(),
                                        vOrigin.Y() + (uv.Y() - vOrigin.Y()) * vScale.Y());
            mesh.SetUV(*it, nUVSet, vScaled);
        }
    }
}

void SetAllTriangleGroups(VFTriangleMesh& mesh, unsigned nGroupID)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        mesh.SetTriangleGroup(*it, nGroupID);
    }
}

void OffsetTriangleGroups(VFTriangleMesh& mesh, int nDelta)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // Unsigned addition wraps, which makes a negative delta subtract: group 5 with nDelta -2
        // becomes 3. An offset that would go below zero wraps to a very large id instead.
        mesh.SetTriangleGroup(*it, mesh.GetTriangleGroup(*it) + static_cast<unsigned>(nDelta));
    }
}

void SmoothVertexNormals(VFTriangleMesh& mesh, const std::set<unsigned>& vertices, std::vector<Wm4::Vector3f>* pNormals,
                         float fAlpha)
{
    SmoothListedNormals(mesh, vertices, pNormals, fAlpha);
}

void SmoothVertexNormals(VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         std::vector<Wm4::Vector3f>* pNormals, float fAlpha)
{
    SmoothListedNormals(mesh, vVertices, pNormals, fAlpha);
}

void FlipAllTriangles(VFTriangleMesh& mesh)
{
    // The ids are listed before any rewiring, so the walk does not depend on what SetTriangle does
    // to the triangle table. Vertex normals are not written here and keep their direction.
    std::vector<unsigned> vTris;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vTris.push_back(*it);
    }
    for (unsigned tID : vTris) {
        unsigned nV[3];
        mesh.GetTriangle(tID, nV);
        // The extra references keep the corners alive while the triangle is
        // unhooked from them inside SetTriangle.
        for (unsigned vID : nV) {
            mesh.IncrementVertexRefCount(vID);
        }
        // Swapping two corners is enough to reverse the winding; the third keeps its place.
        mesh.SetTriangle(tID, nV[1], nV[0], nV[2]);
        // Gives back exactly the references taken above. Leaving this out would keep each corner's
        // count one too high after every flip.
        for (unsigned vID : nV) {
            mesh.DecrementVertexRefCount(vID);
        }
    }
}

Wm4::Vector4f GetFaceGroupColor(unsigned nGroupID)
{
    static const std::vector<Wm4::Vector4f> s_vPalette = [] {
        std::vector<Wm4::Vector4f> vColors;
        GenerateColorPalette(vColors, FaceGroupPaletteSize);
        return vColors;
    }();
    // Both special ids are handled before the modulo, which would otherwise map them to ordinary
    // palette entries.
    if (nGroupID == IMesh::InvalidID) {
        return Wm4::Vector4f(1.0f, 0.7f, 0.7f, 1.0f);
    }
    if (nGroupID == 0) {
        return Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Groups whose ids differ by a multiple of 53 share a colour: 7 and 60 both use entry 7. Group
    // 53 uses entry 0, whereas group 0 itself is white.
    return s_vPalette[nGroupID % FaceGroupPaletteSize];
}

}  // namespace MeshUtils
