/*
 * Turns dns_sd browse replies into a list of records without blocking the event loop.
 * startBrowsing opens the operation and watches its socket; when data arrives,
 * bonjourSocketReadyRead lets the library read it, and the library calls browseReply from inside
 * that call. browseReply finds its browser again through the context pointer and updates
 * m_records.
 */
#include "prx/bonjour/BonjourServiceBrowser.h"

#include <QSocketNotifier>

BonjourServiceBrowser::BonjourServiceBrowser(QObject* pParent) : QObject(pParent)
{
    BonjourRecord::RegisterMetaType();
}

BonjourServiceBrowser::~BonjourServiceBrowser()
{
    // The notifier goes first, so that it never watches a closed socket.
    delete m_pSocketNotifier;
    m_pSocketNotifier = nullptr;
    if (m_serviceRef != nullptr) {
        dnssd::DNSServiceRefDeallocate(m_serviceRef);
        m_serviceRef = nullptr;
    }
}

void BonjourServiceBrowser::startBrowsing(const QString& sServiceType)
{
    const QByteArray sType = sServiceType.toUtf8();
    const DNSServiceErrorType nError =
        dnssd::DNSServiceBrowse(&m_serviceRef, 0, 0, sType.constData(), nullptr, browseReply, this);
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

void BonjourServiceBrowser::bonjourSocketReadyRead()
{
    const DNSServiceErrorType nError = dnssd::DNSServiceProcessResult(m_serviceRef);
    if (nError != kDNSServiceErr_NoError) {
        emit error(nError);
    }
}

void BonjourServiceBrowser::browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType errorCode,
                                        const char* serviceName, const char* regtype, const char* replyDomain,
                                        void* context)
{
    auto* pBrowser = static_cast<BonjourServiceBrowser*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        emit pBrowser->error(errorCode);
        return;
    }
    const BonjourRecord record(serviceName, regtype, replyDomain);
    if (flags & kDNSServiceFlagsAdd) {
        // The interface index is not stored, so a service announced on two interfaces gives two
        // equal records; the check keeps one.
        if (!pBrowser->m_records.contains(record)) {
            pBrowser->m_records.append(record);
        }
    } else {
        pBrowser->m_records.removeAll(record);
    }
    // More replies are waiting while this flag is set. Three additions with flags 0x3, 0x3 and 0x2
    // therefore cause one signal, sent after the third, with all three records in the list.
    if (!(flags & kDNSServiceFlagsMoreComing)) {
        emit pBrowser->currentBonjourRecordsChanged(pBrowser->m_records);
    }
}
