#pragma once
// The units tool (tool type 501, "Units"): how large the scene is in world
// units, set without moving a single vertex. Meshes live in scene
// coordinates; the scene transform maps world to scene coordinates and its
// uniform scale is the world-to-scene scale. The tool changes only that
// transform, in two ways:
//   - "worldX", "worldY", "worldZ" (group "ISceneSize"): the world size of
//     the visible meshes along an axis; setting one rescales the scene so that
//     it has that size, the other axes following in proportion, and keeps the
//     scene point of the world origin where it is;
//   - dimensions (group "IDimensionSet"): point-to-point measures drawn on
//     the surfaces; giving some of them a target length rescales the scene so
//     that the measured lengths match their targets on average. The group
//     reports the active dimension's world length and target and the average
//     and largest deviation from the targets (-1 when no dimension has one).
//
// The tool keeps no values: every getter computes from the scene and the
// markup. Each rescale is recorded by the scene's own transform node; the
// group checkpoints and Update only push interaction guards, so that one
// edit is one undo step. Dimensions live only as long as the tool and every
// activation starts without any. Accept (8) and cancel (4) keep the scene as
// it is: the user takes a rescale back through undo. While active, the tool
// listens to the scene's settings signal and re-announces "ISceneSize" on
// every change of transform, units or grid. UI thread only.

#include <memory>
#include <string>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "base/Signal.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class Dimension;
class DimensionMarkup;
class Scene;

class UnitsTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::Units;
    /// The group of the world sizes and their keys.
    static constexpr const char* SceneSizeGroup = "ISceneSize";
    static constexpr const char* kWorldX = "worldX";
    static constexpr const char* kWorldY = "worldY";
    static constexpr const char* kWorldZ = "worldZ";
    /// The group of the selected dimension's values and their keys.
    static constexpr const char* DimensionSetGroup = "IDimensionSet";
    static constexpr const char* kActiveDimensionWorld = "activeDimensionWorld";
    static constexpr const char* kActiveDimensionTarget = "activeDimensionTarget";
    static constexpr const char* kAverageDeviation = "averageDeviation";
    static constexpr const char* kMaxDeviation = "maxDeviation";
    /// The world sizes setters clamp to.
    static constexpr float MinWorldSize = 0.0001f;
    static constexpr float MaxWorldSize = 10000.0f;

    /// Registers the seven parameters and the two groups, makes the markup.
    UnitsTool();
    ~UnitsTool() override;

    /// 501.
    int GetType() const override;
    /// "Units".
    std::string GetTypeName() const override;
    /// Base activation, no dimensions, listens to the scene's settings, the
    /// "Activated" node, then "IDimensionSet" announced; true.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// An interaction guard unless the history undoes or redoes, then the base update.
    void Update() override;
    /// Stops listening to the scene's settings, then the base shutdown.
    void Shutdown() override;
    /// 8: every change has reached the scene already.
    int GetAcceptAction() override;
    /// 4: the tool closes and the rescaled scene stays.
    int GetCancelAction() override;
    /// Nothing.
    void Apply() override;

    // ---- parameters ------------------------------------------------------------------
    virtual float GetWorldX();
    virtual void SetWorldX(float fSize);
    virtual float GetWorldY();
    virtual void SetWorldY(float fSize);
    virtual float GetWorldZ();
    virtual void SetWorldZ(float fSize);
    /// Pushes an interaction guard (the values are not looked at).
    virtual void OnSceneSizeCheckpoint();
    /// Nothing: the tool has no defaults.
    virtual void OnSceneSizeReset();
    /// The active dimension's world length; 0 without one.
    virtual float GetActiveDimensionWorld();
    /// Its target; 0 without one or without a target.
    virtual float GetActiveDimensionTarget();
    /// While active, with an active dimension whose target differs: stores
    /// the target (unclamped), fits the scene to the targets and announces
    /// "IDimensionSet".
    virtual void SetActiveDimensionTarget(float fTarget);
    /// Mean |world length - target| over the dimensions with a target; -1 without any.
    virtual float GetAverageDeviation();
    /// The largest such deviation; -1 without any.
    virtual float GetMaxDeviation();
    /// The setter of the read-only parameters: nothing.
    virtual void IgnoreValue(float fValue);
    /// Pushes an interaction guard.
    virtual void OnDimensionSetCheckpoint();
    /// Nothing.
    virtual void OnDimensionSetReset();

    // ---- operations for the UI and the configuration bar ------------------------------

    void SetScene(const std::shared_ptr<Scene>& pScene) { m_pScene = pScene; }
    std::shared_ptr<Scene> GetScene() const { return m_pScene; }
    std::shared_ptr<DimensionMarkup> GetDimensionMarkup() const { return m_pMarkup; }

    /// Scene coordinates. With bVisibleMeshesOnly the union of the visible
    /// mesh objects' cached bounds, or the scene's bounds when there are none;
    /// otherwise the scene's bounds.
    Wm4::AxisAlignedBox3f GetSceneBounds(bool bVisibleMeshesOnly);
    /// The visible meshes' extent along the axis in world units; 0 for an
    /// axis above 2.
    float GetWorldDimension(int nAxis);
    /// Rescales the scene so that the world size along the axis becomes
    /// fSize, keeping the world origin's scene point. False, with nothing
    /// changed, for a size of 0.0001 or less, an axis above 2 or a current
    /// size that is not a positive number.
    bool SetDimension(float fSize, int nAxis);
    /// Rescales by the mean of target / world length over the dimensions with
    /// a target; nothing without any, or when the mean is not finite or lies
    /// outside [1e-6, 1e7].
    void ApplyDimensionTargets();
    void SetActiveDimension(const std::shared_ptr<Dimension>& pDimension);
    /// Moves pointA (0) or pointB (1) of the active dimension and fits the
    /// scene to the targets; nothing without an active dimension.
    void SetActiveDimensionPoint(int nEndPoint, const Wm4::Vector3f& vPoint);
    void RemoveDimension(const std::shared_ptr<Dimension>& pDimension);
    /// The group's panels re-read "ISceneSize", then the listeners are told.
    void NotifySceneSizeChanged();
    void NotifyDimensionSetChanged();

    /// The dimension's length in world units.
    double GetWorldLength(const Dimension& dimension) const;
    /// The scene's world-to-scene scale (1 without a scene).
    double GetWorldToSceneScale() const;

private:
    void RegisterParameters();
    void SetWorldSize(float fSize, int nAxis);
    void PushActivationChange(bool bActivated);

    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<DimensionMarkup> m_pMarkup;
    xgm::ScopedSignalConnection m_SceneSettingsConnection;
};

/// Builds the units tool whatever is selected, unless a tool that is not
/// transient is active or the active tool holds selected faces; the tool
/// takes over no object and gets the tool manager's scene.
class UnitsToolBuilder : public ShellToolBuilder
{
public:
    UnitsToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[UnitsTool - ActivationChanged (Activated)]" / "(Deactivated)".
class UnitsToolActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit UnitsToolActivationChangedHistoryNode(bool bActivated);
};
