#pragma once
// Maps between a surface and its UV domain: a 3-D point goes to the UV of its
// nearest surface point, and a UV point to the 3-D point (and normal) that
// carries it. Where a triangle's corner UVs come from is the UV mode.
//
// ProjectToUV uses the surface's octree, which the surface keeps current.
// ProjectFromUV is defined for MeshVertexUV; it binds a UV tree over the
// vertex-record UVs on first use and never rebuilds it, so the mesh must keep
// its topology and UVs while the projector is in use.
#include <memory>

#include "mesh_processing/ISurfaceProjector.h"
#include "mesh_processing/VertexUVSource.h"

namespace xgm {

class GSurface;
class IMeshUVBVTree;

class MeshProjection : public ISurfaceProjector
{
public:
    // Corner UV of vertex v: the vertex record's UV; entry v of the mesh's UV
    // set 0 (a missing entry fails); or the surface's UV list (ProjectToUV
    // through the triangle's polygon, the other operations at entry v).
    static constexpr int MeshVertexUV = 0;
    static constexpr int MeshUVSet = 1;
    static constexpr int SurfaceUV = 2;

    explicit MeshProjection(GSurface* pSurface);
    ~MeshProjection() override;
    MeshProjection(const MeshProjection&) = delete;
    MeshProjection& operator=(const MeshProjection&) = delete;

    void SetUVMode(int nMode) { m_eUVMode = nMode; }
    int GetUVMode() const { return m_eUVMode; }

    Wm4::Vector2f& ProjectToUV(Wm4::Vector2f& vUV, const Wm4::Vector3f& vPoint, bool* pbOK = nullptr) override;
    Wm4::Vector3f& ProjectFromUV(Wm4::Vector3f& vPoint, const Wm4::Vector2f& vUV, Wm4::Vector3f* pNormal = nullptr,
                                 bool* pbOK = nullptr) override;

    // Modes 0 and 2 succeed (mode 2 while the UV list has entry v), mode 1
    // when UV set 0 has the entry; any other mode fails.
    bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const;

private:
    bool GetPolygonCornerUVs(unsigned tID, Wm4::Vector2f uv[3]) const;

    GSurface* m_pSurface;
    std::unique_ptr<IMeshUVBVTree> m_pUVTree;
    VertexUVSource m_VertexUVSource;
    bool m_bUVTreeReady;
    int m_eUVMode;
};

}  // namespace xgm
