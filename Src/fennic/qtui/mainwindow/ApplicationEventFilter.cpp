/*
 * Tracks idleness with a tick count and a reported flag, which watched input clears and the timer
 * advances.
 */
#include "qtui/mainwindow/ApplicationEventFilter.h"

#include <QEvent>
#include <QTimer>

namespace fc {

ApplicationEventFilter::ApplicationEventFilter() : m_pIdleTimer(new QTimer(this))
{
    m_pIdleTimer->setInterval(1000);
    m_pIdleTimer->setSingleShot(false);
    connect(m_pIdleTimer, &QTimer::timeout, this, &ApplicationEventFilter::OnIdleIntervalTimeout);
    m_pIdleTimer->start();
}

ApplicationEventFilter::~ApplicationEventFilter() = default;

bool ApplicationEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::TabletMove:
        // Both are reset together: with the flag left set, no later idle period would be reported.
        m_bIdleReported = false;
        m_nIdleTicks = 0;
        break;
    default:
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void ApplicationEventFilter::OnIdleIntervalTimeout()
{
    // Input does not restart the timer, so the first tick comes up to a second later and OnIdle
    // follows about four to five seconds after the last input.
    ++m_nIdleTicks;
    if (m_nIdleTicks >= IdleTicks && !m_bIdleReported) {
        m_bIdleReported = true;
        emit OnIdle();
    }
}

}  // namespace fc
