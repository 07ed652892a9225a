// libFuzzer target over the reader of tool help information files (XML
// shipped among the resources or put in the source tree's resource folder).
// Reading must never crash or hang, never reach outside the document (no
// external entity or DTD is read), and answer the same for the same bytes; the
// texts it keeps stay within what the bounded entity expansion can make of
// the input's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "FuzzCheck.h"
#include "libgui/toolui/HelpDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray xml(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    QString sTitle, sDescription;
    bool bTitle = false, bDescription = false;
    const bool bRead = fc::HelpDatabase::ParseToolInfo(xml, sTitle, bTitle, sDescription, bDescription);

    QString sTitle2, sDescription2;
    bool bTitle2 = false, bDescription2 = false;
    FUZZ_CHECK(bRead == fc::HelpDatabase::ParseToolInfo(xml, sTitle2, bTitle2, sDescription2, bDescription2));
    if (!bRead) {
        return 0;
    }
    FUZZ_CHECK(sTitle == sTitle2 && sDescription == sDescription2);
    FUZZ_CHECK(bTitle == bTitle2 && bDescription == bDescription2);
    FUZZ_CHECK(bTitle || sTitle.isEmpty());
    FUZZ_CHECK(bDescription || sDescription.isEmpty());
    // An entity reference takes at least three bytes and expands to at most
    // the reader's limit of 4096 characters.
    const qint64 nBound = 4096 * (static_cast<qint64>(nSize) + 1);
    FUZZ_CHECK(sTitle.size() <= nBound && sDescription.size() <= nBound);
    return 0;
}
