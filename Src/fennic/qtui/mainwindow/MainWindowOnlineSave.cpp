// Saving the scene to the online asset library: the thumbnail, the save
// dialog, and the upload of a new project, of a copy, or over the current
// project. Every step waits for its reply in the client's local event loop;
// the wait cursor and the busy dialog go on every way out, and a failed step
// shows the save-failed box and reports failure.

#include "qtui/mainwindow/MainWindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QTSaveDialog.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/MeshExporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/AnalyticsSignals.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

// The scene as the upload's "mesh" file through the program's export, in a
// private temporary folder; empty when nothing was written.
QString ExportForUpload(FileCommandHost* pHost)
{
    return pHost != nullptr
               ? MeshExporter(*pHost).ExportSceneToTempFile(QStringLiteral("mesh"), QStringLiteral("obj"), true)
               : QString();
}

// A text as a JSON string value, quotes included.
QString MetadataString(const QString& sValue)
{
    const QByteArray sArray = QJsonDocument(QJsonArray{sValue}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(sArray.mid(1, sArray.size() - 2));
}

// The wait cursor and the busy dialog while the upload runs; both go when
// it ends, however it ends.
class UploadBusy
{
public:
    explicit UploadBusy(MainWindow& window) : m_Window(window) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UploadBusy()
    {
        m_Window.CloseProgressDialog();
        QApplication::restoreOverrideCursor();
    }
    void Show(const QString& sText)
    {
        m_Window.CloseProgressDialog();
        m_Window.ShowProgressDialog(sText);
    }

private:
    MainWindow& m_Window;
};

const char* const kMetadataCategory = "Fennic";
const char* const kMetadataSoftware = "FENNIC_DESKTOP_PC";
const char* const kMetadataVersion = "3.0.0";

}  // namespace

bool MainWindow::IsOnlineOrTellUser()
{
    if (kelGA::QMarketplaceManager::GetInstance()->IsNetworkAvailable()) {
        return true;
    }
    ShowModalMessageBox(tr("Fennic"),
                        QStringLiteral("Oops..! you are not connected to internet. Please check your internet "
                                       "connectivity and try again later."),
                        1, tr("Ok"));
    return false;
}

void MainWindow::OnSaveFailed()
{
    ShowModalMessageBox(tr("Fennic"), tr("Oops...! Something went wrong. Failed to save asset."), ModalIconWarning,
                        tr("Ok"));
}

void MainWindow::OnSaveToMarketPlace()
{
    BeginOnlineSave(false);
}

void MainWindow::OnSaveCopyToMarketPlace()
{
    BeginOnlineSave(true);
}

void MainWindow::BeginOnlineSave(bool bCopy)
{
    if (dynamic_cast<FileCommandHost*>(m_pDocument.get()) == nullptr || !HasSceneObjects() || !IsOnlineOrTellUser()) {
        return;
    }
    if (m_bSignedIn) {
        ContinueOnlineSave(bCopy);
        return;
    }
    // The save goes on once the sign-in dialog has closed (queued, so that
    // the save dialog is not run from inside the closing dialog), and only
    // when it signed the member in.
    connect(OpenLoginView(GetSignInUrl()), SIGNAL(onClose()), this,
            bCopy ? SLOT(OkSaveCopyToMarketPlace()) : SLOT(OkSaveToMarketPlace()), Qt::QueuedConnection);
}

void MainWindow::OkSaveToMarketPlace()
{
    if (m_bSignedIn && HasSceneObjects()) {
        ContinueOnlineSave(false);
    }
}

void MainWindow::OkSaveCopyToMarketPlace()
{
    if (m_bSignedIn && HasSceneObjects()) {
        ContinueOnlineSave(true);
    }
}

void MainWindow::ContinueOnlineSave(bool bCopy)
{
    auto* pHost = dynamic_cast<FileCommandHost*>(m_pDocument.get());
    if (pHost == nullptr) {
        return;
    }
    // The view without its grid, background and browser, fitted to the
    // scene, is grabbed (the grab repaints it first), then put back.
    PrepareViewForThumbnail();
    const QString sThumbnail = SceneFileCommands(*pHost).SaveSceneThumbnail();
    RestoreViewAfterThumbnail();
    const QString sAssetId = GetCurrentOnlineProjectId();
    if (!bCopy && !sAssetId.isEmpty()) {
        ReplaceMarketplaceAsset(sAssetId, sThumbnail);
        return;
    }
    m_sParentAssetId = bCopy ? sAssetId : QString();
    QTSaveDialog::Create()->ExecWithThumbnail(sThumbnail);
}

bool MainWindow::UploadToMarketplace(const QString& sTitle, const QString& sTags, const QString& sDescription,
                                     bool bPublic, const QString& sThumbnailPath)
{
    const QString sMesh = ExportForUpload(dynamic_cast<FileCommandHost*>(m_pDocument.get()));
    if (sMesh.isEmpty()) {
        OnSaveFailed();
        return false;
    }
    kelGA::QMarketplaceManager* pClient = kelGA::QMarketplaceManager::GetInstance();
    const QList<QPair<QString, QString>> vFields = {{QStringLiteral("title"), sTitle},
                                                    {QStringLiteral("description"), sDescription},
                                                    {QStringLiteral("tags"), sTags},
                                                    {QStringLiteral("category"), QLatin1String(kMetadataCategory)},
                                                    {QStringLiteral("software"), QLatin1String(kMetadataSoftware)},
                                                    {QStringLiteral("version"), QLatin1String(kMetadataVersion)}};
    QStringList vEntries;
    QMap<QString, QString> form;
    for (const auto& field : vFields) {
        vEntries.append(MetadataString(field.first) + QStringLiteral(": ") + MetadataString(field.second));
        form.insert(field.first, field.second);
    }
    QString sMetadata = QStringLiteral("{ ") + vEntries.join(QLatin1Char(','));
    // A parent deleted online in the meantime makes this a new project.
    if (!m_sParentAssetId.isEmpty() && !pClient->QueryAsset(m_sParentAssetId)) {
        m_sParentAssetId.clear();
    }
    if (!m_sParentAssetId.isEmpty()) {
        sMetadata += QStringLiteral(", \"parentAssetId\":") + MetadataString(m_sParentAssetId);
    }
    sMetadata += QLatin1Char('}');

    const QString sAssetId = pClient->CreateAsset(QStringLiteral("desktop"), sMetadata, form);
    if (sAssetId.isEmpty()) {
        OnSaveFailed();
        return false;
    }
    bool bPublished = false;
    {
        UploadBusy busy(*this);
        busy.Show(tr("Uploading Asset to Velto..."));
        if (pClient->UploadAsset(sAssetId, sMesh) &&
            pClient->UploadThumbnail(sAssetId, sThumbnailPath, QStringLiteral("{}"))) {
            busy.Show(tr("Publishing Asset to Velto..."));
            bPublished = pClient->PublishAsset(sAssetId, bPublic);
            if (!bPublished) {
                kelGA::CommandSignal()("Fennic.VeltoGallery.Save.Failed");
            }
        }
    }
    if (!bPublished) {
        OnSaveFailed();
        return false;
    }
    if (m_sParentAssetId.isEmpty()) {
        SetCurrentOnlineProjectId(sAssetId);
        kelGA::CommandSignal()("Fennic.VeltoGallery.Save.Successful");
    }
    return true;
}

bool MainWindow::ReplaceMarketplaceAsset(const QString& sAssetId, const QString& sThumbnailPath)
{
    kelGA::QMarketplaceManager* pClient = kelGA::QMarketplaceManager::GetInstance();
    if (!pClient->QueryAsset(sAssetId)) {
        // Gone online: the scene is saved as a new project.
        SetCurrentOnlineProjectId(QString());
        m_sParentAssetId.clear();
        QTSaveDialog::Create()->ExecWithThumbnail(sThumbnailPath);
        return false;
    }
    // Nothing online is removed before the new mesh is there to replace it.
    const QString sMesh = ExportForUpload(dynamic_cast<FileCommandHost*>(m_pDocument.get()));
    if (sMesh.isEmpty() || sAssetId.isEmpty()) {
        OnSaveFailed();
        return false;
    }
    bool bReplaced = false;
    {
        UploadBusy busy(*this);
        busy.Show(tr("Removing old Files..."));
        if (pClient->DeleteModelFolders(sAssetId) && pClient->DeleteModelFiles(sAssetId) &&
            pClient->DeleteAssetThumbnails(sAssetId)) {
            busy.Show(tr("Uploading Asset to Velto..."));
            if (pClient->UploadAsset(sAssetId, sMesh)) {
                bReplaced = pClient->UploadThumbnail(sAssetId, sThumbnailPath, QStringLiteral("{}"));
                kelGA::CommandSignal()(bReplaced ? "Fennic.VeltoGallery.SaveCopy.Successful"
                                                 : "Fennic.VeltoGallery.SaveCopy.Failed");
            }
        }
    }
    if (!bReplaced) {
        OnSaveFailed();
    }
    return bReplaced;
}

}  // namespace fc
