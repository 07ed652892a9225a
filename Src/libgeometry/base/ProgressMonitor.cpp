#include "base/ProgressMonitor.h"

#include <stdexcept>

#include "base/TranslationProvider.h"

namespace xgm {

namespace {

// Progress texts must never make the reporting side fail: text that is not
// well-formed wide text (a lone surrogate, a value beyond U+10FFFF) keeps its
// ASCII characters and shows '?' for the rest.
std::string ToNarrowText(const std::wstring& sText)
{
    try {
        return WideToUTF8(sText);
    } catch (const std::exception&) {
        std::string sResult;
        sResult.reserve(sText.size());
        for (wchar_t c : sText) {
            sResult.push_back((c >= 0 && c < 0x80) ? static_cast<char>(c) : '?');
        }
        return sResult;
    }
}

}  // namespace

ProgressMonitor::~ProgressMonitor() = default;

void ProgressMonitor::SetProgress(unsigned nValue, const std::wstring& sText)
{
    SetCurrentStep(nValue);
    SetText(ToNarrowText(sText));
}

void ProgressMonitor::SetProgress(unsigned nValue, const std::string& sText)
{
    SetCurrentStep(nValue);
    SetText(sText);
}

void ProgressMonitor::SetProgress(unsigned nValue, unsigned nMaximum)
{
    SetStepCount(nMaximum);
    SetCurrentStep(nValue);
}

void ProgressMonitor::SetProgress(unsigned nValue, unsigned nMaximum, const std::wstring& sText)
{
    if (nMaximum != 0) {
        SetStepCount(nMaximum);
    }
    SetProgress(nValue, sText);
}

void ProgressMonitor::SetProgress(unsigned nValue, unsigned nMaximum, const std::string& sText)
{
    if (nMaximum != 0) {
        SetStepCount(nMaximum);
    }
    SetProgress(nValue, sText);
}

bool ProgressMonitor::IsCancelled() const
{
    return m_bCancelled.load();
}

void ProgressMonitor::Cancel()
{
    m_bCancelled.store(true);
}

}  // namespace xgm
