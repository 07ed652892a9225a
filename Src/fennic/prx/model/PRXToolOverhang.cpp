// The print tool's supports from the overhang tool, on a copy of the object
// in a private context that lives as long as the program.

#include "AnalysisTools/OverhangTool.h"
#include "base/ProgressMonitor.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SemanticDB.h"
#include "libgui/toolui/analysis/OverhangToolUI.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/OverhangErrorHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintSupportsChange.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"

namespace prx {
namespace {

// Made on first use: a scene, history and tool manager of its own with the
// overhang tool registered and an error handler taking the overhang tool
// UI's texts. Never released (tools of the program's lifetime refer to it).
fc::MeshToolsContext& OverhangContext()
{
    // Held as the context's parts expect it to be; kept to the end.
    static std::shared_ptr<fc::MeshToolsContext>* s_pHeld = [] {
        auto* pHeld = new std::shared_ptr<fc::MeshToolsContext>(std::make_shared<fc::MeshToolsContext>());
        fc::MeshToolsContext* pContext = pHeld->get();
        pContext->Initialize();
        const std::shared_ptr<fc::ToolManager> pManager = pContext->GetToolManager();
        pManager->GetToolRegistry()->ReserveID(fc::OverhangTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(fc::OverhangTool::TypeID,
                                                     std::make_shared<fc::OverhangToolBuilder>());
        pManager->SetErrorHandler(std::make_shared<OverhangErrorHandler>(std::make_shared<fc::OverhangToolUI>()));
        return pHeld;
    }();
    return **s_pHeld;
}

}  // namespace

int PRXTool::SupportPresetForPrinter(const std::string& sPrinter)
{
    const std::pair<const char*, int> presets[] = {{"MakerBot", 1}, {"Dremel", 6}, {"Lanthorn", 8}};
    for (const auto& preset : presets) {
        if (sPrinter.find(preset.first) != std::string::npos) {
            return preset.second;
        }
    }
    return -1;
}

bool PRXTool::GenerateSupportsWithOverhangTool(xgm::ProgressMonitor* pMonitor)
{
    if (!BeginOverhangSupports()) {
        return false;
    }
    return EndOverhangSupports(!ComputeOverhangSupports(pMonitor));
}

bool PRXTool::BeginOverhangSupports()
{
    if (m_vSelectedObjects.empty() || m_pScene == nullptr || m_vSelectedObjects.front()->GetSurface() == nullptr) {
        return false;
    }
    m_pSupportTarget = m_vSelectedObjects.front();
    fc::MeshToolsContext& context = OverhangContext();
    const std::shared_ptr<fc::Scene> pHidden = context.GetScene();
    const std::shared_ptr<fc::ToolManager> pManager = context.GetToolManager();
    pManager->CancelAllTools(false);
    pHidden->Clear();
    context.GetActionHistory()->Clear();
    context.GetActionHistory()->PushInteractionGuard();
    pHidden->SetSceneTransform(m_pScene->GetSceneTransform());
    pHidden->SetUnits(m_pScene->GetUnits(), false);

    m_pSupportCopy = std::make_shared<fc::MeshSO>();
    m_pSupportCopy->SetSurface(std::make_shared<xgm::GSurface>(*m_pSupportTarget->GetSurface()));
    pHidden->AddSceneObject(m_pSupportCopy, false);
    m_pSupportOverhang = std::dynamic_pointer_cast<fc::OverhangTool>(
        pManager->ActivateTool(fc::OverhangTool::TypeID, {m_pSupportCopy}, nullptr, nullptr, true));
    if (m_pSupportOverhang != nullptr) {
        if (GetPrinterBed() == nullptr) {
            InitializePrinterBed();
        }
        m_pSupportOverhang->SetBasePlanePoint(GetPrinterBed()->GetBedCenter());
        const int nPreset = SupportPresetForPrinter(PrintersData::Instance()->GetActivePrinterName().toStdString());
        if (nPreset >= 0) {
            m_pSupportOverhang->SetOverhangPreset(nPreset);
        }
        if (!m_pSupportOverhang->IsUpdated()) {
            m_pSupportOverhang->Update();
        }
        // The supports and their solid are both made by the Compute that
        // follows, on the caller's worker.
        if (m_pSupportOverhang->GetOverhangTracker() != nullptr && m_pSupportOverhang->CanGenerateSupports(true) &&
            m_pSupportOverhang->BeginGenerateSupports() && m_pSupportOverhang->BeginConvertToSolid(false)) {
            return true;
        }
    }
    EndOverhangSupports(true);
    return false;
}

bool PRXTool::ComputeOverhangSupports(xgm::ProgressMonitor* pMonitor)
{
    if (m_pSupportOverhang != nullptr) {
        m_pSupportOverhang->ComputeGenerateSupports(pMonitor);
        if (pMonitor == nullptr || !pMonitor->IsCancelled()) {
            m_pSupportOverhang->ComputeConvertToSolid(pMonitor);
        }
    }
    return pMonitor == nullptr || !pMonitor->IsCancelled();
}

bool PRXTool::EndOverhangSupports(bool bCancelled)
{
    fc::MeshToolsContext& context = OverhangContext();
    const std::shared_ptr<fc::Scene> pHidden = context.GetScene();
    const std::shared_ptr<fc::ToolManager> pManager = context.GetToolManager();
    const std::shared_ptr<fc::MeshSO> pTarget = std::move(m_pSupportTarget);
    const std::shared_ptr<fc::MeshSO> pCopy = std::move(m_pSupportCopy);
    const std::shared_ptr<fc::OverhangTool> pOverhang = std::move(m_pSupportOverhang);
    m_pSupportTarget.reset();
    m_pSupportCopy.reset();
    m_pSupportOverhang.reset();
    bool bMade = false;
    SupportSurfaces surfaces;
    SupportGraphs graphs;
    if (pOverhang != nullptr) {
        pOverhang->EndGenerateSupports(false);
        const bool bSolid = pOverhang->EndConvertToSolid(bCancelled);
        // The tool leaves its post graph with the copy as it ends: taken out
        // after that, the supports keep the graph that lets the overhang tool
        // edit them later (and refuse to grow a second set over them).
        pManager->AcceptActiveTool();
        if (bSolid) {
            const uint32_t nTag = static_cast<uint32_t>(m_pScene->GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY"));
            bMade = ExtractTaggedSupports(*pHidden->GetSemanticDB(), nTag, {pCopy}, surfaces, graphs);
        }
        pManager->CancelAllTools(true);
    }
    pHidden->Clear();
    context.GetActionHistory()->Clear();
    if (!bMade || pTarget == nullptr) {
        RebuildSupportPreview();
        return false;
    }
    PrintSupportsChange::Supports before;
    GetSupportSurface(pTarget, before.pSurface);
    const auto itr = m_mapSupportGraphs.find(pTarget);
    before.pGraph = itr != m_mapSupportGraphs.end() ? itr->second : nullptr;
    const PrintSupportsChange::Supports after{surfaces[pCopy], graphs[pCopy]};
    SetSupportSurface(pTarget, after.pSurface, after.pGraph);
    // A step of its own, apart from whatever the history holds open.
    PushInteractionGuard();
    PushToolStateChange(std::make_shared<PrintSupportsChange>(pTarget, before, after), true);
    m_sigBrackwaterStateModified.Emit();
    return true;
}

}  // namespace prx
