/*
 * Switches the calling thread to one shared "C" locale for the life of a scope object, and changes
 * ASCII case by byte ranges alone.
 */
#include "quill/ClassicLocale.h"

namespace quill {

namespace {

locale_t classic_locale()
{
    // Made once and kept for the life of the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

// If the locale could not be made, m_previous stays null and the destructor changes nothing.
classic_locale_scope::classic_locale_scope()
    : m_previous(classic_locale() ? uselocale(classic_locale()) : static_cast<locale_t>(0))
{
}

classic_locale_scope::~classic_locale_scope()
{
    if (m_previous) uselocale(m_previous);
}

std::string ascii_lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string ascii_upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace quill
