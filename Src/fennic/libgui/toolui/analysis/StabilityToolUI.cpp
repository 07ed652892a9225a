/*
 * Turns wheel input into changes of the tool's contact tolerance and owns the mass-properties
 * widget while a stability tool is bound. Wheel and key handlers share the tool's pending-change
 * state: each first completes a change opened under another id, and the wheel then opens or
 * continues its own. BindToTool creates the widget and Shutdown releases it.
 */
#include "libgui/toolui/analysis/StabilityToolUI.h"

#include <algorithm>

#include "AnalysisTools/StabilityTool.h"
#include "core/InputEvent.h"
#include "libgui/widgets/MassPropsWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

namespace {

constexpr float kWheelMin = 1e-6f;
constexpr float kWheelMax = 1e6f;

}  // namespace

InteractionResult StabilityToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pStabilityTool == nullptr) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    StabilityTool& tool = *m_pStabilityTool;
    if (tool.IsOtherAsyncChangePending(WheelChangeID)) {
        tool.CompleteAsyncParameterChange(true);
    }
    // Opened by the first notch only; later notches find it pending and join it.
    if (!tool.IsAsyncChangePending(WheelChangeID)) {
        tool.BeginAsyncParameterChange(WheelChangeID);
    }
    const float v = tool.GetContactTolerance();
    tool.BeginAsyncParamChange();
    // With a step of 0.001, an amount of -1 at a tolerance of 0.0005 gives -0.0005, which is
    // raised to 1e-6, so the value passed on stays positive.
    tool.SetContactTolerance(std::min(std::max(v + event.fAmount * WheelStep, kWheelMin), kWheelMax));
    tool.EndAsyncParamChange();
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult StabilityToolUI::OnKeyEvent(const KeyEvent&)
{
    if (m_pStabilityTool != nullptr && m_pStabilityTool->IsOtherAsyncChangePending(WheelChangeID)) {
        m_pStabilityTool->CompleteAsyncParameterChange(true);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

std::shared_ptr<ToolUI> StabilityToolUI::Clone()
{
    return std::make_shared<StabilityToolUI>();
}

std::shared_ptr<MassPropsWidget> StabilityToolUI::CreateMassPropsWidget()
{
    auto pWidget = std::make_shared<MassPropsWidget>();
    pWidget->SetCamera(GetCamera());
    // shared_from_this needs this UI to be owned by a shared_ptr already, as Clone provides.
    pWidget->SetToolUI(std::static_pointer_cast<StabilityToolUI>(shared_from_this()));
    return pWidget;
}

void StabilityToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pStabilityTool = std::dynamic_pointer_cast<StabilityTool>(pTool);
    if (m_pStabilityTool == nullptr) {
        return;
    }
    m_pWidget = CreateMassPropsWidget();
    GetWidgetSet()->AddWidget(m_pWidget);
}

void StabilityToolUI::Shutdown()
{
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    m_pWidget.reset();
}

}  // namespace fc
