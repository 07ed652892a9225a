#pragma once
// Draws a mesh through its octree with fixed-function OpenGL, visiting only the
// octree cells inside the view frustum. Cells whose projected radius is below
// 1.25 pixels are drawn as at most five points each instead of their triangles.
//
// Shading options follow VFMeshRenderer (normal and colour modes, triangle
// filter, wireframe, normal lines, boundary and non-manifold edge overlays),
// plus textured drawing from a UV layer mesh (UV mode 4) with per-material
// texture binding through an IMaterialProvider, and positions and normals taken
// from a MeshDisplacement (brush strokes in progress) when one is given.
//
// Holds no GL objects and no cached geometry: everything is drawn in immediate
// mode during the walk, the triangle batch broken only for material changes.
// The caller sets colour, lighting and line width beforehand. UI thread only.

#include <cstdint>
#include <memory>

#include "spatial/ViewFrustum.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class BitSet;
class IMaterialProvider;
class IMeshOctree;
class MeshDisplacement;
class OctreePointAccumTraversal;
class UVLayerMesh;
class VFTriangleMesh;

class OctreeMeshRenderer
{
public:
    OctreeMeshRenderer();
    OctreeMeshRenderer(const OctreeMeshRenderer&) = delete;
    OctreeMeshRenderer& operator=(const OctreeMeshRenderer&) = delete;
    virtual ~OctreeMeshRenderer();

    // Stores them and clears the filter set.
    void SetMesh(const VFTriangleMesh* pMesh, IMeshOctree* pOctree, const MeshDisplacement* pDisplacement = nullptr);
    // Without a set all triangles pass; in the set passes when bExclude is
    // false, not in the set when it is true.
    void SetTriangleFilter(const BitSet* pFilter, bool bExclude);
    void SetUVLayer(const UVLayerMesh* pLayer) { m_pUVLayer = pLayer; }
    void SetMaterialProvider(std::shared_ptr<IMaterialProvider> pProvider) { m_pMaterialProvider = std::move(pProvider); }
    // 1 vertex normals, 2 face normals (default), 3 face-group vertex normals.
    void SetNormalMode(int32_t eMode) { m_eNormalMode = eMode; }
    // 1 vertex colours, 2 face-group colours, else the caller's colour (default 0).
    void SetColorMode(int32_t eMode) { m_eColorMode = eMode; }
    // 4: texture coordinates and materials from the UV layer.
    void SetUVMode(int32_t eMode) { m_eUVMode = eMode; }
    void SetDrawWireframe(bool bDraw) { m_bDrawWireframe = bDraw ? 1 : 0; }
    void SetWireframeColor(const Wm4::Vector4f& c) { m_cWireframeColor = c; }
    void SetPolygonOffset(bool bEnable) { m_bPolygonOffset = bEnable; }
    void SetDrawNormals(bool bDraw) { m_bDrawNormals = bDraw; }
    void SetDrawBoundaryEdges(bool bDraw) { m_bDrawBoundaryEdges = bDraw; }
    void SetDrawNonManifoldEdges(bool bDraw) { m_bDrawNonManifoldEdges = bDraw; }

    const VFTriangleMesh* GetMesh() const { return m_pMesh; }
    IMeshOctree* GetOctree() const { return m_pOctree; }
    const MeshDisplacement* GetDisplacement() const { return m_pMeshDisplacement; }
    const BitSet* GetFilterTriangles() const { return m_pFilterTriangles; }
    int32_t GetNormalMode() const { return m_eNormalMode; }
    int32_t GetColorMode() const { return m_eColorMode; }
    // Whether a triangle passes the filter.
    bool PassesFilter(unsigned tID) const;
    // Triangles drawn by the last surface pass (the wireframe pass included).
    unsigned GetLastTriangleCount() const { return m_nLastTriangleCount; }

    // The surface, then the wireframe, normal-line, boundary and non-manifold
    // overlays as enabled (the overlays are not culled).
    void Render(const ViewFrustum& frustum);
    // The visible triangles as lines in one colour, unlit and untextured.
    void DrawWireframe(const ViewFrustum& frustum, const Wm4::Vector4f& color);

private:
    void DrawSurface(const ViewFrustum& frustum, const Wm4::Vector4f* pOverrideColor);
    void DrawNormalLines();
    void DrawBoundaryEdgeOverlay();
    void DrawNonManifoldEdgeOverlay();

    const VFTriangleMesh* m_pMesh;
    const UVLayerMesh* m_pUVLayer;
    IMeshOctree* m_pOctree;
    const MeshDisplacement* m_pMeshDisplacement;
    const BitSet* m_pFilterTriangles;
    int32_t m_bExcludeFilterTriangles;
    int32_t m_eNormalMode;
    int32_t m_eColorMode;
    int32_t m_eUVMode;
    int32_t m_bDrawWireframe;
    Wm4::Vector4f m_cWireframeColor;
    std::shared_ptr<IMaterialProvider> m_pMaterialProvider;
    bool m_bPolygonOffset;
    bool m_bDrawNormals;
    bool m_bDrawBoundaryEdges;
    bool m_bDrawNonManifoldEdges;
    // The small-cell point collector (one per renderer, reused between draws).
    std::unique_ptr<OctreePointAccumTraversal> m_pPointAccum;
    unsigned m_nLastTriangleCount;
};

}  // namespace xgm
