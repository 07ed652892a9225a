/*
 * Shows the known printers as a list of tickable rows beside a form with the details of the
 * highlighted one. PrintersData holds the data; m_lPrinterRows mirrors it as widgets, and
 * PrinterForm moves values between the input fields and PrinterParameters. The form is in one of
 * three modes, browsing, adding or editing, expressed only by which buttons are visible and which
 * fields are enabled, and ShowCurrentPrinter is the way back to browsing. Ticks, additions, edits
 * and deletions reach PrintersData as they happen, not on OK. Neither OK nor Cancel closes the
 * dialog while no printer is ticked.
 */
#include "qtui/dialogs/fcPrinterConfigDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>

#include "qtui/widgets/TypedNumbers.h"
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterForm.h"
#include "prx/model/PrinterParameters.h"
#include "prx/model/PrintersData.h"
#include "qtui/dialogs/PrinterDialogParts.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/widgets/FlowLayout.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "sys/AnalyticsSignals.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"

using fc::QPrinterNameWidget;

namespace {

// SetEditable switches the marks between these two styles instead of hiding them, so each mark
// keeps its 20 x 20 place and the fields do not shift.
const char* const kMarked = "QLabel { border-image: url(:/prx_edit.png); background-color:transparent; }";
const char* const kUnmarked = "QLabel { border-image: url(none.png); background-color:transparent; }";

QFrame* SeparatorLine(const char* pName, QWidget* pParent)
{
    auto* pLine = WithObjectName(new QFrame(pParent), pName);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pLine->setFixedHeight(1);
    pLine->setMaximumWidth(16777215);
    pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    return pLine;
}

// Callers pass plain literals; both are looked up here in the dialog's own translation context.
void ShowFailure(const char* pHeading, const char* pText)
{
    ShowModalMessageBox(fcPrinterConfigDialog::tr(pHeading), fcPrinterConfigDialog::tr(pText), fc::ModalIconCritical,
                        QObject::tr("Ok"));
}

}  // namespace

// Created on the first call, which needs a running QApplication, and kept for the rest of the
// program. Since the same object is shown again and again, showEvent has to refresh its contents.
fcPrinterConfigDialog* fcPrinterConfigDialog::GetInstance()
{
    static fcPrinterConfigDialog* s_pInstance = new fcPrinterConfigDialog();
    return s_pInstance;
}

// The order matters: BuildForm fills m_Fields, PrinterForm is built on those widgets, and only
// then is the units signal connected. A unit change arriving earlier would reach onUnitsChanged
// while m_pForm is still null.
fcPrinterConfigDialog::fcPrinterConfigDialog() : QDialog(nullptr)
{
    BuildForm();
    m_pForm = std::make_unique<PrinterForm>(m_Fields);
    connect(m_Fields.pUnits, SIGNAL(currentIndexChanged(int)), this, SLOT(onUnitsChanged(int)));
}

fcPrinterConfigDialog::~fcPrinterConfigDialog() = default;

// Creates all widgets once, including the buttons of all three modes. No printer data is read
// here; rows and field values arrive with showEvent.
void fcPrinterConfigDialog::BuildForm()
{
    SetUpPrinterDialogWindow(this, "fcPrinterConfigDialog", tr("Printer Settings"), QSize(600, 450), QSize(600, 450),
                             QSize(954, 450));
    UIStyle* pStyle = UIStyle::GetInstance();
    const QFont smallFont = pStyle->GetSmallFont();
    QFont boldFont = smallFont;
    boldFont.setBold(true);

    auto* pGrid = WithObjectName(new QGridLayout(this), "gridLayout_3");
    pGrid->setContentsMargins(12, 12, 12, 12);
    auto* pLeft = WithObjectName(new QWidget(this), "widgetPrinters");
    auto* pLeftLayout = WithObjectName(new QVBoxLayout(pLeft), "verticalLayout");
    pLeftLayout->setContentsMargins(0, 0, 0, 0);
    auto* pPrintersLabel = WithObjectName(new QLabel(tr("Printers"), pLeft), "labelPrinters");
    pPrintersLabel->setFont(boldFont);
    m_pPrintersArea = WithObjectName(new QScrollArea(pLeft), "printersScrollArea");
    m_pPrintersArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_pPrintersArea->setMinimumWidth(260);
    m_pPrintersArea->setStyleSheet(QStringLiteral(
        "QScrollArea { border : none; background-color : #f7f2ef; color:#6b6864; }\n"
        "QScrollBar:vertical  {background: transparent; width: 8px; }\n"
        "QScrollBar::add-line:vertical { width: 0px;  height: 0px; background-color: transparent; background: none;}\n"
        "QScrollBar::sub-line:vertical { width: 0px;  height: 0px; background-color: transparent; background: none;}\n"
        "QScrollBar::handle:vertical {background: #afa19d; border-radius: 4px; min-height: 100px; }"));
    m_pPrintersArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pPrintersArea->setWidgetResizable(true);
    // Has no parent yet; setWidget below passes it to the scroll area.
    m_pPrinterList = WithObjectName(new QWidget(), "printerListWidget");
    m_pPrinterList->setFont(pStyle->GetFont());
    m_pPrinterList->setContentsMargins(0, 0, 0, 0);
    m_pPrinterList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pPrinterList->setFocusPolicy(Qt::NoFocus);
    // Matches the 240 px width of the rows made by MakeRow. In the area's minimum width of 260 px
    // this leaves 20 px, enough for the 8 px scroll bar.
    m_pPrinterList->setFixedWidth(240);
    m_pPrinterList->setStyleSheet(
        QStringLiteral("QWidget#printerListWidget { border : none; background-color : transparent; color:#6b6864; }"));
    m_pPrinterLayout = new FlowLayout(m_pPrinterList);
    m_pPrintersArea->setWidget(m_pPrinterList);
    // Placeholder text: UpdateSelectedCount replaces it in showEvent, before the dialog is seen.
    m_pSelectedCount = WithObjectName(new QLabel(tr("You have 5 printers selected"), pLeft), "selectedPrinterLabel");
    m_pSelectedCount->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pSelectedCount->setFont(smallFont);
    pLeftLayout->addWidget(pPrintersLabel);
    pLeftLayout->addWidget(m_pPrintersArea);
    pLeftLayout->addWidget(m_pSelectedCount);
    pGrid->addWidget(pLeft, 0, 0);

    auto* pRight = WithObjectName(new QWidget(this), "selectedPrinterGroupbox");
    auto* pRightLayout = WithObjectName(new QVBoxLayout(pRight), "verticalLayout_5");
    pRightLayout->setSpacing(10);
    pRightLayout->setContentsMargins(9, 9, 0, 9);
    m_pCompany = WithObjectName(new QLabel(tr("Company"), pRight), "labelCompany");
    m_pCompany->setFont(boldFont);
    auto* pTop = WithObjectName(new QWidget(pRight), "widget");
    auto* pTopGrid = WithObjectName(new QGridLayout(pTop), "gridLayout");
    pTopGrid->setVerticalSpacing(10);
    pTopGrid->setContentsMargins(0, 0, 0, 0);
    auto* pParamsLabel = WithObjectName(new QLabel(tr("Printer Parameters"), pRight), "labelPrinterParams");
    pParamsLabel->setFont(boldFont);
    auto* pParams = WithObjectName(new QWidget(pRight), "widgetPrinterParams");
    auto* pParamsGrid = WithObjectName(new QGridLayout(pParams), "gridLayout_4");
    pParamsGrid->setVerticalSpacing(10);
    pParamsGrid->setContentsMargins(0, 0, 0, 0);
    // These widgets must exist before the table below, which copies their pointers.
    m_Fields.pName = WithObjectName(new QLineEdit(pTop), "printerNameLineEdit");
    m_Fields.pTechnology = WithObjectName(new QComboBox(pTop), "printerTechCombobox");
    m_Fields.pOrigin = WithObjectName(new QComboBox(pTop), "printerOriginCombobox");
    m_Fields.pUnits = WithObjectName(new QComboBox(pParams), "unitsCombobox");
    m_Fields.pDepth = WithObjectName(new QTypedDoubleSpinBox(pParams), "depthSpinner");
    m_Fields.pWidth = WithObjectName(new QTypedDoubleSpinBox(pParams), "widthSpinner");
    m_Fields.pHeight = WithObjectName(new QTypedDoubleSpinBox(pParams), "heightSpinner");
    m_Fields.pThickness = WithObjectName(new QTypedDoubleSpinBox(pParams), "thicknessSpinner");
    // One entry per input field, giving its grid, row, caption and object names. A new field needs
    // an entry here, or SetEditable will neither enable it nor mark it.
    const struct
    {
        QGridLayout* pLayout;
        int nRow;
        const char* pLabelName;
        QString sText;
        const char* pMarkName;
        QWidget* pField;
    } rows[] = {{pTopGrid, 0, "labelPrinter", tr("Name"), "imgEdit_1", m_Fields.pName},
                {pTopGrid, 1, "labelTech", tr("Technology"), "imgEdit_2", m_Fields.pTechnology},
                {pTopGrid, 2, "labelOrigin", tr("Origin"), "imgEdit_3", m_Fields.pOrigin},
                {pParamsGrid, 0, "labelUnits", tr("Units"), "imgEdit_4", m_Fields.pUnits},
                {pParamsGrid, 1, "labelLength", tr("Depth"), "imgEdit_5", m_Fields.pDepth},
                {pParamsGrid, 2, "labelWidth", tr("Width"), "imgEdit_6", m_Fields.pWidth},
                {pParamsGrid, 3, "labelHeight", tr("Height"), "imgEdit_7", m_Fields.pHeight},
                {pParamsGrid, 4, "labelThickness", tr("Thickness Threshold"), "imgEdit_8", m_Fields.pThickness}};
    for (const auto& row : rows) {
        // Taking the field's parent puts caption and mark in the same sub-widget as the field,
        // whichever of the two grids the entry names.
        auto* pLabel = WithObjectName(new QLabel(row.sText, row.pField->parentWidget()), row.pLabelName);
        pLabel->setFont(smallFont);
        auto* pMark = WithObjectName(new QLabel(row.pField->parentWidget()), row.pMarkName);
        pMark->setFixedSize(20, 20);
        row.pField->setFont(smallFont);
        row.pLayout->addWidget(pLabel, row.nRow, 1);
        row.pLayout->addWidget(pMark, row.nRow, 2);
        row.pLayout->addWidget(row.pField, row.nRow, 3);
        // The two lists are parallel: the mark at index i belongs to the field at index i, and
        // SetEditable depends on it. Depth, for example, is entry 4 in both.
        m_lFields.append(row.pField);
        m_lEditMarks.append(pMark);
    }
    // Looks up the caption by the name given in the table and uses the result unchecked, so
    // renaming "labelPrinter" there must be matched here.
    findChild<QLabel*>(QStringLiteral("labelPrinter"))->setMinimumWidth(137);

    auto* pEditButtons = WithObjectName(new QHBoxLayout(), "horizontalLayoutEditAcceptButtons");
    pEditButtons->setSpacing(6);
    pEditButtons->setAlignment(Qt::AlignRight);
    // Captures by reference, which is fine because it is used only inside this function. It serves
    // both the form's own buttons and the OK and Cancel row.
    const auto makeButton = [&](const QString& sText, const char* pName, QBoxLayout* pLayout) {
        QPushButton* pButton = MakePrinterDialogButton(sText, pName, this);
        pButton->setFont(smallFont);
        pLayout->addWidget(pButton);
        return pButton;
    };
    // All six share one row and are shown in subsets: Add New with Edit and Delete for browsing,
    // Add with Cancel for a new printer, Apply with Cancel for an edit.
    m_pAddNew = makeButton(tr("Add New"), "addNewButton", pEditButtons);
    m_pEdit = makeButton(tr("Edit..."), "editButton", pEditButtons);
    m_pDelete = makeButton(tr("Delete"), "deleteButton", pEditButtons);
    m_pEditApply = makeButton(tr("Apply"), "pushButtonEditApply", pEditButtons);
    m_pAddApply = makeButton(tr("Add"), "pushButtonAddApply", pEditButtons);
    m_pCancelAddEdit = makeButton(tr("Cancel"), "pushButtonCancelAddEdit", pEditButtons);

    pRightLayout->addWidget(m_pCompany);
    pRightLayout->addWidget(SeparatorLine("line_2", pRight));
    pRightLayout->addWidget(pTop);
    pRightLayout->addWidget(pParamsLabel);
    pRightLayout->addWidget(SeparatorLine("line_3", pRight));
    pRightLayout->addWidget(pParams);
    pRightLayout->addLayout(pEditButtons);
    pGrid->addWidget(pRight, 0, 1);
    pGrid->addWidget(SeparatorLine("line", this), 1, 0, 1, 2);

    auto* pAcceptButtons = WithObjectName(new QHBoxLayout(), "horizontalLayoutAcceptButtons");
    pAcceptButtons->setAlignment(Qt::AlignRight);
    QPushButton* pOk = makeButton(tr("OK"), "pushButtonOk", pAcceptButtons);
    // Closes the dialog, unlike m_pCancelAddEdit, which has the same caption but only leaves the
    // add or edit mode.
    QPushButton* pCancel = makeButton(tr("Cancel"), "pushButtonCancel", pAcceptButtons);
    pGrid->addLayout(pAcceptButtons, 3, 1);

    connect(pOk, &QPushButton::clicked, this, &fcPrinterConfigDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &fcPrinterConfigDialog::reject);
    connect(m_pAddNew, &QPushButton::clicked, this, &fcPrinterConfigDialog::onAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &fcPrinterConfigDialog::onEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &fcPrinterConfigDialog::onDelete);
    connect(m_pCancelAddEdit, &QPushButton::clicked, this, &fcPrinterConfigDialog::onAddEditCancel);
    connect(m_pAddApply, &QPushButton::clicked, this, &fcPrinterConfigDialog::onAddApply);
    connect(m_pEditApply, &QPushButton::clicked, this, &fcPrinterConfigDialog::onEditApply);
}

void fcPrinterConfigDialog::showEvent(QShowEvent* pEvent)
{
    // The rows come first, because the two calls after it read m_lPrinterRows. ShowCurrentPrinter
    // also drops an addition or edit left unfinished when the dialog was last closed.
    PopulatePrinterList();
    ShowCurrentPrinter();
    UpdateSelectedCount();
    QDialog::showEvent(pEvent);
}

// Creates an unhighlighted row and places it in the layout, which gives it its parent. The caller
// still has to connect its signals and append it to m_lPrinterRows; until then selection and
// counting do not see it.
QPrinterNameWidget* fcPrinterConfigDialog::MakeRow(const QString& sName, const QString& sId)
{
    auto* pRow = new QPrinterNameWidget(sName, PrintersData::Instance()->GetPrinterLogo(sName), true, 240, 25);
    pRow->setFocusPolicy(Qt::NoFocus);
    pRow->SetId(sId);
    pRow->SetSelected(false);
    m_pPrinterLayout->addWidget(pRow);
    return pRow;
}

void fcPrinterConfigDialog::PopulatePrinterList()
{
    // Emptied first, so that no code walking the list meets a row that is about to be deleted.
    m_lPrinterRows.clear();
    for (QObject* pChild : m_pPrinterList->children()) {
        // The layout is also a child of the list widget, but it is deleted directly below.
        // deleteLater leaves children() unchanged during this loop, whereas a direct delete would
        // alter the list being walked.
        if (pChild != m_pPrinterLayout) {
            pChild->deleteLater();
        }
    }
    // A widget holds one layout at a time, so the old one must be gone before the new one can be
    // installed.
    delete m_pPrinterLayout;
    m_pPrinterLayout = new FlowLayout(m_pPrinterList);
    PrintersData* pData = PrintersData::Instance();
    const PrintersData::PrinterList lPrinters = pData->GetPrinters();
    for (int i = 0; i < lPrinters.size(); ++i) {
        const QString& sName = lPrinters.at(i).second.m_sName;
        QPrinterNameWidget* pRow = MakeRow(sName, lPrinters.at(i).first);
        // Set before checkToggled is connected, so filling the list does not write the ticks back
        // to PrintersData through onPrinterCheckChanged.
        pRow->setChecked(pData->IsPrinterEnabled(sName));
        if (i == 0) {
            pRow->SetSelected(true);
            onSelectPrinter(sName);
        }
        connect(pRow, &QPrinterNameWidget::OnSelected, this, &fcPrinterConfigDialog::onSelectPrinter);
        connect(pRow, &QPrinterNameWidget::checkToggled, this, &fcPrinterConfigDialog::onPrinterCheckChanged);
        m_lPrinterRows.append(pRow);
    }
}

// Returns the first highlighted row. If none is highlighted, it highlights the first row and
// returns that, so the call can change the display; null means the list is empty.
QPrinterNameWidget* fcPrinterConfigDialog::GetCurrentPrinterRow()
{
    for (QPrinterNameWidget* pRow : m_lPrinterRows) {
        if (pRow->IsSelected()) {
            return pRow;
        }
    }
    if (m_lPrinterRows.isEmpty()) {
        return nullptr;
    }
    m_lPrinterRows.first()->SetSelected(true);
    return m_lPrinterRows.first();
}

// Counts ticked rows, not highlighted ones. With five rows, three of them ticked and one
// highlighted, the result is 3.
int fcPrinterConfigDialog::CountSelectedPrinters() const
{
    int nCount = 0;
    for (const QPrinterNameWidget* pRow : m_lPrinterRows) {
        nCount += pRow->isChecked() ? 1 : 0;
    }
    return nCount;
}

// Enables exactly the fields passed in and disables the rest, with the marks following. An empty
// list locks the whole form; m_lFields opens all of it.
void fcPrinterConfigDialog::SetEditable(const QList<QWidget*>& lFields)
{
    for (int i = 0; i < m_lFields.size(); ++i) {
        const bool bEditable = lFields.contains(m_lFields.at(i));
        m_lFields.at(i)->setEnabled(bEditable);
        m_lEditMarks.at(i)->setStyleSheet(QString::fromLatin1(bEditable ? kMarked : kUnmarked));
    }
}

// Puts the form into browsing mode and reloads it from PrintersData, so anything typed but not
// applied is lost. With no rows only Add New is offered and the company reads "Custom".
void fcPrinterConfigDialog::ShowCurrentPrinter()
{
    m_pAddNew->show();
    m_pEdit->hide();
    m_pDelete->hide();
    m_pCompany->setText(tr("Custom"));
    QPrinterNameWidget* pRow = GetCurrentPrinterRow();
    if (pRow != nullptr) {
        const PrinterParameters params = PrintersData::Instance()->FindPrinter(pRow->GetId());
        m_pForm->Show(params);
        // Edit and Delete appear only for printers stored as editable, the flag that onAddApply
        // and onEditApply set.
        m_pEdit->setVisible(params.m_bEditable);
        m_pDelete->setVisible(params.m_bEditable);
        m_pCompany->setText(params.m_sCompany);
    }
    m_pAddApply->hide();
    m_pEditApply->hide();
    m_pCancelAddEdit->hide();
    SetEditable({});
    if (pRow != nullptr) {
        // The 50 px margin is the height of two 25 px rows, so neighbours of the current row come
        // into view where there are some.
        m_pPrintersArea->ensureWidgetVisible(pRow, 50, 50);
    }
}

// Rows are matched by name, ignoring case, so two names that differ only in case would both be
// highlighted. Selecting a row during an addition or edit abandons it, because ShowCurrentPrinter
// returns to browsing.
void fcPrinterConfigDialog::onSelectPrinter(const QString& sName)
{
    for (QPrinterNameWidget* pRow : m_lPrinterRows) {
        pRow->SetSelected(pRow->GetName().compare(sName, Qt::CaseInsensitive) == 0);
    }
    ShowCurrentPrinter();
}

// The row is taken from sender(), so this works only as a slot connected to a row; called
// directly, it just refreshes the count. The tick is stored at once, and reject() does not take it
// back.
void fcPrinterConfigDialog::onPrinterCheckChanged(bool bChecked)
{
    if (auto* pRow = qobject_cast<QPrinterNameWidget*>(sender())) {
        PrintersData* pData = PrintersData::Instance();
        const PrinterParameters params = pData->FindPrinter(pRow->GetId());
        pData->UpdatePrinter(pRow->GetId(), params, false, false);
        // The enabled state is addressed by name, the record by identifier; the name comes from
        // the stored record rather than from the row.
        pData->SetPrinterEnabled(params.m_sName, bChecked);
    }
    UpdateSelectedCount();
}

void fcPrinterConfigDialog::UpdateSelectedCount()
{
    const int nCount = CountSelectedPrinters();
    if (nCount > 0) {
        // Clears the red left over from an earlier count of zero.
        m_pSelectedCount->setStyleSheet(QString());
        m_pSelectedCount->setText(tr("You have %1 printer(s) selected").arg(nCount));
    } else {
        m_pSelectedCount->setStyleSheet(QStringLiteral("QLabel { color: red }"));
        m_pSelectedCount->setText(tr("You don't have any printer selected"));
    }
}

void fcPrinterConfigDialog::onUnitsChanged(int nIndex) { m_pForm->OnUnitsChanged(nIndex); }

// Switches to adding: the form starts from default parameters and every field is open. The
// highlighted row stays as it is, so cancelling brings its printer back.
void fcPrinterConfigDialog::onAdd()
{
    m_pAddNew->hide();
    m_pEdit->hide();
    m_pDelete->hide();
    m_pAddApply->show();
    m_pCancelAddEdit->show();
    m_pEditApply->hide();
    m_pCompany->setText(tr("Custom"));
    m_pForm->Show(PrinterParameters());
    SetEditable(m_lFields);
}

void fcPrinterConfigDialog::onEdit()
{
    QPrinterNameWidget* pRow = GetCurrentPrinterRow();
    // Repeats the condition under which the button is visible, so a call from elsewhere cannot
    // open a fixed printer for editing.
    if (pRow == nullptr || !PrintersData::Instance()->FindPrinter(pRow->GetId()).m_bEditable) {
        return;
    }
    m_pAddNew->hide();
    m_pEdit->hide();
    m_pDelete->hide();
    m_pEditApply->show();
    m_pCancelAddEdit->show();
    m_pAddApply->hide();
    // Name, technology and origin stay locked. The fields already hold the printer's values from
    // ShowCurrentPrinter, so nothing is loaded here.
    SetEditable({m_Fields.pUnits, m_Fields.pDepth, m_Fields.pWidth, m_Fields.pHeight, m_Fields.pThickness});
}

// Pending input exists only in the widgets, so reloading the current printer is all the undo
// needed.
void fcPrinterConfigDialog::onAddEditCancel() { ShowCurrentPrinter(); }

// Validates, stores, then adds a matching row without rebuilding the list. PrintersData comes
// before the widgets, so a failed addition leaves no row behind.
void fcPrinterConfigDialog::onAddApply()
{
    PrintersData* pData = PrintersData::Instance();
    PrinterParameters params = m_pForm->Read();
    params.m_bUserPrinter = true;
    params.m_bEditable = true;
    // The new printer has no identifier yet, so an empty one is passed; onEditApply passes that of
    // its row. Any result but 0 is an error code, and the form stays open with the input intact.
    const int nResult = PrinterForm::ValidatePrinterData(params, QString(), pData->GetPrinters());
    if (nResult != 0) {
        ShowPrinterValidationMessage("fcPrinterConfigDialog", nResult, true);
        return;
    }
    const QString sId = pData->AddPrinter(params, QUuid::createUuid().toString(QUuid::WithBraces), true, true);
    // An empty identifier means the addition failed. The dialog then goes back to browsing and the
    // input is dropped.
    if (sId.isEmpty()) {
        ShowFailure("Printer Addition Failed", "Could not add new printer, please try again later.");
        ShowCurrentPrinter();
        return;
    }
    QPrinterNameWidget* pRow = MakeRow(params.m_sName, sId);
    pRow->SetSelected(true);
    connect(pRow, &QPrinterNameWidget::OnSelected, this, &fcPrinterConfigDialog::onSelectPrinter);
    connect(pRow, &QPrinterNameWidget::checkToggled, this, &fcPrinterConfigDialog::onPrinterCheckChanged);
    // Must come before onSelectPrinter, which finds the new row by walking this list.
    m_lPrinterRows.append(pRow);
    onSelectPrinter(params.m_sName);
    UpdateSelectedCount();
    // Reported only after a successful addition; the failure paths have returned by now.
    kelGA::CommandSignal().Emit("Fennic.PRX.AddNewPrinter");
}

// Applies the form to the highlighted row's printer, found by identifier. Invalid input keeps the
// edit open for correction; otherwise the form returns to browsing whether or not the update
// succeeded.
void fcPrinterConfigDialog::onEditApply()
{
    QPrinterNameWidget* pRow = GetCurrentPrinterRow();
    if (pRow == nullptr) {
        return;
    }
    PrintersData* pData = PrintersData::Instance();
    PrinterParameters params = m_pForm->Read();
    params.m_bUserPrinter = true;
    params.m_bEditable = true;
    const int nResult = PrinterForm::ValidatePrinterData(params, pRow->GetId(), pData->GetPrinters());
    if (nResult != 0) {
        ShowPrinterValidationMessage("fcPrinterConfigDialog", nResult, false);
        return;
    }
    pRow->setName(params.m_sName);
    if (!pData->UpdatePrinter(pRow->GetId(), params, false, false)) {
        ShowFailure("Printer Update Failed", "Could not update printer at this time, please try again later.");
    }
    // Reads the stored values again, so after a failed update the fields show what PrintersData
    // really holds.
    ShowCurrentPrinter();
}

void fcPrinterConfigDialog::onDelete()
{
    QPrinterNameWidget* pRow = GetCurrentPrinterRow();
    if (pRow == nullptr) {
        return;
    }
    PrintersData* pData = PrintersData::Instance();
    // Keeps at least one printer ticked. If B is the only ticked row, deleting B is refused, while
    // deleting an unticked A is still allowed.
    if (CountSelectedPrinters() == 1 && pData->IsPrinterEnabled(pRow->GetName())) {
        ShowFailure("Printer Delete Failed", "Cannot delete the only available printer.");
        return;
    }
    const int nAnswer = ShowModalChoiceBox(tr("Delete Printer") + pRow->GetName(),
                                           tr("Are you sure you want to delete printer ") + pRow->GetName(),
                                           {tr("Yes"), tr("No")}, false, fc::ModalIconQuestion);
    // The answer is the index of the chosen button, and 0 is "Yes", the first in the list.
    if (nAnswer == 0) {
        if (pData->deleteUserPrinter(pRow->GetId())) {
            // Off the list before the widget is destroyed, so the calls below do not touch it.
            // With the highlighted row gone, ShowCurrentPrinter moves on to the first one left.
            m_lPrinterRows.removeOne(pRow);
            pRow->deleteLater();
        } else {
            ShowFailure("Printer Delete Failed", "Could not delete printer at this time, please try again later.");
        }
    }
    ShowCurrentPrinter();
    UpdateSelectedCount();
}

// Returns true when the caller must stop because no row is ticked, after telling the user. Shared
// by accept and reject, so both ways out follow the same rule.
bool fcPrinterConfigDialog::RefuseWithoutPrinter()
{
    if (CountSelectedPrinters() > 0) {
        return false;
    }
    ShowFailure("No Printer", "You don't have any printer selected.");
    return true;
}

void fcPrinterConfigDialog::accept()
{
    if (RefuseWithoutPrinter()) {
        return;
    }
    PrintersData* pData = PrintersData::Instance();
    // The active printer may have been unticked or deleted while the dialog was open. If so, a
    // running print tool is switched to the default printer before the dialog closes.
    if (!pData->IsPrinterEnabled(pData->GetActivePrinterName())) {
        const fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
        const std::shared_ptr<fc::MeshToolsContext> pContext =
            pWindow != nullptr ? pWindow->GetMainToolsContext() : nullptr;
        // Without a main window, a context or an active tool, or with a tool of another type, the
        // cast gives null and no printer is switched.
        const auto pTool = std::dynamic_pointer_cast<prx::PRXTool>(
            pContext != nullptr ? pContext->GetToolManager()->GetActiveTool() : nullptr);
        if (pTool != nullptr) {
            pTool->SelectPrinter(pData->GetDefaultPrinterName(false).toStdString(), true);
        }
    }
    QDialog::accept();
}

// Escape and the window's close button also arrive here through QDialog, so with no printer ticked
// they leave the dialog open as well.
void fcPrinterConfigDialog::reject()
{
    if (RefuseWithoutPrinter()) {
        return;
    }
    QDialog::reject();
}
