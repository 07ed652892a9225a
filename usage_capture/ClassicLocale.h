#pragma once
// The numbers of the capture stream and of values read from text are in the C
// locale, whatever locale the process has set (the application runs under
// the user's, where printf and scanf would use a decimal comma). The scope
// switches the calling thread to the C locale and back.

#include <locale.h>

namespace Vorlog {

class ClassicLocaleScope
{
public:
    ClassicLocaleScope();
    ~ClassicLocaleScope();
    ClassicLocaleScope(const ClassicLocaleScope&) = delete;
    ClassicLocaleScope& operator=(const ClassicLocaleScope&) = delete;

private:
    locale_t m_previous;
};

}  // namespace Vorlog
