/*
 * Lends a brush UI a transform gizmo and pivot snapping while its symmetry plane is edited. It
 * keeps no editing flag of its own but asks the brush settings, and the owning UI calls Show and
 * Hide. The mouse methods receive the answer the ToolUI base gave and replace it only when a pivot
 * was pressed, so a drag or release counts here only after a press that hit one.
 */
#include "libgui/toolui/SymmetryPlaneEditing.h"

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/toolui/ToolUIHost.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/SpatialLocation.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

SymmetryPlaneEditing::SymmetryPlaneEditing() = default;

SymmetryPlaneEditing::SymmetryPlaneEditing(bool bRemapPivotAxes) : m_bRemapPivotAxes(bRemapPivotAxes) {}

SymmetryPlaneEditing::~SymmetryPlaneEditing() = default;

bool SymmetryPlaneEditing::IsEditing(const ToolUI& ui)
{
    // A UI without a tool manager or brush settings counts as not editing.
    const std::shared_ptr<ToolManager> pManager = ui.GetToolManager();
    return pManager != nullptr && pManager->GetBrushSettingsManager() != nullptr &&
           pManager->GetBrushSettingsManager()->IsEditingSymmetryPlane();
}

void SymmetryPlaneEditing::AcceptPlane(const ToolUI& ui)
{
    // The UI's own brush settings first: the UI manager ends the editing of
    // the main window's view, which may not be this UI's.
    const std::shared_ptr<ToolManager> pManager = ui.GetToolManager();
    if (pManager != nullptr && pManager->GetBrushSettingsManager() != nullptr) {
        pManager->GetBrushSettingsManager()->SetEditingSymmetryPlane(false);
    }
    ToolUIHost::SymmetryPlaneAccepted();
}

void SymmetryPlaneEditing::Show(ToolUI& ui,
                                const std::function<std::shared_ptr<TransformManipWidget>()>& makeWidget)
{
    // The add-on survives Hide, so ReleasePivot still works after the gizmo is gone.
    if (m_pPivotAddOn == nullptr) {
        m_pPivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(m_bRemapPivotAxes);
    }
    const std::shared_ptr<WidgetSet> pWidgets = ui.GetWidgetSet();
    // Showing again with the gizmo in place changes nothing; if the set was emptied by other code,
    // a new gizmo is made.
    if (pWidgets != nullptr && (m_pWidget == nullptr || !pWidgets->HasWidget(m_pWidget))) {
        m_pWidget = makeWidget();
        // The factory may give null; then nothing is added and the next Show tries again.
        if (m_pWidget != nullptr) {
            pWidgets->AddWidget(m_pWidget);
        }
    }
}

void SymmetryPlaneEditing::Hide(ToolUI& ui)
{
    if (const std::shared_ptr<WidgetSet> pWidgets = ui.GetWidgetSet()) {
        // This removes all widgets of the UI, not just the gizmo, so a UI with others has to add
        // them again.
        pWidgets->RemoveAllWidgets();
    }
    m_pWidget.reset();
}

std::shared_ptr<TransformManipWidget> SymmetryPlaneEditing::MakeWidget(
    const ToolUI& ui, const std::shared_ptr<ITransformable>& pTarget,
    const std::shared_ptr<xgm::ISpatialFrame>& pFrameSource)
{
    auto pWidget = std::make_shared<TransformManipWidget>();
    pWidget->SetCamera(ui.GetCamera());
    pWidget->SetRotationSnapping(true);
    if (const std::shared_ptr<ToolManager> pManager = ui.GetToolManager()) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
    }
    const std::shared_ptr<Scene> pScene = ui.GetScene();
    // Without a scene the step is 1 unit; with a grid increment of 0.25 it is 0.25.
    pWidget->SetSnapStep(static_cast<float>(pScene != nullptr ? pScene->GetGridIncrement() : 1.0));
    pWidget->SetTarget(pTarget);
    pWidget->SetFrameSource(pFrameSource);
    pWidget->SetFrameMode(1);
    return pWidget;
}

InteractionResult SymmetryPlaneEditing::OnMouseDown(ToolUI& ui, const MouseEvent& event,
                                                    const InteractionResult& baseResult)
{
    // The base answer wins: a pivot is tried only for a press that nothing else took.
    if (baseResult.nCode != InteractionResult::NotHandled) {
        return baseResult;
    }
    if (m_pPivotAddOn != nullptr && m_pPivotAddOn->OnMouseDown(event, ui.GetScene())) {
        // The capture names the UI, not this helper, which is no InteractionHandler; the UI passes
        // the later events on to here.
        return InteractionResult::MakeCapture(std::static_pointer_cast<InteractionHandler>(ui.shared_from_this()));
    }
    return baseResult;
}

InteractionResult SymmetryPlaneEditing::OnMouseDrag(const InteractionResult& baseResult) const
{
    // The plane stays put during the drag; the event is only kept from other handlers until the
    // release.
    if (m_pPivotAddOn != nullptr && m_pPivotAddOn->HasPressedPivot()) {
        return InteractionResult(InteractionResult::Handled);
    }
    return baseResult;
}

InteractionResult SymmetryPlaneEditing::OnMouseUp(ToolUI& ui, const MouseEvent& event,
                                                  const std::shared_ptr<ITransformable>& pTarget,
                                                  const InteractionResult& baseResult)
{
    // Without a pressed pivot the release is not for the add-on, and the target is left alone.
    if (m_pPivotAddOn != nullptr && m_pPivotAddOn->HasPressedPivot()) {
        m_pPivotAddOn->OnMouseUp(event, ui.GetScene(), pTarget);
        return InteractionResult(InteractionResult::Handled);
    }
    return baseResult;
}

void SymmetryPlaneEditing::ReleasePivot()
{
    if (m_pPivotAddOn != nullptr) {
        m_pPivotAddOn->ClearSelectedPivot();
    }
}

}  // namespace fc
