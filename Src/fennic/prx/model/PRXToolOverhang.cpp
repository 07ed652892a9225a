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
    if (m_vSelectedObjects.empty() || m_pScene == nullptr || m_vSelectedObjects.front()->GetSurface() == nullptr) {
        return false;
    }
    const std::shared_ptr<fc::MeshSO> pTarget = m_vSelectedObjects.front();
    fc::MeshToolsContext& context = OverhangContext();
    const std::shared_ptr<fc::Scene> pHidden = context.GetScene();
    const std::shared_ptr<fc::ToolManager> pManager = context.GetToolManager();
    pManager->CancelAllTools(false);
    pHidden->Clear();
    context.GetActionHistory()->Clear();
    context.GetActionHistory()->PushInteractionGuard();
    pHidden->SetSceneTransform(m_pScene->GetSceneTransform());
    pHidden->SetUnits(m_pScene->GetUnits(), false);

    auto pCopy = std::make_shared<fc::MeshSO>();
    pCopy->SetSurface(std::make_shared<xgm::GSurface>(*pTarget->GetSurface()));
    pHidden->AddSceneObject(pCopy, false);
    const auto pOverhang = std::dynamic_pointer_cast<fc::OverhangTool>(
        pManager->ActivateTool(fc::OverhangTool::TypeID, {pCopy}, nullptr, nullptr, true));
    bool bMade = false;
    SupportSurfaces surfaces;
    SupportGraphs graphs;
    if (pOverhang != nullptr) {
        if (GetPrinterBed() == nullptr) {
            InitializePrinterBed();
        }
        pOverhang->SetBasePlanePoint(GetPrinterBed()->GetBedCenter());
        const int nPreset = SupportPresetForPrinter(PrintersData::Instance()->GetActivePrinterName().toStdString());
        if (nPreset >= 0) {
            pOverhang->SetOverhangPreset(nPreset);
        }
        if (!pOverhang->IsUpdated()) {
            pOverhang->Update();
        }
        if (pOverhang->GetOverhangTracker() != nullptr && pOverhang->CanGenerateSupports(true)) {
            pOverhang->GenerateSupports(false, pMonitor);
            const bool bCancelled = pMonitor != nullptr && pMonitor->IsCancelled();
            if (!bCancelled && pOverhang->ConvertToSolid(false)) {
                const uint32_t nTag = static_cast<uint32_t>(m_pScene->GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY"));
                bMade = ExtractTaggedSupports(*pHidden->GetSemanticDB(), nTag, {pCopy}, surfaces, graphs);
            }
        }
        pManager->AcceptActiveTool();
        pManager->CancelAllTools(true);
    }
    pHidden->Clear();
    context.GetActionHistory()->Clear();
    if (!bMade) {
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
