#pragma once
// A progress window that runs a slow function on a worker thread. It is at
// once the window, the progress sink the work reports to (xgm::ProgressMonitor,
// safe to call from the worker) and the slow function itself: a derived class
// binds the work by implementing Compute.
//
// Run freezes the 3D view's render loop, starts the worker and, until it has
// finished, processes events and waits 50 ms in turns; a 50 ms timer copies
// the reported progress into the window. The window (titled "Fennic: Please
// Wait...", no title bar) shows once the show delay has passed, with the wait
// cursor; a job that ends sooner never shows it. When the job ends, a shown
// window fades out over 250 ms and then closes. During the run all user input
// is swallowed except the Cancel button, and Escape means Cancel. A job that
// throws gives an empty result and a log line. No lock is held across the run.
//
// One run watcher may be set for the whole program (the window tests set one
// to follow runs by what the monitor reports, rather than by timers racing
// the job); the program itself sets none.

#include <QWidget>

#include <any>
#include <atomic>
#include <string>
#include <vector>

#include "base/ProgressMonitor.h"
#include "qtui/dialogs/ISlowFunction.h"
#include "qtui/dialogs/ProgressState.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace fc {

class QThreadedProgressMonitor : public QWidget, public xgm::ProgressMonitor, public ISlowFunction
{
    Q_OBJECT
public:
    /// With bDeleteOnClose the window is deleted when it closes: after its
    /// fade, or when Run ends without it having shown. With bCancelButton it
    /// offers "Cancel", which marks the monitor cancelled. nShowDelayMs 0 shows
    /// the window at once, centred on the main window.
    QThreadedProgressMonitor(bool bDeleteOnClose, bool bCancelButton, int nShowDelayMs, QWidget* pParent);
    ~QThreadedProgressMonitor() override;

    /// Told of every run of every progress window. RunStarted, WindowShown
    /// (each time the window shows) and RunEnded come on the UI thread, in
    /// that order; RunStarted comes with IsRunning true, before the worker
    /// starts, RunEnded once the worker has ended. WorkerReport comes on the
    /// job's own threads whenever a running job reports progress or asks
    /// whether it was cancelled (bTextChanged: the report changed the status
    /// text); the watcher may hold the job there, as the UI thread keeps
    /// processing events while it waits for the job.
    class RunWatcher
    {
    public:
        virtual ~RunWatcher() = default;
        virtual void RunStarted(QThreadedProgressMonitor& monitor) = 0;
        virtual void WindowShown(QThreadedProgressMonitor& monitor) = 0;
        virtual void RunEnded(QThreadedProgressMonitor& monitor) = 0;
        virtual void WorkerReport(QThreadedProgressMonitor& monitor, bool bTextChanged) = 0;
    };
    /// Sets the program's run watcher (null: none); it must outlive every run.
    static void SetRunWatcher(RunWatcher* pWatcher);

    /// Whether the window offers Cancel.
    bool HasCancelButton() const { return m_pCancelButton != nullptr; }

    /// Runs Compute on a worker thread while the UI thread keeps processing
    /// events; returns its result (empty when it threw). UI thread only; once.
    std::any Run();

    /// True while Run's worker has not ended.
    bool IsRunning() const { return m_bRunning.load(); }

    // ---- xgm::ProgressMonitor (any thread) -----------------------------------------
    void SetStepCount(unsigned nCount) override;
    void SetCurrentStep(unsigned nStep) override;
    void SetTextArgs(const std::vector<std::string>& vArguments) override;
    void SetTextArgs(unsigned nFirst, unsigned nSecond) override;
    void SetText(const std::string& sText) override;
    bool IsCancelled() const override;

    /// The reported text with its placeholders filled (empty before any text).
    QString GetStatusText() const;
    /// The step count and the step the job reported last (any thread; 0
    /// before it reported them).
    unsigned GetReportedStepCount() const { return m_State.GetStepCount(); }
    unsigned GetReportedStep() const { return m_State.GetCurrentStep(); }

public slots:
    /// Copies the reported progress into the window (every 50 ms of a run).
    virtual void updateProgress();

private slots:
    void onFadeFinished();
    void onShowTimer();
    void onCancelClicked();

private:
    void ShowCentred();
    void SetWaitCursor();
    void RestoreCursor();
    /// Tells the run watcher of a report made off the UI thread.
    void ReportToWatcher(bool bTextChanged) const;

    QLabel* m_pLabel = nullptr;
    QProgressBar* m_pBar = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    int m_nShowDelayMs = 0;
    bool m_bDone = false;
    bool m_bFreezeRenderLoop = true;
    bool m_bWaitCursor = false;
    std::atomic<bool> m_bRunning{false};
    ProgressState m_State;
};

}  // namespace fc
