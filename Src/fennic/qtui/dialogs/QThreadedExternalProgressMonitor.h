#pragma once
// A progress monitor without a window of its own: it drives a progress bar that
// belongs to some other widget (a panel) while its slow function runs on a
// worker thread, with the wait cursor over the application. Run processes
// events and waits 50 ms in turns until the worker has finished; a 50 ms poll
// timer copies the reported progress into the bar (the formatted text becomes
// the bar's format) and stops once the current step reaches a step count
// the job has reported.
// User input is swallowed during the run. A job that throws gives an empty
// result and a log line.

#include <QObject>
#include <QPointer>
#include <QProgressBar>

#include <any>

#include "base/ProgressMonitor.h"
#include "qtui/dialogs/ISlowFunction.h"
#include "qtui/dialogs/ProgressState.h"

class QTimer;

namespace fc {

class QThreadedExternalProgressMonitor : public QObject, public xgm::ProgressMonitor, public ISlowFunction
{
    Q_OBJECT
public:
    /// pBar (not owned) may be null: the monitor then shows nothing.
    explicit QThreadedExternalProgressMonitor(QProgressBar* pBar);
    ~QThreadedExternalProgressMonitor() override;

    /// Runs Compute on a worker thread and returns its result (empty when it
    /// threw). UI thread only. The poll timer is left to stop by itself.
    std::any Run();

    /// The poll timer of the last run (a child of the monitor); null before.
    QTimer* GetPollTimer() const { return m_pPollTimer; }

    // ---- xgm::ProgressMonitor (any thread) -----------------------------------------
    void SetStepCount(unsigned nCount) override;
    void SetCurrentStep(unsigned nStep) override;
    void SetTextArgs(const std::vector<std::string>& vArguments) override;
    void SetTextArgs(unsigned nFirst, unsigned nSecond) override;
    void SetText(const std::string& sText) override;

public slots:
    virtual void updateProgress();

protected:
    /// Called by Run before the worker starts.
    virtual void BeforeRun() {}

    QProgressBar* GetBar() const { return m_pBar.data(); }
    ProgressState& State() { return m_State; }

private:
    QPointer<QProgressBar> m_pBar;
    QTimer* m_pPollTimer = nullptr;
    ProgressState m_State;
};

}  // namespace fc
