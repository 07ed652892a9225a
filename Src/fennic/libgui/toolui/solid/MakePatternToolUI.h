#pragma once
// The user interface of the make-pattern tool: a gizmo that moves and turns
// the pattern frame, shown only for the tiled and lattice patterns (whose
// layout follows that frame), and, while the dimension varies along a
// gradient, one translation gizmo per gradient end point. An end point
// dragged moves the gradient (and its overlay) at once; the tool's
// "gradientPosition0" / "gradientPosition1" parameter follows when the drag
// ends, as one undo step. Every event goes to the gizmos; the UI keeps no
// settings. UI thread only.

#include <memory>

#include "Core/ITransformable.h"
#include "base/Signal.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"

namespace fc {

class ITwoPointRampField;
class MakePatternTool;
class MakePatternToolUI;
class TransformManipWidget;

/// What an end-point gizmo moves: one end of the tool's gradient field.
class GradientEndpointWrapper : public ITransformable, public xgm::ISpatialFrame
{
public:
    GradientEndpointWrapper(std::shared_ptr<ITwoPointRampField> pField, std::shared_ptr<MakePatternTool> pTool,
                            int nEndpoint);
    Wm4::Vector3f ITransformable_GetOrigin() override;
    /// Moves the field's end frame to the point (identity axes); the tool's
    /// parameter waits for the end of the drag.
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(1.0f, 1.0f, 1.0f); }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override;
    void ITransformable_SetRotation(const Wm4::Matrix3f&) override {}
    bool ITransformable_HasFrame() override { return true; }
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    xgm::Frame3f ITransformable_GetFrame() override;
    /// Writes the end point into the tool's parameter and closes the edit.
    void ITransformable_EndInteraction() override;
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<ITwoPointRampField> m_pField;
    std::shared_ptr<MakePatternTool> m_pTool;
    int m_nEndpoint;
};

/// The pattern gizmo's frame: the bound tool's current pattern frame.
class MakePatternToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit MakePatternToolUI_TransformFrame(std::shared_ptr<MakePatternToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<MakePatternToolUI> m_pToolUI;
};

class MakePatternToolUI : public ToolUI
{
public:
    MakePatternToolUI();
    ~MakePatternToolUI() override;

    std::shared_ptr<ToolUI> Clone() override;
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Connects to the tool's signals and puts up the gizmos that apply.
    void RestoreSettings() override;
    void Shutdown() override;
    /// Leaves both texts empty.
    void GetAbortContinueMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;

    virtual std::shared_ptr<TransformManipWidget> CreatePatternGizmo();
    virtual void CreateGradientGizmos();

    void UpdatePatternGizmoVisibility();
    void RefreshGradientGizmos();
    void OnGradientChanged();

    const std::shared_ptr<MakePatternTool>& GetTool() const { return m_pTool; }
    const std::shared_ptr<TransformManipWidget>& GetPatternGizmo() const { return m_pPatternGizmo; }
    bool IsPatternGizmoShown() const { return m_bPatternGizmoShown; }
    const std::shared_ptr<TransformManipWidget>& GetGradientGizmo(int i) const { return m_pGradientGizmos[i]; }
    /// What end-point gizmo i moves; null without a gradient.
    const std::shared_ptr<GradientEndpointWrapper>& GetGradientEndpoint(int i) const { return m_pGradientTargets[i]; }

private:
    std::shared_ptr<MakePatternTool> m_pTool;
    std::shared_ptr<TransformManipWidget> m_pPatternGizmo;
    bool m_bPatternGizmoShown = false;
    std::shared_ptr<TransformManipWidget> m_pGradientGizmos[2];
    bool m_bGradientGizmoShown[2] = {false, false};
    std::shared_ptr<TransformManipWidget> m_pRetiredGizmos[2];
    std::shared_ptr<GradientEndpointWrapper> m_pGradientTargets[2];
    xgm::SignalConnection m_PatternConnection;
    xgm::SignalConnection m_GradientConnection;
};

}  // namespace fc
