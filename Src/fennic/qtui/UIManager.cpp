#include "qtui/UIManager.h"

#include <algorithm>
#include <mutex>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "Core/Tool.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/IFocusedTextEntryWidget.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/widgets/QToolStatusText.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "sys/AnalyticsSignals.h"
#include "sys/UIStyle.h"
#include "tools/SurfaceBrushTool.h"

namespace fc {

UIManager* UIManager::GetInstance()
{
    // Never destroyed: the main window and its actions refer to it until the
    // process ends.
    static UIManager* s_pManager = new UIManager;
    return s_pManager;
}

void UIManager::Initialize(bool bPrintMode)
{
    m_bPrintMode = bPrintMode;
    RegisterStandardToolPanels();
}

void UIManager::RegisterStandardToolPanels()
{
    if (m_bStandardPanelsRegistered) {
        return;
    }
    m_bStandardPanelsRegistered = true;
    fcPropertiesBarBuilder::RegisterBrushPanels(*this);
    fcPropertiesBarBuilder::RegisterAnalysisAndPrintPanels(*this);
    fcPropertiesBarBuilder::RegisterSolidPanels(*this);
    fcPropertiesBarBuilder::RegisterTransformAndCreationPanels(*this);
}

void UIManager::EnableActionBar()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->BuildFullMenuBar();
    }
    m_bActionBarEnabled = true;
}

void UIManager::EnableMainInterface()
{
    m_bMainInterfaceEnabled = true;
    UpdateToolPanel();
    emit mainInterfaceEnabled();
}

void UIManager::DisableActionBar()
{
    m_bActionBarEnabled = false;
}

void UIManager::CancelAllTools()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->OnCancel();
    }
}

void UIManager::AddToolPropertiesBuilder(ToolPanelTest appliesTo, ToolPanelBuilder build)
{
    if (appliesTo && build) {
        m_vPanelBuilders.push_back(PanelBuilderEntry{std::move(appliesTo), std::move(build)});
    }
}

QWidget* UIManager::CreateToolPropertiesWidget(const std::shared_ptr<Tool>& pTool, QWidget* pParent)
{
    if (pTool == nullptr) {
        return nullptr;
    }
    QWidget* pSection = nullptr;
    for (const PanelBuilderEntry& entry : m_vPanelBuilders) {
        if (!entry.appliesTo(pTool)) {
            continue;
        }
        QWidget* pPanel = entry.build(pTool, pParent);
        if (pPanel == nullptr) {
            continue;
        }
        if (pSection == nullptr) {
            pSection = new QWidget;
            pSection->setObjectName(QStringLiteral("toolProperties"));
            auto* pLayout = new QVBoxLayout(pSection);
            pLayout->setSpacing(0);
            pLayout->setContentsMargins(0, 0, 0, 0);
        }
        pSection->layout()->addWidget(pPanel);
    }
    return pSection;
}

void UIManager::UpdateToolPanel()
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    const std::shared_ptr<SceneUIContext> pContext = pWindow != nullptr ? pWindow->GetSceneUIContext() : nullptr;
    const std::shared_ptr<ToolManager> pTools = pContext != nullptr ? pContext->GetToolManager() : nullptr;
    const std::shared_ptr<Tool> pTool = pTools != nullptr ? pTools->GetActiveTool() : nullptr;
    if (pTool != nullptr && pTool == m_pSectionTool.lock()) {
        return;
    }
    delete m_pToolSection.data();
    m_pSectionTool = pTool;
    GraphicsViewScene3D* pScene3D = pWindow != nullptr ? pWindow->GetGraphicsViewScene() : nullptr;
    if (pTool == nullptr || pScene3D == nullptr) {
        return;
    }
    m_pToolSection = CreateToolPropertiesWidget(pTool, pWindow);
    if (m_pToolSection == nullptr) {
        return;
    }
    // The panels float over the left side of the view, as the object
    // browser does over its right side.
    m_pToolSection->setParent(nullptr);
    QGraphicsProxyWidget* pItem = pScene3D->addWidget(m_pToolSection);
    pItem->setPos(10, 10);
    m_pToolSection->show();
}

void UIManager::CreateSymmetryCustomPLaneToolPanel() { emit symmetryCustomPlanePanelRequested(); }

void UIManager::updateActionBarForActiveSelection() {}

void UIManager::OnUpdateCloseButtonPosition(const QSize&) {}

void UIManager::SetOpenPopup(QWidget* pPanel, QAbstractButton* pToggle)
{
    m_pOpenPopup = pPanel;
    m_pPopupToggle = pToggle;
}

void UIManager::ClosePopup()
{
    if (m_pOpenPopup != nullptr) {
        m_pOpenPopup->hide();
    }
    if (m_pPopupToggle != nullptr) {
        m_pPopupToggle->setChecked(false);
    }
    m_pOpenPopup = nullptr;
    m_pPopupToggle = nullptr;
}

void UIManager::HandleKeyPress(QKeyEvent* pEvent)
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr) {
        pEvent->ignore();
        return;
    }
    const int nKey = pEvent->key();
    const bool bCtrl = (pEvent->modifiers() & Qt::ControlModifier) != 0;
    const bool bTyping = IFocusedTextEntryWidget::GetFocused() != nullptr;

    // F1 over the empty scene's start-up dialog; the key goes on.
    if (nKey == Qt::Key_F1 && pWindow->GetSceneUIContext()->GetScene()->GetObjects().empty()) {
        fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance();
        if (pDialog != nullptr && pDialog->isVisible()) {
            pWindow->openKeyboardShortcutsDocument();
        }
    }

    if (pWindow->IsPrxContextCurrent()) {
        if (nKey == Qt::Key_W) {
            pWindow->OnToggleWireframe();
        } else if (nKey == Qt::Key_F1) {
            pWindow->OnToolHelp();
        }
        return;
    }

    const std::shared_ptr<ToolManager> pTools = pWindow->GetSceneUIContext()->GetToolManager();
    const bool bAccepts = pTools != nullptr && pTools->ActiveToolUsesAcceptCancel();
    switch (nKey) {
    case Qt::Key_A:
        if (!bCtrl && !bTyping && bAccepts) {
            pWindow->OnAccept();
            pEvent->accept();
            return;
        }
        break;
    case Qt::Key_Y:
    case Qt::Key_Z:
        if (bCtrl && bTyping) {
            if (nKey == Qt::Key_Y) {
                pWindow->Redo();
            } else {
                pWindow->Undo();
            }
            pEvent->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (pTools != nullptr && pTools->GetBrushSettingsManager() != nullptr &&
            pTools->GetBrushSettingsManager()->IsEditingSymmetryPlane()) {
            OnSymmetryCustomPLaneAccept();
            return;
        }
        if (!bTyping && bAccepts) {
            pWindow->OnAccept();
            pEvent->accept();
            return;
        }
        break;
    default:
        break;
    }
    pEvent->ignore();
}

void UIManager::OnSymmetryCustomPLaneAccept()
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr) {
        const std::shared_ptr<ToolManager> pTools = pWindow->GetSceneUIContext()->GetToolManager();
        if (pTools != nullptr && pTools->GetBrushSettingsManager() != nullptr) {
            pTools->GetBrushSettingsManager()->SetEditingSymmetryPlane(false);
        }
    }
    UpdateToolPanel();
}

void UIManager::ResetCustomSymmetryPlane()
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pTools = pWindow->GetSceneUIContext()->GetToolManager();
    const std::shared_ptr<Tool> pTool = pTools != nullptr ? pTools->GetActiveTool() : nullptr;
    if (pTool == nullptr) {
        return;
    }
    if (pTool->GetType() == 34) {
        if (auto pVolume = std::dynamic_pointer_cast<VolumeBrushTool>(pTool)) {
            pVolume->ResetSymmetryPlane();
        }
    } else if (pTool->GetType() == 32) {
        if (auto pSurface = std::dynamic_pointer_cast<SurfaceBrushTool>(pTool)) {
            pSurface->ResetSymmetryPlane();
        }
    }
}

void UIManager::OnCancelViaEscape()
{
    // A text entry being typed into takes Escape as the end of its typing.
    IFocusedTextEntryWidget* pEntry = IFocusedTextEntryWidget::GetFocused();
    if (pEntry != nullptr && pEntry->HandleEscape()) {
        return;
    }
    if (m_EscapeInterceptor && m_EscapeInterceptor()) {
        return;
    }
    OnCancel();
}

void UIManager::OnCancel()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->OnCancel();
    }
}

void UIManager::userAnalysisActionUnits()
{
    kelGA::CommandSignal().Emit("Fennic.Analysis.Units");
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->OnConfigureSceneUnits();
    }
}

void UIManager::printerFileSaveScene() {}

void UIManager::printerFileSaveSceneAs() {}

void UIManager::printerFileSave() {}

}  // namespace fc

namespace fc {

bool UIManager::IsOverPanel(int nX, int nY) const
{
    if (m_pWheelPanel == nullptr || !m_pWheelPanel->isVisible()) {
        return false;
    }
    // A panel floating over the view stands in the view's scene.
    if (const QGraphicsProxyWidget* pItem = m_pWheelPanel->graphicsProxyWidget()) {
        return pItem->sceneBoundingRect().contains(QPointF(nX, nY));
    }
    return m_pWheelPanel->geometry().contains(nX, nY);
}

// ---- tool help windows ------------------------------------------------------------

namespace {

// The guard of the UI manager's slots that must not run inside themselves: a
// call made while one runs is dropped.
std::mutex s_uiSlotMutex;

QWidget* FindTopLevel(WId nId)
{
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (pWidget->internalWinId() == nId) {
            return pWidget;
        }
    }
    return nullptr;
}

}  // namespace

QWidget* UIManager::FindHelpWindow(const QString& sTitle) const
{
    const auto it = m_mHelpWindows.find(sTitle);
    return it != m_mHelpWindows.end() ? FindTopLevel(it->second) : nullptr;
}

void UIManager::LaunchToolTipWindow()
{
    std::unique_lock<std::mutex> guard(s_uiSlotMutex, std::try_to_lock);
    if (!guard.owns_lock()) {
        return;
    }
    kelGA::CommandSignal().Emit("Fennic.Tooltip.PanelClicked");
    MainWindow* pWindow = MainWindow::PeekInstance();
    QToolStatusText* pStatus = pWindow != nullptr ? pWindow->GetToolStatusText() : nullptr;
    if (pStatus == nullptr) {
        return;
    }
    QString sHTML = pStatus->GetHelpText();
    const QString sTitle = pStatus->GetTitle();
    if (sTitle == QLatin1String("ToolTitle")) {
        return;
    }
    if (!sTitle.isEmpty() && m_mHelpWindows.count(sTitle) != 0) {
        if (QWidget* pOpen = FindHelpWindow(sTitle)) {
            const Qt::WindowStates state = pOpen->windowState();
            if (state == Qt::WindowMinimized) {
                pOpen->showNormal();
            } else if (state == (Qt::WindowMinimized | Qt::WindowMaximized)) {
                pOpen->showMaximized();
            } else {
                pOpen->raise();
            }
            return;
        }
        m_mHelpWindows.erase(sTitle);
    }
    if (sHTML.isEmpty() || sTitle.isEmpty()) {
        return;
    }
    sHTML.replace(QLatin1String("font-size:medium"), QLatin1String("font-size:big"));
    sHTML.replace(QLatin1String("font-size:10px;"), QLatin1String("font-size:12px;"));

    const UIStyle* pStyle = UIStyle::GetInstance();
    auto* pContent = new QWidget;
    pContent->setAttribute(Qt::WA_DeleteOnClose);
    pContent->setStyleSheet(pStyle->GetTransparentWidgetStyle());
    auto* pLayout = new QVBoxLayout(pContent);
    pLayout->setAlignment(Qt::AlignTop);
    pLayout->setContentsMargins(15, 20, 20, 20);
    pLayout->setSpacing(20);
    auto* pTitle = new QLabel(sTitle);
    QFont titleFont = pStyle->GetFont();
    titleFont.setPixelSize(18);
    titleFont.setWeight(75);
    pTitle->setFont(titleFont);
    pLayout->addWidget(pTitle);
    auto* pText = new QLabel;
    pText->setTextFormat(Qt::RichText);
    pText->setText(sHTML);
    pText->setWordWrap(true);
    pText->setFont(pStyle->GetSmallFont());
    pText->setMinimumWidth(1);
    pLayout->addWidget(pText);

    auto* pHelpWindow = new QScrollArea;
    pHelpWindow->setStyleSheet(
        pStyle->GetPanelWidgetStyle() +
        QStringLiteral("QScrollBar:vertical  {background: transparent; width: 10px; }"
                       "QScrollBar::add-line:vertical { width: 0px;  height: 0px;}"
                       "QScrollBar::sub-line:vertical { width: 0px;  height: 0px;}"
                       "QScrollBar::handle:vertical {background: #afa19d; border-radius: 5px; min-height: 10px; }"));
    pHelpWindow->setWindowIcon(QApplication::windowIcon());
    pHelpWindow->setWindowTitle(tr("Fennic Help - ") + sTitle);
    pHelpWindow->setAttribute(Qt::WA_DeleteOnClose);
    pHelpWindow->setWidget(pContent);
    pHelpWindow->setWidgetResizable(true);

    const QSize content = pContent->sizeHint();
    pHelpWindow->move(pWindow->x() + pWindow->width() / 2 - content.width() / 2,
                      pWindow->y() + pWindow->height() / 2 - content.height() / 2);
    pHelpWindow->resize(506, std::min(content.height(), 600));
    pHelpWindow->show();
    m_mHelpWindows[sTitle] = pHelpWindow->winId();
}

}  // namespace fc
