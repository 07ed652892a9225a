/*
 * Carries one download from request to tile. StartDownload creates the manager and sends the
 * request, and finishedDownloadSlot takes the reply, informs the tile and disposes of the manager
 * and the helper. A helper therefore serves a single StartDownload call.
 */
#include "qtui/dialogs/AssetIconDownloadHelper.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QSslConfiguration>
#include <QUrl>

#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QTAssetListWidgetItem.h"

namespace kelGA {

AssetIconDownloadHelper::AssetIconDownloadHelper(QTAssetListWidgetItem* pItem) : m_pItem(pItem) {}

AssetIconDownloadHelper::~AssetIconDownloadHelper()
{
    // Still set when the helper goes before its reply was handled. Disconnecting keeps a late
    // reply from calling into it.
    if (m_pNetworkManager != nullptr) {
        disconnect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), this,
                   SLOT(finishedDownloadSlot(QNetworkReply*)));
        m_pNetworkManager->deleteLater();
    }
}

void AssetIconDownloadHelper::StartDownload(const QString& sUrl)
{
    m_pNetworkManager = new QNetworkAccessManager(this);
    QMarketplaceManager::GetInstance()->RegisterNetworkAccessManager(m_pNetworkManager);
    connect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), this, SLOT(finishedDownloadSlot(QNetworkReply*)));
    QNetworkRequest request{QUrl(sUrl)};
    // The platform's secure protocols, the server's certificate checked.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::SecureProtocols);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    m_pNetworkManager->get(request);
}

void AssetIconDownloadHelper::finishedDownloadSlot(QNetworkReply* pReply)
{
    // A request that got no HTTP answer has no status attribute, so this becomes 0 and fails the
    // test for 200.
    const int nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = pReply->readAll();
    pReply->deleteLater();
    QTAssetListWidgetItem* pItem = m_pItem;
    // Cleared before the tile's code runs, so the helper no longer refers to the tile during those
    // calls.
    m_pItem = nullptr;
    if (pItem != nullptr) {
        QPixmap pixmap;
        if (nStatus == 200 && !body.isEmpty() && pixmap.loadFromData(body)) {
            pItem->SetIcon(pixmap);  // which lets this helper go
        } else {
            pItem->ForgetHelper();
        }
    }
    disconnect(m_pNetworkManager, SIGNAL(finished(QNetworkReply*)), this, SLOT(finishedDownloadSlot(QNetworkReply*)));
    m_pNetworkManager->deleteLater();
    m_pNetworkManager = nullptr;
    // Deferred because the helper is still inside its own slot.
    deleteLater();
}

}  // namespace kelGA
