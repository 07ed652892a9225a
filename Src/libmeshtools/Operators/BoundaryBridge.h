#pragma once
// Bridge: spans the gap between two selected regions that reach the mesh's
// open boundary with a band of new triangles; two patches inside the surface
// are opened and their borders joined by a tube. Along each region's border the
// stretches that run on the open boundary (spans) are found; the pair of
// spans, one per region, that lie closest together is joined by a hole fill
// of the polygon they make, refined towards the spans' edge length and put in
// region 1's reserved face group. The regions themselves are carried through
// unchanged (fresh normals only) and re-inserted with the band.

#include <map>
#include <string>
#include <vector>

#include "Operators/TwoRegionMeshEdit.h"

namespace xgm {

class BoundaryBridge : public TwoRegionMeshEdit
{
public:
    using Span = std::vector<unsigned>;

    BoundaryBridge();
    ~BoundaryBridge() override;

    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool KeepROITriangles() override { return true; }
    bool ValidateComponents(std::string& sError) override;
    void ExpandROI(ComponentInfo& /*component*/, ROI& /*roi*/) override {}
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;

    /// Appends the loop's runs of consecutive open-boundary edges, each as its
    /// vertices in loop order; true when vSpans is not empty afterwards. The
    /// walk may start at any edge that is not open, the last one included.
    static bool FindBoundarySpans(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                  std::vector<Span>& vSpans);
    /// The pair of smallest SpanDistance (the earlier on ties); -1 for none.
    static void SelectClosestSpanPair(const VFTriangleMesh& mesh, const std::vector<Span>& vSpans1,
                                      const std::vector<Span>& vSpans2, int& iBest1, int& iBest2);
    /// Mean distance of the two spans: the cheaper end pairing plus, for each
    /// interior vertex, the distance to the nearest vertex of the other span,
    /// over the spans' edge count.
    static float SpanDistance(const VFTriangleMesh& mesh, const Span& vA, const Span& vB);
    /// Index in vList of the vertex nearest to p (the first of equals); -1 if empty.
    static int FindNearestVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vList,
                                 const Wm4::Vector3f& p);
    /// Fills the polygon A, reversed B with a band (B reversed first when the
    /// crossed pairing of the ends is cheaper), refines it for fRefine > 0 and
    /// puts it in nGroupID. False when the fill did not close the polygon.
    static bool BuildBridgeFaces(VFTriangleMesh& mesh, std::vector<unsigned> vA, std::vector<unsigned> vB,
                                 float fRefine, std::vector<unsigned>* pNewFaces, int nGroupID);

    /// Whether the region is a patch inside the surface: one manifold border
    /// that runs wholly between triangles.
    static bool IsClosedPatch(const std::vector<ROILoop>& vLoops);
    /// The loop of the region's loops that reaches the open boundary: the
    /// only loop, or the one wholly open loop of a rim strip (whose other
    /// loops are all interior); -1 for none.
    static int FindBridgeLoop(const std::vector<ROILoop>& vLoops);
    /// For each vertex of the loop, whether it lies within fRatio times the
    /// shortest distance from the loop to the other vertices.
    static std::vector<bool> FacingVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                            const std::vector<unsigned>& vOther, float fRatio);
    /// The longest run of consecutive facing vertices of a closed loop, as
    /// a span (a lone vertex is joined by its nearer neighbour); empty when
    /// none faces or when all do.
    static Span FacingRun(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                          const std::vector<unsigned>& vOther);
    /// A tube between two closed loops facing each other: two bands, each
    /// over half of loop A and the part of loop B across from it, sharing
    /// their two gap edges. False when either band did not close.
    static bool BuildBridgeTube(VFTriangleMesh& mesh, const std::vector<unsigned>& vA, const std::vector<unsigned>& vB,
                                float fRefine, std::vector<unsigned>* pNewFaces, int nGroupID);
    /// A band between two closed loops, each given as the surface beside it
    /// runs it: triangles zipped along both from B's vertex nearest A[0],
    /// the shorter diagonal first, refined for fRefine > 0, in nGroupID.
    static bool ZipLoops(VFTriangleMesh& mesh, const std::vector<unsigned>& vA, const std::vector<unsigned>& vB,
                         float fRefine, std::vector<unsigned>* pNewFaces, int nGroupID);
    static constexpr float FacingRatio = 1.5f;

    const std::vector<unsigned>& GetBridgeFaces() const { return m_vBridgeFaces; }
    /// Why the last tube between two patches was refused, with what was
    /// measured; "" when it was not.
    const std::string& GetTubeRefusal() const { return m_sTubeRefusal; }

protected:
    const std::vector<unsigned>& NewFaces() const override { return m_vBridgeFaces; }
    std::vector<unsigned>& NewFaces() override { return m_vBridgeFaces; }
    const char* NewFaceCheckText() const override
    {
        return "eroi.EditMesh.IsTriangle(m_vBridgeFaces[k]) && inputMesh.IsTriangle(tOutputID)";
    }
    bool CompactBeforeInsert() const override { return true; }
    bool RemoveFromEveryUVLayer() const override { return false; }

private:
    /// Region 1's edit of two patches: both opened, a tube between their
    /// borders.
    bool BridgePatches(EditROI& eroi);
    /// Where a band edge joins two vertices that are welded onto the surface
    /// (mapWelded: EditMesh vertex -> surface vertex) and the surface already
    /// has that edge beside the two regions (a coarse mesh, or patches close
    /// together), the commit would put a third triangle on it: such an edge
    /// inside the band is split, so that the band goes round it through a
    /// vertex of its own. False when one lies on the band's border, or when
    /// two welded vertices are the same surface vertex (the regions touch).
    /// With bInward (a tube inside a closed surface) the split vertex is
    /// moved off the surface's edge into the model.
    bool SplitEdgesTheSurfaceHas(VFTriangleMesh& E, const std::map<unsigned, unsigned>& mapWelded,
                                 std::vector<unsigned>& vBand, bool bInward = false) const;

    /// The band triangles (nBand) that meet a surface triangle left around
    /// the regions (nSurface of those), or another band triangle, elsewhere
    /// than at the corners they share: lying on it with an area, or crossing
    /// it along a stretch.
    void CountTubeOnSurface(const VFTriangleMesh& E, const std::map<unsigned, unsigned>& mapWelded,
                            const std::vector<unsigned>& vBand, unsigned& nBand, unsigned& nSurface) const;

    std::vector<unsigned> m_vBridgeFaces;
    std::string m_sTubeRefusal;
};

}  // namespace xgm
