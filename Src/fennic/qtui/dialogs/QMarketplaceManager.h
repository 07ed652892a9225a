#pragma once
// The online-library manager: what the dialogs need of the online services so
// far. It answers whether a network is available and looks after the network
// access managers of web views and online dialogs, answering their proxy
// authentication requests by asking the user for the proxy credentials.
//
// UI thread only.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkProxy;

namespace kelGA {

class QMarketplaceManager : public QObject
{
    Q_OBJECT
public:
    static QMarketplaceManager* GetInstance();

    // True when some network interface is up, is not a loopback interface
    // and has an address.
    bool IsNetworkAvailable() const;
    // Replaces the answer of IsNetworkAvailable (tests); an empty function
    // restores the look at the machine's interfaces.
    void SetNetworkAvailabilityCheck(std::function<bool()> check);

    // Keeps the manager in the list until it is destroyed and answers its
    // proxy authentication requests.
    void RegisterNetworkAccessManager(QNetworkAccessManager* pManager);
    int GetRegisteredCount() const;

private slots:
    void OnProxyAuthenticationRequired(const QNetworkProxy& proxy, QAuthenticator* pAuthenticator);

private:
    QMarketplaceManager() = default;

    std::function<bool()> m_NetworkCheck;
    mutable QMutex m_Mutex;
    QList<QPointer<QNetworkAccessManager>> m_vManagers;
};

}  // namespace kelGA
