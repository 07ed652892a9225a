/*
 * Scales the tolerance of a boundary-stitching tool by fixed factors from the wheel and the Up and
 * Down keys. Both handlers follow one order: check the tool, commit the other kind of change,
 * require an edit region, then let ToleranceStep write.
 */
#include "libgui/toolui/surface/StitchBoundaryToolUI.h"

#include "Core/MeshToolsAssert.h"
#include "EditTools/StitchBoundaryTool.h"
#include "core/InputEvent.h"

namespace fc {

namespace {

InteractionResult Answer(bool bHandled)
{
    return InteractionResult(bHandled ? InteractionResult::Handled : InteractionResult::NotHandled);
}

}  // namespace

StitchBoundaryToolUI::~StitchBoundaryToolUI() = default;

void StitchBoundaryToolUI::ToleranceStep(int nChangeID, float fFactor)
{
    StitchBoundaryTool& tool = *m_pTool;
    // Only the first step of a run opens the change; later steps add to it. From 0.1, Up twice
    // gives 0.4 within one change. The caller must have checked m_pTool.
    if (!tool.IsAsyncChangePending(nChangeID)) {
        tool.BeginAsyncParameterChange(nChangeID);
    }
    tool.BeginAsyncParamChange();
    tool.SetTolerance(tool.GetTolerance() * fFactor);
    tool.EndAsyncParamChange();
}

InteractionResult StitchBoundaryToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // Done before the region test, so a pending key change is committed even when the wheel itself
    // is then declined.
    if (m_pTool->IsOtherAsyncChangePending(WheelChange)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    if (!m_pTool->HasEditROI()) {
        return Answer(false);
    }
    // Only the sign counts: an amount of 3 doubles once, not three times, and zero or less halves.
    ToleranceStep(WheelChange, event.fAmount > 0.0f ? 2.0f : 0.5f);
    return Answer(true);
}

InteractionResult StitchBoundaryToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    if (m_pTool->IsOtherAsyncChangePending(KeyChange)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    if (!m_pTool->HasEditROI()) {
        return Answer(false);
    }
    if (event.nCode == KeyEvent::UpArrow) {
        ToleranceStep(KeyChange, 2.0f);
    } else if (event.nCode == KeyEvent::DownArrow) {
        ToleranceStep(KeyChange, 0.5f);
    }
    return Answer(m_pTool->IsAsyncChangePending(KeyChange));
}

std::shared_ptr<ToolUI> StitchBoundaryToolUI::Clone() { return std::make_shared<StitchBoundaryToolUI>(); }

void StitchBoundaryToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<StitchBoundaryTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

}  // namespace fc
