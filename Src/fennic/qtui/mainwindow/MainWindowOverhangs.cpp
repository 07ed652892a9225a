// The overhang tool's commands of the main window: starting the tool and
// fitting it to the active printer, generating supports under every overhang
// of the tool's target, turning them into one solid, removing them all again
// and turning the object for less support. Each command on the running tool
// acts on the active overhang tool and does nothing without one (the solid's
// question is asked first all the same). Supports, their solid and the
// orientation search run on a progress window's worker; the edits are opened
// and recorded here on the UI thread.
//
// Print preparation: OnBeginPrintPreview switches to the print context (a
// fresh printer bed first) and starts the print tool on every object of the
// scene, selected or not, after warning once when support faces were made
// for a printer of another technology; a multicoloured model gets a tip
// about the print services' materials. The print context's Print menu drops
// the selection to the platform and takes that back, fits and scales it to
// the build volume (each one undo step on the running print tool), and
// leads back to modelling through the print actions, which ask first.

#include <QCoreApplication>
#include <QProgressBar>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <any>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/ICoordinateXForm3.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/ui/PRXToolUI.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/mainwindow/OrientationProgressMonitor.h"
#include "qtui/mainwindow/OverhangsProgressMonitor.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"
#include "qtui/dialogs/QThreadedAutoIncrementExternalProgressMonitor.h"
#include "prx/model/PrintJob.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

// How often a panel's bar follows a print run (as its own monitor polls).
constexpr int kBarPollIntervalMs = 50;

std::shared_ptr<OverhangTool> ActiveOverhangTool(const std::shared_ptr<SceneUIContext>& pContext)
{
    if (pContext == nullptr) {
        return nullptr;
    }
    const std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
    return pManager != nullptr ? std::dynamic_pointer_cast<OverhangTool>(pManager->GetActiveTool()) : nullptr;
}

void RefreshOverhangButtons(OverhangTool& tool)
{
    if (UIManager* pManager = UIManager::GetInstance()) {
        pManager->UpdateOverhangPanelButtons(tool.HasSupportGeometry());
    }
}

void RefreshFromTracker(OverhangTool& tool)
{
    tool.RefreshAnalysisValues();
    tool.RefreshSupportSettings();
}

// The analytics parameters of Generate Support: the fourteen settings the
// supports are grown with, as floats, in their fixed order.
kelGA::CMD_PARAMS SupportSettingsParameters(const OverhangTool& tool)
{
    return kelGA::CMD_PARAMS{
        {"AngleTol", tool.GetOverhangAngleTolerance()},
        {"ContactTol", tool.GetContactTolerance()},
        {"Y-Offset", tool.GetVerticalOffset()},
        {"Max Angle", tool.GetMaxDraftAngle()},
        {"Density", tool.GetDensity()},
        {"Layer Height", tool.GetLayerHeight()},
        {"Post Base", tool.GetPostBaseSize()},
        {"Post Top", tool.GetPostTopSize()},
        {"Post Tip", tool.GetPostTipSize()},
        {"Tip Height", tool.GetPostTipHeight()},
        {"Post Base Disc", tool.GetPostDiscSize()},
        {"Base Disc Height", tool.GetPostDiscHeight()},
        {"Struct Density", tool.GetStrutDensity()},
        {"Post Resolution", static_cast<float>(tool.GetPostResolution())},
    };
}

QString GenericText(const char* pText) { return QCoreApplication::translate("QObject", pText); }

// Supports are grown for extrusion printers.
bool ActivePrinterTakesSupports()
{
    PrintersData::InitializeInstance();
    PrintersData* pData = PrintersData::Instance();
    const QString sActive = pData->GetActivePrinterName();
    if (sActive.isEmpty()) {
        return false;
    }
    const PrinterParameters printer = pData->FindPrinter(pData->GetPrinterIDForName(sActive));
    return !printer.m_sName.isEmpty() && printer.m_sTechnology == QLatin1String("extrusion");
}

// Runs work of print preparation (the print tool's back-end runs, its
// analyses) on its worker thread behind a window with Cancel; the results
// are applied afterwards on the UI thread.
// The reports of a job passed on to the progress window and to a panel's
// bar; Cancel is the window's.
class WindowAndBarMonitor : public xgm::ProgressMonitor
{
public:
    WindowAndBarMonitor(xgm::ProgressMonitor& window, xgm::ProgressMonitor& bar) : m_Window(window), m_Bar(bar) {}
    void SetStepCount(unsigned nCount) override
    {
        m_Window.SetStepCount(nCount);
        m_Bar.SetStepCount(nCount);
    }
    void SetCurrentStep(unsigned nStep) override
    {
        m_Window.SetCurrentStep(nStep);
        m_Bar.SetCurrentStep(nStep);
    }
    void SetTextArgs(const std::vector<std::string>& vArguments) override
    {
        m_Window.SetTextArgs(vArguments);
        m_Bar.SetTextArgs(vArguments);
    }
    void SetTextArgs(unsigned nFirst, unsigned nSecond) override
    {
        m_Window.SetTextArgs(nFirst, nSecond);
        m_Bar.SetTextArgs(nFirst, nSecond);
    }
    void SetText(const std::string& sText) override
    {
        m_Window.SetText(sText);
        m_Bar.SetText(sText);
    }
    bool IsCancelled() const override { return m_Window.IsCancelled(); }
    void Cancel() override { m_Window.Cancel(); }

private:
    xgm::ProgressMonitor& m_Window;
    xgm::ProgressMonitor& m_Bar;
};

// A side panel's bar following a job that the progress window runs: only
// polled, never run itself.
class PanelBarMonitor : public QThreadedAutoIncrementExternalProgressMonitor
{
public:
    using QThreadedAutoIncrementExternalProgressMonitor::QThreadedAutoIncrementExternalProgressMonitor;
    std::any Compute() override { return {}; }
};

class PrintWorkProgressMonitor : public QThreadedProgressMonitor
{
public:
    PrintWorkProgressMonitor(const std::function<bool(xgm::ProgressMonitor*)>& work, xgm::ProgressMonitor* pBar,
                             QWidget* pParent)
        : QThreadedProgressMonitor(true, true, ProgressTrackingExecutor::ShowDelayMs, pParent), m_Work(work),
          m_pBar(pBar)
    {
    }
    std::any Compute() override
    {
        if (m_pBar == nullptr) {
            return m_Work(this);
        }
        WindowAndBarMonitor both(*this, *m_pBar);
        return m_Work(&both);
    }

private:
    const std::function<bool(xgm::ProgressMonitor*)>& m_Work;
    xgm::ProgressMonitor* m_pBar;
};

std::shared_ptr<prx::PRXTool> RunningPrintTool(const std::shared_ptr<SceneUIContext>& pContext)
{
    if (pContext == nullptr || pContext->GetToolManager() == nullptr) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<prx::PRXTool>(pContext->GetToolManager()->GetActiveTool());
}

// The running print tool's UI in the context's view.
std::shared_ptr<prx::PRXToolUI> RunningPrintToolUI(const std::shared_ptr<SceneUIContext>& pContext)
{
    const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(pContext);
    if (pTool == nullptr || pContext->GetToolManagerInputHandler() == nullptr) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<prx::PRXToolUI>(pContext->GetToolManagerInputHandler()->FindActiveToolUI(pTool));
}

// The bed's build volume, which the bed gives in scene coordinates, in the
// world coordinates the overhang tool's bed bounds are given in (the tool
// maps them into the scene itself). A scene scaled to fit its model would
// otherwise see the bed shrunk by that scale once more, and every support
// post outside it.
Wm4::AxisAlignedBox3f BuildVolumeInWorld(const prx::PrinterBed& bed, ToolManager& manager)
{
    const Wm4::AxisAlignedBox3f box = bed.GetBuildVolumeBox(true);
    const std::shared_ptr<xgm::ICoordinateXForm3<float>> pXForm = manager.CreateCoordinateXForm();
    const Wm4::Vector3f a = pXForm->UnmapPoint(Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]));
    const Wm4::Vector3f b = pXForm->UnmapPoint(Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2]));
    return Wm4::AxisAlignedBox3f(std::min(a[0], b[0]), std::max(a[0], b[0]), std::min(a[1], b[1]),
                                 std::max(a[1], b[1]), std::min(a[2], b[2]), std::max(a[2], b[2]));
}

}  // namespace

void MainWindow::OnBeginOverhangAnalysis()
{
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    if (!pManager->CanActivateTool(ToolTypeId::Overhang, nullptr)) {
        return;
    }
    // One selected object gets a tool of its own; otherwise the running one
    // is fitted to the printer again.
    const ToolManager::ObjectList vSelection = m_pCurrentContext->GetScene()->GetSelection();
    if (vSelection.size() == 1) {
        pManager->ActivateTool(ToolTypeId::Overhang, vSelection, nullptr, nullptr, false);
    }
    const std::shared_ptr<OverhangTool> pTool = ActiveOverhangTool(m_pCurrentContext);
    if (pTool == nullptr) {
        return;
    }
    const Config* pConfig = Config::GetInstance();
    const std::shared_ptr<prx::PrinterBed> pBed = prx::GetPrinterBed();
    if (pConfig->GetDrawPrintBed_FCView()) {
        if (pBed != nullptr) {
            pTool->SetBuildVolume(BuildVolumeInWorld(*pBed, *pManager));
        }
        if (pConfig->IsLanthornEdition()) {
            RefreshFromTracker(*pTool);
            pTool->SetOverhangPreset(8);
        }
    }
    if (IsPrxContextCurrent()) {
        RefreshFromTracker(*pTool);
        if (pBed != nullptr) {
            pTool->SetBasePlanePoint(pBed->GetBedCenter());
        }
        PrintersData::InitializeInstance();
        const int nPreset = prx::PRXTool::SupportPresetForPrinter(PrintersData::Instance()->GetActivePrinterName().toStdString());
        if (nPreset >= 0) {
            pTool->SetOverhangPreset(nPreset);
        }
    }
    RefreshOverhangButtons(*pTool);
}

void MainWindow::OnOverhangsSupportAll()
{
    const std::shared_ptr<OverhangTool> pTool = ActiveOverhangTool(m_pCurrentContext);
    // Supports already written stay: generating again would stack a second set.
    if (pTool == nullptr || pTool->HasSupportGeometry()) {
        return;
    }
    pTool->EnsureOverhangsFound();
    if (!pTool->CanGenerateSupports(true)) {
        return;
    }
    // Auto-save waits while the mesh is being changed off the UI thread.
    ++m_nModalDepth;
    const bool bPrint = IsPrxContextCurrent();
    kelGA::CommandWithParamsSignal().Emit(
        bPrint ? "Fennic.PRX.Overhang.SupportAllOverhangs" : "Fennic.Overhang.SupportAllOverhangs",
        SupportSettingsParameters(*pTool));
    // Outside print preparation the object then stands on the ground; the
    // print tool places it on the bed itself.
    const bool bLift = !bPrint;
    if (pTool->BeginGenerateSupports()) {
        auto* pMonitor = new OverhangsProgressMonitor(true, pTool, bLift, this);
        pMonitor->Run();
        pTool->EndGenerateSupports(bLift);
    }
    RefreshOverhangButtons(*pTool);
    --m_nModalDepth;
    UpdateToolPanel();
}

void MainWindow::OnOverhangsGenerateSolid()
{
    // In the print context the supports are always replaced.
    bool bNewObject = false;
    if (!IsPrxContextCurrent()) {
        const int nChoice = ShowModalChoiceBox(
            tr("Discard Existing Support?"),
            tr("Would you like to Generate a New Object, or replace your existing support structure? If you Replace "
               "Existing, you will not be able to edit the support afterwards. We suggest you save a .fnx file before "
               "continuing."),
            QStringList{tr("New Object"), tr("Replace Existing"), tr("Cancel")}, false, ModalIconQuestion, 80);
        if (nChoice != 0 && nChoice != 1) {
            return;
        }
        bNewObject = nChoice == 0;
    }
    const std::shared_ptr<OverhangTool> pTool = ActiveOverhangTool(m_pCurrentContext);
    if (pTool == nullptr || !pTool->BeginConvertToSolid(bNewObject)) {
        return;
    }
    // The solid is meshed on the window's worker; the scene changes here, as
    // one step, once it is done (after Cancel nothing changes).
    ++m_nModalDepth;
    auto* pMonitor = new OverhangsProgressMonitor(true, pTool, OverhangsProgressMonitor::ConvertToSolid, this);
    pMonitor->Run();
    const bool bMade = pTool->EndConvertToSolid(false);
    --m_nModalDepth;
    if (bNewObject && bMade) {
        ShowObjectBrowser();
    }
    RefreshOverhangButtons(*pTool);
    UpdateToolPanel();
}

void MainWindow::OnOverhangsRemoveAllSupport()
{
    const std::shared_ptr<OverhangTool> pTool = ActiveOverhangTool(m_pCurrentContext);
    if (pTool == nullptr) {
        return;
    }
    // The triangles and their tag go as one recorded change, closed by a guard.
    pTool->RemoveAllSupports(true);
    RefreshOverhangButtons(*pTool);
    UpdateToolPanel();
}

void MainWindow::OnOptimizeOrientationForSupport()
{
    const std::shared_ptr<OverhangTool> pTool = ActiveOverhangTool(m_pCurrentContext);
    if (pTool == nullptr || pTool->IsGenerating()) {
        return;
    }
    ++m_nModalDepth;
    auto* pMonitor = new OrientationProgressMonitor(true, pTool, this);
    pMonitor->Run();
    // The turn is one recorded step, made here on the UI thread.
    pTool->ApplyBestOrientation();
    --m_nModalDepth;
    if (m_pScene3D != nullptr) {
        m_pScene3D->InvalidateView(false);
    }
    RefreshOverhangButtons(*pTool);
    UpdateToolPanel();
}

// ---- print preparation ------------------------------------------------------------------

void MainWindow::OnBeginPrintPreview()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    {
        const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
        if (pManager->HasActiveTool()) {
            pManager->AcceptActiveTool();
            pManager->CancelAllTools(true);
        }
    }
    if (!IsPrxContextCurrent()) {
        // A fresh start of print preparation: what an earlier visit kept for
        // its return from the overhang tool does not carry over.
        prx::PRXTool::DiscardStateSnapshot();
        prx::InitializePrinterBed();
        SwitchContext(QStringLiteral("PRX"));
        if (!IsPrxContextCurrent()) {
            return;
        }
    } else {
        m_vActions[ActImport]->setEnabled(true);
        m_vActions[ActOpen]->setEnabled(true);
        CreatePRXObjectBrowser();
        SelectFirstShownObject(*m_pCurrentContext->GetScene());
    }
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    const ToolManager::ObjectList vObjects = pScene->GetObjects();
    // The notices speak of what prints: the objects the user has not hidden.
    ToolManager::ObjectList vShown;
    std::copy_if(vObjects.begin(), vObjects.end(), std::back_inserter(vShown),
                 [](const std::shared_ptr<SceneObject>& p) { return p != nullptr && p->IsVisible(); });
    if (prx::PRXTool::CarrySupportFaces(*pScene, vShown) && !ActivePrinterTakesSupports()) {
        ShowModalMessageBox(QStringLiteral("3D Print"),
                            tr("The support material created in Fennic is not applicable to current printer. You "
                               "will be switched to appropriate printer."),
                            ModalIconNone, GenericText("Ok"));
    }
    if (m_pScene3D != nullptr) {
        // Every object, hidden ones too: the tool takes the whole list.
        m_pCurrentContext->GetToolManager()->ActivateTool(ToolTypeId::PrintPreview, vObjects, nullptr, nullptr, true);
        m_pScene3D->FramePrintBed();
        if (RunningPrintTool(m_pCurrentContext) != nullptr) {
            // Undo in print preparation begins with the print tool running:
            // taking its start back would leave the print context without
            // its tool and side panel, so the start is the history's base.
            m_pCurrentContext->GetActionHistory()->Clear();
            m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
        }
    }
    for (const std::shared_ptr<SceneObject>& pObject : vShown) {
        const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext);
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        if (pTool != nullptr && pMesh != nullptr && pTool->IsMultiColored(pMesh)) {
            UIManager::GetInstance()->UpdateToolTipWidget(
                tr("Your model/s seems to be multicolored. Printing Services have the multicolored materials "
                   "option which you can choose from."),
                false, true);
            break;
        }
    }
    UpdateSendToPrinterItem();
    Invalidate3DView();
}

void MainWindow::OnSceneObjectsAddedOrRemoved()
{
    FollowSceneWithMenuBar();
    if (IsPrxContextCurrent()) {
        if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
            pTool->SyncWithScene();
        }
        UpdateSendToPrinterItem();
    }
}

void MainWindow::OnEndPrintPreview()
{
    if (!IsPrxContextCurrent()) {
        return;
    }
    const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
    if (pManager->HasActiveTool()) {
        pManager->AcceptActiveTool();
        pManager->CancelAllTools(true);
    }
    PrintersData::Instance()->WritePrintersDB();
    delete m_pPrintActions;
    // The print scene holds copies: the modelling scene is as the user left it.
    SwitchContext(QStringLiteral("Fennic"));
    if (!IsPrxContextCurrent()) {
        // The print tool's end hid the action bar while the print context was
        // still current, and the panel switches after it keep their mode: the
        // bar comes back here, once modelling is current again.
        UIManager::GetInstance()->ShowActionBar(true);
        // An online service in use (Print > Back to Modelling straight from
        // its pages) ends with the visit: left in use, it would make the next
        // visit print every object, hidden ones too.
        if (prx::PrintServicesMgr::IsServiceInUse()) {
            prx::PrintServicesMgr::Instance()->SetActiveServiceByName(QString());
        }
    }
    Invalidate3DView();
}

void MainWindow::OnPrintBackToModelling()
{
    if (prx::PRXActionHandler* pActions = GetPrintActions()) {
        pActions->onBackToFennic();
    } else {
        OnEndPrintPreview();  // no print tool runs: nothing to lose
    }
}

void MainWindow::RunPrintJob(prx::PrintJob& job, QProgressBar* pBar)
{
    const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext);
    if (pTool == nullptr) {
        return;
    }
    RunWithProgress(
        [&job](xgm::ProgressMonitor* pMonitor) {
            prx::RunPrintJob(job, pMonitor);
            return true;
        },
        pBar);
    const int nFailed = pTool->ApplyPrintJob(job);
    Invalidate3DView();
    // A support run's failure shows in the objects left without supports.
    if (nFailed > 0 && job.eKind != prx::PrintJob::Supports) {
        ShowModalMessageBox(QStringLiteral("3D Print"),
                            tr("%1 of the selected objects could not be repaired. They are left as they were and "
                               "stay marked as not repaired.")
                                .arg(nFailed),
                            ModalIconWarning, GenericText("Ok"));
    }
}

bool MainWindow::RunWithProgress(const std::function<bool(xgm::ProgressMonitor*)>& work, QProgressBar* pBar)
{
    ++m_nModalDepth;
    // The bar's monitor is only polled here: the window's run owns the worker.
    std::unique_ptr<PanelBarMonitor> pBarMonitor;
    QTimer barPoll;
    if (pBar != nullptr) {
        pBarMonitor = std::make_unique<PanelBarMonitor>(pBar);
        connect(&barPoll, &QTimer::timeout, pBarMonitor.get(),
                &QThreadedAutoIncrementExternalProgressMonitor::updateProgress);
        barPoll.start(kBarPollIntervalMs);
    }
    auto* pMonitor = new PrintWorkProgressMonitor(work, pBarMonitor.get(), this);
    pMonitor->SetText(tr("Preparing for printing...").toStdString());
    const std::any result = pMonitor->Run();
    barPoll.stop();
    --m_nModalDepth;
    const bool* pAnswer = std::any_cast<bool>(&result);
    return pAnswer != nullptr && *pAnswer;
}

void MainWindow::OnPrintRepair()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        prx::PrintJob job = pTool->BeginRepair();
        RunPrintJob(job);
    }
}

void MainWindow::OnPrintHollow()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        prx::PrintJob job = pTool->BeginHollowThicken(true, false, pTool->GetHollowValue(nullptr), -1.0f);
        RunPrintJob(job);
    }
}

void MainWindow::OnPrintThicken()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        prx::PrintJob job = pTool->BeginHollowThicken(false, true, -1.0f, pTool->GetThickenValue(nullptr));
        RunPrintJob(job);
    }
}

void MainWindow::OnPrintRemoveHollowThicken()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        prx::PrintJob job = pTool->BeginHollowThicken(false, false, -1.0f, -1.0f);
        RunPrintJob(job);
    }
}

void MainWindow::OnPrintSeparateShells()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        if (!pTool->SeparateShells()) {
            ShowModalMessageBox(QStringLiteral("3D Print"), tr("The selected object has a single shell."),
                                ModalIconNone, GenericText("Ok"));
        }
        Invalidate3DView();
    }
}

void MainWindow::OnPrintDeleteSelected()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        pTool->DeleteSelectedObjects();
        Invalidate3DView();
    }
}

void MainWindow::UpdatePrintMenu(QMenu* pMenu)
{
    const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext);
    const bool bSelection = pTool != nullptr && !pTool->GetSelectedObjects().empty();
    for (QAction* pItem : pMenu->actions()) {
        if (pItem->data().toBool()) {  // the items that act on the selection
            pItem->setEnabled(bSelection);
        }
    }
}

void MainWindow::OnPrintMoveToPlatform()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        pTool->MoveToPlatform();
        Invalidate3DView();
    }
}

void MainWindow::OnPrintUndoMoveToPlatform()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        pTool->UndoMoveToPlatform();
        Invalidate3DView();
    }
}

void MainWindow::OnPrintFitToBuildVolume()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        pTool->FitToBuildVolume();
        if (m_pScene3D != nullptr) {
            m_pScene3D->FramePrintBed();
        }
        Invalidate3DView();
    }
}

void MainWindow::OnPrintScaleToFit()
{
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        pTool->ScaleToFit();
        Invalidate3DView();
    }
}

prx::PRXActionHandler* MainWindow::GetPrintActions()
{
    const std::shared_ptr<prx::PRXTool> pTool = IsPrxContextCurrent() ? RunningPrintTool(m_pCurrentContext) : nullptr;
    if (pTool == nullptr) {
        delete m_pPrintActions;
        return nullptr;
    }
    if (m_pPrintActions == nullptr || m_pPrintActions->GetTool() != pTool) {
        delete m_pPrintActions;
        m_pPrintActions = new prx::PRXActionHandler(pTool, this);
        m_pPrintActions->SetParentWidget(this);
        m_pPrintActions->SetJobRunner([this](prx::PrintJob& job, QProgressBar* pBar) { RunPrintJob(job, pBar); });
        m_pPrintActions->SetWorkRunner(
            [this](const std::function<bool(xgm::ProgressMonitor*)>& work) { return RunWithProgress(work); });
        // Leaving and opening end the print tool the handler serves: both
        // wait until the handler's slot has returned.
        m_pPrintActions->m_sigLeavePreview.Connect([this] {
            QMetaObject::invokeMethod(this, &MainWindow::OnEndPrintPreview, Qt::QueuedConnection);
        });
        m_pPrintActions->m_sigOpenModel.Connect([this](QString sPath) {
            QMetaObject::invokeMethod(
                this,
                [this, sPath] {
                    if (IsPrxContextCurrent() && m_pDocument->OpenFile(sPath)) {
                        OnBeginPrintPreview();
                    }
                },
                Qt::QueuedConnection);
        });
        m_pPrintActions->m_sigRepaintView.Connect([this] { Invalidate3DView(); });
        m_pPrintActions->m_sigToggleTransformWidget.Connect([this] {
            if (const std::shared_ptr<prx::PRXToolUI> pUI = RunningPrintToolUI(m_pCurrentContext)) {
                if (pUI->IsTransformShown()) {
                    pUI->HideTransformWidget();
                } else {
                    pUI->ShowTransformWidget();
                }
                Invalidate3DView();
            }
        });
        m_pPrintActions->m_sigShowMassProperties.Connect([this] {
            if (const std::shared_ptr<prx::PRXToolUI> pUI = RunningPrintToolUI(m_pCurrentContext)) {
                pUI->ShowMassPropertiesWidget();
                Invalidate3DView();
            }
        });
    }
    return m_pPrintActions;
}

void MainWindow::UpdateSendToPrinterItem()
{
    if (m_pSendToPrinterItem != nullptr) {
        const std::shared_ptr<prx::PRXTool> pTool =
            IsPrxContextCurrent() ? RunningPrintTool(m_pCurrentContext) : nullptr;
        m_pSendToPrinterItem->setEnabled(pTool != nullptr && !pTool->GetShownPrintObjects().empty());
    }
}

void MainWindow::OnObjectShownOrHidden()
{
    if (!IsPrxContextCurrent()) {
        return;
    }
    if (const std::shared_ptr<prx::PRXTool> pTool = RunningPrintTool(m_pCurrentContext)) {
        pTool->FollowVisibility();
    }
    UpdateSendToPrinterItem();
}

void MainWindow::OnPrintSendToPrinter()
{
    if (prx::PRXActionHandler* pActions = GetPrintActions()) {
        pActions->onSendToPrinter();
        Invalidate3DView();
    }
}

}  // namespace fc
