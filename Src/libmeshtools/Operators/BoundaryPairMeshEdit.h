#pragma once
// The common part of the operators that close the gap between the open
// boundaries of exactly two selected regions (BoundaryJoiner,
// BoundaryStitcher): each region becomes a band of triangles along the open
// boundary, region 0's edited band is appended into region 1's EditMesh,
// where the operator connects them, and the commit replaces both bands of the
// surface with region 1's EditMesh in one change.
//
// The band vertices where a band meets the rest of the surface, and the
// former open-boundary vertices still present after the edit, keep their
// surface ids when the result is inserted, so the result is connected to
// the rest of the surface without new cracks.
//
// The commit never reaches the surface unless both regions are valid and
// both were edited (region 1's edit includes the connection): a two-region
// commit must not remove triangles it does not re-insert, nor re-insert the
// bands unconnected as if they had been joined.

#include <functional>
#include <string>

#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {

class BoundaryPairMeshEdit : public MultiComponentMeshEdit
{
public:
    BoundaryPairMeshEdit();
    ~BoundaryPairMeshEdit() override;

    /// Exactly two components; else "You must select two separate regions to
    /// join boundaries".
    bool ValidateComponents(std::string& sError) override;
    /// Keeps only the triangles with an open-boundary edge, then grows the
    /// set by BandRings() one-rings, or by fewer where the bands of regions
    /// on different open loops would otherwise overlap (the two rims of a
    /// short tube).
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    /// The most one-rings, up to BandRings(), by which every region's band
    /// can grow without two bands sharing a triangle; BandRings() when the
    /// regions reach the same open loop.
    int SeparateBandRings() const;
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    void PostInitializeEditROIs() override {}
    /// The two-region replacement: both bands leave the surface, region 1's
    /// EditMesh is compacted and inserted, welded onto the surviving loop
    /// vertices. False (surface untouched) unless both regions were edited.
    bool ComputeReplacementChange(SurfaceChange& change) override;
    /// The same commit without keeping its record.
    bool ApplyReplacement(GSurface& surface) override;
    /// With the edit computed and region 1 edited, only region 1's EditMesh
    /// (the result); otherwise the base's previews.
    void AppendPreviewMeshes(IPreviewMeshSink& sink) override;

    const IDMap& GetFirstToSecondMap() const { return m_FirstToSecondMap; }

protected:
    /// How many one-rings the band grows by around its open-boundary triangles.
    virtual int BandRings() const = 0;
    /// Whether the commit's output triangles are the inserted triangles.
    virtual bool ReportsInsertedTriangles() const = 0;
    /// Called after the preview mesh was handed to the sink.
    virtual void DrawResultPreview() {}

    /// The triangles of the set with an open-boundary edge.
    std::set<unsigned> OpenEdgeTriangles(const std::set<unsigned>& sTriangles) const;
    /// Whether a surface edge is an open-boundary edge of the surface mesh.
    bool IsOpenEdge(unsigned a, unsigned b) const;
    /// For each edge of the loop (surface vertices) that is an open-boundary
    /// edge of the surface: its first vertex and the edge as ROIMesh ids. An
    /// edge the ROIMesh lacks is reported and left out.
    void ForEachOpenLoopEdge(const ROI& roi, const ROILoop& loop,
                             const std::function<void(unsigned nROIVertex, unsigned nROIEdge)>& visit) const;
    /// Empties m_FirstToSecondMap and appends region 0's EditMesh into
    /// region 1's (groups kept), filling the map.
    void AppendFirstRegion();
    /// Region 0 is valid and edited, region 1 valid: region 1 may connect.
    bool FirstRegionReady() const;
    /// The computed edit with region 1 edited, so its EditMesh is the result.
    bool ResultReady() const;

    /// Vertex of region 0's EditMesh -> the same vertex appended into region 1's.
    IDMap m_FirstToSecondMap{IDMap::Sparse};
};

}  // namespace xgm
