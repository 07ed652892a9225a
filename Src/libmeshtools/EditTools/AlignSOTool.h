#pragma once
// The align-objects tool (tool type 45, "AlignSO"): moves the selected mesh
// objects so that a frame taken on them (the source frame) lands on a frame
// taken elsewhere (the target frame), translating only (transform mode 0) or
// also turning the source frame's axes onto the target's (mode 1).
//
// Source types: 0 the centre of the objects' common box, 1 the centre of its
// bottom face (both with the world axes, written back into the source frame);
// 10 surface point, 11 surface scribble, 12, 13 pivot, 20: the stored source
// frame, which the tool UI fills. Target types: 0 the world origin with the
// world axes (Y up), 1 the same turned a quarter about X (Y along +Z), 2
// turned a quarter back about Z (Y along +X), 9 the stored frame on the
// ground plane (all four written back); 10, 11, 12, 13 the stored frame.
// Frames taken on a surface carry the normal in their Y axis.
//
// The target can be adjusted with a gizmo (ITransformable: a translation
// offset and a rotation applied to the target frame); every change of an
// IAlign setting drops that adjustment. The alignment is recomputed lazily
// (GetAlignmentTransform). When the source frame is a picked one and the
// target a picked one too, the target is turned over (its Y and Z reversed)
// so that the two surfaces face each other; flip inverts that choice.
//
// Nothing reaches the scene before Apply, which moves every object and gives
// it the adjusted target frame's axes, one undo step with the manager's
// guard. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ITransformable.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/IAlign.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class SceneObject;

class AlignSOTool : public Tool, public IAlign, public ITransformable
{
public:
    static constexpr int TypeID = ToolTypeId::AlignSO;
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;

    /// Both frames the identity at the origin, no adjustment, the parameters registered.
    AlignSOTool();
    ~AlignSOTool() override;

    /// 45.
    int GetType() const override;
    /// "AlignSO".
    std::string GetTypeName() const override;
    /// Base activation, the activation node, the defaults, the world origin,
    /// the target frame on it, the objects' common box, the snapshot.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Commits a pending edit, then the base update.
    void Update() override;
    /// Records the current values.
    void OnBeforeDeactivate() override;
    /// Base shutdown, then gives the objects back (once).
    void Shutdown() override;
    /// Commits a pending edit; 8.
    int GetAcceptAction() override;
    /// Commits a pending edit; 4.
    int GetCancelAction() override;
    /// Closes the open edit: a values node and a guard when a value changed.
    void ApplyAsyncParameterChange(bool bApply) override;
    /// Moves every object by the alignment and gives it the adjusted target
    /// frame's axes (each object records its own nodes).
    void Apply() override;
    /// Writes recorded values back without the side effects of a user edit:
    /// no adjustment is dropped, and the target origin is taken relative to
    /// the restored target frame.
    void ApplyStateChange(const std::shared_ptr<ToolHistoryNode>& pNode, bool bRedo) override;
    /// Drops the manipulator's rotation and translation offset.
    virtual void ResetTransform();

    /// Stores the objects (the mesh objects among them, in order) and holds
    /// each on its owner stack.
    void SetObjects(const ObjectList& vObjects);
    const ObjectList& GetSourceObjects() const { return m_vObjects; }

    /// The transform that moves the objects (recomputed when stale).
    xgm::XForm3d GetAlignmentTransform();
    /// Recomputes the alignment when an input changed since the last time.
    void UpdateAlignment();
    /// The transform that takes S's origin to T's and, in mode 1, turns S's Y
    /// axis onto T's, then S's X onto T's, about S's origin.
    static xgm::XForm3d ComputeFrameAlignment(const xgm::Frame3f& S, const xgm::Frame3f& T, int nMode);
    /// The target frame turned by the manipulator's rotation, at the target
    /// frame's own origin (the offset not added).
    xgm::Frame3f GetCurrentFrame() const;
    const Wm4::Vector3f& GetTranslationOffset() const { return m_vTranslationOffset; }
    const Wm4::Vector3f& GetWorldOrigin() const { return m_vWorldOrigin; }
    const Wm4::AxisAlignedBox3f& GetBounds() const { return m_Bounds; }
    bool IsAlignmentValid() const { return m_bAlignmentValid; }

    // ---- IAlign -------------------------------------------------------------------------
    bool IsAlignEnabled() override;
    bool HasSourceType() override;
    int GetSourceType() override;
    void SetSourceType(int nType) override;
    bool HasTargetType() override;
    int GetTargetType() override;
    void SetTargetType(int nType) override;
    bool HasTransformMode() override;
    int GetTransformMode() override;
    void SetTransformMode(int nMode) override;
    bool HasSourceFrame() override;
    xgm::Frame3f GetSourceFrame() override;
    /// A frame bit-identical to the current one (origin and rotation) changes nothing.
    void SetSourceFrame(const xgm::Frame3f& frame) override;
    bool HasTargetFrame() override;
    xgm::Frame3f GetTargetFrame() override;
    void SetTargetFrame(const xgm::Frame3f& frame) override;
    bool HasFlip() override;
    bool GetFlip() override;
    void SetFlip(bool bFlip) override;
    /// When updated: a changed value becomes one undo step.
    void OnStateCheckpoint() override;
    /// While active: source type 1, target type 0, mode 1, no flip (the frames stay).
    void OnResetToDefaults() override;

    // ---- ITransformable -------------------------------------------------------------------
    /// The target frame's origin plus the translation offset.
    Wm4::Vector3f ITransformable_GetOrigin() override;
    /// The offset becomes the point less the target frame's origin.
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    /// The translation offset.
    Wm4::Vector3f ITransformable_GetTranslation() override;
    void ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation) override;
    /// False: the objects are never scaled.
    bool ITransformable_CanScale() override;
    Wm4::Vector3f ITransformable_GetScale() override;
    void ITransformable_SetScale(const Wm4::Vector3f& vScale) override;
    Wm4::Matrix3f ITransformable_GetRotation() override;
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override;
    /// The target frame as stored.
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    /// The target frame turned by the rotation, at the offset origin.
    xgm::Frame3f ITransformable_GetFrame() override;
    /// As the IAlign checkpoint.
    void ITransformable_EndInteraction() override;

private:
    void RegisterParameters();
    void SetDefaultTypes();
    void NotifyParametersChanged();
    void NotifyTransformChanged();
    void PushActivationChange(bool bActivated);
    bool CommitParameterEdit();
    /// The IAlign setter steps: nothing while inactive or for an equal value;
    /// else edit, store, stale alignment, notify. While recorded values are
    /// written back only the store and the stale alignment.
    template <class T, class Equal>
    void SetAlignValue(T& field, const T& value, Equal equal);
    void ReleaseObjects();

    ObjectList m_vObjects;
    bool m_bHoldsObjects = false;
    int m_nSourceType = 1;
    int m_nTargetType = 0;
    int m_nTransformMode = 1;
    xgm::Frame3f m_SourceFrame;
    xgm::Frame3f m_TargetFrame;
    Wm4::Vector3f m_vWorldOrigin{0.0f, 0.0f, 0.0f};
    Wm4::AxisAlignedBox3f m_Bounds;
    bool m_bFlip = false;
    Wm4::Vector3f m_vTranslationOffset{0.0f, 0.0f, 0.0f};
    Wm4::Matrix3f m_mRotation = Wm4::Matrix3f::IDENTITY;
    xgm::XForm3d m_Alignment;
    bool m_bAlignmentValid = false;
    // While recorded values are written back (undo, redo of a values node).
    bool m_bRestoringValues = false;
    bool m_bRestoredOrigin = false;
    Wm4::Vector3f m_vRestoredOrigin{0.0f, 0.0f, 0.0f};
};

/// Builds the align tool on the mesh objects among the selection, in order.
class AlignSOToolBuilder : public ShellToolBuilder
{
public:
    AlignSOToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[AlignSOTool - ActivationChanged (Activated)]" / "(Deactivated)".
class AlignSOActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit AlignSOActivationChangedHistoryNode(bool bActivated);
};
