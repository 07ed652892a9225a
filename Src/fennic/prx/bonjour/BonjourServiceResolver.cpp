/*
 * Resolves a record in two asynchronous steps. resolveRecord starts the dns_sd operation, whose
 * reply reaches resolveReply from inside DNSServiceProcessResult; that stores the port and starts
 * a host lookup, which ends in finishConnect. A non-null m_serviceRef marks a resolve as running
 * until cleanupResolve clears it.
 */
#include "prx/bonjour/BonjourServiceResolver.h"

#include <QHostInfo>
#include <QSocketNotifier>
#include <QtEndian>


BonjourServiceResolver::BonjourServiceResolver(QObject* pParent) : QObject(pParent)
{
    BonjourRecord::RegisterMetaType();
    qRegisterMetaType<QHostInfo>("QHostInfo");
}

BonjourServiceResolver::~BonjourServiceResolver()
{
    cleanupResolve();
}

void BonjourServiceResolver::resolveRecord(const BonjourRecord& record)
{
    // Starting again would overwrite m_serviceRef and lose the only reference to the running
    // operation.
    if (m_serviceRef != nullptr) {
        qWarning("resolve in process, aborting");
        return;
    }
    const QByteArray sName = record.serviceName.toUtf8();
    const QByteArray sType = record.serviceType.toUtf8();
    const QByteArray sDomain = record.domain.toUtf8();
    const DNSServiceErrorType nError = dnssd::DNSServiceResolve(&m_serviceRef, 0, 0, sName.constData(),
                                                                sType.constData(), sDomain.constData(),
                                                                resolveReply, this);
    if (nError != kDNSServiceErr_NoError) {
        emit error(nError);
        return;
    }
    const int nSocket = dnssd::DNSServiceRefSockFD(m_serviceRef);
    if (nSocket == -1) {
        emit error(kDNSServiceErr_Invalid);
        return;
    }
    m_pSocketNotifier = new QSocketNotifier(nSocket, QSocketNotifier::Read, this);
    connect(m_pSocketNotifier, SIGNAL(activated(int)), this, SLOT(bonjourSocketReadyRead()));
}

void BonjourServiceResolver::bonjourSocketReadyRead()
{
    const DNSServiceErrorType nError = dnssd::DNSServiceProcessResult(m_serviceRef);
    if (nError != kDNSServiceErr_NoError) {
        emit error(nError);
    }
}

// On a little-endian machine port 631, sent as the bytes 02 77, reads as 30466 until it is
// converted.
void BonjourServiceResolver::resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode,
                                          const char*, const char* hostTarget, uint16_t port, uint16_t,
                                          const unsigned char*, void* context)
{
    auto* pResolver = static_cast<BonjourServiceResolver*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        emit pResolver->error(errorCode);
        return;
    }
    // The port comes in network byte order.
    pResolver->m_port = qFromBigEndian<quint16>(port);
    // The port is stored before the lookup starts because finishConnect receives only the host
    // information.
    QHostInfo::lookupHost(QString::fromUtf8(hostTarget), pResolver, SLOT(finishConnect(QHostInfo)));
}

void BonjourServiceResolver::finishConnect(const QHostInfo& hostInfo)
{
    // A failed lookup is passed on as well, so receivers have to check hostInfo.error().
    emit bonjourRecordResolved(hostInfo, m_port);
    // Until the queued call runs, m_serviceRef stays set, so a resolveRecord made directly from a
    // receiver is still refused.
    QMetaObject::invokeMethod(this, "cleanupResolve", Qt::QueuedConnection);
}

void BonjourServiceResolver::cleanupResolve()
{
    // Makes the call harmless when nothing is running, as when the destructor follows a finished
    // resolve.
    if (m_serviceRef == nullptr) {
        return;
    }
    dnssd::DNSServiceRefDeallocate(m_serviceRef);
    m_serviceRef = nullptr;
    delete m_pSocketNotifier;
    m_pSocketNotifier = nullptr;
    m_port = -1;
}
