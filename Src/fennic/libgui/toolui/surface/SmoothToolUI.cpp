/*
 * Steps the smooth and scale values of a smooth tool from the wheel and the arrow keys. Each
 * handler picks a change ID and a write, and InsideChange does the bookkeeping around it, so
 * consecutive nudges with one ID share a change. The handlers need BindToTool to have supplied the
 * tool and decline input without it.
 */
#include "libgui/toolui/surface/SmoothToolUI.h"

#include <algorithm>
#include <functional>

#include "Core/MeshToolsAssert.h"
#include "EditTools/SmoothTool.h"
#include "core/InputEvent.h"

namespace fc {

namespace {

constexpr float kSmoothStep = 0.1f;
constexpr float kMinSmooth = -2.0f;
constexpr float kMaxSmooth = 1.0f;
constexpr float kMinScale = 0.0001f;
constexpr float kMaxScale = 10000.0f;

InteractionResult Answer(bool bHandled)
{
    return InteractionResult(bHandled ? InteractionResult::Handled : InteractionResult::NotHandled);
}

float Clamp(float f, float fMin, float fMax) { return std::min(std::max(f, fMin), fMax); }

/// Commits a pending change of another kind, opens change nChangeID unless it
/// is pending, then writes inside it.
void InsideChange(Tool& tool, int nChangeID, const std::function<void()>& write)
{
    // The commit comes before the new change is opened, so two kinds do not share one change.
    // Left, Left, Up gives one change with both scale steps and a second one for smooth.
    if (tool.IsOtherAsyncChangePending(nChangeID)) {
        tool.FlushAsyncParameterChange(true);
    }
    if (!tool.IsAsyncChangePending(nChangeID)) {
        tool.BeginAsyncParameterChange(nChangeID);
    }
    tool.BeginAsyncParamChange();
    write();
    tool.EndAsyncParamChange();
}

}  // namespace

SmoothToolUI::~SmoothToolUI() = default;

InteractionResult SmoothToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    SmoothTool* p = m_pTool.get();
    const float fAmount = event.fAmount;
    // The current value is read inside the write, after any commit. From 0.95 an amount of 1 asks
    // for 1.05 and stores 1; an amount of 0.5 moves by 0.05.
    InsideChange(*p, WheelChange,
                 [p, fAmount] { p->SetSmooth(Clamp(p->GetSmooth() + kSmoothStep * fAmount, kMinSmooth, kMaxSmooth)); });
    return Answer(true);
}

InteractionResult SmoothToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    SmoothTool* p = m_pTool.get();
    switch (event.nCode) {
    case KeyEvent::LeftArrow:
    case KeyEvent::RightArrow: {
        // Halving and doubling undo each other except at the limits: 0.00015 halves to 0.000075,
        // is stored as 0.0001, and doubles to 0.0002.
        const float fFactor = event.nCode == KeyEvent::LeftArrow ? 0.5f : 2.0f;
        InsideChange(*p, ScaleKeyChange,
                     [p, fFactor] { p->SetScale(Clamp(p->GetScale() * fFactor, kMinScale, kMaxScale)); });
        break;
    }
    case KeyEvent::UpArrow:
    case KeyEvent::DownArrow: {
        const float fStep = event.nCode == KeyEvent::UpArrow ? kSmoothStep : -kSmoothStep;
        InsideChange(*p, SmoothKeyChange,
                     [p, fStep] { p->SetSmooth(Clamp(p->GetSmooth() + fStep, kMinSmooth, kMaxSmooth)); });
        break;
    }
    default:
        if (p->IsAsyncChangePending(0)) {
            p->FlushAsyncParameterChange(true);
        }
        break;
    }
    return Answer(p->IsAsyncChangePending(ScaleKeyChange) || p->IsAsyncChangePending(SmoothKeyChange));
}

std::shared_ptr<ToolUI> SmoothToolUI::Clone() { return std::make_shared<SmoothToolUI>(); }

void SmoothToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<SmoothTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

}  // namespace fc
