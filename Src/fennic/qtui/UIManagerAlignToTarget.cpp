// The align-to-target panel: the tool's properties, "Improve Solution" (one
// more solve from the current alignment), "Reset" (back to the identity), a
// line that says when there is nothing to align to, and Accept/Cancel.

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/ToolManager.h"
#include "EditTools/AlignToTargetTool.h"
#include "qtui/UIManager.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

// Builds the panel of the active align-to-target tool and sends its buttons back to that tool. The
// panel builder takes the tool once, for the first status and for the signal handler, while the
// slots behind the two buttons ask for the active tool again on each click, so a click does
// nothing once a tool of another type is active. Neither slot touches the label: the status line
// is refreshed from the tool's changed signal, through the same helper that fills it first.
QPushButton* MakeAlignButton(const QString& sLabel, const char* pName)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pButton = new QPushButton(sLabel);
    pButton->setObjectName(QString::fromLatin1(pName));
    QFont font = pStyle->GetFont();
    font.setPixelSize(12);
    pButton->setFont(font);
    pButton->setFixedSize(148, 24);
    pButton->setFlat(true);
    pButton->setStyleSheet(pStyle->GetButtonStyle());
    return pButton;
}

void ShowStatus(QLabel* pLabel, const AlignToTargetTool& tool)
{
    if (pLabel == nullptr) {
        return;
    }
    const QString sText = QString::fromStdString(tool.GetStatusText());
    // Only these two states show a text. Any other status both empties and hides the label, so a
    // solved or running alignment takes no room for it in the column.
    const bool bProblem = tool.GetStatus() == AlignToTargetTool::NoTarget ||
                          tool.GetStatus() == AlignToTargetTool::NoSelection;
    pLabel->setText(bProblem ? sText : QString());
    pLabel->setVisible(bProblem);
}

}  // namespace

void UIManager::CreateAlignToTargetToolPanel()
{
    // The cast gives null both for no active tool and for a tool of another type; either way the
    // plain properties shell is shown instead.
    const auto pTool = std::dynamic_pointer_cast<AlignToTargetTool>(ActiveTool());
    if (pTool == nullptr) {
        ShowToolPropertiesShell();
        return;
    }
    QWidget* pProperties = CreateToolPropertiesWidget(false);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("AlignToTargetPanel"));
    pColumn->setContentsMargins(2, 2, 2, 10);
    pColumn->setSpacing(10);
    QPushButton* pImprove = MakeAlignButton(QStringLiteral("Improve Solution"), "ImproveSolutionButton");
    connect(pImprove, &QPushButton::clicked, this, &UIManager::AlignToTargetToolPanel_Update);
    QPushButton* pReset = MakeAlignButton(QStringLiteral("Reset"), "ResetAlignmentButton");
    connect(pReset, &QPushButton::clicked, this, &UIManager::AlignToTargetToolPanel_Reset);
    auto* pStatus = new QLabel;
    pStatus->setObjectName(QStringLiteral("AlignToTargetStatus"));
    pStatus->setWordWrap(true);
    ShowStatus(pStatus, *pTool);
    // The status follows every solve, reset and restart of the tool.
    QPointer<QLabel> pWatched(pStatus);
    // The handler is stored in the tool's own signal, so a shared pointer in it would keep the
    // tool alive through itself. The label can go first, with its panel; the QPointer then reads
    // null and ShowStatus returns.
    std::weak_ptr<AlignToTargetTool> pWeak(pTool);
    pTool->m_ToolChangedSignal.Connect([pWatched, pWeak](std::shared_ptr<Tool>) {
        if (const auto p = pWeak.lock()) {
            ShowStatus(pWatched.data(), *p);
        }
    });
    pColumn->addWidget(pProperties);
    pColumn->addWidget(pImprove);
    pColumn->addWidget(pReset);
    pColumn->addWidget(pStatus);
    pColumn->addWidget(CreateAcceptCancelRow(false));
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = pTool;
}

void UIManager::AlignToTargetToolPanel_Update()
{
    if (const auto pTool = std::dynamic_pointer_cast<AlignToTargetTool>(ActiveTool())) {
        pTool->UpdateAlignment();
    }
}

void UIManager::AlignToTargetToolPanel_Reset()
{
    if (const auto pTool = std::dynamic_pointer_cast<AlignToTargetTool>(ActiveTool())) {
        pTool->ResetAlignment();
    }
}

}  // namespace fc
