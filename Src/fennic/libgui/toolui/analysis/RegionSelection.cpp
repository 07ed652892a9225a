/*
 * Turns a region's triangle ids into a face selection and ends the current tool. The public
 * function copies its arguments into a closure and posts that to the application's event loop; the
 * helper then checks again that the tool is still active before it touches the manager.
 */
#include "libgui/toolui/analysis/RegionSelection.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "Core/ToolManager.h"
#include "Core/ToolSequenceActions.h"
#include "SceneGraph/MeshSO.h"

namespace fc {

namespace {

void SelectRegion(const std::weak_ptr<ToolManager>& pWeakManager, const std::weak_ptr<Tool>& pWeakTool,
                  const std::shared_ptr<MeshSO>& pTarget, const std::vector<int>& vTriangles)
{
    const std::shared_ptr<ToolManager> pManager = pWeakManager.lock();
    const std::shared_ptr<Tool> pTool = pWeakTool.lock();
    if (pManager == nullptr || pTool == nullptr || pManager->GetActiveTool() != pTool) {
        return;
    }
    auto pAction = std::make_shared<SetSelectionSequenceAction>();
    // The action is pushed before the accept because it is attached to whichever tool is active at
    // that moment.
    pAction->SetSelection(pTarget, vTriangles);
    pManager->PushSequenceActionForActiveTool(pAction);
    pManager->AcceptActiveTool();
}

}  // namespace

void SelectRegionAfterClick(const std::weak_ptr<ToolManager>& pManager, const std::weak_ptr<Tool>& pTool,
                            const std::shared_ptr<MeshSO>& pTarget, const std::vector<unsigned>& vIDs)
{
    if (vIDs.empty()) {
        return;
    }
    const std::vector<int> vTriangles(vIDs.begin(), vIDs.end());
    // Captures by value, since the queued call runs after the caller's references may have ended.
    auto select = [pManager, pTool, pTarget, vTriangles]() { SelectRegion(pManager, pTool, pTarget, vTriangles); };
    if (QCoreApplication* pApp = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(pApp, select, Qt::QueuedConnection);
    } else {
        select();
    }
}

}  // namespace fc
