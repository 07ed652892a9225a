#pragma once
// What the web print services (Sculpteo, i.materialise) share about their
// requests: the multipart body they both build around one boundary, a reply's
// status, JSON strings, their settings, the send-progress dialog's state and
// a quiet abort. UI thread only.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <boost/property_tree/ptree_fwd.hpp>

class QNetworkReply;
class QObject;

namespace prx {

class IPrintService;
class ServiceModel;

/// The boundary of the services' multipart bodies (29 hyphens and a number).
extern const char kMultipartBoundary[];

/// "multipart/form-data; boundary=" and the boundary.
QByteArray MultipartContentType();
/// One part: the delimiter line, the header lines, an empty line, the content.
QByteArray MultipartPart(const QList<QByteArray>& vHeaderLines, const QByteArray& content);
/// The closing delimiter.
QByteArray MultipartEnd();

/// The reply's HTTP status (0 when there was no answer).
int ReplyStatus(const QNetworkReply* pReply);
/// Reads the body as JSON; false when it is not JSON.
bool ReadJson(const QByteArray& body, boost::property_tree::ptree& tree);
/// The text as a JSON string literal, quotes and control characters escaped.
QString JsonQuoted(const QString& sText);
/// The application setting under "PrintServices/" and the key; the default
/// when it is not set or empty.
QString ServiceSetting(const char* pKey, const char* pDefault);
/// Whether the service is the manager's active one.
bool IsActiveService(const IPrintService* pService);
/// The models in the manager's model order, those it does not list last.
QList<ServiceModel*> InModelOrder(const QList<ServiceModel*>& lModels);
/// Sets the manager's send-progress dialog to the state (nothing without one).
void ShowSendStatus(int nState);
/// Aborts every running reply of the list after cutting it off from the
/// receiver, so that none of the receiver's slots runs for it.
void AbortQuietly(const QList<QPointer<QNetworkReply>>& lReplies, QObject* pReceiver);

}  // namespace prx
