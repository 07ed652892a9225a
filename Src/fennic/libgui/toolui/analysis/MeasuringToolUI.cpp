/*
 * Lets the user place the points of a measurement with the mouse, change its modes with keys and
 * copy its value as text. Mouse input becomes a camera ray in PickPoint, which prefers a pivot
 * under the ray and otherwise lets the tool pick. After a pick or key the tool's frames, value and
 * range are pushed into the dimension source that the widget reads. The modes are restored from
 * settings at the start and saved at shutdown, except during undo or redo.
 */
#include "libgui/toolui/analysis/MeasuringToolUI.h"

#include "AnalysisTools/MeasuringTool.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "base/DebugAssert.h"
#include "core/GenericClipboard.h"
#include "core/InputEvent.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/toolui/analysis/MeasuringToolUIDimensionSource.h"
#include "libgui/widgets/DimensionManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "sys/AbstractUI.h"

namespace fc {

namespace {

const char* const kSource = "Src/fennic/libgui/MeasuringToolUI";

// The getters and setters hold a reference to the tool, so the section must not outlive it. Both
// callers use it as a temporary within one statement.
ToolSettingsSection ModesSection(MeasuringTool& tool)
{
    ToolSettingsSection section(MeasuringTool::TypeID, MeasuringToolUI::SettingsVersion);
    section.AddInt(
        MeasuringToolUI::kMeasureMode, [&tool] { return tool.GetMeasureMode(); }, [&tool](int n) { tool.SetMeasureMode(n); });
    section.AddInt(
        MeasuringToolUI::kDirectionMode, [&tool] { return tool.GetMeasureDirectionMode(); },
        [&tool](int n) { tool.SetMeasureDirectionMode(n); });
    section.AddInt(
        MeasuringTool::kSnapMode, [&tool] { return tool.GetSnapMode(); }, [&tool](int n) { tool.SetSnapMode(n); });
    return section;
}

}  // namespace

MeasuringToolUI::MeasuringToolUI() = default;

MeasuringToolUI::~MeasuringToolUI() = default;

std::shared_ptr<ToolUI> MeasuringToolUI::Clone() { return std::make_shared<MeasuringToolUI>(); }

void MeasuringToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<MeasuringTool>(pTool);
    // Leaves the widget, source and pivot helpers empty, which is why later methods test them.
    if (m_pTool == nullptr) {
        (lgASSERT)(kSource, __LINE__, "m_pTool");
        return;
    }
    m_pDimensionWidget = CreateDimensionWidget();
    GetWidgetSet()->AddWidget(m_pDimensionWidget);
    // Two helpers, so that the first and second point can each keep a pivot marked. No axis remap
    // is asked for, as PickPoint turns the axes itself.
    m_pFirstPointPivotHit = std::make_shared<ToolUIPivotHitAddOn>(false);
    m_pSecondPointPivotHit = std::make_shared<ToolUIPivotHitAddOn>(false);
}

std::shared_ptr<DimensionManipWidget> MeasuringToolUI::CreateDimensionWidget()
{
    auto pWidget = std::make_shared<DimensionManipWidget>();
    pWidget->SetCamera(GetCamera());
    if (const std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
    }
    const std::shared_ptr<Scene> pScene = GetScene();
    // Without a scene the snap step falls back to 1.
    pWidget->SetSnapStep(static_cast<float>(pScene != nullptr ? pScene->GetGridIncrement() : 1.0));
    pWidget->SetSnappingEnabled(true);
    // shared_from_this needs a UI that a shared_ptr already owns, so this cannot be called from
    // the constructor.
    m_pDimensionSource = std::make_shared<MeasuringToolUI_DimensionSource>(
        std::static_pointer_cast<MeasuringToolUI>(shared_from_this()));
    // Fills the source before the widget receives it, so the widget does not start from unset
    // values.
    UpdateDimensionSource();
    pWidget->SetSource(m_pDimensionSource);
    return pWidget;
}

// The source holds a snapshot, not a live view of the tool: code that changes the measurement or a
// mode has to call this afterwards. Does nothing before binding.
void MeasuringToolUI::UpdateDimensionSource()
{
    if (m_pDimensionSource == nullptr || m_pTool == nullptr) {
        return;
    }
    const xgm::Frame3f second = m_pTool->GetSecondFrame();
    const float fValue = m_pTool->GetMeasurement();
    const float fMin = m_pTool->GetRangeMinimum();
    const float fMax = m_pTool->GetRangeMaximum();
    m_pDimensionSource->Set(m_pTool->GetFirstFrame(), second, fValue, fMin, fMax);
}

// ---- input --------------------------------------------------------------------------------

InteractionResult MeasuringToolUI::OnMouseDown(const MouseEvent& event)
{
    // Clears a drag whose release did not arrive, so a press that is refused below cannot continue
    // it.
    m_bDragging = false;
    if (m_pTool == nullptr || (!event.bLeft && !event.bRight)) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    // A plain left press moves the first point. A right press, or a left one with Shift or Ctrl,
    // means the second point, which can be pressed for in PointToPoint mode alone; in other modes
    // that press is left to other handlers.
    if (event.bLeft && !event.bRight && !event.bShift && !event.bCtrl) {
        m_bDragging = true;
        // Tracking starts before the pick, so the measurement from this first pick already comes
        // after the start.
        m_pTool->BeginRangeTracking(true, true);
        PickFirstPoint(event.vPosition);
        return CaptureSelf();
    }
    if (m_pTool->GetMeasureMode() != MeasuringTool::PointToPoint) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    m_bDragging = true;
    m_pTool->BeginRangeTracking(true, true);
    PickSecondPoint(event.vPosition);
    return CaptureSelf();
}

InteractionResult MeasuringToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (!m_bDragging) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    // The point is chosen afresh from the buttons and modifiers of this event, not remembered from
    // the press. Pressing Shift during a left drag therefore switches from the first point to the
    // second.
    const bool bModified = event.bShift || event.bCtrl || event.bDragShift || event.bDragCtrl;
    if (event.bRight || (event.bLeft && bModified)) {
        PickSecondPoint(event.vPosition);
    } else {
        PickFirstPoint(event.vPosition);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult MeasuringToolUI::OnMouseUp(const MouseEvent&)
{
    // A release is taken only when this UI took the press.
    if (!m_bDragging) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    m_bDragging = false;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult MeasuringToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool != nullptr) {
        MeasuringTool& tool = *m_pTool;
        if (event.cCharacter == 'q' || event.cCharacter == 'Q') {
            // Cycles through four modes: from 3, (3+1)%4 gives 0.
            tool.SetSnapMode((tool.GetSnapMode() + 1) % 4);
        } else if (event.cCharacter == 0) {
            const int nDirection = tool.GetMeasureDirectionMode();
            const int nMeasure = tool.GetMeasureMode();
            switch (event.nCode) {
            case KeyEvent::LeftArrow:
                if (nDirection > MeasuringTool::Normal) {
                    tool.SetMeasureDirectionMode(nDirection - 1);
                }
                break;
            case KeyEvent::RightArrow:
                if (nDirection < MeasuringTool::AxisZ) {
                    tool.SetMeasureDirectionMode(nDirection + 1);
                }
                break;
            case KeyEvent::UpArrow:
                if (nMeasure < MeasuringTool::FitCylinder) {
                    tool.SetMeasureMode(nMeasure + 1);
                }
                break;
            case KeyEvent::DownArrow:
                if (nMeasure > MeasuringTool::MinInterior) {
                    tool.SetMeasureMode(nMeasure - 1);
                }
                break;
            default: break;
            }
        }
    }
    // Also runs for keys without a meaning here and with no tool bound, where it returns at once.
    // Such keys are reported as handled too, so they go no further while this UI has the input.
    UpdateDimensionSource();
    return InteractionResult(InteractionResult::Handled);
}

void MeasuringToolUI::PickFirstPoint(const Wm4::Vector2f& vScreen) { PickPoint(vScreen, true); }

void MeasuringToolUI::PickSecondPoint(const Wm4::Vector2f& vScreen) { PickPoint(vScreen, false); }

void MeasuringToolUI::PickPoint(const Wm4::Vector2f& vScreen, bool bFirst)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (m_pTool == nullptr || pCamera == nullptr) {
        return;
    }
    Wm4::Vector3f vOrigin, vDirection;
    // A pixel that yields no ray leaves the points and marked pivots as they were.
    if (!pCamera->GetPixelRay(vScreen[0], vScreen[1], vOrigin, vDirection, false)) {
        return;
    }
    const std::shared_ptr<ToolUIPivotHitAddOn>& pAddOn = bFirst ? m_pFirstPointPivotHit : m_pSecondPointPivotHit;
    const std::shared_ptr<PivotSO> pPivot =
        pAddOn != nullptr ? pAddOn->FindPivotHitByRay(vOrigin, vDirection, GetScene()) : nullptr;
    if (pPivot != nullptr) {
        // With a null target this just marks the pivot. A repeated pick of the same pivot, as
        // happens during a drag, advances the helper's snap mode, but the frame below comes
        // straight from the pivot and ignores that mode.
        pAddOn->SnapFrameToPivot(pPivot, nullptr);
        xgm::Frame3f frame = pPivot->GetFrame();
        const Wm4::Vector3f vX = frame.GetAxis(0), vY = frame.GetAxis(1), vZ = frame.GetAxis(2);
        // Makes the pivot's Y axis the Z axis of the measured frame. An unturned pivot gives X =
        // (0,0,-1), Y = (-1,0,0), Z = (0,1,0), again right-handed.
        frame.SetAxes(-vZ, -vX, vY);
        if (bFirst) {
            m_pTool->SetFirstFrame(frame);
        } else {
            m_pTool->SetSecondFrame(frame);
        }
    } else {
        if (pAddOn != nullptr) {
            // The point is leaving its pivot, so the mark has to go before the tool picks by ray.
            pAddOn->ClearSelectedPivot();
        }
        if (bFirst) {
            m_pTool->PickFirstPoint(vOrigin, vDirection);
        } else {
            m_pTool->PickSecondPoint(vOrigin, vDirection);
        }
    }
    // Outside PointToPoint mode the second point is not picked by a press, so a pivot still marked
    // for it from earlier is released.
    if (bFirst && m_pTool->GetMeasureMode() != MeasuringTool::PointToPoint && m_pSecondPointPivotHit != nullptr) {
        m_pSecondPointPivotHit->ClearSelectedPivot();
    }
    UpdateDimensionSource();
}

// ---- copy ---------------------------------------------------------------------------------

std::string MeasuringToolUI::GetCopyText()
{
    if (m_pTool == nullptr || !m_pTool->HasMeasurement()) {
        return std::string();
    }
    // The clipboard's numbers are for other programs: a point in every locale.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const int nMode = m_pTool->GetMeasureMode();
    // The range test relies on the length modes having consecutive numbers. A measurement of 5
    // scene units at a scale of 0.5 is copied as 5 / 0.5 = 10.000000.
    if (nMode >= MeasuringTool::MinInterior && nMode <= MeasuringTool::PointToPoint) {
        const double fScale = pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0;
        return xgm::AbstractUI::FormatInCLocale("%f", static_cast<double>(m_pTool->GetMeasurement()) / fScale);
    }
    if (nMode == MeasuringTool::PointCoord) {
        Wm4::Vector3f p = m_pTool->GetPointCoordinate();
        if (pManager != nullptr) {
            // Takes the point from scene coordinates back to the user's; without a manager the
            // scene coordinates are copied unchanged.
            p = pManager->CreateCoordinateXForm()->UnmapPoint(p);
        }
        return xgm::AbstractUI::FormatInCLocale("%f %f %f", static_cast<double>(p[0]), static_cast<double>(p[1]),
                                                static_cast<double>(p[2]));
    }
    if (nMode == MeasuringTool::FitCylinder) {
        // The radius is a length like the others: the label shows it in world
        // units, so the copy does too.
        const double fScale = pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0;
        return xgm::AbstractUI::FormatInCLocale("%f", static_cast<double>(m_pTool->GetMeasurement()) / fScale);
    }
    // A mode outside the cases above has no text form; OnCopy then leaves the clipboard alone but
    // still reports the copy as handled.
    return std::string();
}

InteractionResult MeasuringToolUI::OnCopy(const std::shared_ptr<GenericClipboard>& pClipboard)
{
    if (m_pTool == nullptr || !m_pTool->HasMeasurement()) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    const std::string sText = GetCopyText();
    if (!sText.empty() && pClipboard != nullptr) {
        pClipboard->SetText(sText.c_str());
    }
    return InteractionResult(InteractionResult::Handled);
}

// ---- settings -----------------------------------------------------------------------------

void MeasuringToolUI::RestoreSettings()
{
    // During undo or redo the tool keeps the modes it has, and the stored ones are not applied
    // over them.
    if (!IsUndoRedoInProgress() && m_pTool != nullptr) {
        ModesSection(*m_pTool).Restore();
    }
    ToolUI::RestoreSettings();
}

void MeasuringToolUI::Shutdown()
{
    // Saved before the base shuts down, while the tool is still bound. Skipped during undo or
    // redo, so that a replayed step does not overwrite the stored modes.
    if (!IsUndoRedoInProgress() && m_pTool != nullptr) {
        ModesSection(*m_pTool).Save();
    }
    ToolUI::Shutdown();
    if (GetWidgetSet() != nullptr) {
        GetWidgetSet()->RemoveAllWidgets();
    }
    m_pDimensionWidget.reset();
    // Pivots belong to the scene and outlive this UI, so both marks are taken off here and not
    // left until the helpers are destroyed.
    for (const std::shared_ptr<ToolUIPivotHitAddOn>& pAddOn : {m_pFirstPointPivotHit, m_pSecondPointPivotHit}) {
        if (pAddOn != nullptr) {
            pAddOn->ClearSelectedPivot();
        }
    }
}

}  // namespace fc
