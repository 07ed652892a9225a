#pragma once
// The tool with which the user draws a stroke across one mesh object (tool
// type 3, "Stroke"). Its UI hands it one sample per input event: the screen
// position, the surface frame under the cursor and the hit triangle. Samples
// wait in a pending list and are taken over just before each frame
// (PreRenderUpdate), so a stroke is recorded at the rate of the input events.
//
// While the cursor is over the surface the tool keeps a geodesic stamp
// preview under it (the triangles around the cursor with brush-local UVs
// written into the mesh's vertex UVs); a cursor on a surface facing away
// from the camera shows none.
//
// The end of a stroke decides whether it is closed (more than four frames,
// at least 50 px long and its ends within 25 px, measured at their midpoint's
// depth) and records one history step, which undo and redo pass through
// without changing the tool.
//
// From the recorded stroke the tool derives, when asked and never while a
// stroke is being recorded (StrokeSelectionToolRegion.cpp): the working
// stroke, resampled every 0.025 units on the surface, smoothed and with X
// along the stroke; and the stroke region, a copy of the surface band around
// it out to the region radius whose vertex UVs are (arc length along the
// stroke, signed distance across it), optionally laid out as rigidly as
// possible, raised by a ridge along the stroke for display. The working stroke has at most 16 frames per recorded frame, so
// a long stroke in small scene units stays quick to lay out.
//
// The tool offers the selection interface of selection tools over an area
// selection made at activation, but a stroke never selects triangles, so it
// always reports that nothing is selected. Brush size lives in the tool
// manager's brush settings. UI thread only.

#include <memory>
#include <set>
#include <vector>

#include "BrushTools/IBrush.h"
#include "Core/ISelection.h"
#include "Core/Tool.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector2.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class GSurface;
class IDMap;
class Image;
class Material;
class MeshCurveExpMap;
class SurfaceAreaSelection;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class MeshSO;

class StrokeSelectionTool : public Tool, public IBrush, public ISelection
{
public:
    /// Tool type id of the stroke selection tool.
    static const int TypeID = ToolTypeId::StrokeSelection;

    /// One recorded input event.
    struct StrokeSample
    {
        Wm4::Vector2f vScreen;
        xgm::Frame3f frame;
        unsigned nTriangle;
        /// Given by the UI from the event's modifiers; only kept.
        bool bFlag;
    };

    StrokeSelectionTool();
    ~StrokeSelectionTool() override;

    // ---- Tool -------------------------------------------------------------------

    /// 3.
    int GetType() const override;
    /// "Stroke".
    std::string GetTypeName() const override;
    /// Base step, then the brush radius from the shared brush settings.
    void SetToolManager(std::weak_ptr<ToolManager> pManager) override;
    /// Makes the area selection on the first activation and measures the
    /// mesh's longest edge.
    bool Activate() override;
    /// Base step, then the target's owner stack loses its top.
    void Shutdown() override;
    /// 2: the tool stays active.
    int GetAcceptAction() override;
    /// 4: the tool is popped.
    int GetCancelAction() override;
    /// Takes over the pending samples.
    void PreRenderUpdate() override;

    // ---- IBrush: the size only ----------------------------------------------------------

    int GetBrushType() override { return 2; }
    bool SupportsSize() override { return true; }
    float GetSize() override { return m_fBrushRadius; }
    /// While active: the new radius (also into the brush settings), a new
    /// stamp preview, and the region widened or narrowed when the change
    /// takes it past its radius.
    void SetSize(float fSize) override;

    // ---- ISelection ---------------------------------------------------------------------

    /// Never true: no stroke selects triangles.
    bool HasSelection() override;
    void GetSelectedTriangles(std::set<unsigned>& triangles) const;
    xgm::SurfaceAreaSelection* GetSelection() const { return m_pSelection.get(); }

    // ---- target -------------------------------------------------------------------------

    /// Set once, by the builder.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget) { m_pTargetSO = pTarget; }
    virtual std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTargetSO; }

    // ---- strokes ------------------------------------------------------------------------

    void StopStrokeRecording() { m_bRecording = false; }
    /// A new stroke: no samples or frames, the region radius back to the
    /// brush radius and the region out of date.
    bool BeginStrokeRecording();
    /// The cursor: its screen position, then SetStrokeFrame.
    void BeginStroke(const Wm4::Vector2f& vScreen, const xgm::Frame3f& frame, unsigned nTriangle);
    /// The cursor's frame and triangle; its stamp preview is to be made again.
    void SetStrokeFrame(const xgm::Frame3f& frame, unsigned nTriangle);
    /// Queues the cursor as a sample.
    void AddStrokeSample(bool bFlag);
    /// Ends the recording, decides whether the stroke is closed, drops the raw
    /// samples and records one history step.
    bool FinishStroke();
    /// Makes the stamp preview at the cursor when it is due; false when there
    /// is none (no cursor, or a surface facing away from the camera).
    bool UpdateStampPreview();
    const std::vector<unsigned>& GetStampPatchTriangles();
    /// The cursor frame while its preview shows (none or one).
    const std::vector<xgm::Frame3f>& GetStrokePoints();
    float GetStrokeLength() const { return m_fStrokeLength; }
    bool IsStrokeClosed() const { return m_bClosed; }

    /// The closed-stroke rule on frame origins, with p the world length of
    /// 25 pixels at the ends' midpoint: more than four frames, length at
    /// least 2p, ends closer than p.
    static bool IsClosedStroke(const std::vector<xgm::Frame3f>& vFrames, float fPixelLength25);

    // ---- the stroke region (StrokeSelectionToolRegion.cpp) --------------------------------

    /// Rebuilds the working stroke and the region when out of date (not while
    /// recording), then offsets the band above the surface and raises the ridge.
    void UpdateStrokeRegion();
    /// Each brings the region up to date first.
    const xgm::VFTriangleMesh& GetRegionMesh();
    const xgm::IDMap& GetRegionVertexMap();
    bool IsStrokeRegionValid();
    /// A change marks the region out of date.
    void SetUseARAP(bool bUse);
    bool GetUseARAP() const { return m_bUseARAP; }
    void SetUseDiscRegion(bool bUse);
    bool GetUseDiscRegion() const { return m_bUseDiscRegion; }
    void SetRidgePreview(bool bRidge) { m_bRidgePreview = bRidge; }
    /// Colours the region's vertices red by how far their UVs are from
    /// geodesic distances to the stroke and logs the largest and the mean
    /// error; answers the largest.
    float ReportGeodesicError();
    /// The ridge height at region UV (u, v) for brush radius r and stroke length L.
    static float RidgeHeight(float u, float v, float r, float fLength);
    /// Working frames for a stroke of this length from this many recorded
    /// frames: one every 0.025 units, at most 16 per recorded frame.
    static size_t ResampleCount(float fLength, size_t nStrokeFrames);
    const std::vector<xgm::Frame3f>& GetWorkingFrames() const { return m_vWorkingFrames; }

    // ---- the crease guide and snapping (StrokeSelectionToolGuide.cpp) ----------------------

    /// The region, as it lies on the surface, laid out by its UVs (the larger
    /// side over 256 of 512 texels), each texel the normalised mean
    /// curvature; rebuilt after the region changes.
    const xgm::Image& GetCreaseGuideImage();
    /// The material whose diffuse map holds the packed guide image.
    std::shared_ptr<xgm::Material> GetGuideImage();
    /// A copy of the region whose UVs point into that material's texture.
    xgm::GSurface* GetGuideSurface();
    int GetGuideImageVersion() const { return m_nGuideImageVersion; }
    /// The working stroke pulled toward the brightest guide texels near it.
    void SnapStrokeToCreases();
    /// The snapped stroke becomes the stroke; the region and the snapping follow.
    void RebuildStrokeOnSurface();
    const std::vector<xgm::Frame3f>& GetSnappedFrames() const { return m_vSnappedFrames; }
    const std::vector<Wm4::Vector2f>& GetSnappedUVs() const { return m_vSnappedUVs; }
    /// n points along the polyline: the first, interior ones every L / (n + 1)
    /// of its length L, the last (fewer than five points are copied).
    static void ResamplePolyline2(const std::vector<Wm4::Vector2f>& vPoints, std::vector<Wm4::Vector2f>& vOut,
                                  size_t n);
    const std::vector<unsigned>& GetWorkingTriangles() const { return m_vWorkingTriangles; }

    // ---- direct reads ---------------------------------------------------------------------

    float GetBrushRadius() const { return m_fBrushRadius; }
    float GetRegionRadius() const { return m_fRegionRadius; }
    int GetRegionVersion() const { return m_nRegionVersion; }
    float GetLongestEdge() const { return m_fLongestEdge; }
    bool IsRecordingStroke() const { return m_bRecording; }
    const std::vector<StrokeSample>& GetRawSamples() const { return m_vRawSamples; }
    const std::vector<StrokeSample>& GetPendingSamples() const { return m_vPendingSamples; }
    const std::vector<xgm::Frame3f>& GetStrokeFrames() const { return m_vStrokeFrames; }
    const std::vector<unsigned>& GetStrokeTriangles() const { return m_vStrokeTriangles; }
    const Wm4::Vector2f& GetCursorScreenPosition() const { return m_vCursorScreen; }

private:
    void AppendHistoryNode(bool bLoud);
    void ComputeStampPatch();

    // Region steps.
    void ComputeStrokeRegion();
    void ResampleStroke();
    void SmoothStrokeOnSurface(float fWeight);
    float MeasureStroke() const;
    void OrientStrokeFrames();
    void BuildDiscRegion(float fRadius);
    void ApplyRidgePreview();
    /// Lays the band out as rigidly as possible, held at the stroke's
    /// triangles to (arc length, signed distance).
    void ComputeARAPLayout();
    /// The surface point nearest p with the interpolated surface frame there.
    bool ProjectToSurface(const Wm4::Vector3f& p, xgm::Frame3f& frame, unsigned& nTriangle) const;

    std::unique_ptr<xgm::SurfaceAreaSelection> m_pSelection;
    std::shared_ptr<MeshSO> m_pTargetSO;
    std::vector<StrokeSample> m_vRawSamples;
    std::vector<xgm::Frame3f> m_vStrokeFrames;
    std::vector<unsigned> m_vStrokeTriangles;
    std::vector<xgm::Frame3f> m_vWorkingFrames;
    std::vector<unsigned> m_vWorkingTriangles;
    std::unique_ptr<xgm::MeshCurveExpMap> m_pCurveExpMap;
    std::unique_ptr<xgm::VFTriangleMesh> m_pRegionMesh;
    // The region before its display lift and ridge, as the guide reads it.
    std::unique_ptr<xgm::VFTriangleMesh> m_pSurfaceRegionMesh;
    std::unique_ptr<xgm::IDMap> m_pRegionVertexMap;
    bool m_bUseDiscRegion = false;
    bool m_bUseARAP = false;
    bool m_bRidgePreview = true;
    bool m_bARAPDone = false;
    std::unique_ptr<xgm::GSurface> m_pGuideSurface;
    std::shared_ptr<xgm::Image> m_pGuideImage;
    std::shared_ptr<xgm::Material> m_pGuideMaterial;
    bool m_bGuideCached = false;
    int m_nGuideImageVersion = 0;
    float m_fGuideUVScale = 1.0f;
    std::vector<xgm::Frame3f> m_vSnappedFrames;
    std::vector<Wm4::Vector2f> m_vSnappedUVs;
    double m_fLastCurveMapSeconds = 0.0;
    float m_fStrokeLength = 0.0f;
    bool m_bClosed = false;
    bool m_bRegionValid = false;
    float m_fRegionRadius = 0.0f;
    float m_fLongestEdge = 0.0f;
    int m_nRegionVersion = 0;
    float m_fBrushRadius = 0.0f;

    Wm4::Vector2f m_vCursorScreen{0.0f, 0.0f};
    xgm::Frame3f m_CursorFrame;
    unsigned m_nCursorTriangle = 0;
    bool m_bCursorSet = false;
    std::vector<xgm::Frame3f> m_vStampFrames;
    std::vector<StrokeSample> m_vPendingSamples;
    bool m_bRecording = false;
    bool m_bPreviewPending = false;
    bool m_bPreviewDone = false;
    std::vector<unsigned> m_vStampPatchTriangles;
    std::vector<unsigned> m_vScratchVertices;
    std::vector<Wm4::Vector2f> m_vScratchUVs;
};

}  // namespace fc
