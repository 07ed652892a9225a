// Publishing to the asset library: the asset, its model files and thumbnail
// sent to the upload server and recorded in the asset; and taking an
// existing asset's earlier files away.

#include "qtui/dialogs/QMarketplaceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "qtui/dialogs/QMarketplaceReplies.h"

namespace kelGA {

namespace {

// Separates the parts of an upload. The same text has to stand in the body that MultipartBody
// builds and in the Content-Type header that UploadFile sends, or the receiver can't split the
// body. It must not occur inside the sent data.
const char* const kBoundary = "---------------------------723690991551375881941828858";
// Model units (millimetres) to centimetres.
const char* const kModelToCentimeters = "0.1";

// Percent-encodes one value for use in an address, so that a character such as "&" or "=" inside
// it can't start a new parameter: "a&b c" becomes "a%26b%20c". The result is pure ASCII, so the
// Latin-1 conversion loses nothing. Pass single values, not whole addresses, and don't use it on
// form entries, which sync_CallPostAPI encodes itself.
QString Encoded(const QString& sValue)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(sValue));
}

// Builds the whole upload in memory: an "action" part with an empty value, then the file's bytes
// under its bare name without the folder. Each part's headers end with an empty line, hence the
// doubled "\r\n".
QByteArray MultipartBody(const QString& sFilePath)
{
    const QByteArray sBoundary(kBoundary);
    QByteArray body;
    body += "--" + sBoundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"action\"\r\n\r\n";
    body += "\r\n";
    body += "--" + sBoundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + QFileInfo(sFilePath).fileName().toUtf8() +
            "\"\r\n";
    body += "Content-Type: multipart/form-data\r\n\r\n";
    // Opened without the text flag, so the bytes go out unchanged on every platform, line ends
    // included.
    QFile file(sFilePath);
    if (file.open(QIODevice::ReadOnly)) {
        body += file.readAll();
    }
    // The line break before the boundary belongs to the delimiter and not to the file, so it adds
    // nothing to the stored content. The two extra dashes at the end mark the last part.
    body += "\r\n--" + sBoundary + "--\r\n";
    return body;
}

}  // namespace

// Adds the current application code and session to a POST for the publishing service. The form
// takes plain values; encoding them beforehand would encode them twice.
int QMarketplaceManager::PostService(const QString& sUrl, const QMap<QString, QString>& form, QByteArray& body)
{
    return sync_CallPostAPI(m_sAppCode, m_sSession, sUrl, form, body);
}

// Type, metadata, session and application code travel in the address, while the caller's form is
// forwarded unchanged. The reply is read only after a 200, and its "ASSETID" is the id that the
// upload, publish and delete methods take.
QString QMarketplaceManager::CreateAsset(const QString& sType, const QString& sMetadata,
                                         const QMap<QString, QString>& form)
{
    const QString sUrl = m_sLibraryServiceUrl + QStringLiteral("/Fennic/v1/CreateAsset?type=") + Encoded(sType) +
                         QStringLiteral("&metadata=") + Encoded(sMetadata) + QStringLiteral("&session=") +
                         Encoded(m_sSession) + QStringLiteral("&afc=") + Encoded(m_sAppCode);
    QByteArray body;
    QString sAssetId;
    if (PostService(sUrl, form, body) != 200 ||
        !QMarketplaceReplies::ReadText(body, QStringLiteral("ASSETID"), sAssetId)) {
        return QString();
    }
    return sAssetId;
}

QString QMarketplaceManager::GetUploadServer()
{
    QByteArray body;
    QString sServer;
    if (sync_CallGetAPI(m_sAppCode, m_sSession, m_sApiUrlHttp + QStringLiteral("/API/v1/Server/Upload"), body) !=
            200 ||
        !QMarketplaceReplies::ReadText(body, QStringLiteral("UPLOAD"), sServer)) {
        return QString();
    }
    return sServer;
}

bool QMarketplaceManager::UploadFile(const QString& sFilePath, const QString& sUploadServer, QByteArray& reply)
{
    // Cleared before the checks, so an early return can't leave the bytes of a previous upload in
    // the caller's buffer.
    reply.clear();
    if (sFilePath.isEmpty() || sUploadServer.isEmpty()) {
        return false;
    }
    const QByteArray body = MultipartBody(sFilePath);
    CallOptions options;
    // Sends the session header even when the session is empty; without this option it would be
    // left out then.
    options.bAlwaysSendSession = true;
    options.eProgress = Progress::Upload;
    options.pCallName = "UploadFile";
    // The length is that of the whole multipart body, delimiters and part headers included, not
    // that of the file.
    options.vHeaders = {{"Content-Type", QByteArray("multipart/form-data; boundary=") + kBoundary},
                        {"Content-Length", QByteArray::number(body.size())}};
    return Call(Method::Post, m_sAppCode, m_sSession, QStringLiteral("http://") + sUploadServer + "/v1/Upload", body,
                options, reply) == 200;
}

// Works in three steps: upload each file, create a model folder, then record all files in that
// folder with one request. The folder is created only after every upload has succeeded, so a
// failed upload ends the call before the asset is given a new folder.
bool QMarketplaceManager::UploadAsset(const QString& sAssetId, const QString& sMainFile)
{
    const QString sServer = GetUploadServer();
    const QFileInfo main(sMainFile);
    const QString sMainSuffix = main.suffix().toUpper();
    // Left empty for any main file other than an OBJ, and an empty filter list lets every file of
    // the folder through. Subfolders are not entered in either case.
    QStringList vPatterns;
    if (sMainSuffix == QLatin1String("OBJ")) {
        vPatterns = QStringList{QStringLiteral("*.obj"), QStringLiteral("*.mtl"), QStringLiteral("*.jpg"),
                                QStringLiteral("*.png")};
    }
    QDir folder = main.absoluteDir();
    folder.setNameFilters(vPatterns);
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);

    // Three parallel lists: entry i of each describes the same uploaded file. They are joined by
    // commas below, so their order and length must stay equal. Files "chair.mtl", "chair.obj" and
    // "wood.jpg" give the types "MTL,OBJ,JPG".
    QStringList vItemIds;
    QStringList vTypes;
    QStringList vNames;
    for (const QFileInfo& file : folder.entryInfoList()) {
        const QString sSuffix = file.suffix();
        ShowStage(0, sSuffix == QLatin1String("obj") || sSuffix == QLatin1String("stl")
                         ? tr("Uploading mesh")
                         : tr("Uploading material"));
        QByteArray reply;
        QString sItemId;
        QString sStoredName;
        // An empty server name is caught here too, since UploadFile then returns false on the
        // first file. Nothing is appended until both the item id and the stored name are read,
        // which keeps the three lists in step.
        if (!UploadFile(file.absoluteFilePath(), sServer, reply) || reply.isEmpty() ||
            !QMarketplaceReplies::ReadText(reply, QStringLiteral("FILEITEMIDS"), sItemId) ||
            !QMarketplaceReplies::ReadText(reply, QStringLiteral("FILES"), sStoredName)) {
            return false;
        }
        vItemIds.append(sItemId);
        vTypes.append(sSuffix.toUpper());
        vNames.append(sStoredName);
    }

    ShowStage(-1, tr("Saving Asset to Velto..."));
    QByteArray body;
    QString sFolderId;
    // The next request has to name the new folder, so a 200 with an empty id counts as a failure
    // as well.
    if (PostService(m_sLibraryServiceUrl + QStringLiteral("/Fennic/v1/CreateModelFolder?afc=") + Encoded(m_sAppCode) +
                        QStringLiteral("&session=") + Encoded(m_sSession) + QStringLiteral("&assetId=") +
                        Encoded(sAssetId),
                    {{QStringLiteral("assetId"), sAssetId}}, body) != 200 ||
        !QMarketplaceReplies::ReadText(body, QStringLiteral("modelFolderId"), sFolderId) || sFolderId.isEmpty()) {
        return false;
    }

    const QString sIds = vItemIds.join(QLatin1Char(','));
    const QString sTypes = vTypes.join(QLatin1Char(','));
    const QString sNames = vNames.join(QLatin1Char(','));
    QString sUrl = m_sLibraryServiceUrl + QStringLiteral("/Fennic/v1/AddModelFile?modelFolderId=") +
                   Encoded(sFolderId) + QStringLiteral("&afc=") + Encoded(m_sAppCode) + QStringLiteral("&session=") +
                   Encoded(m_sSession) + QStringLiteral("&assetId=") + Encoded(sAssetId) +
                   QStringLiteral("&fileItemId=") + Encoded(sIds) + QStringLiteral("&fileType=") + Encoded(sTypes) +
                   QStringLiteral("&fileName=") + Encoded(sNames) + QStringLiteral("&ModelToCentimeters=") +
                   QLatin1String(kModelToCentimeters);
    // Repeats the address parameters as plain text, except for the session and application code. A
    // parameter added or changed must be changed in both places, as the STL case below does.
    QMap<QString, QString> form{{QStringLiteral("assetId"), sAssetId},
                                {QStringLiteral("fileItemId"), sIds},
                                {QStringLiteral("fileType"), sTypes},
                                {QStringLiteral("fileName"), sNames},
                                {QStringLiteral("ModelToCentimeters"), QLatin1String(kModelToCentimeters)},
                                {QStringLiteral("modelFolderId"), sFolderId}};
    if (sMainSuffix == QLatin1String("STL")) {
        sUrl += QStringLiteral("&NumVertices=-1");
        form.insert(QStringLiteral("NumVertices"), QStringLiteral("-1"));
    }
    return PostService(sUrl, form, body) == 200;
}

// Uploads the image first, because the request that attaches it to the asset refers to it by the
// item id from the upload reply. The stored name isn't needed here, unlike for model files.
bool QMarketplaceManager::UploadThumbnail(const QString& sAssetId, const QString& sImagePath,
                                          const QString& sThumbnailData)
{
    const QString sServer = GetUploadServer();
    ShowStage(0, tr("Uploading Thumbnail..."));
    QByteArray reply;
    QString sItemId;
    if (!UploadFile(sImagePath, sServer, reply) || reply.isEmpty() ||
        !QMarketplaceReplies::ReadText(reply, QStringLiteral("FILEITEMIDS"), sItemId)) {
        return false;
    }
    const QString sUrl = m_sLibraryServiceUrl + QStringLiteral("/Fennic/v1/AddAssetThumbnail?afc=") +
                         Encoded(m_sAppCode) + QStringLiteral("&session=") + Encoded(m_sSession) +
                         QStringLiteral("&assetId=") + Encoded(sAssetId) + QStringLiteral("&fileItemId=") +
                         Encoded(sItemId) + QStringLiteral("&ModelToCentimeters=") +
                         QLatin1String(kModelToCentimeters) + QStringLiteral("&thumbnailData=") +
                         Encoded(sThumbnailData);
    const QMap<QString, QString> form{{QStringLiteral("assetId"), sAssetId},
                                      {QStringLiteral("fileItemId"), sItemId},
                                      {QStringLiteral("ModelToCentimeters"), QLatin1String(kModelToCentimeters)},
                                      {QStringLiteral("thumbnailData"), sThumbnailData}};
    QByteArray body;
    return PostService(sUrl, form, body) == 200;
}

// Only the gallery flag varies; "publish" is sent as "true" either way.
bool QMarketplaceManager::PublishAsset(const QString& sAssetId, bool bGallery)
{
    const QString sGallery = bGallery ? QStringLiteral("true") : QStringLiteral("false");
    const QString sUrl = m_sLibraryServiceUrl + QStringLiteral("/Fennic/v1/PublishAsset?&afc=") + Encoded(m_sAppCode) +
                         QStringLiteral("&session=") + Encoded(m_sSession) + QStringLiteral("&assetId=") +
                         Encoded(sAssetId) + QStringLiteral("&gallery=") + sGallery + QStringLiteral("&publish=true");
    const QMap<QString, QString> form{{QStringLiteral("assetId"), sAssetId},
                                      {QStringLiteral("gallery"), sGallery},
                                      {QStringLiteral("publish"), QStringLiteral("true")}};
    QByteArray body;
    return PostService(sUrl, form, body) == 200;
}

// Shared by the folder and thumbnail deletions: one POST fetches the ids, then one POST per id
// deletes them in list order. The key names the id in both the address and the form, so
// "thumbnailId" with id "42" ends the address with "&thumbnailId=42". Items deleted before a
// failure stay deleted.
bool QMarketplaceManager::DeleteListed(const QString& sAssetId, const char* pListCall, const char* pDeleteCall,
                                       const char* pIdKey)
{
    const QString sQuery = QStringLiteral("?afc=") + Encoded(m_sAppCode) + QStringLiteral("&session=") +
                           Encoded(m_sSession) + QStringLiteral("&assetId=") + Encoded(sAssetId);
    QMap<QString, QString> form{{QStringLiteral("assetId"), sAssetId},
                                {QStringLiteral("session"), m_sSession},
                                {QStringLiteral("afc"), m_sAppCode}};
    QByteArray body;
    QStringList vIds;
    if (PostService(m_sLibraryServiceUrl + QStringLiteral("/Fennic/v1/") + QLatin1String(pListCall) + sQuery, form,
                    body) != 200 ||
        !QMarketplaceReplies::ReadIdList(body, vIds)) {
        return false;
    }
    for (const QString& sId : vIds) {
        // Inserting under an existing key replaces its value, so each request carries just its own
        // id.
        form.insert(QLatin1String(pIdKey), sId);
        if (PostService(m_sLibraryServiceUrl + QStringLiteral("/Fennic/v1/") + QLatin1String(pDeleteCall) + sQuery +
                            QLatin1Char('&') + QLatin1String(pIdKey) + QLatin1Char('=') + Encoded(sId),
                        form, body) != 200) {
            return false;
        }
    }
    return true;
}

bool QMarketplaceManager::DeleteModelFolders(const QString& sAssetId)
{
    return DeleteListed(sAssetId, "GetModelForAsset", "DeleteModelFolder", "modelFolderId");
}

bool QMarketplaceManager::DeleteAssetThumbnails(const QString& sAssetId)
{
    return DeleteListed(sAssetId, "GetAssetThumbnails", "DeleteAssetThumbnail", "thumbnailId");
}

// Doesn't go through DeleteListed because the file ids are taken from the asset's own record,
// fetched with a GET from the secure API base, and not from a list call of the publishing service.
// The deletions themselves do go to that service, and the first one that fails ends the loop.
bool QMarketplaceManager::DeleteModelFiles(const QString& sAssetId)
{
    QByteArray body;
    QStringList vIds;
    if (sync_CallGetAPI(m_sAppCode, m_sSession,
                        m_sApiUrl + QStringLiteral("/API/v1/Asset/") + Encoded(sAssetId), body) != 200 ||
        !QMarketplaceReplies::ReadModelFileIds(body, vIds)) {
        return false;
    }
    const QString sQuery = QStringLiteral("?afc=") + Encoded(m_sAppCode) + QStringLiteral("&session=") +
                           Encoded(m_sSession) + QStringLiteral("&assetId=") + Encoded(sAssetId);
    for (const QString& sId : vIds) {
        const QMap<QString, QString> form{{QStringLiteral("assetId"), sAssetId},
                                          {QStringLiteral("session"), m_sSession},
                                          {QStringLiteral("afc"), m_sAppCode},
                                          {QStringLiteral("modelFileId"), sId}};
        if (PostService(m_sLibraryServiceUrl + QStringLiteral("/Fennic/v1/DeleteModelFile") + sQuery +
                            QStringLiteral("&modelFileId=") + Encoded(sId),
                        form, body) != 200) {
            return false;
        }
    }
    return true;
}

}  // namespace kelGA
