#pragma once
// Strict reading of the asset library's replies: a reply that is not JSON, or
// lacks a member the operation needs, reads as false (never an exception),
// and the caller ends its operation there. Pure functions of the reply bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kelGA {

class QMarketplaceReplies
{
public:
    // One element of a search page.
    struct SearchEntry
    {
        int nAssetId = 0;
        QString sName;
        QString sArtistName;
        QString sFavoriteCount;
        QString sCommentCount;
        QString sDownloadCount;
        QString sArtistAvatar;
    };

    // The elements of ASSETS.ASSET in order, each with its seven members and
    // a decimal ASSET_ID; false at the first element that lacks one (the
    // elements before it are kept) or when there is no such array.
    static bool ReadSearchPage(const QByteArray& body, std::vector<SearchEntry>& vEntries);
    // For the array at the path, the text of the member named by the key of
    // each element that has it, in order (the elements without it give no
    // text); empty when there is no such array.
    static QStringList ReadPresentValues(const QByteArray& body, const QString& sPath, const char* pKey);
    // The LARGE member of the first element of ASSET.THUMBNAILS.THUMBNAIL;
    // empty when the list is empty.
    static bool ReadThumbnailUrl(const QByteArray& body, QString& sUrl);
    // The text at a path of object keys; false when the reply is not JSON or
    // the path is missing or null.
    static bool ReadText(const QByteArray& body, const QString& sPath, QString& sValue);
    // A decimal count at a path; 0 when the text is not a number.
    static bool ReadCount(const QByteArray& body, const QString& sPath, int& nCount);
    // The subscription flag: the first element of SUBSCRIPTIONS with an ID
    // decides (its ID is not "1"); bDecided false when none has one.
    static bool ReadSubscription(const QByteArray& body, bool& bDecided, bool& bSubscribed);
    // The "id" members of a JSON array reply, in order; none when the reply
    // is not an array.
    static bool ReadIdList(const QByteArray& body, QStringList& vIds);
    // The model files of an asset record: the FILEID of each format with ID
    // 119 followed by the ID of every texture file, and the FILEID of each
    // format with ID 197; other formats are skipped.
    static bool ReadModelFileIds(const QByteArray& body, QStringList& vIds);
};

}  // namespace kelGA
