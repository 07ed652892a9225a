#pragma once
// quill::utf8_to_wstring: the check that a file name is UTF-8 before the
// writers use it (the narrow file interface here takes UTF-8 as it is).

#include <string>

namespace quill {

/// The UTF-8 text as a wide string, one code point per unit; empty for text
/// that is not strictly valid UTF-8 (truncated sequences, surrogates, values
/// above U+10FFFF).
std::wstring utf8_to_wstring(const std::string& text);

}  // namespace quill
