#pragma once
// Weld Boundaries: closes a crack between two selected regions whose open
// boundaries run next to each other by welding their open edges. Each region
// becomes a thin band along its open boundary (the triangles with an
// open-boundary edge grown by one one-ring); region 0's band is appended
// into region 1's EditMesh, every open edge of region 1 is paired with the
// open edge of region 0 whose ends lie closest, and a pair is welded (its
// end vertices merged, region 1's kept) when one end pair lies within the
// tolerance. No triangle is made. The edges left open are drawn by the
// preview in blue.
//
// The fixed default tolerance only welds borders that coincide; a crack
// between two exported halves is wider. CrackTolerance gives the widest gap
// that still pairs every border vertex with at most one vertex across it: a
// tenth of the shortest open edge of the two bands.

#include <set>
#include <vector>

#include "Operators/BoundaryPairMeshEdit.h"

namespace xgm {

class BoundaryStitcher : public BoundaryPairMeshEdit
{
public:
    /// One weld: edge of set A, the chosen edge of set B, and the two vertex
    /// pairs (A vertex kept, B vertex merged into it).
    struct WeldRecord
    {
        unsigned nEdgeA;
        unsigned nEdgeB;
        unsigned a0;
        unsigned b0;
        unsigned a1;
        unsigned b1;
    };

    static constexpr float DefaultTolerance = 0.00005f;

    BoundaryStitcher();
    ~BoundaryStitcher() override;

    /// A NaN tolerance is refused (nothing changes); a negative one counts
    /// as 0. Invalidates the edit.
    void SetTolerance(float fTolerance);
    /// The default tolerance, without invalidating.
    void ResetParameters();
    float GetTolerance() const { return m_fTolerance; }
    /// CrackToleranceFraction x the shortest open-boundary edge of the two
    /// regions' bands (after the regions are set); 0 without such an edge.
    float CrackTolerance() const;
    static constexpr float CrackToleranceFraction = 0.1f;

    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    /// The base's previews; with a result, the edges still open as blue
    /// segments of width 2 in region 1's record (what the edit renderer
    /// draws).
    void GetPreviewGeometry(std::vector<EditPreview>& vPreviews) override;

    /// Welds each edge of A to its best-matching edge of B (smallest sum of
    /// the end distances, ends paired the cheaper way) when the nearer end
    /// pair lies within fTolerance and the pair agrees with the earlier
    /// welds. pOpenEdges receives the edges of A, then of B, still open.
    static void WeldBoundaryEdges(VFTriangleMesh& mesh, const std::set<unsigned>& sA, const std::set<unsigned>& sB,
                                  float fTolerance, std::vector<unsigned>* pOpenEdges,
                                  std::vector<WeldRecord>* pWelds = nullptr);

    const std::vector<std::set<unsigned>>& GetBoundaryEdges() const { return m_vBoundaryEdges; }
    const std::vector<unsigned>& GetOpenEdges() const { return m_vOpenEdges; }

protected:
    int BandRings() const override { return 1; }
    bool ReportsInsertedTriangles() const override { return false; }
    /// The edges still open, as blue lines over the result.
    void DrawResultPreview() override;

private:
    float m_fTolerance = DefaultTolerance;
    /// Per region: the ROIMesh edges of its loops that are open-boundary
    /// edges of the surface.
    std::vector<std::set<unsigned>> m_vBoundaryEdges;
    /// Edges of region 1's EditMesh still open after the weld.
    std::vector<unsigned> m_vOpenEdges;
};

}  // namespace xgm
