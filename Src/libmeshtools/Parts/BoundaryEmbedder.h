#pragma once
// Fills a part boundary's UVs and normals from the mesh its loop lies on: each
// loop vertex's UV in UV set 0 and its vertex normal.

namespace xgm {

class PartBoundary;
class VFTriangleMesh;

class BoundaryEmbedder
{
public:
    /// The boundary to fill; not owned, may be null.
    void SetBoundary(PartBoundary* pBoundary) { m_pBoundary = pBoundary; }
    PartBoundary* GetBoundary() const { return m_pBoundary; }

    /// Sizes the boundary's UV and normal lists to its loop, then fills them
    /// in loop order. Stops with false at the first loop vertex that is not a
    /// boundary vertex of the mesh or has no UV in set 0 (the entries before
    /// it are filled, the rest keep their values); false without a boundary.
    bool EmbedExact(const VFTriangleMesh& mesh);

private:
    PartBoundary* m_pBoundary = nullptr;
};

}  // namespace xgm
