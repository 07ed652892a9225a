/*
 * Turns failed checks and internal faults into exceptions that carry their place in the source,
 * and sends warnings to a handler or to standard error. The reporting functions take C strings
 * that may be null and convert them before building a message. Only the warning handler is shared
 * state, held in an atomic.
 */
#include "quill/Debug.h"

#include <atomic>
#include <cstdio>

namespace quill {
namespace debug {

namespace {

std::string text_or_empty(const char* s)
{
    // Building a std::string from a null pointer is undefined, and QUILL_ASSERT passes a null
    // message.
    return s ? std::string(s) : std::string();
}

// Gives, for example, "assertion failed in f [a.cpp:7]: n >= 0 (bad count)"; without a message the
// parentheses are dropped.
std::string describe(const std::string& function, const std::string& file, int line, const std::string& condition,
                     const std::string& message)
{
    std::string what = "assertion failed in " + function + " [" + file + ":" + std::to_string(line) + "]: " + condition;
    if (!message.empty()) what += " (" + message + ")";
    return what;
}

}  // namespace

assertion_error::assertion_error(const std::string& function, const std::string& file, int line,
                                 const std::string& condition, const std::string& message)
    : std::logic_error(describe(function, file, line, condition, message)),
      m_function(function),
      m_file(file),
      m_line(line),
      m_condition(condition),
      m_message(message)
{
}

internal_error::internal_error(const std::string& function, const std::string& file, int line,
                               const std::string& message)
    : std::logic_error("internal error in " + function + " [" + file + ":" + std::to_string(line) + "]: " + message),
      m_function(function),
      m_file(file),
      m_line(line),
      m_message(message)
{
}

void fatal_error(const char* function, const char* file, int line, const std::string& message)
{
    throw internal_error(text_or_empty(function), text_or_empty(file), line, message);
}

void not_implemented(const char* function, const char* file, int line)
{
    throw internal_error(text_or_empty(function), text_or_empty(file), line, "not implemented");
}

void assertion_failed(const char* function, const char* file, int line, const char* condition, const char* message)
{
    throw assertion_error(text_or_empty(function), text_or_empty(file), line, text_or_empty(condition),
                          text_or_empty(message));
}

namespace {

// Set once at start-up by a program or a test; read by whichever thread warns.
std::atomic<WarningHandler> g_warning_handler{nullptr};

}  // namespace

void warning(const std::string& message, const char* function, const char* file, int line)
{
    // Loaded once into a local, so a handler reset to null by another thread cannot slip in
    // between the test and the call.
    if (const WarningHandler handler = g_warning_handler.load()) {
        // The C strings come from temporaries that end with this call, so a handler must copy what
        // it wants to keep.
        handler(message, text_or_empty(function).c_str(), text_or_empty(file).c_str(), line);
        return;
    }
    std::fprintf(stderr, "WARNING: %s (%s, %s:%d)\n", message.c_str(), text_or_empty(function).c_str(),
                 text_or_empty(file).c_str(), line);
}

WarningHandler set_warning_handler(WarningHandler handler)
{
    // Swaps in one step, and the returned handler lets a caller put the earlier one back.
    return g_warning_handler.exchange(handler);
}

}  // namespace debug
}  // namespace quill
