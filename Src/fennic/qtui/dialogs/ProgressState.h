#pragma once
// The progress a job reports, shared between the worker that writes it and the
// UI thread's poll that reads it: step count and current step as atomics, the
// text and its arguments behind a mutex, read as one consistent snapshot (a
// string is never read while the worker replaces it).

#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace fc {

/// The text translated in the generic context, each argument put in turn into
/// the lowest-numbered remaining placeholder ("%1", "%2", ...). Fewer arguments
/// than placeholders is reported through lgASSERT and only the given ones are
/// put in; arguments beyond the placeholders are not used.
QString FormatProgressText(const std::string& sText, const std::vector<std::string>& vArguments);

class ProgressState
{
public:
    unsigned GetStepCount() const { return m_nStepCount.load(); }
    unsigned GetCurrentStep() const { return m_nCurrentStep.load(); }
    void SetStepCount(unsigned nCount) { m_nStepCount.store(nCount); }
    void SetCurrentStep(unsigned nStep) { m_nCurrentStep.store(nStep); }
    /// One step on, unless the worker reported a step since nSeen was read.
    void AdvanceFrom(unsigned nSeen);

    void SetText(const std::string& sText);
    void SetTextArgs(const std::vector<std::string>& vArguments);
    void SetTextArgs(unsigned nFirst, unsigned nSecond);

    /// The formatted text; empty when no text was reported.
    QString GetFormattedText() const;

private:
    std::atomic<unsigned> m_nStepCount{0};
    std::atomic<unsigned> m_nCurrentStep{0};
    mutable std::mutex m_TextMutex;
    std::string m_sText;
    std::vector<std::string> m_vArguments;
};

}  // namespace fc
