/*
 * Ties the bound print tool to the widgets shown in the view. The gizmo takes the tool as its
 * target and finds where to stand through a frame source, which asks the UI for the tool at each
 * call. That frame source owns the UI while the UI owns the gizmo, so the two keep each other
 * alive until Shutdown or HideTransformWidget lets the gizmo go.
 */
#include "prx/ui/PRXToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "prx/model/PRXTool.h"
#include "prx/ui/PRXMassPropsWidget.h"

namespace prx {

PRXToolUI_TransformFrame::PRXToolUI_TransformFrame(std::shared_ptr<PRXToolUI> pUI) : m_pUI(std::move(pUI)) {}

xgm::Frame3f PRXToolUI_TransformFrame::GetFrame()
{
    // The tool is looked up afresh here, so a later BindToTool takes effect on a gizmo already
    // made. Without a UI or a tool the result is a default-made frame.
    const std::shared_ptr<PRXTool> pTool = m_pUI != nullptr ? m_pUI->GetPrintTool() : nullptr;
    return pTool != nullptr ? pTool->GetCurrentFrame() : xgm::Frame3f();
}

PRXToolUI::PRXToolUI() = default;

PRXToolUI::~PRXToolUI()
{
    m_pMassPropsWidget.reset();
    m_pTransformWidget.reset();
    m_pTool.reset();
}

std::shared_ptr<fc::ToolUI> PRXToolUI::Clone() { return std::make_shared<PRXToolUI>(); }

void PRXToolUI::BindToTool(const std::shared_ptr<fc::Tool>& pTool, const std::shared_ptr<fc::ToolManager>& pManager)
{
    fc::ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<PRXTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    m_bTransformShown = false;
}

void PRXToolUI::Shutdown()
{
    fc::ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    // The widget set and these members hold separate references, so emptying the set alone would
    // leave the ownership loop through the gizmo's frame source in place.
    m_pTransformWidget.reset();
    m_pMassPropsWidget.reset();
    m_bTransformShown = false;
}

fc::InteractionResult PRXToolUI::OnMouseMove(const fc::MouseEvent&)
{
    return fc::InteractionResult(fc::InteractionResult::NotHandled);
}

fc::InteractionResult PRXToolUI::OnMouseDoubleClickUp(const fc::MouseEvent&)
{
    return fc::InteractionResult(fc::InteractionResult::Handled);
}

std::shared_ptr<fc::TransformManipWidget> PRXToolUI::CreateTransformWidget()
{
    auto pWidget = std::make_shared<fc::TransformManipWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->SetHandlesEnabled(true, true, true, false, true, false, true, true, true, true, true, true, true);
    pWidget->SetRotationSnapping(true);
    if (const std::shared_ptr<fc::ToolManager> pManager = GetToolManager()) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
    }
    const std::shared_ptr<fc::Scene> pScene = GetScene();
    pWidget->SetSnapStep(static_cast<float>(pScene != nullptr ? pScene->GetGridIncrement() : 1.0));
    // shared_from_this needs a UI already owned by a shared_ptr, as Clone makes it, so no gizmo
    // can be made from the constructor.
    pWidget->SetFrameSource(
        std::make_shared<PRXToolUI_TransformFrame>(std::static_pointer_cast<PRXToolUI>(shared_from_this())));
    pWidget->SetFrameMode(0);
    if (m_pTool != nullptr) {
        pWidget->SetTarget(std::static_pointer_cast<fc::ITransformable>(m_pTool));
    }
    return pWidget;
}

void PRXToolUI::ShowTransformWidget()
{
    m_bTransformShown = true;
    m_pTransformWidget = CreateTransformWidget();
    GetWidgetSet()->AddWidget(m_pTransformWidget);
}

void PRXToolUI::HideTransformWidget()
{
    m_bTransformShown = false;
    GetWidgetSet()->RemoveAllWidgets();
    m_pTransformWidget.reset();
}

// HideTransformWidget empties the set but leaves m_pMassPropsWidget pointing at its old widget, so
// the pointer alone does not tell that the widget is still shown; hence the HasWidget test before
// the removal.
void PRXToolUI::ShowMassPropertiesWidget()
{
    // A new analysis replaces the widget of the one before.
    if (m_pMassPropsWidget != nullptr && GetWidgetSet()->HasWidget(m_pMassPropsWidget)) {
        GetWidgetSet()->RemoveWidget(m_pMassPropsWidget);
    }
    m_pMassPropsWidget = std::make_shared<PRXMassPropsWidget>();
    m_pMassPropsWidget->SetCamera(GetCamera());
    m_pMassPropsWidget->BindToTool(std::static_pointer_cast<PRXToolUI>(shared_from_this()));
    GetWidgetSet()->AddWidget(m_pMassPropsWidget);
}

}  // namespace prx
