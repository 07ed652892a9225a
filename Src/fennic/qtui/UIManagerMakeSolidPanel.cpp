// The make-solid tool's action widget (its "Update" button and the
// Accept/Cancel row below the tool's sections, built as the make-pattern
// tool's is) and the slot of its button.

#include "qtui/UIManager.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "EditTools/MakeSolidTool.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "sys/UIStyle.h"

namespace fc {

QWidget* UIManager::CreateMakeSolidActionWidget()
{
    return CreateUpdateActionWidget(QStringLiteral("MakeSolid"), &UIManager::MakeSolidToolPanel_Update);
}

QWidget* UIManager::CreateUpdateActionWidget(const QString& sPrefix, void (UIManager::*pUpdate)())
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pLayout = new QVBoxLayout;
    pLayout->setContentsMargins(10, 10, 10, 10);
    pLayout->setSpacing(10);
    pLayout->setAlignment(Qt::AlignHCenter);
    QPushButton* pButton = CreateWideActionButton(tr("Update"));
    pButton->setObjectName(sPrefix + QStringLiteral("UpdateButton"));
    connect(pButton, &QPushButton::clicked, this, pUpdate);
    pLayout->addWidget(pButton);
    pLayout->addWidget(CreateAcceptCancelRow(false));

    auto* pWidget = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pWidget->setObjectName(sPrefix + QStringLiteral("Actions"));
    pWidget->setContentsMargins(2, 2, 2, 2);
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pWidget->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    pWidget->setStyleSheet(pStyle->GetPanelWidgetStyle());
    pWidget->setLayout(pLayout);
    pWidget->adjustSize();
    return pWidget;
}

void UIManager::MakeSolidToolPanel_Update()
{
    const auto pTool = std::dynamic_pointer_cast<MakeSolidTool>(ActiveTool());
    if (pTool == nullptr) {
        return;
    }
    pTool->ApplySettings();
    // The next frame asks the tool for its solid, which computes what changed.
    if (MainWindow* pWindow = Window()) {
        pWindow->Invalidate3DView();
    }
}

}  // namespace fc
