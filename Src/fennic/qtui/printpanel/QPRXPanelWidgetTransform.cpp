// The side panel's transform page: opening it (with a warning when supports
// would be lost), the Size/Move/Rotate modes, the quarter-turn buttons,
// uniform scaling, units, Move to Platform and its Reset, Fit To Build
// Volume, and the page's refresh.

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QDoubleSpinBox>
#include <QPushButton>

#include <vector>

#include "Core/ToolManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceModel.h"
#include "prx/ui/PRXToolUI.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/fcUnitsConfigBar.h"
#include "qtui/printpanel/PRXPanelRecipes.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/AnalyticsSignals.h"
#include "sys/OptionsDialog.h"

namespace fc {

namespace {

// Turns the transform page's buttons and fields into calls on the action handler and the active
// tool, and refreshes its controls from their state. Launching the page asks before supports are
// lost, switches page, then clears analyses and supports, and loads the fields last. Later mode
// switches and selection changes clear supports without asking. The Move to Platform button's text
// serves as its state: updateTransformPanel writes it and onMoveToPrintPlatform reads it.
void Report(const char* pCommand) { kelGA::CommandSignal().Emit(pCommand); }

// The same images updateTransformPanel gives the button when there is no size error;
// onFitToBuildVolume uses them to remove the pink warning straight away.
const char* const kFitStyle = "QPushButton { border-image: url(:/prx_optimizeposition_normal_2x.png); }"
                              "                             "
                              "QPushButton:hover { border-image: url(:/prx_optimizeposition_hover_2x.png); }";

}  // namespace

// Does nothing without an action handler. If the user declines the warning it returns before the
// page, the supports or the analyses have been touched.
void QPRXPanelWidget::onLaunchTransformTools()
{
    if (m_pActionHandler == nullptr) {
        return;
    }
    if (m_pActionHandler->SelectionHasSupports()) {
        std::vector<DialogCheckBox> vNoBoxes;
        const QString sYes = tr("Yes");
        // Each option uses its translated label as both of its strings, so the answer is compared
        // with the same sYes. Any other answer counts as a refusal.
        const QString sAnswer = ShowOptionsDialog(
            tr("Transform"), tr("The supports will be lost when transforming the object. Do you wish to continue?"),
            {DialogOption{sYes, sYes}, DialogOption{tr("Cancel"), tr("Cancel")}}, vNoBoxes, 0, false, QString(),
            MainWindow::GetInstance());
        if (sAnswer != sYes) {
            return;
        }
    }
    setPage(TransformPage);
    updatePanel();
    if (const std::shared_ptr<prx::PRXTool> pTool = ActiveTool()) {
        // A transform still pending is committed before the widget is shown and before the fields
        // are read from the tool below.
        pTool->CommitPendingTransform();
    }
    if (const std::shared_ptr<prx::PRXToolUI> pUI = ActiveToolUI()) {
        pUI->ShowTransformWidget();
    }
    if (m_pActionHandler != nullptr) {
        // Analyses and supports were made for the placement that is about to change, so both go
        // before the fields are filled.
        m_pActionHandler->InvalidateAnalyses();
        m_pActionHandler->ClearSupports(true);
        // The fields start from the tool's placement (and push nothing back).
        m_pActionHandler->OnToolTransformChanged();
    }
    Report("Fennic.PRX.TransformStarted");
}

// One slot serves all the quarter-turn buttons and reads direction and axis from the sender's
// object name: "rotate_clock_x" turns m_pRotateX clockwise, "rotate_anti_z" turns m_pRotateZ the
// other way. Renaming a button breaks it silently, and a direct call, which has no sender, does
// nothing.
void QPRXPanelWidget::onRotateIncrement()
{
    const QString sName = sender() != nullptr ? sender()->objectName() : QString();
    const bool bClockwise = sName.startsWith(QLatin1String("rotate_clock_"));
    if (!bClockwise && !sName.startsWith(QLatin1String("rotate_anti_"))) {
        return;
    }
    QDoubleSpinBox* pBox = nullptr;
    if (sName.endsWith(QLatin1String("_x"))) {
        pBox = m_pRotateX;
    } else if (sName.endsWith(QLatin1String("_y"))) {
        pBox = m_pRotateY;
    } else if (sName.endsWith(QLatin1String("_z"))) {
        pBox = m_pRotateZ;
    }
    if (pBox != nullptr) {
        // Going through the spin box keeps the shown angle current, and Qt emits valueChanged if
        // the value differs.
        pBox->setValue(prxpanel::RotateIncrement(pBox->value(), bClockwise));
    }
}

void QPRXPanelWidget::onUniformScaleToggle()
{
    if (m_pActionHandler != nullptr && m_pUniformScaleToggle != nullptr) {
        m_pActionHandler->onUniformScaleToggle(m_pUniformScaleToggle->isChecked());
    }
}

void QPRXPanelWidget::onUnitsChanged(int nIndex)
{
    const int nCode = UnitsConfigBar::UnitsOfRow(nIndex);
    // Rows that yield no positive units code are ignored.
    if (nCode > 0 && m_pActionHandler != nullptr) {
        m_pActionHandler->onUnitsChanged(nCode);
    }
}

void QPRXPanelWidget::onMoveToPrintPlatform()
{
    if (m_pMoveToPlatformButton == nullptr || m_pActionHandler == nullptr) {
        return;
    }
    // The text must come from the same tr("Reset") that updateTransformPanel sets; if the two
    // differ, a click moves the object again instead of undoing the move.
    if (m_pMoveToPlatformButton->text().compare(tr("Reset"), Qt::CaseInsensitive) == 0) {
        Report("Fennic.PRX.MoveToPlatform.Undo");
        if (const std::shared_ptr<prx::PRXTool> pTool = ActiveTool()) {
            pTool->UndoMoveToPlatform();
        }
    } else {
        Report("Fennic.PRX.MoveToPlatform");
        m_pActionHandler->onMoveToPrintPlatform();
    }
}

void QPRXPanelWidget::onFitToBuildVolume()
{
    Report("Fennic.PRX.FitToBuildVolume");
    if (m_pActionHandler != nullptr) {
        m_pActionHandler->onFitToBuildVolume();
    }
    if (m_pFitToBuildVolumeButton != nullptr) {
        m_pFitToBuildVolumeButton->setStyleSheet(QString::fromLatin1(kFitStyle));
    }
}

void QPRXPanelWidget::updateTransformPanel()
{
    if (m_pUnitsCombo != nullptr) {
        const int nRow = UnitsConfigBar::RowOfUnits(PrintUnits());
        if (nRow >= 0 && nRow != m_pUnitsCombo->currentIndex()) {
            // The refresh only shows the current units. Unblocked, the index change would be
            // signalled like a choice made by the user.
            const QSignalBlocker quiet(m_pUnitsCombo);
            m_pUnitsCombo->setCurrentIndex(nRow);
        }
    }
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    if (m_pMoveToPlatformButton != nullptr && pTool != nullptr) {
        // Any saved placement state other than 0 means there is a move to take back, so the button
        // offers Reset.
        m_pMoveToPlatformButton->setText(pTool->GetSavedPlacementState() != 0 ? tr("Reset") : tr("Move to Platform"));
    }
    if (m_pFitToBuildVolumeButton != nullptr && prx::PrintServicesMgr::IsServiceInUse()) {
        prx::PrintServicesMgr* pServices = prx::PrintServicesMgr::Instance();
        // The normal look is set first and replaced below only on a size error, so a warning from
        // an earlier refresh disappears once the model fits.
        m_pFitToBuildVolumeButton->setStyleSheet(
            QStringLiteral("QPushButton { border-image: url(:/prx_optimizeposition_normal_2x.png); } "
                           "QPushButton:hover { border-image: url(:/prx_optimizeposition_hover_2x.png); }"));
        const prx::ServiceModel* pModel = pServices->GetCurrentModel();
        // The cost error is tested as a set of bits: too big or too small is enough for the
        // warning, whatever other bits are set. No current model counts as no error.
        const uint32_t nState = pModel != nullptr ? static_cast<uint32_t>(pModel->GetCostError()) : 0;
        if (nState & (prx::ServiceModel::eModelTooBig | prx::ServiceModel::eModelTooSmall)) {
            m_pFitToBuildVolumeButton->setStyleSheet(
                QStringLiteral("QPushButton {background-color: pink; border: 1px solid #6b6864; color: #6b6864; } "
                               "\t\t\t\t\t\t\t\t\t\t\t   QPushButton:hover { background-color:  #c2bdb9; color: white;}"));
        }
    }
}

// On the transform page a newly selected object's supports are dropped without the question asked
// at launch. The panel is refreshed on every page.
void QPRXPanelWidget::onSelectionStateModified()
{
    if (m_nPage == TransformPage && m_pActionHandler != nullptr && m_pActionHandler->SelectionHasSupports()) {
        m_pActionHandler->ClearSupports(true);
    }
    updatePanel();
}

void QPRXPanelWidget::OnScale() { SetTransformMode(0); }

void QPRXPanelWidget::OnMove() { SetTransformMode(1); }

void QPRXPanelWidget::OnRotate() { SetTransformMode(2); }

// nMode is 0 for size, 1 for move and 2 for rotate, and indexes all three tables unchecked, so
// their order must match. Mode 1 checks m_pMoveButton, shows m_pMoveRow and uses the image
// prx_move_bg.
void QPRXPanelWidget::SetTransformMode(int nMode)
{
    if (m_pActionHandler != nullptr) {
        m_pActionHandler->ClearSupports(true);
    }
    QToolbarButton* const vButtons[3] = {m_pSizeButton, m_pMoveButton, m_pRotateButton};
    QWidget* const vRows[3] = {m_pScaleRow, m_pMoveRow, m_pRotateRow};
    const char* const vImages[3] = {"prx_scale_bg", "prx_move_bg", "prx_rotate_bg"};
    // One mode at a time: the other two buttons let go.
    for (int i = 0; i < 3; ++i) {
        if (vButtons[i] != nullptr) {
            // The chosen button is set too, so clicking the active mode again cannot leave all
            // three unchecked.
            vButtons[i]->setChecked(i == nMode);
        }
    }
    if (m_pTransformToolsBg == nullptr) {
        return;
    }
    // The selector names the background widget, which keeps the image off its child widgets.
    m_pTransformToolsBg->setStyleSheet(
        QStringLiteral("QWidget#transformToolsBg { border-image: url(:/%1.png); background-color:none; } ")
            .arg(QLatin1String(vImages[nMode])));
    for (int i = 0; i < 3; ++i) {
        if (vRows[i] != nullptr) {
            vRows[i]->setVisible(i == nMode);
        }
    }
    // Comes after the rows are switched, because a layout leaves hidden rows out of the size it
    // asks for.
    m_pTransformToolsBg->adjustSize();
}

}  // namespace fc
