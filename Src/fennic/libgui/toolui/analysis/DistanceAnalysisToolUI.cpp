#include "libgui/toolui/analysis/DistanceAnalysisToolUI.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <vector>

#include "AnalysisTools/DistanceAnalysisTool.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolSequenceActions.h"
#include "SceneGraph/MeshSO.h"
#include "fabrication/DeviationDefect.h"
#include "libgui/toolui/analysis/DistanceRegionsSource.h"
#include "libgui/widgets/RegionsActionWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

namespace {

// Accepts the analysis tool, still the active one, with the selection queued behind it.
void SelectRegion(const std::weak_ptr<ToolManager>& pWeakManager, const std::weak_ptr<Tool>& pWeakTool,
                  const std::shared_ptr<MeshSO>& pTarget, const std::vector<int>& vTriangles)
{
    const std::shared_ptr<ToolManager> pManager = pWeakManager.lock();
    const std::shared_ptr<Tool> pTool = pWeakTool.lock();
    if (pManager == nullptr || pTool == nullptr || pManager->GetActiveTool() != pTool) {
        return;
    }
    auto pAction = std::make_shared<SetSelectionSequenceAction>();
    pAction->SetSelection(pTarget, vTriangles);
    pManager->PushSequenceActionForActiveTool(pAction);
    pManager->AcceptActiveTool();
}

}  // namespace

DistanceAnalysisToolUI::~DistanceAnalysisToolUI() { m_ClickConnection.Disconnect(); }

InteractionResult DistanceAnalysisToolUI::OnKeyEvent(const KeyEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

void DistanceAnalysisToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = CastTool(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    if (m_pTool == nullptr) {
        return;
    }
    m_pRegionsWidget = CreateRegionsWidget();
    GetWidgetSet()->AddWidget(m_pRegionsWidget);
    m_ClickConnection = m_pRegionsWidget->m_signalRegionSelected.Connect(
        [this](std::shared_ptr<IRegionOfInterest> pRegion) { OnRegionClicked(pRegion); });
}

std::shared_ptr<RegionsActionWidget> DistanceAnalysisToolUI::CreateRegionsWidget()
{
    auto pWidget = std::make_shared<RegionsActionWidget>();
    pWidget->SetCamera(GetCamera());
    const std::shared_ptr<MeshSO>& pFirst = m_pTool->GetFirstSO();
    pWidget->SetSource(pFirst != nullptr ? pFirst->GetSurface() : nullptr, MakeSource());
    return pWidget;
}

void DistanceAnalysisToolUI::Shutdown()
{
    ToolUI::Shutdown();
    m_ClickConnection.Disconnect();
    GetWidgetSet()->RemoveAllWidgets();
    m_pRegionsWidget.reset();
}

void DistanceAnalysisToolUI::OnRegionClicked(const std::shared_ptr<IRegionOfInterest>& pRegion)
{
    const auto pDefectRegion = std::dynamic_pointer_cast<DeviationDefectRegion>(pRegion);
    if (pDefectRegion == nullptr || pDefectRegion->GetDefect() == nullptr || m_pTool == nullptr) {
        return;
    }
    std::vector<unsigned> vIDs;
    pDefectRegion->GetDefect()->GetTriangles(vIDs);
    if (vIDs.empty()) {
        return;
    }
    const std::vector<int> vTriangles(vIDs.begin(), vIDs.end());
    const std::weak_ptr<ToolManager> pManager = GetToolManager();
    const std::weak_ptr<Tool> pTool = m_pTool;
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetFirstSO();
    auto select = [pManager, pTool, pTarget, vTriangles]() { SelectRegion(pManager, pTool, pTarget, vTriangles); };
    if (QCoreApplication* pApp = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(pApp, select, Qt::QueuedConnection);
    } else {
        select();
    }
}

}  // namespace fc
