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

classic_locale_scope::classic_locale_scope()
    : m_previous(classic_locale() ? uselocale(classic_locale()) : static_cast<locale_t>(0))
{
}

classic_locale_scope::~classic_locale_scope()
{
    if (m_previous) uselocale(m_previous);
}

}  // namespace quill
