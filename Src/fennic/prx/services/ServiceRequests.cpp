/*
 * Builds multipart bodies, reads replies and settings, and passes on questions about the active
 * service, model order and progress dialog to the services manager. A multipart body is a run of
 * MultipartPart results closed by one MultipartEnd, sent with MultipartContentType as its content
 * type; all three must use the same boundary.
 */
#include "prx/services/ServiceRequests.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QSettings>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <sstream>

#include "prx/services/PrintServicesMgr.h"
#include "sys/SettingsLock.h"

namespace prx {

const char kMultipartBoundary[] = "-----------------------------7d935033608e2";

QByteArray MultipartContentType()
{
    return QByteArray("multipart/form-data; boundary=") + kMultipartBoundary;
}

QByteArray MultipartPart(const QList<QByteArray>& vHeaderLines, const QByteArray& content)
{
    // The leading line break ends the content of the part before, so content is appended without
    // one of its own.
    QByteArray part = QByteArray("\r\n--") + kMultipartBoundary + "\r\n";
    for (const QByteArray& sLine : vHeaderLines) {
        part += sLine + "\r\n";
    }
    return part + "\r\n" + content;
}

QByteArray MultipartEnd()
{
    return QByteArray("\r\n--") + kMultipartBoundary + "--\r\n";
}

int ReplyStatus(const QNetworkReply* pReply)
{
    // With no answer the attribute is an invalid QVariant, which toInt() turns into 0.
    return pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool ReadJson(const QByteArray& body, boost::property_tree::ptree& tree)
{
    try {
        std::istringstream stream(body.toStdString());
        boost::property_tree::read_json(stream, tree);
        return true;
    } catch (const boost::property_tree::ptree_error&) {
        return false;
    }
}

QString JsonQuoted(const QString& sText)
{
    // The text stays on one line and non-ASCII characters stay unescaped UTF-8; an invalid byte
    // sequence becomes a replacement character instead of throwing.
    return QString::fromStdString(
        nlohmann::json(sText.toStdString()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString ServiceSetting(const char* pKey, const char* pDefault)
{
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    const QString sValue = pSettings->value(QStringLiteral("PrintServices/") + QLatin1String(pKey)).toString();
    return sValue.isEmpty() ? QString::fromUtf8(pDefault) : sValue;
}

bool IsActiveService(const IPrintService* pService)
{
    return PrintServicesMgr::Instance()->GetActiveService() == pService;
}

QList<ServiceModel*> InModelOrder(const QList<ServiceModel*>& lModels)
{
    // With A, B, C in the manager, the list C, X, A comes back as A, C, X. A model given twice is
    // returned once.
    QList<ServiceModel*> lOrder;
    for (ServiceModel* pModel : PrintServicesMgr::Instance()->GetModels()) {
        if (lModels.contains(pModel)) {
            lOrder.append(pModel);
        }
    }
    for (ServiceModel* pModel : lModels) {
        if (!lOrder.contains(pModel)) {
            lOrder.append(pModel);
        }
    }
    return lOrder;
}

void ShowSendStatus(int nState)
{
    if (QObject* pDialog = PrintServicesMgr::Instance()->GetProgressDialog()) {
        // The slot is called by its name, so the dialog must keep an invokable SetStatus that
        // takes two ints.
        QMetaObject::invokeMethod(pDialog, "SetStatus", Q_ARG(int, nState), Q_ARG(int, 0));
    }
}

void AbortQuietly(const QList<QPointer<QNetworkReply>>& lReplies, QObject* pReceiver)
{
    for (const QPointer<QNetworkReply>& pReply : lReplies) {
        if (pReply != nullptr) {
            // Disconnecting has to come first, because abort() emits finished() before it returns.
            QObject::disconnect(pReply, nullptr, pReceiver, nullptr);
            if (pReply->isRunning()) {
                pReply->abort();
            }
        }
    }
}

}  // namespace prx
