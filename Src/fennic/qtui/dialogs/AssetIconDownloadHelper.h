#pragma once
// Fetches one tile's thumbnail: a GET of its address on an access manager of
// its own (registered with the asset-library client for proxy credentials;
// secure addresses over the platform's secure protocols with the server's
// certificate checked). A picture that arrives whole is handed to the tile,
// if the tile still exists; any other answer leaves the tile as it is. The
// helper then deletes its manager and itself.

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

namespace kelGA {

class QTAssetListWidgetItem;

class AssetIconDownloadHelper : public QObject
{
    Q_OBJECT
public:
    explicit AssetIconDownloadHelper(QTAssetListWidgetItem* pItem);
    ~AssetIconDownloadHelper() override;

    void StartDownload(const QString& sUrl);
    /// The tile is gone: the reply, when it comes, is read and dropped.
    void ForgetItem() { m_pItem = nullptr; }

public slots:
    void finishedDownloadSlot(QNetworkReply* pReply);

private:
    QTAssetListWidgetItem* m_pItem = nullptr;
    QNetworkAccessManager* m_pNetworkManager = nullptr;
};

}  // namespace kelGA
