#include "qtui/widgets/QToolPaneMenuButton.h"

#include <QMouseEvent>

namespace fc {

QToolPaneMenuButton::QToolPaneMenuButton(const QString& sText, QWidget* pParent) : QPushButton(sText, pParent) {}

void QToolPaneMenuButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (!rect().contains(pEvent->pos())) {
        const QPoint global = mapToGlobal(pEvent->pos());
        for (QPushButton* pButton : m_vMenuButtons) {
            if (pButton != nullptr && pButton->rect().contains(pButton->mapFromGlobal(global))) {
                // The pane button lets go of its own press without a click.
                setDown(false);
                pButton->click();
                pEvent->accept();
                return;
            }
        }
    }
    QPushButton::mouseReleaseEvent(pEvent);
}

void QToolPaneMenuButton::focusInEvent(QFocusEvent* pEvent) { QPushButton::focusInEvent(pEvent); }

void QToolPaneMenuButton::focusOutEvent(QFocusEvent* pEvent) { QPushButton::focusOutEvent(pEvent); }

void QToolPaneMenuButton::enterEvent(QEvent* pEvent)
{
    QPushButton::enterEvent(pEvent);
    emit onEnter();
}

void QToolPaneMenuButton::leaveEvent(QEvent* pEvent)
{
    QPushButton::leaveEvent(pEvent);
    emit onLeave();
}

}  // namespace fc
