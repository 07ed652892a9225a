#pragma once
// The core assertion routine of the fabrication libraries. A failed internal
// condition throws quill::debug::assertion_error, a std::logic_error that names
// the function, the source file and line, and the condition; the caller does no
// further work. An internal fault (fatal_error, not_implemented) throws
// quill::debug::internal_error the same way. Nothing here aborts or exits the
// process.

#include <stdexcept>
#include <string>

namespace quill {
namespace debug {

class assertion_error : public std::logic_error
{
public:
    assertion_error(const std::string& function, const std::string& file, int line,
                    const std::string& condition, const std::string& message);

    const std::string& function() const { return m_function; }
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }
    const std::string& condition() const { return m_condition; }
    /// Empty when the check gave none.
    const std::string& message() const { return m_message; }

private:
    std::string m_function;
    std::string m_file;
    int m_line;
    std::string m_condition;
    std::string m_message;
};

/// An internal fault: the function, source file and line, and what went wrong.
class internal_error : public std::logic_error
{
public:
    internal_error(const std::string& function, const std::string& file, int line, const std::string& message);

    const std::string& function() const { return m_function; }
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }
    const std::string& message() const { return m_message; }

private:
    std::string m_function;
    std::string m_file;
    int m_line;
    std::string m_message;
};

/// Reports an internal fault by throwing internal_error with the message.
[[noreturn]] void fatal_error(const char* function, const char* file, int line, const std::string& message);

/// Reports that a function was reached for a case it does not handle, by
/// throwing internal_error with the message "not implemented".
[[noreturn]] void not_implemented(const char* function, const char* file, int line);

/// Reports a failed condition by throwing assertion_error. Null texts count as
/// empty; message is null where the check has none.
[[noreturn]] void assertion_failed(const char* function, const char* file, int line, const char* condition,
                                   const char* message);

/// Reports something a caller should know about and returns: writes
/// "WARNING: message (function, file:line)" to standard error, or hands it to
/// the handler set below.
void warning(const std::string& message, const char* function, const char* file, int line);

/// Where warnings go instead of standard error (null: back to standard
/// error); returns the handler set before.
using WarningHandler = void (*)(const std::string& message, const char* function, const char* file, int line);
WarningHandler set_warning_handler(WarningHandler handler);

}  // namespace debug
}  // namespace quill

/// QUILL_ASSERT("quillfab::abb_tree_t::adjust_primitive", !isnan(geo)): when the
/// condition is false, reports it with the given function name and this file
/// and line.
#define QUILL_ASSERT(function, condition)                                                   \
    ((condition) ? static_cast<void>(0)                                                     \
                 : ::quill::debug::assertion_failed((function), __FILE__, __LINE__, #condition, nullptr))

/// QUILL_ASSERT_MESSAGE("quill::f", !d.empty(), "what must hold"): QUILL_ASSERT
/// with a message.
#define QUILL_ASSERT_MESSAGE(function, condition, message)                                  \
    ((condition) ? static_cast<void>(0)                                                     \
                 : ::quill::debug::assertion_failed((function), __FILE__, __LINE__, #condition, (message)))

/// QUILL_FATAL_ERROR("quill::f", "what went wrong"): reports an internal fault
/// with this file and line.
#define QUILL_FATAL_ERROR(function, message) ::quill::debug::fatal_error((function), __FILE__, __LINE__, (message))

/// QUILL_NOT_IMPLEMENTED("quill::f"): reports an unhandled case with this file
/// and line.
#define QUILL_NOT_IMPLEMENTED(function) ::quill::debug::not_implemented((function), __FILE__, __LINE__)
