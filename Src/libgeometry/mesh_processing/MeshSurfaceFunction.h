#pragma once
// Point-and-normal value functions defined by a triangle mesh: the value at any
// point in space is derived from the triangle that holds the point's nearest
// point on the mesh, through the barycentric coordinates of that nearest point.
//
//   MeshSurfaceFunction            a constant (0.3, 0.6, 0.9, 1.0) on the mesh
//   MeshVtxInterpSurfaceFunction   per-vertex values mixed across the triangle
//   MeshAltVtxInterpSurfaceFunction per-vertex values of a second mesh that has
//                                  a triangle under every triangle id
//   MeshMaterialSurfaceFunction    the texel of the triangle's material image
//                                  under the interpolated UV
//
// Usual order: construct, SetMesh, the subclass setter, then evaluations. All
// pointers are borrowed (only an owned vertex function is deleted). Evaluation
// only reads, so one function may be evaluated from several threads at once;
// the octree's nearest query builds the tree when it has none, so callers build
// it before they evaluate Evaluate from parallel jobs. EvaluateAtTriangle reads
// the meshes, the material set and its images only.

#include "geometry/Vec4Functions.h"
#include "mesh/core/IVertexFunction4.h"

namespace xgm {

class IMeshOctree;
class MaterialSet;
class UVLayerMesh;
class VFTriangleMesh;

class MeshSurfaceFunction : public IFunctionPointNormalToVec4
{
public:
    MeshSurfaceFunction();
    ~MeshSurfaceFunction() override;

    // The octree must index pMesh.
    void SetMesh(VFTriangleMesh* pMesh, IMeshOctree* pOctree);
    VFTriangleMesh* GetMesh() const { return m_pMesh; }
    IMeshOctree* GetOctree() const { return m_pOctree; }

    using IFunctionPointNormalToVec4::Evaluate;
    // The value at the point's nearest point on the mesh. No triangle found:
    // reported, (0, 0, 0, 0). A value whose first component is not finite (a
    // degenerate triangle) is reported with a diagnostic line and returned.
    Wm4::Vector4f Evaluate(float x, float y, float z, float nx, float ny, float nz) const override;

    // The value at a known nearest point vNearest of triangle tNearID, whose
    // corners are pTriVerts and whose barycentric coordinates are vBary.
    virtual Wm4::Vector4f EvaluateAtTriangle(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal,
                                             const Wm4::Vector3f& vNearest, unsigned tNearID,
                                             const unsigned pTriVerts[3], const Wm4::Vector3f& vBary) const;

protected:
    VFTriangleMesh* m_pMesh;
    IMeshOctree* m_pOctree;
};

class MeshVtxInterpSurfaceFunction : public MeshSurfaceFunction
{
public:
    MeshVtxInterpSurfaceFunction();
    // Deletes the vertex function when it was set as owned.
    ~MeshVtxInterpSurfaceFunction() override;

    // Replacing a function does not delete the previous one.
    void SetVertexFunction(IVertexFunction4<float>* pFunction, bool bOwns);

    // (b0 V(a) + b1 V(b)) + b2 V(c) over the triangle's vertices a, b, c.
    Wm4::Vector4f EvaluateAtTriangle(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal,
                                     const Wm4::Vector3f& vNearest, unsigned tNearID, const unsigned pTriVerts[3],
                                     const Wm4::Vector3f& vBary) const override;

private:
    IVertexFunction4<float>* m_pVertexFunction;
    bool m_bOwnsFunction;
};

class MeshAltVtxInterpSurfaceFunction : public MeshSurfaceFunction
{
public:
    MeshAltVtxInterpSurfaceFunction();
    ~MeshAltVtxInterpSurfaceFunction() override;

    // pFunction gives values of pAltMesh's vertex ids; it is never deleted here.
    void SetAltMesh(VFTriangleMesh* pAltMesh, IVertexFunction4<float>* pFunction);

    // The vertex mix over the alternate mesh's triangle of the same id, with the
    // barycentric coordinates found on the searched mesh. Without that
    // triangle: reported, (0, 0, 0, 0).
    Wm4::Vector4f EvaluateAtTriangle(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal,
                                     const Wm4::Vector3f& vNearest, unsigned tNearID, const unsigned pTriVerts[3],
                                     const Wm4::Vector3f& vBary) const override;

private:
    VFTriangleMesh* m_pAltMesh;
    IVertexFunction4<float>* m_pVertexFunction;
};

class MeshMaterialSurfaceFunction : public MeshSurfaceFunction
{
public:
    MeshMaterialSurfaceFunction();
    ~MeshMaterialSurfaceFunction() override;

    // A UV layer of the surface (triangle ids of the searched mesh, positions
    // (u, v, 0), groups = material ids) and the surface's material set.
    void SetMaterials(UVLayerMesh* pUVMesh, MaterialSet* pMaterials);

    // Returned where no texel applies; (1, 1, 1, 1) unless set.
    void SetDefaultValue(const Wm4::Vector4f& vDefault) { m_vDefault = vDefault; }
    const Wm4::Vector4f& GetDefaultValue() const { return m_vDefault; }

    // The texel of the material image under the interpolated UV: column
    // trunc(W u), row trunc(H v) (row 0 at v = 0), each limited to the image, so
    // u = 1 reads the last column and a UV below 0 the first; neither wrapped nor
    // filtered. Bytes / 255, read by the image's channel count: grey (and grey
    // with alpha) repeat the grey in red, green and blue; a missing alpha is 1.
    // No UV triangle, no material, or no image: the default value.
    Wm4::Vector4f EvaluateAtTriangle(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal,
                                     const Wm4::Vector3f& vNearest, unsigned tNearID, const unsigned pTriVerts[3],
                                     const Wm4::Vector3f& vBary) const override;

private:
    UVLayerMesh* m_pUVMesh;
    MaterialSet* m_pMaterials;
    Wm4::Vector4f m_vDefault;
};

}  // namespace xgm
