#pragma once
// A progress window that runs a slow function on a worker thread. It is at
// once the window, the progress sink the work reports to (xgm::ProgressMonitor,
// safe to call from the worker) and the slow function itself: a derived class
// binds the work by implementing ExecuteSlowFunction.
//
// Run starts the worker, then runs a local event loop on the UI thread that
// polls the reported progress every 50 ms and shows the window (application
// modal) once the show delay has passed, so the user cannot start another
// command meanwhile. It returns the slow function's result when the worker has
// ended; an exception thrown by the work is logged and gives an empty result.
// No lock is held across the event loop.

#include <QWidget>

#include <any>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/ProgressMonitor.h"
#include "qtui/ISlowFunction.h"

class QLabel;
class QProgressBar;

namespace fc {

class QThreadedProgressMonitor : public QWidget, public xgm::ProgressMonitor, public ISlowFunction
{
    Q_OBJECT
public:
    /// With bDeleteOnClose the window deletes itself (later, from the event
    /// loop) once Run has returned; with bCancelButton it offers "Cancel",
    /// which marks the monitor cancelled. nShowDelayMs 0 shows it at once.
    QThreadedProgressMonitor(bool bDeleteOnClose, bool bCancelButton, int nShowDelayMs, QWidget* pParent);
    ~QThreadedProgressMonitor() override;

    /// Runs the slow function on a worker thread while the UI thread keeps
    /// processing events; returns its result. UI thread only; not re-entrant.
    std::any Run();

    /// True while Run's worker has not ended.
    bool IsRunning() const { return m_bRunning.load(); }

    // ---- xgm::ProgressMonitor (any thread) -----------------------------------------
    void SetMaximum(unsigned nMaximum) override;
    void SetValue(unsigned nValue) override;
    void SetArguments(const std::vector<std::string>& vArguments) override;
    void SetArguments(unsigned nFirst, unsigned nSecond) override;
    void SetText(const std::string& sText) override;

    /// The status text as the window shows it, placeholders filled.
    QString GetStatusText() const;

private:
    // Copies the reported state into the window; shows it when due.
    void Poll();

    QLabel* m_pLabel = nullptr;
    QProgressBar* m_pBar = nullptr;
    bool m_bDeleteOnClose = false;
    int m_nShowDelayMs = 0;
    std::atomic<bool> m_bRunning{false};
    std::atomic<unsigned> m_nMaximum{0};
    std::atomic<unsigned> m_nValue{0};
    mutable std::mutex m_TextMutex;
    std::string m_sText;
    std::vector<std::string> m_vArguments;
};

}  // namespace fc
