// The preferences dialog's Printers tab: the rows of the printer database's
// printers, the highlighted printer's details, the check boxes that choose
// which printers the print tool offers, and the three buttons.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

#include "prx/model/PrintersData.h"
#include "qtui/dialogs/PrinterPropertiesOpener.h"
#include "qtui/dialogs/fcSettingsDialog.h"
#include "qtui/dialogs/fcSettingsDialogForm.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/widgets/FlowLayout.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"

using fc::QPrinterNameWidget;

namespace {

const int kPrinterRowWidth = 240;
const int kPrinterRowHeight = 25;

void ActivateMainWindowForPrinterProperties()
{
    if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        pWindow->activateWindow();
    }
}

}  // namespace

void fcSettingsDialog::BuildPrinterList()
{
    m_pPrinterListWidget = new QWidget();
    m_pPrinterListWidget->setObjectName(QStringLiteral("printerListWidget"));
    m_pPrinterListWidget->setFont(UIStyle::GetInstance()->GetFont());
    m_pPrinterListWidget->setContentsMargins(0, 0, 0, 0);
    m_pPrinterListWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pPrinterListWidget->setFocusPolicy(Qt::NoFocus);
    m_pPrinterListWidget->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pPrinterListWidget->setStyleSheet(
        QStringLiteral("QWidget#printerListWidget { border : none; background-color : transparent; color:#6b6864; }"));
    m_pPrinterListWidget->setFixedWidth(kPrinterRowWidth);
    m_pPrinterListLayout = new FlowLayout(m_pPrinterListWidget, -1, -1, -1);
    // The form's placeholder content goes with this.
    m_pUi->printersScrollArea->setWidget(m_pPrinterListWidget);
    m_pUi->scrollAreaWidgetContents = m_pPrinterListWidget;
    m_pUi->printersScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pUi->printersScrollArea->setWidgetResizable(true);
    // The form's button colours show no difference when a button is disabled.
    for (QPushButton* pButton : {m_pUi->pushButtonAddNewPrinter, m_pUi->pushButtonViewPrinterProps}) {
        pButton->setStyleSheet(pButton->styleSheet() +
                               QStringLiteral(" QPushButton:disabled { background-color: #c2bdb9; color: #e8e4e0; }"));
    }
    UpdatePrinterButtons();
}

void fcSettingsDialog::ClearPrinterList()
{
    m_lPrinterWidgets.clear();
    m_mapRowIds.clear();
    delete m_pPrinterListLayout;
    for (QObject* pChild : m_pPrinterListWidget->children()) {
        if (auto* pRow = qobject_cast<QWidget*>(pChild)) {
            pRow->hide();
        }
        pChild->disconnect(this);
        pChild->deleteLater();
    }
    m_pPrinterListLayout = new FlowLayout(-1, -1, -1);
    m_pPrinterListWidget->setLayout(m_pPrinterListLayout);
}

QPrinterNameWidget* fcSettingsDialog::MakePrinterRow(const QString& sId, const QString& sName)
{
    PrintersData* pData = PrintersData::Instance();
    auto* pRow =
        new QPrinterNameWidget(sName, sName, pData->GetPrinterLogo(sName), true, kPrinterRowWidth, kPrinterRowHeight);
    pRow->setFocusPolicy(Qt::NoFocus);
    m_mapRowIds.insert(pRow, sId);
    return pRow;
}

void fcSettingsDialog::ConnectPrinterRow(QPrinterNameWidget* pRow)
{
    connect(pRow, &QPrinterNameWidget::OnSelected, this, &fcSettingsDialog::onSelectPrinter);
    connect(pRow, &QPrinterNameWidget::checkToggled, this, &fcSettingsDialog::onPrinterCheckChanged);
}

void fcSettingsDialog::RefreshPrinterList()
{
    ClearPrinterList();
    PrintersData::InitializeInstance();
    PrintersData* pData = PrintersData::Instance();
    const PrintersData::PrinterList lPrinters = pData->GetPrinters();
    for (const auto& entry : lPrinters) {
        const QString& sName = entry.second.m_sName;
        QPrinterNameWidget* pRow = MakePrinterRow(entry.first, sName);
        // Before the connections, so that this reaches no slot.
        pRow->GetCheckBox()->setChecked(pData->IsPrinterEnabled(sName));
        ConnectPrinterRow(pRow);
        m_lPrinterWidgets.append(pRow);
        if (m_lPrinterWidgets.size() == 1) {
            pRow->SetSelected(true);
            onSelectPrinter(sName);
        }
    }
    // By UTF-16 code units: upper case before lower case.
    std::sort(m_lPrinterWidgets.begin(), m_lPrinterWidgets.end(),
              [](const QPrinterNameWidget* pA, const QPrinterNameWidget* pB) { return pA->GetName() < pB->GetName(); });
    for (QPrinterNameWidget* pRow : m_lPrinterWidgets) {
        m_pPrinterListLayout->addWidget(pRow);
    }
    if (m_lPrinterWidgets.isEmpty()) {
        UpdatePrinterDetails();
    }
    onPrinterCheckChanged(true);
}

void fcSettingsDialog::ReloadPrinterList()
{
    ClearPrinterList();
    PrintersData::InitializeInstance();
    PrintersData* pData = PrintersData::Instance();
    const PrintersData::PrinterList lPrinters = pData->GetPrinters();
    bool bFirst = true;
    for (const auto& entry : lPrinters) {
        const QString& sName = entry.second.m_sName;
        QPrinterNameWidget* pRow = MakePrinterRow(entry.first, sName);
        m_pPrinterListLayout->addWidget(pRow);
        pRow->GetCheckBox()->setChecked(pData->IsPrinterEnabled(sName));
        if (bFirst) {
            // Not listed yet: the details follow from the caller.
            pRow->SetSelected(true);
            onSelectPrinter(sName);
            bFirst = false;
        }
        ConnectPrinterRow(pRow);
        m_lPrinterWidgets.append(pRow);
    }
}

void fcSettingsDialog::onSelectPrinter(QString sName)
{
    for (QPrinterNameWidget* pRow : m_lPrinterWidgets) {
        pRow->SetSelected(pRow->GetName().compare(sName, Qt::CaseInsensitive) == 0);
    }
    UpdatePrinterDetails();
}

QPrinterNameWidget* fcSettingsDialog::GetSelectedPrinterWidget()
{
    for (QPrinterNameWidget* pRow : m_lPrinterWidgets) {
        if (pRow->IsSelected()) {
            return pRow;
        }
    }
    if (m_lPrinterWidgets.isEmpty()) {
        return nullptr;
    }
    m_lPrinterWidgets.first()->SetSelected(true);
    return m_lPrinterWidgets.first();
}

int fcSettingsDialog::CountCheckedPrinters() const
{
    return int(std::count_if(m_lPrinterWidgets.begin(), m_lPrinterWidgets.end(), [](const QPrinterNameWidget* pRow) {
        return pRow->GetCheckBox() == nullptr || pRow->GetCheckBox()->isChecked();
    }));
}

void fcSettingsDialog::ShowPrinterNameAndTechnology(const QString& sName, const QString& sTechnology)
{
    m_pUi->printerNameLineEdit->setText(sName);
    m_pUi->lineEditTechnology->setText(sTechnology);
}

void fcSettingsDialog::UpdatePrinterButtons()
{
    // Without the printer properties dialog, adding and viewing wait for it.
    const bool bOpener = GetPrinterPropertiesOpener() != nullptr;
    m_pUi->pushButtonAddNewPrinter->setEnabled(bOpener);
    m_pUi->pushButtonViewPrinterProps->setEnabled(bOpener && !m_lPrinterWidgets.isEmpty());
}

void fcSettingsDialog::UpdatePrinterDetails()
{
    Ui_fcSettingsDialog& ui = *m_pUi;
    ui.pushButtonAddNewPrinter->show();
    ui.pushButtonViewPrinterProps->show();
    ui.pushButtonDeletePrinter->hide();
    ui.labelCompany->setText(tr("Custom"));
    ui.labelPrinterLogo->setStyleSheet(QStringLiteral("border-image : url(none.png);"));
    UpdatePrinterButtons();
    QPrinterNameWidget* pRow = GetSelectedPrinterWidget();
    if (pRow == nullptr) {
        if (m_lPrinterWidgets.isEmpty() && PrintersData::Instance()->GetPrinters().isEmpty()) {
            // No printer at all: no details to show.
            ui.labelCompany->clear();
            ShowPrinterNameAndTechnology(QString(), QString());
        }
        return;
    }
    PrintersData* pData = PrintersData::Instance();
    const PrinterParameters params = pData->FindPrinter(m_mapRowIds.value(pRow));
    ShowPrinterNameAndTechnology(params.m_sName, params.m_sTechnology);
    ui.pushButtonDeletePrinter->setVisible(params.m_bEditable);
    ui.labelCompany->setText(params.m_sCompany);
    if (params.m_sCompany.contains(QLatin1String("stratasys"), Qt::CaseInsensitive)) {
        ui.labelCompany->clear();
        ui.labelPrinterLogo->setFixedSize(160, 40);
    } else {
        ui.labelPrinterLogo->setFixedSize(40, 40);
    }
    ui.labelPrinterLogo->setStyleSheet(QStringLiteral("border-image : url(") + pData->GetPrinterLogo(params.m_sName) +
                                       QStringLiteral(");"));
    ui.printersScrollArea->ensureWidgetVisible(pRow, 50, 50);
}

void fcSettingsDialog::onPrinterCheckChanged(bool bChecked)
{
    auto* pRow = qobject_cast<QPrinterNameWidget*>(sender());
    if (pRow != nullptr && m_mapRowIds.contains(pRow)) {
        PrintersData* pData = PrintersData::Instance();
        const QString sId = m_mapRowIds.value(pRow);
        const PrinterParameters params = pData->FindPrinter(sId);
        pData->UpdatePrinter(sId, params, false, false);
        pData->SetPrinterEnabled(params.m_sName, bChecked);
        // The choice outlives the run.
        pData->WritePrintersDB();
    }
    const int nChecked = CountCheckedPrinters();
    if (nChecked > 0) {
        m_pUi->selectedPrinterLabel->setStyleSheet(QString());
        m_pUi->selectedPrinterLabel->setText(tr("You have %1 printer(s) selected").arg(nChecked));
    } else {
        m_pUi->selectedPrinterLabel->setStyleSheet(QStringLiteral("QLabel { color: red }"));
        m_pUi->selectedPrinterLabel->setText(tr("You don't have any printer selected"));
    }
}

void fcSettingsDialog::onDeleteSelectedPrinter()
{
    QPrinterNameWidget* pRow = GetSelectedPrinterWidget();
    PrintersData* pData = PrintersData::Instance();
    // Only the user's own printers can go (the button shows for them alone).
    if (pRow == nullptr || !pData->FindPrinter(m_mapRowIds.value(pRow)).m_bEditable) {
        return;
    }
    const QString sName = pRow->GetName();
    if (CountCheckedPrinters() == 1 && pData->IsPrinterEnabled(sName)) {
        ShowModalMessageBox(tr("Printer Delete Failed"), tr("Cannot delete the only available printer."),
                            fc::ModalIconCritical, QObject::tr("Ok"));
        return;
    }
    const int nChoice = ShowModalChoiceBox(tr("Delete Printer ") + sName,
                                           tr("Are you sure you want to delete printer ") + sName + QStringLiteral("?"),
                                           QStringList{tr("Yes"), tr("No")}, false, fc::ModalIconQuestion);
    if (nChoice == 0) {
        if (pData->deleteUserPrinter(m_mapRowIds.value(pRow))) {
            m_lPrinterWidgets.removeOne(pRow);
            m_mapRowIds.remove(pRow);
            pRow->deleteLater();
        } else {
            ShowModalMessageBox(tr("Printer Delete Failed"),
                                tr("Could not detele printer at this time, please try again later."),
                                fc::ModalIconCritical, QObject::tr("Ok"));
        }
    }
    ReloadPrinterList();
    UpdatePrinterDetails();
}

void fcSettingsDialog::onAddNewPrinter()
{
    fc::IPrinterPropertiesOpener* pOpener = GetPrinterPropertiesOpener();
    if (pOpener == nullptr) {
        return;
    }
    hide();
    ActivateMainWindowForPrinterProperties();
    pOpener->AddNewPrinter();
}

void fcSettingsDialog::onShowPrinterProperties()
{
    fc::IPrinterPropertiesOpener* pOpener = GetPrinterPropertiesOpener();
    if (pOpener == nullptr) {
        return;
    }
    hide();
    ActivateMainWindowForPrinterProperties();
    if (QPrinterNameWidget* pRow = GetSelectedPrinterWidget()) {
        pOpener->ShowMoreInformation(PrintersData::Instance()->FindPrinter(m_mapRowIds.value(pRow)).m_sName);
    }
}
