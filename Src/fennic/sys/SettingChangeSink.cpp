/*
 * Reads back the values of setting reports and passes the reports to the one sink held in s_pSink;
 * while that is null, they are dropped.
 */
#include "sys/SettingChangeSink.h"

namespace fc {

namespace {

ISettingChangeSink* s_pSink = nullptr;

}  // namespace

int SettingValue::GetInt() const
{
    const int* p = std::get_if<int>(&m_Value);
    return p != nullptr ? *p : 0;
}

bool SettingValue::GetBool() const
{
    // get_if gives null for a value of another kind, and nothing is converted: a held int 1 reads
    // as false.
    const bool* p = std::get_if<bool>(&m_Value);
    return p != nullptr && *p;
}

float SettingValue::GetFloat() const
{
    const float* p = std::get_if<float>(&m_Value);
    return p != nullptr ? *p : 0.0f;
}

std::wstring SettingValue::GetText() const
{
    const std::wstring* p = std::get_if<std::wstring>(&m_Value);
    return p != nullptr ? *p : std::wstring();
}

ISettingChangeSink* SetSettingChangeSink(ISettingChangeSink* pSink)
{
    // Handing back the old sink lets a caller reinstall it later.
    ISettingChangeSink* pPrevious = s_pSink;
    s_pSink = pSink;
    return pPrevious;
}

void ReportSettingChanged(const std::string& sName, const SettingValue& value, const SettingValue& previous)
{
    if (s_pSink != nullptr) {
        s_pSink->SettingChanged(sName, value, previous);
    }
}

void ReportToolStarted(const std::string& sName)
{
    if (s_pSink != nullptr) {
        s_pSink->ToolStarted(sName);
    }
}

}  // namespace fc
