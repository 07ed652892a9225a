/*
 * Bridges the file commands and the main window. Opening, importing, saving and exporting build a
 * short-lived command object with this document as its host, and that command calls back through
 * the host overrides below. Overrides that need the window look it up afresh with PeekInstance on
 * every call, so they also run when there is none: actions then do nothing, and queries give a
 * fallback, false or null. Scene storing and restoring work on the context given at construction,
 * whereas GetFileToolsContext prefers the window's current one, so the two can differ.
 */
#include "qtui/mainwindow/MainWindowDocument.h"

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libraries/LibraryManager.h"
#include "libraries/ShaderLibrary.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/files/ImportCommands.h"
#include "qtui/files/MeshExporter.h"
#include "qtui/files/MeshImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/FCCompressor.h"
#include "sys/fcLog.h"

namespace fc {

// The context must not be null: the scene methods dereference it without a check.
MainWindowDocument::MainWindowDocument(std::shared_ptr<MeshToolsContext> pContext) : m_pContext(std::move(pContext)) {}

bool MainWindowDocument::HasObjects() const
{
    return !m_pContext->GetScene()->GetObjects().empty();
}

bool MainWindowDocument::StoreScene(const std::shared_ptr<SceneArchive>& pArchive)
{
    m_pContext->GetScene()->Store(pArchive);
    // An object that could not be stored leaves the archive unwritable.
    return !pArchive->HasStoreFailure();
}

bool MainWindowDocument::RestoreScene(const std::shared_ptr<SceneArchive>& pArchive)
{
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    // Clearing comes first, so the archive's objects do not join the old ones. It also means that
    // a failed restore does not bring the previous scene back.
    pScene->Clear();
    const bool bRestored = pScene->Restore(pArchive);
    // The flag and the history are reset after the restore, so that neither loading nor the old
    // scene leaves unsaved changes or undo steps behind. Both resets run on failure too, which is
    // why the result is kept until the end.
    pScene->ClearModified();
    m_pContext->GetActionHistory()->Clear();
    return bRestored;
}

bool MainWindowDocument::OpenFile(const QString& sPath)
{
    return ImportCommands(*this).OpenOrImportFile(sPath);
}

bool MainWindowDocument::OpenSceneFile(const QString& sPath)
{
    const bool bOpened = SceneFileCommands(*this).OpenSceneFile(sPath, true);
    // Runs whether or not the file opened; the result is held back for that.
    InvalidateView();
    return bOpened;
}

bool MainWindowDocument::ImportMeshFile(const QString& sPath, bool bWithTextures)
{
    // Import requires this list, but nothing here reads it afterwards; callers learn only whether
    // the import succeeded.
    std::vector<std::shared_ptr<SceneObject>> vObjects;
    const bool bImported = MeshImporter(*this).Import(sPath, bWithTextures, false, false, true, vObjects);
    InvalidateView();
    return bImported;
}

bool MainWindowDocument::SaveScene()
{
    // False is the plain Save; the window's Save As command passes true.
    return SceneFileCommands(*this).SaveScene(false);
}

void MainWindowDocument::ExportFile()
{
    MeshExporter(*this).ExportFileCommand();
}

std::shared_ptr<MeshToolsContext> MainWindowDocument::GetFileToolsContext()
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    std::shared_ptr<MeshToolsContext> pCurrent;
    if (pWindow != nullptr) {
        pCurrent = pWindow->GetSceneUIContext();
    }
    // The fallback also covers a window that exists but has no current context.
    return pCurrent != nullptr ? pCurrent : m_pContext;
}

bool MainWindowDocument::IsPrintContextCurrent() const
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    return pWindow != nullptr && pWindow->IsPrxContextCurrent();
}

QWidget* MainWindowDocument::GetDialogParent()
{
    // Null without a window, which Qt takes as a dialog with no parent.
    return MainWindow::PeekInstance();
}

QString MainWindowDocument::GetApplicationTitle() const
{
    return MainWindow::GetWindowTitle();
}

void MainWindowDocument::SetTitle(const QString& sTitle)
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->setWindowTitle(sTitle);
    }
}

void MainWindowDocument::BeginModalOperation()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        // The depth is a counter, so operations can nest: two begins take it from 0 to 2, and the
        // first end leaves 1, still inside the outer operation.
        pWindow->SetModalOperationDepth(pWindow->GetModalOperationDepth() + 1);
    }
}

void MainWindowDocument::EndModalOperation()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        // Nothing stops the count at zero, so each call must match an earlier BeginModalOperation.
        pWindow->SetModalOperationDepth(pWindow->GetModalOperationDepth() - 1);
    }
}

void MainWindowDocument::ShowObjectBrowser()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->ShowObjectBrowser();
    }
}

void MainWindowDocument::BeginObjectBatch()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->BeginObjectBatch();
    }
}

void MainWindowDocument::EndObjectBatch()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->EndObjectBatch();
    }
}

void MainWindowDocument::HideStartupOpenDialog()
{
    // The dialog is reached through its own instance, not the window, so this works without a main
    // window.
    fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance();
    if (pDialog != nullptr && pDialog->isVisible()) {
        pDialog->ShowOverView(false);
    }
}

void MainWindowDocument::RaiseStartupOpenDialog()
{
    fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance();
    if (pDialog != nullptr && pDialog->isVisible()) {
        pDialog->raise();
    }
}

void MainWindowDocument::ShowStartupOpenDialog()
{
    if (fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance()) {
        pDialog->ShowOverView(true);
    }
}

void MainWindowDocument::ShowBusyDialog(const QString& sText)
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->ShowProgressDialog(sText);
    }
}

void MainWindowDocument::CloseBusyDialog()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->CloseProgressDialog();
    }
}

void MainWindowDocument::EnableTextureShader()
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    const std::shared_ptr<ShaderLibrary> pShaders = LibraryManager::GetInstance()->GetCurrentShaderLibrary();
    if (pWindow == nullptr || pWindow->GetGraphicsViewScene() == nullptr || pShaders == nullptr) {
        return;
    }
    const ShaderLibrary::ItemHandle hTextured = pShaders->FindShader(QStringLiteral("//TEXTURED_UNLIT"));
    // If the library lacks the shader, the view keeps its active one.
    if (pShaders->IsValidShader(hTextured)) {
        pWindow->GetGraphicsViewScene()->SetActiveShader(pShaders->GetShader(hTextured));
    }
}

void MainWindowDocument::CheckSceneUVLayers()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->CheckSceneUVLayers();
    }
}

void MainWindowDocument::InvalidateView()
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    // The window can exist before its 3D view does, so both are tested.
    if (pWindow != nullptr && pWindow->GetGraphicsViewScene() != nullptr) {
        pWindow->GetGraphicsViewScene()->InvalidateViewAndCaches();
    }
}

QString MainWindowDocument::GetSceneFileName() const
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    // The window's value wins over the base class's copy. The qualified call matters: unqualified,
    // it would call this override again without end.
    return pWindow != nullptr ? pWindow->GetSceneFileName() : FileCommandHost::GetSceneFileName();
}

void MainWindowDocument::SetSceneFileName(const QString& sPath)
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->SetSceneFileName(sPath);
    }
    // Written with or without a window, so the base copy is up to date when a later read finds no
    // window.
    FileCommandHost::SetSceneFileName(sPath);
}

QString MainWindowDocument::GetLastImportFolder() const
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    // The import folder is the window's open-file path under another name, so setting either
    // changes both.
    return pWindow != nullptr ? pWindow->GetOpenFilePath() : FileCommandHost::GetLastImportFolder();
}

void MainWindowDocument::SetLastImportFolder(const QString& sFolder)
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->SetOpenFilePath(sFolder);
    }
    FileCommandHost::SetLastImportFolder(sFolder);
}

QString MainWindowDocument::GetLastSaveFolder() const
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    return pWindow != nullptr ? pWindow->GetSaveFilePath() : FileCommandHost::GetLastSaveFolder();
}

void MainWindowDocument::SetLastSaveFolder(const QString& sFolder)
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->SetSaveFilePath(sFolder);
    }
    // As with the other setters, the base copy is updated even when the window took the value.
    FileCommandHost::SetLastSaveFolder(sFolder);
}

}  // namespace fc
