// The overhang tool's commands of the main window: starting the tool and
// fitting it to the active printer, generating supports under every overhang
// of the tool's target, turning them into one solid, removing them all again
// and turning the object for less support. Each command on the running tool
// acts on the active overhang tool and does nothing without one (the solid's
// question is asked first all the same). Supports and the orientation search
// run on a progress window's worker; the edits are opened and recorded here
// on the UI thread.

#include <QString>

#include <memory>
#include <string>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/mainwindow/OrientationProgressMonitor.h"
#include "qtui/mainwindow/OverhangsProgressMonitor.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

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

// The support preset a printer's identifier calls for (case-sensitive, in
// this order); -1 leaves the preset.
int PresetForPrinter(const QString& sPrinter)
{
    if (sPrinter.contains(QLatin1String("MakerBot"))) {
        return 1;
    }
    if (sPrinter.contains(QLatin1String("Dremel"))) {
        return 6;
    }
    if (sPrinter.contains(QLatin1String("Lanthorn"))) {
        return 8;
    }
    return -1;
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
            pTool->SetBuildVolume(pBed->GetBuildVolumeBox(true));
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
        const int nPreset = PresetForPrinter(PrintersData::Instance()->GetActivePrinterName());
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
    if (pTool == nullptr) {
        return;
    }
    pTool->ConvertToSolid(bNewObject);
    if (bNewObject) {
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

}  // namespace fc
