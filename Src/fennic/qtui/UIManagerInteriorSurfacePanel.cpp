// The interior-surface tool's panel (panel mode 38): its properties, the
// "Auto-Generate" button and an Accept/Cancel row of its own (the tool is
// finished without the properties' row).

#include "qtui/UIManager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/ToolManager.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"

namespace fc {

void UIManager::CreateInteriorSurfaceToolPanel()
{
    ClearPanel();
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    QWidget* pProperties = CreateToolPropertiesWidget(true);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("InteriorSurfacePanel"));
    pColumn->setContentsMargins(2, 2, 2, 10);
    pColumn->setSpacing(0);

    auto* pInner = new QVBoxLayout;
    pInner->setContentsMargins(0, 0, 0, 0);
    pInner->addWidget(pProperties);
    pInner->addSpacing(10);
    QPushButton* pAutoGenerate = CreateWideActionButton(tr("Auto-Generate"));
    pAutoGenerate->setObjectName(QStringLiteral("AutoGenerateButton"));
    connect(pAutoGenerate, &QPushButton::clicked, this, &UIManager::CreateInteriorSurfaceToolPanel_AutoGenerate);
    pInner->addWidget(pAutoGenerate, 0, Qt::AlignHCenter | Qt::AlignVCenter);

    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(10, 10, 10, 10);
    pRow->addWidget(CreateAcceptCancelRow(false));

    pColumn->addLayout(pInner);
    pColumn->addLayout(pRow);
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = pTool;
}

void UIManager::CreateInteriorSurfaceToolPanel_AutoGenerate()
{
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    const auto pTool =
        std::dynamic_pointer_cast<CreateInteriorSurfaceTool>(pTools != nullptr ? pTools->GetActiveTool() : nullptr);
    if (pTool == nullptr) {
        return;
    }
    // Every border gets the automatic fill settings; the surfaces are then
    // computed with the progress window.
    pTool->AutoGenerate();
}

}  // namespace fc
