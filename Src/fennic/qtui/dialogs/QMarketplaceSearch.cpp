/*
 * Sends one GET request and turns its reply into asset records for the receiver. RunQuery stores
 * the kind and builds the address, SendRequest starts the request on a network manager owned by
 * this object, and finishedSlot later reads the stored kind to fill the records. The slot ends by
 * scheduling the object's deletion, so the object must be created with new and needs a running
 * event loop.
 */
#include "qtui/dialogs/QMarketplaceSearch.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>

#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QMarketplaceReplies.h"

namespace kelGA {

QMarketplaceSearch::QMarketplaceSearch() = default;

// Parameters are joined as they stand, so a value that may hold "&" or "=" must be percent-encoded
// by the caller.
void QMarketplaceSearch::RunQuery(int nKind, const QStringList& vParameters)
{
    m_nKind = nKind;
    const QString sPath = nKind == 0 ? QStringLiteral("/API/v1/Search?") : QStringLiteral("/API/v1/Member/Assets?");
    SendRequest(QMarketplaceManager::GetInstance()->GetApiUrlHttp() + sPath + vParameters.join(QLatin1Char('&')));
}

void QMarketplaceSearch::SendRequest(const QString& sUrl)
{
    QMarketplaceManager* pClient = QMarketplaceManager::GetInstance();
    m_pAccessManager = new QNetworkAccessManager(this);
    pClient->RegisterNetworkAccessManager(m_pAccessManager);
    connect(m_pAccessManager, &QNetworkAccessManager::finished, this, &QMarketplaceSearch::finishedSlot);
    QNetworkRequest request{QUrl(sUrl)};
    pClient->SetUpRequest(request, true);
    QMarketplaceManager::LimitReplySize(m_pAccessManager->get(request), QMarketplaceManager::kJsonReplyLimit);
}

void QMarketplaceSearch::finishedSlot(QNetworkReply* pReply)
{
    const QString sRefusal = QMarketplaceManager::ReplyRefusal(pReply);
    const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Zero stands for no usable answer. A refused reply is forced to 0 even if the server sent
    // 200, so its body is not read and no records are built from it.
    const int nStatus = sRefusal.isEmpty() && status.isValid() ? status.toInt() : 0;
    const QByteArray body = nStatus != 0 && pReply->isOpen() ? pReply->readAll() : QByteArray();
    // Deletion waits for the event loop, so pReply can still be used below.
    pReply->deleteLater();

    // Why the library gave no page: no answer, a refusal, an HTTP error, or
    // an answer that is not JSON; an empty page is not a failure.
    QString sFailure;
    // The refusal is tested first because it also sets nStatus to 0 and would otherwise be
    // reported as a timeout or network error.
    if (!sRefusal.isEmpty()) {
        sFailure = sRefusal;
    } else if (nStatus == 0 && pReply->error() == QNetworkReply::OperationCanceledError) {
        sFailure = tr("it did not answer in time");  // the request's time limit ended it
    } else if (nStatus == 0) {
        sFailure = pReply->errorString();
    } else if (nStatus != 200) {
        // The phrase is cut to 200 characters; trimmed() drops the space left behind when the
        // server sent none.
        sFailure = tr("the server answered %1 %2")
                       .arg(nStatus)
                       .arg(pReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().left(200))
                       .trimmed();
    } else if (pReply->error() != QNetworkReply::NoError) {
        sFailure = pReply->errorString();  // cut off part way
    } else {
        QJsonParseError error{};
        // Parsed only to learn whether it is JSON; the readers below parse the body themselves. An
        // empty body with status 200 fails here too.
        QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError) {
            sFailure = tr("its answer could not be read");
        }
    }

    std::vector<AssetInformationPtr> vAssets;
    if (nStatus == 200 && !body.isEmpty()) {
        // Each list holds the members that are there: the lists are walked
        // together as long as each has an element.
        const QString sPath = QStringLiteral("ASSETS.ASSET");
        const auto List = [&](const char* pKey) { return QMarketplaceReplies::ReadPresentValues(body, sPath, pKey); };
        const QStringList vIds = List("ASSET_ID");
        const QStringList vNames = List("ASSET_NAME");
        const QStringList vThumbnails = List("THUMBNAIL_FILE");
        const QStringList vGallery = List("IS_GALLERY_ASSET");
        const QStringList vFeatured = List("IS_FEATURED");
        const QStringList vPremium = List("premium");
        const QStringList vArtists = List("ARTIST_ID");
        const int nRecords =
            std::min({vIds.size(), vNames.size(), vThumbnails.size(), vGallery.size(), vArtists.size()});
        for (int i = 0; i < nRecords; ++i) {
            auto pAsset = std::make_shared<AssetInformation>(vIds[i].toInt(nullptr, 10));
            pAsset->SetFromMemberAssets(m_nKind != 0 ? 1 : 0);
            pAsset->SetName(vNames[i]);
            pAsset->SetGalleryAsset(vGallery[i] == QLatin1String("true"));
            pAsset->SetArtistId(vArtists[i].toInt(nullptr, 10));
            pAsset->SetThumbnailPath(vThumbnails[i]);
            if (m_nKind == 0) {
                if (i < vFeatured.size()) {
                    pAsset->SetFeatured(vFeatured[i] == QLatin1String("true"));
                }
                if (i < vPremium.size()) {
                    pAsset->SetPremium(vPremium[i] == QLatin1String("true"));
                }
            }
            vAssets.push_back(pAsset);
        }
    }
    // Stays 0 when the body is empty or has no total.
    int nTotal = 0;
    QMarketplaceReplies::ReadCount(body, QStringLiteral("TOTAL_RESULT_COUNT"), nTotal);
    // Qt's error text can quote the whole request address, so that address is replaced by itself
    // without query and user info.
    if (!sFailure.isEmpty()) {
        // The address (with its session) stays out of what the user is shown.
        sFailure.replace(pReply->url().toString(), pReply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
        emit searchFailed(sFailure);
    }
    // Sent after a failure as well: the receiver ends its waiting state on this signal, so no path
    // may return before it.
    emit searchResults(vAssets, nTotal);

    disconnect(m_pAccessManager, &QNetworkAccessManager::finished, this, &QMarketplaceSearch::finishedSlot);
    m_pAccessManager->deleteLater();
    deleteLater();
}

}  // namespace kelGA
