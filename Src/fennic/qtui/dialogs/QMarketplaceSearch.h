#pragma once
// One query of the asset library that does not block: the public search
// (kind 0) or the member's own assets (kind 1). It emits searchResults once,
// also when the request fails (with no records), and then deletes itself; a
// failed request (no answer, an HTTP error, a reply too large or not JSON)
// first emits searchFailed with the reason, so that a failure is not taken
// for an empty result.
// The receiver gets a vector that lives only during the emission and copies
// what it keeps. UI thread; connect searchResults before RunQuery.

#include <QObject>
#include <QStringList>

#include <vector>

#include "qtui/dialogs/AssetInformation.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace kelGA {

class QMarketplaceSearch : public QObject
{
    Q_OBJECT
public:
    QMarketplaceSearch();

    // Each parameter a whole "key=value" text, joined by "&".
    void RunQuery(int nKind, const QStringList& vParameters);
    void SendRequest(const QString& sUrl);

signals:
    void searchResults(std::vector<kelGA::AssetInformationPtr>& assets, int totalResutls);
    void searchFailed(const QString& sReason);

public slots:
    void finishedSlot(QNetworkReply* pReply);

private:
    QNetworkAccessManager* m_pAccessManager = nullptr;
    int m_nKind = 0;
};

}  // namespace kelGA
