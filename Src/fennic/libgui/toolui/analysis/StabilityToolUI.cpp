#include "libgui/toolui/analysis/StabilityToolUI.h"

#include "AnalysisTools/StabilityTool.h"
#include "libgui/widgets/MassPropsWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

std::shared_ptr<ToolUI> StabilityToolUI::Clone()
{
    return std::make_shared<StabilityToolUI>();
}

void StabilityToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pStabilityTool = std::dynamic_pointer_cast<StabilityTool>(pTool);
    if (m_pStabilityTool == nullptr) {
        return;
    }
    m_pWidget = std::make_shared<MassPropsWidget>();
    m_pWidget->SetCamera(GetCamera());
    m_pWidget->SetToolUI(std::static_pointer_cast<StabilityToolUI>(shared_from_this()));
    GetWidgetSet()->AddWidget(m_pWidget);
}

void StabilityToolUI::Shutdown()
{
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    m_pWidget.reset();
}

}  // namespace fc
