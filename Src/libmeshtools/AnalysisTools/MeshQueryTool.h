#pragma once
// The mesh query tool (tool type 68, "Query"): reports, for a point picked
// on one mesh object, the nearest triangle with its face group, aspect ratio
// and smallest and largest interior angle, the nearest vertex with its
// Gaussian and mean curvature, and the nearest edge of that triangle. It also
// holds the colour mode and the colour ranges its renderer paints the mesh
// with. Every result is a read-only parameter (group "IMeshQuery") so that
// the property panel shows it; the tool changes nothing in the scene.
//
// Colour modes: 0 vertex position, 1 surface normal (default), 2 triangle
// aspect ratio, 3 interior angle, 4 Gaussian curvature, 5 mean curvature.
// Edits of the colour mode, the ranges and the snap mode take a parameter
// snapshot; the group checkpoint commits them as one undo step. UI thread.

#include <memory>
#include <string>
#include <vector>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class MeshSO;

class MeshQueryTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::MeshQuery;
    /// The parameter group of the results and settings, and their keys: the
    /// snap and colour modes, the picked elements and their measures, and the
    /// colour ranges.
    static constexpr const char* ParameterGroup = "IMeshQuery";
    static constexpr const char* kSnapMode = "snapMode";
    static constexpr const char* kColorMode = "colorMode";
    static constexpr const char* kVertexID = "vertexID";
    static constexpr const char* kEdgeID = "edgeID";
    static constexpr const char* kTriangleID = "triangleID";
    static constexpr const char* kGroupID = "groupID";
    static constexpr const char* kTriAspectRatio = "triAspectRatio";
    static constexpr const char* kTriMinAngle = "triMinAngle";
    static constexpr const char* kTriMaxAngle = "triMaxAngle";
    static constexpr const char* kVertexGaussCurvature = "vertexGaussCurvature";
    static constexpr const char* kVertexMeanCurvature = "vertexMeanCurvature";
    static constexpr const char* kColorMinInteriorAngle = "colorMinInteriorAngle";
    static constexpr const char* kColorMaxInteriorAngle = "colorMaxInteriorAngle";
    static constexpr const char* kColorMinCurvature = "colorMinCurvature";
    static constexpr const char* kColorMaxCurvature = "colorMaxCurvature";
    static constexpr const char* kColorInvalidRange = "colorInvalidRange";
    static constexpr unsigned InvalidID = 0xFFFFFFFFu;
    /// What the curvature parameters answer without a vertex.
    static constexpr float NoCurvature = -999.0f;
    static constexpr float DefaultMinInteriorAngle = 15.0f;
    static constexpr float DefaultMaxInteriorAngle = 165.0f;
    static constexpr float DefaultMinCurvature = 50.0f;
    static constexpr float DefaultMaxCurvature = 5.0f;

    MeshQueryTool();
    ~MeshQueryTool() override;

    /// Emitted whenever the query results or the published values change.
    xgm::Signal<> m_QuerySignal;
    /// Emitted when the colour mode or a colour range changes.
    xgm::Signal<> m_ColorSignal;

    int GetType() const override;
    std::string GetTypeName() const override;
    bool IsTransient() const override;
    /// Base activation, the "Activated" node, then the defaults: colour mode
    /// 1, no query, ranges 15/165/50/5, snap mode 0, results reset.
    bool Activate() override;
    bool Deactivate() override;
    /// Base shutdown, then the tool leaves the target's owner stack.
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    void Apply() override;

    /// When updated and a value changed since the snapshot: the values node
    /// and an interaction guard.
    virtual void NotifyPotentialStateCheckpoint();
    /// While active: the four ranges back to 15/165/50/5, notify, colour signal.
    virtual void ResetToDefaults();

    // ---- binding --------------------------------------------------------------------
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget) { m_pTarget = pTarget; }
    std::shared_ptr<MeshSO> GetTargetSO() const { return m_pTarget; }
    /// The builder pushed the tool onto the target's owner stack.
    void MarkOwnerPushed() { m_bOwnerPushed = true; }

    // ---- queries --------------------------------------------------------------------
    /// Ray query of the target (snapped by the snap mode); a miss clears the
    /// query without notifying.
    void PickQueryPoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    void QueryAtRay(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection) { PickQueryPoint(vOrigin, vDirection); }
    void SetQueryFrame(const xgm::Frame3f& frame);
    void QueryAtFrame(const xgm::Frame3f& frame) { SetQueryFrame(frame); }
    /// FindQueryRayHit: the hit frame, snapped and (with bAlign) aligned; false on a miss.
    bool FindQueryRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bAlign, int nSnapMode,
                         xgm::Frame3f& frame);

    // ---- values ---------------------------------------------------------------------
    int GetColorMode() const { return m_nColorMode; }
    void SetColorMode(int nMode);
    int GetSnapMode() const { return m_nSnapMode; }
    void SetSnapMode(int nMode);
    void SetColorMinInteriorAngle(float f);
    void SetColorMaxInteriorAngle(float f);
    void SetColorMinCurvature(float f);
    void SetColorMaxCurvature(float f);
    void GetInteriorAngleRange(float& fMin, float& fMax) const;
    void GetCurvatureRange(float& fMin, float& fMax) const;

    unsigned GetVertexID() const { return m_nVertexID; }
    unsigned GetTriangleID() const { return m_nTriangleID; }
    unsigned GetEdgeID() const { return m_nEdgeID; }
    unsigned GetGroupID() const { return m_nGroupID; }
    float GetTriAspectRatio() const { return m_fTriAspectRatio; }
    float GetTriMinAngle() const { return m_fTriMinAngle; }
    float GetTriMaxAngle() const { return m_fTriMaxAngle; }
    float GetVertexGaussCurvature() const;
    float GetVertexMeanCurvature() const;
    const xgm::Frame3f& GetQueryFrame() const { return m_QueryFrame; }
    bool IsQueryValid() const { return m_bQueryValid; }
    /// A valid query with a nearest triangle.
    bool HasQueryResult() const;
    /// The queried triangle's corners; false without one.
    bool GetQueryTriangle(Wm4::Vector3f vCorners[3]) const;
    const Wm4::Vector3f& GetNearestVertexPosition() const { return m_vVertexPosition; }
    const Wm4::Vector3f& GetNearestEdgePoint() const { return m_vEdgePoint; }
    /// The tool manager's scene-to-world scale; 1 without a manager.
    double GetSceneToWorldScale() const;

private:
    void RegisterParameters();
    void ResetResults();
    void RunQuery();
    void NotifyChanged();
    void SetColorValue(float& fField, float fValue);
    void PushActivationChange(bool bActivated);

    std::shared_ptr<MeshSO> m_pTarget;
    int m_nColorMode = 1;
    unsigned m_nVertexID = InvalidID;
    unsigned m_nTriangleID = InvalidID;
    unsigned m_nEdgeID = InvalidID;
    unsigned m_nGroupID = InvalidID;
    float m_fTriAspectRatio = 0.0f;
    float m_fTriMaxAngle = 0.0f;
    float m_fTriMinAngle = 0.0f;
    float m_fColorMinInteriorAngle = DefaultMinInteriorAngle;
    float m_fColorMaxInteriorAngle = DefaultMaxInteriorAngle;
    float m_fColorMinCurvature = DefaultMinCurvature;
    float m_fColorMaxCurvature = DefaultMaxCurvature;
    xgm::Frame3f m_QueryFrame;
    bool m_bQueryValid = false;
    Wm4::Vector3f m_vVertexPosition = Wm4::Vector3f::ZERO;
    Wm4::Vector3f m_vEdgePoint = Wm4::Vector3f::ZERO;
    int m_nSnapMode = 0;
    bool m_bOwnerPushed = false;
};

/// Builds the query tool for exactly one selected mesh object, when no tool
/// or a transient one is active and no faces are selected; the tool takes
/// over the object's owner stack. No Accept/Cancel.
class MeshQueryToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc

/// "[MeshQueryTool - ActivationChanged (Activated)]" / "(Deactivated)"; applying it does nothing.
class MeshQueryToolActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit MeshQueryToolActivationChangedHistoryNode(bool bActivated);
};
