#pragma once
// Resolves one service found by DNS Service Discovery to its host's
// addresses and its port: the resolve operation's socket is watched in the
// Qt event loop, the host target is looked up, and bonjourRecordResolved
// carries the lookup and the port; the operation is released once the
// signal's receivers have returned. One resolve at a time. UI thread only.

#include <QObject>

#include "prx/bonjour/BonjourRecord.h"
#include "prx/bonjour/DnsSd.h"

class QHostInfo;
class QSocketNotifier;

class BonjourServiceResolver : public QObject
{
    Q_OBJECT
public:
    explicit BonjourServiceResolver(QObject* pParent = nullptr);
    ~BonjourServiceResolver() override;

    /// Starts resolving the record; dropped while another resolve runs.
    void resolveRecord(const BonjourRecord& record);

    bool isResolving() const { return m_serviceRef != nullptr; }

signals:
    void bonjourRecordResolved(const QHostInfo& hostInfo, int port);
    void error(DNSServiceErrorType err);

private slots:
    void bonjourSocketReadyRead();
    void finishConnect(const QHostInfo& hostInfo);
    void cleanupResolve();

private:
    static void resolveReply(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                             DNSServiceErrorType errorCode, const char* fullName, const char* hostTarget,
                             uint16_t port, uint16_t txtLen, const unsigned char* txtRecord, void* context);

    DNSServiceRef m_serviceRef = nullptr;
    QSocketNotifier* m_pSocketNotifier = nullptr;
    int m_port = -1;
};
