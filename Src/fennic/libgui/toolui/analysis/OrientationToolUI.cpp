/*
 * Connects the orientation tool to a widget that shows its result. Binding creates the widget and
 * puts it in the widget set, the settings hook is used to start the computation, and shutdown
 * takes the widget out again.
 */
#include "libgui/toolui/analysis/OrientationToolUI.h"

#include "AnalysisTools/OrientationTool.h"
#include "base/DebugAssert.h"
#include "libgui/widgets/DirectionSetWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/OrientationToolUI";

}  // namespace

OrientationToolUI::OrientationToolUI() = default;

OrientationToolUI::~OrientationToolUI() = default;

std::shared_ptr<ToolUI> OrientationToolUI::Clone() { return std::make_shared<OrientationToolUI>(); }

void OrientationToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<OrientationTool>(pTool);
    if (m_pTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "m_pTool");
        return;
    }
    // Must follow the assignment of m_pTool, because CreateDirectionWidget hands that pointer to
    // the widget.
    m_pDirectionWidget = CreateDirectionWidget();
    GetWidgetSet()->AddWidget(m_pDirectionWidget);
}

std::shared_ptr<DirectionSetWidget> OrientationToolUI::CreateDirectionWidget()
{
    auto pWidget = std::make_shared<DirectionSetWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->SetTool(m_pTool);
    return pWidget;
}

void OrientationToolUI::RestoreSettings()
{
    if (m_pTool == nullptr || IsUndoRedoInProgress()) {
        return;
    }
    m_pTool->ComputeOrientations();
}

void OrientationToolUI::Shutdown()
{
    ToolUI::Shutdown();
    // Both references have to go, the set's and the member's; either one left would keep the
    // widget alive after shutdown.
    GetWidgetSet()->RemoveAllWidgets();
    m_pDirectionWidget.reset();
}

}  // namespace fc
