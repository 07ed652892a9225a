#pragma once
// The UV provider over one UV set of any mesh: a vertex has a UV when the set
// holds an entry for it, a triangle when all three of its corners do.
#include "mesh/core/IUVSource.h"

namespace xgm {

class IMesh;

class UVSetUVSource : public IUVSource
{
public:
    explicit UVSetUVSource(const IMesh* pMesh = nullptr, int nUVSet = 0) : m_pMesh(pMesh), m_nUVSet(nUVSet) {}

    void SetMesh(const IMesh* pMesh, int nUVSet)
    {
        m_pMesh = pMesh;
        m_nUVSet = nUVSet;
    }
    const IMesh* GetMesh() const { return m_pMesh; }
    int GetUVSet() const { return m_nUVSet; }

    // All four answer false when no mesh is bound or the mesh lacks the set.
    bool HasVertexUV(unsigned vID) const override;
    bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const override;
    bool HasTriangleUVs(unsigned tID) const override;
    bool GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const override;

private:
    bool HasSet() const;

    const IMesh* m_pMesh;
    int m_nUVSet;
};

}  // namespace xgm
