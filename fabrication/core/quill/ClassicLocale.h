#pragma once
// Number text of the fabrication libraries (formatting, argument parsing) is
// always in the C locale. The application runs under the user's locale, where
// printf and strtod would use a decimal comma; this scope switches the calling
// thread to the C locale and back.

#include <locale.h>

#include <string>

namespace quill {

class classic_locale_scope
{
public:
    classic_locale_scope();
    ~classic_locale_scope();
    classic_locale_scope(const classic_locale_scope&) = delete;
    classic_locale_scope& operator=(const classic_locale_scope&) = delete;

private:
    locale_t m_previous;
};

/// The text with its ASCII letters in lower (upper) case and every other byte
/// as it is, whatever the locale: under a Turkish locale the C library keeps
/// an I or an i as it is, since their other cases are no single bytes.
std::string ascii_lower(std::string text);
std::string ascii_upper(std::string text);

}  // namespace quill
