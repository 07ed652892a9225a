/*
 * Turns left-button input into surface queries. A press starts a drag, and the press and each
 * later move run the same query: the pixel becomes a ray, the ray is tried against the pivots
 * first, and only without a pivot hit does it go to the tool. The colour mode passes between the
 * tool and the stored settings at restore and shutdown, except during undo or redo.
 */
#include "libgui/toolui/analysis/MeshQueryToolUI.h"

#include "AnalysisTools/MeshQueryTool.h"
#include "SceneGraph/PivotSO.h"
#include "base/DebugAssert.h"
#include "core/InputEvent.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "SceneGraph/Camera.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/MeshQueryToolUI";

}  // namespace

MeshQueryToolUI::MeshQueryToolUI() = default;

MeshQueryToolUI::~MeshQueryToolUI() = default;

std::shared_ptr<ToolUI> MeshQueryToolUI::Clone() { return std::make_shared<MeshQueryToolUI>(); }

void MeshQueryToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<MeshQueryTool>(pTool);
    // The pivot add-on is not made on this path, which is why its users test it for null.
    if (m_pTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "m_pTool");
        return;
    }
    m_pPivotHit = std::make_shared<ToolUIPivotHitAddOn>(false);
}

InteractionResult MeshQueryToolUI::OnMouseDown(const MouseEvent& event)
{
    // Cleared before the buttons are tested, so a refused press in the middle of a drag ends that
    // drag, and the moves and release after it are not handled.
    m_bDragging = false;
    if (event.bRight || !event.bLeft || event.bShift || event.bCtrl || m_pTool == nullptr) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    m_bDragging = true;
    QueryAt(event.vPosition);
    return CaptureSelf();
}

InteractionResult MeshQueryToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (!m_bDragging) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    QueryAt(event.vPosition);
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult MeshQueryToolUI::OnMouseUp(const MouseEvent&)
{
    if (!m_bDragging) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    m_bDragging = false;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult MeshQueryToolUI::OnKeyEvent(const KeyEvent&) { return InteractionResult(InteractionResult::Handled); }

void MeshQueryToolUI::QueryAt(const Wm4::Vector2f& vScreen)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (m_pTool == nullptr || pCamera == nullptr) {
        return;
    }
    Wm4::Vector3f vOrigin, vDirection;
    if (!pCamera->GetPixelRay(vScreen[0], vScreen[1], vOrigin, vDirection, false)) {
        return;
    }
    const std::shared_ptr<PivotSO> pPivot =
        m_pPivotHit != nullptr ? m_pPivotHit->FindPivotHitByRay(vOrigin, vDirection, GetScene()) : nullptr;
    // A pivot hit ends the query here, whatever surface the same ray would meet.
    if (pPivot != nullptr) {
        m_pPivotHit->SnapFrameToPivot(pPivot, nullptr);
        xgm::Frame3f frame = pPivot->GetFrame();
        const Wm4::Vector3f vX = frame.GetAxisX(), vY = frame.GetAxisY(), vZ = frame.GetAxis(2);
        // The pivot's Y axis becomes the third axis of the queried frame. An unrotated pivot gives
        // (0,0,-1), (-1,0,0), (0,1,0), which is still right-handed; changing one sign alone would
        // mirror the frame.
        frame.SetAxes(-vZ, -vX, vY);
        m_pTool->QueryAtFrame(frame);
        return;
    }
    if (m_pPivotHit != nullptr) {
        m_pPivotHit->ClearSelectedPivot();
    }
    m_pTool->QueryAtRay(vOrigin, vDirection);
}

void MeshQueryToolUI::RestoreSettings()
{
    if (IsUndoRedoInProgress() || m_pTool == nullptr) {
        ToolUI::RestoreSettings();
        return;
    }
    // Type, version, key and accessors must match the section built in Shutdown, or the saved
    // value is not the one read back.
    ToolSettingsSection section(MeshQueryTool::TypeID, SettingsVersion);
    section.AddInt(
        MeshQueryTool::kColorMode, [this] { return m_pTool->GetColorMode(); },
        [this](int n) { m_pTool->SetColorMode(n); });
    section.Restore();
    ToolUI::RestoreSettings();
}

void MeshQueryToolUI::Shutdown()
{
    if (!IsUndoRedoInProgress() && m_pTool != nullptr) {
        ToolSettingsSection section(MeshQueryTool::TypeID, SettingsVersion);
        section.AddInt(
            MeshQueryTool::kColorMode, [this] { return m_pTool->GetColorMode(); },
            [this](int n) { m_pTool->SetColorMode(n); });
        section.Save();
    }
    ToolUI::Shutdown();
    // Runs during undo and redo too, since only the saving is skipped then.
    if (m_pPivotHit != nullptr) {
        m_pPivotHit->ClearSelectedPivot();
    }
}

}  // namespace fc
