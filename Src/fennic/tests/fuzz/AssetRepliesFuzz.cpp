// Any bytes through the strict readers of the asset library's replies:
// nothing throws, and what a reader hands back holds together (a search page
// read whole has a decimal id on every entry, a model-file list read whole
// has an id per listed file).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qtui/dialogs/QMarketplaceReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    using kelGA::QMarketplaceReplies;
    const QByteArray body(reinterpret_cast<const char*>(pData), static_cast<int>(nSize));

    std::vector<QMarketplaceReplies::SearchEntry> vEntries;
    QMarketplaceReplies::ReadSearchPage(body, vEntries);
    const QStringList vIds = QMarketplaceReplies::ReadPresentValues(body, QStringLiteral("ASSETS.ASSET"), "ASSET_ID");
    // Every entry read comes from an element that has an id.
    if (vEntries.size() > static_cast<std::size_t>(vIds.size())) {
        std::abort();
    }
    QString sText;
    QMarketplaceReplies::ReadThumbnailUrl(body, sText);
    for (const char* pPath : {"UPLOAD", "DOWNLOAD", "ASSETID", "modelFolderId", "FILEITEMIDS", "ASSET.ASSET_NAME"}) {
        QMarketplaceReplies::ReadText(body, QLatin1String(pPath), sText);
    }
    int nCount = 0;
    QMarketplaceReplies::ReadCount(body, QStringLiteral("TOTAL_RESULT_COUNT"), nCount);
    bool bDecided = false;
    bool bSubscribed = false;
    QMarketplaceReplies::ReadSubscription(body, bDecided, bSubscribed);
    QStringList vList;
    QMarketplaceReplies::ReadIdList(body, vList);
    QStringList vFiles;
    if (QMarketplaceReplies::ReadModelFileIds(body, vFiles) &&
        QMarketplaceReplies::ReadPresentValues(body, QStringLiteral("ASSET.FILEFORMATS.FILEFORMAT"), "FILEID").isEmpty() &&
        !vFiles.isEmpty()) {
        std::abort();  // files listed without any format naming one
    }
    return 0;
}
