/*
 * Runs the slow function on a worker thread while a timer on the UI thread copies the shared
 * progress state into a bar owned elsewhere. The reporting methods only write to that state and
 * touch no widget, which is why the worker may call them.
 */
#include "qtui/dialogs/QThreadedExternalProgressMonitor.h"

#include <QApplication>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "qtui/dialogs/ProgressInputFilter.h"
#include "qtui/dialogs/ProgressMonitorThread.h"

namespace fc {

namespace {

constexpr int kPollIntervalMs = 50;

}  // namespace

QThreadedExternalProgressMonitor::QThreadedExternalProgressMonitor(QProgressBar* pBar) : m_pBar(pBar) {}

QThreadedExternalProgressMonitor::~QThreadedExternalProgressMonitor() = default;

std::any QThreadedExternalProgressMonitor::Run()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BeforeRun();
    std::any result;
    {
        ProgressInputFilter filter(this, nullptr, nullptr);
        ProgressMonitorThread thread(this);
        // The timer outlives Run, so a second run first removes the one left by the previous run.
        delete m_pPollTimer;
        m_pPollTimer = new QTimer(this);
        // The slot is virtual, so a derived monitor's updateProgress is what the timer calls.
        connect(m_pPollTimer, &QTimer::timeout, this, &QThreadedExternalProgressMonitor::updateProgress);
        m_pPollTimer->start(kPollIntervalMs);
        thread.RunProcessingEvents();
        result = thread.TakeResult("QThreadedExternalProgressMonitor::Run");
    }
    QApplication::restoreOverrideCursor();
    return result;
}

void QThreadedExternalProgressMonitor::updateProgress()
{
    QProgressBar* pBar = GetBar();
    // The bar belongs to another widget and can be destroyed while events are processed; the
    // guarded pointer then reads as null.
    if (pBar == nullptr) {
        return;
    }
    const unsigned nCount = m_State.GetStepCount();
    const unsigned nStep = m_State.GetCurrentStep();
    pBar->setMinimum(0);
    // A count of 0 gives the range 0 to 0, which Qt draws as a busy indicator.
    pBar->setMaximum(static_cast<int>(std::min<unsigned>(nCount, INT_MAX)));
    pBar->setValue(static_cast<int>(std::min<unsigned>(nStep, INT_MAX)));
    const QString sText = m_State.GetFormattedText();
    if (!sText.isEmpty()) {
        pBar->setFormat(sText);
    }
    // A job that has not reported its count yet has not reached it either.
    if (nCount != 0 && nStep >= nCount && m_pPollTimer != nullptr) {
        m_pPollTimer->stop();
    }
}

void QThreadedExternalProgressMonitor::SetStepCount(unsigned nCount)
{
    m_State.SetStepCount(nCount);
}

void QThreadedExternalProgressMonitor::SetCurrentStep(unsigned nStep)
{
    m_State.SetCurrentStep(nStep);
}

void QThreadedExternalProgressMonitor::SetTextArgs(const std::vector<std::string>& vArguments)
{
    m_State.SetTextArgs(vArguments);
}

void QThreadedExternalProgressMonitor::SetTextArgs(unsigned nFirst, unsigned nSecond)
{
    m_State.SetTextArgs(nFirst, nSecond);
}

void QThreadedExternalProgressMonitor::SetText(const std::string& sText)
{
    m_State.SetText(sText);
}

}  // namespace fc
