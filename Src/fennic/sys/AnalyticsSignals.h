#pragma once
// The process-wide usage signals: code anywhere reports what the user did by
// name ("Fennic.File.Save"), optionally with named values, and start-up
// reports the application's opening, closing and crash. Slots run on the
// emitting thread; the analytics client's only queue an event. Until a client
// connects, emissions go nowhere.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/Signal.h"

namespace kelGA {

/// One value of a command's data: text, double, float, int, bool or an
/// unsigned 64-bit count. Each constructor keeps its own type (a C string is
/// text, never a bool).
class CommandValue
{
public:
    CommandValue(std::string sValue) : m_Value(std::move(sValue)) {}
    CommandValue(const char* pValue) : m_Value(std::string(pValue != nullptr ? pValue : "")) {}
    CommandValue(double fValue) : m_Value(fValue) {}
    CommandValue(float fValue) : m_Value(fValue) {}
    CommandValue(int nValue) : m_Value(nValue) {}
    CommandValue(bool bValue) : m_Value(bValue) {}
    CommandValue(std::uint64_t nValue) : m_Value(nValue) {}

    /// The value when it has type T, else null.
    template <class T>
    const T* Get() const
    {
        return std::get_if<T>(&m_Value);
    }

    bool operator==(const CommandValue& other) const { return m_Value == other.m_Value; }
    bool operator!=(const CommandValue& other) const { return !(*this == other); }

private:
    std::variant<std::string, double, float, int, bool, std::uint64_t> m_Value;
};

/// Named values of a command, in order.
typedef std::vector<std::pair<std::string, CommandValue>> CMD_PARAMS;

/// The application opened, closed, crashed (the text is a note for people).
xgm::Signal<std::string>& AppOpenedSignal();
xgm::Signal<std::string>& AppClosedSignal();
xgm::Signal<std::string>& AppCrashedSignal();
/// A command by name.
xgm::Signal<std::string>& CommandSignal();
/// A command by name with one information text.
xgm::Signal<std::string, std::string>& InfoSignal();
/// A command by name with its parameters.
xgm::Signal<std::string, CMD_PARAMS>& CommandWithParamsSignal();
/// The same, for senders of a second family (served alike).
xgm::Signal<std::string, CMD_PARAMS>& CommandWithParams2Signal();

}  // namespace kelGA
