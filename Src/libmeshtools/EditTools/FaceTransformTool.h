#pragma once
// Face Transform (tool type 24, "FaceTransform"): moves, turns and scales the
// selected area of one mesh object about a pivot frame shared by all selected
// regions or given to each region (xgm::MeshFacesTransform), previewed live and
// committed as one undoable change on accept; the face selection comes back
// with the result.
//
// The gizmo drives the tool through ITransformable (origin, scale, rotation,
// pivot frame mode); every region gets the same translation, scale and
// rotation. Parameters: "origin", "translation", "scale", "rotation",
// "fixBoundary", "pivotFrameMode" (group "ITransformable"), "harden" and
// "sharedFrame" (group "IFaceTransform"). Every activation recomputes the
// regions and resets the transform and the options. Setters other than
// SetHarden are ignored while the tool is inactive; the tool keeps the harden
// value it was given where the operator clamps it to [0, 1].

#include <memory>
#include <set>
#include <string>

#include "Core/ITransformable.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "EditTools/IFaceTransform.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class MeshFacesTransform;
}

namespace fc {

class FaceTransformTool : public FaceSelectionEditTool, public IFaceTransform, public ITransformable
{
public:
    static constexpr int TypeID = ToolTypeId::FaceTransform;

    FaceTransformTool();
    ~FaceTransformTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    void GetResultTriangles(std::set<int>& sResult) override;
    void GetPreviewRegions(std::vector<PreviewRegion>& vRegions) override;
    int GetPreviewVersion() override;
    bool InitializeEdit() override;
    bool HasEditOperator() override;
    const xgm::BitSet* GetEditROITriangles() override;
    void GetEditROIBounds(xgm::AxisBoxSet& bounds) override;
    int GetEditAcceptAction() override;
    bool ApplyEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;
    void CommitParameterChanges(bool bPushGuard) override;

    virtual float GetHarden() { return m_fHarden; }
    virtual void SetHarden(float fHarden);
    virtual bool HasSharedFrame() { return true; }
    virtual bool GetSharedFrame() { return m_bSharedFrame; }
    virtual void SetSharedFrame(bool bShared);
    virtual bool HasFixBoundary() { return true; }
    virtual bool GetFixBoundary() { return m_bFixBoundary; }
    virtual void SetFixBoundary(bool bFix);
    /// The current frame's origin minus the initial frame's origin.
    virtual Wm4::Vector3f GetFrameTranslation();
    /// Moves the origin to the initial frame's origin plus the vector.
    virtual void SetFrameTranslation(const Wm4::Vector3f& vTranslation);
    virtual void ResetTransformToDefaults() {}
    virtual int GetPivotFrameMode() { return ITransformable_GetFrameMode(); }
    virtual void SetPivotFrameMode(int nMode) { ITransformable_SetFrameMode(nMode); }

    // ---- IFaceTransform ----------------------------------------------------------------
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    // ---- ITransformable ----------------------------------------------------------------
    Wm4::Vector3f ITransformable_GetOrigin() override { return m_vOrigin; }
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return true; }
    Wm4::Vector3f ITransformable_GetScale() override { return m_vScale; }
    void ITransformable_SetScale(const Wm4::Vector3f& vScale) override;
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_mRotation; }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override { return true; }
    /// The operator's pivot frame before the transform.
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    /// The pivot frame turned by the rotation and moved by the translation.
    xgm::Frame3f ITransformable_GetFrame() override;
    bool ITransformable_HasFrameMode() override { return true; }
    int ITransformable_GetFrameMode() override { return m_nPivotFrameMode; }
    void ITransformable_SetFrameMode(int nMode) override;
    /// The end of a gizmo interaction: one values node and a guard when a value changed.
    void ITransformable_EndInteraction() override;

    xgm::MeshFacesTransform* GetFacesTransform() { return m_pOperator.get(); }
    xgm::Signal<>& GetTransformableChangedSignal() { return m_TransformableChangedSignal; }

protected:
    bool ValidateEdit() override;
    bool IsEditCancelled() override;

private:
    /// The origin the translation is counted from: the shared pivot origin
    /// with the operator's shared frame, else the first region's.
    Wm4::Vector3f PivotOrigin() const;
    void NotifyGroup(const char* pGroup);
    void Checkpoint();

    std::unique_ptr<xgm::MeshFacesTransform> m_pOperator;
    float m_fHarden = 0.0f;
    bool m_bSharedFrame = true;
    bool m_bFixBoundary = false;
    Wm4::Vector3f m_vOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    Wm4::Matrix3f m_mRotation = Wm4::Matrix3f::IDENTITY;
    int m_nPivotFrameMode = 1;
    /// Emitted after every change of the transform values.
    xgm::Signal<> m_TransformableChangedSignal;
};

/// Builds the face transform tool on the one mesh object selected while the
/// face selection holds triangles.
class FaceTransformToolBuilder : public ShellToolBuilder
{
public:
    FaceTransformToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
