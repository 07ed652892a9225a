#pragma once
// The align-to-target tool (tool type 27, "AlignToTarget"): moves one mesh
// object rigidly so that its selected area comes to lie on the scene's
// projection target, by iterative closest points (xgm::ICPAlignment).
//
// The face selection hands the tool its triangles before activation. The
// alignment starts from the identity at the first use after activation and
// after a change of the source type or the transform mode (the computed flag
// is cleared); every UpdateAlignment runs one more solve of at most
// "maxIterations" steps from where the last one stopped; ResetAlignment
// starts over from the identity. Nothing reaches the scene before Apply,
// which moves the object by the current transform and turns its frame (one
// transformed and one frame node, under the manager's guard). Its renderer
// draws the object under GetCurrentTransform.
//
// Without a projection target (one removed while the tool runs) there is
// nothing to align to: the transform is the identity, the result counts as
// computed and GetStatus answers NoTarget; the alignment is never run
// against an empty target. UI thread only; the solve itself may run on the
// executor's worker while the UI thread waits.

#include <memory>
#include <set>
#include <string>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/IAlignToTarget.h"
#include "geometry/XForm3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class ICPAlignment;
class IParallelJobManager;
class ISpatialTargetQuery;
class ProgressMonitor;
}  // namespace xgm

namespace fc {

class AlignToTargetTool : public Tool, public IAlignToTarget, public ISelectedAreaManipulationTool
{
public:
    static constexpr int TypeID = ToolTypeId::AlignToTarget;

    /// The defaults of every activation (the tolerance is 0.01 mm in world units).
    static constexpr int DefaultSourceType = 3;
    static constexpr int DefaultTransformMode = 1;
    static constexpr int DefaultMaxIterations = 50;
    static constexpr float DefaultToleranceMM = 0.01f;

    /// What the last computation found.
    enum Status
    {
        NotComputed = 0,  ///< nothing solved since activation or the last restart
        Aligned = 1,      ///< the transform is the solve's result
        NoTarget = 2,     ///< the scene has no projection target: no alignment, identity
        NoSelection = 3   ///< no valid selected triangle: no alignment, identity
    };

    /// Identity transform, not computed, the parameters registered.
    AlignToTargetTool();
    ~AlignToTargetTool() override;

    /// 27.
    int GetType() const override;
    /// "AlignToTarget".
    std::string GetTypeName() const override;
    /// Base activation, the activation node, the defaults, not computed, the snapshot.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Commits a pending edit, then the base update.
    void Update() override;
    /// Records the current values.
    void OnBeforeDeactivate() override;
    /// Base shutdown, then gives the object back (once).
    void Shutdown() override;
    /// Commits a pending edit; 8.
    int GetAcceptAction() override;
    /// Commits a pending edit; 4.
    int GetCancelAction() override;
    /// Closes the open edit: a values node and a guard when a value changed.
    void ApplyAsyncParameterChange(bool bApply) override;
    /// Moves the object by the current transform (solved first when not
    /// computed) and gives its frame the turned axes, keeping its origin.
    void Apply() override;

    /// Stores the object and holds it on its owner stack.
    void SetTargetObject(const std::shared_ptr<MeshSO>& pObject);

    /// The alignment so far; initialises and solves once when not computed.
    xgm::XForm3d GetCurrentTransform();
    /// A new alignment of the selected area's vertices from the identity;
    /// the current transform stays.
    void InitializeAlignment();
    /// One more solve through the manager's executor, continuing the alignment.
    void UpdateAlignment();
    /// The identity, a fresh alignment, computed.
    void ResetAlignment();
    /// The solve itself: the tolerance and budget of the settings; the
    /// alignment's transform becomes the current one, also when cancelled.
    bool RunAlignmentSolve(xgm::ProgressMonitor* pProgress);

    bool IsComputed() const { return m_bComputed; }
    Status GetStatus() const { return m_eStatus; }
    /// A line for the panel: "" while nothing is computed.
    std::string GetStatusText() const;
    /// The number of steps of the running alignment (0 without one).
    int GetStepCount() const;

    // ---- ISelectedAreaManipulationTool -------------------------------------------------------
    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTargetSO; }
    void SetSelectedTriangles(const std::set<int>& sTriangles) override { m_SelectedTriangles = sTriangles; }
    std::set<int>& GetSelectedTriangles() override { return m_SelectedTriangles; }

    // ---- IAlignToTarget --------------------------------------------------------------------------
    bool IsAlignToTargetEnabled() override;
    bool HasSourceType() override;
    int GetSourceType() override;
    void SetSourceType(int nType) override;
    bool HasTransformMode() override;
    int GetTransformMode() override;
    void SetTransformMode(int nMode) override;
    bool HasMaxIterations() override;
    int GetMaxIterations() override;
    /// Clamped to 1..1000.
    void SetMaxIterations(int nIterations) override;
    bool HasToleranceWorld() override;
    float GetToleranceWorld() override;
    /// Clamped to 0..9999.
    void SetToleranceWorld(float fTolerance) override;
    /// When updated: a changed value becomes one undo step.
    void OnStateCheckpoint() override;
    /// While active: the four defaults (the computed flag stays).
    void OnResetToDefaults() override;

private:
    void RegisterParameters();
    void SetDefaults();
    void NotifyParametersChanged();
    void NotifyToolChanged();
    void PushActivationChange(bool bActivated);
    bool CommitParameterEdit();
    template <class T>
    void SetValue(T& field, const T& value, bool bRestart);
    void ReleaseObject();

    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsObject = false;
    std::set<int> m_SelectedTriangles;
    int m_nSourceType = DefaultSourceType;
    int m_nTransformMode = DefaultTransformMode;
    int m_nMaxIterations = DefaultMaxIterations;
    float m_fToleranceWorld = 0.0f;
    xgm::XForm3d m_CurrentTransform;
    bool m_bComputed = false;
    bool m_bSolving = false;
    Status m_eStatus = NotComputed;
    std::shared_ptr<xgm::IParallelJobManager> m_pJobManager;
    std::shared_ptr<xgm::ISpatialTargetQuery> m_pTargetQuery;
    std::shared_ptr<xgm::ICPAlignment> m_pAlignment;
};

/// Builds the tool on the one mesh object among the selection.
class AlignToTargetToolBuilder : public ShellToolBuilder
{
public:
    AlignToTargetToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[AlignToTargetTool - ActivationChanged (Activated)]" / "(Deactivated)";
/// keeps the tool's selected triangles and hands them back on undo and redo.
class AlignToTargetActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    AlignToTargetActivationChangedHistoryNode(const std::set<int>& sTriangles, bool bActivated);
    void Apply(const std::shared_ptr<fc::Tool>& pTool, bool bRedo) override;
    const std::set<int>& GetTriangles() const { return m_Triangles; }

private:
    std::set<int> m_Triangles;
};
