#pragma once
// The surface brush ("SurfBrush", tool type 32): sculpting on the surface of
// one mesh object with brush operations whose stamps are evaluated in a local
// parameterisation of the surface around the brush point.
//
// Input only records where the brush is: a press places it and starts a
// stroke, every drag records one pending stroke sample (further drags wait in
// a queue, and the next frame has a step for each). The work is done once per
// drawn frame in
// PreRenderUpdate: the brush regions are built at the previous sample (and,
// with symmetry, at its mirror in the symmetry plane), the spacing test
// decides whether the pending sample is stamped, and ApplySurfaceBrush moves
// the region's vertices, optionally refines the triangles under the brush
// and keeps the octree and normals current. The release turns everything the
// stroke did into one undoable mesh change of the object.
//
// The tool has a primary and a secondary brush (an operation, a stamp and a
// settings record each; Shift switches outside a stroke), Ctrl at the press
// inverts the operation for the stroke. Brush choices and options live in the
// tool manager's brush settings, so the next brush tool starts where this one
// stopped. The refinement and filter settings are the parameter groups
// "IMeshRefinement" and "IBrushFilterProp", the symmetry plane is the
// "ITransformable" group ("origin", "normal", "rotation").
//
// Setters of the brush and filter settings act only while the tool is active
// and the value changes; the refinement setters act at any time. None records
// an undo step.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "BrushTools/IBrush.h"
#include "BrushTools/TypedSculptBrushTool.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "libgui/toolui/RenderableTool.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class BrushOperationUV;
class GSurface;
class IMeshOctree;
class Image;
class MeshChangeTracker;
class MeshDisplacement;
class MeshExpMap;
class ScalarStampUV;
class ScreenBoundsAccumulator;
class TexturedStampUV;
class VFTriangleMesh;
class WyvillDiscStampUV;
}  // namespace xgm

namespace fc {

class BrushSettingsManager;
class MeshSO;

class SurfaceBrushTool : public TypedSculptBrushTool<SurfaceBrushKind>, public RenderableTool
{
public:
    /// One brush region: the place of one stamp of an application.
    struct ROI
    {
        Wm4::Vector3f vBrushPoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        unsigned nTriangle = 0xFFFFFFFFu;
        xgm::Frame3f frame;
        std::vector<unsigned> vROIVertices;
        std::vector<Wm4::Vector2f> vROIVertexUVs;
        std::vector<unsigned> vTriangles;
        /// The operation's per-vertex results.
        xgm::BrushROI brush;
    };

    /// Inactive; the symmetry plane is x = 0.
    SurfaceBrushTool();
    ~SurfaceBrushTool() override;

    // ---- Tool -------------------------------------------------------------------------

    static constexpr int TypeID = ToolTypeId::SurfaceBrush;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override { return "SurfBrush"; }
    /// Also drops the connection to the shared brush textures.
    void Shutdown() override;

    // ---- BrushTool -----------------------------------------------------------------------

    // Only UV operations and stamps are taken (TypedSculptBrushTool).

    /// Binds the tool to the object (pushed on its owner stack) and follows
    /// the shared brush textures.
    void SetTarget(std::shared_ptr<MeshSO> pTarget) override;

    /// Z axis of the symmetry plane's current frame.
    Wm4::Vector3f GetMirrorPlaneNormal() const { return m_PlaneFrame.GetZAxis(); }
    /// Turns the reference frame's Z axis (world X) onto the normal and makes
    /// that the plane's rotation.
    void SetMirrorPlaneNormal(const Wm4::Vector3f& vNormal);

    // ---- input ------------------------------------------------------------------------

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    InteractionResult OnMouseHeld(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    /// The 3D pass: the mesh object (the scene leaves objects a tool owns to
    /// the tool), with the symmetry plane handed to the surface shader and,
    /// during a stroke, only the changed screen region redrawn; shows the
    /// UI's plane gizmo while the plane is edited.
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    /// The markers and the circle of the last overlay pass (a box of the
    /// brush size around the circle's centre); false while the symmetry
    /// plane is edited (its grid spans the view).
    bool AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator& bounds) override;

    // ---- IBrush (strength, size, symmetry, lazyness and flow as the volume brush) --------

    bool IsEnabled() override { return true; }
    void SetStrength(float fStrength) override;
    void SetSize(float fSize) override;
    /// Clamps to [0, 1].
    void SetLazyness(float fLazyness) override;
    bool SupportsSpacing() override { return true; }
    float GetSpacing() override;
    void SetSpacing(float fSpacing) override;
    bool SupportsAlignToStroke() override { return true; }
    bool GetAlignToStroke() override { return m_bAlignToStroke; }
    void SetAlignToStroke(bool bAlign) override;
    bool SupportsColor() override { return true; }
    Wm4::Vector4f GetColor() override { return m_vColor; }
    void SetColor(const Wm4::Vector4f& vColor) override { SetBrushColor(vColor); }
    /// The active brush operation's defaults replace the active record.
    void ResetToDefaults() override;

    // ---- IMeshRefinement ---------------------------------------------------------------

    /// The active operation's defaults replace the whole active record.
    void ResetRefinementDefaults() override;

    // ---- ITransformable (the symmetry plane) ------------------------------------------

    /// Moves whose squared length is FLT_EPSILON or less are ignored.
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(1.0f, 1.0f, 1.0f); }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;

    // ---- strokes ---------------------------------------------------------------------------

    /// One application of the active operation at every region; false, doing
    /// nothing, until the per-frame step has run.
    bool ApplySurfaceBrush();
    /// Appends the raw hit point, the previous brush position and the
    /// address of the entry just appended to the first list.
    void AppendBrushIndicator(std::vector<Wm4::Vector3f>& vHits, std::vector<Wm4::Vector3f>& vPositions,
                              std::vector<const Wm4::Vector3f*>& vHitRefs) const;
    const std::vector<ROI>& GetROIs() const { return m_vROIs; }
    bool IsSamplePending() const { return m_bSamplePending; }
    bool IsBrushPlaced() const { return m_bBrushPlaced; }
    bool IsDisplacementMode() const { return m_bDisplacementMode; }
    /// The stamp the active brush uses (the textured stamp when it has an image).
    std::shared_ptr<xgm::ScalarStampUV> GetActiveStamp();
    /// The stamp that weights the refinement: the active stamp when the
    /// active operation weights the refinement with its own stamp (the
    /// remesh-only operations), else the wider refinement falloff.
    std::shared_ptr<xgm::ScalarStampUV> GetRefinementStamp();
    /// Whether the last application kept a refinement object (never: it is
    /// released at the end of each application).
    bool HoldsRefinement() const { return m_bHoldsRefinement; }

private:
    // The settings every step reads and writes: the tool manager's, else
    // the program's persistent ones.
    BrushSettingsManager* Shared() const override;
    std::shared_ptr<xgm::BrushOperationUV> ActiveOperation() const { return SelectedOperation(); }
    void AnnounceOperation() override;
    void LoadOwnSettings() override;
    void SelectBrush(bool bSecondary) { SelectSecondaryBrush(bSecondary, false); }

    // Binding the surface.
    void BindSurface();
    void BindForActivation() override;
    void ResetForActivation() override;
    void ReleaseForDeactivation() override { DetachDisplacement(); }
    void OnTargetMeshChanged() override;
    void OnTextureChanged(int nWhich);

    // Brush placement and strokes.
    bool FindBrushHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vBrushPoint,
                      Wm4::Vector3f& vHit, unsigned& nTriangle, Wm4::Vector3f& vNormal);
    void PlaceBrushAt(const Wm4::Vector2f& vScreen, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    void ContinueStroke(const Wm4::Vector2f& vScreen, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    InteractionResult AddStrokeSample(const MouseEvent& event);
    /// Makes the sample the one the next taken is measured from.
    void NoteStrokePathPoint(const BrushStrokeSample& sample);
    /// With a sample far from the last one taken: queues it, and before it
    /// the samples that lie between them a quarter of the brush radius apart
    /// on the surface but the first, which it answers. Else the sample itself.
    BrushStrokeSample NextSampleAlongPath(const BrushStrokeSample& sample);
    void RunStrokeStep() override;
    /// Adds the triangles, where they are drawn, to the changed region.
    void AddFootprint(const std::vector<unsigned>& vTriangles);
    void AddRegionFootprints() override;
    bool ApplyPendingStamp() override { return ApplySurfaceBrush(); }
    void TakeStrokeSample(const BrushStrokeSample& sample) override;
    void UpdateMirrorSide(bool bHit, const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    void ComputeROIUVs(ROI& roi, float fRadius);
    void GatherROITriangles(ROI& roi);
    void EndStroke() override;
    void ChooseDisplacementMode();
    void DetachDisplacement();
    bool ApplyAtRegions(xgm::VFTriangleMesh& mesh, const xgm::BrushSettings& settings,
                        const std::shared_ptr<xgm::ScalarStampUV>& pStamp, std::vector<unsigned>& vModified);
    void RefineUnderBrush(xgm::VFTriangleMesh& mesh, const xgm::BrushSettings& settings,
                          std::vector<unsigned>& vTriangles);

    // Kept while bound, so that the mesh outlives the displacement attached to it.
    std::shared_ptr<xgm::GSurface> m_pSurface;
    std::unique_ptr<xgm::MeshExpMap> m_pExpMap;
    bool m_bDisplacementMode = false;
    bool m_bDisplacementAttached = false;
    std::unique_ptr<xgm::MeshDisplacement> m_pDisplacement;
    xgm::ScopedSignalConnection m_TextureConnection;

    bool m_bFirstStampDone = false;
    bool m_bInvert = false;
    bool m_bMirrorByRay = false;
    bool m_bStrengthDrag = false;
    Wm4::Vector2f m_vStrengthDragPrev = Wm4::Vector2f(0.0f, 0.0f);

    std::shared_ptr<xgm::Image> m_pPrimaryTexture;
    std::shared_ptr<xgm::Image> m_pSecondaryTexture;
    std::shared_ptr<xgm::TexturedStampUV> m_pTexturedStamp;
    std::shared_ptr<xgm::WyvillDiscStampUV> m_pRefinementFalloff;

    std::vector<ROI> m_vROIs;
    bool m_bViewReady = false;
    bool m_bBrushPlaced = false;
    Wm4::Vector2f m_vLastScreenPoint = Wm4::Vector2f(0.0f, 0.0f);
    Wm4::Vector2f m_vStrokeScreenPoint = Wm4::Vector2f(0.0f, 0.0f);
    Wm4::Vector2f m_vLazyPoint = Wm4::Vector2f(0.0f, 0.0f);
    Wm4::Vector3f m_vLastRayOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vLastRayDirection = Wm4::Vector3f(0.0f, 0.0f, -1.0f);
    float m_fDistanceSinceStamp = 0.0f;
    /// The last sample taken in the stroke and where its ray met the mesh
    /// (m_bPathHit false when it missed).
    BrushStrokeSample m_PathSample;
    Wm4::Vector3f m_vPathHit = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    bool m_bPathHit = false;
    /// Samples queued between two far apart are not divided again: the
    /// next this many samples taken are they (and the far one).
    int m_nPathSamplesQueued = 0;
    bool m_bAlignToStroke = false;
    float m_fScreenDistanceSinceTurn = 0.0f;
    Wm4::Vector3f m_vStrokeDirection = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vDirectionAnchor = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vPrevPosition = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vCurPosition = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vHitPoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vMirrorPrevPosition = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vMirrorCurPosition = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vMirrorHitPoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    std::vector<unsigned> m_vRefinementTriangles;
    bool m_bHoldsRefinement = false;
};

}  // namespace fc
