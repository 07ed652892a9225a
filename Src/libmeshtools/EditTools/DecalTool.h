#pragma once
// The tool base that edits a decal (fc::DecalSO) lying on a target mesh
// object: its radius, angle and position are tool parameters ("radius",
// "radiusWorld", "angle", "position", group "IDecal") with undoable edits.
//
// The decal tool is never built on its own; the drop tools derive from it,
// call SetTargets before activation and the decal tool's Activate,
// Deactivate, Shutdown and SetTargets from their own.
//
// One interaction (a drag of the decal gizmo) runs: OnToolEvent with a code
// other than 1 marks its start; the first edit records a parameters node
// holding the state before it (type 1); the edits move the decal; the
// checkpoint at the end records a node holding the state after it (type 0).
// Applying either node (undo and redo alike) restores its frame, radius,
// angle and position.
//
// The gizmo's and the drop panel's operations of fc::IDecal map onto these:
// the frame onto the position, the rotation onto the angle, the scale onto
// the world radius, the size onto the radius, EndEdit and
// OnInteractionCompleted onto the checkpoint. UI thread only.

#include <memory>
#include <string>

#include "Core/HistoryNode.h"
#include "Core/Tool.h"
#include "EditTools/IDecal.h"
#include "SceneGraph/SceneObject.h"
#include "geometry/Frame3.h"
#include "mesh/core/IMesh.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class DecalParamsChangedHistoryNode;
class DecalSO;
class MeshSO;

class DecalTool : public Tool, public IDecal, public SceneObject::IListener
{
public:
    static constexpr int TypeID = ToolTypeId::Decal;
    static const char* GetParameterGroupName() { return "IDecal"; }

    DecalTool();
    ~DecalTool() override;

    // ---- fc::Tool ------------------------------------------------------------------
    int GetType() const override;
    /// "Decal".
    std::string GetTypeName() const override;
    bool Activate() override;
    bool Deactivate() override;
    /// Gives target and decal back, stops listening and releases the decal.
    void Shutdown() override;
    /// 2: the tool stays.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Any code but 1 marks the start of an interaction.
    virtual void OnToolEvent(int nCode);

    // ---- added operations ------------------------------------------------------------
    /// Takes both objects as their owner, listens to the decal and becomes one
    /// of its users.
    virtual void SetTargets(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<DecalSO>& pDecal);
    /// What every tool placing at a decal does with its objects: pushes the
    /// owner on both, listens to the decal and becomes its user;
    /// ReleaseTargets undoes it (the decal leaves the scene with its last user).
    static void HoldTargets(const void* pOwner, SceneObject::IListener* pListener,
                            const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<DecalSO>& pDecal);
    static void ReleaseTargets(SceneObject::IListener* pListener, const std::shared_ptr<MeshSO>& pTarget,
                               const std::shared_ptr<DecalSO>& pDecal);
    /// Called whenever the decal notifies; true when it is a decal change.
    virtual void OnDecalChanged(bool bDecalChanged);
    const xgm::IMesh::UVSet* GetDecalUVSet();
    float GetRadiusWorld();
    void SetRadiusWorld(float fRadius);
    void BeginDecalEdit();
    void EndDecalEdit();

    // ---- fc::IDecal ------------------------------------------------------------------
    bool IsEnabled() override { return true; }
    bool SupportsRadius() override { return true; }
    float GetRadius() override;
    void SetRadius(float fRadius) override;
    bool SupportsAngle() override { return true; }
    float GetAngle() override;
    void SetAngle(float fAngle) override;
    bool SupportsPosition() override { return true; }
    Wm4::Vector3f GetPosition() override;
    void SetPosition(const Wm4::Vector3f& vPosition) override;
    bool SupportsFrame() override { return true; }
    xgm::Frame3f GetFrame() override;
    void OnStateCheckpoint() override;
    // The gizmo's and the panel's forms.
    bool SupportsSize() override { return true; }
    float GetSize() override { return GetRadius(); }
    void SetSize(float fSize) override { SetRadius(fSize); }
    void OnInteractionCompleted() override { OnStateCheckpoint(); }
    void SetFrame(const xgm::Frame3f& frame) override { SetPosition(frame.GetOrigin()); }
    float GetRotation() override { return GetAngle(); }
    void SetRotation(float fAngle) override { SetAngle(fAngle); }
    float GetScale() override { return GetRadiusWorld(); }
    void SetScale(float fScale) override { SetRadiusWorld(fScale); }
    void EndEdit() override { OnStateCheckpoint(); }

    // ---- listener ------------------------------------------------------------------
    void OnChanged(SceneObject* pObject, SOChangedFlagSet flags) override;

    std::shared_ptr<MeshSO> GetTargetSO() const { return m_pTarget; }
    std::shared_ptr<DecalSO> GetDecal() const { return m_pDecal; }
    bool HaveParametersChanged() const { return m_bParametersChanged; }
    bool HasInteractionBegun() const { return m_bInteractionBegun; }

protected:
    /// Makes a parameters node with the value and emits it on the history signal.
    void RecordParametersNode(int nValue);
    /// A parameters node with the value holding the decal's state now.
    std::shared_ptr<DecalParamsChangedHistoryNode> MakeDecalParamsNode(int nValue);

    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<DecalSO> m_pDecal;
    bool m_bParametersChanged = false;
    bool m_bInteractionBegun = false;
};

class DecalActivationChangedHistoryNode : public ToolHistoryNode
{
public:
    explicit DecalActivationChangedHistoryNode(bool bActivated) : m_nActivated(bActivated ? 1 : 0) {}
    /// 1.
    int32_t GetType() const override;
    /// "[DecalTool - ActivationChanged (Activated)]" or "(Deactivated)".
    std::string Describe() const override;
    /// Nothing.
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

private:
    int32_t m_nActivated;
};

class DecalParamsChangedHistoryNode : public ToolHistoryNode
{
public:
    explicit DecalParamsChangedHistoryNode(int32_t nValue) : m_nValue(nValue) {}
    /// 1 for the node before an edit (value 0), 0 for the one after it.
    int32_t GetType() const override;
    /// "[DecalTool - ParamsChanged]".
    std::string Describe() const override;
    /// On a decal tool: the decal's frame restored, then radius, angle and
    /// position as the tool supports them. Nothing for another tool.
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override;

    int32_t m_nValue;
    float m_fRadius = 0.0f;
    float m_fAngle = 0.0f;
    Wm4::Vector3f m_vPosition = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    xgm::Frame3f m_PlacementFrame;
};

}  // namespace fc
