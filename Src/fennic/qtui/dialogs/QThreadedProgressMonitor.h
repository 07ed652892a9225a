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

    /// The reported text with its placeholders filled (empty before any text).
    QString GetStatusText() const;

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
