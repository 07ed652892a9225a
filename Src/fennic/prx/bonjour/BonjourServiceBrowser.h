#pragma once
// Keeps the current list of the services of one type on the local network:
// the browse operation's socket is watched in the Qt event loop, and each
// batch of replies ends in one currentBonjourRecordsChanged with the whole
// list. UI thread only.

#include <QList>
#include <QObject>

#include "prx/bonjour/BonjourRecord.h"
#include "prx/bonjour/DnsSd.h"

class QSocketNotifier;

class BonjourServiceBrowser : public QObject
{
    Q_OBJECT
public:
    explicit BonjourServiceBrowser(QObject* pParent = nullptr);
    ~BonjourServiceBrowser() override;

    /// Starts browsing for one service type; called once per browser.
    void startBrowsing(const QString& sServiceType);

    const QList<BonjourRecord>& currentRecords() const { return m_records; }

signals:
    void currentBonjourRecordsChanged(const QList<BonjourRecord>& list);
    void error(DNSServiceErrorType err);

private slots:
    void bonjourSocketReadyRead();

private:
    static void browseReply(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                            DNSServiceErrorType errorCode, const char* serviceName, const char* regtype,
                            const char* replyDomain, void* context);

    DNSServiceRef m_serviceRef = nullptr;
    QSocketNotifier* m_pSocketNotifier = nullptr;
    QList<BonjourRecord> m_records;
};
