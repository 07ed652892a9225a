#pragma once
// Join: connects two selected regions that each run along an open boundary
// of the surface (a hole border or a shell's free border) into one piece of
// surface. Each region becomes a band along its open boundary (the
// triangles with an open-boundary edge grown by two one-rings); region 0's
// band, relaxed, is appended into region 1's EditMesh, the two open loops
// are joined there by the mesh boundary join, and the joined band is relaxed
// with its outer loops fixed. The commit replaces both bands with it.
//
// Without a usable open loop in either region nothing is joined: region 1's
// edit fails and the commit leaves the surface untouched.

#include <vector>

#include "Operators/BoundaryPairMeshEdit.h"

namespace xgm {

class BoundaryJoiner : public BoundaryPairMeshEdit
{
public:
    struct BoundaryLoopInfo
    {
        /// ROIMesh (= EditMesh) vertices along every loop of the region that
        /// lies wholly on the open boundary, in loop order, one loop after
        /// the other.
        std::vector<unsigned> vLoopVertices;
    };

    BoundaryJoiner();
    ~BoundaryJoiner() override;

    /// The joiner has no parameters.
    void ResetParameters() {}

    bool RequireManifoldLoops() override { return false; }
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;

    const std::vector<BoundaryLoopInfo>& GetBoundaryLoops() const { return m_vBoundaryLoops; }

    /// Relaxation of an edited band: cotangent Laplacian passes, boundary
    /// vertices fixed.
    static constexpr int RelaxPasses = 5;
    static constexpr float RelaxStep = 0.3f;

protected:
    int BandRings() const override { return 2; }
    bool ReportsInsertedTriangles() const override { return true; }

private:
    /// Joins the open loops of both regions inside E; false when a region
    /// has no open loop.
    bool JoinLoops(VFTriangleMesh& E);
    void Relax(VFTriangleMesh& E);

    std::vector<BoundaryLoopInfo> m_vBoundaryLoops;
};

}  // namespace xgm
