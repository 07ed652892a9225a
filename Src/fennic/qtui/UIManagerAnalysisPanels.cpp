// The panels of the analysis tools and of the two print-preparation tools
// (orientation, print-bed layout): the tool's properties (under the result
// bar for stability), then "Done" back to the analysis palette, or "Update"
// and an Accept/Cancel row.

#include "qtui/UIManager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "AnalysisTools/OrientationTool.h"
#include "AnalysisTools/PrintBedLayoutTool.h"
#include "Core/Tool.h"
#include "qtui/MeasuringConfigBar.h"
#include "qtui/StabilityAnalysisConfigBar.h"
#include "sys/UIStyle.h"

namespace fc {

// Builds the panels around the active tool's properties and remembers shell and tool as the
// current section. Both builders clear the old panel first and leave it cleared when no tool is
// active. They differ in how they end: the analysis panel has a single button that leads back to
// the analysis palette, whose building cancels the running tools, while the print-preparation
// panel recomputes in place and is closed through Accept or Cancel. The recompute slots look up
// the active tool at the click and ignore a tool of another type.
void UIManager::CreateAnalysisDonePanel(PanelMode eMode)
{
    ClearPanel();
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    QWidget* pProperties = CreateToolPropertiesWidget(true);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("AnalysisPanel"));
    QPushButton* pDone = CreateWideActionButton(tr("Done"));
    pDone->setObjectName(QStringLiteral("AnalysisDoneButton"));
    connect(pDone, &QPushButton::clicked, this, &UIManager::CreateAnalysisToolPanel);
    if (eMode == PanelMode::Measure) {
        // Measure: under its header, the Type and Direction bar leads.
        pColumn->setContentsMargins(2, 2, 2, 2);
        pColumn->setSpacing(0);
        AddPanelHeader(pColumn, tr("Measure"), QStringLiteral("analysis_measure_icon2x.png"));
        auto* pBar = new MeasuringConfigBar(true);
        pBar->setStyleSheet(UIStyle::GetInstance()->GetTransparentWidgetStyle());
        pBar->GetMeasureOpPopUp();
        pBar->GetDirectionTypePopUp();
        pColumn->addWidget(pBar);
        pBar->SetTool(pTool);
        // The measure column itself has no spacing, so that header, line and bar sit tight; the
        // inner column brings back the gaps for the properties and the button.
        auto* pInner = new QVBoxLayout;
        pInner->setContentsMargins(0, 5, 0, 10);
        pInner->setSpacing(10);
        pInner->addWidget(pProperties);
        pInner->addWidget(pDone, 0, Qt::AlignCenter);
        pColumn->addLayout(pInner);
    } else {
        pColumn->setContentsMargins(2, 2, 2, 10);
        // Thickness and MeshQuery get 10 between the rows, the other modes in this branch 4, so a
        // Stability panel has 4 between bar, properties and button.
        pColumn->setSpacing(eMode == PanelMode::Thickness || eMode == PanelMode::MeshQuery ? 10 : 4);
        if (eMode == PanelMode::Stability) {
            // Stability: the result bar leads.
            const UIStyle* pStyle = UIStyle::GetInstance();
            auto* pBar = new StabilityAnalysisConfigBar(true, nullptr);
            pBar->setFont(pStyle->GetSmallFont());
            // Fixed at 16 less than the panel, so a panel width of 200 gives a bar of 184.
            pBar->setFixedWidth(pStyle->GetPropertiesPanelWidth() - 16);
            pBar->setStyleSheet(pStyle->GetPanelWidgetStyle());
            pColumn->addWidget(pBar);
            pBar->SetTool(pTool);
        }
        pColumn->addWidget(pProperties);
        pColumn->addWidget(pDone, 0, Qt::AlignCenter);
    }
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = pTool;
}

// Any mode other than Orientation is wired to the print-bed layout slot, so a new mode sent here
// needs a branch of its own below. The mode decides nothing else: the layout is the same for both
// tools.
void UIManager::CreatePrintPreparationPanel(PanelMode eMode)
{
    ClearPanel();
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    QWidget* pProperties = CreateToolPropertiesWidget(true);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("PrintPreparationPanel"));
    pColumn->setContentsMargins(2, 2, 2, 10);
    pColumn->setSpacing(4);
    auto* pInner = new QVBoxLayout;
    pInner->setContentsMargins(0, 0, 0, 0);
    pInner->addWidget(pProperties);
    pInner->addSpacing(10);
    QPushButton* pUpdate = CreateWideActionButton(tr("Update"));
    pUpdate->setObjectName(QStringLiteral("PanelUpdateButton"));
    if (eMode == PanelMode::Orientation) {
        connect(pUpdate, &QPushButton::clicked, this, &UIManager::OrientationToolPanel_Update);
    } else {
        connect(pUpdate, &QPushButton::clicked, this, &UIManager::PrintBedLayoutToolPanel_Update);
    }
    pInner->addWidget(pUpdate, 0, Qt::AlignCenter);
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(10, 10, 10, 10);
    pRow->addWidget(CreateAcceptCancelRow(false), 0, Qt::AlignCenter);
    pColumn->addLayout(pInner);
    pColumn->addLayout(pRow);
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = pTool;
}

// Runs the computation directly in the click handler, on the tool that is active now and not on
// the one the panel was built for.
void UIManager::OrientationToolPanel_Update()
{
    if (const auto pTool = std::dynamic_pointer_cast<OrientationTool>(ActiveTool())) {
        pTool->ComputeOrientations();
    }
}

void UIManager::PrintBedLayoutToolPanel_Update()
{
    if (const auto pTool = std::dynamic_pointer_cast<PrintBedLayoutTool>(ActiveTool())) {
        pTool->ComputeLayout();
    }
}

}  // namespace fc
