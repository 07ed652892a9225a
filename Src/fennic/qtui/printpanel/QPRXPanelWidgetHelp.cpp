// The panel's help flyouts: each section's help button is named after its
// help key; its flyout is built on first use, kept for the panel's life, and
// placed beside the button inside the 3D view.

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QGraphicsProxyWidget>
#include <QPushButton>

#include "qtui/mainwindow/MainWindow.h"
#include "qtui/printpanel/PRXHelpFlyouts.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "sys/Config.h"

namespace fc {

void QPRXPanelWidget::AddToView(QWidget* pWidget)
{
    MainWindow* pWindow = MainWindow::GetInstance();
    if (pWindow != nullptr && pWindow->GetGraphicsViewScene() != nullptr) {
        QGraphicsProxyWidget* pItem = pWindow->GetGraphicsViewScene()->addWidget(pWidget);
        pItem->setZValue(1.0);  // over the panel
    }
}

QPoint QPRXPanelWidget::ViewPosition(QWidget* pWidget)
{
    // The panel lies in the view's scene, whose coordinates are the view's
    // pixels.
    QWidget* pTop = pWidget->window();
    if (QGraphicsProxyWidget* pProxy = pTop->graphicsProxyWidget()) {
        return pProxy->mapToScene(QPointF(pWidget->mapTo(pTop, QPoint(0, 0)))).toPoint();
    }
    MainWindow* pWindow = MainWindow::GetInstance();
    if (pWindow != nullptr && pWindow->GetGraphicsView() != nullptr) {
        return pWindow->GetGraphicsView()->viewport()->mapFromGlobal(pWidget->mapToGlobal(QPoint(0, 0)));
    }
    return pWidget->mapToGlobal(QPoint(0, 0));
}

void QPRXPanelWidget::WireHelpButtons(QWidget* pSection)
{
    for (QPushButton* pButton : pSection->findChildren<QPushButton*>()) {
        if (pButton->objectName().startsWith(QLatin1String("help_"))) {
            pButton->setEnabled(true);
            connect(pButton, &QPushButton::clicked, this, &QPRXPanelWidget::showHelpFlyout, Qt::UniqueConnection);
        }
    }
}

QFlyoutWidget* QPRXPanelWidget::buildHelpFlyout(const QString& sKey)
{
    QFlyoutWidget* pFlyout = prx::BuildHelpFlyout(sKey, Config::GetInstance()->GetLocale());
    pFlyout->setObjectName(sKey + QStringLiteral("_flyout"));
    m_mapHelpFlyouts.insert(sKey, pFlyout);
    AddToView(pFlyout);
    return pFlyout;
}

void QPRXPanelWidget::showHelpFlyout()
{
    auto* pButton = qobject_cast<QWidget*>(sender());
    if (pButton == nullptr) {
        return;
    }
    const QString sKey = pButton->objectName();
    QFlyoutWidget* pFlyout = m_mapHelpFlyouts.value(sKey, nullptr);
    if (pFlyout == nullptr) {
        pFlyout = buildHelpFlyout(sKey);
    }
    QPoint corner = ViewPosition(pButton);
    if (pButton == m_pServicesHelpButton && corner.x() == 0) {
        corner = QPoint(210, 110);  // clicked by code before the page was laid out
    }
    const prx::HelpFlyoutPlacement placement =
        prx::PlaceHelpFlyout(corner, pFlyout->height(), ViewSize().height());
    pFlyout->move(placement.position);
    prx::SetHelpFlyoutArrow(*pFlyout, placement.nArrowOffset);
    pFlyout->show();
    pFlyout->raise();
    pFlyout->setFocus(Qt::PopupFocusReason);
}

}  // namespace fc
