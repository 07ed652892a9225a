/*
 * Shows an inspector widget for the bound tool and turns a reported defect into a face selection.
 * The widget's signal leads to OnDefectSelected, which gathers what the switch needs and posts it
 * to the event queue. The posted call then ends the running tools and starts the new one, without
 * touching this UI object.
 */
#include "libgui/toolui/analysis/InspectorToolUI.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <set>
#include <vector>

#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/InspectorTool.h"
#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "base/DebugAssert.h"
#include "libgui/widgets/InspectorManipWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {

namespace {

// Ends every tool (the inspector with them) and selects the area in a new
// face selection on the object, without a selection step.
void SelectArea(const std::shared_ptr<ToolManager>& pManager, const std::shared_ptr<MeshSO>& pTarget,
                const std::set<unsigned>& triangles)
{
    // Runs before the target test, so a missing target still ends the tools. The manager must not
    // be null; OnDefectSelected checks it.
    pManager->CancelAllTools(true);
    if (pTarget == nullptr) {
        return;
    }
    const std::shared_ptr<Tool> pTool =
        pManager->ActivateTool(ToolTypeId::FaceSelection, ToolManager::ObjectList{pTarget}, nullptr, nullptr, false);
    // If activation gives no tool, or one of another kind, the cast is null and nothing is
    // selected.
    if (auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(pTool)) {
        pSelection->SetSelection(triangles, false, 0);
    }
}

}  // namespace

InspectorToolUI::~InspectorToolUI()
{
    // The slot holds a bare this pointer, so the connection must not outlive the UI, even when
    // Shutdown was not called.
    m_DefectSelectedConnection.Disconnect();
}

InteractionResult InspectorToolUI::OnKeyEvent(const KeyEvent&)
{
    return InteractionResult(InteractionResult::NotHandled);
}

std::shared_ptr<ToolUI> InspectorToolUI::Clone()
{
    return std::make_shared<InspectorToolUI>();
}

void InspectorToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<InspectorTool>(pTool);
    lgASSERT_AS(m_pTool != nullptr, "m_pTool");
    if (m_pTool == nullptr) {
        return;
    }
    m_pInspectorWidget = CreateInspectorWidget();
    GetWidgetSet()->AddWidget(m_pInspectorWidget);
    m_DefectSelectedConnection = m_pInspectorWidget->m_signalDefectSelected.Connect(
        [this](std::shared_ptr<xgm::MeshDefect> pDefect) { OnDefectSelected(pDefect); });
}

std::shared_ptr<InspectorManipWidget> InspectorToolUI::CreateInspectorWidget()
{
    auto pWidget = std::make_shared<InspectorManipWidget>();
    pWidget->SetCamera(GetCamera());
    // shared_from_this needs a UI owned by a shared_ptr, as Clone makes it; this cannot run from a
    // constructor.
    pWidget->SetToolUI(std::static_pointer_cast<InspectorToolUI>(shared_from_this()));
    return pWidget;
}

void InspectorToolUI::Shutdown()
{
    ToolUI::Shutdown();
    // Cut before the widget is removed, so no defect report reaches a UI that is closing.
    m_DefectSelectedConnection.Disconnect();
    GetWidgetSet()->RemoveAllWidgets();
    m_pInspectorWidget.reset();
}

void InspectorToolUI::OnDefectSelected(const std::shared_ptr<xgm::MeshDefect>& pDefect)
{
    if (pDefect == nullptr || m_pTool == nullptr) {
        return;
    }
    std::vector<unsigned> vTriangles;
    pDefect->GetTriangles(vTriangles);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (vTriangles.empty() || pManager == nullptr) {
        return;
    }
    const std::shared_ptr<MeshSO> pTarget = m_pTool->GetTargetSO();
    // The set drops duplicates and sorts: triangles 5, 3, 5 become {3, 5}.
    const std::set<unsigned> triangles(vTriangles.begin(), vTriangles.end());
    // Captures copies and not this, because the UI may be shut down or gone when the call runs.
    auto select = [pManager, pTarget, triangles]() { SelectArea(pManager, pTarget, triangles); };
    if (QCoreApplication* pApp = QCoreApplication::instance()) {
        // The application object is the context, so the queued call does not depend on this UI's
        // lifetime. Without an application there is no queue to post to, and the switch runs at
        // once.
        QMetaObject::invokeMethod(pApp, select, Qt::QueuedConnection);
    } else {
        select();
    }
}

}  // namespace fc
