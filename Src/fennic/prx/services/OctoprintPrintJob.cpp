// The print submission of the OctoPrint client: upload, state check, load and
// start, each step on the printer its chain began with and within its time
// limit. A step that fails says why: the printer's status and reason, or
// that the printer did not answer. A request that acts on the printer goes
// out once: when its connection closes before the answer, the step fails
// (the printer may well have acted on it) rather than being sent again.

#include <QAuthenticator>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QIODevice>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

#include <boost/property_tree/ptree.hpp>

#include "prx/services/OctoprintAPI.h"
#include "prx/services/ServiceRequests.h"

namespace prx {

namespace {

constexpr const char* kChainPrinter = "octoprintPrinter";
constexpr const char* kUploadBoundary = "----WebKitFormBoundaryDYJMAcfjCCBM4hBX";

const QString kUploadFailed = QStringLiteral("Could not upload gcode file to the remote printer");
const QString kPrinterUnavailable =
    QStringLiteral("File upload successful; but printer is unavailable at this time. Please try again later");
const QString kLoadFailed = QStringLiteral("Could not load Gcode file for print");
const QString kStartFailed = QStringLiteral("Could not start print job");
const QString kUnreadableAnswer = QStringLiteral("The remote printer's answer could not be read");

// A request body that can be sent once only. It reads through to its source;
// once any of it has gone out it cannot be reset, so that the network layer,
// which would send a request once more when its connection closes before an
// answer came, ends the request with an error instead. Only a request the
// server or a proxy turned back with a request for credentials may go again
// (once they are given), as the printer has not acted on it.
class SentOnceBody : public QIODevice
{
public:
    SentOnceBody(QIODevice* pSource, QNetworkAccessManager& manager, QObject* pParent)
        : QIODevice(pParent), m_pSource(pSource)
    {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, this,
                         [this](QNetworkReply* pReply, QAuthenticator*) {
                             m_bResendAllowed = m_bResendAllowed || pReply == m_pReply;
                         });
        QObject::connect(&manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
                         [this](const QNetworkProxy&, QAuthenticator*) { m_bResendAllowed = true; });
    }

    /// The reply that carries the body (for the credentials exception).
    void SetReply(const QNetworkReply* pReply) { m_pReply = pReply; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_pSource->size(); }
    bool seek(qint64 nPos) override
    {
        if (nPos != pos() && !TakeResend()) {
            return false;
        }
        return QIODevice::seek(nPos) && m_pSource->seek(nPos);
    }
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char* pData, qint64 nMax) override
    {
        const qint64 n = m_pSource->read(pData, nMax);
        m_bStarted = m_bStarted || n > 0;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool TakeResend()
    {
        if (!m_bStarted) {
            return true;
        }
        if (!m_bResendAllowed) {
            return false;
        }
        m_bResendAllowed = false;
        m_bStarted = false;
        return true;
    }

    QIODevice* m_pSource;
    const QNetworkReply* m_pReply = nullptr;
    bool m_bStarted = false;
    bool m_bResendAllowed = false;
};

// Posts the bytes as a body that goes out once (see SentOnceBody).
QNetworkReply* PostOnce(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& data)
{
    auto* pSource = new QBuffer;
    pSource->setData(data);
    pSource->open(QIODevice::ReadOnly);
    auto* pBody = new SentOnceBody(pSource, manager, nullptr);
    pSource->setParent(pBody);
    QNetworkReply* pReply = manager.post(request, pBody);
    pBody->setParent(pReply);
    pBody->SetReply(pReply);
    return pReply;
}

// What the printer sent (nothing for a request ended before its answer).
QByteArray Body(QNetworkReply* pReply)
{
    return pReply->isOpen() ? pReply->readAll() : QByteArray();
}

}  // namespace

QString OctoprintAPI::ChainPrinter(const QNetworkReply* pReply)
{
    return pReply->property(kChainPrinter).toString();
}

QString OctoprintAPI::UploadGCodeFile(const QString& sPrinterName, const QString& sGCodePath)
{
    if (!QFileInfo::exists(sGCodePath)) {
        emit onPrintProcessed(false, QStringLiteral("Gcode file does not exist"));
        return QString();
    }
    auto pFile = std::make_unique<QFile>(sGCodePath);
    if (!pFile->open(QIODevice::ReadOnly)) {
        emit onPrintProcessed(false, QStringLiteral("Could not open GCode file"));
        return QString();
    }
    const OctoprintPrinter* pPrinter = FindPrinter(sPrinterName);
    if (pPrinter == nullptr) {
        emit onPrintProcessed(false, kUploadFailed);
        return QString();
    }
    RegisterNetworkManager();
    const QString sFileName = QFileInfo(sGCodePath).fileName();
    auto* pBody = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    pBody->setBoundary(kUploadBoundary);
    QHttpPart namePart;
    namePart.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"filename\""));
    namePart.setBody(sFileName.toUtf8());
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"gcode_file\"; filename=\"") + sFileName +
                           QLatin1Char('"'));
    // The file goes out once (see SentOnceBody); it lives as long as the body.
    auto* pOnce = new SentOnceBody(pFile.get(), m_networkManager, pBody);
    pFile.release()->setParent(pOnce);
    filePart.setBodyDevice(pOnce);
    pBody->append(namePart);
    pBody->append(filePart);

    QNetworkRequest request(QUrl(pPrinter->baseUrl + QStringLiteral("/ajax/gcodefiles/upload")));
    request.setRawHeader("X-Requested-With", "XMLHttpRequest");
    // A printer that takes nothing more, or says nothing, for the base time
    // ends the upload; so does one that has not answered when a file of this
    // size should long have gone over.
    request.setTransferTimeout(m_nUploadBaseMs);
    const qint64 nBytes = QFileInfo(sGCodePath).size();
    m_currentPrinter = sPrinterName;
    QNetworkReply* pReply = m_networkManager.post(request, pBody);
    pBody->setParent(pReply);
    pOnce->SetReply(pReply);
    LimitTime(pReply, UploadTimeLimit(nBytes));
    // Every step of the chain goes to the printer it began with, also when
    // another chain starts meanwhile.
    pReply->setProperty(kChainPrinter, sPrinterName);
    connect(pReply, SIGNAL(finished()), this, SLOT(gcodeFileUploaded()));
    return QString();
}

void OctoprintAPI::gcodeFileUploaded()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        return;
    }
    pReply->deleteLater();
    const QString sPrinter = ChainPrinter(pReply);
    const int nStatus = ReplyStatus(pReply);
    const QByteArray body = Body(pReply);
    if (nStatus != 200) {
        const OctoprintPrinter* pPrinter = FindPrinter(sPrinter);
        const QString sKey = pPrinter != nullptr ? pPrinter->apiKey : QString();
        ReportFailure(pReply, body, sKey);
        emit onPrintProcessed(false, Refusal(kUploadFailed, pReply, sKey));
        return;
    }
    const OctoprintPrinterState state = GetPrinterState(sPrinter);
    if (!state.operational || !state.ready || state.printing) {
        emit onPrintProcessed(false, kPrinterUnavailable);
        return;
    }
    boost::property_tree::ptree tree;
    boost::optional<std::string> sStored;
    if (ReadJson(body, tree)) {
        sStored = tree.get_optional<std::string>("filename");
    }
    if (!sStored) {
        // An answer without the stored file's name cannot be followed up:
        // say so rather than end the chain without a word.
        emit onPrintProcessed(false, kUnreadableAnswer);
        return;
    }
    LoadGCodeFile(sPrinter, QString::fromStdString(*sStored));
}

OctoprintPrinterState OctoprintAPI::GetPrinterState(const QString& sPrinterName)
{
    OctoprintPrinterState state;
    const OctoprintPrinter* pFound = FindPrinter(sPrinterName);
    if (pFound == nullptr) {
        return state;
    }
    const OctoprintPrinter printer = *pFound;  // the list may change while we wait
    RegisterNetworkManager();
    QUrl url(printer.baseUrl + QStringLiteral("/api") + QStringLiteral("/state"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), printer.apiKey);
    url.setQuery(query);
    QPointer<QNetworkReply> pReply = m_networkManager.get(QNetworkRequest(url));
    // Waits for this request's own answer, at most the time limit; other
    // replies of the client go on being handled meanwhile.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(pReply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!pReply->isFinished()) {
        timer.start(m_nStateTimeLimitMs);
        loop.exec();
    }
    if (pReply.isNull()) {
        return state;
    }
    pReply->deleteLater();
    if (!pReply->isFinished()) {
        // No answer in time: the printer counts as unavailable.
        pReply->abort();
        return state;
    }
    const QByteArray body = pReply->readAll();
    if (ReplyStatus(pReply) != 200) {
        ReportFailure(pReply, body, printer.apiKey);
        return state;
    }
    boost::property_tree::ptree tree;
    if (ReadJson(body, tree)) {
        state.operational = tree.get("state.flags.operational", false);
        state.ready = tree.get("state.flags.ready", false);
        state.printing = tree.get("state.flags.printing", false);
    }
    return state;
}

bool OctoprintAPI::LoadGCodeFile(const QString& sPrinterName, const QString& sServerFileName)
{
    const OctoprintPrinter* pPrinter = FindPrinter(sPrinterName);
    if (pPrinter == nullptr) {
        emit onPrintProcessed(false, kLoadFailed);
        return true;
    }
    QNetworkRequest request(QUrl(pPrinter->baseUrl + QStringLiteral("/ajax/gcodefiles/load")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* pReply =
        PostOnce(m_networkManager, request, QByteArray("filename=") + QUrl::toPercentEncoding(sServerFileName));
    LimitTime(pReply, m_nAnswerTimeLimitMs);
    pReply->setProperty(kChainPrinter, sPrinterName);
    connect(pReply, SIGNAL(finished()), this, SLOT(gcodeFileloaded()));
    return true;
}

void OctoprintAPI::gcodeFileloaded()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply != nullptr) {
        pReply->deleteLater();
        if (ReplyStatus(pReply) == 200) {
            StartPrintJob(ChainPrinter(pReply));
            return;
        }
        const OctoprintPrinter* pPrinter = FindPrinter(ChainPrinter(pReply));
        const QString sKey = pPrinter != nullptr ? pPrinter->apiKey : QString();
        ReportFailure(pReply, Body(pReply), sKey);
        emit onPrintProcessed(false, Refusal(kLoadFailed, pReply, sKey));
        return;
    }
    emit onPrintProcessed(false, kLoadFailed);
}

bool OctoprintAPI::StartPrintJob(const QString& sPrinterName)
{
    const OctoprintPrinter* pPrinter = FindPrinter(sPrinterName);
    if (pPrinter == nullptr) {
        emit onPrintProcessed(false, kStartFailed);
        return true;
    }
    QNetworkRequest request(QUrl(pPrinter->baseUrl + QStringLiteral("/ajax/control/job")));
    // The form type the network layer would send by default, named so that
    // it does not warn about it.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* pReply = PostOnce(m_networkManager, request, QByteArray("command=start"));
    LimitTime(pReply, m_nAnswerTimeLimitMs);
    pReply->setProperty(kChainPrinter, sPrinterName);
    connect(pReply, SIGNAL(finished()), this, SLOT(printStarted()));
    return true;
}

void OctoprintAPI::printStarted()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply != nullptr) {
        pReply->deleteLater();
        if (ReplyStatus(pReply) == 200) {
            emit onPrintProcessed(true, QString());
            return;
        }
        const OctoprintPrinter* pPrinter = FindPrinter(ChainPrinter(pReply));
        const QString sKey = pPrinter != nullptr ? pPrinter->apiKey : QString();
        ReportFailure(pReply, Body(pReply), sKey);
        emit onPrintProcessed(false, Refusal(kStartFailed, pReply, sKey));
        return;
    }
    emit onPrintProcessed(false, kStartFailed);
}

qint64 OctoprintAPI::UploadTimeLimit(qint64 nBytes) const
{
    return m_nUploadBaseMs + std::max<qint64>(nBytes, 0) * 1000 / m_nUploadBytesPerSecond;
}

}  // namespace prx
