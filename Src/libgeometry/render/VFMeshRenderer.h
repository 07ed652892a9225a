#pragma once
// Draws a whole VFTriangleMesh with fixed-function OpenGL in immediate mode,
// optionally recorded into a display list, with optional overlays: triangle
// wireframe or polygon borders, normal lines, boundary edges and non-manifold
// edges. No culling (OctreeMeshRenderer is the culled counterpart).
//
// A small value type: create one, set options, call Render inside your own GL
// state (a current context is needed; all GL calls go through platform/GLApi.h).
// Every setter that changes a value invalidates the cached display list; the
// renderer does not notice mesh edits, so an owner that caches calls a setter
// or SetMesh after editing.
//
// Modes:
//   normal     1 vertex normals, 2 face normals (default), 3 face-group vertex normals, else none
//   colour     1 vertex colours, 2 face-group colours, else the caller's colour (default 0)
//   scalar     colouring from scalar set m_nScalarSet when enabled (modes 0-3, default 1)
//   UV         1 and 3 from the UV set (3 skips triangles without UVs), 4 the vertices'
//              own UV pair, else none (default 0)
//   wireframe  1 triangle wireframe, 2 polygon borders, 0 none (default)
// Triangle filter: without a set every triangle passes; with one, a triangle
// passes when it is in the set and the exclude flag is false, or not in the set
// and the flag is true (ids beyond the set's size are not in it).

#include <cstdint>

#include "mesh/core/IMesh.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class BitSet;
class MeshPolygons;
class VFTriangleMesh;

class VFMeshRenderer
{
public:
    explicit VFMeshRenderer(const VFTriangleMesh* pMesh = nullptr, const MeshPolygons* pPolygons = nullptr);
    VFMeshRenderer(const VFMeshRenderer&) = delete;
    VFMeshRenderer& operator=(const VFMeshRenderer&) = delete;
    // Deletes the display list when one was made.
    virtual ~VFMeshRenderer();

    // Stores both, clears the filter set and the list-valid flag.
    void SetMesh(const VFTriangleMesh* pMesh, const MeshPolygons* pPolygons = nullptr);
    void SetTriangleFilter(const BitSet* pFilter, bool bExclude);
    // Per-vertex UVs for UV modes 1 and 3 (null: the mesh's UV set 0).
    void SetUVSet(const IMesh::UVSet* pUVSet);
    void SetUseDisplayList(bool bUse);
    void SetNormalMode(int32_t eMode);
    void SetColorMode(int32_t eMode);
    void SetScalarColorMode(int32_t eMode);
    void SetUVMode(int32_t eMode);
    void SetWireframeMode(int32_t eMode);
    void SetPolygonOffset(bool bEnable);
    // The two ends of scalar colour mode 2.
    void SetMainColor(const Wm4::Vector4f& c);
    void SetSecondaryColor(const Wm4::Vector4f& c);
    // The fixed range of scalar colour mode 2.
    void SetScalarRange(float fMin, float fMax);
    void SetDrawNormals(bool bDraw);
    void SetScalarSet(bool bUse, int32_t nSet);
    void SetDrawBoundaryEdges(bool bDraw);
    void SetDrawNonManifoldEdges(bool bDraw);

    const VFTriangleMesh* GetMesh() const { return m_pMesh; }
    bool IsDisplayListValid() const { return m_bDisplayListValid; }
    int64_t GetDisplayList() const { return m_nDisplayList; }

    // Draws the triangles and the enabled overlays (replaying the display list
    // when caching is on and nothing changed).
    void Render();
    // The triangle wireframe (mode 1) or polygon borders (mode 2; without
    // polygons the triangle wireframe in black) in the given colour.
    void DrawWireframe(const Wm4::Vector4f& color);
    // Every live boundary edge, in edge id order; the line width is the caller's.
    void DrawBoundaryEdges(const Wm4::Vector4f& color);
    // Every non-manifold edge in ascending id order, with its end points as
    // points when bEndPoints is set; nothing for a mesh without such edges.
    void DrawNonManifoldEdges(const Wm4::Vector4f& color, bool bEndPoints);

private:
    void DrawTriangles();
    void DrawNormals();
    bool PassesFilter(unsigned tID) const;
    void DrawTriangleWireframe();

    const VFTriangleMesh* m_pMesh;
    const MeshPolygons* m_pPolygons;
    const IMesh::UVSet* m_pUVSet;
    bool m_bUseDisplayList;
    int64_t m_nDisplayList;
    bool m_bDisplayListValid;
    const BitSet* m_pFilterTriangles;
    bool m_bExcludeFilterTriangles;
    int32_t m_eNormalMode;
    int32_t m_eColorMode;
    int32_t m_eScalarColorMode;
    int32_t m_eUVMode;
    int32_t m_eWireframeMode;
    bool m_bPolygonOffset;
    Wm4::Vector4f m_cMainColor;
    Wm4::Vector4f m_cSecondaryColor;
    float m_fScalarMin;
    float m_fScalarMax;
    bool m_bDrawNormals;
    bool m_bUseScalarSet;
    int32_t m_nScalarSet;
    bool m_bDrawBoundaryEdges;
    bool m_bDrawNonManifoldEdges;
};

}  // namespace xgm
