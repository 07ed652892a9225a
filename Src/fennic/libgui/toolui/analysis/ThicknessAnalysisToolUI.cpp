/*
 * Shows the tool's thin regions as clickable markers and turns a click into a face selection.
 * BindToTool builds the widget with its region source and connects the click signal;
 * OnRegionClicked collects the triangles of the clicked defect and passes them to
 * SelectRegionAfterClick. Shutdown undoes this by cutting the connection before the widget is
 * released.
 */
#include "libgui/toolui/analysis/ThicknessAnalysisToolUI.h"

#include <vector>

#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolSequenceActions.h"
#include "Operators/ThicknessDefect.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/toolui/analysis/ThicknessRegionsSource.h"
#include "libgui/toolui/analysis/RegionSelection.h"
#include "libgui/widgets/RegionsActionWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

// The click handler holds a plain this pointer, so the connection is also cut here for a UI
// destroyed without Shutdown.
ThicknessAnalysisToolUI::~ThicknessAnalysisToolUI() { m_ClickConnection.Disconnect(); }

InteractionResult ThicknessAnalysisToolUI::OnKeyEvent(const KeyEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

std::shared_ptr<ToolUI> ThicknessAnalysisToolUI::Clone() { return std::make_shared<ThicknessAnalysisToolUI>(); }

void ThicknessAnalysisToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<ThicknessAnalysisTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
    if (m_pTool == nullptr) {
        return;
    }
    m_pRegionsWidget = CreateRegionsWidget();
    GetWidgetSet()->AddWidget(m_pRegionsWidget);
    m_ClickConnection = m_pRegionsWidget->m_signalRegionSelected.Connect(
        [this](std::shared_ptr<IRegionOfInterest> pRegion) { OnRegionClicked(pRegion); });
}

std::shared_ptr<RegionsActionWidget> ThicknessAnalysisToolUI::CreateRegionsWidget()
{
    auto pWidget = std::make_shared<RegionsActionWidget>();
    pWidget->SetCamera(GetCamera());
    // The caller must have bound a tool, because m_pTool is used unchecked here. A tool without a
    // target gives the widget a null surface.
    const std::shared_ptr<MeshSO>& pTarget = m_pTool->GetTargetSO();
    pWidget->SetSource(pTarget != nullptr ? pTarget->GetSurface() : nullptr,
                       std::make_shared<ThicknessRegionsSource>(m_pTool));
    return pWidget;
}

void ThicknessAnalysisToolUI::Shutdown()
{
    ToolUI::Shutdown();
    m_ClickConnection.Disconnect();
    GetWidgetSet()->RemoveAllWidgets();
    m_pRegionsWidget.reset();
}

void ThicknessAnalysisToolUI::OnRegionClicked(const std::shared_ptr<IRegionOfInterest>& pRegion)
{
    // A null region and a region of another type both give null here and are ignored.
    const auto pDefectRegion = std::dynamic_pointer_cast<ThicknessDefectRegion>(pRegion);
    if (pDefectRegion == nullptr || pDefectRegion->GetDefect() == nullptr || m_pTool == nullptr) {
        return;
    }
    std::vector<unsigned> vIDs;
    pDefectRegion->GetDefect()->GetTriangles(vIDs);
    // Passed as weak references, so the queued switch does not keep the manager or the tool alive.
    SelectRegionAfterClick(GetToolManager(), m_pTool, m_pTool->GetTargetSO(), vIDs);
}

}  // namespace fc
