#include "qtui/dialogs/QMarketplaceManager.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>

#include "qtui/dialogs/QTProxyLoginDialog.h"
#include "sys/Config.h"

namespace kelGA {

QMarketplaceManager* QMarketplaceManager::GetInstance()
{
    static QMarketplaceManager* s_pManager = new QMarketplaceManager;
    return s_pManager;
}

bool QMarketplaceManager::IsNetworkAvailable() const
{
    if (m_NetworkCheck) {
        return m_NetworkCheck();
    }
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        if ((flags & QNetworkInterface::IsUp) != 0 && (flags & QNetworkInterface::IsLoopBack) == 0 &&
            !iface.addressEntries().isEmpty()) {
            return true;
        }
    }
    return false;
}

void QMarketplaceManager::SetNetworkAvailabilityCheck(std::function<bool()> check)
{
    m_NetworkCheck = std::move(check);
}

void QMarketplaceManager::RegisterNetworkAccessManager(QNetworkAccessManager* pManager)
{
    if (pManager == nullptr) {
        return;
    }
    {
        QMutexLocker lock(&m_Mutex);
        m_vManagers.append(pManager);
    }
    connect(pManager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            &QMarketplaceManager::OnProxyAuthenticationRequired);
    connect(pManager, &QObject::destroyed, this, [this](QObject* pGone) {
        QMutexLocker lock(&m_Mutex);
        for (int i = m_vManagers.size() - 1; i >= 0; --i) {
            if (m_vManagers[i].isNull() || static_cast<QObject*>(m_vManagers[i].data()) == pGone) {
                m_vManagers.removeAt(i);
            }
        }
    });
}

int QMarketplaceManager::GetRegisteredCount() const
{
    QMutexLocker lock(&m_Mutex);
    int nCount = 0;
    for (const QPointer<QNetworkAccessManager>& p : m_vManagers) {
        nCount += p.isNull() ? 0 : 1;
    }
    return nCount;
}

void QMarketplaceManager::OnProxyAuthenticationRequired(const QNetworkProxy&, QAuthenticator* pAuthenticator)
{
    // The user is asked; left unanswered (cancelled), the request fails.
    if (QTProxyLoginDialog::ExecProxyLogin() != QDialog::Accepted) {
        return;
    }
    Config* pConfig = Config::GetInstance();
    pAuthenticator->setUser(pConfig->GetProxyUserId());
    pAuthenticator->setPassword(pConfig->GetProxyUserPassword());
}

}  // namespace kelGA
