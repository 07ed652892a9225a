/*
 * Builds the whole widget tree of the preferences dialog in code and wires it to the dialog's
 * slots. setupUi drives it: the Make functions create the tabs and the button row and store the
 * widgets in the form's members, retranslateUi then writes the translatable texts, and
 * ConnectToDialog joins signals to slots last. The order matters, because each tab adds itself to
 * tabWidget, the button groups collect radio buttons the tabs have made, and the later steps
 * dereference all of these. Qt's parent tree owns the widgets, so nothing is deleted here. No
 * setting is read and no option is checked; that is left to the dialog.
 */
#include "qtui/dialogs/fcSettingsDialogForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Starts from a default QFont and sets only the size and, if asked, the weight. The family stays
// unset, so a widget given this font still takes its family from its parent or the application.
QFont FormPointFont(int nPoints, bool bBold = false)
{
    QFont font;
    font.setPointSize(nPoints);
    if (bBold) {
        font.setBold(true);
        // 75 is QFont::Bold on the 0 to 99 weight scale.
        font.setWeight(75);
    }
    return font;
}

// Returns the pointer with its own type, so creating, naming and storing a widget fit in one
// expression. T must derive from QObject. The name is read as Latin-1, so keep it plain ASCII;
// findChild, "#name" style selectors and connectSlotsByName look objects up by it.
template <class T>
T* FormNamed(T* pObject, const char* pName)
{
    pObject->setObjectName(QString::fromLatin1(pName));
    return pObject;
}

// The Fixed vertical policy holds the box at its size hint, so spare height in the tab goes
// elsewhere instead of stretching the gaps between its options.
QGroupBox* FormFixedHeightGroup(QWidget* pParent, const char* pName)
{
    auto* pGroup = FormNamed(new QGroupBox(pParent), pName);
    pGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return pGroup;
}

// With a layout, the button is appended to it; with null, the caller places it, as the Dialogs tab
// does because a grid needs a row and a column. The parent is passed separately since a nested
// layout may not belong to a widget yet.
QRadioButton* FormRadio(QWidget* pParent, QLayout* pLayout, const char* pName)
{
    auto* pButton = FormNamed(new QRadioButton(pParent), pName);
    pButton->setFont(FormPointFont(10));
    if (pLayout != nullptr) {
        pLayout->addWidget(pButton);
    }
    return pButton;
}

// Leaves the placing to the caller, since the boxes go into grids as well as vertical layouts.
QCheckBox* FormCheck(QWidget* pParent, const char* pName)
{
    auto* pBox = FormNamed(new QCheckBox(pParent), pName);
    pBox->setFont(FormPointFont(10));
    return pBox;
}

QLabel* FormHeading(QWidget* pParent, const char* pName)
{
    auto* pLabel = FormNamed(new QLabel(pParent), pName);
    pLabel->setFont(FormPointFont(10, true));
    return pLabel;
}

// The dialog owns the group, but the group does not own its buttons. They get automatic negative
// ids (-2, -3, -4 in list order), so a slot should tell them apart by pointer and not by id. The
// pointers must not be null, so the buttons have to exist before this is called.
QButtonGroup* FormButtonGroup(QDialog* pDialog, const char* pName, std::initializer_list<QAbstractButton*> vButtons)
{
    auto* pGroup = FormNamed(new QButtonGroup(pDialog), pName);
    pGroup->setExclusive(true);
    for (QAbstractButton* pButton : vButtons) {
        pGroup->addButton(pButton);
    }
    return pGroup;
}

// The hover rule overrides just the background; border and text colour carry over from the first
// rule.
const char* const kFormPrinterButtonStyle =
    "QPushButton { background-color: #888480;  border: 1px solid #6b6864; "
    "color: white; } QPushButton:hover { background-color:  #c2bdb9; }";

// Unlike FormRadio this needs a layout: pLayout is dereferenced without a null check.
QPushButton* FormPrinterButton(QWidget* pParent, QLayout* pLayout, const char* pName)
{
    auto* pButton = FormNamed(new QPushButton(pParent), pName);
    pButton->setMinimumHeight(30);
    pButton->setStyleSheet(QString::fromLatin1(kFormPrinterButtonStyle));
    pLayout->addWidget(pButton);
    return pButton;
}

}  // namespace

// Three option groups side by side, the view check boxes below them, then the language row. The
// page is made without a parent; addTab at the end hands it to tabWidget, which must therefore
// exist already.
void Ui_fcSettingsDialog::MakeGeneralTab()
{
    tabGeneral = FormNamed(new QWidget(), "tabGeneral");
    verticalLayout_2 = FormNamed(new QVBoxLayout(tabGeneral), "verticalLayout_2");
    horizontalLayout = FormNamed(new QHBoxLayout(), "horizontalLayout");
    groupBox = FormFixedHeightGroup(tabGeneral, "groupBox");
    verticalLayout_10 = FormNamed(new QVBoxLayout(groupBox), "verticalLayout_10");
    verticalLayout_10->setSpacing(15);
    // The inner layout has no parent until addLayout hangs it into the box's own layout, which
    // then owns it. The buttons can be added before that because they are already children of the
    // group box.
    verticalLayout_8 = FormNamed(new QVBoxLayout(), "verticalLayout_8");
    verticalLayout_8->setSpacing(15);
    radioButtonNavModeVelto = FormRadio(groupBox, verticalLayout_8, "radioButtonNavModeVelto");
    radioButtonNavModeFennic = FormRadio(groupBox, verticalLayout_8, "radioButtonNavModeFennic");
    verticalLayout_10->addLayout(verticalLayout_8);
    horizontalLayout->addWidget(groupBox);
    groupBox_2 = FormFixedHeightGroup(tabGeneral, "groupBox_2");
    verticalLayout_11 = FormNamed(new QVBoxLayout(groupBox_2), "verticalLayout_11");
    verticalLayout_7 = FormNamed(new QVBoxLayout(), "verticalLayout_7");
    verticalLayout_7->setSpacing(15);
    radioButtonMeshGroup = FormRadio(groupBox_2, verticalLayout_7, "radioButtonMeshGroup");
    radioButtonMeshColorVertex = FormRadio(groupBox_2, verticalLayout_7, "radioButtonMeshColorVertex");
    radioButtonMeshColorConstant = FormRadio(groupBox_2, verticalLayout_7, "radioButtonMeshColorConstant");
    verticalLayout_11->addLayout(verticalLayout_7);
    horizontalLayout->addWidget(groupBox_2);
    groupBox_8 = FormFixedHeightGroup(tabGeneral, "groupBox_8");
    verticalLayout_12 = FormNamed(new QVBoxLayout(groupBox_8), "verticalLayout_12");
    verticalLayout_9 = FormNamed(new QVBoxLayout(), "verticalLayout_9");
    verticalLayout_9->setSpacing(15);
    radioButtonVertexNormals = FormRadio(groupBox_8, verticalLayout_9, "radioButtonVertexNormals");
    radioButtonFaceNormals = FormRadio(groupBox_8, verticalLayout_9, "radioButtonFaceNormals");
    radioButtonGroupNormals = FormRadio(groupBox_8, verticalLayout_9, "radioButtonGroupNormals");
    verticalLayout_12->addLayout(verticalLayout_9);
    horizontalLayout->addWidget(groupBox_8);
    verticalLayout_2->addLayout(horizontalLayout);

    viewGroupBox = FormFixedHeightGroup(tabGeneral, "viewGroupBox");
    gridLayout = FormNamed(new QGridLayout(viewGroupBox), "gridLayout");
    gridLayout->setVerticalSpacing(15);
    // Made row by row, left to right. Qt's default Tab key order follows creation, so reordering
    // these blocks changes keyboard navigation even if the grid cells stay the same.
    checkBoxViewBasicRendering = FormCheck(viewGroupBox, "checkBoxViewBasicRendering");
    gridLayout->addWidget(checkBoxViewBasicRendering, 0, 0);
    checkBoxMultiSample = FormCheck(viewGroupBox, "checkBoxMultiSample");
    gridLayout->addWidget(checkBoxMultiSample, 0, 1);
    checkBoxViewFreeRotate = FormCheck(viewGroupBox, "checkBoxViewFreeRotate");
    gridLayout->addWidget(checkBoxViewFreeRotate, 1, 0);
    checkBoxViewShowBrowser = FormCheck(viewGroupBox, "checkBoxViewShowBrowser");
    gridLayout->addWidget(checkBoxViewShowBrowser, 1, 1);
    checkBoxViewResetCameraOnScene = FormCheck(viewGroupBox, "checkBoxViewResetCameraOnScene");
    gridLayout->addWidget(checkBoxViewResetCameraOnScene, 2, 0);
    checkBoxViewShowBoundaries = FormCheck(viewGroupBox, "checkBoxViewShowBoundaries");
    gridLayout->addWidget(checkBoxViewShowBoundaries, 2, 1);
    verticalLayout_2->addWidget(viewGroupBox);

    // Not a fixed-height group, unlike the boxes above it, so this one absorbs the height left
    // over in the tab.
    groupBox_3 = FormNamed(new QGroupBox(tabGeneral), "groupBox_3");
    horizontalLayout_4 = FormNamed(new QHBoxLayout(groupBox_3), "horizontalLayout_4");
    comboBoxLanguageSelection = FormNamed(new QComboBox(groupBox_3), "comboBoxLanguageSelection");
    comboBoxLanguageSelection->setFixedSize(230, 22);
    // The languages' own names, never translated.
    comboBoxLanguageSelection->addItem(QStringLiteral("English"));
    // The escapes keep the source plain ASCII and fromUtf8 turns them into text. The items carry
    // no user data, so an entry is known by its index or text: English is 0 and this one is 1.
    // Inserting a language before them would shift those indices.
    comboBoxLanguageSelection->addItem(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e (Japanese)"));
    horizontalLayout_4->addWidget(comboBoxLanguageSelection);
    label_2 = FormNamed(new QLabel(groupBox_3), "label_2");
    label_2->setFixedSize(420, 16);
    label_2->setAlignment(Qt::AlignCenter);
    horizontalLayout_4->addWidget(label_2);
    verticalLayout_2->addWidget(groupBox_3);
    // The tab has no caption yet; retranslateUi finds it again through indexOf and sets the text.
    tabWidget->addTab(tabGeneral, QString());
}

// The flip option stands above the two boxes because it applies to import and export alike. Like
// the other pages, this one gets its parent from addTab at the end.
void Ui_fcSettingsDialog::MakeFileTab()
{
    tabFile = FormNamed(new QWidget(), "tabFile");
    verticalLayout_15 = FormNamed(new QVBoxLayout(tabFile), "verticalLayout_15");
    verticalLayout_15->setSpacing(10);
    checkBoxFlipYZ = FormCheck(tabFile, "checkBoxFlipYZ");
    verticalLayout_15->addWidget(checkBoxFlipYZ);
    groupBox_4 = FormNamed(new QGroupBox(tabFile), "groupBox_4");
    horizontalLayout_3 = FormNamed(new QHBoxLayout(groupBox_4), "horizontalLayout_3");
    verticalLayout_5 = FormNamed(new QVBoxLayout(), "verticalLayout_5");
    // Despite their names these two are radio buttons: exactly one export scope applies, and
    // exportButtonGroup makes them exclusive.
    checkBoxExportSelection = FormRadio(groupBox_4, verticalLayout_5, "checkBoxExportSelection");
    checkBoxExportScene = FormRadio(groupBox_4, verticalLayout_5, "checkBoxExportScene");
    horizontalLayout_3->addLayout(verticalLayout_5);
    groupBox_10 = FormNamed(new QGroupBox(groupBox_4), "groupBox_10");
    verticalLayout_16 = FormNamed(new QVBoxLayout(groupBox_10), "verticalLayout_16");
    checkBoxOBJFaceGroupWrite = FormCheck(groupBox_10, "checkBoxOBJFaceGroupWrite");
    verticalLayout_16->addWidget(checkBoxOBJFaceGroupWrite);
    horizontalLayout_3->addWidget(groupBox_10);
    verticalLayout_15->addWidget(groupBox_4);
    groupBox_6 = FormNamed(new QGroupBox(tabFile), "groupBox_6");
    horizontalLayout_5 = FormNamed(new QHBoxLayout(groupBox_6), "horizontalLayout_5");
    groupBox_11 = FormNamed(new QGroupBox(groupBox_6), "groupBox_11");
    // Maximum stops the OBJ box from growing past its size hint, so extra width goes to the STL
    // box beside it.
    groupBox_11->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    verticalLayout_4 = FormNamed(new QVBoxLayout(groupBox_11), "verticalLayout_4");
    checkBoxOBJFaceGroupRead = FormCheck(groupBox_11, "checkBoxOBJFaceGroupRead");
    verticalLayout_4->addWidget(checkBoxOBJFaceGroupRead);
    checkBoxOBJLoadTextures = FormCheck(groupBox_11, "checkBoxOBJLoadTextures");
    verticalLayout_4->addWidget(checkBoxOBJLoadTextures);
    label = FormNamed(new QLabel(groupBox_11), "label");
    label->setFont(FormPointFont(8));
    verticalLayout_4->addWidget(label);
    horizontalLayout_5->addWidget(groupBox_11);
    groupBox_9 = FormNamed(new QGroupBox(groupBox_6), "groupBox_9");
    verticalLayout_14 = FormNamed(new QVBoxLayout(groupBox_9), "verticalLayout_14");
    horizontalLayoutSTLMergeTech = FormNamed(new QHBoxLayout(), "horizontalLayoutSTLMergeTech");
    label_7 = FormNamed(new QLabel(groupBox_9), "label_7");
    label_7->setMaximumWidth(120);
    horizontalLayoutSTLMergeTech->addWidget(label_7);
    // Gets no entries during setupUi. The Fixed policy sizes the box by its hint, and the maximum
    // caps it at 150 pixels however long an entry is.
    comboBoxSTLMergeTechnique = FormNamed(new QComboBox(groupBox_9), "comboBoxSTLMergeTechnique");
    comboBoxSTLMergeTechnique->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    comboBoxSTLMergeTechnique->setMaximumWidth(150);
    horizontalLayoutSTLMergeTech->addWidget(comboBoxSTLMergeTechnique);
    verticalLayout_14->addLayout(horizontalLayoutSTLMergeTech);
    horizontalLayout_5->addWidget(groupBox_9);
    verticalLayout_15->addWidget(groupBox_6);
    tabWidget->addTab(tabFile, QString());
}

// The first box is a grid of two independent choices: column 0 says what an import does with the
// scene, column 1 whether models are scaled.
void Ui_fcSettingsDialog::MakeDialogsTab()
{
    tabDialogs = FormNamed(new QWidget(), "tabDialogs");
    verticalLayout_3 = FormNamed(new QVBoxLayout(tabDialogs), "verticalLayout_3");
    groupBox_5 = FormFixedHeightGroup(tabDialogs, "groupBox_5");
    gridLayout_3 = FormNamed(new QGridLayout(groupBox_5), "gridLayout_3");
    gridLayout_3->setVerticalSpacing(10);
    // All six radio buttons share one parent, and Qt makes sibling radio buttons exclusive by
    // default. Only importbuttonGroup and scaleButtonGroup, made later in MakeButtonRow, split
    // them into two sets of three; without them, choosing a scale option would clear the import
    // option.
    radioButtonImportAppend = FormRadio(groupBox_5, nullptr, "radioButtonImportAppend");
    gridLayout_3->addWidget(radioButtonImportAppend, 0, 0);
    radioButtonImportReplace = FormRadio(groupBox_5, nullptr, "radioButtonImportReplace");
    gridLayout_3->addWidget(radioButtonImportReplace, 1, 0);
    radioButtonImportAsk = FormRadio(groupBox_5, nullptr, "radioButtonImportAsk");
    gridLayout_3->addWidget(radioButtonImportAsk, 2, 0);
    radioButtonScaleAlways = FormRadio(groupBox_5, nullptr, "radioButtonScaleAlways");
    gridLayout_3->addWidget(radioButtonScaleAlways, 0, 1);
    radioButtonScaleDont = FormRadio(groupBox_5, nullptr, "radioButtonScaleDont");
    gridLayout_3->addWidget(radioButtonScaleDont, 1, 1);
    radioButtonScaleAsk = FormRadio(groupBox_5, nullptr, "radioButtonScaleAsk");
    gridLayout_3->addWidget(radioButtonScaleAsk, 2, 1);
    verticalLayout_3->addWidget(groupBox_5);
    groupBox_7 = FormFixedHeightGroup(tabDialogs, "groupBox_7");
    gridLayout_5 = FormNamed(new QGridLayout(groupBox_7), "gridLayout_5");
    gridLayout_5->setVerticalSpacing(20);
    label_3 = FormNamed(new QLabel(groupBox_7), "label_3");
    gridLayout_5->addWidget(label_3, 0, 0);
    checkBoxBackToFC = FormCheck(groupBox_7, "checkBoxBackToFC");
    gridLayout_5->addWidget(checkBoxBackToFC, 1, 0);
    verticalLayout_3->addWidget(groupBox_7);
    tabWidget->addTab(tabDialogs, QString());
}

// The left column holds the scrolling printer list and the line under it, the right one the
// details and buttons for the highlighted printer. Only the frame is built here; the list's rows
// and the details come from the dialog.
void Ui_fcSettingsDialog::MakePrintersTab()
{
    tabPrinters = FormNamed(new QWidget(), "tabPrinters");
    horizontalLayout_7 = FormNamed(new QHBoxLayout(tabPrinters), "horizontalLayout_7");
    widgetPrinters = FormNamed(new QWidget(tabPrinters), "widgetPrinters");
    verticalLayout_6 = FormNamed(new QVBoxLayout(widgetPrinters), "verticalLayout_6");
    {
        // Removes just the left margin, so the list lines up with the page's own margin.
        // setContentsMargins takes all four sides, hence the other three are read first and passed
        // back with the style's values.
        const QMargins margins = verticalLayout_6->contentsMargins();
        verticalLayout_6->setContentsMargins(0, margins.top(), margins.right(), margins.bottom());
    }
    labelPrinters = FormHeading(widgetPrinters, "labelPrinters");
    verticalLayout_6->addWidget(labelPrinters);
    printersScrollArea = FormNamed(new QScrollArea(widgetPrinters), "printersScrollArea");
    // Equal minimum and maximum widths pin the list at 400 pixels, while Expanding lets it take
    // the free height of the column.
    printersScrollArea->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    printersScrollArea->setMinimumSize(400, 0);
    printersScrollArea->setMaximumWidth(400);
    // Giving add-line and sub-line no size removes the arrow buttons at the ends of the scroll
    // bar. The handle never shrinks below 100 pixels, so it stays easy to grab in a long list.
    printersScrollArea->setStyleSheet(QStringLiteral(
        "QScrollArea { border : none; background-color : #f7f2ef; color:#6b6864; }\n"
        "QScrollBar:vertical  {background: transparent; width: 8px; }\n"
        "QScrollBar::add-line:vertical { width: 0px;  height: 0px; background-color: transparent; background: none;}\n"
        "QScrollBar::sub-line:vertical { width: 0px;  height: 0px; background-color: transparent; background: none;}\n"
        "QScrollBar::handle:vertical {background: #afa19d; border-radius: 4px; min-height: 100px; }"));
    // The scroll area resizes its contents to the viewport, so the 400 by 30 geometry below is
    // just a starting size. setWidget takes ownership, which is why the contents widget is made
    // without a parent; it gets no layout here.
    printersScrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = FormNamed(new QWidget(), "scrollAreaWidgetContents");
    scrollAreaWidgetContents->setGeometry(0, 0, 400, 30);
    printersScrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout_6->addWidget(printersScrollArea);
    selectedPrinterLabel = FormNamed(new QLabel(widgetPrinters), "selectedPrinterLabel");
    selectedPrinterLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verticalLayout_6->addWidget(selectedPrinterLabel);
    horizontalLayout_7->addWidget(widgetPrinters);

    // A plain widget in spite of its name, so it draws no frame or title. Its grid has two
    // columns: headings, logo row and rule span both, the name and technology values sit in column
    // 0, and the buttons sit in column 1 of the last row.
    selectedPrinterGroupbox = FormNamed(new QWidget(tabPrinters), "selectedPrinterGroupbox");
    gridLayoutPrinterInfo = FormNamed(new QGridLayout(selectedPrinterGroupbox), "gridLayoutPrinterInfo");
    label_4 = FormHeading(selectedPrinterGroupbox, "label_4");
    label_4->setMinimumHeight(30);
    gridLayoutPrinterInfo->addWidget(label_4, 0, 0, 1, 2);
    horizontalLayout_2 = FormNamed(new QHBoxLayout(), "horizontalLayout_2");
    labelPrinterLogo = FormNamed(new QLabel(selectedPrinterGroupbox), "labelPrinterLogo");
    labelPrinterLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    labelPrinterLogo->setMinimumSize(44, 44);
    horizontalLayout_2->addWidget(labelPrinterLogo);
    labelCompany = FormNamed(new QLabel(selectedPrinterGroupbox), "labelCompany");
    labelCompany->setFont(FormPointFont(12));
    labelCompany->setMinimumHeight(30);
    horizontalLayout_2->addWidget(labelCompany);
    gridLayoutPrinterInfo->addLayout(horizontalLayout_2, 1, 0, 1, 2);
    line_2 = FormNamed(new QFrame(selectedPrinterGroupbox), "line_2");
    line_2->setFrameShape(QFrame::HLine);
    line_2->setFrameShadow(QFrame::Sunken);
    line_2->setMinimumSize(0, 1);
    // Minimum and maximum height are both 1 and the style removes the border, so the visible rule
    // is the background colour filling a one-pixel strip.
    line_2->setMaximumHeight(1);
    line_2->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    gridLayoutPrinterInfo->addWidget(line_2, 2, 0, 1, 2);
    labelPrinter = FormHeading(selectedPrinterGroupbox, "labelPrinter");
    labelPrinter->setMinimumSize(137, 30);
    gridLayoutPrinterInfo->addWidget(labelPrinter, 3, 0, 1, 2);
    // A QLabel, like lineEditTechnology below, so the user can't edit either value.
    printerNameLineEdit = FormNamed(new QLabel(selectedPrinterGroupbox), "printerNameLineEdit");
    printerNameLineEdit->setFixedHeight(22);
    gridLayoutPrinterInfo->addWidget(printerNameLineEdit, 4, 0, 1, 1);
    labelTech = FormHeading(selectedPrinterGroupbox, "labelTech");
    labelTech->setMinimumHeight(30);
    gridLayoutPrinterInfo->addWidget(labelTech, 5, 0, 1, 1);
    lineEditTechnology = FormNamed(new QLabel(selectedPrinterGroupbox), "lineEditTechnology");
    lineEditTechnology->setFixedHeight(22);
    gridLayoutPrinterInfo->addWidget(lineEditTechnology, 6, 0, 1, 1);
    verticalLayout_13 = FormNamed(new QVBoxLayout(), "verticalLayout_13");
    verticalLayout_13->setSpacing(10);
    // A spacer item is not a QObject, so it can't go through FormNamed; the layout owns it once
    // added. Its Fixed height keeps 20 pixels above the buttons.
    verticalSpacer = new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
    verticalLayout_13->addItem(verticalSpacer);
    pushButtonViewPrinterProps =
        FormPrinterButton(selectedPrinterGroupbox, verticalLayout_13, "pushButtonViewPrinterProps");
    pushButtonDeletePrinter = FormPrinterButton(selectedPrinterGroupbox, verticalLayout_13, "pushButtonDeletePrinter");
    pushButtonAddNewPrinter = FormPrinterButton(selectedPrinterGroupbox, verticalLayout_13, "pushButtonAddNewPrinter");
    gridLayoutPrinterInfo->addLayout(verticalLayout_13, 7, 1, 1, 1);
    horizontalLayout_7->addWidget(selectedPrinterGroupbox);
    tabWidget->addTab(tabPrinters, QString());
}

// Must run after the Make functions for the tabs, since the groups below take their radio buttons,
// and after tabWidget has been added to verticalLayout, or the row would end up above the tabs.
void Ui_fcSettingsDialog::MakeButtonRow(QDialog* pDialog)
{
    horizontalLayoutDlgButtons = FormNamed(new QHBoxLayout(), "horizontalLayoutDlgButtons");
    horizontalLayoutDlgButtons->setSpacing(10);
    pushButtonReset = FormNamed(new QPushButton(pDialog), "pushButtonReset");
    pushButtonReset->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pushButtonReset->setMinimumSize(115, 30);
    pushButtonReset->setMaximumWidth(100);
    horizontalLayoutDlgButtons->addWidget(pushButtonReset);
    pushButtonClose = FormNamed(new QPushButton(pDialog), "pushButtonClose");
    pushButtonClose->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pushButtonClose->setMinimumSize(75, 30);
    horizontalLayoutDlgButtons->addWidget(pushButtonClose);
    verticalLayout->addLayout(horizontalLayoutDlgButtons);

    navigationButtonGroup =
        FormButtonGroup(pDialog, "navigationButtonGroup", {radioButtonNavModeVelto, radioButtonNavModeFennic});
    meshColorButtonGroup =
        FormButtonGroup(pDialog, "meshColorButtonGroup",
                        {radioButtonMeshGroup, radioButtonMeshColorVertex, radioButtonMeshColorConstant});
    meshNormalbuttonGroup = FormButtonGroup(
        pDialog, "meshNormalbuttonGroup", {radioButtonVertexNormals, radioButtonFaceNormals, radioButtonGroupNormals});
    exportButtonGroup = FormButtonGroup(pDialog, "exportButtonGroup", {checkBoxExportSelection, checkBoxExportScene});
    importbuttonGroup = FormButtonGroup(pDialog, "importbuttonGroup",
                                        {radioButtonImportAppend, radioButtonImportReplace, radioButtonImportAsk});
    scaleButtonGroup = FormButtonGroup(pDialog, "scaleButtonGroup",
                                       {radioButtonScaleAlways, radioButtonScaleDont, radioButtonScaleAsk});
}

// The dialog comes in as a plain QDialog, so the slots are given as text and looked up at run
// time. The compiler doesn't check them: after renaming a slot or changing its parameters in
// fcSettingsDialog, change the text here too, or the connection fails with just a runtime warning
// and the control does nothing.
void Ui_fcSettingsDialog::ConnectToDialog(QDialog* pDialog)
{
    // close() is QWidget's own slot. It hides the dialog, so this button ends in the same
    // hideEvent as the window's close button.
    QObject::connect(pushButtonClose, SIGNAL(clicked()), pDialog, SLOT(close()));
    QObject::connect(pushButtonAddNewPrinter, SIGNAL(clicked()), pDialog, SLOT(onAddNewPrinter()));
    QObject::connect(pushButtonDeletePrinter, SIGNAL(clicked()), pDialog, SLOT(onDeleteSelectedPrinter()));
    QObject::connect(pushButtonViewPrinterProps, SIGNAL(clicked()), pDialog, SLOT(onShowPrinterProperties()));
    QObject::connect(pushButtonReset, SIGNAL(clicked()), pDialog, SLOT(OnResetToDefaults()));
    // buttonClicked comes from a click and not from setChecked, so loading the settings into the
    // radio buttons does not run these slots.
    const std::pair<QButtonGroup*, const char*> groupSlots[] = {
        {exportButtonGroup, SLOT(onExportGroupButtonClicked(QAbstractButton*))},
        {meshNormalbuttonGroup, SLOT(onMeshNormalGroupButtonClicked(QAbstractButton*))},
        {navigationButtonGroup, SLOT(onNavGroupButtonClicked(QAbstractButton*))},
        {meshColorButtonGroup, SLOT(onMeshColorGroupButtonClicked(QAbstractButton*))},
        {importbuttonGroup, SLOT(onImportGroupButtonClicked(QAbstractButton*))},
        {scaleButtonGroup, SLOT(onScaleGroupButtonClicked(QAbstractButton*))},
    };
    for (const auto& groupSlot : groupSlots) {
        QObject::connect(groupSlot.first, SIGNAL(buttonClicked(QAbstractButton*)), pDialog, groupSlot.second);
    }
    // toggled, in contrast, fires whenever the state changes, also through setChecked. Loading a
    // setting that differs from what a box shows therefore runs its slot, which is why the dialog
    // needs its flag for ignoring the load.
    const std::pair<QCheckBox*, const char*> checkSlots[] = {
        {checkBoxViewBasicRendering, SLOT(onBasicRenderingToggled(bool))},
        {checkBoxViewFreeRotate, SLOT(onFreeRotateToggled(bool))},
        {checkBoxViewResetCameraOnScene, SLOT(onResetCameraToggled(bool))},
        {checkBoxViewShowBrowser, SLOT(onShowObjectBrowserToggled(bool))},
        {checkBoxViewShowBoundaries, SLOT(onShowBoundaries(bool))},
        {checkBoxFlipYZ, SLOT(onFlipZYCheck(bool))},
        {checkBoxBackToFC, SLOT(onBackToFCCheck(bool))},
        {checkBoxOBJLoadTextures, SLOT(onReadTextures(bool))},
        {checkBoxOBJFaceGroupRead, SLOT(onOBJReadGroups(bool))},
        {checkBoxOBJFaceGroupWrite, SLOT(onOBJWriteGroups(bool))},
    };
    for (const auto& checkSlot : checkSlots) {
        QObject::connect(checkSlot.first, SIGNAL(toggled(bool)), pDialog, checkSlot.second);
    }
    // Connected after the tabs were added: the first addTab makes tab 0 current and emits
    // currentChanged(0), which would otherwise reach the dialog while it is still being built.
    QObject::connect(tabWidget, SIGNAL(currentChanged(int)), pDialog, SLOT(tabChanged(int)));
    QObject::connect(checkBoxMultiSample, SIGNAL(toggled(bool)), pDialog, SLOT(onEnableMultiSample(bool)));
}

// Meant to run once on a fresh dialog, as it creates a new set of widgets and installs the
// dialog's layout.
void Ui_fcSettingsDialog::setupUi(QDialog* pDialog)
{
    // A name the caller has already set is kept.
    if (pDialog->objectName().isEmpty()) {
        pDialog->setObjectName(QStringLiteral("fcSettingsDialog"));
    }
    // The dialog can't be resized, so the contents have to fit. On the Printers tab, for example,
    // the 400-pixel list leaves less than 350 of the 750 for the details once margins are taken
    // off; longer translations must fit there too.
    pDialog->setFixedSize(750, 545);
    pDialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    verticalLayout = FormNamed(new QVBoxLayout(pDialog), "verticalLayout");
    tabWidget = FormNamed(new QTabWidget(pDialog), "tabWidget");
    // Child widgets inherit this font, so group titles and labels without a font of their own also
    // get 10 points. The button row is outside tabWidget and keeps the dialog's font.
    tabWidget->setFont(FormPointFont(10));

    // The call order sets the tab indices: General 0, File 1, Dialogs 2, Printers 3. Callers of
    // tabChanged rely on them, such as the print panel passing 3, so a new tab belongs at the end
    // unless those numbers are changed as well.
    MakeGeneralTab();
    MakeFileTab();
    MakeDialogsTab();
    MakePrintersTab();
    verticalLayout->addWidget(tabWidget);
    // The row under the tabs and the button groups.
    MakeButtonRow(pDialog);

    retranslateUi(pDialog);

    ConnectToDialog(pDialog);

    // Tab 0 is already current, so this emits no currentChanged and tabChanged is not run by
    // setupUi.
    tabWidget->setCurrentIndex(0);
    // Connects slots named on_<object>_<signal>. None of the slots the dialog declares follows
    // that pattern, so their connections come from ConnectToDialog and not from here.
    QMetaObject::connectSlotsByName(pDialog);
}

// Sets texts only, so it can be called again after a translator change without touching
// connections or checked states. All widgets must exist by then.
void Ui_fcSettingsDialog::retranslateUi(QDialog* pDialog)
{
    // The context string has to match the one in the translation files. When no translation is
    // found, translate returns the English source text, so a missing entry shows up in English and
    // not as a blank.
    const auto tr = [](const char* pText) { return QCoreApplication::translate("fcSettingsDialog", pText); };
    pDialog->setWindowTitle(tr("Fennic"));
    groupBox->setTitle(tr("Navigation Mode"));
    // "(Default)" is merely part of the caption here and below; it doesn't check the button.
    radioButtonNavModeVelto->setText(tr("Velto Apps (Default)"));
    radioButtonNavModeFennic->setText(tr("Fennic"));
    groupBox_2->setTitle(tr("Mesh Color Mode"));
    radioButtonMeshGroup->setText(tr("Group Color (Default)"));
    radioButtonMeshColorVertex->setText(tr("Vertex Color"));
    radioButtonMeshColorConstant->setText(tr("Constant Color"));
    groupBox_8->setTitle(tr("Mesh Normal Mode"));
    radioButtonVertexNormals->setText(tr("Vertex Normals"));
    radioButtonFaceNormals->setText(tr("Face Normals"));
    radioButtonGroupNormals->setText(tr("Group Normals (Default)"));
    viewGroupBox->setTitle(tr("View"));
    checkBoxViewBasicRendering->setText(tr("Enable Basic Rendering"));
    checkBoxMultiSample->setText(tr("Enable Anti-Aliased Rendering"));
    checkBoxViewFreeRotate->setText(tr("Enable Free Rotate"));
    checkBoxViewShowBrowser->setText(tr("Show Object Browser"));
    checkBoxViewResetCameraOnScene->setText(tr("Reset Camera on Scene Change"));
    checkBoxViewShowBoundaries->setText(tr("Show Object Open Boundaries"));
    groupBox_3->setTitle(tr("Language"));
    label_2->setText(tr("( * To see language change effect, Restart required. )"));
    tabWidget->setTabText(tabWidget->indexOf(tabGeneral), tr("General"));

    checkBoxFlipYZ->setText(tr("Flip Z-Y axis on Import-Export"));
    groupBox_4->setTitle(tr("Export"));
    checkBoxExportSelection->setText(tr("Selection Only (Default)"));
    checkBoxExportScene->setText(tr("Export Whole Scene"));
    groupBox_10->setTitle(tr("OBJ"));
    checkBoxOBJFaceGroupWrite->setText(tr("Export FaceGroups and Groups"));
    groupBox_6->setTitle(tr("Import"));
    groupBox_11->setTitle(tr("OBJ"));
    checkBoxOBJFaceGroupRead->setText(tr("Import Groups as FaceGroups"));
    checkBoxOBJLoadTextures->setText(tr("Load materials and textures"));
    label->setText(tr("(use world shader to view the textures)"));
    groupBox_9->setTitle(tr("STL"));
    label_7->setText(tr("Merging technique"));
    tabWidget->setTabText(tabWidget->indexOf(tabFile), tr("File"));

    // The same source text in the same context shares one translation, so this "Import" and the
    // one on the File tab can't be worded differently without a disambiguation argument; the same
    // goes for the two "Always Ask (Default)" captions below.
    groupBox_5->setTitle(tr("Import"));
    radioButtonImportAppend->setText(tr("Always Append"));
    radioButtonImportReplace->setText(tr("Always Replace"));
    radioButtonImportAsk->setText(tr("Always Ask (Default)"));
    radioButtonScaleAlways->setText(tr("Always Scale Models"));
    radioButtonScaleDont->setText(tr("Don't Scale Models"));
    radioButtonScaleAsk->setText(tr("Always Ask (Default)"));
    groupBox_7->setTitle(tr("3D Print"));
    label_3->setText(tr("Back to Fennic Tools"));
    checkBoxBackToFC->setText(tr("Always Ask"));
    tabWidget->setTabText(tabWidget->indexOf(tabDialogs), tr("Dialogs"));

    labelPrinters->setText(tr("Printers"));
    // The 5 is fixed text, not a count. Calling retranslateUi on a filled dialog puts this line
    // and the "Company" caption back, so the printer details have to be refreshed afterwards.
    selectedPrinterLabel->setText(tr("You have 5 printers selected"));
    label_4->setText(tr("Details of Selected Printer"));
    labelCompany->setText(tr("Company"));
    labelPrinter->setText(tr("Name"));
    labelTech->setText(tr("Technology"));
    pushButtonViewPrinterProps->setText(tr("View Properties"));
    pushButtonDeletePrinter->setText(tr("Delete this Printer"));
    pushButtonAddNewPrinter->setText(tr("Add new Printer"));
    tabWidget->setTabText(tabWidget->indexOf(tabPrinters), tr("Printers"));

    pushButtonReset->setText(tr("Reset to Defaults"));
    pushButtonClose->setText(tr("Done"));
}
