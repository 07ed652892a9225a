#pragma once
// The make-solid tool (tool type 47, "MakeSolid"): rebuilds one selected mesh
// object (open, self-intersecting or non-manifold) as a closed solid beside
// it. Accept adds "<source> (solid)" (made unique), hides the source and
// leaves the new solid alone selected.
//
// The tool keeps its settings in fields of its own, in the groups
// "IMakeSolid" and "IMakeSolidAdvanced"; its defaults are the operator's. A
// setting change touches only the field: the operator gets all of them at
// once when the panel's Update calls ApplySettings, so a change drawn before
// Update still shows the old solid. The result is computed on demand
// (GetResult, asked by the renderer before each draw and by accept) through
// the tool manager's guarded executor; a computation that failed or was
// cancelled is not retried until the next Update.
//
// Activation opens no value snapshot: the first edit does. Accept without a
// result reports ErrorNoResult and answers 16, so that a failure is never
// taken for a made object. UI thread only, apart from the operator's jobs.

#include <memory>
#include <string>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "base/Signal.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class GSurface;
class IParallelJobManager;
class MakeSolid;
}  // namespace xgm

namespace fc {

class MeshSO;

class MakeSolidTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::MakeSolid;
    /// The parameter groups of the settings and of the advanced settings.
    static constexpr const char* ParameterGroup = "IMakeSolid";
    static constexpr const char* AdvancedParameterGroup = "IMakeSolidAdvanced";
    /// The keys of its settings and of its advanced switches.
    static constexpr const char* kSolidType = "solidType";
    static constexpr const char* kSolidResolution = "solidResolution";
    static constexpr const char* kSolidCellSize = "solidCellSize";
    static constexpr const char* kMeshResolution = "meshResolution";
    static constexpr const char* kMeshCellSize = "meshCellSize";
    static constexpr const char* kOffsetDistance = "offsetDistance";
    static constexpr const char* kOffsetDistanceWorld = "offsetDistanceWorld";
    static constexpr const char* kMinThickness = "minThickness";
    static constexpr const char* kMinThicknessWorld = "minThicknessWorld";
    static constexpr const char* kEdgeCollapseThresh = "edgeCollapseThresh";
    static constexpr const char* kColorTransferMode = "colorTransferMode";
    static constexpr const char* kCloseHoles = "closeHoles";
    static constexpr const char* kAutoRepair = "autoRepair";
    static constexpr const char* kTransferFaceGroups = "transferFaceGroups";
    /// Colour-transfer mode that copies the object's materials to vertex colours.
    static constexpr int MaterialToVertexColorTransfer = 3;
    /// Reported by accept when there is no solid to add.
    static constexpr unsigned int ErrorNoResult = 147;
    static constexpr int MinResolution = 8;
    static constexpr int MaxResolution = 4096;

    /// Registers the parameters and both groups.
    MakeSolidTool();
    ~MakeSolidTool() override;

    /// 47 (MAKE_SOLID_TOOL).
    int GetType() const override;
    /// "MakeSolid".
    std::string GetTypeName() const override;
    /// Base activation, a new operator on the target's surface with the
    /// manager's job manager and its defaults, the fields read from it, both
    /// notifications, the "Activated" node.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// The frame's update step: the solid (GetResult) before the renderer draws it.
    void PreRenderUpdate() override;
    /// Base shutdown, then the target gives up the tool (once).
    void Shutdown() override;
    /// 8 with a result; else ErrorNoResult and 16.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Adds the result as a new object and hides the source.
    void Apply() override;

    /// Stores the object and pushes the tool onto its owner stack.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTarget() const { return m_pTarget; }
    /// The operator made at activation; null before.
    xgm::MakeSolid* GetSolidOperator() const { return m_pMakeSolid.get(); }

    /// The solid: computed through the guarded executor unless the operator's
    /// result is valid (or its last computation stopped); then the panel is
    /// told "IMakeSolid" changed. Empty when there is none.
    std::shared_ptr<xgm::GSurface> GetResult();
    /// A result with triangles: what accept adds.
    bool HasSolidToAdd();
    /// Hands every field but "autoRepair" to the operator and clears its
    /// stopped state, so that the next GetResult computes what changed.
    void ApplySettings();

    /// True for every mode but MaterialToVertexColorTransfer; that one only
    /// when the target object's surface already has a material set (none is
    /// made by asking).
    virtual bool IsColorTransferModeAvailable(int nMode);

    // ---- "IMakeSolid" ---------------------------------------------------------------------
    virtual int GetSolidResolution();
    /// Clamped to [MinResolution, MaxResolution].
    virtual void SetSolidResolution(int nResolution);
    /// World units; 0 before the operator has an input.
    virtual float GetSolidCellSize();
    /// The resolution that gives the cell size (truncated), when it lies in
    /// 1..4095; any other value, and a size that is not a positive finite
    /// number, is ignored.
    virtual void SetSolidCellSize(float fCellSize);
    virtual int GetMeshResolution();
    virtual void SetMeshResolution(int nResolution);
    virtual float GetMeshCellSize();
    virtual void SetMeshCellSize(float fCellSize);
    /// 0 "Blocky", 1 "Fast", 2 "Accurate", 3 "Sharp Edge Preserve"; not clamped.
    virtual int GetSolidType();
    virtual void SetSolidType(int nType);
    /// 0 none, 1 automatic, 2 vertex to vertex, 3 material to vertex; not clamped.
    virtual int GetColorTransferMode();
    virtual void SetColorTransferMode(int nMode);
    /// Scene units.
    virtual float GetOffsetDistance();
    virtual void SetOffsetDistance(float fDistance);
    virtual float GetMinThickness();
    virtual void SetMinThickness(float fThickness);
    /// Clamped to [0, 0.5].
    virtual float GetEdgeCollapseThreshold();
    virtual void SetEdgeCollapseThreshold(float fThreshold);
    /// The scene-unit values in world units, both ways.
    virtual float GetOffsetDistanceWorld();
    virtual void SetOffsetDistanceWorld(float fDistance);
    virtual float GetMinThicknessWorld();
    virtual void SetMinThicknessWorld(float fThickness);
    /// When updated: a changed value becomes one undo step.
    virtual void OnStateCheckpoint();
    /// While active: the operator's defaults; the solid type stays.
    virtual void OnResetToDefaults();

    // ---- "IMakeSolidAdvanced" -------------------------------------------------------------
    virtual bool GetCloseHoles();
    virtual void SetCloseHoles(bool bClose);
    /// Stored, shown and reset; never handed to the operator.
    virtual bool GetAutoRepair();
    virtual void SetAutoRepair(bool bRepair);
    virtual bool GetTransferFaceGroups();
    virtual void SetTransferFaceGroups(bool bTransfer);
    virtual void OnAdvancedStateCheckpoint();
    /// While active: close holes and group transfer as the operator holds them.
    virtual void OnResetAdvancedToDefaults();

    xgm::Signal<> m_ParametersChangedSignal;
    xgm::Signal<> m_AdvancedParametersChangedSignal;

private:
    void RegisterParameters();
    void ReadFieldsFromOperator();
    void NotifyParametersChanged();
    void NotifyAdvancedParametersChanged();
    void PushActivationChange(bool bActivated);
    void ReleaseTarget();
    double SceneToWorld() const;
    double WorldToScene() const;
    /// The resolution that turns the cell size fCurrent into fWanted, or 0
    /// when there is none in 1..4095.
    static int ResolutionForCellSize(int nCurrent, float fCurrent, float fWanted);

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    std::shared_ptr<xgm::MakeSolid> m_pMakeSolid;
    /// The last computation stopped because the user pressed Cancel in the
    /// progress display.
    bool m_bStoppedByUser = false;
    // Keeps the operator's job manager alive while the operator may use it.
    std::shared_ptr<xgm::IParallelJobManager> m_pJobManager;
    int m_nSolidType = 1;
    int m_nColorTransferMode = 1;
    int m_nSolidResolution = 128;
    int m_nMeshResolution = 128;
    float m_fOffsetDistance = 0.0f;
    float m_fMinThickness = 0.0f;
    float m_fEdgeCollapseThresh = 0.5f;
    bool m_bCloseHoles = true;
    bool m_bAutoRepair = true;
    bool m_bTransferFaceGroups = false;
};

/// Builds the tool when one mesh or one non-manifold object is counted and no
/// tool runs, on exactly one selected mesh object; a second, non-mesh
/// object in the selection builds nothing.
class MakeSolidToolBuilder : public ShellToolBuilder
{
public:
    MakeSolidToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[MakeSolidTool - ActivationChanged (Activated)]" / "(Deactivated)".
class MakeSOlidActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit MakeSOlidActivationChangedHistoryNode(bool bActivated);
};
