/*
 * The base widget handles the leave event first; the signal then passes on the widget itself.
 */
#include "qtui/widgets/QWidgetCloseOnMouseExit.h"

namespace fc {

QWidgetCloseOnMouseExit::QWidgetCloseOnMouseExit(QWidget* pParent) : QWidget(pParent) {}

void QWidgetCloseOnMouseExit::leaveEvent(QEvent* pEvent)
{
    QWidget::leaveEvent(pEvent);
    emit onMouseLeftWindow(this);
}

}  // namespace fc
