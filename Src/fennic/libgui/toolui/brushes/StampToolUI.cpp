/*
 * Turns left presses, drags and releases into calls on the bound StampTool and feeds a size gizmo
 * from that tool's change signal. BindToTool must come first, since it connects the signal and
 * builds the widget with its source. A press that finds the surface starts the drag and captures
 * the pointer, and the release applies the stamp. Gizmo data runs one way: OnStampChanged copies
 * frame and size into the source, and nothing flows back to the stamp. Shutdown undoes the
 * binding's connection and widgets.
 */
#include "libgui/toolui/brushes/StampToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/PivotSO.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/DimensionManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "core/InputEvent.h"
#include "libgui/toolui/brushes/StampTool.h"

namespace fc {

// ---- the gizmo's source -------------------------------------------------------------------

void StampToolUI_DimensionSource::SetFrame(const xgm::Frame3f&) { fcASSERT_AS(false, "false"); }

void StampToolUI_DimensionSource::SetDimension(double fValue)
{
    fcASSERT_AS(false, "false");
    m_fDimension = fValue;
}

bool StampToolUI_DimensionSource::IsVisible()
{
    // The UI owns this source, so the source holds the UI weakly; a shared pointer back would keep
    // both alive for good. Once the UI is gone the gizmo counts as hidden.
    const std::shared_ptr<StampToolUI> pUI = m_pUI.lock();
    return pUI != nullptr && pUI->GetBoundTool() != nullptr && pUI->GetBoundTool()->IsStampValid();
}

// ---- the UI ------------------------------------------------------------------------------------

StampToolUI::StampToolUI() = default;

StampToolUI::~StampToolUI() = default;

std::shared_ptr<ToolUI> StampToolUI::Clone() { return std::make_shared<StampToolUI>(); }

void StampToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<StampTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    if (m_pTool == nullptr) {
        return;
    }
    m_StampConnection = xgm::ScopedSignalConnection(
        m_pTool->GetStampChangedSignal().Connect([this] { OnStampChanged(); }));
    m_pDimensionWidget = CreateDimensionWidget();
    GetWidgetSet()->AddWidget(m_pDimensionWidget);
    m_pPivotAddOn = std::make_unique<ToolUIPivotHitAddOn>(false);
}

std::shared_ptr<DimensionManipWidget> StampToolUI::CreateDimensionWidget()
{
    auto pWidget = std::make_shared<DimensionManipWidget>();
    pWidget->SetCamera(GetCamera());
    if (const std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
        pWidget->SetSnapStep(static_cast<float>(pManager->GetSceneGridIncrement()));
    }
    pWidget->SetSnappingEnabled(true);
    // shared_from_this needs a UI already held by a shared_ptr, so this cannot run from the
    // constructor.
    m_pDimensionSource =
        std::make_shared<StampToolUI_DimensionSource>(std::static_pointer_cast<StampToolUI>(shared_from_this()));
    // Fills the source before the widget gets it, so the widget never starts from the default
    // frame and a size of 0.
    OnStampChanged();
    pWidget->SetSource(m_pDimensionSource);
    return pWidget;
}

void StampToolUI::OnStampChanged()
{
    if (m_pTool != nullptr && m_pDimensionSource != nullptr) {
        m_pDimensionSource->CopyFrom(m_pTool->GetStampFrame(), m_pTool->GetStampSize());
    }
}

void StampToolUI::Shutdown()
{
    // Ended first, so that no change announced during the teardown reaches OnStampChanged.
    m_StampConnection = xgm::ScopedSignalConnection();
    ToolUI::Shutdown();
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->RemoveAllWidgets();
    }
    m_pDimensionWidget.reset();
    if (m_pPivotAddOn != nullptr) {
        m_pPivotAddOn->ClearSelectedPivot();
    }
}

InteractionResult StampToolUI::OnMouseDown(const MouseEvent& event)
{
    if (m_pTool == nullptr || !event.bLeft) {
        return InteractionResult();
    }
    Wm4::Vector2f vPoint = event.vPosition;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (m_pPivotAddOn != nullptr && pCamera != nullptr) {
        if (const std::shared_ptr<PivotSO> pPivot = m_pPivotAddOn->FindPivotHit(event, GetScene())) {
            // Only the pivot's pixel is used: the stamp lands where that pixel's pick meets the
            // surface, which may lie in front of or behind the pivot itself.
            vPoint = StampTool::ViewPixelOf(*pCamera, pPivot->GetFrame().GetOrigin());
        }
    }
    if (!m_pTool->PickStampPosition(vPoint)) {
        return InteractionResult();
    }
    m_pTool->BeginStampDrag();
    return InteractionResult::MakeCapture(std::static_pointer_cast<InteractionHandler>(shared_from_this()));
}

InteractionResult StampToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_pTool == nullptr || !event.bLeft) {
        return InteractionResult();
    }
    m_pTool->UpdateStampDrag(event.vPosition);
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StampToolUI::OnMouseUp(const MouseEvent& event)
{
    // A press that missed the surface started no drag, so its release is passed on unhandled.
    if (m_pTool == nullptr || !event.bLeft || !m_pTool->IsStampDragActive()) {
        return InteractionResult();
    }
    m_pTool->EndStampDrag(true);
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StampToolUI::OnMouseMove(const MouseEvent&) { return InteractionResult(); }

InteractionResult StampToolUI::OnMouseHeld(const MouseEvent&) { return InteractionResult(); }

InteractionResult StampToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult();
    }
    // 0.9090909 is 1 / 1.1, so one notch up and one down cancel out: 0.10 becomes 0.11 and then
    // 0.10 again. SetStampSize clamps the result, so at a limit the notches no longer cancel.
    m_pTool->SetStampSize(m_pTool->GetStampSize() * (event.fAmount > 0.0f ? 1.1f : 0.9090909f));
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StampToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr || event.nCode != KeyEvent::NoCode) {
        return InteractionResult();
    }
    if (event.cCharacter == ']') {
        m_pTool->SetStampSize(m_pTool->GetStampSize() * 1.1f);
        return InteractionResult(InteractionResult::Handled);
    }
    if (event.cCharacter == '[') {
        m_pTool->SetStampSize(m_pTool->GetStampSize() / 1.1f);
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

}  // namespace fc
