#include "prx/services/OctoprintAPI.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <sstream>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "prx/bonjour/BonjourServiceBrowser.h"
#include "prx/bonjour/BonjourServiceResolver.h"
#include "sys/fcLog.h"
#include "platform/DebugOutput.h"

namespace prx {

namespace {

// The printer model a server's name stands for: the name it is listed
// under, its maker and its build volume (the same on every side).
void RecogniseModel(QString& sName, PrinterParameters& parameters)
{
    if (sName.contains(QLatin1String("series1"), Qt::CaseInsensitive) && !sName.contains(QLatin1String("Type"))) {
        sName = QStringLiteral("Type A 2014 ") + sName;
        parameters.m_sCompany = QStringLiteral("Type A");
        parameters.m_dDepth = parameters.m_dWidth = parameters.m_dHeight = 300.0;
    } else if (sName.contains(QLatin1String("Printrbot"), Qt::CaseInsensitive)) {
        parameters.m_sCompany = QStringLiteral("Printrbot");
        const double dSide = sName.contains(QLatin1String("Metal"), Qt::CaseInsensitive) ? 150.0 : 100.0;
        parameters.m_dDepth = parameters.m_dWidth = parameters.m_dHeight = dSide;
    }
}

// Set on a reply that its time limit ended.
constexpr const char* kTimedOut = "octoprintTimedOut";

std::function<void(QNetworkAccessManager*)>& Registration()
{
    static std::function<void(QNetworkAccessManager*)> s_Registration;
    return s_Registration;
}

}  // namespace

void OctoprintAPI::SetNetworkManagerRegistration(std::function<void(QNetworkAccessManager*)> registration)
{
    Registration() = std::move(registration);
}

OctoprintAPI* OctoprintAPI::Instance()
{
    static OctoprintAPI* s_pClient = new OctoprintAPI;
    return s_pClient;
}

OctoprintAPI::OctoprintAPI() = default;

void OctoprintAPI::RegisterNetworkManager()
{
    if (!m_bRegistered) {
        m_bRegistered = true;
        if (Registration()) {
            Registration()(&m_networkManager);
        }
    }
}

void OctoprintAPI::StartDiscovery()
{
    const QString sList = QString::fromLocal8Bit(qgetenv("OCTOPRINT_NETWORK_PRINTER"));
    for (const QString& sAddress : sList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        printerFound(sAddress);
    }
    m_pBrowser = new BonjourServiceBrowser(this);
    connect(m_pBrowser, SIGNAL(currentBonjourRecordsChanged(QList<BonjourRecord>)), this,
            SLOT(updateRecords(QList<BonjourRecord>)));
    m_pBrowser->startBrowsing(QStringLiteral("_http._tcp"));
}

void OctoprintAPI::ClearPrinters()
{
    m_printers.clear();
}

bool OctoprintAPI::HasPrinter(const QString& sName) const
{
    for (int i = m_printers.size() - 1; i >= 0; --i) {
        if (m_printers[i].first == sName) {
            return true;
        }
    }
    return false;
}

OctoprintPrinter* OctoprintAPI::FindPrinter(const QString& sName)
{
    for (auto& entry : m_printers) {
        if (entry.first == sName) {
            return &entry.second;
        }
    }
    return nullptr;
}

QStringList OctoprintAPI::GetPrinterNames() const
{
    QStringList names;
    for (const auto& entry : m_printers) {
        names.append(entry.first);
    }
    return names;
}

void OctoprintAPI::updateRecords(const QList<BonjourRecord>& list)
{
    for (const BonjourRecord& record : list) {
        m_pResolver = new BonjourServiceResolver(this);
        connect(m_pResolver, SIGNAL(bonjourRecordResolved(QHostInfo, int)), this,
                SLOT(connectToServer(QHostInfo, int)));
        m_pResolver->resolveRecord(record);
    }
}

void OctoprintAPI::connectToServer(const QHostInfo& hostInfo, int nPort)
{
    for (const QHostAddress& address : hostInfo.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            printerFound(QStringLiteral("http://") + address.toString() + QLatin1Char(':') + QString::number(nPort));
            return;
        }
    }
}

void OctoprintAPI::printerFound(const QString& sAddress)
{
    RegisterNetworkManager();
    const QString sServer = sAddress.startsWith(QLatin1String("http")) ? sAddress : QStringLiteral("http://") + sAddress;
    QNetworkReply* pReply = m_networkManager.get(QNetworkRequest(QUrl(sServer + QStringLiteral("/ajax/settings"))));
    LimitTime(pReply, m_nAnswerTimeLimitMs);
    connect(pReply, SIGNAL(finished()), this, SLOT(printerSettingsDownloaded()));
}

void OctoprintAPI::printerSettingsDownloaded()
{
    auto* pReply = qobject_cast<QNetworkReply*>(sender());
    if (pReply == nullptr) {
        return;
    }
    pReply->deleteLater();
    const int nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = pReply->readAll();
    if (nStatus != 200) {
        ReportFailure(pReply, body, QString());
        return;
    }
    const QString sBaseUrl = BaseUrlOf(pReply->url());
    QString sName;
    OctoprintPrinter printer;
    try {
        boost::property_tree::ptree tree;
        std::istringstream stream(body.toStdString());
        boost::property_tree::read_json(stream, tree);
        if (!tree.get<bool>("api.enabled")) {
            return;
        }
        printer.apiKey = QString::fromStdString(tree.get<std::string>("api.key"));
        sName = QString::fromStdString(tree.get<std::string>("appearance.name"));
    } catch (const boost::property_tree::ptree_error& e) {
        // The settings cannot be read: no printer, and the reason in the log
        // (it never holds the reply's values).
        fcLog::Printf("[OctoprintAPI] the settings of %s could not be read: %s", sBaseUrl.toUtf8().constData(),
                      e.what());
        return;
    }
    RecogniseModel(sName, printer.parameters);
    printer.parameters.m_sName = sName;
    printer.parameters.m_sTechnology = QStringLiteral("extrusion");
    printer.parameters.m_nUnits = 0;
    printer.parameters.m_bUserPrinter = false;
    printer.parameters.m_bEditable = false;
    if (HasPrinter(sName)) {
        return;
    }
    printer.name = sName;
    printer.baseUrl = sBaseUrl;
    m_printers.append(qMakePair(sName, printer));
    emit onPrinterAdded(sName);
}

QString OctoprintAPI::BaseUrlOf(const QUrl& url)
{
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') + QString::number(url.port(5000));
}

QString OctoprintAPI::Loggable(QString sText, const QString& sApiKey)
{
    // Web addresses in the texts lose their query (the state query carries
    // the key there), and the key itself is blanked wherever it appears.
    static const QRegularExpression s_Query(QStringLiteral("(\\w+://[^\\s?]*)\\?\\S*"));
    sText.replace(s_Query, QStringLiteral("\\1"));
    if (!sApiKey.isEmpty()) {
        sText.replace(sApiKey, QStringLiteral("[key]"));
    }
    return sText;
}

void OctoprintAPI::ReportFailure(QNetworkReply* pReply, const QByteArray& body, const QString& sApiKey)
{
    const QString sError = Loggable(pReply->errorString(), sApiKey);
    qDebug().noquote() << sError;
    qDebug().noquote() << Loggable(QString::fromUtf8(body), sApiKey);
    xgm::DebugPrintf("PRINTER SETTINGS_API request returned with : %.900s", sError.toUtf8().constData());
}

void OctoprintAPI::LimitTime(QNetworkReply* pReply, qint64 nMilliseconds)
{
    auto* pTimer = new QTimer(pReply);
    pTimer->setSingleShot(true);
    connect(pTimer, &QTimer::timeout, pReply, [pReply] {
        if (pReply->isRunning()) {
            pReply->setProperty(kTimedOut, true);
            pReply->abort();
        }
    });
    connect(pReply, &QNetworkReply::finished, pTimer, &QTimer::stop);
    pTimer->start(static_cast<int>(std::min<qint64>(std::max<qint64>(nMilliseconds, 0), INT_MAX)));
}

QString OctoprintAPI::Refusal(const QString& sStepFailed, QNetworkReply* pReply, const QString& sApiKey)
{
    const QVariant status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 0) {
        QString sReason = pReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        sReason = Loggable(sReason.left(200), sApiKey);
        return sStepFailed + QStringLiteral(": the printer answered %1%2")
                                 .arg(status.toInt())
                                 .arg(sReason.isEmpty() ? QString() : QLatin1Char(' ') + sReason);
    }
    if (pReply->property(kTimedOut).toBool() || pReply->error() == QNetworkReply::OperationCanceledError) {
        return sStepFailed + QStringLiteral(": the printer did not answer in time");
    }
    if (pReply->error() == QNetworkReply::ContentReSendError) {
        // A request that goes out once (the print job's) whose connection
        // closed once it had started to go out: the printer may have acted
        // on it, and it is not sent again.
        return sStepFailed +
               QStringLiteral(": the printer did not answer (the connection closed before an answer came)");
    }
    return sStepFailed + QStringLiteral(": the printer did not answer (%1)").arg(Loggable(pReply->errorString(), sApiKey));
}

}  // namespace prx
