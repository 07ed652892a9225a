#pragma once
// Keeps the user's hands off the application while a job runs on a worker
// thread over scene data: installed on the application for the run, it
// swallows every user input event (mouse, wheel, keys and the shortcuts they
// would trigger, tablet, touch, context menus, the window manager's close)
// except what goes to the monitor's Cancel button or its window. Escape
// cancels the job when the monitor has a Cancel button.

#include <QObject>

class QWidget;

namespace xgm {
class ProgressMonitor;
}

namespace fc {

class ProgressInputFilter : public QObject
{
public:
    /// pMonitor is cancelled by Escape when pCancelButton is not null; pWindow
    /// (may be null) and pCancelButton receive their mouse input. Installs
    /// itself on the application; the destructor removes it.
    ProgressInputFilter(xgm::ProgressMonitor* pMonitor, QWidget* pWindow, QWidget* pCancelButton);
    ~ProgressInputFilter() override;

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    bool IsMonitorTarget(QObject* pWatched) const;

    xgm::ProgressMonitor* m_pMonitor;
    QWidget* m_pWindow;
    QWidget* m_pCancelButton;
};

}  // namespace fc
