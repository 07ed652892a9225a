/*
 * Splits blocking work between two threads that meet only in shared fields. The worker reports
 * through the setters: the numbers go into atomics, the text and its arguments behind one mutex. A
 * timer inside Run has Poll read them on the UI thread, so the widgets are touched there alone.
 * The running flag ends the wait, and the join after it makes the worker's result readable to the
 * caller.
 */
#include "qtui/QThreadedProgressMonitor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <exception>
#include <thread>

#include "sys/UIStyle.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

constexpr int kPollIntervalMs = 50;

// "%1", "%2", ... replaced by the arguments in order; placeholders without an
// argument stay as they are.
QString FillPlaceholders(const std::string& sText, const std::vector<std::string>& vArguments)
{
    QString sFilled = QString::fromStdString(sText);
    for (size_t i = 0; i < vArguments.size(); ++i) {
        // Argument 0 fills "%1", hence the i + 1: "Step %1 of %2" with {"3", "10"} becomes "Step 3
        // of 10".
        sFilled.replace(QStringLiteral("%") + QString::number(i + 1), QString::fromStdString(vArguments[i]));
    }
    return sFilled;
}

}  // namespace

QThreadedProgressMonitor::QThreadedProgressMonitor(bool bDeleteOnClose, bool bCancelButton, int nShowDelayMs,
                                                   QWidget* pParent)
    : QWidget(pParent, Qt::Dialog), m_bDeleteOnClose(bDeleteOnClose), m_nShowDelayMs(nShowDelayMs)
{
    setWindowTitle(QStringLiteral("Fennic"));
    setWindowModality(Qt::ApplicationModal);
    auto* pLayout = new QVBoxLayout(this);
    m_pLabel = new QLabel(this);
    m_pLabel->setMinimumWidth(300);
    m_pBar = new QProgressBar(this);
    m_pBar->setStyleSheet(UIStyle::GetInstance()->GetProgressBarStyle());
    m_pBar->setRange(0, 0);
    pLayout->addWidget(m_pLabel);
    pLayout->addWidget(m_pBar);
    if (bCancelButton) {
        auto* pCancel = new QPushButton(tr("Cancel"), this);
        connect(pCancel, &QPushButton::clicked, this, [this] { Cancel(); });
        pLayout->addWidget(pCancel);
    }
}

QThreadedProgressMonitor::~QThreadedProgressMonitor() = default;

std::any QThreadedProgressMonitor::Run()
{
    std::any result;
    QEventLoop loop;
    m_bRunning = true;
    // The worker touches no Qt object: it only sets the running flag, which
    // the UI thread's poll reads.
    std::thread worker([this, &result] {
        // An exception leaving a thread's function would end the process through std::terminate,
        // so both handlers stop it here and clear the result.
        try {
            result = ExecuteSlowFunction();
        } catch (const std::exception& e) {
            fcLog::Printf("[QThreadedProgressMonitor::Run] the operation failed: %s", e.what());
            result.reset();
        } catch (...) {
            fcLog::Printf("[QThreadedProgressMonitor::Run] the operation failed");
            result.reset();
        }
        // Cleared last, once the result is final, because the UI thread stops waiting as soon as
        // it reads false.
        m_bRunning = false;
    });

    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [this, &loop, &elapsed] {
        if (!m_bRunning) {
            loop.quit();
            return;
        }
        if (!isVisible() && elapsed.elapsed() >= m_nShowDelayMs) {
            show();
        }
        Poll();
    });
    poll.start(kPollIntervalMs);
    if (m_nShowDelayMs <= 0) {
        show();
        Poll();
    }
    // Work that has already ended needs no loop. If it ends just after this test, the next timer
    // tick sees the flag and quits the loop.
    if (m_bRunning) {
        loop.exec();
    }
    poll.stop();
    worker.join();
    hide();
    if (m_bDeleteOnClose) {
        deleteLater();
    }
    return result;
}

void QThreadedProgressMonitor::Poll()
{
    // Read once, so range and value use the same maximum even if the worker changes it meanwhile.
    // The range is set first because QProgressBar ignores a value outside its range. A value of
    // 120 with a maximum of 100 shows as 100.
    const unsigned nMaximum = m_nMaximum.load();
    // A bar without a maximum shows the busy indicator.
    m_pBar->setRange(0, static_cast<int>(std::min<unsigned>(nMaximum, INT_MAX)));
    m_pBar->setValue(static_cast<int>(std::min<unsigned>(std::min(m_nValue.load(), nMaximum), INT_MAX)));
    m_pLabel->setText(GetStatusText());
}

void QThreadedProgressMonitor::SetMaximum(unsigned nMaximum)
{
    m_nMaximum = nMaximum;
}

void QThreadedProgressMonitor::SetValue(unsigned nValue)
{
    m_nValue = nValue;
}

void QThreadedProgressMonitor::SetArguments(const std::vector<std::string>& vArguments)
{
    std::lock_guard<std::mutex> lock(m_TextMutex);
    m_vArguments = vArguments;
}

void QThreadedProgressMonitor::SetArguments(unsigned nFirst, unsigned nSecond)
{
    SetArguments(std::vector<std::string>{std::to_string(nFirst), std::to_string(nSecond)});
}

void QThreadedProgressMonitor::SetText(const std::string& sText)
{
    std::lock_guard<std::mutex> lock(m_TextMutex);
    m_sText = sText;
}

QString QThreadedProgressMonitor::GetStatusText() const
{
    // Held while both strings are read, as the worker may be replacing either of them.
    std::lock_guard<std::mutex> lock(m_TextMutex);
    return FillPlaceholders(m_sText, m_vArguments);
}

}  // namespace fc
