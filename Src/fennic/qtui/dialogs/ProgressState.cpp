/*
 * Steps are handed between threads through atomics, the text and its arguments through one mutex.
 * Reading the text copies both under the lock and then formats the copies.
 */
#include "qtui/dialogs/ProgressState.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

#include "base/DebugAssert.h"

namespace fc {

QString FormatProgressText(const std::string& sText, const std::vector<std::string>& vArgs)
{
    // Translation comes first, so the placeholders counted are those of the translated text: "%1
    // of %2" with 3 and 10 counts two and gives "3 of 10".
    QString sFormatted = QCoreApplication::translate("QObject", sText.c_str());
    static const QRegularExpression s_Placeholder(QStringLiteral("%\\d+"));
    size_t numArgs = 0;
    for (auto it = s_Placeholder.globalMatch(sFormatted); it.hasNext(); it.next()) {
        ++numArgs;
    }
    lgASSERT(vArgs.size() >= numArgs);
    const size_t nUsed = std::min(numArgs, vArgs.size());
    // A placeholder that occurs twice is filled by one argument; stop once
    // none is left rather than let QString::arg complain.
    for (size_t i = 0; i < nUsed && sFormatted.contains(s_Placeholder); ++i) {
        sFormatted = sFormatted.arg(QString::fromStdString(vArgs[i]), 0, QLatin1Char(' '));
    }
    return sFormatted;
}

void ProgressState::AdvanceFrom(unsigned nSeen)
{
    // The step moves only if it still equals nSeen: seen 4 and still 4 becomes 5, but a 7 stored
    // meanwhile stays 7.
    m_nCurrentStep.compare_exchange_strong(nSeen, nSeen + 1);
}

void ProgressState::SetText(const std::string& sText)
{
    std::lock_guard<std::mutex> lock(m_TextMutex);
    m_sText = sText;
}

void ProgressState::SetTextArgs(const std::vector<std::string>& vArguments)
{
    std::lock_guard<std::mutex> lock(m_TextMutex);
    m_vArguments = vArguments;
}

void ProgressState::SetTextArgs(unsigned nFirst, unsigned nSecond)
{
    // The lock is left to the vector overload; std::mutex is not recursive, so taking it here too
    // would deadlock.
    SetTextArgs(std::vector<std::string>{std::to_string(nFirst), std::to_string(nSecond)});
}

QString ProgressState::GetFormattedText() const
{
    std::string sText;
    std::vector<std::string> vArguments;
    {
        std::lock_guard<std::mutex> lock(m_TextMutex);
        if (m_sText.empty()) {
            return QString();
        }
        sText = m_sText;
        vArguments = m_vArguments;
    }
    // Formatting works on the copies with the mutex released, so a writer never waits for the
    // translation.
    return FormatProgressText(sText, vArguments);
}

}  // namespace fc
