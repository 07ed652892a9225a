/*
 * Drives the borrowed bar from a poll that advances the stored step itself, while the worker's
 * reports correct it. The worker's side only writes the shared state and raises an atomic flag;
 * the widget and the timer are touched in updateProgress alone.
 */
#include "qtui/dialogs/QThreadedAutoIncrementExternalProgressMonitor.h"

#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace fc {

namespace {

int ClampToInt(unsigned n)
{
    return static_cast<int>(std::min<unsigned>(n, INT_MAX));
}

}  // namespace

QThreadedAutoIncrementExternalProgressMonitor::QThreadedAutoIncrementExternalProgressMonitor(QProgressBar* pBar)
    : QThreadedExternalProgressMonitor(pBar)
{
}

void QThreadedAutoIncrementExternalProgressMonitor::BeforeRun()
{
    // A count left from an earlier run would let the bar creep before the new job has reported
    // anything.
    State().SetStepCount(0);
    m_bFillRequested = false;
}

void QThreadedAutoIncrementExternalProgressMonitor::SetCurrentStep(unsigned nStep)
{
    // The worker only stores; the bar is filled by the UI thread's next poll.
    State().SetCurrentStep(nStep);
    const unsigned nCount = State().GetStepCount();
    // With a count of 10, a reported step of 10 or 12 asks for the fill. A step reported before
    // any count does not.
    if (nCount != 0 && nStep >= nCount) {
        m_bFillRequested = true;
    }
}

void QThreadedAutoIncrementExternalProgressMonitor::updateProgress()
{
    QProgressBar* pBar = GetBar();
    if (m_bFillRequested.exchange(false)) {
        const int nCount = ClampToInt(State().GetStepCount());
        if (pBar != nullptr) {
            pBar->setRange(0, nCount);
            pBar->setValue(nCount);
        }
        if (GetPollTimer() != nullptr) {
            GetPollTimer()->stop();
        }
        return;
    }
    const unsigned nCount = State().GetStepCount();
    if (nCount == 0 || pBar == nullptr || !pBar->isVisible()) {
        return;
    }
    const unsigned nStep = State().GetCurrentStep();
    pBar->setMinimum(0);
    pBar->setMaximum(ClampToInt(nCount));
    pBar->setValue(ClampToInt(nStep));
    // The creep does not go through SetCurrentStep, so it never requests the fill: only a step
    // reported by the job can stop the poll.
    State().AdvanceFrom(nStep);
    const QString sText = State().GetFormattedText();
    if (!sText.isEmpty()) {
        pBar->setFormat(sText);
    }
}

}  // namespace fc
