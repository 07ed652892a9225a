// libFuzzer target over the reader of the update check's version document
// (XML from the product's web site). Reading must never crash or hang, never
// reach outside the document (no external entity or DTD is read), and answer
// the same for the same bytes; the installer texts it keeps stay within what
// the bounded entity expansion can make of the input's bytes.

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "FuzzCheck.h"
#include "qtui/dialogs/fcUpgradeDialog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray xml(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    const QString sCurrent = QStringLiteral("11.0.544");
    QString sLink, sName, sLink2, sName2;
    const bool bNewer = fcUpgradeDialog::ReadVersionDocument(xml, sCurrent, sLink, sName);
    FUZZ_CHECK(bNewer == fcUpgradeDialog::ReadVersionDocument(xml, sCurrent, sLink2, sName2));
    FUZZ_CHECK(sLink == sLink2 && sName == sName2);
    const qint64 nBound = 4096 * (static_cast<qint64>(nSize) + 1);
    FUZZ_CHECK(sLink.size() <= nBound && sName.size() <= nBound);
    return 0;
}
