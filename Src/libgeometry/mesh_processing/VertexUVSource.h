#pragma once
// The UV provider over the UVs stored in a mesh's vertex records (the two
// auxiliary floats of each vertex): every vertex and every triangle has UVs.
#include "mesh/core/IUVSource.h"

namespace xgm {

class VFTriangleMesh;

class VertexUVSource : public IUVSource
{
public:
    explicit VertexUVSource(const VFTriangleMesh* pMesh = nullptr) : m_pMesh(pMesh) {}

    void SetMesh(const VFTriangleMesh* pMesh) { m_pMesh = pMesh; }
    const VFTriangleMesh* GetMesh() const { return m_pMesh; }

    bool HasVertexUV(unsigned vID) const override;
    bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const override;
    bool HasTriangleUVs(unsigned tID) const override;
    bool GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const override;

private:
    const VFTriangleMesh* m_pMesh;
};

}  // namespace xgm
