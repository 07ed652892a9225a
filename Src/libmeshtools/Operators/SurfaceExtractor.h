#pragma once
// The region extraction operator behind the Extract tool: every selected
// region gets a displaced copy of itself added to the surface, moved by a
// signed distance along a chosen direction or laid flat onto a plane at that
// distance. The region stays as it is; the copy is a separate sheet whose
// triangles are the edit's output. A negative distance also reverses the
// copy. On a textured surface every piece of the copy gets materials of its
// own, cropped from the region's texture images, recorded in the change.
//
// Direction modes: 0, 1 (and any unlisted value) each triangle's own normal;
// 2 the region's area-weighted normal; 3 the given direction as it is;
// 4, 5, 6 the X, Y and Z axes. End modes: 0 moves by the offset, 1 (with a
// direction mode of 2 or more) lays the copy on the plane through the region
// centroid moved by the offset along the direction.

#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "geometry/Frame3.h"

namespace xgm {

class SurfaceExtractor : public MultiComponentMeshEdit
{
public:
    struct ExtractROI
    {
        /// The component's triangles as ROIMesh ids.
        std::set<unsigned> vTriangles;
        /// The component's boundary loops, ROIMesh vertex ids.
        std::vector<ROILoop> vLoops;
        /// Per loop, the same loop on the appended copy (EditMesh ids).
        std::vector<std::vector<unsigned>> vCopyLoops;
        /// Mean boundary edge length of the last loop (mean edge length without loops).
        float fMeanEdgeLength = 0.0f;
        Wm4::Vector3f vCentroid = Wm4::Vector3f::ZERO;
        Wm4::Vector3f vNormal = Wm4::Vector3f::UNIT_Z;
        /// Every loop edge is an open boundary edge of the surface.
        bool bOpenPatch = true;
        VFTriangleMesh extractMesh;
        /// The copy's triangles in EditMesh ids.
        std::vector<unsigned> vNewTriangles;
    };

    SurfaceExtractor() = default;
    ~SurfaceExtractor() override = default;

    /// Non-finite values are ignored.
    void SetOffset(float fOffset);
    void SetDirectionMode(int nMode, const Wm4::Vector3f& vDirection);
    /// The frame is kept for the caller; no computation reads it.
    void SetEndMode(int nMode, const Frame3f& endFrame);
    /// Defaults from the regions: twice the mean boundary edge length to three
    /// decimals, region normal direction, move end mode. Without regions the
    /// stored values stay.
    void InitializeParameters();

    float GetOffset() const { return m_fOffset; }
    int GetDirectionMode() const { return m_nDirectionMode; }
    const Wm4::Vector3f& GetDirection() const { return m_vDirection; }
    int GetEndMode() const { return m_nEndMode; }
    float GetMeanEdgeLength() const { return m_fMeanEdgeLength; }
    const std::vector<ExtractROI>& GetExtractROIs() const { return m_vExtractROIs; }

    bool FinalizeEdit(unsigned nROI) override;
    void AppendPreviewMeshes(IPreviewMeshSink& sink) override;
    bool RequireDisjointROIs() override { return true; }
    bool RequireManifoldLoops() override { return true; }
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool ReportsOutputTriangles() override { return true; }
    bool PreserveUVs() override { return true; }
    void ExpandROI(ComponentInfo& /*component*/, ROI& /*roi*/) override {}
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    void PostInitializeEditROIs() override {}
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    using MultiComponentMeshEdit::GetOutputTriangles;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;
    bool UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange) override;

protected:
    Wm4::Vector3f TriangleDirection(const VFTriangleMesh& mesh, unsigned tID, const ExtractROI& extroi) const;
    void MoveCorners(Wm4::Vector3f vCorners[3], const Wm4::Vector3f& vDirection, const ExtractROI& extroi) const;

    float m_fOffset = 0.1f;
    int m_nDirectionMode = 0;
    Wm4::Vector3f m_vDirection = Wm4::Vector3f::UNIT_Z;
    int m_nEndMode = 0;
    Frame3f m_endFrame;
    float m_fMeanEdgeLength = 0.0f;
    std::vector<ExtractROI> m_vExtractROIs;
    std::vector<Wm4::Vector3f> m_vMovedPositions;
};

}  // namespace xgm
