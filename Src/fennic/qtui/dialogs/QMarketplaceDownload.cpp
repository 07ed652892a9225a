// Downloading an asset's files from the library into an owner-only folder of
// its own, for the open dialog to import.

#include "qtui/dialogs/QMarketplaceManager.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "qtui/dialogs/QMarketplaceReplies.h"
#include "sys/SafeFileName.h"
#include "sys/WholeFileWrite.h"

namespace kelGA {

namespace {

bool IsModelSuffix(const QString& sSuffix)
{
    return sSuffix == QLatin1String("obj") || sSuffix == QLatin1String("stl");  // case-sensitive, as the server names
}

}  // namespace

QString QMarketplaceManager::SafeFileName(const QString& sName) { return fc::SafeFileName(sName); }

bool QMarketplaceManager::GetAssetFiles(const QString& sAssetId, QMap<QString, QString>& files, QString& sStlFileId,
                                        QString& sMediaType)
{
    QByteArray body;
    if (sync_CallGetAPI(m_sAppCode, m_sSession,
                        m_sApiUrl + QStringLiteral("/API/v1/Asset/") +
                            QString::fromLatin1(QUrl::toPercentEncoding(sAssetId)),
                        body) != 200) {
        return false;
    }
    QString sAsset;
    if (!QMarketplaceReplies::ReadText(body, QStringLiteral("ASSET"), sAsset)) {
        return false;  // not JSON, or no asset record
    }
    const QString sText = QString::fromUtf8(body);
    const QString sFormats = QStringLiteral("ASSET.FILEFORMATS.FILEFORMAT");
    const QString sTextures = QStringLiteral("ASSET.TEXTURESFILES.TEXTURESFILE");
    const QString sId = QStringLiteral("ID");
    sMediaType = GetJsonValue(sText, QStringLiteral("ASSET.MEDIA_TYPE"));
    const QString sName = GetJsonValue(sText, QStringLiteral("ASSET.ASSET_NAME"));
    const QString sObjId = FindJsonArrayValue(sText, sFormats, sId, QStringLiteral("119"), QStringLiteral("FILEID"));
    if (!sObjId.isEmpty()) {
        files[sObjId] = sName + QStringLiteral(".obj");
        // A texture's name is looked up by a substring of the ID, the last
        // match winning: that is how the library's records are read.
        for (const QString& sTexture : GetJsonArrayValues(sText, sTextures, sId)) {
            files[sTexture] = FindJsonArrayValue(sText, sTextures, sId, sTexture, QStringLiteral("NAME"));
        }
    }
    sStlFileId = FindJsonArrayValue(sText, sFormats, sId, QStringLiteral("197"), QStringLiteral("FILEID"));
    return true;
}

QString QMarketplaceManager::GetDownloadUrl(const QString& sAssetId, const QString& sFileId)
{
    QByteArray body;
    QString sServer;
    if (sync_CallGetAPI(m_sAppCode, m_sSession, m_sApiUrl + QStringLiteral("/API/v1/Server/Download"), body) != 200 ||
        !QMarketplaceReplies::ReadText(body, QStringLiteral("DOWNLOAD"), sServer) || sServer.isEmpty()) {
        return QString();
    }
    return QStringLiteral("http://") + sServer + QStringLiteral("/Download/?id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(sAssetId + QLatin1Char('_') + sFileId));
}

bool QMarketplaceManager::DownloadAssetFiles(const QString& sAssetId, const QMap<QString, QString>& files,
                                             QString& sMainFile, bool bAllFiles)
{
    const QString sFolder = GetDownloadFolder(sAssetId);
    if (sFolder.isEmpty()) {
        sMainFile.clear();
        return false;
    }
    QDir folder(sFolder);
    for (const QString& sOld : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        folder.remove(sOld);  // a link is removed, never what it points at
    }
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {  // ascending id order
        const QString sLocal = SafeFileName(it.value());
        const QString sSuffix = QFileInfo(sLocal).suffix();
        if (!bAllFiles && !IsModelSuffix(sSuffix)) {
            continue;
        }
        const QString sPath = folder.absoluteFilePath(sLocal);
        ShowStage(0, tr("Downloading %1").arg(it.value()));
        const QString sUrl = GetDownloadUrl(sAssetId, it.key());
        QByteArray body;
        if (sUrl.isEmpty() || sync_CallGetAPIWithProgress(m_sAppCode, m_sSession, sUrl, body) != 200) {
            sMainFile.clear();
            return false;
        }
        // A file of the same name downloaded before stays whole unless the new
        // one is on the disk in full.
        const bool bWritten = fc::WriteWholeFile(sPath, body);
        if (IsModelSuffix(sSuffix)) {
            if (!bWritten) {
                // The model itself is missing: nothing could be opened.
                sMainFile.clear();
                return false;
            }
            sMainFile = QFileInfo(sPath).absoluteFilePath();
        }
        // A texture that could not be written is left out.
    }
    return true;
}

}  // namespace kelGA
