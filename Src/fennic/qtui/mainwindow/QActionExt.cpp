/*
 * Filters shortcut events by the main window's active context before QAction sees them.
 */
#include "qtui/mainwindow/QActionExt.h"

#include <QEvent>

#include "qtui/mainwindow/MainWindow.h"

namespace fc {

QActionExt::QActionExt(const QString& sText, MainWindow* pMainWindow)
    : QAction(sText, pMainWindow), m_pMainWindow(pMainWindow)
{
}

QActionExt::~QActionExt() = default;

bool QActionExt::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Shortcut && m_pMainWindow != nullptr &&
        m_pMainWindow->GetActiveContextName() == QLatin1String("PRX")) {
        // True marks the event as handled; QAction::event, which would trigger the action, is
        // never reached.
        return true;
    }
    return QAction::event(pEvent);
}

}  // namespace fc
