// The panel's repair row, its supports row and the repair page's wall
// thickness: the two toggles with their amounts (in the scene's units; the
// print actions take millimetres) and the wall-thickness preview. A typed
// amount switches its toggle on and applies itself; the click that ended the
// typing does not flip the toggle back (QCustomCheckBox).

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "Core/ToolManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/services/IMaterial.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceModel.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/printpanel/PRXWallThicknessEntry.h"
#include "qtui/printpanel/PRXPanelRecipes.h"
#include "qtui/widgets/QCustomCheckBox.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/QToggleBox.h"
#include "sys/AnalyticsSignals.h"

namespace fc {

namespace {

// The two sheets differ only in the background. With the value at 0 the idle bar is invisible but
// keeps its place in the layout, while the busy bar shows its grey track from the start of a run.
const char* const kBusyBar =
    "QProgressBar { border: none; border-radius: 1px; background-color: #888480; } QProgressBar::chunk { "
    "background-color: #80c7f4; width: 2px;}";
const char* const kIdleBar =
    "QProgressBar { border: none; border-radius: 1px; background-color: transparent; } QProgressBar::chunk { "
    "background-color: #80c7f4; width: 2px;}";

/// The current service model's material, while a service is active.
prx::IMaterial* CurrentServiceMaterial()
{
    // Null can mean no service, no current model or a model without a material. A caller that must
    // tell these apart has to ask IsServiceInUse as well, as ApplyHollow does.
    if (!prx::PrintServicesMgr::IsServiceInUse()) {
        return nullptr;
    }
    prx::ServiceModel* pModel = prx::PrintServicesMgr::Instance()->GetCurrentModel();
    return pModel != nullptr ? pModel->m_pMaterial : nullptr;
}

}  // namespace

void QPRXPanelWidget::WireRepairRow()
{
    m_pRepairButton->setEnabled(true);
    connect(m_pRepairButton, &QPushButton::clicked, this, &QPRXPanelWidget::onRepairAll);
}

// Unlike the properties button in WirePrinterSection, pSettings is required here.
void QPRXPanelWidget::WireSupportsRow(QPushButton* pSettings)
{
    m_pSupportButton->setEnabled(true);
    connect(m_pSupportButton, &QPushButton::clicked, this, &QPRXPanelWidget::onSupportStructure);
    pSettings->setEnabled(true);
    connect(pSettings, &QPushButton::clicked, this, &QPRXPanelWidget::onLaunchSupportTools);
}

// A toggle reaches the panel by two routes: stateChanged, which also reports changes made by code,
// and the click target. The click target is given the address of an ignore flag, so the panel's
// flag must live as long as the toggle uses it.
void QPRXPanelWidget::WireRepairTools()
{
    m_pHollowToggle->SetClickTarget(this, SLOT(onToggleHollowClicked(bool)), &m_bIgnoreHollowClick);
    m_pThickenToggle->SetClickTarget(this, SLOT(onToggleThickenClicked(bool)), &m_bIgnoreThickenClick);
    connect(m_pHollowToggle, &QCheckBox::stateChanged, this, &QPRXPanelWidget::onToggleHollow);
    connect(m_pThickenToggle, &QCheckBox::stateChanged, this, &QPRXPanelWidget::onToggleThicken);
    connect(m_pHollowAmountEdit, &QLineEdit::editingFinished, this, &QPRXPanelWidget::onHollowAmountChanged);
    connect(m_pThickenAmountEdit, &QLineEdit::editingFinished, this, &QPRXPanelWidget::onThickenAmountChanged);
    connect(m_pPreviewWallToggle, &QToggleBox::toggled, this, &QPRXPanelWidget::onPreviewWallThickness);
    // The controls are enabled last, once everything they trigger is connected. The casts give the
    // list's entries the one type that the loop needs.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pHollowToggle), static_cast<QWidget*>(m_pThickenToggle),
                             static_cast<QWidget*>(m_pHollowAmountEdit), static_cast<QWidget*>(m_pThickenAmountEdit),
                             static_cast<QWidget*>(m_pPreviewWallToggle)}) {
        pWidget->setEnabled(true);
    }
}

// The counterpart of ShowRowToDo: one hides the progress bar, the other resets and shows it. A row
// should be changed through these two so that text, style and bar stay in step.
void QPRXPanelWidget::ShowRowDone(QPushButton* pButton, QProgressBar* pProgress, const QString& sText)
{
    pProgress->hide();
    pButton->setText(sText);
    pButton->setStyleSheet(prxpanel::DoneButtonStyle());
}

void QPRXPanelWidget::ShowRowToDo(QPushButton* pButton, QProgressBar* pProgress, const QString& sText,
                                  const QString& sStyle)
{
    pButton->setStyleSheet(sStyle);
    pButton->setText(sText);
    pProgress->setValue(0);
    pProgress->show();
}

// Works on the selection, despite its name. The object count reported to the analytics is taken
// before the repair runs.
void QPRXPanelWidget::onRepairAll()
{
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    if (IsPanelBusy() || pTool == nullptr || m_pActionHandler == nullptr) {
        return;
    }
    kelGA::CommandWithParamsSignal().Emit(
        "Fennic.PRX.RepairSelected",
        kelGA::CMD_PARAMS{{"objects", kelGA::CommandValue(double(pTool->GetSelectedObjects().size()))}});
    m_pActionHandler->onRepairSelection();
    // The run may have refreshed the page away.
    if (m_pRepairButton != nullptr && m_pRepairProgress != nullptr) {
        ShowRowDone(m_pRepairButton, m_pRepairProgress, tr("      Model Repaired"));
    }
    // Asked for after the repair, so that the prices are worked out from the repaired models.
    if (prx::PrintServicesMgr::IsServiceInUse()) {
        prx::PrintServicesMgr::Instance()->refreshPrices();
    }
}

void QPRXPanelWidget::onSupportStructure()
{
    if (m_pActionHandler == nullptr) {
        return;
    }
    m_pActionHandler->onSupportStructure();
    updatePanel();
}

// Hands over to the overhang tool, for extrusion printers only. Import and Open are disabled first
// and are still disabled when this method returns.
void QPRXPanelWidget::onLaunchSupportTools()
{
    if (!prx::IsActivePrinterExtrusion() || m_pActionHandler == nullptr) {
        return;
    }
    kelGA::CommandSignal().Emit("Fennic.PRX.StartFCOverhags");
    MainWindow* pWindow = MainWindow::GetInstance();
    if (pWindow != nullptr) {
        pWindow->GetAction(MainWindow::ActImport)->setEnabled(false);
        pWindow->GetAction(MainWindow::ActOpen)->setEnabled(false);
    }
    {
        // The braces end the busy state before OnBeginOverhangAnalysis is called, so the overhang
        // tool does not start inside it.
        BusyScope busy;
        m_pActionHandler->SelectSingleObjectForSupports();
        // The overhang tool takes over from the print tool, and Done starts
        // a new one: the supports made here and the objects' states go
        // with them, instead of being left behind with this tool.
        m_pActionHandler->MergeSupportsIntoObjects();
        // Has to follow the merge, so that the saved states include the supports that were just
        // merged into the objects.
        m_pActionHandler->SaveStateSnapshot();
    }
    if (pWindow != nullptr) {
        pWindow->OnBeginOverhangAnalysis();
    }
}

// Gives both amounts in the scene's units; the callers convert them to millimetres afterwards. On
// false the two outputs are left as they were.
bool QPRXPanelWidget::ReadWallAmounts(double& dHollow, double& dThicken) const
{
    if (m_pActionHandler == nullptr || m_pHollowAmountEdit == nullptr || m_pThickenAmountEdit == nullptr) {
        return false;
    }
    const int nUnits = prxpanel::SceneUnits();
    // An entry still showing the selection's amount stands for that amount
    // itself, not for its two-decimal rounding: the actions then see no
    // change in it.
    const auto read = [nUnits](const QSliderBarLineEdit* pEdit, double dCurrentMM) {
        // With a scene in millimetres and a stored amount of 1.256 the field shows 1.26. Left
        // alone, it reads back as 1.256; typing 2 gives 2. Text that is no number also falls back
        // to the stored amount.
        const double dCurrent = prx::WallFromMillimetres(dCurrentMM, nUnits);
        const std::optional<double> typed = prx::ParseWallThickness(pEdit->text());
        return typed.has_value() && pEdit->text().trimmed() != prx::FormatWallThickness(dCurrent) ? *typed
                                                                                                    : dCurrent;
    };
    dHollow = read(m_pHollowAmountEdit, m_pActionHandler->GetHollowAmountMM());
    dThicken = read(m_pThickenAmountEdit, m_pActionHandler->GetThickenAmountMM());
    return true;
}

// Applies the hollow state together with the current thicken state in one run. The progress bar
// and the preview toggle take turns in the row: the bar shows during the run, the toggle
// afterwards if the model is hollow.
void QPRXPanelWidget::ApplyHollow(bool bHollow)
{
    prx::IMaterial* pMaterial = CurrentServiceMaterial();
    double dHollow = 0.0, dThicken = 0.0;
    // A missing material stops the run only while a service is in use, because the service's
    // minimum wall would then be unknown. Printing on one's own printer has no such limit.
    if ((prx::PrintServicesMgr::IsServiceInUse() && pMaterial == nullptr) || !ReadWallAmounts(dHollow, dThicken)) {
        return;
    }
    BusyScope busy;
    m_pActionHandler->SetHollowThickenProgressBar(m_pHollowProgress);
    m_pHollowProgress->setStyleSheet(QString::fromLatin1(kBusyBar));
    m_pPreviewWallToggle->hide();
    m_pHollowProgressHolder->show();
    const int nUnits = prxpanel::SceneUnits();
    if (pMaterial != nullptr) {
        // Both amounts are raised to the material's minimum, in scene units: with a minimum of 1.5
        // an entry of 1.0 becomes 1.5, and 2.0 stays. This must precede the conversion to
        // millimetres below.
        const double dMinimum = prx::ServiceMinimumWall(pMaterial->GetMinWallThickness(), nUnits);
        dHollow = std::max(dHollow, dMinimum);
        dThicken = std::max(dThicken, dMinimum);
    }
    // Hollow and thicken travel in one call, so the other toggle's present state is passed along.
    // A partly checked thicken toggle counts as on.
    m_pActionHandler->onUpdateHollowThicken(bHollow, m_pThickenToggle->checkState() != Qt::Unchecked,
                                            prx::WallToMillimetres(dHollow, nUnits),
                                            prx::WallToMillimetres(dThicken, nUnits));
    if (m_pHollowProgress == nullptr) {
        return;  // the run refreshed the page away
    }
    m_pHollowProgress->setValue(0);
    // The toggle is read again instead of using bHollow, since a refresh during the run may have
    // changed it. Partly checked counts as hollow here too.
    if (m_pHollowToggle->checkState() != Qt::Unchecked) {
        m_pHollowProgressHolder->hide();
        m_pPreviewWallToggle->show();
        m_pPreviewWallToggle->setChecked(true);
    } else {
        m_pPreviewWallToggle->setChecked(false);
        m_pHollowProgress->setStyleSheet(QString::fromLatin1(kIdleBar));
        m_pPreviewWallToggle->hide();
        m_pHollowProgressHolder->show();
    }
    // The bar and the preview toggle have swapped places, so the section is redrawn and fitted to
    // its new content.
    m_pRepairToolsSection->repaint();
    m_pRepairToolsSection->adjustSize();
}

// The same run as ApplyHollow, started from the other toggle, but with its own bar that stays in
// place and no preview toggle to swap.
void QPRXPanelWidget::ApplyThicken(bool bThicken)
{
    double dHollow = 0.0, dThicken = 0.0;
    if (!ReadWallAmounts(dHollow, dThicken)) {
        return;
    }
    BusyScope busy;
    m_pActionHandler->SetHollowThickenProgressBar(m_pThickenProgress);
    m_pThickenProgress->setStyleSheet(QString::fromLatin1(kBusyBar));
    const int nUnits = prxpanel::SceneUnits();
    m_pActionHandler->onUpdateHollowThicken(m_pHollowToggle->checkState() != Qt::Unchecked, bThicken,
                                            prx::WallToMillimetres(dHollow, nUnits),
                                            prx::WallToMillimetres(dThicken, nUnits));
    // A refresh during the run can remove the page and its widgets, so the pointer is tested again
    // before it is used.
    if (m_pThickenProgress != nullptr) {
        m_pThickenProgress->setValue(0);
        m_pThickenProgress->setStyleSheet(QString::fromLatin1(kIdleBar));
    }
}

// stateChanged also arrives when updateRepairPanel sets the toggle, not just on a user's click.
// The busy test keeps changes made during a run from starting another one inside it, and a partly
// checked state is display only and is never applied.
void QPRXPanelWidget::onToggleHollow(int nState)
{
    if (IsPanelBusy() || nState == Qt::PartiallyChecked || m_pHollowToggle == nullptr) {
        return;
    }
    ApplyHollow(nState == Qt::Checked);
}

// The click route of the toggle. It reads the toggle's present state and ignores the argument, so
// a partly checked toggle can be told apart from a checked one.
void QPRXPanelWidget::onToggleHollowClicked(bool /*bChecked*/)
{
    if (IsPanelBusy() || m_pHollowToggle == nullptr || m_pHollowToggle->checkState() == Qt::PartiallyChecked) {
        return;
    }
    ApplyHollow(m_pHollowToggle->checkState() == Qt::Checked);
}

void QPRXPanelWidget::onToggleThicken(int nState)
{
    if (IsPanelBusy() || nState == Qt::PartiallyChecked || m_pThickenToggle == nullptr) {
        return;
    }
    ApplyThicken(nState == Qt::Checked);
}

void QPRXPanelWidget::onToggleThickenClicked(bool /*bChecked*/)
{
    if (IsPanelBusy() || m_pThickenToggle == nullptr || m_pThickenToggle->checkState() == Qt::PartiallyChecked) {
        return;
    }
    ApplyThicken(m_pThickenToggle->checkState() == Qt::Checked);
}

// Shared by both amount fields; apply is the toggle slot that belongs to the field. The entry is
// tested first, so unreadable text such as "abc" neither switches the toggle on nor starts a run.
void QPRXPanelWidget::AmountEntered(QSliderBarLineEdit* pEdit, QCustomCheckBox* pToggle, bool& bIgnoreClick,
                                    void (QPRXPanelWidget::*apply)(int))
{
    if (!prx::ParseWallThickness(pEdit->text()).has_value()) {
        updatePanel();  // the refresh writes the tool's amount back
        return;
    }
    // Set before the toggle is touched, so that the click that took the focus from the field
    // already finds it.
    bIgnoreClick = true;
    // A toggle that is already checked sends no stateChanged when checked again, so a new amount
    // would go unnoticed. The direct call after this block covers that case.
    if (pToggle->checkState() != Qt::Checked) {
        pToggle->setTristate(false);
        pToggle->setCheckState(Qt::Checked);  // its stateChanged applies the amount
    }
    (this->*apply)(Qt::Checked);  // the actions skip a run that changes nothing
    onEscape();
}

// QLineEdit sends editingFinished on Return and again when the field loses the focus, so one entry
// can lead here twice.
void QPRXPanelWidget::onHollowAmountChanged()
{
    if (m_pHollowAmountEdit != nullptr && m_pHollowToggle != nullptr) {
        AmountEntered(m_pHollowAmountEdit, m_pHollowToggle, m_bIgnoreHollowClick, &QPRXPanelWidget::onToggleHollow);
    }
}

void QPRXPanelWidget::onThickenAmountChanged()
{
    if (m_pThickenAmountEdit != nullptr && m_pThickenToggle != nullptr) {
        AmountEntered(m_pThickenAmountEdit, m_pThickenToggle, m_bIgnoreThickenClick,
                      &QPRXPanelWidget::onToggleThicken);
    }
}

// dAmount is in the scene's units, so a caller holding millimetres must convert first, as
// updateRepairPanel does. setText does not send editingFinished, so writing the field does not
// start a run.
void QPRXPanelWidget::tool_onHollowAmountChanged(double dAmount)
{
    if (m_pHollowAmountEdit != nullptr) {
        m_pHollowAmountEdit->setText(prx::FormatWallThickness(dAmount));
    }
}

void QPRXPanelWidget::tool_onThickenAmountChanged(double dAmount)
{
    if (m_pThickenAmountEdit != nullptr) {
        m_pThickenAmountEdit->setText(prx::FormatWallThickness(dAmount));
    }
}

// The argument is ignored because the tool flips its own preview state. Each toggled signal must
// therefore stand for one real change of the toggle.
void QPRXPanelWidget::onPreviewWallThickness(bool /*bOn*/)
{
    if (const std::shared_ptr<prx::PRXTool> pTool = ActiveTool()) {
        pTool->TogglePreviewWallThickness();
    }
}

// Writes the tool's state back into the repair page. m_pHollowToggle stands for the whole group of
// widgets: if it exists, the others are expected to exist as well.
void QPRXPanelWidget::updateRepairPanel()
{
    const std::shared_ptr<prx::PRXTool> pTool = ActiveTool();
    if (pTool == nullptr || m_pHollowToggle == nullptr || m_pActionHandler == nullptr) {
        return;
    }
    const auto show = [](QCustomCheckBox* pToggle, int nState) {
        // State 0 is off and 1 is on; any other value, such as 2, is shown as partly checked. The
        // third state is allowed only then, so a user's clicks on a plain toggle move between on
        // and off.
        pToggle->setTristate(nState != 0 && nState != 1);
        pToggle->setCheckState(nState == 0 ? Qt::Unchecked : nState == 1 ? Qt::Checked : Qt::PartiallyChecked);
    };
    const int nHollow = pTool->GetSelectionHollowState();
    show(m_pHollowToggle, nHollow);
    show(m_pThickenToggle, pTool->GetSelectionThickenState());
    const int nUnits = prxpanel::SceneUnits();
    // The handler keeps millimetres and the fields show scene units. ReadWallAmounts later
    // compares the field's text with the same conversion, so the two must stay alike.
    tool_onThickenAmountChanged(prx::WallFromMillimetres(m_pActionHandler->GetThickenAmountMM(), nUnits));
    tool_onHollowAmountChanged(prx::WallFromMillimetres(m_pActionHandler->GetHollowAmountMM(), nUnits));
    m_pHollowProgress->setValue(0);
    // A partly hollow selection also gets the preview toggle. Unlike ApplyHollow, a refresh only
    // makes it visible and does not switch the preview on.
    if (nHollow != 0) {
        m_pPreviewWallToggle->show();
        m_pHollowProgressHolder->hide();
    } else {
        m_pHollowProgressHolder->show();
        m_pPreviewWallToggle->hide();
        m_pPreviewWallToggle->setChecked(false);
        m_pHollowProgress->setStyleSheet(QString::fromLatin1(kIdleBar));
    }
}

}  // namespace fc
