#pragma once
// Recording input handlers for the tool UI framework's tests: a widget and a
// tool UI that log every call as "<name>:<operation>" into a shared log and
// answer each operation with a code the test sets (2 captures for itself).

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "libgui/toolui/InteractionHandler.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/Widget.h"
#include "core/InputEvent.h"

namespace fc {
namespace test {

typedef std::vector<std::string> CallLog;

/// Codes per operation name; absent names answer 0.
struct Answers
{
    std::map<std::string, int> mCodes;
    int CodeOf(const std::string& sOperation) const
    {
        auto it = mCodes.find(sOperation);
        return it != mCodes.end() ? it->second : InteractionResult::NotHandled;
    }
};

class RecordingWidget : public Widget
{
public:
    RecordingWidget(std::string sName, CallLog* pLog) : m_sName(std::move(sName)), m_pLog(pLog) {}

    InteractionResult OnMouseDown(const MouseEvent&) override { return Answer("Down"); }
    InteractionResult OnMouseDrag(const MouseEvent&) override { return Answer("Drag"); }
    InteractionResult OnMouseUp(const MouseEvent&) override { return Answer("Up"); }
    InteractionResult OnMouseMove(const MouseEvent&) override { return Answer("Move"); }
    InteractionResult OnMouseHeld(const MouseEvent& event) override
    {
        m_vHeldTimes.push_back(event.fHeldTime);
        return Answer("Held");
    }
    bool WantsDoubleClick() override { return Answer("WantsDoubleClick").nCode != 0; }
    InteractionResult OnMouseDoubleClick(const MouseEvent&) override { return Answer("DoubleClick"); }
    InteractionResult OnMouseDoubleClickDrag(const MouseEvent&) override { return Answer("DoubleClickDrag"); }
    InteractionResult OnMouseDoubleClickUp(const MouseEvent&) override { return Answer("DoubleClickUp"); }
    InteractionResult OnMouseWheel(const SlideEvent&) override { return Answer("Wheel"); }
    InteractionResult OnKeyEvent(const KeyEvent&) override { return Answer("Key"); }
    bool WantsCaptureRender() override { return m_Answers.CodeOf("WantsCaptureRender") > 0; }
    void RenderCapture(Renderer*) override { m_vRenderCalls.push_back("RenderCapture"); }
    void RenderCaptureOnTop(Renderer*) override { m_vRenderCalls.push_back("RenderCaptureOnTop"); }
    void Render(Renderer*) override { Log("Render"); }
    void RenderOverlay(Renderer*) override { Log("RenderOverlay"); }
    void RenderOnTop(Renderer*) override { Log("RenderOnTop"); }
    bool HitTest(float, float, float& fDistance) override
    {
        fDistance = 0.0f;
        return false;
    }

    Answers m_Answers;
    std::vector<float> m_vHeldTimes;
    /// The capture-drawing calls, apart from the log (frames come when Qt paints).
    std::vector<std::string> m_vRenderCalls;
    /// Called at every event before it answers.
    std::function<void()> m_OnEvent;

private:
    void Log(const char* pOperation)
    {
        if (m_pLog != nullptr) {
            m_pLog->push_back(m_sName + ":" + pOperation);
        }
    }
    InteractionResult Answer(const char* pOperation)
    {
        Log(pOperation);
        if (m_OnEvent) {
            m_OnEvent();
        }
        const int nCode = m_Answers.CodeOf(pOperation);
        return nCode == InteractionResult::Capture ? CaptureSelf() : InteractionResult(nCode);
    }

    std::string m_sName;
    CallLog* m_pLog;
};

/// The answer code that makes RecordingUI take the base's path.
constexpr int UseBase = -1;

/// A tool UI that logs its life ("ui20:Clone", "ui20:Bind", "ui20:Restore",
/// "ui20:Shutdown") and every event it gets, answering as its answers say: 2
/// captures for itself, UseBase takes the base's path (pending change, widget
/// set). Clones share the log and the answers and are kept (weakly) in order.
class RecordingUI : public ToolUI
{
public:
    struct Shared
    {
        CallLog* pLog = nullptr;
        Answers answers;
        std::vector<std::weak_ptr<RecordingUI>> vClones;
        /// When set, a code 2 names this handler instead of the UI.
        std::shared_ptr<InteractionHandler> pCapturer;
        /// Called by each clone's BindToTool after the base's.
        std::function<void(RecordingUI&)> onBind;
    };

    explicit RecordingUI(std::shared_ptr<Shared> pShared) : m_pShared(std::move(pShared)) {}

    std::shared_ptr<ToolUI> Clone() override
    {
        auto pClone = std::make_shared<RecordingUI>(m_pShared);
        m_pShared->vClones.push_back(pClone);
        return pClone;
    }
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override
    {
        ToolUI::BindToTool(pTool, pManager);
        Log("Bind");
        if (m_pShared->onBind) {
            m_pShared->onBind(*this);
        }
    }
    void RestoreSettings() override { Log("Restore"); }
    void Shutdown() override
    {
        Log("Shutdown");
        ToolUI::Shutdown();
    }

    InteractionResult OnMouseDown(const MouseEvent& e) override
    {
        return Answer("Down", [&] { return ToolUI::OnMouseDown(e); });
    }
    InteractionResult OnMouseDrag(const MouseEvent& e) override
    {
        return Answer("Drag", [&] { return ToolUI::OnMouseDrag(e); });
    }
    InteractionResult OnMouseUp(const MouseEvent& e) override
    {
        return Answer("Up", [&] { return ToolUI::OnMouseUp(e); });
    }
    InteractionResult OnMouseMove(const MouseEvent& e) override
    {
        return Answer("Move", [&] { return ToolUI::OnMouseMove(e); });
    }
    InteractionResult OnMouseHeld(const MouseEvent& e) override
    {
        return Answer("Held", [&] { return ToolUI::OnMouseHeld(e); });
    }
    bool WantsDoubleClick() override { return m_pShared->answers.CodeOf("WantsDoubleClick") > 0; }
    InteractionResult OnMouseDoubleClick(const MouseEvent& e) override
    {
        return Answer("DoubleClick", [&] { return ToolUI::OnMouseDoubleClick(e); });
    }
    InteractionResult OnMouseDoubleClickDrag(const MouseEvent& e) override
    {
        return Answer("DoubleClickDrag", [&] { return ToolUI::OnMouseDoubleClickDrag(e); });
    }
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& e) override
    {
        return Answer("DoubleClickUp", [&] { return ToolUI::OnMouseDoubleClickUp(e); });
    }
    InteractionResult OnMouseWheel(const SlideEvent& e) override
    {
        return Answer("Wheel", [&] { return ToolUI::OnMouseWheel(e); });
    }
    InteractionResult OnKeyEvent(const KeyEvent& e) override
    {
        return Answer("Key " + std::to_string(static_cast<int>(e.cCharacter)) + "," + std::to_string(e.nCode),
                      [&] { return ToolUI::OnKeyEvent(e); }, "Key");
    }

private:
    std::string Name() const
    {
        std::shared_ptr<Tool> pTool = GetTool();
        return "ui" + (pTool != nullptr ? std::to_string(pTool->GetType()) : std::string("?"));
    }
    void Log(const std::string& sOperation)
    {
        if (m_pShared->pLog != nullptr) {
            m_pShared->pLog->push_back(Name() + ":" + sOperation);
        }
    }
    InteractionResult Answer(const std::string& sLogged, const std::function<InteractionResult()>& base,
                             const char* pOperation = nullptr)
    {
        Log(sLogged);
        const int nCode = m_pShared->answers.CodeOf(pOperation != nullptr ? pOperation : sLogged);
        if (nCode == UseBase) {
            return base();
        }
        if (nCode == InteractionResult::Capture) {
            return m_pShared->pCapturer != nullptr ? InteractionResult::MakeCapture(m_pShared->pCapturer)
                                                   : CaptureSelf();
        }
        return InteractionResult(nCode);
    }

    std::shared_ptr<Shared> m_pShared;
};

}  // namespace test
}  // namespace fc
