#include "sys/NetworkAccessRegistry.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>

#include <algorithm>

namespace fc {

NetworkAccessRegistry::NetworkAccessRegistry(ProxyAuthenticationHandler onProxyAuthentication)
    : m_OnProxyAuthentication(std::move(onProxyAuthentication))
{
}

void NetworkAccessRegistry::Add(QNetworkAccessManager* pManager)
{
    if (pManager == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_vManagers.push_back(pManager);
    }
    // Connections without a context object run directly on the thread that
    // emits: the destroyed signal comes from the manager's own thread while
    // it is being destroyed, and the authenticator lives only for the
    // signal's call. The registry outlives every manager.
    QObject::connect(pManager, &QObject::destroyed, [this](QObject* pGone) { Remove(pGone); });
    QObject::connect(pManager, &QNetworkAccessManager::proxyAuthenticationRequired,
                     [this](const QNetworkProxy&, QAuthenticator*) {
                         if (m_OnProxyAuthentication) {
                             m_OnProxyAuthentication();
                         }
                     });
}

void NetworkAccessRegistry::Remove(const QObject* pManager)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = std::find(m_vManagers.begin(), m_vManagers.end(), pManager);
    if (it != m_vManagers.end()) {
        m_vManagers.erase(it);
    }
}

int NetworkAccessRegistry::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return static_cast<int>(m_vManagers.size());
}

bool NetworkAccessRegistry::Contains(const QObject* pManager) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return std::find(m_vManagers.begin(), m_vManagers.end(), pManager) != m_vManagers.end();
}

}  // namespace fc
