#pragma once
// An external progress monitor whose bar creeps forward by itself: once the job
// has reported a step count, every 50 ms poll shows the current step and then
// moves it on by one, so the bar advances 20 units a second between the job's
// own reports, and a report sets it back or forward. A reported step at or
// beyond the count fills the bar and stops the poll (applied on the UI
// thread). Nothing happens while the count is 0 or the bar is hidden.

#include <atomic>

#include "qtui/dialogs/QThreadedExternalProgressMonitor.h"

namespace fc {

class QThreadedAutoIncrementExternalProgressMonitor : public QThreadedExternalProgressMonitor
{
    Q_OBJECT
public:
    explicit QThreadedAutoIncrementExternalProgressMonitor(QProgressBar* pBar);

    void SetCurrentStep(unsigned nStep) override;

public slots:
    void updateProgress() override;

protected:
    /// Clears the step count before the worker can report one.
    void BeforeRun() override;

private:
    std::atomic<bool> m_bFillRequested{false};
};

}  // namespace fc
