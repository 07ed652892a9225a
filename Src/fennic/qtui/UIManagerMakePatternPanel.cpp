// The make-pattern tool's action widget (its "Update" button and the
// Accept/Cancel row below the tool's sections) and the slot of its button.

#include "qtui/UIManager.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "EditTools/MakePatternTool.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "sys/UIStyle.h"

namespace fc {

QWidget* UIManager::CreateMakePatternActionWidget()
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pLayout = new QVBoxLayout;
    pLayout->setContentsMargins(10, 10, 10, 10);
    pLayout->setSpacing(10);
    pLayout->setAlignment(Qt::AlignHCenter);
    QPushButton* pUpdate = CreateWideActionButton(tr("Update"));
    pUpdate->setObjectName(QStringLiteral("MakePatternUpdateButton"));
    connect(pUpdate, &QPushButton::clicked, this, &UIManager::MakePatternToolPanel_Update);
    pLayout->addWidget(pUpdate);
    pLayout->addWidget(CreateAcceptCancelRow(false));

    auto* pWidget = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pWidget->setObjectName(QStringLiteral("MakePatternActions"));
    pWidget->setContentsMargins(2, 2, 2, 2);
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pWidget->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    pWidget->setStyleSheet(pStyle->GetPanelWidgetStyle());
    pWidget->setLayout(pLayout);
    pWidget->adjustSize();
    return pWidget;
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
