#pragma once
// Cuts a non-manifold surface into separate pieces: one closed mesh per face
// group whose triangles close up by themselves (triangles that carry the
// group as their back group go in reversed), then one mesh per
// edge-connected component of the triangles that no closed group used as
// front triangles. The input is not changed; every piece owns a new mesh
// with copies of its vertices and an empty polygon table.
//
// Compute (or GetPieces) runs once; later calls answer the same pieces, even
// after SetSurface with another input. To split again, make a new operator.

#include <memory>
#include <vector>

namespace xgm {

class GSurface;

class SplitNonManifoldSurface
{
public:
    SplitNonManifoldSurface() = default;

    /// The input (not owned; the caller keeps it alive until Compute).
    /// Leaves the pieces and the computed flag as they are.
    void SetSurface(GSurface* pSurface) { m_pSurface = pSurface; }
    /// Makes the pieces unless already made; true.
    bool Compute();
    /// Compute, then the pieces in the order made.
    std::vector<std::shared_ptr<GSurface>>& GetPieces();
    /// The pieces made so far, without computing; none before Compute.
    const std::vector<std::shared_ptr<GSurface>>& GetComputedPieces() const { return m_vPieces; }
    bool IsComputed() const { return m_bComputed; }

private:
    GSurface* m_pSurface = nullptr;
    std::vector<std::shared_ptr<GSurface>> m_vPieces;
    bool m_bComputed = false;
};

}  // namespace xgm
