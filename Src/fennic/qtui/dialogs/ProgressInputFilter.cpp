/*
 * Filters the application's events by kind, in a fixed order: mouse input passes only towards the
 * monitor, Escape cancels the job if there is a Cancel button, and other user input is dropped
 * wherever it was going. Paint, timer and similar events pass, so the monitor can still redraw.
 * The pointers are held without ownership, and the monitor and its window must stay valid while
 * the filter exists.
 */
#include "qtui/dialogs/ProgressInputFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>
#include <QWindow>

#include "base/ProgressMonitor.h"

namespace fc {

namespace {

bool IsMouseInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::Enter:
    case QEvent::Leave:
        return true;
    default:
        return false;
    }
}

bool IsOtherUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Escape as a key press, or as the shortcut check that comes first (a window
// with an Escape shortcut never sees the key press itself).
bool IsEscape(QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        return static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape;
    case QEvent::Shortcut:
        return static_cast<QShortcutEvent*>(pEvent)->key() == QKeySequence(Qt::Key_Escape);
    default:
        return false;
    }
}

}  // namespace

ProgressInputFilter::ProgressInputFilter(xgm::ProgressMonitor* pMonitor, QWidget* pWindow, QWidget* pCancelButton)
    : m_pMonitor(pMonitor), m_pWindow(pWindow), m_pCancelButton(pCancelButton)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ProgressInputFilter::~ProgressInputFilter()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

// Walks up the parents, so a child widget of the window or of the button counts as well. A null
// window or button matches nothing.
bool ProgressInputFilter::IsMonitorTarget(QObject* pWatched) const
{
    // Mouse events reach a window's QWindow first, then its widgets.
    if (m_pWindow != nullptr && pWatched == static_cast<QObject*>(m_pWindow->windowHandle())) {
        return true;
    }
    for (QObject* p = pWatched; p != nullptr; p = p->parent()) {
        if (p == m_pCancelButton || (m_pWindow != nullptr && p == m_pWindow)) {
            return true;
        }
    }
    return false;
}

bool ProgressInputFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    const QEvent::Type type = pEvent->type();
    if (IsMouseInput(type)) {
        return !IsMonitorTarget(pWatched);
    }
    // Has to come before the general key test, which would swallow Escape without cancelling. One
    // keystroke can arrive as ShortcutOverride and again as KeyPress, so Cancel may be called more
    // than once.
    if (m_pCancelButton != nullptr && IsEscape(pEvent)) {
        m_pMonitor->Cancel();
        return true;
    }
    if (IsOtherUserInput(type)) {
        return true;
    }
    // The window manager's close button on another window would end the
    // application (or a panel) under the running job.
    if (type == QEvent::Close && pEvent->spontaneous() && !IsMonitorTarget(pWatched)) {
        return true;
    }
    // A close made by the program itself is not spontaneous and passes here.
    return false;
}

}  // namespace fc
