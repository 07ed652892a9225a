#pragma once
// The volume (sculpting) brush ("VolBrush", tool type 34): the user drags over
// one mesh object and every stroke sample becomes a stamp that the active 3D
// brush operation applies to the vertices near it; the touched region is then
// refined or coarsened, or only its spatial structures refreshed.
//
// Input only places the brush: UpdateHitPoint (hover), BeginStroke,
// ContinueStroke (pointer rays) or SetBrushHitAtPoint / ContinueStrokeAtPoint
// (points, for stored commands). The work is done once per drawn frame in
// PreRenderUpdate: the region of every stamp (two when symmetric) is gathered
// and the pending stamp is applied, then the stamps of every sample queued
// meanwhile. A stamp always lands one
// sample behind the pointer; a sample that arrives while a stamp is pending
// waits in the queue. The first sample after the press does not stamp the
// press point a second time. EndStroke applies every stamp still due, with a
// last one on the final sample, and records the stroke as one history step of
// the mesh object: a region replacement when the stroke began with refinement
// on, a vertex change otherwise.
//
// The tool carries a primary and a secondary brush (operation, settings
// record and falloff each); brush choices and shared options live in the
// tool manager's brush settings so the next brush tool starts where this one
// stopped. Setters of the brush and filter values act only while the tool is
// active and the value changes; the refinement and symmetry-plane setters act
// at any time. None records an undo step.
//
// UI thread only.

#include <memory>
#include <vector>

#include "BrushTools/IVolBrush.h"
#include "BrushTools/TypedSculptBrushTool.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
struct BrushContext;
}  // namespace xgm

namespace fc {

class BrushSettingsManager;
class VolumeBrushStampBuilder;

class VolumeBrushTool : public TypedSculptBrushTool<VolumeBrushKind>
{
public:
    /// Inactive; the symmetry plane is x = 0.
    VolumeBrushTool();
    ~VolumeBrushTool() override;

    // ---- Tool -------------------------------------------------------------------------

    static constexpr int TypeID = ToolTypeId::VolumeBrush;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override { return "VolBrush"; }

    // ---- BrushTool ----------------------------------------------------------------------

    // Only 3D operations and stamps are taken (TypedSculptBrushTool).

    /// True when the tool's manager has a projection target.
    virtual bool CanBrushOnTarget();
    /// The same test as CanBrushOnTarget.
    virtual bool CanAttractToTarget();
    bool GetBrushOnTarget() const { return m_bBrushOnTarget; }
    void SetBrushOnTarget(bool bOnTarget);
    float GetAttractStrength() const { return m_fAttractStrength; }
    void SetAttractStrength(float fStrength);
    /// The plane normal (third axis of the current symmetry frame).
    Wm4::Vector3f GetSymmetryNormal() const { return m_PlaneFrame.GetZAxis(); }
    /// Turns the default plane's normal (+X) onto the vector and makes that
    /// the plane's rotation.
    void SetSymmetryNormal(const Wm4::Vector3f& vNormal);

    // ---- IVolBrush (strength, size, symmetry, lazyness and flow as the surface brush) ---

    void SetStrength(float fStrength) override;
    void SetSize(float fSize) override;
    /// Taken as it is.
    void SetLazyness(float fLazyness) override { SetLazynessValue(fLazyness); }
    bool SupportsDepth() override { return true; }
    float GetDepth() override { return ActiveSettings().fDepth; }
    void SetDepth(float fDepth) override;
    bool SupportsVolumetric() override { return true; }
    bool GetVolumetric() override { return ActiveSettings().bVolumetric; }
    void SetVolumetric(bool bVolumetric) override;
    /// "surfSnap": the mirrored stroke is cast at the mesh.
    bool SupportsSnapping() override { return true; }
    bool GetSnapping() override { return m_bSurfSnap; }
    void SetSnapping(bool bSnap) override;
    Wm4::Vector4f GetColor() const { return m_vColor; }
    void SetColor(const Wm4::Vector4f& vColor) { SetBrushColor(vColor); }
    /// The active operation's defaults for strength, spacing, depth,
    /// iterations, volumetric and invert; the filters are left alone.
    void ResetToDefaults() override;

    // ---- IMeshRefinement ---------------------------------------------------------------

    /// The active operation's refinement defaults (with hold boundary and
    /// preserve groups) replace those of the active record.
    void ResetRefinementDefaults() override;

    // ---- IBrushFilterProp --------------------------------------------------------------

    /// The same reset as the brush values' (the filters are not touched).
    void ResetFilterDefaults() override { ResetToDefaults(); }

    // ---- ITransformable (the symmetry plane) ------------------------------------------

    /// Moves below 2^-23 (squared) are ignored.
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;

    // ---- hit testing and strokes --------------------------------------------------------

    /// Places the brush where the ray meets the mesh (or the projection
    /// target, or the camera-facing plane through the last brush point).
    /// Always true.
    bool UpdateHitPoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    /// The point form of UpdateHitPoint. Always true.
    bool SetBrushHitAtPoint(const Wm4::Vector3f& vPoint);
    void BeginStroke(float fPressure);
    /// One stroke sample; with bApply it makes a stamp pending. While a stamp
    /// is pending the sample is queued and taken after it.
    void ContinueStroke(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, float fPressure,
                        bool bApply);
    void ContinueStrokeAtPoint(const Wm4::Vector3f& vPoint, float fPressure, bool bApply);
    /// Records the stroke; nothing unless one is active.
    void EndStroke() override;
    void SetButtonDown() { m_bButtonDown = true; }
    void ClearButtonDown() { m_bButtonDown = false; }
    bool IsButtonDown() const { return m_bButtonDown; }
    /// Switches to the secondary (true) or primary brush.
    void SetSecondaryBrushActive(bool bSecondary) { SelectSecondaryBrush(bSecondary, true); }
    /// Inverts the operation of the stamps that follow.
    void SetStrokeModifier(bool bModifier) { m_bStrokeModifier = bModifier; }
    /// Sample centres, stamp centres and surface points, one each (two when
    /// symmetric, the mirrored ones second).
    void GetBrushIndicator(std::vector<Wm4::Vector3f>& vSamples, std::vector<Wm4::Vector3f>& vStamps,
                           std::vector<Wm4::Vector3f>& vSurface) const;

    // ---- stroke application -------------------------------------------------------------

    /// Displaces the stamp regions, then refines or coarsens the touched
    /// triangles; false, doing nothing, until a frame has gathered the regions.
    bool ApplyBrush();
    /// Displaces the stamp regions and refreshes the octree and normals only.
    bool ApplyDisplacementOnly();

    // ---- queries for the UI, renderer and tests ---------------------------------------------

    bool IsHitValid() const { return m_bHitValid; }
    /// Whether the last UpdateHitPoint met the mesh (or the projection target).
    bool IsHitOnSurface() const { return m_bHitOnSurface; }
    bool IsStampPending() const { return m_bSamplePending; }
    const std::vector<xgm::BrushROI>& GetStampRecords() const { return m_vROIs; }
    /// The triangles of the regions shown while hovering (ascending).
    const std::vector<unsigned>& GetCurrentRegion() const { return m_vRegionTriangles; }
    /// The modified vertices of the last application (ascending).
    const std::vector<unsigned>& GetModifiedVertices() const { return m_vModifiedVertices; }
    /// Whether a remesher outlives the application that made it (never: it is
    /// released when Apply returns).
    bool HoldsRemesher() const { return m_bHoldsRemesher; }
    /// The adaptive collapse angle of the last Apply in radians; negative when
    /// adaptive refinement was off.
    float GetLastAdaptiveAngle() const { return m_fLastAdaptiveAngle; }
    /// The smoothing weight handed to the remesher by the last Apply.
    float GetLastSmoothingAlpha() const { return m_fLastSmoothingAlpha; }
    /// The strength the operation saw at the last stamp.
    float GetLastAppliedStrength() const { return m_fLastAppliedStrength; }
    /// The stroke's face group (restrictToGroup), InvalidID while unset.
    unsigned GetStrokeGroup() const { return m_nStrokeGroup; }
    std::shared_ptr<xgm::BrushOperation3D> GetActiveOperation() const { return SelectedOperation(); }

private:
    /// The tool manager's brush settings, else the tool's own.
    BrushSettingsManager* Shared() const override;
    void AnnounceOperation() override;
    void LoadOwnSettings() override;
    void BindForActivation() override;
    void ResetForActivation() override;
    void OnTargetMeshChanged() override;
    bool FollowsSurface() const;

    // Hit testing.
    bool CastTarget(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vCentre,
                    Wm4::Vector3f& vSurface);
    Wm4::Vector3f NearestSurfacePoint(const Wm4::Vector3f& vPoint) const;
    void MirrorAllPoints();

    // Regions and application.
    void RunStrokeStep() override;
    void TakeStrokeSample(const BrushStrokeSample& sample) override;
    void TakeStrokeRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bApply);
    void TakeStrokePoint(const Wm4::Vector3f& vPoint, bool bApply);
    void GatherRegions();
    void AddRegionFootprints() override;
    bool ApplyPendingStamp() override { return m_bRefineStroke ? ApplyBrush() : ApplyDisplacementOnly(); }
    void BuildContext(xgm::BrushContext& context) const;
    float PrepareSettings(xgm::BrushSettings& settings);
    void DisplaceStamps(bool bMarkTriangles, xgm::BrushSettings& settings);

    // Used when the tool manager has no brush settings of its own.
    std::unique_ptr<BrushSettingsManager> m_pOwnSettings;
    std::unique_ptr<VolumeBrushStampBuilder> m_pStamps;

    bool m_bSurfSnap = false;
    bool m_bBrushOnTarget = false;
    float m_fAttractStrength = 0.0f;
    unsigned m_nStrokeGroup = 0xFFFFFFFFu;

    // Hit state.
    Wm4::Vector3f m_vStampCentre = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vSampleCentre = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vSurfacePoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vMirrorStampCentre = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vMirrorSampleCentre = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vMirrorSurfacePoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    bool m_bHitValid = false;
    bool m_bHitOnSurface = false;

    // Stroke state.
    bool m_bRefineStroke = false;
    /// The next applied stamp is the press stamp of the stroke.
    bool m_bPressStampDue = false;
    bool m_bStrokeModifier = false;
    bool m_bButtonDown = false;
    bool m_bRegionReady = false;

    std::vector<xgm::BrushROI> m_vROIs;
    std::vector<unsigned> m_vRegionTriangles;

    bool m_bHoldsRemesher = false;
    float m_fLastAdaptiveAngle = -1.0f;
    float m_fLastSmoothingAlpha = 0.0f;
    float m_fLastAppliedStrength = 0.0f;
};

}  // namespace fc
