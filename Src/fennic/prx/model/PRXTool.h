#pragma once
// The print tool: the tool that is active while the application prepares
// its objects for printing in the print context ("PRX"). The print context's
// registry of contexts tells it when the scene's selection changes.
//
// It keeps its print objects (the mesh objects it was built for), its
// selection among them, each object's status and material, and the bed
// placement: activation puts the objects inside the active printer's build
// volume with their lowest point on the floor, without an undo step (entering
// the print context cannot be undone). The placement commands (drop to the
// platform and take that back, fit to the build volume, scale to fit, and
// the pending move, turn and scale baked in by CommitPendingTransform) each
// end with an interaction guard: one undo step. Repair, hollow and thicken
// go through the flat API: the tool makes a run on the UI thread, the back
// end's work (PrintJob.h) may run on a worker, and the results are applied
// here on the UI thread, one undo step per run. UI thread only.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ITransformable.h"
#include "Core/Tool.h"
#include "base/Signal.h"
#include "geometry/XForm3.h"
#include "prx/model/PrintContacts.h"
#include "prx/model/PrintJob.h"
#include "prx/model/PrintObjectStatus.h"
#include "prx/model/PrintTransformSnapshot.h"

namespace fc {
class MeshSO;
class OverhangTool;
class Scene;
class SceneObject;
}  // namespace fc
namespace xgm {
class GSurface;
class MeshDefectTracker;
class MeshSliceAnalysis;
class MeshStrengthAnalysis;
}  // namespace xgm
namespace fc {
class IStorableElement;
class SemanticDB;
}  // namespace fc


namespace prx {

struct PrintObjectState;

class PRXTool : public fc::Tool, public fc::ITransformable
{
public:
    PRXTool();
    ~PRXTool() override;

    int GetType() const override;              ///< 504
    std::string GetTypeName() const override;  ///< "3D Print Preview"
    int GetAcceptAction() override;            ///< apply, then close
    int GetCancelAction() override;            ///< close
    bool IsTransient() const override { return true; }

    /// Raised when the print preparation changed (printer, objects, statuses,
    /// placement); the print panel refreshes on it.
    xgm::Signal<> m_sigBrackwaterStateModified;
    /// Raised when the selection was read from the scene again.
    xgm::Signal<> m_sigSelectionStateModified;

    /// Selects the first print object, takes the scene's unit into the bed,
    /// restores the carry-over snapshot when one was saved or else places the
    /// objects in the build volume, makes the active printer current in the
    /// back end, hands it the objects and centres them on the bed; without a
    /// snapshot each object free of defects is marked repaired. Objects that
    /// carry supports switch to an extrusion printer. Refused (false, nothing
    /// done) without print objects.
    bool Activate() override;

    // ---- printer and bed placement --------------------------------------------------

    /// Makes the printer active (the printers list file is written) and places
    /// the objects for it; nothing when it is the active one already (letter
    /// case ignored) unless bForce.
    void SelectPrinter(const std::string& sName, bool bForce);
    /// The active printer and material into the back end, every object takes
    /// the active material, the bed re-reads the printer; the objects are
    /// centred on the bed's origin (bottom-centre beds) and brought inside
    /// the build volume on either side, their lowest point on the floor.
    /// bNotify raises the tool's first signal.
    void SelectPrinterAndPlaceObjects(bool bNotify);
    /// The bed learns the scene's unit code (1 cm, 2 in, 3 mm).
    void ApplySceneUnits(int nUnits);
    /// The joint box of the shown ones among the objects is brought into the
    /// build volume (pushed in from the side it sticks out on, centred when
    /// wider, lowest point on the floor); the move, which takes the hidden
    /// ones along where they are, becomes the bed placement.
    void ComputeBedTransform(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects);
    /// After a placement: each object's saved placement (null for none), its
    /// unhollowed copy moved by the bed transform, one interaction step and
    /// the back end's state signal.
    void RecordPlacement(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects,
                         const std::shared_ptr<PrintTransformSnapshot>& pPlacement);
    /// The translation that placed the objects on the bed, all placements of
    /// this tool together.
    const xgm::XForm3d& GetBedTransform() const { return m_BedTransform; }
    /// Takes the bed placement off the objects again (no undo step), so that
    /// they are where the user had them.
    void RemoveBedTransform(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects);
    /// The build volume in scene units (empty without a bed).
    Wm4::AxisAlignedBox3f GetBuildVolume() const;

    // ---- placement commands: each is one undo step ---------------------------------

    /// Drops the selected objects into the build volume onto the floor and
    /// keeps, per object, where it was, for UndoMoveToPlatform.
    void MoveToPlatform();
    /// Puts the selected objects with a saved placement back there and
    /// forgets it; a second call moves nothing.
    void UndoMoveToPlatform();
    /// 1 every selected object has a saved placement, 0 none has (or nothing
    /// is selected), -1 some have.
    int GetSavedPlacementState() const;
    /// Scales the selection uniformly until it fills the build volume, then
    /// places every object on the bed.
    void FitToBuildVolume();
    /// Scales the selection down uniformly until it fits, never up.
    void ScaleToFit();
    /// Bakes a pending move, turn or scale into the selected objects and
    /// starts a new snapshot (pending transform the identity). Ends an undo
    /// step only when something was pending.
    void CommitPendingTransform();
    /// The pending move, turn or scale is not the identity.
    bool HasPendingTransform() const;

    // ---- the pending transform: moves only the snapshot, not the meshes --------------

    /// The gizmo's position; the pending translation is its offset from the
    /// snapshot's centre. Nothing for a move closer than sqrt(1.1920929e-7).
    void SetPosition(const Wm4::Vector3f& vPosition);
    Wm4::Vector3f GetPosition() const { return m_PrintTransform.vPosition; }
    /// The pending per-axis scale around the snapshot's centre.
    void SetScale(const Wm4::Vector3f& vScale);
    Wm4::Vector3f GetScale() const;
    /// The pending rotation around the snapshot's centre; an equal matrix (bit
    /// for bit) changes nothing.
    void SetRotation(const Wm4::Matrix3f& mRotation);
    Wm4::Matrix3f GetRotation() const;
    /// The snapshot's frame at the gizmo's position, turned by the pending rotation.
    xgm::Frame3f GetCurrentFrame() const;
    /// The pending scale times the snapshot box's extents.
    Wm4::Vector3f GetSelectionSize() const;
    /// Sets the pending scale that gives the snapshot's box this size; an
    /// axis without extent keeps the scale 1.
    void SetSelectionSize(const Wm4::Vector3f& vSize);
    void MultiplyScale(float f);
    const PrintTransformSnapshot& GetPrintTransform() const { return m_PrintTransform; }

    // ---- the gizmo's target: the pending transform through fc::ITransformable ----------

    Wm4::Vector3f ITransformable_GetOrigin() override { return GetPosition(); }
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override { SetPosition(vOrigin); }
    /// (0, 0, 0): the gizmo moves the position.
    Wm4::Vector3f ITransformable_GetTranslation() override;
    bool ITransformable_CanScale() override { return true; }
    Wm4::Vector3f ITransformable_GetScale() override { return GetScale(); }
    void ITransformable_SetScale(const Wm4::Vector3f& vScale) override { SetScale(vScale); }
    Wm4::Matrix3f ITransformable_GetRotation() override { return GetRotation(); }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override { SetRotation(mRotation); }
    bool ITransformable_HasFrame() override { return true; }
    /// A frame at the position on the world axes.
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    xgm::Frame3f ITransformable_GetFrame() override { return GetCurrentFrame(); }

    // ---- what the print view draws of the analyses ------------------------------------
    //
    // The analyses fill these; until they run the view draws no analysis:
    // no flag is set, there is no support preview, no slice warning and no
    // contact area.

    bool IsObjectsInitialized() const { return !m_vPrintObjects.empty(); }
    bool IsStrengthValid() const { return m_bStrengthValid; }
    bool IsStabilityAnalysisOn() const { return m_bStabilityAnalysisOn; }
    bool IsSlicingAnalysisOn() const { return m_bSlicingAnalysisOn; }
    bool IsPreviewWallThickness() const { return m_bPreviewWallThickness; }
    void TogglePreviewWallThickness() { m_bPreviewWallThickness = !m_bPreviewWallThickness; }
    /// One surface holding a copy of every support; empty without supports.
    std::shared_ptr<xgm::GSurface> GetSupportPreviewSurface() const { return m_pSupportPreview; }
    /// A warning contour of the slice analysis: kind 0 too small both ways,
    /// kind 1 too thin one way; scene coordinates of the analysed object.
    struct SliceWarning
    {
        int nKind = 0;
        std::vector<Wm4::Vector3f> vPoints;
        bool bClosed = false;
    };
    /// The slice analysis's warnings for the current scene (brought up to
    /// date first); empty while the slicing analysis is off or without results.
    virtual std::vector<SliceWarning> GetSliceWarnings();
    /// The first selected object's centre of mass (scene coordinates, the
    /// pending transform taken off; see ComputeMassProperties); not a number
    /// without a selected object with triangles.
    virtual Wm4::Vector3d GetCentreOfMass();
    /// The bed plane under the analysed object (normal along y) and the
    /// convex hull of its contact points in that plane (ComputeContacts).
    virtual xgm::Frame3f GetContactFrame();
    virtual std::vector<Wm4::Vector2f> GetContactHull();
    float GetContactTolerance() const { return m_fContactTolerance; }
    /// The ray's first hit on the first selected object: the hit point with
    /// the interpolated normal as the frame's normal axis.
    virtual bool FindSurfaceHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, xgm::Frame3f& hitFrame);
    /// The selection (or, with nothing selected, every shown print object)
    /// with an identity pending transform.
    PrintTransformSnapshot MakeTransformSnapshot() const;

    // ---- carry-over snapshot ---------------------------------------------------------

    /// Keeps the statuses, the bed placement and the saved surfaces for the
    /// next print tool's activation (process-wide, one at a time).
    void SaveStateSnapshot();
    /// Takes a kept snapshot over and discards it; false when there is none.
    bool RestoreStateSnapshot();
    static void DiscardStateSnapshot();

    /// The object has vertex colours other than white (red, green or blue off
    /// 1 by more than 1e-7).
    bool HasVertexColors(const std::shared_ptr<fc::MeshSO>& pObject) const;
    bool IsMultiColored(const std::shared_ptr<fc::MeshSO>& pObject) const { return HasVertexColors(pObject); }
    /// Some shown print object carries support faces.
    bool HasSupportFaces() const;
    /// Some mesh object among them carries faces the scene tags as supports.
    static bool CarrySupportFaces(fc::Scene& scene, const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects);

    // ---- repair, hollow and thicken through the back end ---------------------------
    //
    // Begin* (UI thread) makes the run from the selection, RunPrintJob (any
    // thread, PrintJob.h) does the back end's work, ApplyPrintJob (UI thread)
    // gives the results to the objects: each new surface one undoable
    // replacement, and with them the objects' marks, kept surfaces and
    // supports (PrintJobChange), all of it one undo step of its own. A
    // cancelled run changes nothing.

    /// The selected objects not repaired yet.
    PrintJob BeginRepair() const;
    /// The selected objects, hollowed and/or thickened by the values (scene
    /// units) from their surfaces without earlier hollowing or thickening;
    /// with neither flag, earlier hollowing and thickening is taken off and
    /// the objects repaired.
    PrintJob BeginHollowThicken(bool bHollow, bool bThicken, float fHollowValue, float fThickenValue) const;
    /// Every selected object, to be repaired first when it is not.
    PrintJob BeginSupports() const;
    /// The number of objects the back end failed on: they keep their
    /// surfaces and stay not repaired (a supports run: the objects before
    /// the failing one have their supports, it and the later ones none).
    int ApplyPrintJob(const PrintJob& job);
    /// The three steps on the calling thread.
    int RepairSelection(xgm::ProgressMonitor* pMonitor);
    int HollowThicken(bool bHollow, bool bThicken, float fHollowValue, float fThickenValue,
                      xgm::ProgressMonitor* pMonitor);
    /// What a run changes of the object: its marks and values, its kept
    /// surface, its supports (PrintJobChange records them for undo).
    void GetObjectState(const std::shared_ptr<fc::MeshSO>& pObject, PrintObjectState& state) const;
    /// Puts them in place; the object's saved placement stays. Undo and redo
    /// end with OnObjectStatesPut.
    void PutObjectState(const std::shared_ptr<fc::MeshSO>& pObject, const PrintObjectState& state);
    /// The support preview rebuilt, the listeners and the side panel told.
    void OnObjectStatesPut();
    /// (0, n0, n0 + n1, ...) with ni the triangle count of selected object i.
    void GetSelectedTriangleOffsets(std::vector<int>& vOffsets) const;

    /// Scene coordinates times this are millimetres.
    float GetMillimetreScale() const;
    /// Every shown print object, in order, with its material, becomes the
    /// back end's current assembly.
    void SendAssemblyToBackEnd();

    /// The mesh objects among the given ones, in order, become the print
    /// objects; other objects are ignored.
    void SetPrintObjects(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects);
    const std::vector<std::shared_ptr<fc::MeshSO>>& GetPrintObjects() const { return m_vPrintObjects; }
    /// The print objects the user has not hidden, in order. Only these are
    /// selected, supported, placed on the bed, exported and sent: a hidden
    /// object stays a print object (the list shows it, crossed out) and
    /// takes part again once the user shows it. While an online print
    /// service is in use (its pages hide every model but the current one)
    /// all print objects.
    std::vector<std::shared_ptr<fc::MeshSO>> GetShownPrintObjects() const;

    /// The selected objects become the shown mesh objects among the given
    /// ones, in order.
    void SetSelectionFromScene(const std::vector<std::shared_ptr<fc::SceneObject>>& vSelection);
    /// The user showed or hid objects: the selection is read from the scene
    /// again, the support preview and the back end's assembly take the shown
    /// objects, and the side panel is told.
    void FollowVisibility();
    /// Follows objects added to or removed from the scene: the scene's mesh
    /// objects become the print objects (the first shown one selected), the back
    /// end gets them, and each is scanned for defects; when none of the
    /// earlier objects is left they are placed on the bed too. Nothing at all
    /// when the scene has the same objects.
    void SyncWithScene();
    const std::vector<std::shared_ptr<fc::MeshSO>>& GetSelectedObjects() const { return m_vSelectedObjects; }

    /// The object's material name; empty when it has none.
    std::string GetObjectMaterial(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// Stores the name; the colour stays.
    void SetObjectMaterial(const std::shared_ptr<fc::MeshSO>& pObject, const std::string& sMaterial);
    /// The material all selected objects share; empty when they differ or
    /// nothing is selected.
    std::string GetSelectionMaterial() const;
    enum MaterialStatus
    {
        MaterialApplied = 0,
        MaterialRefused = 1  ///< the printer allows fewer materials
    };
    /// Makes the material the active printer's and gives it, with its colour,
    /// to the selected objects (applyToSelection, on a printer of more than
    /// one material) or to every print object. Refused when the selection's
    /// new material would make the print use more materials than the printer
    /// has.
    MaterialStatus SelectMaterial(const std::string& sMaterial, bool bApplyToSelection);
    /// Red, green, blue, alpha in [0, 1] per print object.
    std::map<std::shared_ptr<fc::MeshSO>, std::array<float, 4>> GetMaterialColors() const { return m_mapMaterialColors; }

    /// Supports made in the modelling context print on an extrusion printer:
    /// unless the active printer's name holds "makerbot" (case ignored), the
    /// first such printer becomes the active one (the list file is not
    /// written). Without one the active printer stays. True when it changed.
    bool SwitchToSupportPrinter();

    /// The object's status; the default one when it has none.
    PrintObjectStatus GetObjectStatus(const std::shared_ptr<fc::MeshSO>& pObject) const;
    void SetObjectStatus(const std::shared_ptr<fc::MeshSO>& pObject, const PrintObjectStatus& status);
    bool IsRepaired(const std::shared_ptr<fc::MeshSO>& pObject) const;
    bool IsHollowed(const std::shared_ptr<fc::MeshSO>& pObject) const;
    bool IsThickened(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// For an object: its value when it is hollowed (thickened), else -1. For
    /// null: the value of the first hollowed (thickened) selected object when
    /// the selection's state is not 0, else the bed's thinness threshold (-1
    /// without a bed).
    float GetHollowValue(const std::shared_ptr<fc::MeshSO>& pObject) const;
    float GetThickenValue(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// 1 every selected object is repaired, 0 none is or nothing is selected,
    /// -1 they differ.
    int GetSelectionRepairState() const;
    /// 0 nothing selected or none hollowed (thickened), -1 some are and some
    /// are not, 1 all are by the same value, 2 all are by different values.
    int GetSelectionHollowState() const;
    int GetSelectionThickenState() const;

    // ---- supports: kept apart from the objects while preparing ------------------------

    using SupportSurfaces = std::map<std::shared_ptr<fc::MeshSO>, std::shared_ptr<xgm::GSurface>>;
    using SupportGraphs = std::map<std::shared_ptr<fc::MeshSO>, std::shared_ptr<fc::IStorableElement>>;

    /// Takes the triangles the objects tag "SUPPORT_GEOMETRY" out of them (no
    /// undo step) into one surface per object, a face group per tagged group,
    /// each tagged; the objects lose the tag, and their support graphs leave
    /// the scene's semantic database for the graphs map (an empty pointer
    /// when there was none). The surfaces map is emptied first. True when
    /// any object carried supports.
    bool ExtractSupportGeometry(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects, SupportSurfaces& surfaces,
                                SupportGraphs& graphs);
    bool ExtractSupportsFromPrintObjects();
    /// ExtractSupportGeometry with the support tag of the database the
    /// objects' scene keeps; the surfaces get the tag nOutTag.
    static bool ExtractTaggedSupports(fc::SemanticDB& db, uint32_t nOutTag,
                                      const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects,
                                      SupportSurfaces& surfaces, SupportGraphs& graphs);
    /// The overhang tool's supports for the first selected object, made on a
    /// copy of it in a private context of its own (its scene, history and
    /// tool manager, with OverhangErrorHandler), the posts made solid there
    /// and kept as the object's supports: one undo step. The preset follows
    /// the active printer's name (SupportPresetForPrinter). False when
    /// nothing is selected or no supports came out (the overhang tool told
    /// why, a cancelled monitor changes nothing).
    bool GenerateSupportsWithOverhangTool(xgm::ProgressMonitor* pMonitor);
    /// The same in three steps, for the growing of the posts on a worker:
    /// Begin (UI thread) sets the overhang tool up on the copy, false when
    /// there is nothing to support (the tool told why); Compute (any thread
    /// while the UI thread waits) grows the posts on the copy only, false when
    /// the monitor cancelled; End (UI thread) makes them solid and keeps them
    /// as the object's supports, one undo step, or with bCancelled drops them
    /// and changes nothing. End answers whether supports were kept.
    bool BeginOverhangSupports();
    bool ComputeOverhangSupports(xgm::ProgressMonitor* pMonitor);
    bool EndOverhangSupports(bool bCancelled);
    /// The overhang tool's preset for a printer: "MakerBot" 1, "Dremel" 6,
    /// "Lanthorn" 8 (first match, letter case respected); -1 keeps the tool's.
    static int SupportPresetForPrinter(const std::string& sPrinter);
    /// Writes every print object's supports into it as tagged face groups,
    /// one undo step per object, and stores its support graph with the
    /// scene; then commits the pending transform. The tool keeps its copies.
    void MergeSupportsIntoObjects();
    /// For every selected object in turn: sent alone to the back end,
    /// repaired there unless it is repaired already, supports asked for and
    /// kept for it. False at the first failure: the objects before it keep
    /// their new supports, it and the later ones have none. Any thread while
    /// the UI thread waits (the progress texts "Translate geometry", "Repair
    /// geometry..", "Generate supports", "Update rendering").
    bool GenerateSupportsWithBackEnd(xgm::ProgressMonitor* pMonitor);
    /// The object has a support surface with a triangle.
    bool HasSupports(const std::shared_ptr<fc::MeshSO>& pObject) const;
    bool GetSupportSurface(const std::shared_ptr<fc::MeshSO>& pObject, std::shared_ptr<xgm::GSurface>& pSurface) const;
    /// HasSupports of the first selected object; false with nothing selected.
    bool SelectionHasSupports() const;
    /// Forgets the objects' supports and rebuilds the preview.
    void ClearSupports(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects);
    void RebuildSupportPreview();
    const SupportSurfaces& GetSupportSurfaces() const { return m_mapSupportSurfaces; }
    /// Puts a support surface in place for the object (the overhang route's
    /// result) and rebuilds the preview.
    void SetSupportSurface(const std::shared_ptr<fc::MeshSO>& pObject, const std::shared_ptr<xgm::GSurface>& pSurface,
                           const std::shared_ptr<fc::IStorableElement>& pGraph);

    // ---- analyses of the first selected object -------------------------------------------

    /// Puts the colours an analysis changed back; the analysis object
    /// becomes the first selected one; no analysis is shown.
    void ResetAnalyses();
    /// Shows where the object touches the bed and its mass properties,
    /// computed when first asked for.
    void StartStabilityAnalysis();
    /// Shows the layers' too small and too thin contours of the analysis
    /// object: the slice analysis takes its surface at the scene-to-world
    /// scale, a slice spacing of a quarter millimetre and a feature size of
    /// one millimetre (in scene units); it computes when first asked for.
    void StartSlicingAnalysis();
    /// Recomputes what is out of date in the slice analysis (on the tool
    /// manager's job workers), the analysis object's current surface first.
    void UpdateSliceAnalysis();
    /// The slice analysis, brought up to date first when bUpdate is set.
    std::shared_ptr<xgm::MeshSliceAnalysis> GetSliceSet(bool bUpdate);
    /// Computes the object's strength on the calling thread and colours it
    /// by strength (its colours kept for ResetAnalyses). False when the
    /// monitor cancelled; the colours are then as they were.
    bool StartStrengthAnalysis(xgm::ProgressMonitor* pMonitor);
    /// The same in three steps, for a computation on a worker: Begin (UI
    /// thread) drops the shown analyses and gives the analysis object's
    /// surface to the strength analysis, false when there is nothing to
    /// analyse; ComputeStrength (any thread while the UI thread waits) reads
    /// only that surface, false when the monitor cancelled; Show (UI thread)
    /// colours the object by the result.
    bool BeginStrengthAnalysis();
    bool ComputeStrength(xgm::ProgressMonitor* pMonitor);
    void ShowStrengthAnalysis();
    const std::shared_ptr<fc::MeshSO>& GetAnalysisObject() const { return m_pAnalysisObject; }
    void SaveAnalysisColors();
    void RestoreAnalysisColors();
    /// Colours the analysis object from the strength analysis' sections.
    void SetVertexColorsFromStrength();
    /// The contact footprint of the first selected object, computed once
    /// per StartStabilityAnalysis.
    void ComputeContacts();
    const ContactFootprint& GetContacts();
    /// Volume, centre and inertia of the first selected object's mesh mapped
    /// through the inverse of the pending transform, the centre then mapped
    /// forward again for the marker; computed once per StartStabilityAnalysis.
    void ComputeMassProperties();
    double GetVolume();
    double GetSurfaceArea();
    const Wm4::Vector3d& GetCentreOfMassTransformed();
    const Wm4::Matrix3d& GetInertia();

    // ---- which objects print -----------------------------------------------------------

    /// Splits the first selected object into its edge-connected shells: the
    /// largest keeps the object, the others become new objects, named after
    /// it with the shell's number; one undo step. False (nothing done) with
    /// one shell or nothing selected.
    bool SeparateShells();
    /// The shells' names, largest first: "<name> (shell n)", or for a name
    /// holding "(shell)" already "<name up to its last ')'>_n)".
    static std::vector<std::wstring> MakeShellNames(const std::wstring& sName, size_t nShells);
    /// A new object, in no scene: the repaired supports, then every shown
    /// print object, each copied.
    std::shared_ptr<fc::MeshSO> BuildCombinedPrintObject();
    /// Removes the selected objects from the scene; refused with a message
    /// when that would leave no shown object on the bed (false).
    bool DeleteSelectedObjects();

    /// Writes the shown print objects to the path (UTF-8) through the back
    /// end (the extension chooses the format), with the supports inside them
    /// when bWithSupports, and with bCombined and two objects or more also all
    /// in one file (the name's stem + "_combined"). The back end works in a
    /// private temporary folder, removed afterwards. False when a file was
    /// not written.
    bool ExportPrintObjects(const std::string& sPath, bool bWithSupports, bool bCombined);

private:
    /// Puts every triangle of the surface in one new face group tagged as
    /// support geometry, so that merging writes it into its object.
    void TagAsSupports(xgm::GSurface& surface) const;
    /// Moves the object by the transform, with the surfaces kept for it; then,
    /// when a frame is given, sets the object's frame to it. With bRecord the
    /// object's move is an undoable step.
    void TransformObject(const std::shared_ptr<fc::MeshSO>& pObject, const xgm::XForm3d& transform,
                         const xgm::Frame3f* pFrame, bool bRecord);
    /// Adds the translation to the objects and to the bed placement.
    void MoveObjectsBy(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects, const Wm4::Vector3f& vMove,
                       bool bRecord);
    void CommitPending(bool bRecord);
    void ClearSavedPlacements(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects);
    void PendingChanged();
    void FindRepairedObjects();
    /// Scales the selection by the fit factor into the build volume (never
    /// larger with bNeverEnlarge), baking in what was pending before and after.
    void ScaleSelectionToBuildVolume(bool bNeverEnlarge);
    bool IsSelected(const std::shared_ptr<fc::MeshSO>& pObject) const;
    /// Whether the next placements record undo steps (not while activating).
    bool m_bRecordPlacements = true;

    int SelectionState(bool (PRXTool::*isDone)(const std::shared_ptr<fc::MeshSO>&) const,
                       float (PRXTool::*value)(const std::shared_ptr<fc::MeshSO>&) const) const;
    float SelectionValue(bool (PRXTool::*isDone)(const std::shared_ptr<fc::MeshSO>&) const,
                         float (PRXTool::*value)(const std::shared_ptr<fc::MeshSO>&) const, int nState) const;

    std::vector<std::shared_ptr<fc::MeshSO>> m_vPrintObjects;
    /// Kept across SetPrintObjects, so an object that leaves and comes back
    /// keeps what was done to it.
    std::map<std::shared_ptr<fc::MeshSO>, PrintObjectStatus> m_mapObjectStatus;
    std::map<std::shared_ptr<fc::MeshSO>, std::string> m_mapMaterialNames;
    std::map<std::shared_ptr<fc::MeshSO>, std::array<float, 4>> m_mapMaterialColors;
    std::vector<std::shared_ptr<fc::MeshSO>> m_vSelectedObjects;
    std::map<std::shared_ptr<fc::MeshSO>, bool> m_mapHasVertexColors;
    /// Per object, its surface from before it was last hollowed or thickened.
    std::map<std::shared_ptr<fc::MeshSO>, std::shared_ptr<xgm::GSurface>> m_mapOriginalSurfaces;
    std::shared_ptr<fc::Scene> m_pScene;
    xgm::XForm3d m_BedTransform;
    PrintTransformSnapshot m_PrintTransform;

protected:
    // The analyses' state the view draws (see the accessors above).
    bool m_bStrengthValid = false;
    bool m_bStabilityAnalysisOn = false;
    bool m_bSlicingAnalysisOn = false;
    bool m_bPreviewWallThickness = false;
    std::shared_ptr<xgm::GSurface> m_pSupportPreview;
    xgm::Frame3f m_ContactFrame;
    float m_fContactTolerance = 0.0f;

private:
    std::shared_ptr<xgm::MeshDefectTracker> m_pDefectTracker;

    SupportSurfaces m_mapSupportSurfaces;
    SupportGraphs m_mapSupportGraphs;

    /// The overhang tool's run between BeginOverhangSupports and EndOverhangSupports.
    std::shared_ptr<fc::OverhangTool> m_pSupportOverhang;
    std::shared_ptr<fc::MeshSO> m_pSupportCopy;
    std::shared_ptr<fc::MeshSO> m_pSupportTarget;

    std::shared_ptr<xgm::MeshStrengthAnalysis> m_pStrengthAnalysis;
    std::shared_ptr<xgm::MeshSliceAnalysis> m_pSliceAnalysis;
    std::shared_ptr<fc::MeshSO> m_pAnalysisObject;
    std::vector<std::array<float, 4>> m_vSavedVertexColors;
    bool m_bContactsValid = false;
    bool m_bMassPropertiesValid = false;
    ContactFootprint m_Contacts;
    double m_dVolume = 0.0;
    double m_dSurfaceArea = 0.0;
    Wm4::Vector3d m_vCenterOfMass{0.0, 0.0, 0.0};
    Wm4::Vector3d m_vCenterOfMassTransformed{0.0, 0.0, 0.0};
    Wm4::Matrix3d m_mInertia{true};
};

}  // namespace prx
