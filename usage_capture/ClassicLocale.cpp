#include "ClassicLocale.h"

namespace Vorlog {

namespace {

// Made once and kept for the life of the process.
locale_t Classic()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

ClassicLocaleScope::ClassicLocaleScope() : m_previous(Classic() ? uselocale(Classic()) : static_cast<locale_t>(0)) {}

ClassicLocaleScope::~ClassicLocaleScope()
{
    if (m_previous) {
        uselocale(m_previous);
    }
}

}  // namespace Vorlog
