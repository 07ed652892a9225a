/*
 * Lets one press, drag and release pick an entry from a pop-up list. Qt keeps sending mouse events
 * to the widget that was pressed, so the release arrives here even when the pointer is over a
 * listed button, and it is turned into a click on that button. Pointer entry and exit are reported
 * after the default handling.
 */
#include "qtui/widgets/QToolPaneMenuButton.h"

#include <QHBoxLayout>

#include <QMouseEvent>

namespace fc {

QToolPaneMenuButton::QToolPaneMenuButton(const QString& sText, QWidget* pParent) : QPushButton(sText, pParent) {}

void QToolPaneMenuButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (!rect().contains(pEvent->pos())) {
        // Global coordinates are the common ground, as a listed button may have another parent or
        // window.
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

void QToolPaneMenuButton::AddMenuArrow()
{
    auto* pInside = new QHBoxLayout(this);
    pInside->setContentsMargins(0, 0, 7, 0);
    // Adopted by this button through the layout. A plain QWidget ignores mouse events, so a press
    // on the arrow still reaches the button.
    auto* pArrow = new QWidget;
    pArrow->setFixedSize(16, 16);
    pArrow->setStyleSheet(QStringLiteral("QWidget{ image: url(:/menu_arrow.png); background-color:none; }"));
    pInside->addWidget(pArrow, 0, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace fc
