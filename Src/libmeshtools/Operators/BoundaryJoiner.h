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
//
// One region whose border is exactly two open loops (a whole open tube, as
// selecting all of an exported tube gives; with one row of triangles each
// reaches from rim to rim, so no two bands fit) is joined as a whole: its
// two rims are joined inside its own EditMesh, which then replaces it.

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
    /// Two regions, or one whole open tube (IsOpenTube).
    bool ValidateComponents(std::string& sError) override;
    /// A whole tube is edited whole; two regions become bands.
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    bool ComputeReplacementChange(SurfaceChange& change) override;
    bool ApplyReplacement(GSurface& surface) override;
    void AppendPreviewMeshes(IPreviewMeshSink& sink) override;
    void ResizeROIData(unsigned nCount) override;
    /// Exactly two loops, both wholly open.
    static bool IsOpenTube(const std::vector<ROILoop>& vLoops);
    bool JoinsOneTube() const { return m_bOneTube; }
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

    /// Joins the tube's two rims inside E; false without two rims.
    bool JoinTubeRims(VFTriangleMesh& E);

    /// Whether the joined mesh E folds back onto itself along an edge, or
    /// crosses itself or a triangle of the surface outside every band
    /// (triangles that share a vertex, or a corner at the same place, only
    /// touch). Rims joined straight across, such as the two
    /// rims of one tube, give such a surface: it is refused, not committed.
    bool JoinCrosses(const VFTriangleMesh& E) const;

    std::vector<BoundaryLoopInfo> m_vBoundaryLoops;
    bool m_bOneTube = false;
    /// The two rims of a whole tube, as ROIMesh vertices.
    std::vector<std::vector<unsigned>> m_vTubeRims;
};

}  // namespace xgm
