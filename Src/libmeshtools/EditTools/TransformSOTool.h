#pragma once
// The tool that moves, turns and scales scene objects as one group (tool type
// 43, "TransformSO").
//
// It holds two lists of the objects it transforms, the mesh objects and the
// other transformable objects (pivots), and a pending transform that is only
// previewed until the tool is accepted: translation t, rotation R and per-axis
// scale s about a base frame whose origin c is the transform centre. In world
// frame mode (0) the scale runs along the world axes; in local frame mode (1)
// along the base frame's axes F:
//
//   p' = R F S F^T (p - c) + c + t        (F = I in world mode)
//
// Every change goes through the tool's ITransformable interface; a change
// opens a parameter edit and EndInteraction closes it as one undo step (a
// values-changed node followed by an interaction guard). The parameter set
// keeps the translation, scale, rotation, base frame and frame mode under the
// group "ITransformable", so undo and redo of the steps put the preview back.
//
// While active the tool is on top of each object's owner stack, so the scene
// does not draw the objects itself: the tool's renderer draws them at the
// preview. Accepting applies the previewed transform to every object (each
// mesh object records its own transformed node) and resets the preview. UI
// thread only.

#include <memory>
#include <vector>

#include "Core/ITransformable.h"
#include "Core/Tool.h"
#include "geometry/Frame3.h"
#include "geometry/XForm3.h"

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

    /// No objects, identity transform, world frame mode.
    TransformSOTool();
    ~TransformSOTool() override;

    /// 43.
    int GetType() const override;
    /// "TransformSO".
    std::string GetTypeName() const override;
    /// Apply: the previewed transform is applied to the objects.
    int GetAcceptAction() override;
    /// Close: the preview is dropped.
    int GetCancelAction() override;
    /// Applies the previewed transform to every object and resets the preview.
    void Apply() override;
    /// Takes the objects from the scene's own drawing (the tool's renderer
    /// draws them at the preview) by pushing the tool onto their owner stacks.
    bool Activate() override;
    /// Gives the objects back to the scene.
    bool Deactivate() override;

    /// Takes the two lists; the base frame becomes the world axes at the centre
    /// of the objects' joint bounds, and the preview is reset.
    void SetObjects(const MeshList& vMeshes, const ObjectList& vOthers);
    const MeshList& GetMeshObjects() const { return m_vMeshes; }
    const ObjectList& GetOtherObjects() const { return m_vOthers; }

    /// The pending transform record (centre, rotation, scale, translation).
    xgm::XForm3d GetTransform() const;
    /// A new transform equal to the preview (in local frame mode taken in the
    /// base frame's axes).
    std::shared_ptr<xgm::MeshTransform> GetCurrentTransform() const;

    // ---- ITransformable ------------------------------------------------------------------

    Wm4::Vector3f ITransformable_GetOrigin() override;
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    bool ITransformable_UsesRelativeTranslation() override;
    Wm4::Vector3f ITransformable_GetTranslation() override;
    void ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation) override;
    /// True while the tool has a mesh object.
    bool ITransformable_CanScale() override;
    Wm4::Vector3f ITransformable_GetScale() override;
    void ITransformable_SetScale(const Wm4::Vector3f& vScale) override;
    Wm4::Matrix3f ITransformable_GetRotation() override;
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override;
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    xgm::Frame3f ITransformable_GetFrame() override;
    /// Opens a parameter edit and replaces the base frame (its origin becomes
    /// the transform centre).
    void ITransformable_SetBaseFrame(const xgm::Frame3f& frame) override;
    bool ITransformable_HasFrameMode() override;
    int ITransformable_GetFrameMode() override;
    /// Stores a new mode while the tool is active.
    void ITransformable_SetFrameMode(int nMode) override;
    /// When updated: closes the parameter edit and, when it recorded a change,
    /// pushes an interaction guard.
    void ITransformable_EndInteraction() override;

private:
    /// Opens the edit and marks the tool updated (before a change).
    void BeginChange();
    /// Tells the renderers (after a change).
    void EndChange();
    void ResetPreview();

    MeshList m_vMeshes;
    ObjectList m_vOthers;
    Wm4::Vector3f m_vTranslation{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vScale{1.0f, 1.0f, 1.0f};
    Wm4::Matrix3f m_mRotation = Wm4::Matrix3f::IDENTITY;
    xgm::Frame3f m_BaseFrame;
    int m_nFrameMode = 0;
    bool m_bOwnsObjects = false;
};

}  // namespace fc
