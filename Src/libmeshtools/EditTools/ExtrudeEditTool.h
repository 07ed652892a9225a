#pragma once
// Extrude (tool type 15, "Extrude"): pushes every connected patch of the
// selected area of one mesh object out of the surface along a direction by an
// offset, joined to the surface by side walls (xgm::SurfaceExtruder);
// previewed live and committed as one undoable change on accept; the face
// selection comes back with the moved caps.
//
// Parameters (no group): "offset" (scene units; twice the regions' mean
// boundary edge length after activation), "harden", "density" (the operator
// gets five times the value), "endType" (1 "Flat", every other value
// "Offset"), "preserveGroups" and "directionType" (0 normal, 1 constant,
// 2-4 the X, Y and Z axes; any other value the normal). The setters act
// whether or not the tool is active and do not clamp; the operator does.
//
// A handle on the first region's centre vertex moves through ITransformable:
// dragging it sets the offset to its distance from that point.
//
// A selection with faces of an interior surface does not start the tool:
// fatal error InteriorFacesErrorCode, with nothing recorded. An accept whose
// edit cannot be computed records nothing and cancels the tools (16).
//
// The class is fc::ExtrudeEditTool: fc::ExtrudeTool names the settings face
// the extrude panel knows; this tool offers its IExtrude.

#include <memory>
#include <set>
#include <string>

#include "Core/ITransformable.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "EditTools/IExtrude.h"
#include "base/Signal.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class SurfaceExtruder;
}

namespace fc {

class ExtrudeEditTool : public FaceSelectionEditTool, public IExtrude, public ITransformable
{
public:
    static constexpr int TypeID = ToolTypeId::Extrude;
    /// Reported when the selection holds faces of an interior surface.
    static constexpr unsigned int InteriorFacesErrorCode = 123;
    /// Handle moves closer than this (squared) to the handle are ignored.
    static constexpr float MinHandleMoveSquared = 1.1920929e-7f;

    ExtrudeEditTool();
    ~ExtrudeEditTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    /// Base activation; the regions, and only when they are usable the
    /// activation node and the defaults.
    bool Activate() override;
    /// The base's answer, except that an edit that cannot be computed (the
    /// failure is reported) cancels the tools: 16.
    int GetAcceptAction() override;

    /// The operator's direction mode for a direction type (1 for any unknown one).
    static int DirectionModeForType(int nDirectionType);
    /// The direction type an operator direction mode reads back as.
    static int DirectionTypeForMode(int nMode);
    static int EndTypeForMode(int nMode) { return nMode == 1 || nMode == 2 ? 1 : 0; }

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
    /// The values node and guard, then the end of a handle drag.
    void CommitParameterChanges(bool bPushGuard) override;

    // ---- IExtrude ----------------------------------------------------------------------
    bool SupportsOffset() override { return true; }
    float GetOffset() override { return m_fOffset; }
    void SetOffset(float fOffset) override;
    bool SupportsHarden() override { return true; }
    float GetHarden() override { return m_fHarden; }
    void SetHarden(float fHarden) override;
    bool SupportsDensity() override { return true; }
    /// The operator's factor divided by 5.
    float GetDensity() override { return m_fDensityFactor / 5.0f; }
    void SetDensity(float fDensity) override;
    bool SupportsDirection() override { return true; }
    int GetDirection() override { return m_nDirectionType; }
    void SetDirection(int nDirection) override;
    bool SupportsEndType() override { return true; }
    int GetEndType() override { return m_nEndType; }
    void SetEndType(int nType) override;
    bool SupportsPreserveGroups() override { return true; }
    bool GetPreserveGroups() override { return m_bPreserveGroups; }
    void SetPreserveGroups(bool bPreserve) override;
    /// The checkpoint: a values node and an interaction guard when a value changed.
    void OnInteractionCompleted() override;

    // ---- ITransformable: the handle ----------------------------------------------------
    Wm4::Vector3f ITransformable_GetOrigin() override;
    /// Moves the handle: the offset becomes the distance from the first
    /// region's centre vertex (moves within MinHandleMoveSquared are ignored).
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override;
    void ITransformable_SetTranslation(const Wm4::Vector3f& vTranslation) override;
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override;
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    /// The rotation block: all zero, never changed.
    Wm4::Matrix3f ITransformable_GetRotation() override;
    void ITransformable_SetRotation(const Wm4::Matrix3f&) override {}
    bool ITransformable_HasFrame() override { return true; }
    xgm::Frame3f ITransformable_GetBaseFrame() override { return m_HandleFrame; }
    xgm::Frame3f ITransformable_GetFrame() override { return m_HandleFrame; }

    /// Emitted after the handle moved.
    xgm::Signal<>& GetTransformChangedSignal() { return m_TransformChangedSignal; }
    xgm::SurfaceExtruder* GetExtruder() { return m_pExtruder.get(); }

protected:
    bool ValidateEdit() override;
    bool IsEditCancelled() override;

private:
    bool BindRegions();
    void FinishInitialize();
    void NotifyParametersChanged();

    std::unique_ptr<xgm::SurfaceExtruder> m_pExtruder;
    xgm::Signal<> m_TransformChangedSignal;
    float m_fOffset = 0.0f;
    float m_fHarden = 0.0f;
    float m_fDensityFactor = 1.0f;
    int m_nEndType = 0;
    int m_nDirectionType = 1;
    bool m_bPreserveGroups = false;
    xgm::Frame3f m_HandleFrame;
};

/// Builds the extrude tool on the one mesh object selected while the face
/// selection holds triangles.
class ExtrudeToolBuilder : public ShellToolBuilder
{
public:
    ExtrudeToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
