/*
 * Shows one stored printer with its sizes, units and materials, and either edits it in place or
 * collects the data for a new one. A single window serves both modes: showMoreInformation() sets
 * up the stored printer's view, addNewPrinter() the entry form, and the widgets they hide tell the
 * modes apart afterwards. Edits to a stored printer bring up Apply and Cancel. onApply() and
 * onAdd() read the form, validate it, write to PrintersData and reload through
 * showMoreInformation(). m_bUpdating is raised while code fills the form, so that the change slots
 * ignore the resulting signals.
 */
#include "qtui/dialogs/fcPrinterConfigDialog2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

#include "qtui/widgets/TypedNumbers.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include "prx/model/PrinterForm.h"
#include "prx/model/PrinterParameters.h"
#include "prx/model/PrintersData.h"
#include "qtui/dialogs/PrinterPropertiesOpener.h"
#include "qtui/dialogs/PrinterDialogParts.h"
#include "qtui/dialogs/fcSettingsDialog.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/widgets/FlowLayout.h"
#include "sys/AnalyticsSignals.h"
#include "sys/ModalBoxes.h"
#include "sys/UIStyle.h"

namespace {

// Handed to the preferences dialog's tabChanged() by ReturnToPreferences(), so it has to follow
// any change to the tab numbering there.
const int kPrintersTab = 3;
// Shared by the materials scroll area and the printer name combo box, so a change here restyles
// both.
const char* const kListStyle =
    "QScrollArea { background-color : white; }QScrollBar:vertical  {background: transparent; width: 10px; }"
    "QScrollBar::add-line:vertical { width: 0px;  height: 0px;}QScrollBar::sub-line:vertical { width: 0px;  "
    "height: 0px;}QScrollBar::handle:vertical {background: #afa19d; border-radius: 5px; min-height: 100px; }";

// Stateless adapter that lets callers open this dialog through the interface alone. It looks the
// dialog up inside each call, so holding an opener does not build the window; the first request
// does.
class DialogOpener : public fc::IPrinterPropertiesOpener
{
public:
    void AddNewPrinter() override { fcPrinterConfigDialog2::GetInstance()->addNewPrinter(); }
    void ShowMoreInformation(const QString& sName) override
    {
        fcPrinterConfigDialog2::GetInstance()->showMoreInformation(sName);
    }
};

// Draws the color as a rounded square on a transparent background. The painter keeps its default
// black pen, and that outline is what makes a white material visible on the white row. The 30
// pixel square in a 32 pixel image leaves room for the outline on the right and bottom edges.
QIcon SwatchIcon(const QColor& color)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.drawRoundedRect(QRectF(0, 0, 30, 30), 5, 5);
    // Painting has to be finished before the image is converted to a pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

// Builds the dialog on the first call, without a parent, and never deletes it. The same pointer
// therefore stays valid for the rest of the process, and field contents survive a hide until one
// of the two mode methods resets them.
fcPrinterConfigDialog2* fcPrinterConfigDialog2::GetInstance()
{
    static fcPrinterConfigDialog2* s_pInstance = new fcPrinterConfigDialog2();
    return s_pInstance;
}

// The returned object is a function-local static, so callers must not delete it.
fc::IPrinterPropertiesOpener* fcPrinterConfigDialog2::GetOpener()
{
    static DialogOpener s_opener;
    return &s_opener;
}

// The order matters: BuildForm() creates the widgets that m_Fields points to, PrinterForm then
// takes those pointers, and the slots are connected last so that nothing done to the fields up to
// then can reach them.
fcPrinterConfigDialog2::fcPrinterConfigDialog2() : QDialog(nullptr)
{
    BuildForm();
    // Filling the technology choice lists the extrusion defaults.
    m_pForm = std::make_unique<PrinterForm>(m_Fields);
    connect(m_Fields.pUnits, SIGNAL(currentIndexChanged(int)), this, SLOT(onUnitsChanged(int)));
    // These string-based connections select the signal overload by its argument type. They are
    // matched at run time, so renaming a slot still compiles and merely logs a warning when the
    // dialog is built.
    connect(m_pPrinterName, SIGNAL(currentIndexChanged(const QString&)), this, SLOT(onSelectPrinter(const QString&)));
    connect(m_Fields.pTechnology, SIGNAL(currentIndexChanged(int)), this, SLOT(onTechnologyChanged(int)));
    for (QDoubleSpinBox* pSpinner : {m_Fields.pWidth, m_Fields.pHeight, m_Fields.pDepth, m_Fields.pThickness}) {
        connect(pSpinner, SIGNAL(valueChanged(double)), this, SLOT(onSpinnerValueChanged(double)));
    }
    // Called by hand because the connection above was made too late to see the initial technology.
    // It fills the material list with the two entries for index 0 and replaces the label's initial
    // text with a count of 2.
    onTechnologyChanged(0);
}

fcPrinterConfigDialog2::~fcPrinterConfigDialog2() = default;

// Creates and lays out the widgets and connects the buttons, but fills in no printer data: the
// name box is filled by showMoreInformation() and the material rows by the Show...Materials()
// methods. The change signals of the fields are left to the constructor.
void fcPrinterConfigDialog2::BuildForm()
{
    SetUpPrinterDialogWindow(this, "fcPrinterConfigDialog2", tr("Printer Properties"), QSize(619, 350),
                             QSize(600, 350), QSize(954, 350));
    QFont formFont = font();
    formFont.setPointSize(10);
    setFont(formFont);
    UIStyle* pStyle = UIStyle::GetInstance();

    auto* pGrid = WithObjectName(new QGridLayout(this), "gridLayout_3");
    pGrid->setContentsMargins(12, 12, 12, 12);
    auto* pLeft = WithObjectName(new QWidget(this), "widgetPrinters");
    pLeft->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* pLeftLayout = WithObjectName(new QVBoxLayout(pLeft), "verticalLayout");
    pLeftLayout->setSpacing(10);
    pLeftLayout->setContentsMargins(0, 0, 0, 0);
    auto* pPrintersLabel = WithObjectName(new QLabel(tr("Printer Name"), pLeft), "labelPrinters");
    m_pPrinterName = WithObjectName(new QComboBox(pLeft), "comboBoxPrinterName");
    m_pNewName = WithObjectName(new QLineEdit(pLeft), "lineEditPrinterName");
    // The combo box and the line edit share one place in the column and one width;
    // showMoreInformation() shows the first and addNewPrinter() the second.
    for (QWidget* pField : {static_cast<QWidget*>(m_pPrinterName), static_cast<QWidget*>(m_pNewName)}) {
        pField->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pField->setMinimumWidth(260);
    }
    auto* pTechRow = WithObjectName(new QHBoxLayout(), "horizontalLayout");
    pTechRow->setSpacing(10);
    auto* pTechLabel = WithObjectName(new QLabel(tr("Technology"), pLeft), "labelTech");
    pTechLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    pTechLabel->setMinimumWidth(100);
    m_Fields.pTechnology = WithObjectName(new QComboBox(pLeft), "printerTechCombobox");
    m_Fields.pTechnology->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_Fields.pTechnology->setMinimumWidth(150);
    pTechRow->addWidget(pTechLabel);
    pTechRow->addWidget(m_Fields.pTechnology);
    m_pMaterialsArea = WithObjectName(new QScrollArea(pLeft), "materialsScrollArea");
    m_pMaterialsArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pMaterialsArea->setMinimumWidth(260);
    m_pMaterialsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pMaterialsArea->setWidgetResizable(true);
    m_pMaterialsArea->setStyleSheet(QString::fromLatin1(kListStyle));
    m_pPrinterName->setStyleSheet(QString::fromLatin1(kListStyle));
    // Created without a parent because the scroll area takes ownership in setWidget() below. Its
    // fixed width of 240 inside an area at least 260 wide leaves space for the 10 pixel scroll
    // bar.
    auto* pMaterialList = WithObjectName(new QWidget(), "materialListWidget");
    pMaterialList->setFont(pStyle->GetFont());
    pMaterialList->setContentsMargins(0, 0, 0, 0);
    pMaterialList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pMaterialList->setFocusPolicy(Qt::NoFocus);
    pMaterialList->setFixedWidth(240);
    // The selector matches by object name, which keeps this rule off the child widgets. Renaming
    // the widget means changing the selector too.
    pMaterialList->setStyleSheet(QStringLiteral("QWidget#materialListWidget { background-color : white; } "));
    m_pMaterialLayout = new FlowLayout(pMaterialList);
    m_pMaterialsArea->setWidget(pMaterialList);
    m_pSelectedMaterials = WithObjectName(new QLabel(tr("You have 5 materials selected"), pLeft), "selectedMaterialsLabel");
    m_pSelectedMaterials->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pLeftLayout->addWidget(pPrintersLabel);
    pLeftLayout->addWidget(m_pPrinterName);
    pLeftLayout->addWidget(m_pNewName);
    pLeftLayout->addLayout(pTechRow);
    pLeftLayout->addWidget(WithObjectName(new QLabel(tr("Choose materials"), pLeft), "label"));
    pLeftLayout->addWidget(m_pMaterialsArea);
    pLeftLayout->addWidget(m_pSelectedMaterials);
    pGrid->addWidget(pLeft, 0, 0);

    auto* pRight = WithObjectName(new QWidget(this), "selectedPrinterGroupbox");
    auto* pRightGrid = WithObjectName(new QGridLayout(pRight), "gridLayout");
    pRightGrid->setVerticalSpacing(10);
    pRightGrid->setAlignment(Qt::AlignTop);
    auto* pParamsLabel = WithObjectName(new QLabel(tr("Printer Parameters"), pRight), "labelPrinterParams");
    pRightGrid->addWidget(pParamsLabel, 0, 0);
    m_Fields.pOrigin = WithObjectName(new QComboBox(pRight), "printerOriginCombobox");
    m_Fields.pUnits = WithObjectName(new QComboBox(pRight), "unitsCombobox");
    m_Fields.pWidth = WithObjectName(new QTypedDoubleSpinBox(pRight), "widthSpinner");
    m_Fields.pDepth = WithObjectName(new QTypedDoubleSpinBox(pRight), "depthSpinner");
    m_Fields.pHeight = WithObjectName(new QTypedDoubleSpinBox(pRight), "heightSpinner");
    m_Fields.pThickness = WithObjectName(new QTypedDoubleSpinBox(pRight), "thicknessSpinner");
    // Each entry becomes one line of the right-hand grid, in this order. Row 0 holds the title, so
    // Origin lands in row 1 and Thickness Threshold in row 6.
    const struct
    {
        const char* pName;
        QString sText;
        QWidget* pField;
    } rows[] = {{"labelOrigin", tr("Origin"), m_Fields.pOrigin},         {"labelUnits", tr("Units"), m_Fields.pUnits},
                {"labelWidth", tr("Width"), m_Fields.pWidth},            {"labelLength", tr("Depth"), m_Fields.pDepth},
                {"labelHeight", tr("Height"), m_Fields.pHeight},         {"labelThickness", tr("Thickness Threshold"), m_Fields.pThickness}};
    QFont smallFont = pStyle->GetSmallFont();
    smallFont.setPixelSize(13);
    int nRow = 1;
    for (const auto& row : rows) {
        auto* pLabel = WithObjectName(new QLabel(row.sText, pRight), row.pName);
        pLabel->setFont(smallFont);
        row.pField->setFont(smallFont);
        pRightGrid->addWidget(pLabel, nRow, 0);
        pRightGrid->addWidget(row.pField, nRow, 1);
        ++nRow;
    }
    pGrid->addWidget(pRight, 0, 1);

    auto* pButtons = WithObjectName(new QHBoxLayout(), "horizontalLayoutAcceptButtons");
    pButtons->setAlignment(Qt::AlignRight);
    m_pSettings = MakePrinterDialogButton(tr("Settings"), "pushButtonSettings", this);
    m_pAddButton = MakePrinterDialogButton(tr("Add"), "pushButtonAdd", this);
    m_pApply = MakePrinterDialogButton(tr("Apply"), "pushButtonApply", this);
    m_pCancel = MakePrinterDialogButton(tr("Cancel"), "pushButtonCancel", this);
    m_pClose = MakePrinterDialogButton(tr("Close"), "pushButtonClose", this);
    for (QPushButton* pButton : {m_pSettings, m_pAddButton, m_pApply, m_pCancel, m_pClose}) {
        pButtons->addWidget(pButton);
    }
    for (QPushButton* pButton : {m_pAddButton, m_pApply, m_pCancel, m_pClose}) {
        pButton->setFont(smallFont);
    }
    pGrid->addLayout(pButtons, 2, 1);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pSelectedMaterials), static_cast<QWidget*>(pTechLabel),
                             static_cast<QWidget*>(m_Fields.pTechnology)}) {
        pWidget->setFont(smallFont);
    }
    QFont boldFont = smallFont;
    boldFont.setBold(true);
    pParamsLabel->setFont(boldFont);
    pPrintersLabel->setFont(boldFont);

    connect(m_pAddButton, &QPushButton::clicked, this, &fcPrinterConfigDialog2::onAdd);
    connect(m_pCancel, &QPushButton::clicked, this, &fcPrinterConfigDialog2::onCancel);
    connect(m_pApply, &QPushButton::clicked, this, &fcPrinterConfigDialog2::onApply);
    connect(m_pClose, &QPushButton::clicked, this, &fcPrinterConfigDialog2::onClose);
    connect(m_pSettings, &QPushButton::clicked, this, &fcPrinterConfigDialog2::onSettings);
}

// Tests isHidden() rather than isVisible() because the latter is also false for every child while
// the dialog itself is not shown. The answer thus depends on the show and hide calls of
// showMoreInformation() and addNewPrinter(), which must keep the name edit and the Add button in
// step.
bool fcPrinterConfigDialog2::IsAddMode() const { return !m_pNewName->isHidden() && !m_pAddButton->isHidden(); }

// Counts from the check boxes on screen, not from PrintersData, so changes not yet applied are
// included. The locked default rows count as well, since they are checked.
int fcPrinterConfigDialog2::CountSelectedMaterials() const
{
    int nCount = 0;
    for (const QCheckBox* pCheck : m_mapMaterialChecks) {
        nCount += pCheck->isChecked() ? 1 : 0;
    }
    return nCount;
}

// Switches the stored printer's view to its changed state. onSelectPrinter() reverses this when
// the printer is loaded again.
void fcPrinterConfigDialog2::ShowChangeButtons()
{
    m_pApply->show();
    m_pCancel->show();
    m_pClose->hide();
}

// Turns the text red at zero. That is the user's cue for why Apply and Add do nothing, as both
// return without a message when no material is checked.
void fcPrinterConfigDialog2::ShowMaterialCount(int nCount)
{
    m_pSelectedMaterials->setText(tr("You have %1 materials selected").arg(nCount));
    m_pSelectedMaterials->setStyleSheet(nCount > 0 ? QStringLiteral("color:#6b6864;") : QStringLiteral("color:red;"));
}

// takeAt() hands the layout item to the caller, and deleting an item does not delete its widget,
// so both are deleted here. The widget goes at once rather than through deleteLater(), so this
// must not be called from a signal of one of these check boxes.
void fcPrinterConfigDialog2::ClearMaterials()
{
    while (QLayoutItem* pItem = m_pMaterialLayout->takeAt(0)) {
        delete pItem->widget();
        delete pItem;
    }
    // The map still points to the deleted check boxes at this stage, and CountSelectedMaterials()
    // would read them.
    m_mapMaterialChecks.clear();
}

// Adds one row and registers its check box under the material name, the key onApply() later uses
// to store the state. Names must be unique within a list: a second row with the same name would
// take over the first one's entry, and the first would no longer be counted or stored.
void fcPrinterConfigDialog2::AddMaterialRow(const QString& sName, const QColor& color, bool bChecked, bool bEnabled)
{
    auto* pRow = new QWidget();
    pRow->setMinimumWidth(150);
    pRow->setStyleSheet(QStringLiteral("background-color: white;"));
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(10, 0, 0, 0);
    pLayout->setSpacing(5);
    auto* pCheck = new QCheckBox(pRow);
    pCheck->setStyleSheet(UIStyle::GetInstance()->GetCheckBoxStyle());
    pCheck->setFocusPolicy(Qt::NoFocus);
    pCheck->setFixedSize(20, 20);
    auto* pSwatch = new QPushButton(pRow);
    pSwatch->setFlat(true);
    pSwatch->setFixedSize(20, 20);
    pSwatch->setStyleSheet(QStringLiteral("background-color:transparent; border:none;"));
    pSwatch->setIcon(SwatchIcon(color));
    auto* pLabel = new QLabel(sName, pRow);
    pLabel->setStyleSheet(QStringLiteral("color : #6b6864"));
    pLabel->setFont(UIStyle::GetInstance()->GetSmallFont());
    pLayout->addWidget(pCheck);
    pLayout->addWidget(pSwatch);
    pLayout->addWidget(pLabel);
    pCheck->setChecked(bChecked);
    pCheck->setEnabled(bEnabled);
    // Connected after setChecked() so that the initial state is not taken for a user change, which
    // would bring up Apply and Cancel.
    connect(pCheck, &QCheckBox::stateChanged, this, &fcPrinterConfigDialog2::onPrinterMaterialSelectionChanged);
    m_mapMaterialChecks.insert(sName, pCheck);
    m_pMaterialLayout->addWidget(pRow);
}

// Rebuilds the rows from the stored state. They stay enabled even for a printer whose sizes are
// locked, so its materials can still be chosen. The count label is left to the caller.
void fcPrinterConfigDialog2::ShowPrinterMaterials(const QString& sPrinter)
{
    PrintersData* pData = PrintersData::Instance();
    const QStringList lMaterials = pData->GetMaterials(sPrinter);
    ClearMaterials();
    for (const QString& sMaterial : lMaterials) {
        AddMaterialRow(sMaterial, pData->GetMaterialColor(sPrinter, sMaterial),
                       pData->IsMaterialEnabled(sPrinter, sMaterial), true);
    }
}

// Lists materials for a printer that is not stored yet. The rows are checked and disabled, so the
// user cannot alter them and the count equals the length of the list.
void fcPrinterConfigDialog2::ShowDefaultMaterials(const QList<QPair<QString, QColor>>& lMaterials)
{
    ClearMaterials();
    for (const auto& material : lMaterials) {
        AddMaterialRow(material.first, material.second, true, false);
    }
    ShowMaterialCount(lMaterials.size());
}

// Reloads the printer names, enters the view of a stored printer and shows the window. The name is
// matched without regard to case and the first match wins; an unknown name falls back to position
// 0, the first printer.
void fcPrinterConfigDialog2::showMoreInformation(const QString& sName)
{
    int nPosition = 0;
    {
        m_pPrinterName->clear();
        const PrintersData::PrinterList lPrinters = PrintersData::Instance()->GetPrinters();
        int nIndex = 0;
        bool bFound = false;
        for (const auto& entry : lPrinters) {
            // The first item added to an empty combo box becomes current, so onSelectPrinter()
            // already runs for the first printer inside this loop.
            m_pPrinterName->addItem(entry.second.m_sName);
            if (!bFound && entry.second.m_sName.compare(sName, Qt::CaseInsensitive) == 0) {
                nPosition = nIndex;
                bFound = true;
            }
            ++nIndex;
        }
    }
    m_pNewName->hide();
    m_pPrinterName->show();
    m_Fields.pOrigin->setEnabled(false);
    m_Fields.pTechnology->setEnabled(false);
    m_pAddButton->hide();
    m_pCancel->hide();
    m_pApply->hide();
    m_pClose->show();
    // setCurrentIndex() emits nothing when the index stays the same, so that case calls the slot
    // directly. With printers A, B and C, the box stands at 0 after filling: asking for "c" gives
    // position 2 and loads C through the signal, while asking for "a" gives 0 and takes the direct
    // call.
    if (m_pPrinterName->currentIndex() == nPosition) {
        onSelectPrinter(m_pPrinterName->currentText());
    } else {
        m_pPrinterName->setCurrentIndex(nPosition);
    }
    show();
}

// Loads the named printer from PrintersData into the form. Changes not yet applied to the previous
// printer are dropped, since the fields and rows are overwritten and Apply is hidden again.
void fcPrinterConfigDialog2::onSelectPrinter(const QString& sName)
{
    // Held up across the form fill so that the spinner, units and technology slots skip the
    // changes it causes. It is a plain flag, not a counter: a nested section that clears it would
    // end the protection early.
    m_bUpdating = true;
    m_pApply->hide();
    m_pCancel->hide();
    m_pClose->show();
    PrintersData* pData = PrintersData::Instance();
    const PrinterParameters params = pData->FindPrinter(pData->GetPrinterIDForName(sName));
    for (QDoubleSpinBox* pSpinner : {m_Fields.pWidth, m_Fields.pHeight, m_Fields.pDepth, m_Fields.pThickness}) {
        pSpinner->setEnabled(params.m_bEditable);
    }
    m_pForm->Show(params);
    ShowPrinterMaterials(sName);
    m_pSelectedMaterials->setText(tr("You have %1 materials selected").arg(CountSelectedMaterials()));
    m_pSelectedMaterials->setStyleSheet(QStringLiteral("color:#6b6864;"));
    m_bUpdating = false;
}

// Turns the window into an empty entry form. The fields are enabled explicitly because viewing a
// stored printer disables origin and technology, and the sizes too if that printer is not
// editable.
void fcPrinterConfigDialog2::addNewPrinter()
{
    m_pNewName->show();
    m_pPrinterName->hide();
    for (QWidget* pField : std::initializer_list<QWidget*>{m_Fields.pOrigin, m_Fields.pTechnology, m_Fields.pWidth, m_Fields.pHeight, m_Fields.pDepth,
                                                           m_Fields.pThickness}) {
        pField->setEnabled(true);
    }
    m_pAddButton->show();
    m_pCancel->show();
    m_pApply->hide();
    m_pClose->hide();
    m_bUpdating = true;
    m_pNewName->clear();
    m_Fields.pOrigin->setCurrentIndex(0);
    m_Fields.pTechnology->setCurrentIndex(0);
    m_pForm->Show(PrinterParameters());
    // Needed because onTechnologyChanged() returns early while m_bUpdating is set. The list
    // repeats the one that slot uses for index 0, so the two have to be changed together.
    ShowDefaultMaterials({{QStringLiteral("ABS White"), Qt::white}, {QStringLiteral("PLA White"), Qt::white}});
    m_bUpdating = false;
    show();
}

// Swaps the default materials to suit the chosen technology: index 0 gives two rows, any other
// index one. Viewing a stored printer disables the technology box and fills it under m_bUpdating,
// so that printer's own rows are not replaced from here.
void fcPrinterConfigDialog2::onTechnologyChanged(int nIndex)
{
    if (m_bUpdating) {
        return;
    }
    if (nIndex == 0) {
        ShowDefaultMaterials({{QStringLiteral("ABS White"), Qt::white}, {QStringLiteral("PLA White"), Qt::white}});
    } else {
        ShowDefaultMaterials({{QStringLiteral("FullCure720"), Qt::white}});
    }
}

// Runs without raising m_bUpdating, so if the form rewrites the sizes for the new units, those
// changes reach onSpinnerValueChanged() like typed ones.
void fcPrinterConfigDialog2::onUnitsChanged(int nIndex)
{
    if (m_bUpdating) {
        return;
    }
    m_pForm->OnUnitsChanged(nIndex);
}

// Offers Apply and Cancel once a stored printer's size changes; add mode has its own Add and
// Cancel buttons. The stored record is checked because disabled spinners still emit when code
// changes their value, and a locked printer must not get the buttons that way.
void fcPrinterConfigDialog2::onSpinnerValueChanged(double)
{
    if (m_bUpdating || IsAddMode()) {
        return;
    }
    PrintersData* pData = PrintersData::Instance();
    const PrinterParameters stored = pData->FindPrinter(pData->GetPrinterIDForName(m_pPrinterName->currentText()));
    if (stored.m_bEditable) {
        ShowChangeButtons();
    }
}

// Unlike the spinner slot, this does not ask whether the printer is editable, since materials may
// be changed for any stored printer. The count is refreshed in both modes.
void fcPrinterConfigDialog2::onPrinterMaterialSelectionChanged(int)
{
    if (m_bUpdating) {
        return;
    }
    if (!IsAddMode()) {
        ShowChangeButtons();
    }
    ShowMaterialCount(CountSelectedMaterials());
}

// Writes the form back to the printer selected in the name box. Nothing is stored if no material
// is checked or if validation returns a nonzero code; the changes then stay on screen for
// correction.
void fcPrinterConfigDialog2::onApply()
{
    if (CountSelectedMaterials() == 0) {
        return;
    }
    PrintersData* pData = PrintersData::Instance();
    PrinterParameters params = m_pForm->Read();
    params.m_sName = m_pPrinterName->currentText();
    const QString sId = pData->GetPrinterIDForName(params.m_sName);
    const PrinterParameters stored = pData->FindPrinter(sId);
    // These three values are taken from the stored record, so that applying new sizes does not
    // change the printer's company or its user and editable flags.
    params.m_bUserPrinter = stored.m_bUserPrinter;
    params.m_bEditable = stored.m_bEditable;
    params.m_sCompany = stored.m_sCompany;
    const int nResult = PrinterForm::ValidatePrinterData(params, sId, pData->GetPrinters());
    if (nResult != 0) {
        ShowPrinterValidationMessage("fcPrinterConfigDialog2", nResult, false);
        return;
    }
    if (!pData->UpdatePrinter(sId, params, false, false)) {
        ShowModalMessageBox(tr("Printer Update Failed"),
                            tr("Could not update printer at this time, please try again later."),
                            fc::ModalIconCritical, QObject::tr("Ok"));
    }
    // Has to run before showMoreInformation(), which rebuilds the rows from stored data and
    // deletes these check boxes along with the states not yet saved.
    for (auto it = m_mapMaterialChecks.cbegin(); it != m_mapMaterialChecks.cend(); ++it) {
        pData->SetMaterialEnabled(params.m_sName, it.key(), it.value()->isChecked());
    }
    showMoreInformation(params.m_sName);
}

// Creates a printer from the entry form, marked as an editable user printer. If validation or
// storing fails, the dialog stays in add mode with the input intact. On success it switches to the
// view of the new printer.
void fcPrinterConfigDialog2::onAdd()
{
    if (CountSelectedMaterials() == 0) {
        return;
    }
    PrintersData* pData = PrintersData::Instance();
    PrinterParameters params = m_pForm->Read();
    params.m_sName = m_pNewName->text();
    params.m_bUserPrinter = true;
    params.m_bEditable = true;
    // No id is passed because the new printer does not have one until after validation.
    const int nResult = PrinterForm::ValidatePrinterData(params, QString(), pData->GetPrinters());
    if (nResult != 0) {
        ShowPrinterValidationMessage("fcPrinterConfigDialog2", nResult, true);
        return;
    }
    const QString sId = QUuid::createUuid().toString(QUuid::WithBraces);
    // An empty result is treated as failure, so the analytics command below is sent for printers
    // that were really added.
    if (pData->AddPrinter(params, sId, true, true).isEmpty()) {
        ShowModalMessageBox(tr("Printer Addition Failed"), tr("Could not add new printer, please try again later."),
                            fc::ModalIconCritical, QObject::tr("Ok"));
        return;
    }
    kelGA::CommandSignal().Emit("Fennic.PRX.AddNewPrinter");
    showMoreInformation(params.m_sName);
}

// In add mode there is no stored printer to go back to, so the dialog closes and the preferences
// return. Otherwise the stored values are loaded again and the window stays open.
void fcPrinterConfigDialog2::onCancel()
{
    if (IsAddMode()) {
        onSettings();
    } else {
        showMoreInformation(m_pPrinterName->currentText());
    }
}

void fcPrinterConfigDialog2::onClose() { hide(); }

void fcPrinterConfigDialog2::onSettings()
{
    hide();
    ReturnToPreferences();
}

// The main window may not exist; then nothing is activated and the preferences dialog is requested
// with a null parent. The tab is set before show() so that the dialog appears on the right page.
void fcPrinterConfigDialog2::ReturnToPreferences()
{
    fc::MainWindow* pWindow = fc::MainWindow::PeekInstance();
    if (pWindow != nullptr) {
        pWindow->activateWindow();
    }
    fcSettingsDialog* pPreferences = fcSettingsDialog::GetInstance(pWindow);
    pPreferences->tabChanged(kPrintersTab);
    pPreferences->show();
}

// OnClosed is tied to hiding rather than to a button, so Close, Settings and Cancel in add mode
// all emit it. On the way back to the preferences, directly connected slots run inside hide(),
// before ReturnToPreferences() is called.
void fcPrinterConfigDialog2::hideEvent(QHideEvent* pEvent)
{
    QDialog::hideEvent(pEvent);
    emit OnClosed();
}
