/*
 * Gives a four-component value at a point in space by finding the nearest point on a triangle mesh
 * and deriving the value from the triangle there. Evaluate runs the shared part: it queries the
 * octree, reads the triangle's corners, turns the nearest point into barycentric weights and hands
 * these to the virtual EvaluateAtTriangle. The overrides differ in where the corner values come
 * from: a vertex function on the same mesh, one on a second mesh with matching triangle ids, or a
 * material image looked up through a UV mesh. Code that already knows the triangle and weights can
 * call EvaluateAtTriangle directly and skip the search. The setters only store pointers, so what
 * they point to must outlive the evaluations.
 */
#include "mesh_processing/MeshSurfaceFunction.h"

#include <cmath>
#include <memory>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "image/Image.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

// (b0 V0 + b1 V1) + b2 V2, component by component.
Wm4::Vector4f MixVertexValues(const IVertexFunction4<float>& function, const unsigned pVerts[3],
                              const Wm4::Vector3f& vBary)
{
    const Wm4::Vector4f v0 = function.EvaluateAt(pVerts[0]);
    const Wm4::Vector4f v1 = function.EvaluateAt(pVerts[1]);
    const Wm4::Vector4f v2 = function.EvaluateAt(pVerts[2]);
    Wm4::Vector4f vResult;
    for (int k = 0; k < 4; ++k) {
        // The weights are used as given, not normalised. With weights (0.5, 0.25, 0.25) and corner
        // values 4, 8, 0 the result is (2 + 2) + 0 = 4. Regrouping the sum can change the last
        // bits of the result.
        vResult[k] = (vBary[0] * v0[k] + vBary[1] * v1[k]) + vBary[2] * v2[k];
    }
    return vResult;
}

// Texel index of coordinate t in [0, n - 1]: trunc(n t) limited at both ends
// (a negative or not-a-number coordinate gives 0).
uint32_t TexelIndex(float t, uint32_t n)
{
    const float f = static_cast<float>(n) * t;
    // Written as a negated test so that not-a-number, which fails every ordered comparison, also
    // lands here; converting it or a negative value to an unsigned integer would be undefined.
    if (!(f >= 1.0f)) {
        return 0;
    }
    // With n = 4, t = 0.6 gives 2.4 and texel 2, while t = 1 gives 4, one past the end, and is
    // brought back to 3.
    if (f >= static_cast<float>(n)) {
        return n - 1;
    }
    return static_cast<uint32_t>(f);
}

}  // namespace

// ---- MeshSurfaceFunction ---------------------------------------------------------

MeshSurfaceFunction::MeshSurfaceFunction() : m_pMesh(nullptr), m_pOctree(nullptr) {}

MeshSurfaceFunction::~MeshSurfaceFunction() {}

void MeshSurfaceFunction::SetMesh(VFTriangleMesh* pMesh, IMeshOctree* pOctree)
{
    // The two are replaced together because Evaluate looks up the octree's triangle ids in this
    // mesh.
    m_pMesh = pMesh;
    m_pOctree = pOctree;
}

Wm4::Vector4f MeshSurfaceFunction::Evaluate(float x, float y, float z, float nx, float ny, float nz) const
{
    const Wm4::Vector3f vPoint(x, y, z), vNormal(nx, ny, nz);
    Wm4::Vector3f vNearest;
    unsigned tNearID = IMesh::InvalidID;
    // The null tests come first so that the query runs only with both pointers set; on success it
    // fills vNearest and tNearID.
    if (m_pMesh == nullptr || m_pOctree == nullptr || !m_pOctree->FindNearestPoint(vPoint, vNearest, tNearID)) {
        lgASSERT(false);
        return Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    unsigned pTriVerts[3];
    // The vertex ids and the positions below must come in the same corner order, since weight i
    // computed from the positions is later applied to vertex i.
    m_pMesh->GetTriangle(tNearID, pTriVerts);
    Wm4::Vector3f vTri[3];
    m_pMesh->GetTriVertices(tNearID, vTri);
    Wm4::Vector3f vBary;
    // The weights belong to the nearest point, not to the query point, which may lie off the
    // triangle's plane.
    BarycentricCoords(vTri[0], vTri[1], vTri[2], vNearest, vBary[0], vBary[1], vBary[2]);

    const Wm4::Vector4f vResult = EvaluateAtTriangle(vPoint, vNormal, vNearest, tNearID, pTriVerts, vBary);
    // Only the first component is tested. Weights that are not a number spread through a vertex
    // mix and show up here, but in the material lookup they end at texel 0 and give a finite
    // colour.
    if (!std::isfinite(vResult[0])) {
        DebugPrintf("vResult is %f %f %f %f - bary %f %f %f - pt %f %f %f\n", vResult[0], vResult[1], vResult[2],
                    vResult[3], vBary[0], vBary[1], vBary[2], x, y, z);
        lgASSERT(false);
    }
    return vResult;
}

Wm4::Vector4f MeshSurfaceFunction::EvaluateAtTriangle(const Wm4::Vector3f& /*vPoint*/,
                                                      const Wm4::Vector3f& /*vNormal*/,
                                                      const Wm4::Vector3f& /*vNearest*/, unsigned /*tNearID*/,
                                                      const unsigned* /*pTriVerts*/,
                                                      const Wm4::Vector3f& /*vBary*/) const
{
    // A constant, yet Evaluate reaches it only after a successful search, so a mesh and an octree
    // are still needed there.
    return Wm4::Vector4f(0.3f, 0.6f, 0.9f, 1.0f);
}

// ---- MeshVtxInterpSurfaceFunction ------------------------------------------------------

MeshVtxInterpSurfaceFunction::MeshVtxInterpSurfaceFunction() : m_pVertexFunction(nullptr), m_bOwnsFunction(false) {}

MeshVtxInterpSurfaceFunction::~MeshVtxInterpSurfaceFunction()
{
    // An owned function must come from new and have no other owner.
    if (m_bOwnsFunction && m_pVertexFunction != nullptr) {
        delete m_pVertexFunction;
    }
}

void MeshVtxInterpSurfaceFunction::SetVertexFunction(IVertexFunction4<float>* pFunction, bool bOwns)
{
    m_pVertexFunction = pFunction;
    m_bOwnsFunction = bOwns;
}

Wm4::Vector4f MeshVtxInterpSurfaceFunction::EvaluateAtTriangle(const Wm4::Vector3f& /*vPoint*/,
                                                               const Wm4::Vector3f& /*vNormal*/,
                                                               const Wm4::Vector3f& /*vNearest*/,
                                                               unsigned /*tNearID*/, const unsigned pTriVerts[3],
                                                               const Wm4::Vector3f& vBary) const
{
    if (m_pVertexFunction == nullptr) {
        lgASSERT(m_pVertexFunction != nullptr);
        return Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The ids are those of the searched mesh, so the vertex function must have values for its
    // vertices.
    return MixVertexValues(*m_pVertexFunction, pTriVerts, vBary);
}

// ---- MeshAltVtxInterpSurfaceFunction ----------------------------------------------------

MeshAltVtxInterpSurfaceFunction::MeshAltVtxInterpSurfaceFunction() : m_pAltMesh(nullptr), m_pVertexFunction(nullptr)
{
}

MeshAltVtxInterpSurfaceFunction::~MeshAltVtxInterpSurfaceFunction() {}

void MeshAltVtxInterpSurfaceFunction::SetAltMesh(VFTriangleMesh* pAltMesh, IVertexFunction4<float>* pFunction)
{
    m_pAltMesh = pAltMesh;
    m_pVertexFunction = pFunction;
}

Wm4::Vector4f MeshAltVtxInterpSurfaceFunction::EvaluateAtTriangle(const Wm4::Vector3f& /*vPoint*/,
                                                                  const Wm4::Vector3f& /*vNormal*/,
                                                                  const Wm4::Vector3f& /*vNearest*/, unsigned tNearID,
                                                                  const unsigned* /*pTriVerts*/,
                                                                  const Wm4::Vector3f& vBary) const
{
    if (m_pAltMesh == nullptr || m_pVertexFunction == nullptr) {
        lgASSERT(m_pAltMesh != nullptr && m_pVertexFunction != nullptr);
        return Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The id was found on the searched mesh, so it is checked here before the alternate mesh is
    // asked for its corners.
    if (!m_pAltMesh->IsTriangle(tNearID)) {
        lgASSERT(m_pAltMesh->IsTriangle(tNearID));
        return Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    unsigned pAltVerts[3];
    m_pAltMesh->GetTriangle(tNearID, pAltVerts);
    // Weights carry over by corner position: (0.2, 0.3, 0.5) on alternate corners 7, 9, 4 gives
    // 0.2 V(7) + 0.3 V(9) + 0.5 V(4). Both meshes must therefore list the corners of a triangle in
    // matching order.
    return MixVertexValues(*m_pVertexFunction, pAltVerts, vBary);
}

// ---- MeshMaterialSurfaceFunction ----------------------------------------------------

MeshMaterialSurfaceFunction::MeshMaterialSurfaceFunction()
    : m_pUVMesh(nullptr), m_pMaterials(nullptr), m_vDefault(1.0f, 1.0f, 1.0f, 1.0f)
{
}

MeshMaterialSurfaceFunction::~MeshMaterialSurfaceFunction() {}

void MeshMaterialSurfaceFunction::SetMaterials(UVLayerMesh* pUVMesh, MaterialSet* pMaterials)
{
    m_pUVMesh = pUVMesh;
    m_pMaterials = pMaterials;
}

Wm4::Vector4f MeshMaterialSurfaceFunction::EvaluateAtTriangle(const Wm4::Vector3f& /*vPoint*/,
                                                              const Wm4::Vector3f& /*vNormal*/,
                                                              const Wm4::Vector3f& /*vNearest*/, unsigned tNearID,
                                                              const unsigned* /*pTriVerts*/,
                                                              const Wm4::Vector3f& vBary) const
{
    // Missing inputs are an ordinary case here: they give the default value without an assert,
    // unlike in the vertex-based overrides.
    if (m_pUVMesh == nullptr || m_pMaterials == nullptr || !m_pUVMesh->IsTriangle(tNearID)) {
        return m_vDefault;
    }
    Wm4::Vector3f vUV[3];
    m_pUVMesh->GetTriVertices(tNearID, vUV);

    // Shared references keep the material and its image alive during the read.
    const int32_t nMaterialID = static_cast<int32_t>(m_pUVMesh->GetTriangleGroup(tNearID));
    const std::shared_ptr<Material> pMaterial = m_pMaterials->GetMaterial(nMaterialID);
    if (!pMaterial) {
        return m_vDefault;
    }
    const std::shared_ptr<Image> pImage = pMaterial->DiffuseMap();
    // An image with a zero dimension has no texel 0 for TexelIndex to fall back on, and one
    // without channels has no byte to read.
    if (!pImage || pImage->Width() == 0 || pImage->Height() == 0 || pImage->Channels() == 0) {
        return m_vDefault;
    }

    // The UV mesh stores u and v as the x and y of its vertex positions; the third coordinate is
    // not used.
    const float u = (vBary[0] * vUV[0][0] + vBary[1] * vUV[1][0]) + vBary[2] * vUV[2][0];
    const float v = (vBary[0] * vUV[0][1] + vBary[1] * vUV[1][1]) + vBary[2] * vUV[2][1];
    const uint32_t nColumn = TexelIndex(u, pImage->Width());
    const uint32_t nRow = TexelIndex(v, pImage->Height());

    // Only the pixel's own bytes are read, whatever its channel count.
    const unsigned char* pPixel = pImage->GetPixel(nColumn, nRow);
    // Two channels holding 255 and 51 give (1, 1, 1, 0.2). The default case reads four bytes, so
    // channels past the fourth are ignored.
    switch (pImage->Channels()) {
    case 1:
        return Wm4::Vector4f(pPixel[0] / 255.0f, pPixel[0] / 255.0f, pPixel[0] / 255.0f, 1.0f);
    case 2:
        return Wm4::Vector4f(pPixel[0] / 255.0f, pPixel[0] / 255.0f, pPixel[0] / 255.0f, pPixel[1] / 255.0f);
    case 3:
        return Wm4::Vector4f(pPixel[0] / 255.0f, pPixel[1] / 255.0f, pPixel[2] / 255.0f, 1.0f);
    default:
        return Wm4::Vector4f(pPixel[0] / 255.0f, pPixel[1] / 255.0f, pPixel[2] / 255.0f, pPixel[3] / 255.0f);
    }
}

}  // namespace xgm
