// The make-pattern tool's action widget (its "Update" button and the
// Accept/Cancel row below the tool's sections) and the slot of its button.

#include "qtui/UIManager.h"

#include "EditTools/MakePatternTool.h"
#include "qtui/mainwindow/MainWindow.h"

namespace fc {

QWidget* UIManager::CreateMakePatternActionWidget()
{
    return CreateUpdateActionWidget(QStringLiteral("MakePattern"), &UIManager::MakePatternToolPanel_Update);
}

void UIManager::MakePatternToolPanel_Update()
{
    const auto pTool = std::dynamic_pointer_cast<MakePatternTool>(ActiveTool());
    if (pTool == nullptr) {
        return;
    }
    // The memory question, then the computation behind the progress window.
    pTool->UpdatePattern();
    if (MainWindow* pWindow = Window()) {
        pWindow->Invalidate3DView();
    }
}

}  // namespace fc
