#pragma once
// Progress and cancel sink handed to long operations (file reads, mesh
// processing). The operation only reports; a progress window implements the
// pure operations and polls the monitor from the user-interface thread while
// the operation may run on a worker thread. Users borrow the monitor by
// pointer and never own it.
//
// A status text may hold the placeholders "%1" and "%2"; the reporting side
// hands the two values as text arguments first (SetArguments), then the text.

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

    virtual void SetMaximum(unsigned nMaximum) = 0;
    virtual void SetValue(unsigned nValue) = 0;
    // The text arguments, in placeholder order ("%1" first).
    virtual void SetArguments(const std::vector<std::string>& vArguments) = 0;
    // Two numbers as decimal text for "%1" and "%2".
    virtual void SetArguments(unsigned nFirst, unsigned nSecond) = 0;
    virtual void SetText(const std::string& sText) = 0;

    // SetValue, then SetText of the text (wide text converted to UTF-8).
    virtual void SetProgress(unsigned nValue, const std::wstring& sText);
    virtual void SetProgress(unsigned nValue, const std::string& sText);
    // SetMaximum, then SetValue.
    virtual void SetProgress(unsigned nValue, unsigned nMaximum);
    // SetMaximum only when nMaximum is not 0, then the two-argument text form.
    virtual void SetProgress(unsigned nValue, unsigned nMaximum, const std::wstring& sText);
    virtual void SetProgress(unsigned nValue, unsigned nMaximum, const std::string& sText);

    // True once Cancel was called; safe to call from any thread.
    virtual bool IsCancelled() const;
    virtual void Cancel();

private:
    std::atomic<bool> m_bCancelled;
};

}  // namespace xgm
