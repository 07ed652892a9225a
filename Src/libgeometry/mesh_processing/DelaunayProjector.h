#pragma once
// Maps UV points back onto a surface: the UV points of some mesh vertices
// (typically an exponential map's) are triangulated with the 2-D Delaunay
// triangulation, and a UV is answered with the barycentric blend of the
// source vertices of the UV triangle nearest to it. Only the UV-to-surface
// direction is supported.

#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ISurfaceProjector.h"
#include "spatial/IMeshBVTree.h"

namespace xgm {

class IMesh;

class DelaunayProjector : public ISurfaceProjector
{
public:
    DelaunayProjector();
    ~DelaunayProjector() override;

    // Not supported: reports through the debug break and gives (0, 0).
    Wm4::Vector2f& ProjectToUV(Wm4::Vector2f& vUV, const Wm4::Vector3f& vPoint, bool* pbOK = nullptr) override;
    // *pbOK is false when the UV has no nearest triangle (the point is then the
    // origin) or lies more than 0.1 outside the triangulated domain (the point
    // is then extrapolated from the nearest triangle).
    Wm4::Vector3f& ProjectFromUV(Wm4::Vector3f& vPoint, const Wm4::Vector2f& vUV, Wm4::Vector3f* pNormal = nullptr,
                                 bool* pbOK = nullptr) override;

    void SetSourceMesh(const IMesh* pMesh) { m_pSourceMesh = pMesh; }
    void SetData(const IMesh* pMesh, const std::vector<unsigned>& vVertexIDs, const std::vector<Wm4::Vector2f>& vUVs);
    // Triangulates the current UV points; false (and an empty domain) when
    // the triangulation fails. Needed after every change of the vectors.
    bool Build();

    const VFTriangleMesh& GetUVMesh() const { return m_UVMesh; }

    const IMesh* m_pSourceMesh;
    std::vector<unsigned> m_vVertexIDs;
    std::vector<Wm4::Vector2f> m_vUVs;

private:
    VFTriangleMesh m_UVMesh;
    IMeshBVTree m_UVTree;
};

}  // namespace xgm
