#pragma once
// The network access managers of the program that report to one place when a
// proxy asks for credentials. A manager stays listed until it is destroyed;
// managers may be made, listed and destroyed on any thread (each in its own),
// so the list is guarded by a mutex and the manager's signals reach the
// registry directly on the thread that emits them.

#include <functional>
#include <mutex>
#include <vector>

class QNetworkAccessManager;
class QObject;

namespace fc {

class NetworkAccessRegistry
{
public:
    // Called on the thread of the manager whose proxy asked.
    using ProxyAuthenticationHandler = std::function<void()>;

    explicit NetworkAccessRegistry(ProxyAuthenticationHandler onProxyAuthentication);
    NetworkAccessRegistry(const NetworkAccessRegistry&) = delete;
    NetworkAccessRegistry& operator=(const NetworkAccessRegistry&) = delete;

    // A null manager is ignored; one added twice is listed twice, as the
    // first removal takes one entry.
    void Add(QNetworkAccessManager* pManager);
    // Takes out the first entry of that object, if any.
    void Remove(const QObject* pManager);
    int Count() const;
    bool Contains(const QObject* pManager) const;

private:
    ProxyAuthenticationHandler m_OnProxyAuthentication;
    mutable std::mutex m_Mutex;
    std::vector<const QObject*> m_vManagers;
};

}  // namespace fc
