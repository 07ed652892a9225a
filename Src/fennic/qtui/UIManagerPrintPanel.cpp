// The print context's panel: the side panel over the view's left edge and
// its close button at the view's top right.

#include "qtui/UIManager.h"

#include <QGraphicsProxyWidget>
#include <QKeyEvent>
#include <QPushButton>

#include "qtui/mainwindow/MainWindow.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace fc {

// Clears whatever panel was there, then creates the print panel around the window's print actions
// and a separate close button, and puts both into the view as panel widgets. A click on the button
// goes to the panel's own handler. The button's place depends on the width of the view, so it is
// worked out once at creation and again at each call of OnUpdateCloseButtonPosition.
QPRXPanelWidget* UIManager::GetPrintPanel() const { return m_pPRXPanel; }

void UIManager::CreatePrintPreviewPanel()
{
    ClearPanel();
    MainWindow* pWindow = Window();
    prx::PRXActionHandler* pActions = pWindow != nullptr ? pWindow->GetPrintActions() : nullptr;
    // A missing window ends here too, so pWindow needs no further test below.
    if (pActions == nullptr) {
        return;
    }
    auto* pPanel = new QPRXPanelWidget(pActions, nullptr);
    m_pPRXPanel = pPanel;
    // A print tool started afresh gets a panel of its own.
    m_pSectionTool = ActiveTool();
    m_pCloseButton = new QPushButton;
    m_pCloseButton->setObjectName(QStringLiteral("PrintCloseButton"));
    m_pCloseButton->setFixedSize(40, 40);
    m_pCloseButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: transparent; border-image:url(:/prx_cancel_normal_2x.png); } "
                       "QPushButton:hover { border-image:url(:/prx_cancel_active_2x.png); }"));
    connect(m_pCloseButton.data(), &QPushButton::clicked, pPanel, &QPRXPanelWidget::onBackToFennic);
    AddWidgetToView(pPanel);
    AddWidgetToView(m_pCloseButton);
    m_lPanelWidgets.append(pPanel);
    m_lPanelWidgets.append(m_pCloseButton.data());
    PlaceInView(pPanel, 0, 0);
    const QSize viewSize = pWindow->GetGraphicsView() != nullptr ? pWindow->GetGraphicsView()->size() : QSize();
    OnUpdateCloseButtonPosition(viewSize);
    pPanel->updatePanel();
    pPanel->show();
    m_pCloseButton->show();
}

void UIManager::OnUpdateCloseButtonPosition(const QSize& size)
{
    if (m_pCloseButton != nullptr) {
        // Keeps 10 pixels to the right and top edges: in a view 800 wide the 40-pixel button
        // starts at 750.
        PlaceInView(m_pCloseButton, size.width() - m_pCloseButton->width() - 10, 10);
    }
}

}  // namespace fc
