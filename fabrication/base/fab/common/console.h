#pragma once
// Console messages, process statistics and text wrapping of the fabrication
// libraries: diagnostics on standard error, information and user-level
// errors on standard output (each call flushed, no line end added), the
// process's processor time and resident memory, and words wrapped into
// columns for printed sheets. Any thread may call them; lines of different
// threads may interleave.

#include <cstdint>
#include <string>

namespace quillfab {

/// printf-style to standard error, flushed.
void debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// printf-style to standard output, flushed.
void post(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// A user-level error: written exactly as post writes; nothing is thrown.
void uerror(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// User-mode processor time of the whole process so far, in seconds.
double get_cpu_time();
/// The process's resident memory in bytes; 0 when it cannot be read.
uint64_t get_mem_size();
/// Writes a one-line warning that no stack trace is available to standard error.
void print_backtrace();

/// The words of text broken into lines of at most width bytes, joined by "\n".
/// Whitespace between words on one line is kept as it is; whitespace at line
/// breaks and at both ends is dropped. Throws std::runtime_error("wrap: token
/// is too large for a single column") for a word longer than width.
std::string wrap(int width, const std::string& text);

}  // namespace quillfab
