// The commands on the running face-selection tool (growing, shrinking,
// inverting, selecting all or what is visible, smoothing the boundary, the
// input mode of a left-button press) and the target surface. Each selection
// command does nothing unless the face-selection tool runs (Select All starts
// it first); each selection change is one undo step.

#include <QApplication>
#include <QCoreApplication>

#include <memory>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/ModalBoxes.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/UIManager.h"

namespace fc {

namespace {

// The cast gives null both when no tool is active and when the active tool is of another kind, so
// the callers' single null test covers a missing context, an idle manager and a foreign tool
// alike. The returned pointer shares ownership, which keeps the tool alive until the calling slot
// is done with it.
std::shared_ptr<FaceSelectionTool> RunningFaceSelection(const std::shared_ptr<SceneUIContext>& pContext)
{
    return pContext != nullptr ? std::dynamic_pointer_cast<FaceSelectionTool>(pContext->GetToolManager()->GetActiveTool())
                               : nullptr;
}

// Heading and text arrive as untranslated source strings and are looked up in MainWindow's
// translation context, the button label in QObject's. A string without a translation is shown as
// passed.
void ShowTargetMessage(const char* pHeading, const char* pText)
{
    ShowModalMessageBox(MainWindow::tr(pHeading), MainWindow::tr(pText), ModalIconWarning,
                        QCoreApplication::translate("QObject", "Ok"));
}

}  // namespace

void MainWindow::OnExpandSelectionOneRing()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->GrowSelectionOneRing(true, 1);
    }
}

void MainWindow::OnContractSelectionOneRing()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->ContractSelectionOneRing(true, 1);
    }
}

void MainWindow::OnExpandToConnected()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        // The first argument picks the reach: true here for the connected part, false in
        // OnSelectAll for everything.
        pTool->SelectConnectedOrAll(true, true);
    }
}

void MainWindow::OnExpandToConnectedGroups()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->ExpandToConnectedGroups(true);
    }
}

void MainWindow::OnExpandToSameGroups()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->ExpandToSameGroups(true);
    }
}

void MainWindow::OnSelectAll()
{
    if (m_pCurrentContext == nullptr) {
        return;
    }
    if (RunningFaceSelection(m_pCurrentContext) == nullptr) {
        OnBeginSelection();
    }
    // The tool is looked up again because OnBeginSelection may have changed which one is active.
    // If face selection still isn't running, nothing is selected.
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->SelectConnectedOrAll(false, true);
    }
}

void MainWindow::OnSelectVisible()
{
    // The modifiers compared as a whole: Shift alone adds, Control or Meta
    // alone removes, anything else replaces.
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // Replace is the starting value and so also the result for combinations: Shift with Control
    // equals neither single modifier, both tests fail and the mode stays ReplaceSelection.
    int nMode = FaceSelectionTool::ReplaceSelection;
    if (modifiers == Qt::ShiftModifier) {
        nMode = FaceSelectionTool::AddToSelection;
    } else if (modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier) {
        nMode = FaceSelectionTool::RemoveFromSelection;
    }
    OnSelectVisible(nMode);
}

// Takes the mode from the caller and doesn't look at the keyboard, so a caller that has already
// chosen one isn't affected by held keys.
void MainWindow::OnSelectVisible(int nMode)
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->SelectVisible(true, nMode);
    }
}

// Called after each change of the target so that the 3D view and the object browser's target
// checks agree with the scene. Either widget may be absent; the other is still refreshed.
void MainWindow::RefreshTargetSurface()
{
    if (m_pScene3D != nullptr) {
        m_pScene3D->InvalidateView(true);
    }
    if (m_pObjectBrowser != nullptr) {
        m_pObjectBrowser->SyncTargetChecks();
    }
}

// Works as a toggle driven by the selection. With two or more objects and target T, an empty
// selection clears T and selects it, and a selection of just T clears it. A single other object
// becomes the target; anything else ends in a message.
void MainWindow::OnSetTargetSurface()
{
    if (m_pScene3D == nullptr || m_pCurrentContext == nullptr || m_pCurrentContext->GetScene() == nullptr) {
        return;
    }
    const std::shared_ptr<Scene> pScene = m_pCurrentContext->GetScene();
    // Tested before the selection is looked at, so with no object or one object this message
    // appears whatever is selected.
    if (pScene->GetObjects().size() < 2) {
        ShowTargetMessage("Not enough objects",
                          "You can only set a Target Surface once there are two Objects in the Scene");
        return;
    }
    // A copy, not a reference: cancelling the tool or changing the target below can't alter the
    // list while its first element is still needed.
    const Scene::ObjectList vSelection = pScene->GetSelection();
    const std::shared_ptr<SceneObject> pTarget = pScene->GetTargetSO();
    // pTarget holds its own reference, so the object can still be selected after the scene has
    // dropped it as target.
    if (vSelection.empty() && pTarget != nullptr) {
        pScene->ClearProjectionTarget();
        pScene->SelectObject(pTarget, false, true);
        RefreshTargetSurface();
        return;
    }
    if (vSelection.size() == 1 && vSelection[0] == pTarget) {
        pScene->ClearProjectionTarget();
        RefreshTargetSurface();
        return;
    }
    if (vSelection.size() == 1) {
        const std::shared_ptr<ToolManager> pManager = m_pCurrentContext->GetToolManager();
        // The running tool is cancelled before the target is switched, so it doesn't carry on
        // across the change.
        if (pManager != nullptr && pManager->HasActiveTool()) {
            pManager->CancelActiveTool();
        }
        pScene->SetProjectionTarget(vSelection[0]);
        m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
        RefreshTargetSurface();
        return;
    }
    // Reached only when there is no target either, since an empty selection with a target has
    // returned above.
    if (vSelection.empty()) {
        ShowTargetMessage("No selection", "Please select an object to set it as projection target.");
        return;
    }
    // Two or more objects are selected here, even if the current target is among them.
    ShowTargetMessage("Too many objects", "You can only set a single object as a Target Surface.");
}

// Unlike the toggle, this needs neither a selection nor a minimum number of objects, and it makes
// no selection call. Without a target it returns early, so no interaction guard is pushed for a
// command that changed nothing.
void MainWindow::OnClearTargetSurface()
{
    if (m_pCurrentContext == nullptr || m_pCurrentContext->GetScene() == nullptr ||
        m_pCurrentContext->GetScene()->GetTargetSO() == nullptr) {
        return;
    }
    m_pCurrentContext->GetScene()->ClearProjectionTarget();
    m_pCurrentContext->GetActionHistory()->PushInteractionGuard();
    RefreshTargetSurface();
}

void MainWindow::OnInvert()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        // The first argument limits the inversion to the connected part; it is false here and true
        // in OnInvertConnected.
        pTool->InvertSelection(false, true);
    }
}

void MainWindow::OnInvertConnected()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->InvertSelection(true, true);
    }
}

void MainWindow::OnOptimizeSelectionBoundary()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        // A border without notches or fins stays as it is: the user is told
        // rather than left with nothing.
        if (!pTool->OptimizeSelectionBoundary(true)) {
            UIManager::GetInstance()->UpdateToolTipWidget(
                tr("The selection's border has no notches or fins to smooth"), false, false);
        }
    }
}

void MainWindow::OnSelectPaintMode()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        // The mode is a plain field that is written directly, so the tool panel has to be told to
        // update afterwards.
        pTool->m_eSelectMode = FaceSelectionTool::PaintInput;
        UIManager::GetInstance()->UpdateToolPanel();
    }
}

void MainWindow::OnSelectLassoMode()
{
    if (const auto pTool = RunningFaceSelection(m_pCurrentContext)) {
        pTool->m_eSelectMode = FaceSelectionTool::CurveOrLassoInput;
        UIManager::GetInstance()->UpdateToolPanel();
    }
}

// Copy: the running tool's UIs are offered the clipboard in turn, top first,
// until one takes it; without a running tool nothing is copied.
void MainWindow::OnCopy()
{
    const std::shared_ptr<SceneUIContext> pContext = GetSceneUIContext();
    const std::shared_ptr<ToolManager> pManager = pContext != nullptr ? pContext->GetToolManager() : nullptr;
    // The order of the tests matters: a non-null manager implies a non-null context, which makes
    // the last call on pContext valid.
    if (pManager == nullptr || !pManager->HasActiveTool() || pContext->GetToolManagerInputHandler() == nullptr) {
        return;
    }
    pContext->GetToolManagerInputHandler()->OnCopy(m_pClipboard);
}

}  // namespace fc
