// The main window's file commands: Import (plain, as a reference), the sample
// meshes, Open, Save, Save As, Export, point clouds, parts folders and files dropped on the 3D view. They run the
// file commands on the window's document, which is their host.

#include "qtui/mainwindow/MainWindow.h"

#include "qtui/files/FileCommandHost.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/files/ImportCommands.h"
#include "qtui/files/MeshExporter.h"
#include "qtui/files/PartsFolderImporter.h"
#include "qtui/files/PointCloudImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/Config.h"

namespace fc {

namespace {

// The document as the commands' host; null before the 3D view exists or for
// a document that is none.
FileCommandHost* Host(MainWindow& window)
{
    if (window.GetGraphicsViewScene() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<FileCommandHost*>(&window.GetDocument());
}

}  // namespace

void MainWindow::OnImportFile()
{
    if (FileCommandHost* pHost = Host(*this)) {
        ImportCommands(*pHost).ImportFileCommand(Config::GetInstance()->GetAlwaysImportTextures(), false);
        pHost->InvalidateView();
    }
}

bool MainWindow::ImportAssetModel(const QString& sPath, bool bAppend)
{
    FileCommandHost* pHost = Host(*this);
    if (pHost == nullptr || sPath.isEmpty()) {
        return false;
    }
    const bool bImported = ImportCommands(*pHost).ImportFile(sPath, bAppend);
    pHost->InvalidateView();
    return bImported;
}

void MainWindow::SetCurrentOnlineProjectId(const QString& sId)
{
    if (FileCommandHost* pHost = Host(*this)) {
        pHost->SetCurrentAssetID(sId);
    }
}

QString MainWindow::GetCurrentOnlineProjectId() const
{
    FileCommandHost* pHost = Host(const_cast<MainWindow&>(*this));
    return pHost != nullptr ? pHost->GetCurrentAssetID() : QString();
}

void MainWindow::OnImportReferenceFile()
{
    if (FileCommandHost* pHost = Host(*this)) {
        ImportCommands(*pHost).ImportFileCommand(false, true);
        pHost->InvalidateView();
    }
}

void MainWindow::OnOpenFile_Bunny()
{
    if (FileCommandHost* pHost = Host(*this)) {
        ImportCommands(*pHost).OpenBuiltInModel(QStringLiteral("bunnyr.obj"));
        pHost->InvalidateView();
    }
}

void MainWindow::OnOpenFile_Sphere()
{
    if (FileCommandHost* pHost = Host(*this)) {
        ImportCommands(*pHost).OpenBuiltInModel(QStringLiteral("sphere.obj"));
        pHost->InvalidateView();
    }
}

void MainWindow::OnOpenFile_Plane()
{
    if (FileCommandHost* pHost = Host(*this)) {
        ImportCommands(*pHost).OpenBuiltInModel(QStringLiteral("plane.obj"));
        pHost->InvalidateView();
    }
}

void MainWindow::OnExportFile()
{
    if (FileCommandHost* pHost = Host(*this)) {
        MeshExporter(*pHost).ExportFileCommand();
    }
}

void MainWindow::OnImportPartsFolder()
{
    if (FileCommandHost* pHost = Host(*this)) {
        PartsFolderImporter(*pHost).ImportPartsFolderCommand();
    }
}

// The importer lives as the window's child: the converter it starts reports
// back to it after the command has returned.
void MainWindow::OnImportPointCloudFiles()
{
    if (FileCommandHost* pHost = Host(*this)) {
        auto* pImporter = findChild<PointCloudImporter*>(QString(), Qt::FindDirectChildrenOnly);
        if (pImporter == nullptr) {
            pImporter = new PointCloudImporter(*pHost, this);
        }
        pImporter->ImportPointCloudFilesCommand();
    }
}

void MainWindow::OnOpenFile()
{
    if (FileCommandHost* pHost = Host(*this)) {
        SceneFileCommands(*pHost).OpenFileCommand();
        pHost->InvalidateView();
    }
}

void MainWindow::OnSaveFile()
{
    if (FileCommandHost* pHost = Host(*this)) {
        SceneFileCommands(*pHost).SaveScene(false);
    }
}

void MainWindow::OnSaveAsFile()
{
    if (FileCommandHost* pHost = Host(*this)) {
        SceneFileCommands(*pHost).SaveScene(true);
    }
}

void MainWindow::OnRequestAppendOrOpenFile(QString sPath, bool bForceNewScene)
{
    if (FileCommandHost* pHost = Host(*this)) {
        ImportCommands(*pHost).ImportDroppedFile(sPath, bForceNewScene);
    }
}

}  // namespace fc
