// The edit and analysis palettes, the edit accept panel, and the building
// blocks every panel of the UI manager is made of: the shell, the header,
// the wide button and the Accept/Cancel row.

#include "qtui/UIManager.h"

#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "base/DebugAssert.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/UIStyle.h"
#include "tools/ToolRows.h"

namespace fc {

// ---- building blocks --------------------------------------------------------------------------------

QWidget* UIManager::CreatePanelShell(QVBoxLayout*& pColumn)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pShell = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    pShell->setContentsMargins(0, 0, 0, 0);
    // The sheets are joined on the shell because Qt applies a widget's style sheet to its children
    // too, so sliders, boxes and lists put in later are styled without a sheet of their own.
    pShell->setStyleSheet(pStyle->GetPanelWidgetStyle() + pStyle->GetSliderStyle() + pStyle->GetToggleBoxStyle() +
                          pStyle->GetCheckBoxStyle() + pStyle->GetComboBoxStyle() + pStyle->GetSpinBoxStyle());
    if (pStyle->GetPropertiesPanelWidth() > 0) {
        pShell->setFixedWidth(pStyle->GetPropertiesPanelWidth());
    }
    AddWidgetToView(pShell);
    m_lPanelWidgets.append(pShell);
    // A widget embedded in a graphics scene is placed through its proxy item, otherwise directly.
    // The proxy can exist only after the widget was added to the view, so this has to follow
    // AddWidgetToView.
    if (QGraphicsProxyWidget* pItem = pShell->graphicsProxyWidget()) {
        pItem->setPos(4, 2);
    } else {
        pShell->move(4, 2);
    }
    // Handed back through the reference parameter and owned by the shell. Spacing and margins set
    // here are defaults that callers usually replace before they fill the column.
    pColumn = new QVBoxLayout(pShell);
    pColumn->setAlignment(Qt::AlignTop);
    pColumn->setSpacing(4);
    pColumn->setContentsMargins(4, 4, 4, 4);
    return pShell;
}

// Appends a title row and a thin line below it to the column, so it must be called before the
// content it is to stand above. An empty icon name leaves the icon out and the title moves to the
// left margin.
void UIManager::AddPanelHeader(QVBoxLayout* pColumn, const QString& sTitle, const QString& sIcon)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pHeader = new QWidget;
    pHeader->setObjectName(QStringLiteral("PanelHeader"));
    pHeader->setContentsMargins(0, 0, 0, 0);
    pHeader->setFont(pStyle->GetFont());
    // The header is 4 narrower than the panel, 196 for a panel of 200. When the difference is not
    // positive no width is fixed and the layout decides.
    if (pStyle->GetPropertiesPanelWidth() - 4 > 0) {
        pHeader->setFixedWidth(pStyle->GetPropertiesPanelWidth() - 4);
    }
    pHeader->setFixedHeight(32);
    pHeader->setStyleSheet(
        QStringLiteral("QWidget { background-color: transparent; border: none; color : #6b6864;}"));
    auto* pRow = new QHBoxLayout(pHeader);
    pRow->setContentsMargins(10, 8, 0, 8);
    pRow->setSpacing(10);
    if (!sIcon.isEmpty()) {
        auto* pIcon = new QWidget;
        pIcon->setFixedSize(16, 16);
        // The icon name is a path in the Qt resources, without the leading ":/", which is added
        // here.
        pIcon->setStyleSheet(QStringLiteral("QWidget{ border-image: url(:/%1); background-color: none; }").arg(sIcon));
        pRow->addWidget(pIcon);
    }
    auto* pTitle = new QLabel(sTitle);
    pTitle->setFixedHeight(16);
    pTitle->setFont(pStyle->GetFont());
    pRow->addWidget(pTitle, 0, Qt::AlignVCenter);
    pColumn->addWidget(pHeader);
    // Counted once for each header added, whatever the column's own margins are.
    m_nPanelTop += 36;
    auto* pLine = new QFrame;
    if (pStyle->GetPropertiesPanelWidth() - 4 > 0) {
        pLine->setFixedWidth(pStyle->GetPropertiesPanelWidth() - 4);
    }
    pLine->setFixedHeight(1);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    pColumn->addWidget(pLine, 0, Qt::AlignHCenter);
}

// The button comes back without a parent, so the caller has to put it in a layout, which gives it
// an owner. It is 24 narrower than the panel, 176 for a panel of 200, the same width as the
// Accept/Cancel row.
QPushButton* UIManager::CreateWideActionButton(const QString& sLabel)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pButton = new QPushButton(sLabel);
    pButton->setFont(pStyle->GetFont());
    if (pStyle->GetPropertiesPanelWidth() - 24 > 0) {
        pButton->setFixedWidth(pStyle->GetPropertiesPanelWidth() - 24);
    }
    pButton->setFixedHeight(24);
    pButton->setFlat(true);
    pButton->setStyleSheet(pStyle->GetButtonStyle());
    return pButton;
}

// The flag changes only the caption of the first button: Export and Accept both end in OnAccept.
// The row is returned without a parent and belongs to the layout it is added to.
QWidget* UIManager::CreateAcceptCancelRow(bool bExport)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pRow = new QWidget;
    pRow->setObjectName(QStringLiteral("AcceptCancelRow"));
    // Clamped at 0, since the difference would be negative for a narrow panel: a width of 20 gives
    // 0 instead of -4.
    pRow->setFixedSize(std::max(0, pStyle->GetPropertiesPanelWidth() - 24), pStyle->GetPrimaryButtonHeight());
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setMargin(0);
    pLayout->setSpacing(10);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [pStyle](const QString& sCaption, int nWidth, int nHeight) {
        auto* pButton = new QPushButton(sCaption);
        pButton->setFont(pStyle->GetFont());
        // A size of -1 in the style means that the button keeps its natural size in that
        // direction.
        if (nWidth != -1) {
            pButton->setFixedWidth(nWidth);
        }
        if (nHeight != -1) {
            pButton->setFixedHeight(nHeight);
        }
        pButton->setFlat(true);
        pButton->setStyleSheet(pStyle->GetButtonStyle());
        return pButton;
    };
    QPushButton* pAccept = makeButton(bExport ? pStyle->GetExportText() : pStyle->GetAcceptText(),
                                      pStyle->GetPrimaryButtonWidth(), pStyle->GetPrimaryButtonHeight());
    pAccept->setObjectName(QStringLiteral("AcceptButton"));
    connect(pAccept, &QPushButton::clicked, this, &UIManager::OnAccept);
    QPushButton* pCancel =
        makeButton(pStyle->GetCancelText(), pStyle->GetSecondaryButtonWidth(), pStyle->GetSecondaryButtonHeight());
    pCancel->setObjectName(QStringLiteral("CancelButton"));
    connect(pCancel, &QPushButton::clicked, this, &UIManager::OnCancel);
    pLayout->addWidget(pAccept);
    pLayout->addWidget(pCancel);
    pRow->setStyleSheet(pStyle->GetPanelWidgetStyle());
    return pRow;
}

// ---- the palettes ----------------------------------------------------------------------------------

bool UIManager::CanStartToolForSelection(unsigned int nToolType)
{
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    if (pTools == nullptr) {
        return false;
    }
    const bool bCan = pTools->CanActivateTool(nToolType, nullptr);
    MainWindow* pWindow = Window();
    size_t nVisible = 0;
    // Without a window or a scene context the count stays 0, so a tool that needs at least one
    // visible object cannot start.
    if (pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr) {
        const Scene::ObjectList vSelection = pWindow->GetSceneUIContext()->GetScene()->GetSelection();
        for (const std::shared_ptr<SceneObject>& pObject : vSelection) {
            if (pObject != nullptr && pObject->IsVisible()) {
                ++nVisible;
            }
        }
    }
    // Both tests must hold, as the tool manager's answer does not replace the count. For a tool
    // that needs two visible objects, a selection of three with two hidden counts 1 and the tool
    // is refused.
    return bCan && nVisible >= ToolLeastVisibleObjects(nToolType);
}

void UIManager::CancelRunningTools()
{
    // Top first; a tool that stays on top after its cancel ends the loop.
    for (std::shared_ptr<ToolManager> pMain = GetMainToolManager(); pMain != nullptr && pMain->HasActiveTool();
         pMain = GetMainToolManager()) {
        // Holding the shared pointer keeps the cancelled tool alive until the comparison, so a new
        // tool cannot appear at the same address and be taken for the old one. The manager is
        // fetched again each round, as a cancel may change it.
        const std::shared_ptr<Tool> pTop = pMain->GetActiveTool();
        pMain->CancelActiveTool();
        if (pMain->GetActiveTool() == pTop) {
            break;
        }
    }
}

// Shared by both palettes: ends the work in progress, then lists the tools of one palette that can
// start on the present selection. Order matters, since whether a tool can start is asked only
// after the running ones are cancelled. With nothing selected it stops after clearing the old
// panel, and the running tools are left alone.
void UIManager::BuildPalette(PanelMode eCategory, QToolbarButton* pButton, ToolPalette ePalette)
{
    ClearPanel();
    MainWindow* pWindow = Window();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr ||
        pWindow->GetSceneUIContext()->GetScene()->GetSelection().empty()) {
        return;
    }
    // Holds the category from before the cancels until the palette is complete, and goes back to 0
    // at the end. A return added in between would have to reset it too.
    m_nCategoryPanel = static_cast<int>(eCategory);
    // The mode is None while the tools are cancelled and gets its new value only after the second
    // clearing.
    m_ePanelMode = PanelMode::None;
    CancelRunningTools();
    OnCancel();
    // Cleared a second time because the cancels run after the first clearing and may have put up
    // widgets of their own.
    ClearPanel();
    if (pButton != nullptr) {
        // Checking the button from code does not emit clicked, so a handler on that signal is not
        // started again.
        pButton->setChecked(true);
    }
    m_ePanelMode = eCategory;

    const UIStyle* pStyle = UIStyle::GetInstance();
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(eCategory == PanelMode::EditPalette ? QStringLiteral("EditPalette") : QStringLiteral("AnalysisPalette"));
    pColumn->setContentsMargins(6, 6, 6, 6);
    pColumn->setSpacing(4);
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    size_t nRows = 0;
    const ToolRow* pRows = GetToolRows(nRows);
    // The rows keep the order of the table. Those of the other palette and those that cannot start
    // on this selection are left out altogether, so the palette can be empty.
    for (size_t i = 0; i < nRows; ++i) {
        const ToolRow& row = pRows[i];
        if (row.ePalette != ePalette) {
            continue;
        }
        if (!CanStartToolForSelection(row.nType)) {
            continue;
        }
        // Only rows marked as translated go through tr; the others show the table's text as it is.
        const QString sLabel = row.bTranslated ? tr(row.pLabel) : QString::fromLatin1(row.pLabel);
        auto* pRowButton = new QPushButton(sLabel);
        pRowButton->setFont(pStyle->GetSmallFont());
        if (pStyle->GetToolPaneButtonWidth() > 0) {
            pRowButton->setFixedWidth(pStyle->GetToolPaneButtonWidth());
        }
        if (pStyle->GetToolPaneButtonHeight() > 0) {
            pRowButton->setFixedHeight(pStyle->GetToolPaneButtonHeight());
        }
        pRowButton->setFlat(true);
        pRowButton->setStyleSheet(pStyle->GetFlatButtonStyle());
        pRowButton->setProperty("fcToolId", row.nType);
        // The layout sits on the button itself, so the icon lies over its left edge while the
        // label is drawn by the button.
        auto* pInside = new QHBoxLayout(pRowButton);
        pInside->setContentsMargins(0, 0, 0, 0);
        auto* pIcon = new QWidget;
        pIcon->setObjectName(QLatin1String(row.pIcon));
        pIcon->setFixedSize(16, 16);
        pIcon->setStyleSheet(QStringLiteral("QWidget{ border-image: url(:/%1); background-color: none; }")
                                 .arg(QLatin1String(row.pIcon)));
        pInside->addSpacing(6);
        pInside->addWidget(pIcon, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // The row's UI manager slot reports the use and runs the window command.
        const char* pSlot = row.pPaletteSlot;
        // The lambda keeps the pointer and not a copy of the name, so the table's strings must
        // outlive the button. The slot is found by name at the click; a name unknown to the
        // meta-object makes invokeMethod return false and nothing runs.
        connect(pRowButton, &QPushButton::clicked, this, [this, pSlot] { QMetaObject::invokeMethod(this, pSlot); });
        // Unlike a tool that cannot start, a row whose window command does not exist stays visible
        // but greyed out.
        if (!HasWindowSlot(row.pCommand)) {
            pRowButton->setEnabled(false);
        }
        pColumn->addWidget(pRowButton);
    }
    pShell->adjustSize();
    m_nCategoryPanel = 0;
}

void UIManager::CreateEditToolPanel()
{
    BuildPalette(PanelMode::EditPalette, m_pEditButton, ToolPalette::Edit);
}

void UIManager::CreateAnalysisToolPanel()
{
    BuildPalette(PanelMode::AnalysisPalette, m_pAnalysisButton, ToolPalette::Analysis);
}

// The tool's type decides the layout, and a new type needs a case here to have its properties
// shown. The properties are created before the shell and placed by the switch; the bottom row is
// filled there too but joins the column last, below the rest.
void UIManager::CreateEdit_AcceptPanel()
{
    ClearPanel();
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    QWidget* pProperties = CreateToolPropertiesWidget(true);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pShell->setObjectName(QStringLiteral("EditAcceptPanel"));
    pColumn->setContentsMargins(2, 2, 2, 2);
    pColumn->setSpacing(0);
    auto* pBottom = new QHBoxLayout;
    bool bShown = true;
    switch (pTool->GetType()) {
    case ToolTypeId::Mirror:
    case ToolTypeId::TransformSO: {
        const bool bMirror = pTool->GetType() == ToolTypeId::Mirror;
        AddPanelHeader(pColumn, bMirror ? tr("Mirror") : tr("Transform"),
                       bMirror ? QStringLiteral("mirror2x.png") : QStringLiteral("transform2x.png"));
        pBottom->setContentsMargins(10, 10, 10, 10);
        // For these two the properties themselves go into the bottom row under the header, and no
        // Accept/Cancel row is added here.
        pBottom->addWidget(pProperties);
        break;
    }
    case ToolTypeId::SimpleCutSO:
    case ToolTypeId::AlignSO:
    case ToolTypeId::GenerateFaceGroups:
    case ToolTypeId::Unwrap: {
        auto* pBox = new QVBoxLayout;
        pBox->setContentsMargins(0, 0, 0, 0);
        pBox->addWidget(pProperties);
        pColumn->addLayout(pBox);
        pBottom->setContentsMargins(10, 10, 10, 10);
        // The properties fill the column and the bottom row carries Accept and Cancel.
        pBottom->addWidget(CreateAcceptCancelRow(false));
        break;
    }
    case ToolTypeId::ExtractExteriorSurface:
    case ToolTypeId::SplitNonManifoldSurface: {
        auto* pBox = new QVBoxLayout;
        pBox->setContentsMargins(0, 0, 0, 0);
        pBox->addWidget(pProperties);
        pColumn->addLayout(pBox);
        // Properties only: the bottom row stays empty.
        break;
    }
    case ToolTypeId::Hollow:
        // The hollow tool has a panel of its own.
        lgASSERT(pTool->GetType() != ToolTypeId::Hollow);
        bShown = false;
        break;
    default:
        bShown = false;
        break;
    }
    if (!bShown) {
        // In these cases no layout took the properties, so the shell would not free them and they
        // are deleted here. The shell still becomes the tool section, with nothing in it.
        delete pProperties;
    }
    pColumn->addLayout(pBottom);
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = pTool;
}

}  // namespace fc
