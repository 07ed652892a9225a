// The side panel's analysis buttons, file tiles and save commands, its keys
// and its height in the view, the return from the overhang support tools
// and the printers' preferences.

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>

#include "SceneGraph/Scene.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/services/PrintServicesMgr.h"
#include "qtui/dialogs/fcSettingsDialog.h"
#include "qtui/mainwindow/MainWindow.h"
#include "sys/AnalyticsSignals.h"

namespace fc {

namespace {

// Reports some of the panel's commands to the analytics signal and hands the work to the action
// handler, the active tool or the main window. The three analysis slots differ only in the index
// they pass to RunAnalysis, which unchecks the other two buttons before it starts an analysis.
// OnKey maps keys to the same actions, with the current page and the panel's visibility deciding
// what a key means. The overhang support panel and this one take turns: leaving the former shows
// the latter again.
void Report(const char* pCommand) { kelGA::CommandSignal().Emit(pCommand); }

/// What the view's height keeps free under the page: room for the send row
/// or the cart row.
constexpr int kMarginWithService = 49;
constexpr int kMarginWithoutService = 44;

}  // namespace

void QPRXPanelWidget::OnAnalysisStrength() { RunAnalysis(0); }

void QPRXPanelWidget::OnAnalysisStability() { RunAnalysis(1); }

void QPRXPanelWidget::OnAnalysisSlicing() { RunAnalysis(2); }

// nAnalysis indexes the tables below unchecked, so it must be 0 (strength), 1 (stability) or 2
// (slicing). The button's checked state is the request: checked starts the analysis, unchecked
// drops the results. For 1, buttons 2 and 0 are unchecked, then the stability analysis runs.
void QPRXPanelWidget::RunAnalysis(int nAnalysis)
{
    QPushButton* const vButtons[3] = {m_pStrengthButton, m_pStabilityButton, m_pSlicingButton};
    const char* const vCommands[3] = {"Fennic.PRX.Strength", "Fennic.PRX.Stability", "Fennic.PRX.Slicing"};
    // The other two buttons, in the order they are unchecked.
    const int vOthers[3][2] = {{2, 1}, {2, 0}, {1, 0}};
    QPushButton* pOwn = vButtons[nAnalysis];
    if (m_pActionHandler == nullptr || pOwn == nullptr) {
        return;
    }
    if (!pOwn->isChecked()) {
        m_pActionHandler->InvalidateAnalyses();
        return;
    }
    Report(vCommands[nAnalysis]);
    {
        // The scope covers the selection change alone and ends before the buttons change and the
        // analysis runs.
        BusyScope busy;
        m_pActionHandler->SelectSingleObjectForSupports();
    }
    for (int nOther : vOthers[nAnalysis]) {
        if (vButtons[nOther] != nullptr) {
            vButtons[nOther]->setChecked(false);
        }
    }
    switch (nAnalysis) {
    case 0:
        m_pActionHandler->onStrengthAnalysis();
        break;
    case 1:
        m_pActionHandler->onStabilityAnalysis();
        break;
    default:
        m_pActionHandler->onSlicingAnalysis();
        break;
    }
    if (nAnalysis == 0 && m_pStrengthButton != nullptr) {
        m_pStrengthButton->setFocus(Qt::OtherFocusReason);
    }
}

// Clears the buttons only on the repair page and while the panel is not busy; otherwise their
// state stays as it is.
void QPRXPanelWidget::OnAnalysisRemoved()
{
    if (IsPanelBusy() || m_nPage != RepairPage) {
        return;
    }
    for (QPushButton* pButton : {m_pStrengthButton, m_pSlicingButton, m_pStabilityButton}) {
        if (pButton != nullptr) {
            pButton->setChecked(false);
        }
    }
}

void QPRXPanelWidget::OnImportFile()
{
    Report("Fennic.PRX.Import");
    if (MainWindow* pWindow = MainWindow::GetInstance()) {
        pWindow->OnImportFile();
    }
}

void QPRXPanelWidget::OnOpenFile()
{
    Report("Fennic.PRX.Open");
    if (MainWindow* pWindow = MainWindow::GetInstance()) {
        pWindow->OnOpenFile();
    }
}

void QPRXPanelWidget::Save()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    // Stays 0 when there is no window or scene context; the event is sent all the same.
    double fObjects = 0.0;
    if (pWindow != nullptr && pWindow->GetSceneUIContext() != nullptr) {
        fObjects = static_cast<double>(pWindow->GetSceneUIContext()->GetScene()->GetObjects().size());
    }
    kelGA::CommandWithParamsSignal().Emit("Fennic.PRX.File.Export", kelGA::CMD_PARAMS{{"objects", fObjects}});
    if (m_pActionHandler != nullptr) {
        m_pActionHandler->onSave();
    }
}

// The supports are merged into the objects for the time of the save and taken out again
// afterwards. Both steps must stay paired around OnSaveFile. pTool is fetched once and held, so
// the tool that merged is also the one that extracts, even if another becomes active meanwhile.
void QPRXPanelWidget::SaveScene()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    if (pTool != nullptr) {
        pTool->MergeSupportsIntoObjects();
    }
    if (pWindow != nullptr) {
        pWindow->OnSaveFile();
    }
    if (pTool != nullptr) {
        pTool->ExtractSupportsFromPrintObjects();
    }
}

// Needs the same merge, save, extract order as SaveScene. The extraction does not depend on how
// the save ended.
void QPRXPanelWidget::SaveSceneAs()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    if (pTool != nullptr) {
        pTool->MergeSupportsIntoObjects();
    }
    if (pWindow != nullptr) {
        pWindow->OnSaveAsFile();
    }
    if (pTool != nullptr) {
        pTool->ExtractSupportsFromPrintObjects();
    }
}

void QPRXPanelWidget::OnKey(QKeyEvent* pEvent)
{
    // While an entry has the focus, letters typed into it must not act as commands: an X would
    // delete the selected objects.
    if (pEvent == nullptr || s_pFocusedEntry != nullptr) {
        return;
    }
    // Qt marks keypad keys with a modifier of their own; without it the exact comparisons below
    // see just Ctrl, Shift and the like.
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & ~Qt::KeypadModifier;
    MainWindow* pWindow = MainWindow::GetInstance();
    const bool bShown = isVisible();
    switch (pEvent->key()) {
    case Qt::Key_A:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_nPage == TransformPage) {
            exitAdvanceTools();
        }
        break;
    case Qt::Key_T:
        if (bShown) {
            onLaunchTransformTools();
        }
        break;
    case Qt::Key_V:
        // Compared for equality, so Ctrl+V toggles and Ctrl+Shift+V shows all, while V alone or
        // Ctrl+Alt+V does nothing.
        if (pWindow != nullptr && modifiers == Qt::ControlModifier) {
            pWindow->OnToggleVisibilityCheckButton();
        } else if (pWindow != nullptr && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
            pWindow->OnShowAll();
        }
        break;
    case Qt::Key_X:
    case Qt::Key_Delete:
        if (bShown) {
            if (const std::shared_ptr<prx::PRXTool> pTool = ActiveTool()) {
                pTool->DeleteSelectedObjects();
            }
        }
        break;
    case Qt::Key_Escape:
        // A hidden panel means Escape brings it back, whatever page it was on.
        if (!bShown) {
            OnExitOverhangsSupportPanel();
        } else if (m_nPage == TransformPage) {
            exitAdvanceTools();
        } else if (m_nPage == RepairPage) {
            // Escape goes back one step at a time: with an analysis button checked it drops the
            // analyses and stays on the page, with none checked it leaves the page.
            const bool bAnalysisShown = (m_pStrengthButton != nullptr && m_pStrengthButton->isChecked()) ||
                                        (m_pSlicingButton != nullptr && m_pSlicingButton->isChecked()) ||
                                        (m_pStabilityButton != nullptr && m_pStabilityButton->isChecked());
            if (!bAnalysisShown) {
                exitAdvanceTools();
            } else if (m_pActionHandler != nullptr) {
                m_pActionHandler->InvalidateAnalyses();
            }
        } else if (m_nPage == PrinterPage || m_nPage == ServicesPage) {
            onBackToFennic();
        }
        break;
    default:
        break;
    }
}

// The scroll panel is as tall as its content until that exceeds the space above the bottom row.
// For a height of 600 with a service in use the space is 551: content of 400 gets 400, content of
// 900 gets 551 and scrolls.
void QPRXPanelWidget::UpdatePosition(QSize size)
{
    const int nMargin =
        prx::PrintServicesMgr::IsServiceInUse() ? kMarginWithService : kMarginWithoutService;
    const int nSpace = size.height() - nMargin;
    if (m_pScrollPanel != nullptr) {
        const QWidget* pContent = m_pScrollPanel->widget();
        const int nContent = pContent != nullptr ? pContent->height() : 0;
        m_pScrollPanel->setFixedHeight(nContent <= nSpace ? nContent : nSpace);
    }
    setFixedHeight(size.height());
}

void QPRXPanelWidget::OnExitOverhangsSupportPanel()
{
    if (m_pOverhangsSupportPanel != nullptr) {
        // Deletion waits for the event loop, so this may be called from one of that panel's own
        // signals. The pointer is cleared at once, so a second call finds nothing to delete.
        m_pOverhangsSupportPanel->deleteLater();
        m_pOverhangsSupportPanel = nullptr;
    }
    show();
}

void QPRXPanelWidget::OnEditPrinters()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    if (pWindow == nullptr) {
        return;
    }
    pWindow->activateWindow();
    fcSettingsDialog* pDialog = fcSettingsDialog::GetInstance(pWindow);
    // The tab is chosen before the dialog is shown, so it does not appear on another one first.
    pDialog->tabChanged(3);
    pDialog->show();
}

}  // namespace fc
