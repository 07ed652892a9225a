/*
 * Shows the regions of a distance analysis as clickable markers and turns a click into a triangle
 * selection. Binding asks the derived class for the typed tool and the region source, then puts a
 * widget over them into the widget set. A click signal comes back here, where the region's defect
 * supplies the triangles.
 */
#include "libgui/toolui/analysis/DistanceAnalysisToolUI.h"

#include <vector>

#include "AnalysisTools/DistanceAnalysisTool.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolSequenceActions.h"
#include "SceneGraph/MeshSO.h"
#include "fabrication/DeviationDefect.h"
#include "libgui/toolui/analysis/DistanceRegionsSource.h"
#include "libgui/toolui/analysis/RegionSelection.h"
#include "libgui/widgets/RegionsActionWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

// The click slot holds a bare this pointer, so the connection is also cut when the UI goes without
// a Shutdown.
DistanceAnalysisToolUI::~DistanceAnalysisToolUI() { m_ClickConnection.Disconnect(); }

InteractionResult DistanceAnalysisToolUI::OnKeyEvent(const KeyEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

void DistanceAnalysisToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // Must be set before the widget is made, since CreateRegionsWidget reads the tool's first
    // object without a test.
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
    // Without a first object the widget gets a null surface but still its region source.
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
    // Regions of another kind, or without a defect, are ignored.
    if (pDefectRegion == nullptr || pDefectRegion->GetDefect() == nullptr || m_pTool == nullptr) {
        return;
    }
    std::vector<unsigned> vIDs;
    pDefectRegion->GetDefect()->GetTriangles(vIDs);
    SelectRegionAfterClick(GetToolManager(), m_pTool, m_pTool->GetFirstSO(), vIDs);
}

}  // namespace fc
