/*
 * Registers the types that the browser's and resolver's signals carry, inside a function-local
 * static whose initialiser runs only once.
 */
#include "prx/bonjour/BonjourRecord.h"

#include "prx/bonjour/DnsSd.h"

void BonjourRecord::RegisterMetaType()
{
    static const bool s_bRegistered = [] {
        qRegisterMetaType<BonjourRecord>("BonjourRecord");
        qRegisterMetaType<QList<BonjourRecord>>("QList<BonjourRecord>");
        qRegisterMetaType<DNSServiceErrorType>("DNSServiceErrorType");
        return true;
    }();
    (void)s_bRegistered;
}
