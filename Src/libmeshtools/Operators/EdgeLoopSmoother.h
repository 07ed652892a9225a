#pragma once
// The operator behind Smooth Boundary: the closed edge loops that separate
// each selected region from the rest of the surface are made smoother by
// moving their vertices over the surface, and the vertices of a band of
// one-rings around the loops are relaxed to follow. Nothing is added or
// removed: the commit is one vertex change per region (MoveVertices),
// followed by a face-group change that puts each region's selected triangles
// into a group of its own, so the smoothed loops become group borders.
//
// Each pass moves every loop vertex towards the middle of its two loop
// neighbours (weight 0.6 x smoothness), pushes it back out along the loop's
// local bend (preserve shape, against shrinking) and projects it onto the
// projection target or the unedited surface; a loop vertex that lies on a
// face-group border slides along the border edges that meet it instead.
// Pinned loop vertices (AddVertexConstraint) are put back at their pins after
// every step, and with preserve boundary the loop vertices on the surface's
// open boundary keep the place they had when the regions were computed. The
// band vertices then move towards their one-ring centroids and back onto the
// surface; band vertices on group borders stay.
//
// The scratch vectors are fields of the operator: regions are smoothed one
// after another, never in parallel.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class ISpatialTargetQuery;

class EdgeLoopSmoother : public MultiComponentMeshEdit
{
public:
    /// A pinned loop vertex as one region sees it.
    struct ROIConstraint
    {
        unsigned nEditVertex = IMesh::InvalidID;
        Wm4::Vector3f vPosition = Wm4::Vector3f::ZERO;
    };

    /// Per-region working data, indexed like m_vROIs.
    struct LoopSmoothData
    {
        /// The component's boundary loops, vLoop mapped to EditMesh ids.
        std::vector<ROILoop> vSmoothLoops;
        /// EditMesh vertices on none of these loops and on none of the
        /// region's own border loops, ascending.
        std::vector<unsigned> vBandVertices;
        /// Per loop and vertex: the surface vertex lies on the open boundary.
        std::vector<std::vector<bool>> vLoopOnMeshBoundary;
        /// Per loop and vertex: the surface vertex's position and normal when
        /// the region was initialised.
        std::vector<std::vector<Wm4::Vector3f>> vOriginalPositions;
        std::vector<std::vector<Wm4::Vector3f>> vOriginalNormals;
        /// Surface vertex -> its pin, for the pins on this region's loops.
        std::map<unsigned, ROIConstraint> mConstraints;
        /// The face group the region's selected triangles go into.
        int nGroupID = -1;
    };

    EdgeLoopSmoother();
    ~EdgeLoopSmoother() override;

    // ---- Parameters ---------------------------------------------------------------------

    /// Clamped to [0, 1].
    void SetSmoothness(float fSmoothness);
    /// Clamped to [0, 1].
    void SetPreserveShape(float fPreserveShape);
    /// Clamped to [1, 1000] as an unsigned number: a negative count gives 1000.
    void SetIterations(int nIterations);
    /// Clamped to [0, 100] as an unsigned number; recomputes the regions.
    void SetExpandLoops(int nExpandLoops);
    void SetPreserveBoundary(bool bPreserve);
    void SetPreserveGroupBorders(bool bPreserve);
    void SetProjectToTarget(bool bProject);
    /// Stored; the computed edit stays.
    void SetProjectionTarget(std::shared_ptr<ISpatialTargetQuery> pTarget);
    /// The defaults of all seven parameters; the computed edit stays.
    void ResetParameters();

    float GetSmoothness() const { return m_fSmoothness; }
    float GetPreserveShape() const { return m_fPreserveShape; }
    int GetIterations() const { return m_nIterations; }
    int GetExpandLoops() const { return m_nExpandLoops; }
    bool GetPreserveBoundary() const { return m_bPreserveBoundary; }
    bool GetPreserveGroupBorders() const { return m_bPreserveGroupBorders; }
    bool GetProjectToTarget() const { return m_bProjectToTarget; }
    const std::shared_ptr<ISpatialTargetQuery>& GetProjectionTarget() const { return m_pProjectionTarget; }
    const std::vector<LoopSmoothData>& GetLoopData() const { return m_vLoopData; }

    // ---- Pinned loop vertices -----------------------------------------------------------

    /// Pins a surface vertex of a component loop at a position. False when no
    /// region's loops hold the vertex (the pin is kept and offered again when
    /// the regions are recomputed).
    bool AddVertexConstraint(unsigned vID, const Wm4::Vector3f& vPosition);
    void RemoveVertexConstraint(unsigned vID);
    bool HasVertexConstraint(unsigned vID) const;
    bool GetVertexConstraint(unsigned vID, Wm4::Vector3f& vPosition) const;
    const std::map<unsigned, Wm4::Vector3f>& GetVertexConstraints() const { return m_VertexConstraints; }

    // ---- Queries --------------------------------------------------------------------------

    /// The component-loop vertex (surface id) nearest to the point within the
    /// radius (strictly); the first found wins a tie; InvalidID for none.
    unsigned FindNearestLoopVertex(const Wm4::Vector3f& vPoint, float fRadius) const;
    /// The projection of loop vertices: onto the projection target when asked
    /// for and present, else onto the surface's octree. False (result
    /// untouched) when the projection finds no point.
    bool ProjectPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vResult) const;
    VFTriangleMesh* GetSurfaceMesh() const;

    /// The point nearest to q on the segments from a to each vertex of the
    /// set (positions of mesh, ascending ids, double precision); the first
    /// segment wins a tie. False (result untouched) for an empty set.
    static bool ProjectToBorderSegments(const VFTriangleMesh& mesh, unsigned a, const std::set<unsigned>& sNeighbours,
                                        const Wm4::Vector3f& q, Wm4::Vector3f& vResult);

    // ---- Hooks --------------------------------------------------------------------------------

    int GetChangeType() override { return MoveVertices; }
    bool HasFollowUpChange() override { return true; }
    void BuildFollowUpChange(std::shared_ptr<SurfaceChange> pChange) override;
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    void PostInitializeEditROIs() override {}
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    void GetPreviewGeometry(std::vector<EditPreview>& vPreviews) override;

private:
    bool AssignConstraintToROI(unsigned vID, const Wm4::Vector3f& vPosition, unsigned nROI);
    void PinConstraints(VFTriangleMesh& editMesh, const LoopSmoothData& data) const;
    void SmoothLoop(VFTriangleMesh& editMesh, const ROILoop& loop,
                    const std::map<unsigned, std::pair<unsigned, std::set<unsigned>>>& mBorderSegments);
    void RelaxBand(VFTriangleMesh& editMesh, const LoopSmoothData& data, const std::set<unsigned>& sGroupBorder);

    float m_fSmoothness = 0.5f;
    float m_fPreserveShape = 0.5f;
    int m_nIterations = 30;
    int m_nExpandLoops = 2;
    bool m_bPreserveBoundary = false;
    bool m_bPreserveGroupBorders = true;
    bool m_bProjectToTarget = false;
    std::shared_ptr<ISpatialTargetQuery> m_pProjectionTarget;
    std::map<unsigned, Wm4::Vector3f> m_VertexConstraints;
    std::vector<LoopSmoothData> m_vLoopData;

    // Scratch space of the passes, reused by every region.
    std::vector<Wm4::Vector3f> m_vNewPositions;
    std::vector<float> m_vMoveLengths;
    std::vector<Wm4::Vector3f> m_vShapeDirections;
    std::vector<bool> m_vBandSmoothed;
};

}  // namespace xgm
