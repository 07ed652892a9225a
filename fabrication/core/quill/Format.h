#pragma once
// quill::format_helper: printf-style formatting into a std::string of any length.

#include <string>

namespace quill {

/// Formats like printf and returns the complete text, however long. Numbers are
/// written in the C locale ("0.5", never "0,5"), whatever the process locale is.
/// An invalid format gives an empty text.
std::string format_helper(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quill
