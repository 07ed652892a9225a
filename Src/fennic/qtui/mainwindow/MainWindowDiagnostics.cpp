// Diagnostic commands: the log window, usage capture with its recorder, and
// the debug menu's commands: the debug geometry emptied, the undo history
// written to the log or cleared, development switches flipped, the live-mesh
// experiment and the scripted start-up test.

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextStream>
#include <QVBoxLayout>

#include "Core/ActionHistory.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sg/LiveMeshManager.h"
#include "base/DebugGeometry.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/ModalBoxes.h"
#include "qtui/UIManager.h"
#include "SceneGraph/SceneArchive.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "sys/AbstractUI.h"
#include "sys/DevelopmentSwitchRegistry.h"
#include "sys/FCCompressor.h"
#include "sys/UsageCaptureManager.h"
#include "sys/fcLog.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/SceneFileCommands.h"

namespace fc {

void MainWindow::OnShowFennicLog()
{
    auto* pWindow = new QWidget(nullptr, Qt::Window);
    pWindow->setObjectName(QStringLiteral("FennicLogWindow"));
    pWindow->setAttribute(Qt::WA_DeleteOnClose);
    pWindow->setWindowTitle(tr("Fennic Log"));
    auto* pLayout = new QVBoxLayout(pWindow);
    auto* pText = new QPlainTextEdit(pWindow);
    pText->setReadOnly(true);
    pText->setMinimumSize(600, 500);
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    pText->setPlainText(QString::fromUtf8(sHistory.data(), static_cast<int>(sHistory.size())));
    pLayout->addWidget(pText);
    pWindow->show();
}

void MainWindow::OnStartVorlog()
{
    UsageCaptureManager* pCapture = UsageCaptureManager::GetInstance();
    if (!m_bUsageCaptureStarted) {
        pCapture->SetSignalConnector([this](bool bConnect) { ConnectUsageCapture(bConnect); });
        // A saved document is reported with the scene's thumbnail.
        pCapture->SetThumbnailProvider([this] {
            auto* pHost = dynamic_cast<FileCommandHost*>(m_pDocument.get());
            return pHost != nullptr ? SceneFileCommands(*pHost).SaveSceneThumbnail() : QString();
        });
        m_bUsageCaptureStarted = true;
    }
    // The first start initialises the library, connects the reports and
    // registers the product; every start shows the recorder, or without
    // one opens its download page. A page that cannot be opened is told.
    if (!pCapture->Start()) {
        ShowModalMessageBox(tr("Fennic"),
                            tr("Reelcast is not installed, and no program was found to open its download page."),
                            ModalIconWarning, tr("Ok"));
    }
}

void MainWindow::OnDebugClearGeometry()
{
    // Boxes are not among the lists the command clears.
    lgDebugClearPoints();
    lgDebugClearLines();
    lgDebugClearSpheres();
    lgDebugClearCylinders();
}

void MainWindow::OnDebugClearHistory()
{
    if (m_pCurrentContext != nullptr) {
        m_pCurrentContext->GetActionHistory()->Clear();
    }
}

void MainWindow::OnDebugDumpHistory()
{
    if (m_pCurrentContext != nullptr) {
        m_pCurrentContext->GetActionHistory()->DumpHistory();
    }
}

void MainWindow::OnDevelopmentEnvironmentMenuItem()
{
    const auto* pAction = qobject_cast<const QAction*>(sender());
    if (pAction == nullptr) {
        return;
    }
    // The menu item is named after its switch; every flag of the name flips
    // together.
    const std::string sName = pAction->text().toStdString();
    DevelopmentSwitchRegistry& registry = DevelopmentSwitchRegistry::GetInstance();
    registry.Set(sName, !registry.Get(sName));
    UIManager::GetInstance()->updateActionBarForActiveSelection();
}

void MainWindow::OnTestVoxelize()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    const Scene::ObjectList& vSelection = m_pCurrentContext->GetScene()->GetSelection();
    const std::shared_ptr<MeshSO> pMesh =
        vSelection.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vSelection.front());
    const std::shared_ptr<LiveMeshManager> pLiveMeshes = m_pCurrentContext->GetLiveMeshManager();
    if (pMesh == nullptr || pLiveMeshes == nullptr) {
        return;
    }
    // The port file lies in the owner-only port folder, never at a fixed
    // shared path that another user could plant.
    const std::string sFolder = pLiveMeshes->GetPortFolder();
    if (sFolder.empty()) {
        return;
    }
    pLiveMeshes->RequestNewTrackedMeshPort(sFolder + "/livemesh_out.bin", pMesh, 44255);
    if (m_pScene3D != nullptr) {
        m_pScene3D->InvalidateView(true);
    }
}

void MainWindow::RunTestHarness()
{
    if (!xgm::AbstractUI::HasRootOverride() || m_pCurrentContext == nullptr) {
        return;
    }
    QFile file(xgm::AbstractUI::GetLibrariesPath(false) + QStringLiteral("test_harness.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    // Two short lines: the scene file, then the test to run.
    const qint64 nMaxLine = 4096;
    const QString sScenePath = QString::fromUtf8(file.readLine(nMaxLine)).trimmed();
    const QString sTest = QString::fromUtf8(file.readLine(nMaxLine)).trimmed();
    const std::shared_ptr<SceneArchive> pArchive = CreateSceneArchive();
    if (sScenePath.isEmpty() || !pArchive->ReadSingleFile(xgm::AbstractUI::ToUtf8String(sScenePath))) {
        return;
    }
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    pScene->Clear();
    pScene->Restore(pArchive);
    pScene->ClearModified();
    m_sSceneFileName = sScenePath;
    m_pCurrentContext->GetActionHistory()->Clear();
    m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
    setWindowTitle(QStringLiteral("[TESTING]"));
    if (sTest == QLatin1String("TEST_OVERLAP_TOOL")) {
        pScene->ClearSelection();
        pScene->SelectAll();
        OnBeginUnifyPatches();
    } else if (sTest == QLatin1String("TEST_UNITS_TOOL")) {
        OnConfigureSceneUnits();
    }
    if (fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance(); pDialog != nullptr && pDialog->isVisible()) {
        pDialog->ShowOverView(false);
    }
}

}  // namespace fc
