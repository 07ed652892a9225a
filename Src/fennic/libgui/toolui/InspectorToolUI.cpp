/*
 * Ties an inspector widget to the tool UI's life: binding creates it and shutdown removes it.
 */
#include "libgui/toolui/InspectorToolUI.h"

#include "AnalysisTools/InspectorTool.h"
#include "libgui/widgets/InspectorManipWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

std::shared_ptr<ToolUI> InspectorToolUI::Clone()
{
    return std::make_shared<InspectorToolUI>();
}

void InspectorToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pInspectorTool = std::dynamic_pointer_cast<InspectorTool>(pTool);
    // The base is already bound at this point; only the widget is left out.
    if (m_pInspectorTool == nullptr) {
        return;
    }
    m_pWidget = std::make_shared<InspectorManipWidget>();
    m_pWidget->SetCamera(GetCamera());
    // shared_from_this requires that a shared pointer already owns this UI, so binding can't be
    // done from a constructor.
    m_pWidget->SetToolUI(std::static_pointer_cast<InspectorToolUI>(shared_from_this()));
    GetWidgetSet()->AddWidget(m_pWidget);
}

void InspectorToolUI::Shutdown()
{
    ToolUI::Shutdown();
    // Both the set and the member hold the widget, so both must let go.
    GetWidgetSet()->RemoveAllWidgets();
    m_pWidget.reset();
}

}  // namespace fc
