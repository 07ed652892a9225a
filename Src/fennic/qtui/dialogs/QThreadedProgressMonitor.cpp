/*
 * Runs the job on a worker thread behind a small window that appears only if the job lasts longer
 * than the show delay. Reports from the worker go into the shared state, and the poll timer
 * carries them to the label and the bar on the UI thread. Run may return while the window is still
 * fading, so closing and any deletion can come after the caller has its result. The wait cursor
 * and the render loop freeze are each paired with their release.
 */
#include "qtui/dialogs/QThreadedProgressMonitor.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "core/RenderLoopFreeze.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/dialogs/ProgressInputFilter.h"
#include "qtui/dialogs/ProgressMonitorThread.h"
#include "sys/UIStyle.h"

namespace fc {

namespace {

constexpr int kPollIntervalMs = 50;
constexpr int kFadeMs = 250;

// Atomic because worker threads read it too. Each user loads it once into a local, so the pointer
// tested is the pointer called.
std::atomic<QThreadedProgressMonitor::RunWatcher*> g_pRunWatcher{nullptr};

// A plain cast could turn a large count negative: 3000000000 becomes 2147483647 here instead.
int ClampToInt(unsigned n)
{
    return static_cast<int>(std::min<unsigned>(n, INT_MAX));
}

// Freezes the render loop for its lifetime (when asked to).
class RenderLoopFrozen
{
public:
    // A null pointer stands for both cases with nothing to release: no freeze was asked for, or no
    // freeze interface exists.
    explicit RenderLoopFrozen(bool bFreeze) : m_pFreeze(bFreeze ? GetRenderLoopFreeze() : nullptr)
    {
        if (m_pFreeze != nullptr) {
            m_pFreeze->RequestFreezeRenderLoop();
        }
    }
    ~RenderLoopFrozen()
    {
        if (m_pFreeze != nullptr) {
            m_pFreeze->UnfreezeRenderLoop();
        }
    }
    // A copy would unfreeze the render loop a second time.
    RenderLoopFrozen(const RenderLoopFrozen&) = delete;
    RenderLoopFrozen& operator=(const RenderLoopFrozen&) = delete;

private:
    IRenderLoopFreeze* m_pFreeze;
};

}  // namespace

QThreadedProgressMonitor::QThreadedProgressMonitor(bool bDeleteOnClose, bool bCancelButton, int nShowDelayMs,
                                                   QWidget* pParent)
    : QWidget(pParent), m_nShowDelayMs(std::max(nShowDelayMs, 0))
{
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint;
    // Without a parent nothing keeps the window above the others, so it asks to stay on top.
    if (pParent == nullptr) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Not modal: a modal window would have Qt drop the key events of the window
    // that keeps the keyboard focus, Escape among them, before the run's input
    // filter (which blocks everything else anyway) could turn it into Cancel.
    setWindowModality(Qt::NonModal);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pLabel = new QLabel(tr("computing..."), this);
    pLayout->addWidget(m_pLabel);
    m_pBar = new QProgressBar(this);
    m_pBar->setMinimumWidth(400);
    m_pBar->setStyleSheet(UIStyle::GetInstance()->GetProgressBarStyle());
    // The empty range shows a busy indicator until the job reports a count.
    m_pBar->setRange(0, 0);
    pLayout->addWidget(m_pBar);
    if (bCancelButton) {
        m_pCancelButton = new QPushButton(tr("Cancel"), this);
        m_pCancelButton->setMaximumWidth(100);
        connect(m_pCancelButton, &QPushButton::clicked, this, &QThreadedProgressMonitor::onCancelClicked);
        pLayout->addWidget(m_pCancelButton);
    }
    if (bDeleteOnClose) {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    setWindowTitle(tr("Fennic: Please Wait..."));
    setWindowIcon(QApplication::windowIcon());
    if (m_nShowDelayMs == 0) {
        ShowCentred();
    }
}

QThreadedProgressMonitor::~QThreadedProgressMonitor()
{
    RestoreCursor();
}

void QThreadedProgressMonitor::SetRunWatcher(RunWatcher* pWatcher)
{
    g_pRunWatcher.store(pWatcher);
}

std::any QThreadedProgressMonitor::Run()
{
    // m_bDone is used on the UI thread only, while m_bRunning is atomic because the worker's
    // reports read it.
    m_bDone = false;
    m_bRunning = true;
    std::any result;
    {
        // The order of these locals matters: they are destroyed in reverse, so the thread object
        // goes before input is let through again and the render loop resumes.
        RenderLoopFrozen frozen(m_bFreezeRenderLoop);
        ProgressInputFilter filter(this, this, m_pCancelButton);
        ProgressMonitorThread thread(this);
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, &QThreadedProgressMonitor::updateProgress);
        poll.start(kPollIntervalMs);
        // A window shown by the constructor gets its cursor here, as no show timer will run for
        // it.
        if (isVisible()) {
            SetWaitCursor();
        } else {
            QTimer::singleShot(m_nShowDelayMs, this, &QThreadedProgressMonitor::onShowTimer);
        }
        if (RunWatcher* pWatcher = g_pRunWatcher.load()) {
            pWatcher->RunStarted(*this);
        }
        thread.RunProcessingEvents();
        m_bDone = true;
        poll.stop();
        result = thread.TakeResult("QThreadedProgressMonitor::Run");
    }
    m_bRunning = false;
    if (RunWatcher* pWatcher = g_pRunWatcher.load()) {
        pWatcher->RunEnded(*this);
    }
    if (isVisible()) {
        // No last poll: the window keeps the state it last showed while it fades.
        auto* pFade = new QPropertyAnimation(this, "windowOpacity", this);
        pFade->setDuration(kFadeMs);
        pFade->setStartValue(1.0);
        pFade->setEndValue(0.0);
        connect(pFade, &QPropertyAnimation::finished, this, &QThreadedProgressMonitor::onFadeFinished);
        // The animation deletes itself once stopped. The window stays alive until onFadeFinished
        // closes it, about 250 ms after Run has returned.
        pFade->start(QAbstractAnimation::DeleteWhenStopped);
        RestoreCursor();
    } else if (testAttribute(Qt::WA_DeleteOnClose)) {
        // Never shown: nothing fades, so close (and so delete) it here rather
        // than leave it hidden until its parent goes.
        close();
    }
    return result;
}

void QThreadedProgressMonitor::updateProgress()
{
    const unsigned nCount = m_State.GetStepCount();
    m_pBar->setMinimum(0);
    m_pBar->setMaximum(ClampToInt(nCount));
    m_pBar->setValue(ClampToInt(m_State.GetCurrentStep()));
    // Clears the text on the bar itself; the status goes into the label instead.
    m_pBar->setFormat(QString());
    const QString sText = m_State.GetFormattedText();
    if (!sText.isEmpty()) {
        m_pLabel->setText(sText);
    }
}

void QThreadedProgressMonitor::onFadeFinished()
{
    close();
}

void QThreadedProgressMonitor::onShowTimer()
{
    // The single-shot timer is not cancelled when the job ends. With a delay of 500 ms and a job
    // of 200 ms it still fires later, and this test keeps the window hidden.
    if (m_bDone) {
        return;
    }
    ShowCentred();
    SetWaitCursor();
    if (RunWatcher* pWatcher = g_pRunWatcher.load()) {
        pWatcher->WindowShown(*this);
    }
}

void QThreadedProgressMonitor::onCancelClicked()
{
    // Cancelling stops nothing by force: Run goes on waiting until Compute returns, so the job has
    // to ask IsCancelled.
    Cancel();
}

void QThreadedProgressMonitor::ShowCentred()
{
    // Shown before it is moved, so that rect() has the laid-out size. For a 408 x 60 window and a
    // main window centred at (960, 540), the corner goes to (757, 511).
    show();
    if (MainWindow* pMain = MainWindow::PeekInstance()) {
        const QPoint centre = pMain->mapToGlobal(pMain->rect().center());
        move(centre - rect().center());
    }
}

void QThreadedProgressMonitor::SetWaitCursor()
{
    // Qt keeps override cursors on a stack. The flag makes sure that this window pushes one at
    // most and that RestoreCursor, also called by the destructor, pops only its own.
    if (!m_bWaitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_bWaitCursor = true;
    }
}

void QThreadedProgressMonitor::RestoreCursor()
{
    if (m_bWaitCursor) {
        QApplication::restoreOverrideCursor();
        m_bWaitCursor = false;
    }
}

void QThreadedProgressMonitor::ReportToWatcher(bool bTextChanged) const
{
    RunWatcher* pWatcher = g_pRunWatcher.load(std::memory_order_relaxed);
    // Reports made on the window's own thread are left out: a watcher that held the caller there
    // would block the event processing that the run depends on.
    if (pWatcher == nullptr || !m_bRunning.load() || QThread::currentThread() == thread()) {
        return;
    }
    pWatcher->WorkerReport(const_cast<QThreadedProgressMonitor&>(*this), bTextChanged);
}

void QThreadedProgressMonitor::SetStepCount(unsigned nCount)
{
    m_State.SetStepCount(nCount);
    ReportToWatcher(false);
}

void QThreadedProgressMonitor::SetCurrentStep(unsigned nStep)
{
    m_State.SetCurrentStep(nStep);
    ReportToWatcher(false);
}

void QThreadedProgressMonitor::SetTextArgs(const std::vector<std::string>& vArguments)
{
    m_State.SetTextArgs(vArguments);
    ReportToWatcher(false);
}

void QThreadedProgressMonitor::SetTextArgs(unsigned nFirst, unsigned nSecond)
{
    m_State.SetTextArgs(nFirst, nSecond);
    ReportToWatcher(false);
}

void QThreadedProgressMonitor::SetText(const std::string& sText)
{
    // Without a watcher the text is stored directly, which saves formatting it twice for the
    // comparison below.
    if (g_pRunWatcher.load(std::memory_order_relaxed) == nullptr) {
        m_State.SetText(sText);
        return;
    }
    const QString sBefore = m_State.GetFormattedText();
    m_State.SetText(sText);
    // Compares the formatted texts, so setting the same text again counts as no change.
    ReportToWatcher(m_State.GetFormattedText() != sBefore);
}

bool QThreadedProgressMonitor::IsCancelled() const
{
    // Reports before reading the flag, so a cancel made while the watcher holds the job here is
    // seen by this same call.
    ReportToWatcher(false);
    return xgm::ProgressMonitor::IsCancelled();
}

QString QThreadedProgressMonitor::GetStatusText() const
{
    return m_State.GetFormattedText();
}

}  // namespace fc
