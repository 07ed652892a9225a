#pragma once
// Soft Transform (tool type 25, "FaceVariationalMove"): moves, turns and
// scales the selected area of one mesh object while the surface around it
// deforms smoothly within a falloff distance (xgm::MeshFacesVariationalMove),
// previewed live and committed as one undoable change on accept; the face
// selection comes back with the result.
//
// The gizmo drives the tool through ITransformable. While the user drags,
// refinement of the mesh is suspended: the first transform change of an
// interaction turns the operator's refinement off (the tool's "refineMesh"
// stays set) and the end of the interaction turns it on again. Parameters:
// "origin", "translation", "scale", "rotation", "pivotFrameMode" (group
// "ITransformable"), "sharedFrame", "boundaryContinuity", "transitionType",
// "refineMesh", "holdBoundary", "falloffFixed", "falloffDistance" and
// "falloffDistanceWorld" (group "IFaceVariationalTransform"). The tool keeps
// the falloff distance it was given where the operator clamps it.
//
// The transform and option setters work whether or not the tool is active;
// SetSharedFrame, SetPivotFrameMode and ResetToDefaults only while it is.

#include <memory>
#include <set>
#include <string>

#include "Core/ITransformable.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "EditTools/IFaceVariationalTransform.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class MeshFacesVariationalMove;
}

namespace fc {

class FaceVariationalMoveTool : public FaceSelectionEditTool,
                                public IFaceVariationalTransform,
                                public ITransformable
{
public:
    static constexpr int TypeID = ToolTypeId::FaceVariationalMove;

    FaceVariationalMoveTool();
    ~FaceVariationalMoveTool() override;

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

    virtual bool HasSharedFrame() { return true; }
    virtual bool GetSharedFrame() { return m_bSharedFrame; }
    virtual void SetSharedFrame(bool bShared);
    /// The falloff distance in world units, and its setter.
    virtual float GetFalloffDistanceWorld();
    virtual void SetFalloffDistanceWorld(float fDistance);
    /// The current frame's origin minus the initial frame's origin.
    virtual Wm4::Vector3f GetFrameTranslation();
    /// Moves the origin to the initial frame's origin plus the vector.
    virtual void SetFrameTranslation(const Wm4::Vector3f& vTranslation);
    virtual void ResetTransformToDefaults() {}
    virtual int GetPivotFrameMode() { return ITransformable_GetFrameMode(); }
    virtual void SetPivotFrameMode(int nMode) { ITransformable_SetFrameMode(nMode); }

    // ---- IFaceVariationalTransform -----------------------------------------------------
    int GetBoundaryContinuity() override { return m_nBoundaryContinuity; }
    void SetBoundaryContinuity(int nContinuity) override;
    int GetTransitionType() override { return m_nTransitionType; }
    void SetTransitionType(int nType) override;
    bool GetRefineMesh() override { return m_bRefineMesh; }
    void SetRefineMesh(bool bRefine) override;
    bool GetFalloffFixed() override { return m_bFalloffFixed; }
    void SetFalloffFixed(bool bFixed) override;
    bool GetHoldBoundary() override { return m_bHoldBoundary; }
    void SetHoldBoundary(bool bHold) override;
    float GetFalloffDistance() override { return m_fFalloffDistance; }
    void SetFalloffDistance(float fDistance) override;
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
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    xgm::Frame3f ITransformable_GetFrame() override;
    bool ITransformable_HasFrameMode() override { return true; }
    int ITransformable_GetFrameMode() override { return m_nPivotFrameMode; }
    void ITransformable_SetFrameMode(int nMode) override;
    /// The end of a gizmo interaction: one values node and a guard when a
    /// value changed; a suspended refinement is turned on again.
    void ITransformable_EndInteraction() override;

    xgm::MeshFacesVariationalMove* GetVariationalMove() { return m_pOperator.get(); }
    xgm::Signal<>& GetTransformableChangedSignal() { return m_TransformableChangedSignal; }
    bool IsRefinementSuspended() const { return m_bRefinementSuspended; }

protected:
    bool ValidateEdit() override;
    bool IsEditCancelled() override;

private:
    Wm4::Vector3f PivotOrigin() const;
    void SuspendRefinement();
    void NotifyTransformChanged();
    void NotifyOptionsChanged();
    template <class T, class Store>
    void ChangeOption(T& field, const T& value, Store store);
    void ReadBackOptions();

    std::unique_ptr<xgm::MeshFacesVariationalMove> m_pOperator;
    int m_nBoundaryContinuity = 0;
    int m_nTransitionType = 0;
    bool m_bRefineMesh = false;
    bool m_bHoldBoundary = false;
    bool m_bFalloffFixed = false;
    float m_fFalloffDistance = 0.0f;
    bool m_bSharedFrame = true;
    bool m_bRefinementSuspended = false;
    Wm4::Vector3f m_vOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    Wm4::Matrix3f m_mRotation = Wm4::Matrix3f::IDENTITY;
    int m_nPivotFrameMode = 1;
    xgm::Signal<> m_TransformableChangedSignal;
};

/// Builds the soft transform tool on the one mesh object selected while the
/// face selection holds triangles.
class FaceVariationalMoveToolBuilder : public ShellToolBuilder
{
public:
    FaceVariationalMoveToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
