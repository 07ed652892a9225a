#pragma once
// A progress display for headless tool tests whose user presses Cancel right
// after a job's first (or a given) report: progress jobs run at once on the
// calling thread with a fresh monitor each, and the display keeps what they did.

#include <functional>
#include <string>
#include <vector>

#include "Core/ToolManager.h"
#include "base/ProgressMonitor.h"

namespace fc {
namespace test {

/// A monitor whose user presses Cancel right after the job's given report
/// (1 for the first; 0 never), counting the reports.
class CancelAtReport : public xgm::ProgressMonitor
{
public:
    explicit CancelAtReport(int nCancelAt) : m_nCancelAt(nCancelAt) {}
    void SetStepCount(unsigned) override { Report(); }
    void SetCurrentStep(unsigned) override { Report(); }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override { Report(); }
    int nReports = 0;

private:
    void Report()
    {
        if (++nReports == m_nCancelAt) {
            Cancel();
        }
    }
    int m_nCancelAt;
};

/// A monitor whose user presses Cancel right after the job's first report.
class CancelOnFirstReport : public CancelAtReport
{
public:
    CancelOnFirstReport() : CancelAtReport(1) {}
};

/// Runs progress jobs at once with a fresh monitor each, cancelled at the
/// given report (the first unless told otherwise; 0 never), and keeps what
/// they answered; plain guarded functions run as they are.
class CancellingDisplay : public ToolManager::IProgressTrackingExecutor
{
public:
    explicit CancellingDisplay(int nCancelAt = 1) : m_nCancelAt(nCancelAt) {}
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bFlag) override
    {
        ++nJobs;
        bCancellable = bCancellable && bFlag;
        CancelAtReport monitor(m_nCancelAt);
        const bool bAnswer = job(&monitor);
        nReports += monitor.nReports;
        bAnswers = bAnswers || bAnswer;
        return bAnswer;
    }
    int nJobs = 0;
    int nReports = 0;
    bool bAnswers = false;
    bool bCancellable = true;

private:
    int m_nCancelAt;
};

}  // namespace test
}  // namespace fc
