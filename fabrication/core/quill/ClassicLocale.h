#pragma once
// Number text of the fabrication libraries (formatting, argument parsing) is
// always in the C locale. The application runs under the user's locale, where
// printf and strtod would use a decimal comma; this scope switches the calling
// thread to the C locale and back.

#include <locale.h>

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

}  // namespace quill
