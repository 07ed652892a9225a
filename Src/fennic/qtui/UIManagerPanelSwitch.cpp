// The decision layer of the UI manager: which panel mode the active tool
// gets, what Accept and Cancel do in each mode, and the slots that start the
// tools of the edit and analysis palettes.

#include "qtui/UIManager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrushTools/BrushSettingsManager.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/CrackWelder.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UISlotGuard.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/widgets/IFocusedTextEntryWidget.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AnalyticsSignals.h"
#include "sys/UIStyle.h"
#include "tools/ToolRows.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"

namespace fc {

namespace {

void Report(const char* pEvent)
{
    kelGA::CommandSignal().Emit(pEvent);
}

// Whether the face selection offers its edit menus: the extrude tool could
// start. While this build registers no extrude tool, its starting rule is
// asked directly: one object selected and a selection tool holding a
// non-empty selection.
bool FaceEditsCanStart(ToolManager& tools)
{
    // A registry that is absent, or that holds no builder for Extrude, leads to the direct test
    // below. When the builder exists, its own activation rule decides and the summary is never
    // read.
    const std::shared_ptr<ToolRegistry> pRegistry = tools.GetToolRegistry();
    if (pRegistry != nullptr && pRegistry->FindBuilder(ToolTypeId::Extrude) != nullptr) {
        return tools.CanActivateTool(ToolTypeId::Extrude, nullptr);
    }
    // Both bits have to be set, which is why the masked flags are compared with nNeeded rather
    // than tested for non-zero: a selection tool that is active but has nothing selected yields
    // only ToolActive and fails. The object count must be exactly one, so two selected objects
    // fail even with faces selected.
    const ToolSelectionSummary summary = tools.MakeSelectionSummary(nullptr);
    const int32_t nNeeded = ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection;
    return summary.selectedCount == 1 && (summary.stateFlags & nNeeded) == nNeeded;
}

}  // namespace

// UpdateToolPanel asks this to decide whether a tool may touch the panel at all. A tool listed
// here only leaves its mode behind in m_ePanelMode, so adding a type also means checking how the
// update that follows, with no active tool, treats that mode.
bool UIManager::IsOneShotTool(int nToolType)
{
    return nToolType == ToolTypeId::Duplicate || nToolType == ToolTypeId::SeparateShells ||
           nToolType == ToolTypeId::WeldCracks || nToolType == ToolTypeId::Discard;
}

// The result depends only on the arguments, and the order of the tests matters. Face selection is
// settled first because its mode varies with the selection, then the fixed mode of the tool type
// is looked up, and only a type without one falls back on whether the tool uses Accept and Cancel.
// A face selection therefore never reaches the generic panel.
PanelMode UIManager::PanelModeForTool(int nToolType, bool bExtrudeCanStart, bool bUsesAcceptCancel)
{
    if (nToolType == ToolTypeId::FaceSelection) {
        return bExtrudeCanStart ? PanelMode::SelectEdit : PanelMode::Select;
    }
    // A negative type must not reach the cast: -1 would turn into the largest unsigned value and
    // be looked up as a tool type. Such a type goes straight to the Accept/Cancel fallback.
    if (nToolType >= 0) {
        const PanelMode eMode = ToolPanelMode(static_cast<unsigned int>(nToolType));
        if (eMode != PanelMode::None) {
            return eMode;
        }
    }
    return bUsesAcceptCancel ? PanelMode::GenericAccept : PanelMode::None;
}

// Works out the mode that should be showing, from the active tool or, without one, from the
// checked category button, and rebuilds the panel only if that differs from m_ePanelMode or the
// panel belongs to another tool. m_ePanelMode serves two purposes: it is the mode on screen and,
// once a tool has ended, the record of what just ran. It must therefore not be overwritten before
// the tests on it below are done.
void UIManager::UpdateToolPanel()
{
    MainWindow* pWindow = Window();
    if (!m_bUIEnabled || pWindow == nullptr) {
        return;
    }
    const std::shared_ptr<ToolManager> pTools = CurrentToolManager();
    if (pTools != nullptr && pTools->IsPassingThroughTools()) {
        // The tools active on the way would each get a panel built and styled
        // only to be thrown away: the panel follows the tool that stays.
        m_bPanelUpdateWaiting = true;
        return;
    }
    // Cleared before the early returns further down, so that an update which finds nothing to
    // change still counts as done and is not repeated.
    m_bPanelUpdateWaiting = false;
    // The fly-out menus close on each update that gets this far, even if the panel itself stays.
    // Any of them may not exist at the moment, hence the test in the loop.
    for (QWidget* pMenu : {m_pEditsMenu.data(), m_pConvertToMenu.data(), m_pDeformMenu.data(),
                           m_pSelectionMenu.data()}) {
        if (pMenu != nullptr) {
            pMenu->hide();
        }
    }
    // Editing of the symmetry plane ends here whether or not the mode changes, because the
    // comparison of modes comes later.
    if (pTools != nullptr && pTools->GetBrushSettingsManager() != nullptr) {
        pTools->GetBrushSettingsManager()->SetEditingSymmetryPlane(false);
    }
    const std::shared_ptr<Tool> pTool = pTools != nullptr ? pTools->GetActiveTool() : nullptr;
    PanelMode eNewMode = PanelMode::None;
    if (pTool != nullptr) {
        const int nType = pTool->GetType();
        // The type is tested first so that the selection is examined only for the face selection
        // tool; for other types the answer would not be used.
        const bool bExtrude = nType == ToolTypeId::FaceSelection && FaceEditsCanStart(*pTools);
        eNewMode = PanelModeForTool(nType, bExtrude, pTools->ActiveToolUsesAcceptCancel());
        // The mode is still recorded although nothing is drawn. The next update without an active
        // tool reads it: DuplicateRan, for instance, brings back the edit palette, and DiscardRan
        // starts face selection again.
        if (IsOneShotTool(nType)) {
            // The one-shot tools leave the panel and the bar as they are.
            m_ePanelMode = eNewMode;
            return;
        }
    } else {
        // With no tool running, the checked category button names the panel. The buttons are asked
        // in a fixed order, so the Fennic category wins over Edit, and Edit over Analysis, should
        // more than one be checked.
        if (m_pFennicButton != nullptr && m_pFennicButton->isChecked()) {
            eNewMode = PanelMode::PartLibrary;
        } else if (m_pEditButton != nullptr && m_pEditButton->isChecked()) {
            eNewMode = PanelMode::EditPalette;
        } else if (m_pAnalysisButton != nullptr && m_pAnalysisButton->isChecked()) {
            eNewMode = PanelMode::AnalysisPalette;
        }
        // This returns before the panel is compared or cleared, so the mode chosen from the
        // category buttons above has no effect here.
        if (m_ePanelMode == PanelMode::DiscardRan) {
            // Discard ran: back to selecting faces.
            CallWindowSlot("OnBeginSelection");
            return;
        }
        // Overrides the category button: after one of these edit modes the user lands on the edit
        // palette. For example, with EditAccept recorded, no tool active and no button checked,
        // eNewMode goes from None to EditPalette.
        if (m_ePanelMode == PanelMode::EditAccept || m_ePanelMode == PanelMode::DuplicateRan ||
            m_ePanelMode == PanelMode::WeldCracksRan || m_ePanelMode == PanelMode::SeparateShellsRan) {
            eNewMode = PanelMode::EditPalette;
        }
    }
    // A panel bound to another tool than the active one is rebuilt even when
    // the mode stays: its controls would act on a tool that no longer runs.
    const std::shared_ptr<Tool> pShown = m_pSectionTool.lock();
    const bool bStale = pShown != nullptr && pShown != pTool;
    if (eNewMode == m_ePanelMode && !bStale) {
        return;
    }
    if (eNewMode == PanelMode::None) {
        // The palette is rebuilt only once its tool has ended: building it
        // cancels the running tools, and a tool without a panel of its own
        // (one started from a menu while the palette was up) would be ended
        // the moment it started.
        if (pTool == nullptr &&
            (m_ePanelMode == PanelMode::EditPalette || m_ePanelMode == PanelMode::AnalysisPalette)) {
            // Setting the stored mode to None makes the comparison below see a difference. With
            // EditPalette showing and no tool or checked button, eNewMode becomes EditPalette and
            // m_ePanelMode None, so the same palette is cleared and built afresh. Without the
            // reset the two would be equal and the rebuild would be skipped.
            eNewMode = m_ePanelMode;
            m_ePanelMode = PanelMode::None;
        } else if (m_nCategoryPanel == 0) {
            // Both modes are now None, so the block below is entered only for a stale panel, and
            // ShowPanelForMode builds nothing for None.
            m_ePanelMode = PanelMode::None;
            UncheckCategoryButtons();
            ClearPanel();
        } else {
            // A palette is being built: its panels stay as they are.
            eNewMode = m_ePanelMode;
        }
    }
    // The old panel goes first, and the new mode is stored before the builder runs, so that code
    // called while the panel is being built already finds the new mode in m_ePanelMode.
    if (eNewMode != m_ePanelMode || bStale) {
        ClearPanel();
        m_ePanelMode = eNewMode;
        ShowPanelForMode(eNewMode);
    }
    // In the PRX context the category buttons and the action bar give way. This is reached only
    // when the update did not return early, so an unchanged panel leaves the bar as it was.
    if (pWindow->IsPrxContextCurrent()) {
        UncheckCategoryButtons();
        ShowActionBar(false);
    } else {
        ShowActionBar(true);
    }
}

// Does nothing unless an update was postponed. If the tool manager is still passing through tools,
// UpdateToolPanel sets the flag again, so the request is kept for a later call.
void UIManager::FinishWaitingToolPanel()
{
    if (m_bPanelUpdateWaiting) {
        UpdateToolPanel();
    }
}

// Only picks the builder. Clearing the old panel and storing the mode is up to the caller, as
// UpdateToolPanel does. A mode without a case, such as None, builds nothing, so a new mode that
// needs a panel must be added here.
void UIManager::ShowPanelForMode(PanelMode eMode)
{
    switch (eMode) {
    case PanelMode::EditAccept:
        CreateEdit_AcceptPanel();
        break;
    case PanelMode::AnalysisPalette:
        CreateAnalysisToolPanel();
        break;
    case PanelMode::EditPalette:
        CreateEditToolPanel();
        break;
    case PanelMode::Inspector:
        CreateInspectorToolPanel();
        break;
    case PanelMode::AlignToTarget:
        CreateAlignToTargetToolPanel();
        break;
    case PanelMode::Overhang:
    case PanelMode::MakePattern:
    case PanelMode::MakeSolid:
        CreatePropertiesOnlyPanel();
        break;
    case PanelMode::InteriorSurface:
        CreateInteriorSurfaceToolPanel();
        break;
    case PanelMode::Select:
        CreateSelectToolPanel();
        break;
    case PanelMode::SelectEdit:
        CreateSelectEditPanel();
        break;
    case PanelMode::Sculpt:
        CreateSculptToolPanel();
        break;
    case PanelMode::SmoothBrush:
        CreateSmoothBrushToolPanel();
        break;
    case PanelMode::MakeSlices:
        CreateMakeToolPanel();
        break;
    case PanelMode::Units:
        CreateUnitsToolPanel();
        break;
    // One builder serves all of these modes and is told which one it is building for, as with the
    // print preparation modes below.
    case PanelMode::Thickness:
    case PanelMode::Measure:
    case PanelMode::MeshQuery:
    case PanelMode::Stability:
    case PanelMode::Strength:
    case PanelMode::SliceAnalysis:
        CreateAnalysisDonePanel(eMode);
        break;
    case PanelMode::Orientation:
    case PanelMode::PrintBedLayout:
        CreatePrintPreparationPanel(eMode);
        break;
    case PanelMode::PrintPreview:
        CreatePrintPreviewPanel();
        break;
    case PanelMode::DropAccept:
    case PanelMode::GenericAccept:
        CreateGenericAcceptPanel();
        break;
    case PanelMode::Stamp:
        CreateStampToolPanel();
        break;
    case PanelMode::Hollow:
    case PanelMode::Boolean:
    case PanelMode::Deviation:
    case PanelMode::Clearance:
    case PanelMode::Pivot:
        // These modes' own panels come with their tools' subsystems; until
        // then the tool's properties widget stands in a plain shell.
        ShowToolPropertiesShell();
        break;
    default:
        break;
    }
}

void UIManager::ShowToolPropertiesShell()
{
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    QWidget* pProperties = CreateToolPropertiesWidget(true);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pColumn->setContentsMargins(2, 2, 2, 2);
    pColumn->setSpacing(0);
    pColumn->addWidget(pProperties);
    pShell->adjustSize();
    m_pToolSection = pShell;
    // Binds the panel to its tool. UpdateToolPanel compares this with the active tool to find a
    // panel whose controls belong to another one, so a builder that shows a tool's properties must
    // set it.
    m_pSectionTool = pTool;
}

void UIManager::CreateGenericAcceptPanel()
{
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    // The panel ends in its own Accept/Cancel row: the properties bring none.
    QWidget* pProperties = CreateToolPropertiesWidget(false);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pColumn->setContentsMargins(2, 2, 2, 2);
    pColumn->setSpacing(4);
    // The titles are only marked for translation here and translated by tr() in the loop. The
    // table is static and initialised once, so storing translated text would fix it in the
    // language in use at that time.
    static const struct
    {
        int nType;
        const char* pTitle;
    } kTitles[] = {{ToolTypeId::MakePolygon, QT_TR_NOOP("Make Stamp")},
                   {ToolTypeId::Deform, QT_TR_NOOP("Warp")},
                   {ToolTypeId::JoinBoundary, QT_TR_NOOP("Join")},
                   {ToolTypeId::StitchBoundary, QT_TR_NOOP("Weld")}};
    const int nType = pTool->GetType();
    // A tool type missing from the table gets no header, and its properties then come first in the
    // panel.
    for (const auto& title : kTitles) {
        if (title.nType == nType) {
            AddPanelHeader(pColumn, tr(title.pTitle), QString());
        }
    }
    pColumn->addWidget(pProperties);
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(10, 0, 10, 10);
    pRow->addWidget(CreateAcceptCancelRow(nType == ToolTypeId::ExportSVG));
    pColumn->addLayout(pRow);
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = pTool;
}

void UIManager::CreateInspectorToolPanel()
{
    // Clears the panel itself instead of relying on the caller, so without an active tool the old
    // panel disappears and nothing takes its place.
    ClearPanel();
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    QWidget* pProperties = CreateToolPropertiesWidget(true);
    QVBoxLayout* pColumn = nullptr;
    QWidget* pShell = CreatePanelShell(pColumn);
    pColumn->setContentsMargins(2, 2, 2, 10);
    pColumn->setSpacing(10);
    QPushButton* pRepairAll = CreateWideActionButton(tr("Auto Repair All"));
    pRepairAll->setObjectName(QStringLiteral("InspectorRepairAllButton"));
    connect(pRepairAll, &QPushButton::clicked, this, [this]() { CallWindowSlot("OnInspectorRepairAll"); });
    QPushButton* pDone = CreateWideActionButton(tr("Done"));
    pDone->setObjectName(QStringLiteral("InspectorDoneButton"));
    // Done goes straight to the analysis palette and does not pass through OnAccept or OnCancel.
    connect(pDone, &QPushButton::clicked, this, &UIManager::CreateAnalysisToolPanel);
    pColumn->addWidget(pProperties);
    pColumn->addWidget(pRepairAll, 0, Qt::AlignHCenter);
    pColumn->addWidget(pDone, 0, Qt::AlignHCenter);
    pShell->adjustSize();
    m_pToolSection = pShell;
    m_pSectionTool = pTool;
}

// ---- accept and cancel ---------------------------------------------------------------------------

void UIManager::OnAccept()
{
    MainWindow* pWindow = Window();
    if (pWindow == nullptr) {
        return;
    }
    // The window has to accept before the palette is built: building the palette cancels the
    // running tools, so the other order would throw away the edit that is being accepted.
    if (m_ePanelMode == PanelMode::EditAccept) {
        pWindow->OnAccept();
        CreateEditToolPanel();
        return;
    }
    // The method, direction and thickness chosen in the panel are handed to the tool before the
    // slicing slot runs, so that slicing works with them. Without an active tool or a receiver
    // this step is skipped and the slot is still called. The window's OnAccept is not called on
    // this path.
    if (m_ePanelMode == PanelMode::MakeSlices) {
        const std::shared_ptr<Tool> pTool = ActiveTool();
        if (pTool != nullptr && m_MakeValuesReceiver) {
            m_MakeValuesReceiver(*pTool, m_nMakeMethod, m_nMakeDirection, m_dMakeThickness);
        }
        CallWindowSlot("OnMakeSlicesDoSlicing");
        return;
    }
    pWindow->OnAccept();
}

void UIManager::OnCancel()
{
    MainWindow* pWindow = Window();
    if (pWindow == nullptr) {
        return;
    }
    // The panel is cleared before the mode is examined, so ClearPanel has to leave m_ePanelMode
    // alone: the switch below still needs to know what is being cancelled.
    ClearPanel();
    UncheckCategoryButtons();
    // Three outcomes: edit modes cancel through the window and return to the edit palette,
    // analysis modes return to the analysis palette, and the rest cancel and end with no panel. A
    // mode not listed, such as Hollow, takes the default branch, so a new mode that should return
    // to a palette needs a case here.
    switch (m_ePanelMode) {
    case PanelMode::EditAccept:
    case PanelMode::Boolean:
    case PanelMode::MakeSlices:
    case PanelMode::MakePattern:
    case PanelMode::MakeSolid:
        pWindow->OnCancel();
        CreateEditToolPanel();
        break;
    case PanelMode::Overhang:
        // The overhang panel can be used from two places, and cancelling leads back to the
        // matching one: print preview in the PRX context, the analysis palette otherwise.
        if (pWindow->IsPrxContextCurrent()) {
            CallWindowSlot("OnBeginPrintPreview");
        } else {
            CreateAnalysisToolPanel();
        }
        break;
    case PanelMode::Inspector:
    case PanelMode::Thickness:
    case PanelMode::Units:
    case PanelMode::Measure:
    case PanelMode::MeshQuery:
    case PanelMode::Stability:
    case PanelMode::Strength:
    case PanelMode::SliceAnalysis:
    case PanelMode::Deviation:
    case PanelMode::Clearance:
    case PanelMode::Orientation:
    case PanelMode::PrintBedLayout:
        // No window cancel is needed first, since building a palette already cancels the running
        // tools.
        CreateAnalysisToolPanel();
        break;
    default:
        pWindow->OnCancel();
        // With the mode at None, a following UpdateToolPanel that finds no tool and no checked
        // category button has nothing to change.
        m_ePanelMode = PanelMode::None;
        break;
    }
    if (m_pToolTip != nullptr && m_pToolTip->isVisible()) {
        m_pToolTip->hide();
    }
}

// Differs from OnAccept in that it ignores the panel mode and returns to the edit palette in each
// case, even without a window. As there, accepting has to come before the palette is built.
void UIManager::OnAcceptEdits()
{
    if (MainWindow* pWindow = Window()) {
        pWindow->OnAccept();
    }
    CreateEditToolPanel();
}

// The counterpart of OnAcceptEdits: same order and same return to the edit palette, without the
// choice by mode that OnCancel makes.
void UIManager::OnCancelEdits()
{
    if (MainWindow* pWindow = Window()) {
        pWindow->OnCancel();
    }
    CreateEditToolPanel();
}

// The four buttons form two opposite pairs. With supports present, generating them and optimizing
// the orientation are disabled while removing and converting are enabled; without supports it is
// the other way round.
void UIManager::UpdateOverhangPanelButtons(bool bSupportsExist)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    auto set = [pStyle](QPushButton* pButton, bool bEnabled) {
        // The button members can be null, in which case that button is skipped.
        if (pButton == nullptr) {
            return;
        }
        // A button whose window command is missing stays disabled.
        bEnabled = bEnabled && !pButton->property("fcMissingCommand").toBool();
        // The style is switched together with the enabled state, so a button marked as missing its
        // command also gets the light look. A button without that property reads as false and
        // follows bSupportsExist alone.
        pButton->setEnabled(bEnabled);
        pButton->setStyleSheet(bEnabled ? pStyle->GetButtonStyle() : pStyle->GetLightButtonStyle());
    };
    set(m_pGenerateSupportButton, !bSupportsExist);
    set(m_pOptimizeOrientationButton, !bSupportsExist);
    set(m_pRemoveSupportsButton, bSupportsExist);
    set(m_pConvertToSolidButton, bSupportsExist);
}

void UIManager::ResetCustomSymmetryPlane()
{
    const std::shared_ptr<Tool> pTool = ActiveTool();
    if (pTool == nullptr) {
        return;
    }
    // The reset is reached through the concrete brush types, so the active tool is tried as one
    // and then the other. For any other tool the call does nothing.
    if (auto pSurfaceBrush = std::dynamic_pointer_cast<SurfaceBrushTool>(pTool)) {
        pSurfaceBrush->ResetSymmetryPlane();
    } else if (auto pVolumeBrush = std::dynamic_pointer_cast<VolumeBrushTool>(pTool)) {
        pVolumeBrush->ResetSymmetryPlane();
    }
}

// ---- the switches of the sculpt and select panels ------------------------------------------------

void UIManager::OnVolumeSurfaceToggle(bool toggled)
{
    // If the guard does not get its lock, the toggle is dropped before anything is reported or
    // started.
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report(toggled ? "Fennic.Sculpt.Surface" : "Fennic.Sculpt.Volume");
    // A set toggle means the surface brush, a cleared one the volume brush. The event above uses
    // the same reading, so the two must change together.
    CallWindowSlot(toggled ? "OnBeginBrush" : "OnBeginVolBrush");
}

void UIManager::OnPaintLassoToggle(bool toggled)
{
    UISlotGuard guard;
    if (!guard.OwnsLock()) {
        return;
    }
    Report(toggled ? "Fennic.Select.Lasso" : "Fennic.Select.Paint");
    // A set toggle means lasso and a cleared one paint, matching the reported event.
    CallWindowSlot(toggled ? "OnSelectLassoMode" : "OnSelectPaintMode");
}

// ---- the tool-starting slots ---------------------------------------------------------------------

void UIManager::RunEditSlot(const char* pEvent, const char* pWindowSlot)
{
    // The event goes out before the slot is called, so it records the request and not whether a
    // tool actually started. The slot is given as text, so the compiler will not notice a misspelt
    // or renamed one.
    Report(pEvent);
    CallWindowSlot(pWindowSlot);
}

void UIManager::userEditActionMirror() { RunEditSlot("Fennic.Edits.Mirror", "OnBeginMirror"); }

// Calls the window directly instead of using RunEditSlot, because the number of scene objects has
// to be read on both sides of the call. Only objects added before OnBeginDuplicate returns are
// counted. The event is reported even if there is no window or scene context.
void UIManager::userEditActionDuplicate()
{
    Report("Fennic.Edits.Duplicate");
    MainWindow* pWindow = Window();
    if (pWindow == nullptr || pWindow->GetSceneUIContext() == nullptr) {
        return;
    }
    const std::shared_ptr<Scene> pScene = pWindow->GetSceneUIContext()->GetScene();
    const size_t nBefore = pScene->GetObjects().size();
    pWindow->OnBeginDuplicate();
    const size_t nAfter = pScene->GetObjects().size();
    // With 3 objects before and 5 after, the message names 2. The test also protects the
    // subtraction: both counts are unsigned, so a smaller nAfter would wrap round to a huge
    // number.
    if (nAfter > nBefore) {
        UpdateToolTipWidget(tr("%1 New objects created by the Duplicate tool.").arg(nAfter - nBefore), false, true);
    }
}

void UIManager::userEditActionTransform() { RunEditSlot("Fennic.Edits.Transform", "OnBeginSOTransform"); }
// Reported under Fennic.Creation, unlike its neighbours, which use Fennic.Edits.
void UIManager::userEditActionCreatePivot() { RunEditSlot("Fennic.Creation.CreatePivot", "OnBeginCreatePivot"); }
void UIManager::userEditActionAlign() { RunEditSlot("Fennic.Edits.Align", "OnBeginAlignSO"); }
void UIManager::userEditActionAlignToTarget() { RunEditSlot("Fennic.Edits.AlignToTarget", "OnBeginAlignToTarget"); }
void UIManager::userEditActionPlaneCut() { RunEditSlot("Fennic.Edits.PlaneCut", "OnBeginSOPlaneCut"); }
void UIManager::userEditActionCombine() { RunEditSlot("Fennic.Edits.Combine", "OnBeginCombine"); }
void UIManager::userEditActionUnion() { RunEditSlot("Fennic.Edits.Union", "OnBeginBooleanUnion"); }
void UIManager::userEditActionIntersection()
{
    RunEditSlot("Fennic.Edits.Intersection", "OnBeginBooleanIntersection");
}
void UIManager::userEditActionDifference() { RunEditSlot("Fennic.Edits.Difference", "OnBeginBooleanDifference"); }
// A mesh without open edges has no crack to close, nor one whose open edges
// have no boundary vertex at the same position as another vertex (the tool
// welds only those): the user is told so and the fly-out closes, with no
// tool left waiting and nothing recorded.
void UIManager::userEditActionWeldCracks()
{
    MainWindow* pWindow = Window();
    if (pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr) {
        const Scene::ObjectList& vSelection = pWindow->GetSceneUIContext()->GetScene()->GetSelection();
        // The check applies only to a single selected mesh. Any other selection leaves pMesh null
        // and goes on to the normal start at the end, without a message from here.
        const auto pMesh = vSelection.size() == 1 ? std::dynamic_pointer_cast<MeshSO>(vSelection.front()) : nullptr;
        if (pMesh != nullptr && pMesh->GetSurface() != nullptr) {
            QString sNothing;
            // The edge count comes first, so a CrackWelder is set up only for a mesh that has open
            // edges at all.
            if (pMesh->GetSurface()->GetMesh()->CountOpenEdges() == 0) {
                sNothing = tr("This mesh has no cracks to close: it has no open edges.");
            } else if (!xgm::CrackWelder(pMesh->GetSurface().get()).HasCracksToWeld()) {
                sNothing = tr("This mesh has no cracks to close: its open edges do not meet other edges at the same "
                              "position.");
            }
            if (!sNothing.isEmpty()) {
                // This path returns before RunEditSlot, so it reports the event itself; each use
                // of the command is thus reported once, whichever way it ends.
                Report("Fennic.Edits.WeldCracks");
                ClearPanel();
                UncheckCategoryButtons();
                UpdateToolTipWidget(sNothing, false, true);
                return;
            }
        }
    }
    RunEditSlot("Fennic.Edits.WeldCracks", "OnBeginWeldCracks");
}
void UIManager::userEditActionMakeSolid() { RunEditSlot("Fennic.Edits.MakeSolid", "OnBeginMakeSolid"); }
void UIManager::userEditActionCreateInteriorSurface()
{
    // The event is named GenerateComplex and not after the slot, so searching the reported events
    // for the slot's name will not find it.
    RunEditSlot("Fennic.Edits.GenerateComplex", "OnBeginCreateInteriorSurface");
}
void UIManager::userEditActionExtractExteriorSurface()
{
    RunEditSlot("Fennic.Edits.ExtractExteriorSurface", "OnBeginExtractExteriorSurface");
}
void UIManager::userEditActionSplitNonManifoldSurface()
{
    RunEditSlot("Fennic.Edits.SplitNonManifoldSurface", "OnBeginSplitNonManifoldSurface");
}
void UIManager::userEditActionMakePattern() { RunEditSlot("Fennic.Edits.MakePattern", "OnBeginMakePattern"); }
void UIManager::userEditActionHollow() { RunEditSlot("Fennic.Edits.Hollow", "OnBeginHollow"); }
void UIManager::userEditActionGenerateFaceGroups()
{
    RunEditSlot("Fennic.Edits.GenerateFaceGroups", "OnBeginGenerateFaceGroups");
}
void UIManager::userEditActionUnwrap() { RunEditSlot("Fennic.Edits.Unwrap", "OnBeginUnwrap"); }

// The analysis slots share RunEditSlot with the edit slots; nothing in that helper is particular
// to editing.
void UIManager::userAnalysisActionInspector() { RunEditSlot("Fennic.Analysis.Inspector", "OnBeginInspector"); }
void UIManager::userAnalysisActionThickness()
{
    RunEditSlot("Fennic.Analysis.Thickness", "OnBeginThicknessAnalysis");
}
void UIManager::userAnalysisActionUnits() { RunEditSlot("Fennic.Analysis.Units", "OnConfigureSceneUnits"); }
void UIManager::userAnalysisActionMeasure() { RunEditSlot("Fennic.Analysis.Measure", "OnBeginMeasuring"); }
void UIManager::userAnalysisActionMeshQuery() { RunEditSlot("Fennic.Analysis.MeshQuery", "OnBeginMeshQuery"); }
void UIManager::userAnalysisActionStability()
{
    RunEditSlot("Fennic.Analysis.Stability", "OnBeginStabilityAnalysis");
}
void UIManager::userAnalysisActionOrientation()
{
    RunEditSlot("Fennic.Analysis.Orientation", "OnBeginOrientationOptimization");
}
void UIManager::userAnalysisActionPrintBedLayout()
{
    RunEditSlot("Fennic.Analysis.PrintBedLayout", "OnBeginPrintBedLayout");
}
void UIManager::userAnalysisActionStrength() { RunEditSlot("Fennic.Analysis.Strength", "OnBeginStrengthAnalysis"); }
void UIManager::userAnalysisActionOverhangs()
{
    RunEditSlot("Fennic.Analysis.Overhangs", "OnBeginOverhangAnalysis");
}
void UIManager::userAnalysisActionSlicing() { RunEditSlot("Fennic.Analysis.Slicing", "OnBeginSliceAnalysis"); }
void UIManager::userAnalysisActionDeviation()
{
    RunEditSlot("Fennic.Analysis.Deviation", "OnBeginDeviationAnalysis");
}
void UIManager::userAnalysisActionClearance()
{
    RunEditSlot("Fennic.Analysis.Clearance", "OnBeginClearanceAnalysis");
}

}  // namespace fc
