#pragma once
// The common part of the two sculpting brushes, the surface brush and the
// volume brush: what they keep alike on top of BrushTool.
//
// - The target: the mesh object the strokes edit (pushed on its owner
//   stack), its mesh and octree, and the change tracker that turns a stroke
//   into one history step of the object.
// - The brush values kept in the shared brush settings (size, paint colour,
//   symmetry, lazyness, flow) and the primary and secondary settings
//   records; the active one is the secondary's while the secondary brush is
//   in use. The setters of the brush values act only while the tool is
//   active and the value changes.
// - The refinement values of the active record ("IMeshRefinement"; the
//   setters act at any time, clamp to [0, 1] keeping NaN, and announce only a
//   change) and the filter flags of the shared brush settings
//   ("IBrushFilterProp"; the setters act only while the tool is active and
//   the flag changes).
// - The symmetry plane ("ITransformable"): a frame whose Z axis, world X at
//   rest, is the plane's normal, turned by the plane's rotation about its
//   origin; every move is stored in the shared brush settings and redraws
//   the view whole. It cannot be scaled or translated.
// - The life cycle (activation binds the target and puts the plane through
//   its middle, deactivation ends a stroke and lets the octree go), the
//   frame's stroke steps, the casting of the pointer ray at the mesh, the
//   stamp of a pending sample with the region it changed, the refinement of
//   the touched triangles and the record of a stroke.
//
// Each change stores the active record in the shared settings under the
// active operation, so that the next brush tool starts where this one
// stopped. The concrete tools give the shared settings, their brush change
// signal, the brushes of their kind (TypedSculptBrushTool), the regions and
// the application of a stamp, the resets of the defaults, the origin and
// rotation tests of their plane setters, and everything else.
//
// UI thread only.

#include <memory>
#include <vector>

#include "BrushTools/BrushTool.h"
#include "BrushTools/IBrushFilterProp.h"
#include "BrushTools/IMeshRefinement.h"
#include "Brushes/BrushSettings.h"
#include "Core/ITransformable.h"
#include "Core/ToolParameter.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class GSurface;
class IMeshOctree;
class MeshChangeTracker;
class MeshRefinement;
class VFTriangleMesh;
struct BrushContext;
}  // namespace xgm

namespace fc {

class BrushSettingsManager;
class ToolParameterSet;

class SculptBrushTool : public BrushTool, public IMeshRefinement, public IBrushFilterProp, public ITransformable
{
public:
    ~SculptBrushTool() override;

    // ---- Tool ----------------------------------------------------------------------------

    bool IsTransient() const override { return true; }
    /// Also loads the brushes and shared values of the manager's brush settings.
    void SetToolManager(std::weak_ptr<ToolManager> pManager) override;
    /// Binds the target, puts the symmetry plane through its middle (turned
    /// as it was left) and announces the brush.
    bool Activate() override;
    /// Ends a running stroke, clears the target's polygons when a stroke
    /// changed its triangles, and stops the octree's tracking of changed nodes.
    bool Deactivate() override;
    void Shutdown() override;
    /// The per-frame stroke step, with the changed region carried over into
    /// the current view.
    void PreRenderUpdate() override;

    // ---- BrushTool -----------------------------------------------------------------------

    bool IsSymmetric() override { return m_bSymmetric; }
    bool IsSecondaryBrushActive() override { return m_bSecondary; }
    void SetBrushColor(const Wm4::Vector4f& vColor) override;
    Wm4::Vector4f GetBrushColor() override { return m_vColor; }
    /// Binds the tool to the object (pushed on its owner stack).
    void SetTarget(std::shared_ptr<MeshSO> pTarget) override;
    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTarget; }

    // ---- brush values (both brush interfaces have them) ----------------------------------

    virtual float GetStrength() = 0;
    virtual void SetStrength(float fStrength) = 0;
    virtual float GetSize() = 0;
    virtual void SetSize(float fSize) = 0;
    virtual bool GetSymmetry() = 0;
    virtual void SetSymmetry(bool bSymmetry) = 0;
    /// Whether the held button keeps stamping ("continuous").
    virtual bool GetFlow() = 0;

    /// Records the stroke; nothing unless one is active.
    virtual void EndStroke() = 0;
    bool IsStrokeActive() const { return m_bStrokeActive; }
    /// Stamps applied since the tool was made.
    int GetAppliedStampCount() const { return m_nAppliedStamps; }

    // ---- IMeshRefinement ---------------------------------------------------------------

    bool SupportsAdaptiveRefinement() override { return true; }
    bool IsMeshRefinementAvailable() override { return true; }
    bool HasEnableRefinement() override { return true; }
    bool GetEnableRefinement() override { return ActiveSettings().bRefine; }
    void SetEnableRefinement(bool bEnable) override;
    bool HasRefine() override { return true; }
    float GetRefine() override { return ActiveSettings().fRefinement; }
    void SetRefine(float fRefine) override;
    bool HasReduce() override { return true; }
    float GetReduce() override { return ActiveSettings().fReduce; }
    void SetReduce(float fReduce) override;
    bool HasRefineSmooth() override { return true; }
    float GetRefineSmooth() override { return ActiveSettings().fRefineSmoothing; }
    void SetRefineSmooth(float fSmooth) override;
    bool HasRefineAdaptive() override { return true; }
    float GetRefineAdaptive() override { return ActiveSettings().fRefineAdaptivity; }
    void SetRefineAdaptive(float fAdaptive) override;

    // ---- IBrushFilterProp --------------------------------------------------------------

    bool IsBrushFilterAvailable() override { return true; }
    bool HasRestrictToGroup() override { return true; }
    bool GetRestrictToGroup() override;
    void SetRestrictToGroup(bool bRestrict) override;
    bool HasRestrictToExterior() override { return true; }
    bool GetRestrictToExterior() override;
    void SetRestrictToExterior(bool bRestrict) override;
    bool HasHoldBoundary() override { return true; }
    bool GetHoldBoundary() override;
    void SetHoldBoundary(bool bHold) override;
    bool HasPreserveGroups() override { return true; }
    bool GetPreserveGroups() override;
    void SetPreserveGroups(bool bPreserve) override;

    // ---- ITransformable (the symmetry plane) ------------------------------------------

    Wm4::Vector3f ITransformable_GetOrigin() override { return m_vPlaneOrigin; }
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return false; }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_mPlaneRotation; }
    bool ITransformable_HasFrame() override { return true; }
    xgm::Frame3f ITransformable_GetBaseFrame() override { return ReferenceFrame(); }
    xgm::Frame3f ITransformable_GetFrame() override { return m_PlaneFrame; }

    /// Back to the unturned plane through the centre of the target's bounding box.
    void ResetSymmetryPlane();

protected:
    /// The plane at rest.
    SculptBrushTool();

    // ---- what the concrete tools give ----------------------------------------------------

    /// The brush settings the tool reads and writes.
    virtual BrushSettingsManager* Shared() const = 0;
    /// Emits the change signal of the tool's brush interface.
    virtual void EmitBrushChanged() = 0;
    /// Loads the operations, settings records and stamps of the tool's kind.
    virtual void LoadBrushes() = 0;
    /// Gives both stamps the radius.
    virtual void ResizeStamps(float fSize) = 0;
    /// Loads the shared values only the tool has.
    virtual void LoadOwnSettings() {}
    /// The activation's binding of the target's surface (see BindTargetMesh).
    virtual void BindForActivation() = 0;
    /// The activation's reset of the tool's own stroke state.
    virtual void ResetForActivation() {}
    /// The deactivation's last step before the tool is switched off.
    virtual void ReleaseForDeactivation() {}
    /// Adds where the regions of the pending stamp are drawn to the changed region.
    virtual void AddRegionFootprints() = 0;
    /// Applies the pending stamp; false when nothing could be applied.
    virtual bool ApplyPendingStamp() = 0;
    /// The tool's handling of a change of its target's mesh from outside.
    virtual void OnTargetMeshChanged() = 0;

    // ---- settings ------------------------------------------------------------------------

    /// The tool manager's brush settings; null without a manager or settings.
    BrushSettingsManager* ManagerBrushSettings() const;
    /// Size, colour, symmetry and lazyness, then the tool's own values and brushes.
    void LoadSharedSettings();
    xgm::BrushSettings& ActiveSettings() { return m_bSecondary ? m_SecondarySettings : m_PrimarySettings; }
    /// The active operation's defaults; false, leaving them alone, while the
    /// tool is not active or has no active operation.
    bool GetActiveDefaults(xgm::BrushSettings& defaults);
    /// Stores the active record, announces the brush and the filter values
    /// and tells the listeners.
    void NotifyBrushChanged();
    /// Stores the active record and announces the refinement values.
    void NotifyRefinementChanged();
    void SetRefinementValue(float& fField, float fValue);
    void SetFilterFlag(bool (BrushSettingsManager::*getter)() const, void (BrushSettingsManager::*setter)(bool),
                       bool bValue);
    /// Switches to the secondary (true) or primary brush and announces the
    /// refinement and filter values of its record (with bAnnounceBrush the
    /// brush first) and the switch.
    void SelectSecondaryBrush(bool bSecondary, bool bAnnounceBrush);

    // The setters of the brush values behind the interfaces, with the value
    // already clamped as the tool's interface says.
    void SetStrengthValue(float fStrength);
    void SetSizeValue(float fSize);
    void SetSymmetryValue(bool bSymmetric);
    void SetLazynessValue(float fLazyness);
    bool GetFlowValue() const;
    void SetFlowValue(bool bFlow);

    // ---- parameters ----------------------------------------------------------------------

    /// Registers the refinement values and their group.
    void AddRefinementParameters(ToolParameterSet& parameters);
    /// Registers the filter flags restrictToGroup, restrictToExterior (with
    /// bExterior), holdBoundary and preserveGroups.
    void AddFilterFlagParameters(ToolParameterSet& parameters, bool bExterior);
    /// Registers the filter group with its checkpoint and reset.
    void AddFilterGroup(ToolParameterSet& parameters);
    /// Registers the symmetry plane's origin, normal and rotation and their group.
    void AddSymmetryPlaneParameters(ToolParameterSet& parameters, ToolVector3fParameter::Setter setNormal);

    // ---- the target --------------------------------------------------------------------

    /// Takes the target's mesh and octree (null without them) and answers its surface.
    std::shared_ptr<xgm::GSurface> BindTargetMesh();
    /// A new change tracker, started from the bound mesh with the surface's
    /// UV layers when there is one.
    void StartChangeTracker(const std::shared_ptr<xgm::GSurface>& pSurface);
    /// Compacts the octree and starts or stops its tracking of changed nodes.
    void SetOctreeTracking(bool bTrack);

    // ---- strokes -------------------------------------------------------------------------

    /// The sample waits in the queue while one is pending or queued; else it
    /// is taken at once.
    void OfferStrokeSample(const BrushStrokeSample& sample);
    /// Where the ray meets the mesh: the first hit and its triangle, and the
    /// stamp centre, pushed along the ray by the depth times the size (to the
    /// middle of a wall thinner than that). False without a hit.
    bool CastMesh(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vCentre,
                  Wm4::Vector3f& vSurface, unsigned& nTriangle);
    /// Where the ray meets the camera-facing plane of the brush frame.
    Wm4::Vector3f CastBrushPlane(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection) const;
    /// The brush frame at the centre, facing the camera (or against the ray).
    void SetBrushFrame(const Wm4::Vector3f& vCentre, const Wm4::Vector3f& vRayDirection);
    /// Stamps the pending sample: the changed region then holds what this
    /// stamp changed, where its regions were drawn before it moved them
    /// included, and the object accumulates it; a stamp of the press is noted.
    void StampPendingSample(bool bPress);
    /// Drops the changed region when a reset is due.
    void ApplyBoundsReset();
    /// Invert from bInvert, the strength times the pressure weight and the
    /// shared hold-boundary and preserve-groups flags; answers the strength
    /// to put back after the stamp.
    float PrepareStampSettings(xgm::BrushSettings& settings, bool bInvert, float fPressureWeight);
    /// The surface, mesh, octree and tracker of the target; no displacement.
    void FillBrushContext(xgm::BrushContext& context) const;
    /// Hands the refinement the surface's UV layers, the tracker and the region.
    void AttachRefinement(xgm::MeshRefinement& refinement, const std::vector<unsigned>& vTriangles,
                          bool bROIFlag);
    /// With bRefine one refinement step (the region becomes its result and the
    /// target's polygons are stale); else the triangles go back into the octree.
    void RefineOrReinsert(xgm::MeshRefinement& refinement, bool bRefine, std::vector<unsigned>& vTriangles);
    /// Each vertex normal becomes fWeight of its own plus the rest of the
    /// normalised sum of its neighbours'.
    void SmoothNormals(const std::vector<unsigned>& vVertices, float fWeight);
    /// The stroke as one history step of the target: a mesh change (with
    /// bRegionAccumulated when the view has refreshed every region the stroke
    /// changed) or a vertex change; a stroke that changed nothing leaves none.
    void RecordStroke(bool bMeshChange, bool bRegionAccumulated);
    /// Lets the octree compact the nodes the stroke changed.
    void CompactChangedNodes();

    // ---- the symmetry plane ----------------------------------------------------------

    /// The plane at rest: through the origin, its Z axis along world X.
    static xgm::Frame3f ReferenceFrame();
    /// The rotation (axis-angle) turning unit a onto unit b; identity when
    /// they are parallel, a half turn about a perpendicular axis when opposite.
    static Wm4::Matrix3f RotationBetween(Wm4::Vector3f a, Wm4::Vector3f b);
    /// The plane through the middle of the target, turned as it was left, stored.
    void StartSymmetryPlane();
    /// Puts the plane at the origin with the rotation, stores and announces
    /// it; the setters decide beforehand whether anything changed.
    void MovePlane(const Wm4::Vector3f& vOrigin, const Wm4::Matrix3f& mRotation);
    /// Brings the frame and the plane equation up to the base frame, the
    /// origin and the rotation.
    void UpdatePlane();
    /// Writes the origin, the frame and the rotation into the shared settings.
    void StorePlane();
    Wm4::Vector3f Reflect(const Wm4::Vector3f& vPoint) const;
    Wm4::Vector3f ReflectVector(const Wm4::Vector3f& vVector) const;

    // ---- state ---------------------------------------------------------------------------

    std::shared_ptr<MeshSO> m_pTarget;
    xgm::VFTriangleMesh* m_pMesh = nullptr;
    xgm::IMeshOctree* m_pOctree = nullptr;
    std::unique_ptr<xgm::MeshChangeTracker> m_pChangeTracker;
    xgm::ScopedSignalConnection m_TargetConnection;
    /// A stroke changed the target's triangles: its polygons are to be cleared.
    bool m_bPolygonsStale = false;

    xgm::BrushSettings m_PrimarySettings;
    xgm::BrushSettings m_SecondarySettings;
    bool m_bSecondary = false;
    float m_fSize = 0.15f;
    /// The scale of the size's bounds (16 once active).
    float m_fSizeBase = 1.0f;
    Wm4::Vector4f m_vColor = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_bSymmetric = false;
    float m_fLazyness = 0.0f;

    xgm::Frame3f m_BrushFrame;
    float m_fPressure = 1.0f;
    bool m_bStrokeActive = false;
    /// A sample waits for its stamp.
    bool m_bSamplePending = false;
    /// The modified vertices of the last application.
    std::vector<unsigned> m_vModifiedVertices;
    int m_nAppliedStamps = 0;

    Wm4::Vector3f m_vPlaneOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    xgm::Frame3f m_PlaneBaseFrame;
    Wm4::Matrix3f m_mPlaneRotation = Wm4::Matrix3f::IDENTITY;
    xgm::Frame3f m_PlaneFrame;
    /// The plane equation n . p = c of the current frame.
    Wm4::Vector3f m_vPlaneNormal = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
    float m_fPlaneConstant = 0.0f;

    bool IsStrokeSamplePending() const override { return m_bStrokeActive && m_bSamplePending; }
    bool IsStrokeRunning() const override { return m_bStrokeActive; }
    /// Ends a running stroke, publishes the symmetry frame and brings the
    /// target's spatial structures up to date.
    void UpdateSpatialStructures() override;
};

}  // namespace fc
