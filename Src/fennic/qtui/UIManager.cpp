#include "qtui/UIManager.h"

#include <QAbstractButton>
#include <QGraphicsProxyWidget>
#include <QSize>
#include <QWidget>

#include "qtui/MainWindow.h"
#include "sys/AnalyticsSignals.h"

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
}

void UIManager::EnableActionBar()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->BuildFullMenuBar();
    }
    m_bActionBarEnabled = true;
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

void UIManager::UpdateToolPanel() {}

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

void UIManager::OnCancelViaEscape()
{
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

}  // namespace fc
