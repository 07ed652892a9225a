#pragma once
// The tool that moves, turns and scales the selected scene objects (tool type
// 43, "TransformSO"): mesh objects and pivots.
//
// While active it only keeps a transform about an initial frame: origin c
// (the initial frame's origin), rotation R, per-axis scale S and translation
// t. In world frame mode (0) S acts along the scene axes, in local frame mode
// (1) along the initial frame's axes F:
//
//   p' = R F S F^T (p - c) + c + t        (F = I in world mode)
//
// Activation sets the initial frame: the one mesh object's frame (or the one
// pivot's) in local mode, else world axes at the mean of the objects' frame
// origins in world mode. Setters work only while the tool is active and
// record nothing themselves: a checkpoint of the "ITransformable" group (the
// gizmo's release, a panel edit), Update or a flushed asynchronous change
// commits every value that changed as one undo step inside the tool.
//
// The builder pushes the tool onto each object's owner stack, so the scene
// does not draw the objects while the tool's renderer draws them at the
// preview; Shutdown gives them back. Accept applies the transform once to
// every object (its geometry and then its frame, each recorded by the
// object); a pivot linked to another held object follows that object instead
// of being moved itself. UI thread only.

#include <memory>
#include <vector>

#include "Core/ITransformable.h"
#include "Core/Tool.h"
#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class MeshTransform;
}

namespace fc {

class MeshSO;
class TransformableSceneObject;

class TransformSOTool : public Tool, public ITransformable
{
public:
    typedef std::vector<std::shared_ptr<MeshSO>> MeshList;
    typedef std::vector<std::shared_ptr<TransformableSceneObject>> ObjectList;

    static constexpr int TypeID = ToolTypeId::TransformSO;

    /// No objects, identity transform, world frame mode.
    TransformSOTool();
    /// Gives back objects still held (a tool dropped without its shutdown).
    ~TransformSOTool() override;

    /// 43.
    int GetType() const override;
    /// "TransformSO".
    std::string GetTypeName() const override;
    /// Base Activate, the "Activated" node, the initial frame, the snapshot.
    bool Activate() override;
    /// Base Deactivate, the "Deactivated" node.
    bool Deactivate() override;
    /// Commits pending edits, then base Update.
    void Update() override;
    /// Records every parameter's current value as one node.
    void OnBeforeDeactivate() override;
    /// Releases the objects' owner stacks and the pivots' active marks.
    void Shutdown() override;
    /// Flushes a pending asynchronous change; apply (8).
    int GetAcceptAction() override;
    /// Flushes a pending asynchronous change; close (4).
    int GetCancelAction() override;
    /// Applies the transform to the objects.
    void Apply() override;
    /// Commits the edits made so far as one undo step.
    void ApplyAsyncParameterChange(bool bApply) override;

    /// The builder's hand-over: mesh objects and other objects (pivots), in
    /// selection order. The tool goes on top of each object's owner stack and
    /// every pivot among them is marked active.
    void SetObjects(const MeshList& vMeshes, const ObjectList& vOthers);
    const MeshList& GetMeshObjects() const { return m_vMeshes; }
    const ObjectList& GetOtherObjects() const { return m_vOthers; }

    /// The pending transform (origin, rotation, scale, translation).
    const xgm::XForm3d& GetTransform() const { return m_Transform; }
    /// The transform Apply gives the objects: scale along the frame mode's
    /// axes about the origin, then the rotation about it, then the translation.
    std::shared_ptr<xgm::MeshTransform> BuildObjectTransform() const;

    // ---- the tool's own parameter accessors -------------------------------------------------

    Wm4::Vector3f GetInitialFrameOrigin() const { return m_InitialFrame.GetOrigin(); }
    /// Replaces the initial frame's origin (SetInitialFrame).
    void SetInitialFrameOrigin(const Wm4::Vector3f& vOrigin);
    Wm4::Matrix3f GetInitialFrameOrientation() const { return m_InitialFrame.GetRotation(); }
    /// Replaces the initial frame's axes by the matrix columns (SetInitialFrame).
    void SetInitialFrameOrientation(const Wm4::Matrix3f& mRotation);
    /// "origin" in world coordinates (the tool manager's coordinate transform).
    Wm4::Vector3f GetOriginWorld();
    void SetOriginWorld(const Wm4::Vector3f& vWorld);
    /// The translation in world units.
    Wm4::Vector3f GetTranslationWorld();
    void SetTranslationWorld(const Wm4::Vector3f& vWorld);

    // ---- ITransformable ---------------------------------------------------------------------

    /// The initial frame's origin plus the translation.
    Wm4::Vector3f ITransformable_GetOrigin() override;
    /// The translation becomes the point minus the initial frame's origin.
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    bool ITransformable_UsesRelativeTranslation() override;
    Wm4::Vector3f ITransformable_GetTranslation() override;
    /// Only while active and for a move longer than 1.1920929e-7.
    void ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation) override;
    bool ITransformable_CanScale() override;
    Wm4::Vector3f ITransformable_GetScale() override;
    /// As the translation, with the same distance test.
    void ITransformable_SetScale(const Wm4::Vector3f& vScale) override;
    Wm4::Matrix3f ITransformable_GetRotation() override;
    /// Only while active and when some of the nine floats differ.
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override;
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    /// The initial frame moved by the translation, its axes turned by the
    /// rotation; the scale is not applied.
    xgm::Frame3f ITransformable_GetFrame() override;
    /// Replaces the initial frame; the transform's origin follows. No active test.
    void ITransformable_SetBaseFrame(const xgm::Frame3f& frame) override;
    bool ITransformable_HasFrameMode() override;
    int ITransformable_GetFrameMode() override;
    /// Only while active and for another mode.
    void ITransformable_SetFrameMode(int nMode) override;
    /// The group's checkpoint: commits the edits made since the last one.
    void ITransformable_EndInteraction() override;
    /// The group's reset: translation zero, rotation identity, scale one, as an
    /// edit of the active tool (committed at the next checkpoint).
    void ResetTransform();

private:
    void Notify();
    void ReleaseObjects();

    MeshList m_vMeshes;
    ObjectList m_vOthers;
    xgm::Frame3f m_InitialFrame;
    xgm::XForm3d m_Transform;
    int m_nPivotFrameMode = 0;
    bool m_bHoldsObjects = false;
};

}  // namespace fc
