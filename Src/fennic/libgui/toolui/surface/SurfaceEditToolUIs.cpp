/*
 * Connects seven surface editing tools to wheel and key input, and for some of them also to stored
 * settings or a gizmo. Input first commits a pending change of another kind, then, where the tool
 * has an edit operator, writes a parameter inside a change of its own; Nudge and InsideChange
 * carry this shared path. The settings-bearing UIs describe their parameters once in MakeSection,
 * which serves both restoring and saving. BindToTool comes first, RestoreSettings and Shutdown
 * frame the session. The extrude UI differs by holding its tool weakly and building a translation
 * gizmo.
 */
#include "libgui/toolui/surface/SurfaceEditToolUIs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <QString>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/ExtrudeEditTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/RemeshTool.h"
#include "EditTools/ReplaceTool.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/widgets/SpatialLocation.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {

namespace {

// Wheel and keys need different IDs, because a change is continued while the ID stays the same and
// committed when input arrives under another one.
constexpr int kWheelChange = 1;
constexpr int kKeyChange = 2;
constexpr int kReplaceWheelChange = 3;

InteractionResult Answer(bool bHandled)
{
    return InteractionResult(bHandled ? InteractionResult::Handled : InteractionResult::NotHandled);
}

/// Commits a pending change of another kind than nChangeID.
void CommitOther(Tool& tool, int nChangeID)
{
    if (tool.IsOtherAsyncChangePending(nChangeID)) {
        tool.FlushAsyncParameterChange(true);
    }
}

/// Opens change nChangeID unless it is pending, then runs the parameter write
/// inside it.
void InsideChange(Tool& tool, int nChangeID, const std::function<void()>& write)
{
    // A run is opened once and stays open when this returns; the inner pair below encloses just
    // this write. Committing other kinds is left to the caller, which has to call CommitOther
    // first.
    if (!tool.IsAsyncChangePending(nChangeID)) {
        tool.BeginAsyncParameterChange(nChangeID);
    }
    tool.BeginAsyncParamChange();
    write();
    tool.EndAsyncParamChange();
}

/// The nudge: commit other changes; without the edit operator nothing (false);
/// else the parameter moves by fStep inside change nChangeID (true).
bool Nudge(FaceSelectionEditTool& tool, int nChangeID, const std::function<float()>& get,
           const std::function<void(float)>& set, float fStep)
{
    // The commit happens even if the tool turns out to have no edit operator, so false means "no
    // step taken", not "nothing changed".
    CommitOther(tool, nChangeID);
    if (!tool.HasEditOperator()) {
        return false;
    }
    // The value is read inside the write, after the commit. An offset of 0.010 with a step of
    // 0.002 becomes 0.012; no limit is applied here.
    InsideChange(tool, nChangeID, [&] { set(get() + fStep); });
    return true;
}

/// The key handling of the offset and extract UIs: Up and Down move the
/// offset by 0.001; handled while a key change is pending.
InteractionResult OffsetKeys(FaceSelectionEditTool& tool, const KeyEvent& event,
                             const std::function<float()>& get, const std::function<void(float)>& set)
{
    CommitOther(tool, kKeyChange);
    // Checked here as well as in Nudge, so that keys other than Up and Down are also declined
    // without an edit operator.
    if (!tool.HasEditOperator()) {
        return Answer(false);
    }
    if (event.nCode == KeyEvent::UpArrow) {
        Nudge(tool, kKeyChange, get, set, 0.001f);
    } else if (event.nCode == KeyEvent::DownArrow) {
        Nudge(tool, kKeyChange, get, set, -0.001f);
    }
    // A key that is neither Up nor Down changes nothing, yet is reported as handled while an
    // earlier arrow run is still open.
    return Answer(tool.IsAsyncChangePending(kKeyChange));
}

/// The offset entry under the key: stored in millimetres; a stored value is
/// taken only while its magnitude is below twice the offset the tool holds.
void AddOffsetMM(ToolSettingsSection& section, const char* pKey, const std::weak_ptr<ToolManager>& wManager,
                 const std::function<float()>& get, const std::function<void(float)>& set)
{
    // Both callbacks hold the manager weakly and lock it on each call, so the section does not
    // keep it alive. Without a manager the value passes through unconverted in both directions.
    section.AddFloat(
        pKey,
        [wManager, get] {
            const std::shared_ptr<ToolManager> pManager = wManager.lock();
            return pManager != nullptr ? pManager->SceneToMillimeters(get()) : get();
        },
        [wManager, get, set](float fStored) {
            const std::shared_ptr<ToolManager> pManager = wManager.lock();
            const float fCurrent = pManager != nullptr ? pManager->SceneToMillimeters(get()) : get();
            // Both sides are in millimetres. With a current offset of 5, stored values of 9.9 and
            // -9.9 are taken and 10 is refused, as the comparison is strict. A current offset of
            // zero refuses every stored value.
            if (std::fabs(fStored) < 2.0f * fCurrent) {
                set(pManager != nullptr ? pManager->MillimetersToScene(fStored) : fStored);
            }
        });
}

}  // namespace

// ---- offset ---------------------------------------------------------------------------------

OffsetToolUI::~OffsetToolUI() = default;

InteractionResult OffsetToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // The wheel changes no parameter here; it only closes a pending change of another kind and
    // leaves the event to others.
    CommitOther(*m_pTool, kWheelChange);
    return Answer(false);
}

InteractionResult OffsetToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // The lambdas capture a plain pointer. They run before OffsetKeys returns, while m_pTool holds
    // the tool.
    OffsetTool* pTool = m_pTool.get();
    return OffsetKeys(*pTool, event, [pTool] { return pTool->GetOffset(); },
                      [pTool](float f) { pTool->SetOffset(f); });
}

// The copy has no tool: its m_pTool stays null, and its input handlers decline, until BindToTool
// is called on it.
std::shared_ptr<ToolUI> OffsetToolUI::Clone() { return std::make_shared<OffsetToolUI>(); }

void OffsetToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<OffsetTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

// Pairs each settings key with a getter and a setter on the tool. The lambdas hold a plain
// pointer, so the section must not outlive the tool, and m_pTool must be set before this is
// called.
ToolSettingsSection OffsetToolUI::MakeSection() const
{
    ToolSettingsSection section(OffsetTool::TypeID, SettingsVersion);
    OffsetTool* p = m_pTool.get();
    // The offset is the one entry converted to millimetres; the others are stored as the tool
    // returns them.
    AddOffsetMM(section, kOffsetMM, GetToolManager(), [p] { return p->GetOffset(); }, [p](float f) { p->SetOffset(f); });
    section.AddFloat(
        IOffset::kDensity, [p] { return p->GetDensity(); }, [p](float f) { p->SetDensity(f); });
    section.AddFloat(
        IOffset::kSmooth, [p] { return p->GetSmooth(); }, [p](float f) { p->SetSmooth(f); });
    section.AddBool(
        IOffset::kConnected, [p] { return p->GetConnected(); }, [p](bool b) { p->SetConnected(b); });
    section.AddBool(
        IOffset::kFixedBoundary, [p] { return p->GetFixedBoundary(); }, [p](bool b) { p->SetFixedBoundary(b); });
    section.AddBool(
        IOffset::kPreserveGroups, [p] { return p->GetPreserveGroups(); }, [p](bool b) { p->SetPreserveGroups(b); });
    return section;
}

void OffsetToolUI::RestoreSettings()
{
    // Without a tool the section is skipped, since its callbacks would dereference null; the base
    // still restores its part.
    if (m_pTool != nullptr) {
        RestoreSection(MakeSection());
    }
    ToolUI::RestoreSettings();
}

// The values are saved before the base shuts down, and the widgets are removed after it, so
// GetWidgetSet() must still return a set at that point.
void OffsetToolUI::Shutdown()
{
    if (m_pTool != nullptr) {
        SaveSection(MakeSection());
    }
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
}

// ---- attract to target ------------------------------------------------------------------------

AttractToTargetToolUI::~AttractToTargetToolUI() = default;

InteractionResult AttractToTargetToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // This UI opens no change itself; wheel and keys only commit what is pending under another ID.
    CommitOther(*m_pTool, kWheelChange);
    return Answer(false);
}

InteractionResult AttractToTargetToolUI::OnKeyEvent(const KeyEvent&)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    CommitOther(*m_pTool, kKeyChange);
    return Answer(false);
}

std::shared_ptr<ToolUI> AttractToTargetToolUI::Clone() { return std::make_shared<AttractToTargetToolUI>(); }

void AttractToTargetToolUI::BindToTool(const std::shared_ptr<Tool>& pTool,
                                       const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<AttractToTargetTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

// The same contract as in the offset UI: callers check m_pTool first and use the section while the
// tool lives.
ToolSettingsSection AttractToTargetToolUI::MakeSection() const
{
    ToolSettingsSection section(AttractToTargetTool::TypeID, SettingsVersion);
    AttractToTargetTool* p = m_pTool.get();
    // The current offset acts as the yardstick for a stored one, so the tool must already hold its
    // own offset when the settings are restored.
    AddOffsetMM(section, kOffsetMM, GetToolManager(), [p] { return p->GetOffset(); }, [p](float f) { p->SetOffset(f); });
    section.AddFloat(
        IAttractToTarget::kDensity, [p] { return p->GetDensity(); }, [p](float f) { p->SetDensity(f); });
    section.AddFloat(
        IAttractToTarget::kSmooth, [p] { return p->GetSmooth(); }, [p](float f) { p->SetSmooth(f); });
    section.AddBool(
        IAttractToTarget::kPreserveGroups, [p] { return p->GetPreserveGroups(); },
        [p](bool b) { p->SetPreserveGroups(b); });
    section.AddBool(
        IAttractToTarget::kEnableRefinement, [p] { return p->GetEnableRefinement(); },
        [p](bool b) { p->SetEnableRefinement(b); });
    section.AddBool(
        IAttractToTarget::kFindSharpEdges, [p] { return p->GetFindSharpEdges(); },
        [p](bool b) { p->SetFindSharpEdges(b); });
    return section;
}

void AttractToTargetToolUI::RestoreSettings()
{
    if (m_pTool != nullptr) {
        RestoreSection(MakeSection());
    }
    ToolUI::RestoreSettings();
}

// The section reads its values from the tool, so it is saved first, ahead of the base shutdown.
void AttractToTargetToolUI::Shutdown()
{
    if (m_pTool != nullptr) {
        SaveSection(MakeSection());
    }
    ToolUI::Shutdown();
}

// ---- extract --------------------------------------------------------------------------------

ExtractToolUI::~ExtractToolUI() = default;

InteractionResult ExtractToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    ExtractEditTool* p = m_pTool.get();
    // An amount of 1 moves the offset by 0.001, the same step as one arrow key; 2.5 moves it by
    // 0.0025. Wheel and key steps still form separate changes because their IDs differ.
    return Answer(Nudge(*p, kWheelChange, [p] { return p->GetOffset(); }, [p](float f) { p->SetOffset(f); },
                        event.fAmount * 0.001f));
}

InteractionResult ExtractToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    ExtractEditTool* p = m_pTool.get();
    // Up and Down share the offset UI's key handling, including its answer while a run is open.
    return OffsetKeys(*p, event, [p] { return p->GetOffset(); }, [p](float f) { p->SetOffset(f); });
}

std::shared_ptr<ToolUI> ExtractToolUI::Clone() { return std::make_shared<ExtractToolUI>(); }

void ExtractToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<ExtractEditTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

// ---- extrude --------------------------------------------------------------------------------

namespace {

/// The gizmo's frame: the tool's handle frame, while the tool exists.
class ExtrudeHandleFrame : public xgm::ISpatialFrame
{
public:
    // Keeps a weak reference, so the frame source does not prolong the life of the tool.
    explicit ExtrudeHandleFrame(std::weak_ptr<ExtrudeEditTool> wTool) : m_wTool(std::move(wTool)) {}
    xgm::Frame3f GetFrame() override
    {
        const std::shared_ptr<ExtrudeEditTool> pTool = m_wTool.lock();
        // Once the tool is gone a default frame is returned, so a gizmo that still asks gets a
        // valid value.
        return pTool != nullptr ? pTool->ITransformable_GetFrame() : xgm::Frame3f();
    }

private:
    std::weak_ptr<ExtrudeEditTool> m_wTool;
};

}  // namespace

ExtrudeToolUI::~ExtrudeToolUI() = default;

InteractionResult ExtrudeToolUI::OnMouseWheel(const SlideEvent& event)
{
    // Building a shared_ptr from an expired weak_ptr throws std::bad_weak_ptr, so the tool must be
    // alive and p is never null below. The local pointer also keeps the tool alive for the whole
    // call.
    const std::shared_ptr<ExtrudeEditTool> pTool(m_wTool);
    ExtrudeEditTool* p = pTool.get();
    return Answer(Nudge(*p, kWheelChange, [p] { return p->GetOffset(); }, [p](float f) { p->SetOffset(f); },
                        event.fAmount * 0.001f));
}

InteractionResult ExtrudeToolUI::OnKeyEvent(const KeyEvent& event)
{
    // As for the wheel, the tool must be bound and alive; there is no quiet refusal as in the UIs
    // that own their tool.
    const std::shared_ptr<ExtrudeEditTool> pTool(m_wTool);
    ExtrudeEditTool* p = pTool.get();
    return OffsetKeys(*p, event, [p] { return p->GetOffset(); }, [p](float f) { p->SetOffset(f); });
}

std::shared_ptr<ToolUI> ExtrudeToolUI::Clone() { return std::make_shared<ExtrudeToolUI>(); }

void ExtrudeToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    // A failed cast leaves the weak pointer empty, which counts as expired and trips the
    // assertion. For a matching tool the caller's pTool keeps it alive during the check.
    m_wTool = std::dynamic_pointer_cast<ExtrudeEditTool>(pTool);
    fcASSERT_AS(!m_wTool.expired(), "!m_wTool.expired()");
}

void ExtrudeToolUI::RestoreSettings()
{
    ToolUI::RestoreSettings();
    const std::shared_ptr<ExtrudeEditTool> pTool = m_wTool.lock();
    const std::shared_ptr<WidgetSet> pWidgets = GetWidgetSet();
    // The gizmo is built once: a second call finds m_pGizmo set and returns. Shutdown clears it,
    // so a later call can build a new one.
    if (pTool == nullptr || m_pGizmo != nullptr) {
        return;
    }
    m_pGizmo = std::make_shared<TransformManipWidget>();
    m_pGizmo->SetCamera(GetCamera());
    m_pGizmo->SetRotationSnapping(false);
    m_pGizmo->SetSnappingEnabled(false);
    // The handle only moves: the three arrows and the three planes.
    m_pGizmo->SetHandlesEnabled(true, true, true, true, true, true, false, false, false, false, false, false,
                                false);
    // The aliasing constructor points at the ITransformable part of the tool but shares the tool's
    // own reference count. A separate shared_ptr on that raw pointer would delete the tool a
    // second time.
    m_pGizmo->SetTarget(std::shared_ptr<ITransformable>(pTool, static_cast<ITransformable*>(pTool.get())));
    // Target and frame source are separate: drags act on the tool as an ITransformable, while the
    // position shown is read back from it through the weak reference.
    m_pGizmo->SetFrameSource(std::make_shared<ExtrudeHandleFrame>(m_wTool));
    m_pGizmo->SetFrameMode(0);
    // Added only after the camera, handles, target and frame source are set, so the widget set
    // never holds a half-configured gizmo.
    if (pWidgets != nullptr) {
        pWidgets->AddWidget(m_pGizmo);
    }
}

void ExtrudeToolUI::Shutdown()
{
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    // Released after the widget set has dropped it; the empty pointer also lets RestoreSettings
    // build another.
    m_pGizmo.reset();
}

void ExtrudeToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    // Only this code has a text of its own; it fills both strings and returns, so the base cannot
    // overwrite them.
    if (nErrorCode == InteriorFacesErrorCode) {
        sTitle = QStringLiteral("Extrude Initialization Failed");
        sText = QStringLiteral("Interior faces selected - cannot perform extrude on interior surface faces");
        return;
    }
    ToolUI::GetFatalErrorMessage(nErrorCode, sTitle, sText);
}

// ---- replace --------------------------------------------------------------------------------

ReplaceToolUI::~ReplaceToolUI() = default;

InteractionResult ReplaceToolUI::OnMouseWheel(const SlideEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    ReplaceTool* p = m_pTool.get();
    // The wheel turns the boundary by 0.01 per unit of amount, so 3 adds 0.03. It has an ID of its
    // own, distinct from the key changes, so a key press commits the rotation.
    return Answer(Nudge(*p, kReplaceWheelChange, [p] { return p->GetBoundaryRotate(); },
                        [p](float f) { p->SetBoundaryRotate(f); }, event.fAmount * 0.01f));
}

// Up and Down step the density, Right and Left step the replace type, and Q cycles the type
// through 0, 1, 2 and back to 0. The arrows share one change ID, so Up, Up, Right forms a single
// change.
InteractionResult ReplaceToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    ReplaceTool& tool = *m_pTool;
    CommitOther(tool, kKeyChange);
    if (!tool.HasEditOperator()) {
        return Answer(false);
    }
    ReplaceTool* p = &tool;
    const auto get = [p] { return p->GetDensity(); };
    const auto set = [p](float f) { p->SetDensity(f); };
    if (event.nCode == KeyEvent::UpArrow) {
        Nudge(tool, kKeyChange, get, set, 0.01f);
    } else if (event.nCode == KeyEvent::DownArrow) {
        Nudge(tool, kKeyChange, get, set, -0.01f);
    } else if (event.nCode == KeyEvent::RightArrow) {
        // Written through InsideChange directly, because the tool steps the type itself and there
        // is no value to read and add to.
        InsideChange(tool, kKeyChange, [p] { p->StepReplaceTypeForward(); });
    } else if (event.nCode == KeyEvent::LeftArrow) {
        InsideChange(tool, kKeyChange, [p] { p->StepReplaceTypeBackward(); });
    } else if (event.nCode == KeyEvent::NoCode && (event.cCharacter == 'Q' || event.cCharacter == 'q')) {
        // One undo step per press, outside any asynchronous change.
        tool.SetReplaceType((tool.GetReplaceType() + 1) % 3);
        // The checkpoint is notified after the type is set, so the new type is already in place
        // when the tool is told.
        tool.NotifyPotentialStateCheckpoint();
    }
    return Answer(tool.IsAsyncChangePending(kKeyChange));
}

std::shared_ptr<ToolUI> ReplaceToolUI::Clone() { return std::make_shared<ReplaceToolUI>(); }

void ReplaceToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<ReplaceTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

// ---- reduce ---------------------------------------------------------------------------------

ReduceToolUI::~ReduceToolUI() = default;

InteractionResult ReduceToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // Wheel and keys offer no parameter here; they only commit a pending change and pass the event
    // on.
    CommitOther(*m_pTool, kWheelChange);
    return Answer(false);
}

InteractionResult ReduceToolUI::OnKeyEvent(const KeyEvent&)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    CommitOther(*m_pTool, kKeyChange);
    return Answer(false);
}

std::shared_ptr<ToolUI> ReduceToolUI::Clone() { return std::make_shared<ReduceToolUI>(); }

void ReduceToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<ReduceTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

// Goal type, percentage, triangle count and deviation are all stored, whichever goal is selected,
// so the values of the other goals are kept as well.
ToolSettingsSection ReduceToolUI::MakeSection() const
{
    ToolSettingsSection section(ReduceTool::TypeID, SettingsVersion);
    ReduceTool* p = m_pTool.get();
    section.AddInt(
        IReduce::kGoalType, [p] { return p->GetGoalType(); }, [p](int n) { p->SetGoalType(n); });
    section.AddFloat(
        IReduce::kPercentage, [p] { return p->GetPercentage(); }, [p](float f) { p->SetPercentage(f); });
    section.AddInt(
        IReduce::kTriangleCount, [p] { return p->GetTriangleCount(); }, [p](int n) { p->SetTriangleCount(n); });
    section.AddFloat(
        IReduce::kMaxDeviation, [p] { return p->GetMaxDeviation(); }, [p](float f) { p->SetMaxDeviation(f); });
    section.AddInt(
        IReduce::kReduceMetric, [p] { return p->GetReduceMetric(); }, [p](int n) { p->SetReduceMetric(n); });
    section.AddBool(
        IReduce::kPreserveBoundary, [p] { return p->GetPreserveBoundary(); },
        [p](bool b) { p->SetPreserveBoundary(b); });
    return section;
}

void ReduceToolUI::RestoreSettings()
{
    // Restoring and saving test the same configuration switch; with it off this section is neither
    // read nor written, while the base calls still run.
    if (m_pTool != nullptr && Config::GetInstance()->GetEnableSavingToolSettings()) {
        RestoreSection(MakeSection());
    }
    ToolUI::RestoreSettings();
}

void ReduceToolUI::Shutdown()
{
    // The switch is read again at this point, so turning it on during the session is enough for
    // the values to be saved.
    if (m_pTool != nullptr && Config::GetInstance()->GetEnableSavingToolSettings()) {
        SaveSection(MakeSection());
    }
    ToolUI::Shutdown();
}

// ---- remesh ---------------------------------------------------------------------------------

RemeshToolUI::~RemeshToolUI() = default;

InteractionResult RemeshToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    // Commits a pending key change, for instance, so the next key press starts a new one.
    CommitOther(*m_pTool, kWheelChange);
    return Answer(false);
}

// Unlike the other key handlers, this one answers by the key itself: recognised keys are handled,
// others are not, even while a change is pending.
InteractionResult RemeshToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr) {
        return Answer(false);
    }
    RemeshTool& tool = *m_pTool;
    CommitOther(tool, kKeyChange);
    if (!tool.HasEditOperator()) {
        return Answer(false);
    }
    RemeshTool* p = &tool;
    const auto get = [p] { return p->GetDensity(); };
    const auto set = [p](float f) { p->SetDensity(f); };
    // The character counts only when there is no key code; for coded keys it becomes zero and
    // matches none of the letters below.
    const char c = event.nCode == KeyEvent::NoCode ? event.cCharacter : '\0';
    if (event.nCode == KeyEvent::UpArrow) {
        // The fine step, without limits on this side; the letter keys below take a step ten times
        // as large and clamp it.
        Nudge(tool, kKeyChange, get, set, 0.01f);
    } else if (event.nCode == KeyEvent::DownArrow) {
        Nudge(tool, kKeyChange, get, set, -0.01f);
    } else if (c == 'D' || c == 'd' || c == 'F' || c == 'f') {
        const float fStep = c == 'D' || c == 'd' ? -0.1f : 0.1f;
        // D lowers and F raises the density within 0 to 1: from 0.95 F stores 1, and from 0.05 D
        // stores 0. It shares the arrows' ID, so letters and arrows can form one change.
        InsideChange(tool, kKeyChange, [&] { set(std::max(0.0f, std::min(get() + fStep, 1.0f))); });
    } else if (c == 'G' || c == 'g') {
        // A toggle is written straight to the tool, not through InsideChange.
        tool.SetPreserveGroups(!tool.GetPreserveGroups());
    } else {
        return Answer(false);
    }
    return Answer(true);
}

std::shared_ptr<ToolUI> RemeshToolUI::Clone() { return std::make_shared<RemeshToolUI>(); }

void RemeshToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<RemeshTool>(pTool);
    fcASSERT_AS(m_pTool != nullptr, "m_pTool");
}

// The density stepped by the keys has no entry here, so this section does not carry it over to the
// next session.
ToolSettingsSection RemeshToolUI::MakeSection() const
{
    ToolSettingsSection section(RemeshTool::TypeID, SettingsVersion);
    RemeshTool* p = m_pTool.get();
    section.AddInt(
        IRemesh::kGoalType, [p] { return p->GetGoalType(); }, [p](int n) { p->SetGoalType(n); });
    section.AddInt(
        IRemesh::kIterations, [p] { return p->GetIterations(); }, [p](int n) { p->SetIterations(n); });
    section.AddFloat(
        IRemesh::kSmooth, [p] { return p->GetSmooth(); }, [p](float f) { p->SetSmooth(f); });
    section.AddFloat(
        IRemesh::kNormalThreshold, [p] { return p->GetNormalThreshold(); }, [p](float f) { p->SetNormalThreshold(f); });
    section.AddBool(
        IRemesh::kPreserveGroups, [p] { return p->GetPreserveGroups(); }, [p](bool b) { p->SetPreserveGroups(b); });
    section.AddBool(
        IRemesh::kFindSharpEdges, [p] { return p->GetFindSharpEdges(); }, [p](bool b) { p->SetFindSharpEdges(b); });
    section.AddFloat(
        IRemesh::kSharpThreshold, [p] { return p->GetSharpThreshold(); }, [p](float f) { p->SetSharpThreshold(f); });
    section.AddInt(
        IRemesh::kBoundaryMode, [p] { return p->GetBoundaryMode(); }, [p](int n) { p->SetBoundaryMode(n); });
    return section;
}

void RemeshToolUI::RestoreSettings()
{
    // The null test protects MakeSection, whose callbacks use the tool without checking it.
    if (m_pTool != nullptr) {
        RestoreSection(MakeSection());
    }
    ToolUI::RestoreSettings();
}

void RemeshToolUI::Shutdown()
{
    if (m_pTool != nullptr) {
        // Saving reads the tool's current values through the getters, so it precedes the base
        // shutdown.
        SaveSection(MakeSection());
    }
    ToolUI::Shutdown();
}

}  // namespace fc
