#pragma once
// The tool with which the user selects triangles of one mesh object (tool
// type 2, key S). Its selected area seeds the tools that edit an area of a
// mesh: while it runs, starting such a tool hands them its triangles
// (FromFaceSelectionTool_Initializer), and accepting that tool brings the face
// selection back with the tool's resulting area (RestoreSelectionSequenceAction).
//
// The selection changes by:
//  - painting with a brush (FaceSelectionToolBrush.cpp): each stamp covers
//    the triangles of a sphere (0), a connected patch (1) or a geodesic disc
//    (2) around the point under the cursor, optionally mirrored across the
//    symmetry plane, limited by a crease angle, never on back faces (unless
//    allowed) nor on interior surfaces (when restricted to the exterior);
//  - screen lassos, a closed curve drawn on the surface, growth by geodesic
//    distance, floods limited by crease angle or vertex colour, what is
//    visible from the camera, and the double-click fills at the stamp
//    (FaceSelectionToolRegions.cpp);
//  - the whole-selection commands of the main window (this file).
//
// With a renderer bound (SetApplyImmediately(false)) the input handlers only
// queue stamps, the grow distance and the flood amount; PreRenderUpdate does
// the work once per frame. Ending a gesture first applies what is still
// queued, so the recorded step holds everything the user saw, and without a
// renderer every change is applied at once.
//
// Each operation that changes the selection takes a record flag: with it the
// change becomes one undo step (an interactive selection-change node);
// without it only the selection-changed signal is emitted. Listeners are
// told either way. A gesture records one step, at its end. A selection-change
// node holds the selection as last recorded and as it is now: undo puts back
// the first, redo the second, so that undoing a recorded change also takes
// back the unrecorded changes made since the record before it.
//
// Brush size, symmetry, the symmetry plane and the filters live in the tool
// manager's brush settings, shared with the brush tools. Setters act only
// while the tool is active. UI thread only.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrushTools/IBrush.h"
#include "Core/ISelection.h"
#include "Core/ITransformable.h"
#include "Core/Tool.h"
#include "SelectionTools/ISelectionFilterProp.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class SurfaceAreaSelection;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class BrushSettingsManager;
class MeshSO;

class FaceSelectionTool : public Tool, public IBrush, public ISelection, public ISelectionFilterProp, public ITransformable
{
public:
    /// Tool type id of the face-selection tool.
    static const int TypeID = ToolTypeId::FaceSelection;

    /// What SetSelection does with the given triangles; any other value replaces.
    enum SelectionMode
    {
        ReplaceSelection = 0,
        AddToSelection = 1,
        RemoveFromSelection = 2
    };

    /// What a left-button press starts (m_eSelectMode).
    enum SelectInputMode
    {
        CurveOrLassoInput = 0,
        LassoInput = 1,
        PaintInput = 3
    };

    /// The input state (m_eCurState).
    enum InputState
    {
        IDLE = 0,
        PAINT_SELECTION = 1,
        DRAW_SURFCURVE = 2,
        DRAW_LASSO = 3,
        GEODESIC_GROW = 4,
        EXPAND_CONTRACT = 5
    };

    /// How the last stroke of a surface curve ended (EndSurfaceCurve).
    enum SurfaceCurveOutcome
    {
        CurveNotEnded = 0,
        CurveSelected = 1,     // closed, selected what it encloses
        CurveOpen = 2,         // its ends do not meet: the next stroke may go on from its end
        CurveSelectedNone = 3, // closed around nothing (a handle, or inside a few large faces)
        CurveTooShort = 4      // a click, no loop
    };

    /// Which triangles a stamp covers ("brushType").
    enum BrushType
    {
        VolumeBrush = 0,
        ConnectedBrush = 1,
        GeodesicDiscBrush = 2
    };

    /// What a right-drag grows by ("expandMode").
    enum ExpandMode
    {
        GeodesicDistance = 0,
        CreaseAngle = 1,
        VertexColor = 2
    };

    /// A stamp queued for the next frame.
    struct StampRecord
    {
        xgm::Frame3f frame;
        unsigned nTriangle;
        bool bSelect;
    };

    FaceSelectionTool();
    ~FaceSelectionTool() override;

    // ---- Tool -------------------------------------------------------------------

    /// 2.
    int GetType() const override;
    /// "Selection".
    std::string GetTypeName() const override;
    /// Loads the shared brush settings after storing the manager.
    void SetToolManager(std::weak_ptr<ToolManager> pManager) override;
    /// Binds the selection to the target's mesh on the first activation and
    /// loads the symmetry plane.
    bool Activate() override;
    /// Records the selection as it is (a silent node), so that the history
    /// holds the selection the tool started with.
    void Update() override;
    /// Publishes the symmetry frame and records the selection as the tool
    /// leaves (a silent node).
    void OnBeforeDeactivate() override;
    /// Base step. The target stays with the scene, which draws it (the edit
    /// tools that follow take it over while they run).
    void Shutdown() override;
    /// 2: the tool stays active.
    int GetAcceptAction() override;
    /// 4: the tool is popped.
    int GetCancelAction() override;
    /// Applies queued stamps and a pending grow or flood (deferred mode only).
    void PreRenderUpdate() override;
    /// Nothing: the tool's asynchronous change is the Ctrl+wheel grow.
    void ApplyAsyncParameterChange(bool bApply) override;
    /// Ends a running geodesic grow as one undo step, then the base step.
    void FlushAsyncParameterChange(bool bApply) override;

    // ---- IBrush -------------------------------------------------------------------

    bool SupportsBrushType() override { return true; }
    int GetBrushType() override { return m_eBrushType; }
    void SetBrushType(int nType) override;
    bool SupportsSize() override { return true; }
    float GetSize() override { return m_fBrushSize; }
    void SetSize(float fSize) override;
    bool SupportsSymmetry() override { return true; }
    bool GetSymmetry() override { return m_bSymmetric; }
    void SetSymmetry(bool bSymmetric) override;

    // ---- ISelection -------------------------------------------------------------

    /// At least one triangle is selected.
    bool HasSelection() override;

    // ---- ISelectionFilterProp -----------------------------------------------------

    bool GetAllowBackFaces() const override { return m_bAllowBackFaces; }
    void SetAllowBackFaces(bool bAllow) override;
    bool GetRestrictToExterior() const override { return m_bRestrictToExterior; }
    /// Always reinstalls the selection's triangle filter.
    void SetRestrictToExterior(bool bRestrict) override;
    float GetCreaseAngleThreshold() const override { return m_fCreaseAngleThreshold; }
    /// Clamped to [0, 90] degrees.
    void SetCreaseAngleThreshold(float fDegrees) override;
    int GetExpandMode() const override { return m_eExpandContractMode; }
    /// 0, 1 or 2; other values are ignored.
    void SetExpandMode(int nMode) override;
    /// Only the crease-angle threshold goes back to 0.
    void ResetFilterDefaults() override;

    // ---- ITransformable (the symmetry plane) ---------------------------------------

    Wm4::Vector3f ITransformable_GetOrigin() override { return m_BaseSymmetryFrame.GetOrigin(); }
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_mRotation; }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override { return true; }
    xgm::Frame3f ITransformable_GetBaseFrame() override { return m_InitialSymmetryFrame; }
    xgm::Frame3f ITransformable_GetFrame() override { return m_SymmetryFrame; }
    /// Turns the plane so that its normal points along the direction.
    void SetNormal(const Wm4::Vector3f& vNormal);
    /// The plane back through the origin with normal +X.
    void ResetSymmetryPlane();
    /// Row-major reflection through the plane: I - 2nn^T with translation 2(n.p)n.
    std::array<float, 16> GetSymmetryReflection() const;

    // ---- target and selection ---------------------------------------------------------

    /// The object whose triangles are selected; set once, by the builder.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTargetSO; }
    /// The selected triangle ids, ascending (empty before the first activation).
    std::set<unsigned> GetSelectedTriangles() const;
    /// The selection itself (null before the first activation).
    xgm::SurfaceAreaSelection* GetSelection() const { return m_pSelection.get(); }

    /// Applies the set: AddToSelection adds the live triangles the filter
    /// accepts, RemoveFromSelection removes, any other mode replaces the
    /// selection by the set's live triangles.
    void SetSelection(const std::set<unsigned>& triangles, bool bRecord, int nMode);
    /// Inverts over the whole mesh, or with bConnected only within the largest
    /// unselected region that touches the selection. An empty selection stays.
    void InvertSelection(bool bConnected, bool bRecord);
    /// With bConnected the whole connected components the selection touches,
    /// else every triangle the filter accepts.
    void SelectConnectedOrAll(bool bConnected, bool bRecord);
    /// Grows by nRings one-rings of accepted triangles.
    void GrowSelectionOneRing(bool bRecord, int nRings);
    /// Removes the triangles along the selection's border (one iteration).
    void ContractSelectionOneRing(bool bRecord, int nIterations);
    /// Every triangle whose face group occurs in the selection.
    void ExpandToSameGroups(bool bRecord);
    /// Each selected area grows over the connected part of its face groups.
    void ExpandToConnectedGroups(bool bRecord);
    /// Fills notches and removes fins of the selection's border; records or
    /// signals only when the selection changed, and says whether it did.
    bool OptimizeSelectionBoundary(bool bRecord);
    /// Every triangle whose face group is in the list, applied by the mode.
    void SelectByGroupIDs(const std::vector<unsigned>& vGroups, bool bRecord, int nMode);
    /// Replaces the selection without recording (undo and redo of a
    /// selection-change node), then signals and tells the listeners.
    void RestoreSelection(const std::set<unsigned>& triangles);

    /// Records the change since the last record: an interactive node is one
    /// undo step, a silent one is passed over by undo. Nothing while undo or
    /// redo runs.
    void RecordSelectionChange(bool bInteractive);

    // ---- input state ------------------------------------------------------------------

    void ResetInteractionState();
    bool IsInInteraction() const { return m_eCurState != IDLE; }
    bool IsInGeodesicGrow() const { return m_eCurState == GEODESIC_GROW; }
    bool IsInExpandContract() const { return m_eCurState == EXPAND_CONTRACT; }
    int GetCurrentState() const { return m_eCurState; }
    bool IsBrushing() const { return m_bBrushing; }
    /// Stamps and grow or flood changes are applied at once (true) or by
    /// PreRenderUpdate (false; the renderer sets this when it binds).
    void SetApplyImmediately(bool bImmediate) { m_bApplyImmediately = bImmediate; }
    bool GetApplyImmediately() const { return m_bApplyImmediately; }

    // ---- painting (FaceSelectionToolBrush.cpp) -------------------------------------------

    bool BeginPaintSelection();
    /// Applies the stamps still queued, then records the stroke as one step.
    bool EndPaintSelection();
    /// The stamp under the cursor: its frame (Z the surface normal) and triangle.
    void SetCurrentStamp(const xgm::Frame3f& frame, unsigned nTriangle);
    /// Adds the stamp's triangles (bSelect) or removes them; queued in deferred mode.
    void AddStamp(bool bSelect);
    /// Brings the stamp's triangle list up to date; false when there is no
    /// stamp or it lies on a back face or an interior surface.
    bool ComputeStampROI();
    const std::vector<xgm::Frame3f>& GetStampFrames();
    const std::vector<unsigned>& GetStampCandidateTriangles();
    const std::vector<unsigned>& GetStampTriangles();
    const std::vector<StampRecord>& GetPendingStamps() const { return m_vPendingStamps; }
    bool HasStamp() const { return m_bStampSet; }
    const xgm::Frame3f& GetStampFrame() const { return m_StampFrame; }
    unsigned GetStampTriangle() const { return m_nStampTriangle; }

    // ---- lassos, curves, growth and visibility (FaceSelectionToolRegions.cpp) -------------

    bool BeginLasso();
    void AddLassoPoint(const Wm4::Vector2f& vPoint);
    void RemoveLastLassoPoint();
    void CancelLasso();
    /// Applies the lasso (two points at least) by the mode and records it.
    bool EndLasso(int nMode, bool bPolygon);
    const std::vector<Wm4::Vector2f>& GetLassoPoints() const { return m_vLassoPoints; }

    bool BeginSurfaceCurve();
    void AddSurfaceCurvePoint(const xgm::Frame3f& frame);
    /// A pointer position of the stroke that misses the model. A closed
    /// curve that left the model twice or more passes behind it there: it
    /// runs round the part of the model between, as round a handle, and
    /// selects nothing.
    void SkipSurfaceCurvePoint();
    /// Ends the stroke onto the curve. A curve that runs back across its
    /// beginning closes there (what was drawn before and after the crossing
    /// left out); one that comes back near where it began, for its length
    /// (the gap a hand leaves when it draws a loop), closes across the gap.
    /// A closed curve is then taken from view:
    /// it selected what it encloses (recorded), or it encloses nothing.
    /// Answers whether the selection is non-empty.
    bool EndSurfaceCurve();
    SurfaceCurveOutcome GetSurfaceCurveOutcome() const { return m_eCurveOutcome; }
    /// Whether the last curve ended selected nothing because its strokes
    /// left the model twice or more (what they drew on the model does not
    /// divide its surface), not because it closed round no face.
    bool SurfaceCurveLeftTheModel() const { return m_bCurveLeftModel; }

    bool BeginGeodesicGrow();
    void SetGrowDistance(float fDistance, bool bAdditive);
    float GetGrowDistance() const;
    bool EndGeodesicGrow();

    bool BeginExpandContract();
    void SetExpandContractAmount(float fAmount, bool bAdditive);
    float GetExpandContractAmount() const;
    bool EndExpandContract();

    /// Selects the triangles visible from the camera by the mode, then smooths
    /// the new border.
    void SelectVisible(bool bRecord, int nMode);
    void SelectGroupAtStamp(bool bRecord, bool bRemove);
    void SelectComponentAtStamp(bool bRecord, bool bRemove);
    bool StampTouchesBoundary() const;
    void ExpandAlongBoundary(bool bRecord);

    /// What a left-button press starts; the main window switches it.
    int m_eSelectMode = PaintInput;

private:
    BrushSettingsManager* Shared() const;
    void LoadSharedSettings();
    xgm::VFTriangleMesh* TargetMesh() const;
    void InstallTriangleFilter();
    bool IsExteriorTriangle(unsigned tID) const;
    void UpdateSymmetryPlane();
    void NotifyBrushChanged();
    void NotifyPlaneChanged();
    // Ends every change: record, or only signal; then the listeners.
    void FinishChange(bool bRecord);

    // Brush steps.
    void ApplyStampTriangles(bool bSelect);
    void ApplyPendingStamps();
    void RunBrushQuery(const xgm::Frame3f& frame, unsigned nTriangle, std::vector<unsigned>& vAccepted);
    void FilterStampTriangles(unsigned nStampTriangle, std::vector<unsigned>& vAccepted);
    bool IsVertexInsideBrush(unsigned vID) const;

    // Region steps.
    void ApplyLassoFreehand(int nMode);
    void ApplyLassoPolygon(int nMode);
    void SelectVerticesTriangles(const std::vector<unsigned>& vVertices, int nMode);
    void ApplyPendingGrow();
    void ApplyPendingFlood();

    std::unique_ptr<xgm::SurfaceAreaSelection> m_pSelection;
    std::shared_ptr<MeshSO> m_pTargetSO;
    // The selection as the last record (or undo or redo) left it.
    std::set<unsigned> m_RecordedSelection;

    int m_eCurState = IDLE;
    SurfaceCurveOutcome m_eCurveOutcome = CurveNotEnded;
    // Where the curve drawn so far left the model, and whether it is off it now.
    int m_nCurveExits = 0;
    bool m_bCurveOffModel = false;
    bool m_bCurveLeftModel = false;
    std::vector<Wm4::Vector2f> m_vLassoPoints;
    int m_eBrushType = GeodesicDiscBrush;
    float m_fBrushSize = 0.0f;
    xgm::Frame3f m_StampFrame;
    unsigned m_nStampTriangle;
    unsigned m_nStampGroup = 0;

    xgm::Frame3f m_BaseSymmetryFrame;
    Wm4::Matrix3f m_mRotation;
    xgm::Frame3f m_SymmetryFrame;
    xgm::Frame3f m_InitialSymmetryFrame;
    bool m_bSymmetric = false;
    Wm4::Vector3f m_vPlaneOrigin;
    Wm4::Vector3f m_vPlaneNormal;
    float m_fPlaneD = 0.0f;

    bool m_bAllowBackFaces = false;
    bool m_bRestrictToExterior = true;
    float m_fCreaseAngleThreshold = 0.0f;
    int m_eExpandContractMode = GeodesicDistance;
    bool m_bGrowPending = false;
    float m_fCreaseAmount = 0.0f;
    float m_fColorAmount = 0.0f;
    Wm4::Vector4f m_ReferenceColor;
    bool m_bFloodPending = false;

    std::vector<StampRecord> m_vPendingStamps;
    bool m_bBrushing = false;
    bool m_bStampSet = false;
    bool m_bStampROIValid = false;
    std::vector<unsigned> m_vStampTriangles;
    std::vector<unsigned> m_vStampCandidates;
    std::vector<xgm::Frame3f> m_vStampFrames;
    std::vector<unsigned> m_vScratchVertices;
    std::vector<unsigned> m_vScratchTriangles;
    std::vector<Wm4::Vector2f> m_vScratchUVs;
    bool m_bApplyImmediately = true;
};

}  // namespace fc
