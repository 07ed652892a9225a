/*
 * Turns reply bytes into typed values and keeps nothing between calls. A reader parses the body,
 * usually walks a path of object keys to the value it needs, and takes member texts through two
 * local helpers that test the JSON type before they touch a value. The outcome is told by the
 * return value or an empty list. Lists are filled as the reading goes on, so after a false return
 * an output may hold the part read so far.
 */
#include "qtui/dialogs/QMarketplaceReplies.h"

#include "qtui/dialogs/detail/MarketplaceJson.h"

namespace kelGA {

using detail::Json;

namespace {

// The member's text; false when it is missing or null.
bool Member(const Json& element, const char* pKey, QString& sValue)
{
    if (!element.is_object()) {
        return false;
    }
    const auto it = element.find(pKey);
    if (it == element.end() || it->is_null()) {
        return false;
    }
    sValue = detail::JsonText(*it);
    return true;
}

// Null stands both for a missing path and for a value that is no array. Callers keep the parsed
// root in a local for as long as they use the pointer.
const Json* Array(const Json& root, const char* pPath)
{
    const Json* pValue = detail::WalkJson(root, QLatin1String(pPath));
    return pValue != nullptr && pValue->is_array() ? pValue : nullptr;
}

}  // namespace

bool QMarketplaceReplies::ReadSearchPage(const QByteArray& body, std::vector<SearchEntry>& vEntries)
{
    const Json root = detail::ParseJson(body);
    const Json* pAssets = Array(root, "ASSETS.ASSET");
    if (pAssets == nullptr) {
        return false;
    }
    for (const Json& element : *pAssets) {
        SearchEntry entry;
        QString sId;
        bool bNumber = false;
        // The comma expression converts the id in the middle of the chain: a text such as "12a"
        // leaves bNumber false and ends the read before the name is looked up.
        if (!Member(element, "ASSET_ID", sId) || (entry.nAssetId = sId.toInt(&bNumber, 10), !bNumber) ||
            !Member(element, "ASSET_NAME", entry.sName) || !Member(element, "ARTIST_NAME", entry.sArtistName) ||
            !Member(element, "FAVORITE_COUNT", entry.sFavoriteCount) ||
            !Member(element, "COMMENT_COUNT", entry.sCommentCount) ||
            !Member(element, "DOWNLOAD_COUNT", entry.sDownloadCount) ||
            !Member(element, "ARTIST_AVATAR", entry.sArtistAvatar)) {
            return false;
        }
        // The vector is not cleared first, so entries are added after whatever the caller passed
        // in.
        vEntries.push_back(entry);
    }
    return true;
}

QStringList QMarketplaceReplies::ReadPresentValues(const QByteArray& body, const QString& sPath, const char* pKey)
{
    const Json root = detail::ParseJson(body);
    const Json* pArray = detail::WalkJson(root, sPath);
    QStringList vValues;
    if (pArray == nullptr || !pArray->is_array()) {
        return vValues;
    }
    for (const Json& element : *pArray) {
        QString sValue;
        if (Member(element, pKey, sValue)) {
            vValues.append(sValue);
        }
    }
    return vValues;
}

bool QMarketplaceReplies::ReadThumbnailUrl(const QByteArray& body, QString& sUrl)
{
    const Json root = detail::ParseJson(body);
    const Json* pThumbnails = Array(root, "ASSET.THUMBNAILS.THUMBNAIL");
    if (pThumbnails == nullptr) {
        return false;
    }
    // Cleared first so that an empty list gives true with an empty text; a first element without
    // LARGE gives false.
    sUrl.clear();
    return pThumbnails->empty() || Member(pThumbnails->front(), "LARGE", sUrl);
}

bool QMarketplaceReplies::ReadText(const QByteArray& body, const QString& sPath, QString& sValue)
{
    const Json root = detail::ParseJson(body);
    const Json* pValue = detail::WalkJson(root, sPath);
    if (pValue == nullptr) {
        return false;
    }
    sValue = detail::JsonText(*pValue);
    return true;
}

bool QMarketplaceReplies::ReadCount(const QByteArray& body, const QString& sPath, int& nCount)
{
    QString sText;
    // On a missing path nCount keeps the caller's value.
    if (!ReadText(body, sPath, sText)) {
        return false;
    }
    nCount = sText.toInt(nullptr, 10);  // 0 when not a number
    return true;
}

bool QMarketplaceReplies::ReadSubscription(const QByteArray& body, bool& bDecided, bool& bSubscribed)
{
    const Json root = detail::ParseJson(body);
    const Json* pSubscriptions = Array(root, "SUBSCRIPTIONS");
    if (pSubscriptions == nullptr) {
        return false;
    }
    // bSubscribed is written only together with bDecided, so read it only when bDecided is true.
    // An empty ID is passed over: with the IDs "" and "1" the second decides, and bSubscribed is
    // false.
    bDecided = false;
    for (const Json& element : *pSubscriptions) {
        const QString sId = detail::JsonMemberText(element, "ID");
        if (!sId.isEmpty()) {
            bDecided = true;
            bSubscribed = sId != QLatin1String("1");
            break;
        }
    }
    return true;
}

bool QMarketplaceReplies::ReadIdList(const QByteArray& body, QStringList& vIds)
{
    const Json root = detail::ParseJson(body);
    // Text that does not parse is a failure, while valid JSON of another type counts as an empty
    // list.
    if (root.is_discarded()) {
        return false;
    }
    vIds.clear();
    if (!root.is_array()) {
        return true;
    }
    for (const Json& element : root) {
        QString sId;
        if (!Member(element, "id", sId)) {
            return false;
        }
        vIds.append(sId);
    }
    return true;
}

bool QMarketplaceReplies::ReadModelFileIds(const QByteArray& body, QStringList& vIds)
{
    const Json root = detail::ParseJson(body);
    const Json* pFormats = Array(root, "ASSET.FILEFORMATS.FILEFORMAT");
    if (pFormats == nullptr) {
        return false;
    }
    vIds.clear();
    for (const Json& format : *pFormats) {
        QString sFormat;
        QString sFileId;
        if (!Member(format, "ID", sFormat) || !Member(format, "FILEID", sFileId)) {
            return false;
        }
        const int nFormat = sFormat.toInt(nullptr, 10);
        // Format 119 with file 7 and textures 8 and 9, then format 197 with file 5, gives 7, 8, 9,
        // 5. The texture list is required only once a format 119 turns up.
        if (nFormat == 119) {
            const Json* pTextures = Array(root, "ASSET.TEXTURESFILES.TEXTURESFILE");
            if (pTextures == nullptr) {
                return false;
            }
            vIds.append(sFileId);
            for (const Json& texture : *pTextures) {
                QString sTexture;
                if (!Member(texture, "ID", sTexture)) {
                    return false;
                }
                vIds.append(sTexture);
            }
        } else if (nFormat == 197) {
            vIds.append(sFileId);
        }
    }
    return true;
}

}  // namespace kelGA
