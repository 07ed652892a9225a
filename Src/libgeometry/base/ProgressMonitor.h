#pragma once
// Progress and cancel sink handed to long operations (file reads, mesh
// processing). The operation only reports; a progress window implements the
// pure operations and polls the monitor from the user-interface thread while
// the operation may run on a worker thread. Users borrow the monitor by
// pointer and never own it.
//
// A status text is a translatable format with the placeholders "%1", "%2",
// ...; the reporting side hands the values as text arguments first
// (SetTextArgs), then the text. The monitor keeps the step count (the
// progress maximum), the current step, the text and its arguments, and a
// cancel flag that is never cleared once set.

#include <atomic>
#include <string>
#include <vector>

namespace xgm {

class ProgressMonitor
{
public:
    ProgressMonitor() : m_bCancelled(false) {}
    ProgressMonitor(const ProgressMonitor&) = delete;
    ProgressMonitor& operator=(const ProgressMonitor&) = delete;
    virtual ~ProgressMonitor();

    virtual void SetStepCount(unsigned nCount) = 0;
    virtual void SetCurrentStep(unsigned nStep) = 0;
    // The text arguments, in placeholder order ("%1" first).
    virtual void SetTextArgs(const std::vector<std::string>& vArguments) = 0;
    // Two numbers as decimal text for "%1" and "%2".
    virtual void SetTextArgs(unsigned nFirst, unsigned nSecond) = 0;
    virtual void SetText(const std::string& sText) = 0;

    // SetCurrentStep, then SetText of the text (wide text converted to UTF-8).
    virtual void SetProgress(unsigned nStep, const std::wstring& sText);
    virtual void SetProgress(unsigned nStep, const std::string& sText);
    // SetStepCount, then SetCurrentStep.
    virtual void SetProgress(unsigned nStep, unsigned nCount);
    // SetStepCount only when nCount is not 0, then the two-argument text form.
    virtual void SetProgress(unsigned nStep, unsigned nCount, const std::wstring& sText);
    virtual void SetProgress(unsigned nStep, unsigned nCount, const std::string& sText);

    // True once Cancel was called; safe to call from any thread.
    virtual bool IsCancelled() const;
    virtual void Cancel();

private:
    std::atomic<bool> m_bCancelled;
};

}  // namespace xgm
