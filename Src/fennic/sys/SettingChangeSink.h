#pragma once
// Where setting changes are reported.
//
// Every setter of the configuration store reports the change with the setter's
// label ("SetDrawGrid", "SetBackgrountColor", ...), the new value and an empty
// previous value. Actions that are not tools but are counted as tool starts
// (the renderer's shader choice, "SetCurrentShaderTo:" and the keyword) are
// reported here too. The reports go to the one installed sink; until the
// usage-capture wrapper installs itself there, a sink that drops everything
// takes them. Reports are made on the UI thread.

#include <string>
#include <variant>

namespace fc {

// The value of one report: empty, an integer, a bool, a float or a wide text.
class SettingValue
{
public:
    SettingValue() = default;
    SettingValue(int nValue) : m_Value(nValue) {}
    SettingValue(bool bValue) : m_Value(bValue) {}
    SettingValue(float fValue) : m_Value(fValue) {}
    SettingValue(std::wstring sValue) : m_Value(std::move(sValue)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_Value); }
    bool IsInt() const { return std::holds_alternative<int>(m_Value); }
    bool IsBool() const { return std::holds_alternative<bool>(m_Value); }
    bool IsFloat() const { return std::holds_alternative<float>(m_Value); }
    bool IsText() const { return std::holds_alternative<std::wstring>(m_Value); }

    // The held value; a value of another kind gives 0, false, 0.0f or "".
    int GetInt() const;
    bool GetBool() const;
    float GetFloat() const;
    std::wstring GetText() const;

    bool operator==(const SettingValue& other) const { return m_Value == other.m_Value; }
    bool operator!=(const SettingValue& other) const { return !(*this == other); }

private:
    std::variant<std::monostate, int, bool, float, std::wstring> m_Value;
};

// Receiver of setting-change reports.
class ISettingChangeSink
{
public:
    virtual ~ISettingChangeSink() = default;
    virtual void SettingChanged(const std::string& sName, const SettingValue& value,
                                const SettingValue& previous) = 0;
    /// An action reported as a tool start; the base drops it.
    virtual void ToolStarted(const std::string& /*sName*/) {}
};

// Installs the sink that receives every later report (not owned; null restores
// the sink that drops them) and returns the previous one (null when none was
// installed).
ISettingChangeSink* SetSettingChangeSink(ISettingChangeSink* pSink);

// Hands one report to the installed sink.
void ReportSettingChanged(const std::string& sName, const SettingValue& value,
                          const SettingValue& previous = SettingValue());

// Hands one tool-start report to the installed sink.
void ReportToolStarted(const std::string& sName);

}  // namespace fc
