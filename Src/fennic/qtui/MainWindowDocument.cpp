/*
 * Carries out the main window's document operations on the scene of a shared tools context. For
 * opening files it hands itself to ImportCommands, and it also supplies a dialog parent, a title
 * and a modal depth. The window is reached through PeekInstance, so these calls never create one
 * and do nothing, or answer null, when there is none.
 */
#include "qtui/MainWindowDocument.h"

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneArchive.h"
#include "qtui/ImportCommands.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/FCCompressor.h"
#include "sys/fcLog.h"

namespace fc {

MainWindowDocument::MainWindowDocument(std::shared_ptr<MeshToolsContext> pContext) : m_pContext(std::move(pContext)) {}

bool MainWindowDocument::HasObjects() const
{
    return !m_pContext->GetScene()->GetObjects().empty();
}

bool MainWindowDocument::StoreScene(const std::shared_ptr<SceneArchive>& pArchive)
{
    m_pContext->GetScene()->Store(pArchive);
    return true;
}

bool MainWindowDocument::RestoreScene(const std::shared_ptr<SceneArchive>& pArchive)
{
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    // The old scene goes before the archive is read. The modified flag and the undo history are
    // reset even when the restore fails, since the recorded steps belong to the scene just
    // cleared.
    pScene->Clear();
    const bool bRestored = pScene->Restore(pArchive);
    pScene->ClearModified();
    m_pContext->GetActionHistory()->Clear();
    return bRestored;
}

bool MainWindowDocument::OpenFile(const QString& sPath)
{
    return ImportCommands(*this).OpenOrImportFile(sPath);
}

bool MainWindowDocument::SaveScene()
{
    fcLog::Printf("[MainWindowDocument::SaveScene] saving scene files is not available yet");
    return false;
}

void MainWindowDocument::ExportFile()
{
    fcLog::Printf("[MainWindow::ExportFile] export is not available yet");
}

QWidget* MainWindowDocument::GetDialogParent()
{
    return MainWindow::PeekInstance();
}

QString MainWindowDocument::GetApplicationTitle() const
{
    QString sTitle = QStringLiteral("Halvard Fennic");
    // The two suffixes are independent; when both apply, the edition comes before the development
    // mark.
    if (Config::GetInstance()->IsLanthornEdition()) {
        sTitle += QStringLiteral(" / Lanthorn Edition");
    }
    if (xgm::AbstractUI::HasRootOverride()) {
        sTitle += QStringLiteral(" DEV [Release]");
    }
    return sTitle;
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
        // Operations may nest, so calls must be paired: two begins give depth 2, one end leaves 1,
        // and auto-saving resumes only at 0.
        pWindow->SetModalOperationDepth(++m_nModalDepth);
    }
}

void MainWindowDocument::EndModalOperation()
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->SetModalOperationDepth(--m_nModalDepth);
    }
}

}  // namespace fc
