// The UI manager's tool-tip box over the 3D view and the layout of its
// panels when the view is resized.

#include "qtui/UIManager.h"

#include <QAbstractSlider>
#include <QGraphicsProxyWidget>
#include <QSize>
#include <QTimer>

#include "Core/ToolManager.h"
#include "qtui/gallery/QGalleryWidget.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/printpanel/QPRXPanelWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolStatusText.h"
#include "qtui/widgets/QToolTip.h"

namespace fc {

namespace {

const int kToolTipMilliseconds = 8000;

}  // namespace

// UpdateToolTipWidget stores a QToolTip in this member, which is what makes the unchecked cast
// valid. Without a box the result is null.
QToolTip* UIManager::GetToolTip() const
{
    return static_cast<QToolTip*>(m_pToolTip.data());
}

QTimer* UIManager::GetToolTipTimer() const
{
    return m_pToolTipTimer;
}

void UIManager::UpdateToolTipWidget(QString msg, bool bHasExtendedHelp, bool bSetFocus)
{
    MainWindow* pWindow = Window();
    if (!m_bUIEnabled || pWindow == nullptr || pWindow->GetGraphicsViewScene() == nullptr) {
        return;
    }
    // One box at a time: the new message replaces the old box and its timer.
    delete m_pToolTip.data();
    m_pToolTip = nullptr;
    delete m_pToolTipTimer.data();
    m_pToolTipTimer = nullptr;

    auto* pToolTip = new QToolTip(msg);
    m_pToolTip = pToolTip;
    // HideToolTipWidget compares its argument with this text, so a caller can hide the box only
    // while it still shows that caller's message.
    m_sToolTipText = msg;
    if (bHasExtendedHelp) {
        connect(pToolTip, &QToolTip::pressed, this, &UIManager::LaunchToolTipWindow);
    } else {
        pToolTip->HideHelpButton();
    }
    // The box joins the view before it is placed, because OnUpdateToolTipPosition moves the proxy
    // item when there is one and the widget itself otherwise.
    AddWidgetToView(pToolTip);
    if (pWindow->GetGraphicsView() != nullptr) {
        // This runs for each new message. The unique connection keeps the calls from piling up and
        // placing the box several times per resize. The direct call after it is needed because the
        // signal only comes with the next resize.
        connect(pWindow->GetGraphicsView(), &SinglePaneGraphicsView::onResized, this,
                &UIManager::OnUpdateToolTipPosition, Qt::UniqueConnection);
        OnUpdateToolTipPosition(pWindow->GetGraphicsView()->size());
    }
    m_pToolTipTimer = new QTimer(this);
    connect(m_pToolTipTimer, &QTimer::timeout, this, &UIManager::OnToolTipTimeOut);
    m_pToolTipTimer->start(kToolTipMilliseconds);
    pToolTip->show();
    if (bSetFocus) {
        pToolTip->setFocus();
    }
}

// Shows the active tool's short description, with the help button and the keyboard focus. The
// placeholder text compared below counts as no description, so no box appears for it.
void UIManager::UpdateToolTipWidget()
{
    MainWindow* pWindow = Window();
    if (!m_bUIEnabled || pWindow == nullptr || pWindow->GetToolStatusText() == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    if (pTools == nullptr || !pTools->HasActiveTool()) {
        return;
    }
    const QString sDescription = pWindow->GetToolStatusText()->GetShortDescription();
    if (sDescription != QLatin1String("Short Tool Description")) {
        UpdateToolTipWidget(sDescription, true, true);
    }
}

void UIManager::HideToolTipWidget(const QString& msg)
{
    if (m_pToolTip != nullptr && m_sToolTipText == msg) {
        m_pToolTip->hide();
    }
}

// The box is hidden, not deleted: it stays until the next message replaces it.
void UIManager::OnToolTipTimeOut()
{
    if (m_pToolTip != nullptr) {
        m_pToolTip->hide();
    }
}

void UIManager::OnUpdateToolTipPosition(const QSize& size)
{
    if (m_pToolTip == nullptr) {
        return;
    }
    // The box starts at 30% of the width and 90% of the height, fractions dropped: a view of 1000
    // by 800 puts it at (300, 720).
    const int nX = static_cast<int>(0.3 * size.width());
    const int nY = static_cast<int>(0.9 * size.height());
    // A widget embedded in a graphics scene is placed through its proxy, in the proxy's
    // coordinates. Without a proxy it moves within its parent.
    if (QGraphicsProxyWidget* pItem = m_pToolTip->graphicsProxyWidget()) {
        pItem->setPos(nX, nY);
    } else {
        m_pToolTip->move(nX, nY);
    }
}

void UIManager::OnUpdatePosition(const QSize& size)
{
    UpdateActionBarButtonSize(size);
    // The part library follows the view's height.
    if (m_ePanelMode == PanelMode::PartLibrary && Window() != nullptr && Window()->GetLibraryEnclosure() != nullptr) {
        ShowLibraryPanel(0);
    }
    // So does the stamp library, with the stamp tool's strip below it.
    if (m_ePanelMode == PanelMode::Stamp && ActiveTool() != nullptr) {
        CreateStampToolPanel();
    }
    if (m_pGalleryPanel != nullptr) {
        static_cast<QGalleryWidget*>(m_pGalleryPanel.data())->resizeForCanvas(size);
    }
    if (m_pPRXPanel != nullptr) {
        m_pPRXPanel->UpdatePosition(size);
    }
    OnUpdateCloseButtonPosition(size);
    if (m_pSliceOffsetSlider != nullptr) {
        // Centred across the view, with its top 40 pixels above the lower edge: a slider 200 wide
        // in a view of 1000 by 800 goes to (400, 760).
        const int nX = (size.width() - m_pSliceOffsetSlider->width()) / 2;
        const int nY = size.height() - 40;
        if (QGraphicsProxyWidget* pItem = m_pSliceOffsetSlider->graphicsProxyWidget()) {
            pItem->setPos(nX, nY);
        } else {
            m_pSliceOffsetSlider->move(nX, nY);
        }
    }
}

}  // namespace fc
