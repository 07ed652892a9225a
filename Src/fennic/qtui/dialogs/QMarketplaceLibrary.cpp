// The asset library's read side: search pages with their thumbnails fetched
// in the background, the asset check and the member's information.

#include "qtui/dialogs/QMarketplaceManager.h"

#include <QDebug>
#include <QRunnable>
#include <QThreadPool>
#include <QUrl>

#include "qtui/dialogs/QMarketplaceReplies.h"
#include "qtui/fcUserData.h"
#include "sys/WholeFileWrite.h"

namespace kelGA {

namespace {

}  // namespace

// One record's images, with the session and address it was asked under
// (copied on the UI thread, which may change the session meanwhile).
class QMarketplaceManager::ThumbnailJob : public QRunnable
{
public:
    ThumbnailJob(QMarketplaceManager* pManager, AssetInformationPtr pAsset, QString sAvatarUrl)
        : m_pManager(pManager), m_pAsset(std::move(pAsset)), m_sAvatarUrl(std::move(sAvatarUrl)),
          m_sAppCode(pManager->m_sAppCode), m_sSession(pManager->m_sSession), m_sApiUrl(pManager->m_sApiUrlHttp)
    {
    }
    void run() override { m_pManager->FetchImages(m_pAsset, m_sAvatarUrl, m_sAppCode, m_sSession, m_sApiUrl); }

private:
    QMarketplaceManager* m_pManager;
    AssetInformationPtr m_pAsset;
    QString m_sAvatarUrl;
    QString m_sAppCode;
    QString m_sSession;
    QString m_sApiUrl;
};

namespace {

// An image fetched before stays whole unless the new one is on the disk in full.
bool WriteImage(const QString& sPath, const QByteArray& data)
{
    return fc::WriteWholeFile(sPath, data);
}

}  // namespace

bool QMarketplaceManager::SearchAssets(int /*nCategory*/, std::vector<AssetInformationPtr>& vResults, int nPage)
{
    // Every category gets the same list.
    const QString sUrl =
        m_sApiUrl + QStringLiteral("/API/v1/Search?file_type_list=stl,obj&display_filter=f&page_size=20&page_num=") +
        QString::number(nPage);
    QByteArray body;
    if (sync_CallGetAPI(m_sAppCode, m_sSession, sUrl, body) != 200) {
        return false;
    }
    qDebug().noquote() << QString::fromUtf8(body);
    std::vector<QMarketplaceReplies::SearchEntry> vEntries;
    const bool bRead = QMarketplaceReplies::ReadSearchPage(body, vEntries);
    for (const QMarketplaceReplies::SearchEntry& entry : vEntries) {
        auto pAsset = std::make_shared<AssetInformation>(entry.nAssetId);
        pAsset->SetName(entry.sName);
        pAsset->SetArtistName(entry.sArtistName);
        pAsset->SetFavoriteCount(entry.sFavoriteCount);
        pAsset->SetCommentCount(entry.sCommentCount);
        pAsset->SetDownloadCount(entry.sDownloadCount);
        vResults.push_back(pAsset);
        m_pThumbnailPool->start(new ThumbnailJob(this, pAsset, entry.sArtistAvatar));
    }
    return bRead;
}

void QMarketplaceManager::downloadThumbnail(const AssetInformationPtr& pAsset, const QString& sAvatarUrl)
{
    FetchImages(pAsset, sAvatarUrl, m_sAppCode, m_sSession, m_sApiUrlHttp);
}

void QMarketplaceManager::FetchImages(const AssetInformationPtr& pAsset, const QString& sAvatarUrl,
                                      const QString& sAppCode, const QString& sSession, const QString& sApiUrl)
{
    const QString sId = QString::number(pAsset->GetAssetId());
    CallOptions options;
    options.pCallName = "sync_CallGetAPI";
    options.pCancel = &m_bCancelThumbnails;
    QByteArray body;
    if (m_bCancelThumbnails ||
        Call(Method::Get, sAppCode, sSession, sApiUrl + QStringLiteral("/API/v1/Asset/") + sId,
             QByteArray(), options, body) != 200) {
        return;
    }
    QString sThumbnailUrl;
    if (!QMarketplaceReplies::ReadThumbnailUrl(body, sThumbnailUrl)) {
        qDebug().noquote() << QStringLiteral("downloadThumbnail") << sId;
        return;
    }
    const QString sFolder = GetThumbnailFolder();
    if (sFolder.isEmpty()) {
        return;
    }
    if (!sThumbnailUrl.isEmpty() && !m_bCancelThumbnails &&
        Call(Method::Get, sAppCode, sSession, sThumbnailUrl, QByteArray(), options, body) == 200) {
        const QString sExtension = sThumbnailUrl.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
                                       ? QStringLiteral(".png")
                                       : QStringLiteral(".jpg");
        const QString sPath = sFolder + QLatin1Char('/') + sId + sExtension;
        // An image that could not be written keeps the default one.
        if (WriteImage(sPath, body)) {
            pAsset->SetThumbnailPath(sPath);
            emit signalThumbnailDownloaded();
        }
    }
    if (!sAvatarUrl.isEmpty() && !m_bCancelThumbnails &&
        Call(Method::Get, sAppCode, sSession, sAvatarUrl, QByteArray(), options, body) == 200) {
        const QString sPath = sFolder + QLatin1Char('/') + sId + QStringLiteral("_avatar");
        if (WriteImage(sPath, body)) {
            pAsset->SetArtistAvatarPath(sPath);
            emit signalThumbnailDownloaded();
        }
    }
}

bool QMarketplaceManager::QueryAsset(const QString& sAssetId)
{
    QByteArray body;
    return sync_CallGetAPI(m_sAppCode, m_sSession,
                           m_sApiUrlHttp + QStringLiteral("/API/v1/Asset/") +
                               QString::fromLatin1(QUrl::toPercentEncoding(sAssetId)),
                           body) == 200;
}

bool QMarketplaceManager::FetchMemberInfo(fc::fcUserData& member)
{
    using Replies = QMarketplaceReplies;
    bool bAll = true;
    QByteArray body;
    const auto Get = [&](const QString& sPath) {
        const bool bAnswered = sync_CallGetAPI(m_sAppCode, m_sSession, m_sApiUrlHttp + sPath, body) == 200;
        bAll = bAll && bAnswered;
        return bAnswered;
    };
    // Each step reads its whole reply before it changes a field.
    const auto Read = [&](bool bRead) {
        bAll = bAll && bRead;
        return bRead;
    };

    QString sId;
    QString sEmail;
    QString sName;
    if (Get(QStringLiteral("/API/v1/Member")) &&
        Read(Replies::ReadText(body, QStringLiteral("MEMBERID"), sId) &&
             Replies::ReadText(body, QStringLiteral("EMAIL"), sEmail) &&
             Replies::ReadText(body, QStringLiteral("MEMBERNAME"), sName))) {
        member.SetUserId(sId);
        member.SetEmail(sEmail);
        member.SetDisplayName(sName);
    }
    bool bDecided = false;
    bool bSubscribed = false;
    if (Get(QStringLiteral("/API/v1/Member/Subscription")) &&
        Read(Replies::ReadSubscription(body, bDecided, bSubscribed)) && bDecided) {
        member.SetPremium(bSubscribed);
    }
    int nCount = 0;
    if (Get(QStringLiteral("/API/v1/Member/Assets?page_size=1")) &&
        Read(Replies::ReadCount(body, QStringLiteral("TOTAL_RESULT_COUNT"), nCount))) {
        member.SetAssetCount(nCount);
    }
    if (Get(QStringLiteral("/API/v1/Member/Favorites?page_size=1")) &&
        Read(Replies::ReadCount(body, QStringLiteral("TOTAL_RESULT_COUNT"), nCount))) {
        member.SetFavouritesCount(nCount);
    }
    if (Get(QStringLiteral("/API/v1/Member/Following?page_size=1&id=") +
            QString::fromLatin1(QUrl::toPercentEncoding(member.GetUserId()))) &&
        Read(Replies::ReadCount(body, QStringLiteral("TOTAL_RESULT_COUNT"), nCount))) {
        member.SetFollowingCount(nCount);
    }
    return bAll;
}

}  // namespace kelGA
