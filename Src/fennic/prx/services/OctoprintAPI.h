#pragma once
// The client of the 3D printers that OctoPrint servers drive on the local
// network. Discovery: the servers named in "OCTOPRINT_NETWORK_PRINTER" and
// every "_http._tcp" service that DNS Service Discovery reports are asked
// for their settings; each one whose API is enabled becomes a printer, named
// after the server (the first server under a name wins) and announced with
// onPrinterAdded. Submission: a g-code file is uploaded to a known printer,
// the printer's state is checked, the file is loaded and the job started,
// with one onPrintProcessed for the outcome. Every request has a time limit
// (the upload's grows with the file's size): a printer that stops answering
// or cuts the connection ends the chain as a failure that says so, and a
// refusal names the printer's HTTP status and reason. The upload, load and
// start go out once: a connection closed before their answer is not followed
// by the same request again (only a request turned back for credentials goes
// again with them). The API key never
// reaches the log. UI thread only; one client per process.

#include <functional>

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include "prx/bonjour/BonjourRecord.h"
#include "prx/services/OctoprintPrinter.h"

class BonjourServiceBrowser;
class BonjourServiceResolver;
class QHostInfo;
class QNetworkReply;
class QUrl;

namespace prx {

class OctoprintAPI : public QObject
{
    Q_OBJECT
public:
    static OctoprintAPI* Instance();

    /// Probes every address of "OCTOPRINT_NETWORK_PRINTER" (";"-separated)
    /// and starts browsing for "_http._tcp" services. Called once.
    void StartDiscovery();
    void ClearPrinters();
    bool HasPrinter(const QString& sName) const;
    /// The first printer of that name, or null; valid until the list changes.
    OctoprintPrinter* FindPrinter(const QString& sName);
    QStringList GetPrinterNames() const;

    /// Starts the upload-load-start chain for the printer; the outcome comes
    /// through onPrintProcessed (at once when the file is missing or cannot be
    /// opened). Returns an empty text.
    QString UploadGCodeFile(const QString& sPrinterName, const QString& sGCodePath);
    /// Asks the printer's server for its state and waits for the answer (a
    /// local event loop, at most the state time limit); all flags false when
    /// no good answer came.
    OctoprintPrinterState GetPrinterState(const QString& sPrinterName);
    /// Sends the request that loads a file stored on the printer's server.
    bool LoadGCodeFile(const QString& sPrinterName, const QString& sServerFileName);
    /// Sends the request that starts the loaded job.
    bool StartPrintJob(const QString& sPrinterName);

    /// The base address a server's reply came from: scheme, "://", host, ":"
    /// and port (5000 when the address names none); any path is dropped.
    static QString BaseUrlOf(const QUrl& url);

    /// How long the state query waits for its answer, in milliseconds
    /// (10 s unless set).
    void SetStateTimeLimit(int nMilliseconds) { m_nStateTimeLimitMs = nMilliseconds; }
    /// How long a settings probe, a load or a start waits for its answer, in
    /// milliseconds (10 s unless set).
    void SetAnswerTimeLimit(int nMilliseconds) { m_nAnswerTimeLimitMs = nMilliseconds; }
    /// The upload's time limit: the base (30 s unless set) for the printer's
    /// answer, plus the file's bytes at the slowest rate still taken for a
    /// working link (100 kB/s unless set). The base is also the longest the
    /// upload may go without sending or receiving anything.
    void SetUploadTimeLimits(int nBaseMilliseconds, qint64 nSlowestBytesPerSecond)
    {
        m_nUploadBaseMs = nBaseMilliseconds;
        m_nUploadBytesPerSecond = nSlowestBytesPerSecond > 0 ? nSlowestBytesPerSecond : 1;
    }
    /// The time limit of an upload of that many bytes, in milliseconds.
    qint64 UploadTimeLimit(qint64 nBytes) const;

    /// How the client's access manager joins the program's registry of
    /// access managers (the asset-library client's, which answers proxies
    /// that ask for credentials); start-up sets it. The client registers its
    /// manager once, before its first request.
    static void SetNetworkManagerRegistration(std::function<void(QNetworkAccessManager*)> registration);

    BonjourServiceBrowser* GetBrowser() const { return m_pBrowser; }
    QNetworkAccessManager* GetNetworkManager() { return &m_networkManager; }

public slots:
    void printerFound(const QString& sAddress);
    void updateRecords(const QList<BonjourRecord>& list);
    void connectToServer(const QHostInfo& hostInfo, int nPort);
    void printerSettingsDownloaded();
    void gcodeFileUploaded();
    void gcodeFileloaded();
    void printStarted();

signals:
    void onPrinterAdded(QString sName);
    void onPrintProcessed(bool bSuccess, QString sMessage = QString());

private:
    OctoprintAPI();
    void RegisterNetworkManager();
    /// The printer a chain's reply belongs to.
    static QString ChainPrinter(const QNetworkReply* pReply);
    /// The reply's error text, then its body, to the debug output, and the
    /// error text to the debugger output; web addresses lose their query and
    /// the API key is blanked out.
    static void ReportFailure(QNetworkReply* pReply, const QByteArray& body, const QString& sApiKey);
    /// The text with web addresses cut before their query and the key blanked.
    static QString Loggable(QString sText, const QString& sApiKey);
    /// Ends the reply (as not answered) when it has not finished in time, and
    /// when it goes that long without any data.
    static void LimitTime(QNetworkReply* pReply, qint64 nMilliseconds);
    /// The step's failure and why: the printer's status and reason, or that
    /// it did not answer (in time, or the connection's end).
    static QString Refusal(const QString& sStepFailed, QNetworkReply* pReply, const QString& sApiKey);

    QList<QPair<QString, OctoprintPrinter>> m_printers;
    QNetworkAccessManager m_networkManager;
    QString m_currentPrinter;
    BonjourServiceBrowser* m_pBrowser = nullptr;
    BonjourServiceResolver* m_pResolver = nullptr;
    bool m_bRegistered = false;
    int m_nStateTimeLimitMs = 10000;
    int m_nAnswerTimeLimitMs = 10000;
    int m_nUploadBaseMs = 30000;
    qint64 m_nUploadBytesPerSecond = 100000;
};

}  // namespace prx
