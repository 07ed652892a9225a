#pragma once
// The overhang and support tool (tool type 59, "Overhang"): finds the
// overhangs of one mesh object through its overhang tracker, grows support
// posts under them into the object's own mesh, offers the single-support
// edits of its UI, removes all supports again, and keeps the support graph of
// the object in the scene's semantic database between activations.
//
// Every change of the object is one recorded surface change followed by an
// interaction guard. The 18 parameters (groups "IOverhangAnalysis" and
// "ISupportGenerator") hold lengths in scene units; any user change of one
// turns the preset back to 0, and a preset is one values-changed step.
//
// Warnings: 1001 the object is too small for the posts, 1002 no overhangs,
// 1003 too many posts would be generated, 1004 no support is left to
// convert into a solid.
//
// UI thread, except the generation of supports and their conversion into a
// solid, which the main window runs on a worker while a progress window
// shows: BeginGenerateSupports (UI thread) opens the target's outside edit,
// ComputeGenerateSupports (any thread, the UI thread waiting) runs the
// tracker, EndGenerateSupports (UI thread) records the edit; the conversion's
// Begin, Compute and End split the same way, Compute only reading the target
// and End making every change. Meanwhile IsGenerating is true and nothing the UI
// thread asks of the tool reads the tracker: GetOverhangTracker answers empty,
// EnsureOverhangsFound and the single-support edits do nothing and
// HasSupportGeometry answers false.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/IOverhangAnalysis.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "fabrication/SupportPostGraph.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class GSurface;
class OverhangTracker;
class ProgressMonitor;
class SurfaceChange;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class MeshSO;

class OverhangTool : public Tool, public IOverhangAnalysis
{
public:
    static constexpr int TypeID = ToolTypeId::Overhang;
    /// The parameter group of the support generator and the keys of its
    /// parameters (the analysis's are IOverhangAnalysis's).
    static constexpr const char* kSupportGroup = "ISupportGenerator";
    static constexpr const char* kMaxDraftAngle = "maxDraftAngle";
    static constexpr const char* kDensity = "density";
    static constexpr const char* kLayerHeight = "layerHeight";
    static constexpr const char* kPostBaseSize = "postBaseSize";
    static constexpr const char* kPostTopSize = "postTopSize";
    static constexpr const char* kPostTipSize = "postTipSize";
    static constexpr const char* kPostTipHeight = "postTipHeight";
    static constexpr const char* kPostDiscSize = "postDiscSize";
    static constexpr const char* kPostDiscHeight = "postDiscHeight";
    static constexpr const char* kStrutDensity = "strutDensity";
    static constexpr const char* kPostResolution = "postResolution";
    static constexpr const char* kOptimizeRounds = "optimizeRounds";
    static constexpr const char* kAllowTopSupport = "allowTopSupport";
    static constexpr const char* kSolidMinOffset = "solidMinOffset";
    /// Warning codes (the tool-warning base 1000 plus 1 to 4).
    enum Warning : unsigned
    {
        WarningTooSmall = 1001,
        WarningNoOverhangs = 1002,
        WarningTooLarge = 1003,
        WarningNothingToConvert = 1004
    };

    /// Creates the tracker and registers the 18 parameters.
    OverhangTool();
    ~OverhangTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    bool IsTransient() const override { return true; }
    bool Activate() override;
    void Update() override;
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    void ApplyAsyncParameterChange(bool bApply) override;

    // ---- target ------------------------------------------------------------------------

    /// Adds the object to the targets and takes the range from its mesh.
    void SetTargetObject(const std::shared_ptr<MeshSO>& pObject);
    /// SetTargetObject, and the tool goes onto the object's owner stack.
    void SetTarget(const std::shared_ptr<MeshSO>& pObject);
    const std::vector<std::shared_ptr<MeshSO>>& GetTargetObjects() const { return m_vTargets; }
    std::shared_ptr<MeshSO> GetTarget() const { return m_vTargets.empty() ? nullptr : m_vTargets.back(); }
    /// The box of the last target's mesh (all zero without vertices).
    const Wm4::AxisAlignedBox3f& GetTargetBounds() const { return m_TargetBounds; }
    float GetTargetHeight() const { return m_fTargetHeight; }
    float GetContactToleranceMin() const { return m_fContactToleranceMin; }
    float GetContactToleranceMax() const { return m_fContactToleranceMax; }

    // ---- the analysis interface ----------------------------------------------------------

    bool HasOverhangAngleTolerance() const override { return true; }
    bool HasContactTolerance() const override { return true; }
    float GetOverhangAngleTolerance() const override { return m_fOverhangAngleTolerance; }
    void SetOverhangAngleTolerance(float fDegrees) override;
    bool HasVerticalOffset() const override { return true; }
    float GetContactTolerance() const override { return m_fContactTolerance; }
    void SetContactTolerance(float f) override;
    bool IsAnalysisEditable() const override { return true; }
    float GetVerticalOffset() const override { return m_fVerticalOffset; }
    void SetVerticalOffset(float f) override;
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    // ---- presets and support parameters (lengths in scene units) --------------------------

    virtual int GetOverhangPreset() const { return m_nPreset; }
    virtual void SetOverhangPreset(int nPreset);
    virtual float GetMaxDraftAngle() const { return m_fMaxDraftAngle; }
    virtual void SetMaxDraftAngle(float f);
    virtual float GetDensity() const { return m_fDensity; }
    virtual void SetDensity(float f);
    virtual float GetLayerHeight() const { return m_fLayerHeight; }
    virtual void SetLayerHeight(float f);
    virtual float GetPostBaseSize() const { return m_fPostBaseSize; }
    virtual void SetPostBaseSize(float f);
    virtual float GetPostTopSize() const { return m_fPostTopSize; }
    virtual void SetPostTopSize(float f);
    virtual float GetPostTipSize() const { return m_fPostTipSize; }
    virtual void SetPostTipSize(float f);
    virtual float GetPostTipHeight() const { return m_fPostTipHeight; }
    virtual void SetPostTipHeight(float f);
    virtual float GetPostDiscSize() const { return m_fPostDiscSize; }
    virtual void SetPostDiscSize(float f);
    virtual float GetPostDiscHeight() const { return m_fPostDiscHeight; }
    virtual void SetPostDiscHeight(float f);
    virtual float GetStrutDensity() const { return m_fStrutDensity; }
    virtual void SetStrutDensity(float f);
    virtual int GetPostResolution() const { return m_nPostResolution; }
    virtual void SetPostResolution(int n);
    virtual int GetOptimizeRounds() const { return m_nOptimizeRounds; }
    virtual void SetOptimizeRounds(int n);
    virtual bool GetAllowTopSupport() const { return m_bAllowTopSupport; }
    virtual void SetAllowTopSupport(bool b);
    virtual float GetSolidMinOffset() const { return m_fSolidMinOffset; }
    virtual void SetSolidMinOffset(float f);
    virtual void NotifySupportGeneratorCheckpoint();
    virtual void ResetSupportGeneratorDefaults();
    /// The analysis values and the support settings read again from the
    /// tracker (after its bed or base plane changed).
    void RefreshAnalysisValues();
    void RefreshSupportSettings();

    /// Emitted after a support-generator parameter changed.
    xgm::Signal<> m_SupportGeneratorChanged;

    // ---- analysis and supports -------------------------------------------------------------

    /// Empty until the tool was updated once after activation; otherwise
    /// EnsureOverhangsFound, then the tracker.
    std::shared_ptr<xgm::OverhangTracker> GetOverhangTracker();
    /// The tracker whatever the state (tests, the renderer's own checks).
    const std::shared_ptr<xgm::OverhangTracker>& GetTracker() const { return m_pTracker; }
    /// Runs the overhang search unless it is current or a guarded execution runs.
    void EnsureOverhangsFound();
    bool IsAnalysisCurrent() const { return m_bAnalysisCurrent; }
    int GetSearchStatus() const { return m_nSearchStatus; }
    /// Whether the last search allows supports (reports 1001 / 1002 when asked).
    bool CanGenerateSupports(bool bReport);
    /// Writes supports into the target as one recorded change (with bLift the
    /// object is then moved to stand on the world's ground): Begin, Compute
    /// and End on the calling thread.
    void GenerateSupports(bool bLift, xgm::ProgressMonitor* pMonitor);
    /// UI thread: false without target or tracker or while generating; else
    /// the outside edit is open and IsGenerating is true until EndGenerateSupports.
    bool BeginGenerateSupports();
    /// The overhang search and the support meshes; any thread, between
    /// BeginGenerateSupports and EndGenerateSupports.
    void ComputeGenerateSupports(xgm::ProgressMonitor* pMonitor);
    /// UI thread: records the edit, lifts the object when asked, pushes a guard.
    /// After a cancelled Compute it takes back what was written, records
    /// nothing and leaves the search to be run again; when no post found room
    /// it records nothing and reports warning 1001.
    void EndGenerateSupports(bool bLift);
    /// True from BeginGenerateSupports to EndGenerateSupports and from
    /// BeginConvertToSolid to EndConvertToSolid.
    bool IsGenerating() const { return m_bGenerating.load() || m_bConverting.load(); }
    /// The target carries tagged support geometry and the tracker has supports.
    bool HasSupportGeometry() const;
    /// Deletes every support triangle of the target as one recorded change.
    void RemoveAllSupports(bool bPushGuard);
    /// Forgets the support tag and the stored graph (not recorded).
    void ClearSupportTags(bool bSearchAgain);
    void SetBuildVolume(const Wm4::AxisAlignedBox3f& box);
    void SetBasePlanePoint(const Wm4::Vector3f& vPoint);

    // ---- single-support edits (one recorded change and guard each; false changes nothing) ----

    /// A post from the surface point down to the base point.
    bool AddSupportPost(const Wm4::Vector3f& p, unsigned tID, const Wm4::Vector3f& vBase, bool bShift);
    /// A strut from p (triangle tID) to q (triangle uID), each on the object or a support.
    bool AddSupportStrut(const Wm4::Vector3f& p, unsigned tID, const Wm4::Vector3f& q, unsigned uID, bool bShift);
    /// Removes the support piece at the pick (one piece).
    bool RemoveSupportNear(const Wm4::Vector3f& p, unsigned tID);
    /// Removes the support piece at the pick with the pieces connected above it.
    bool RemoveSupportGeometryAt(const Wm4::Vector3f& p, unsigned tID, bool bConnected);
    /// Where a strut from the hit would attach: on the object or snapped to a support.
    bool FindStrutEndPoint(const Wm4::Vector3f& p, unsigned tID, Wm4::Vector3f& q, bool& bOnObject,
                           bool& bOnSupport);
    /// The base-plane point under the ray, when it lies near the object.
    bool PickBasePlanePoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vPoint);
    /// Whether the triangle is support geometry.
    bool IsOnSupport(unsigned tID) const;

    // ---- orientation for least support (OverhangToolOrientation.cpp) -------------------------

    /// Reports "Sampling Directions..." to the monitor, searches the
    /// directions once per activation and turns the object onto the best:
    /// SearchOrientations, then ApplyBestOrientation.
    void OptimizeOrientation(xgm::ProgressMonitor* pMonitor);
    /// Reports "Sampling Directions..." to the monitor, then
    /// FindOptimalOrientations. Any thread, the UI thread waiting.
    void SearchOrientations(xgm::ProgressMonitor* pMonitor);
    /// Turns the object onto the best direction found (ApplyOrientation);
    /// false, with nothing changed, when none was found. UI thread.
    bool ApplyBestOrientation();
    /// Scores the fixed-seed candidate directions by the support volume the
    /// object would need with each pointing up ("Analyzing..."), and keeps
    /// the well-separated best ones, least support first. Once per activation.
    void FindOptimalOrientations(xgm::ProgressMonitor* pMonitor);
    /// Turns the object so that the former direction d points along +Y,
    /// about the centre of its bounds, then puts its lowest point on the
    /// base plane; the turn and the move are one transform node and the
    /// frame one frame node, closed by an interaction guard. The kept
    /// directions follow the object. The overhangs must be searched again.
    void ApplyOrientation(const Wm4::Vector3f& d);
    bool AreDirectionsComputed() const { return m_bDirectionsComputed; }
    const std::vector<Wm4::Vector3f>& GetOptimalDirections() const { return m_vOptimalDirections; }
    const std::vector<float>& GetOptimalMetrics() const { return m_vOptimalMetrics; }
    /// Sorted by ascending metric (ties by direction bytes), the directions
    /// at least fSeparation from every one chosen before, among the best
    /// tenth and beyond it until nMinCount are chosen.
    static void SelectOptimalDirections(const std::vector<Wm4::Vector3f>& vDirections,
                                        const std::vector<float>& vMetrics, std::vector<Wm4::Vector3f>& vChosen,
                                        std::vector<float>& vChosenMetrics, float fSeparation, int nMinCount);

    // ---- supports to a solid (OverhangToolSolid.cpp) -----------------------------------------

    /// Meshes the posts that still have support geometry in the target into
    /// one solid, kept "solidMinOffset" off the object, and adds it to the
    /// scene as "<target> Support" (bNewObject) or writes it back into the
    /// target as support geometry. One recorded step and a guard; false, with
    /// nothing changed, without a graph, after a cancel, and with warning 1004
    /// when no post is left or the solid comes out empty. BeginConvertToSolid,
    /// ComputeConvertToSolid through the tool manager's executor (behind its
    /// progress window, when it has one), EndConvertToSolid.
    bool ConvertToSolid(bool bNewObject);
    /// UI thread: false without target or tracker, while a conversion is
    /// open, and (unless a generation is open) while anything else runs or
    /// without a graph; else IsGenerating is true until EndConvertToSolid.
    /// Opened after BeginGenerateSupports, the conversion takes the supports
    /// that ComputeGenerateSupports writes (run it after that Compute).
    bool BeginConvertToSolid(bool bNewObject);
    /// The posts, their solid, its offset from the object (measured on a copy
    /// of the target without its supports) and its reduction; reads the
    /// target, its octree and the graph and changes none of them.
    /// Any thread, between Begin and End; stops at the next step once the
    /// monitor is cancelled.
    void ComputeConvertToSolid(xgm::ProgressMonitor* pMonitor);
    /// UI thread: the support triangles leave the target and the solid goes
    /// in as a new object or as support geometry, one recorded step closed by
    /// a guard; true. After a cancelled or failed Compute, or with bCancel,
    /// nothing changes and nothing is recorded (false); with no solid to
    /// make, warning 1004 (false).
    bool EndConvertToSolid(bool bCancel);
    /// Whether the surface's nearest point (through its octree's filter) lies
    /// closer than the radius.
    static bool IsNearSurface(const Wm4::Vector3f& vPoint, float fRadius, xgm::GSurface& surface);
    /// Keeps the paths whose every segment runs along support geometry of
    /// the tag (a tip must also touch it): posts whose triangles were deleted
    /// from the target drop out.
    static void FilterSupportPathsBySupportGeometry(std::vector<xgm::SupportPostGraph::Path>& vPaths,
                                                    xgm::GSurface& target, unsigned nSupportTag);
    /// Ten passes that move the solid's vertices to at least fOffset outside
    /// the target (never below fBaseY), smoothing what moved between passes.
    /// False, with the solid part way, when the monitor was cancelled
    /// before a pass.
    static bool PushSolidOffObject(xgm::VFTriangleMesh& solid, xgm::GSurface& target, float fOffset, float fBaseY,
                                   xgm::ProgressMonitor* pMonitor = nullptr);

protected:
    /// The parameters are left to a subclass (panel tests register their own).
    struct NoParameters
    {
    };
    explicit OverhangTool(NoParameters);

private:
    void RegisterParameters();
    void ReadAnalysisParameters();
    void ReadSupportParameters();
    void NotifyOverhangAnalysisChanged();
    void NotifySupportGeneratorChanged();
    void InvalidateWithoutSupports();
    // Ends the parameter snapshot as one step and a guard when a value changed.
    void CommitValuesChange();
    bool RunEdit(const std::function<bool(std::shared_ptr<xgm::SurfaceChange>)>& fEdit);
    // Common frame of the setters: false while inactive or unchanged; else
    // BeginParameterEdit and true.
    template <class T>
    bool BeginSet(T& field, T value);
    unsigned SupportTagID() const;

    std::vector<std::shared_ptr<MeshSO>> m_vTargets;
    bool m_bOwnerPushed = false;
    bool m_bHaveBuildVolume = false;
    Wm4::AxisAlignedBox3f m_BuildVolume{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Wm4::AxisAlignedBox3f m_TargetBounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float m_fTargetHeight = 0.0f;
    float m_fContactToleranceMin = 0.0f;
    float m_fContactToleranceMax = 0.0f;
    float m_fContactTolerance = 0.0001f;
    float m_fOverhangAngleTolerance = 25.0f;
    float m_fVerticalOffset = 0.0f;
    bool m_bAnalysisNotifySuppressed = false;
    std::shared_ptr<xgm::OverhangTracker> m_pTracker;
    int m_nSearchStatus = 0;
    bool m_bAnalysisCurrent = false;
    int m_nPreset = 0;
    float m_fMaxDraftAngle = 45.0f;
    float m_fDensity = 0.75f;
    float m_fLayerHeight = 0.2f;
    float m_fPostBaseSize = 3.0f;
    float m_fPostTopSize = 3.0f;
    float m_fPostTipSize = 0.5f;
    float m_fPostTipHeight = 1.0f;
    float m_fPostDiscSize = 8.0f;
    float m_fPostDiscHeight = 0.4f;
    float m_fStrutDensity = 0.0f;
    int m_nPostResolution = 16;
    int m_nOptimizeRounds = 50;
    bool m_bAllowTopSupport = true;
    float m_fSolidMinOffset = 0.02f;
    bool m_bParametersChanged = false;
    bool m_bSupportNotifySuppressed = false;
    std::shared_ptr<xgm::SurfaceChange> m_pGenerateChange;
    std::atomic<bool> m_bGenerating{false};
    // Set by ComputeGenerateSupports when its monitor was cancelled.
    bool m_bGenerateCancelled = false;
    // The target's next group id when the generation began.
    unsigned m_nGenerateNextGroupID = 0;
    // The open conversion to a solid (OverhangToolSolid.cpp).
    struct SolidJob;
    std::shared_ptr<SolidJob> m_pSolidJob;
    std::atomic<bool> m_bConverting{false};
    // The orientation search of this activation.
    std::vector<Wm4::Vector3f> m_vOptimalDirections;
    std::vector<float> m_vOptimalMetrics;
    bool m_bDirectionsComputed = false;
};

/// Builds the overhang tool for exactly one selected mesh object, when no
/// tool or only a transient one is active and no selection tool holds a
/// selection; the tool has its own buttons (no Accept/Cancel).
class OverhangToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc
