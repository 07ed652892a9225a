#include "qtui/files/SceneFileCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sstream>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "core/IFrameBufferManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "base/AtomicFileWriter.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/ViewFrustum.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/MeshImporter.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/FCCompressor.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/UsageCaptureManager.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

void ShowError(const QString& sText, const QString& sPath)
{
    ShowModalMessageBox(QObject::tr("Error"), sText.arg(sPath), ModalIconCritical, QObject::tr("Ok"));
}

QString UnreadableText()
{
    return QObject::tr("File %1 could not be read. Possibly the file is corrupt, or dependencies are missing.");
}

// The archive of the file, or empty when it cannot be read.
std::shared_ptr<SceneArchive> ReadArchive(const QString& sPath)
{
    std::shared_ptr<SceneArchive> pArchive = CreateSceneArchive();
    if (!pArchive->ReadSingleFile(xgm::AbstractUI::ToUtf8String(sPath))) {
        return nullptr;
    }
    return pArchive;
}

// Stores the scene and replaces the file only once the whole archive is on
// disk (written beside it, flushed and renamed over it); the temporary files
// that killed saves of the same file left beside it go first. On failure
// sReason says why (the system's words for a full disk, say) and the log has
// it; the file on disk is left as it was. (QSaveFile is not used: when its
// buffered bytes fail to reach a full disk, its commit still renames the
// short file over the old one and reports success.)
bool WriteScene(Scene& scene, const QString& sPath, QString& sReason)
{
    std::shared_ptr<SceneArchive> pArchive = CreateSceneArchive();
    scene.Store(pArchive);
    if (pArchive->HasStoreFailure()) {
        sReason = QString::fromStdString(pArchive->GetStoreFailure());
        fcLog::Printf("[MainWindow::SaveScene] not saved to %s: %s", sPath.toUtf8().constData(),
                      sReason.toUtf8().constData());
        return false;
    }
    std::ostringstream bytes(std::ios::binary);
    if (!pArchive->WriteSingleFileStream(bytes)) {
        sReason = QObject::tr("the scene could not be put into an archive");
        fcLog::Printf("[MainWindow::SaveScene] not saved to %s: %s", sPath.toUtf8().constData(),
                      sReason.toUtf8().constData());
        return false;
    }
    const std::string sBytes = bytes.str();
    const std::string sTarget = xgm::AbstractUI::ToUtf8String(sPath);
    // A save of the scene that was killed (or the machine went down) after it
    // had started its temporary file left that file beside the scene; it is
    // of no use to anyone once its process has ended.
    for (const std::string& sLeftOver : xgm::AtomicFileWriter::RemoveTemporariesOfEndedProcesses(sTarget)) {
        fcLog::Printf("[MainWindow::SaveScene] removed %s, left by a save that did not finish", sLeftOver.c_str());
    }
    xgm::AtomicFileWriter file(sTarget);
    if (!file.Write(sBytes.data(), sBytes.size()) || !file.Commit()) {
        sReason = qt_error_string(file.GetErrorNumber());
        file.Discard();
        fcLog::Printf("[MainWindow::SaveScene] could not write %s: %s", sPath.toUtf8().constData(),
                      sReason.toUtf8().constData());
        return false;
    }
    return true;
}

// After an open or an append outside the print context.
void ShowSceneUI(FileCommandHost& host, const Scene& scene)
{
    if (host.IsPrintContextCurrent()) {
        return;
    }
    host.HideStartupOpenDialog();
    if (scene.GetObjects().size() >= 2) {
        host.ShowObjectBrowser();
    }
}

void ReportSave(const Scene& scene)
{
    double fTriangles = 0;
    double fVertices = 0;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        if (pMesh != nullptr && pMesh->GetSurface() != nullptr) {
            fTriangles += pMesh->GetSurface()->GetMesh()->GetTriangleCount();
            fVertices += pMesh->GetSurface()->GetMesh()->GetVertexCount();
        }
    }
    kelGA::CommandWithParamsSignal().Emit(
        "Fennic.File.Save",
        kelGA::CMD_PARAMS{{"triangles", fTriangles}, {"vertices", fVertices}});
}

}  // namespace

SceneFileCommands::SceneFileCommands(FileCommandHost& host) : m_Host(host) {}

bool SceneFileCommands::OpenSceneFile(const QString& sPath, bool bRememberFile)
{
    if (MeshImporter::RefuseIfNotAFile(sPath, true)) {
        return false;
    }
    const std::shared_ptr<MeshToolsContext> pContext = m_Host.GetFileToolsContext();
    pContext->GetToolManager()->CancelActiveTool();
    if (MeshImporter::IsMeshFileName(sPath)) {
        // A mesh file given where a scene is expected opens as a new scene of
        // that mesh rather than failing as a damaged scene file.
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        return MeshImporter(m_Host).Import(sPath, Config::GetInstance()->GetAlwaysImportTextures(), false, false,
                                           true, vObjects);
    }
    const std::shared_ptr<SceneArchive> pArchive = ReadArchive(sPath);
    if (pArchive == nullptr) {
        ShowError(UnreadableText(), sPath);
        return false;
    }
    m_Host.SetLastImportFolder(QFileInfo(sPath).absolutePath());
    if (bRememberFile) {
        Config::GetInstance()->SetLastLoadedFile(sPath);
    }
    const std::shared_ptr<Scene> pScene = pContext->GetScene();
    pScene->Clear();
    if (!pScene->Restore(pArchive)) {
        ShowError(QObject::tr("File %1 could not be read. It might have been created with a newer version of Fennic."),
                  sPath);
        return false;
    }
    pScene->ClearModified();
    m_Host.SetSceneFileName(sPath);
    m_Host.CheckSceneUVLayers();
    pContext->GetActionHistory()->Clear();
    pContext->GetActionHistory()->PushInteractionGuard();
    m_Host.SetTitleForFile(sPath);
    ShowSceneUI(m_Host, *pScene);
    return true;
}

bool SceneFileCommands::AppendSceneFile(const QString& sPath)
{
    if (MeshImporter::RefuseIfNotAFile(sPath, true)) {
        return false;
    }
    const std::shared_ptr<SceneArchive> pArchive = ReadArchive(sPath);
    if (pArchive == nullptr) {
        ShowError(UnreadableText(), sPath);
        return false;
    }
    const std::shared_ptr<MeshToolsContext> pContext = m_Host.GetFileToolsContext();
    const std::shared_ptr<Scene> pScene = pContext->GetScene();
    if (!pScene->AppendFromArchive(pArchive)) {
        ShowError(QObject::tr("File %1 could not be appended. Possibly the file is corrupt, or dependencies are "
                              "missing."),
                  sPath);
        return false;
    }
    pContext->GetActionHistory()->PushInteractionGuard();
    ShowSceneUI(m_Host, *pScene);
    return true;
}

bool SceneFileCommands::SaveSceneFile(const QString& sPath)
{
    QString sReason;
    return WriteScene(*m_Host.GetFileToolsContext()->GetScene(), sPath, sReason);
}

bool SceneFileCommands::SaveScene(bool bAsNew)
{
    if (bAsNew || !m_Host.HasSceneFile()) {
        // A name typed without ".fnx" comes back with it, so that the scene
        // file is one the open command lists.
        const QString sPath = ChooseSaveFileName(m_Host.GetDialogParent(), QObject::tr("Save As"),
                                                 m_Host.SaveDialogFolder(), QObject::tr("Fennic Format (*.fnx)"));
        if (sPath.isEmpty()) {
            return false;
        }
        m_Host.SetSceneFileName(sPath);
        m_Host.SetLastSaveFolder(QFileInfo(sPath).absolutePath());
        m_Host.SetTitleForFile(sPath);
    }
    const QString sPath = m_Host.GetSceneFileName();
    UsageCaptureManager::GetInstance()->DocumentSaved(sPath);
    const std::shared_ptr<Scene> pScene = m_Host.GetFileToolsContext()->GetScene();
    QString sReason;
    const bool bWritten = WriteScene(*pScene, sPath, sReason);
    if (bWritten) {
        pScene->ClearModified();
        AutoSaveManager::GetInstance()->ReleaseRecoveredAutoSaves();
    } else {
        ShowModalMessageBox(QObject::tr("Fennic"), QObject::tr("Error writing file %1: %2").arg(sPath, sReason),
                            ModalIconCritical, QObject::tr("Ok"));
    }
    if (!m_Host.IsPrintContextCurrent()) {
        ReportSave(*pScene);
    }
    return bWritten;
}

void SceneFileCommands::OpenFileCommand()
{
    const std::shared_ptr<Scene> pScene = m_Host.GetFileToolsContext()->GetScene();
    if (!pScene->GetObjects().empty() && pScene->IsModified()) {
        // Only "Yes" discards: closing the question keeps the scene.
        const int nChoice = ShowModalChoiceBox(
            QObject::tr("Discard?"),
            QObject::tr("Opening a file will discard the current scene, which has unsaved changes. <br>Are you "
                        "sure you want to do this?"),
            QStringList{QObject::tr("Yes"), QObject::tr("No")}, false, ModalIconQuestion, 75);
        if (nChoice != 0) {
            return;
        }
    }
    m_Host.SetCurrentAssetID(QString());
    const QString sFolder = m_Host.OpenDialogFolder();
    const QString sPath =
        ChooseOpenFileName(m_Host.GetDialogParent(), QObject::tr("Open Scene"), sFolder, QObject::tr("fnx Files (*.fnx)"));
    if (!sPath.isEmpty()) {
        UsageCaptureManager::GetInstance()->DocumentOpened(sPath);
        OpenSceneFile(sPath, true);
    }
    m_Host.RaiseStartupOpenDialog();
}

QString SceneFileCommands::PrivateTemporaryFolder()
{
    // Not the shared system folder under a fixed name: another user could
    // have put a link there. QTemporaryDir makes a fresh owner-only folder.
    static QTemporaryDir s_Folder(QDir::tempPath() + QStringLiteral("/fennic-XXXXXX"));
    return s_Folder.isValid() ? s_Folder.path() : QString();
}

QString SceneFileCommands::SaveSceneThumbnail()
{
    const QString sFolder = PrivateTemporaryFolder();
    const QString sPath = sFolder + QStringLiteral("/thumbnail.png");
    QFile file(sPath);
    if (sFolder.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        return sPath;
    }
    file.close();
    const std::shared_ptr<MeshToolsContext> pContext = m_Host.GetFileToolsContext();
    const std::shared_ptr<ToolManager> pToolManager = pContext->GetToolManager();
    // A region without size is the whole view.
    Wm4::AxisAlignedBox2f region(0, 0, 0, 0);
    if (const std::shared_ptr<xgm::Camera> pCamera = pToolManager->GetCamera()) {
        xgm::ViewFrustum view;
        pCamera->GetWorldToScreenTransform(view);
        xgm::ScreenBoundsAccumulator bounds;
        bounds.SetView(view);
        bounds.SetMargin(5);
        for (const std::shared_ptr<SceneObject>& pObject : pContext->GetScene()->GetObjects()) {
            const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
            if (pMesh == nullptr || pMesh->GetSurface() == nullptr) {
                continue;
            }
            const xgm::VFTriangleMesh& mesh = *pMesh->GetSurface()->GetMesh();
            Wm4::Vector3f vPosition;
            for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
                if (mesh.IsVertex(vID)) {
                    mesh.GetVertex(vID, vPosition);
                    bounds.AddPoint(vPosition);
                }
            }
        }
        if (bounds.IsValid()) {
            region = bounds.GetScreenRect(false);
        }
    }
    if (const std::shared_ptr<xgm::IFrameBufferManager> pGrabber = pToolManager->GetImageRenderer()) {
        pGrabber->GrabToFile(sPath, region, 0, true);
    }
    return sPath;
}

}  // namespace fc
