// Any bytes through the web replies' JSON reading: the first line is a path,
// the rest the reply. Nothing throws, and a value found at a path is also
// what the array functions see there.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qtui/dialogs/QMarketplaceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const QByteArray input(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));
    const int nLineEnd = input.indexOf('\n');
    const QString sPath = QString::fromUtf8(nLineEnd >= 0 ? input.left(nLineEnd) : QByteArray("A.B"));
    const QString sJson = QString::fromUtf8(nLineEnd >= 0 ? input.mid(nLineEnd + 1) : input);

    using kelGA::QMarketplaceManager;
    const QString sValue = QMarketplaceManager::GetJsonValue(sJson, sPath);
    const QStringList vValues = QMarketplaceManager::GetJsonArrayValues(sJson, sPath, QStringLiteral("ID"));
    const QString sFound = QMarketplaceManager::FindJsonArrayValue(sJson, sPath, QStringLiteral("ID"),
                                                                   QStringLiteral("1"), QStringLiteral("FILEID"));
    // Something found in an array means an array is at the path.
    if (!sFound.isEmpty() && vValues.isEmpty()) {
        std::abort();
    }
    return 0;
}
