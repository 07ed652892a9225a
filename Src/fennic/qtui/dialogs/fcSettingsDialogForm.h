#pragma once
// The preferences dialog's form: every widget, layout and button group of the
// dialog, built on the dialog by setupUi and named as the dialog's slots
// expect them (the slots tell a group's buttons apart by object name). The
// dialog adds the printer list, the STL box's items, some alignments and its
// style sheet itself.

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpacerItem;
class QTabWidget;
class QVBoxLayout;
class QWidget;
QT_END_NAMESPACE

class Ui_fcSettingsDialog
{
public:
    // Builds the tree on the dialog, sets the texts, connects the buttons,
    // check boxes and tab widget to the dialog's slots and selects tab 0.
    void setupUi(QDialog* pDialog);
    // Every text in the context "fcSettingsDialog"; the title "Fennic".
    void retranslateUi(QDialog* pDialog);

private:
    // The steps of setupUi: the four tabs, the buttons under them with the
    // button groups, and the connections to the dialog's slots.
    void MakeGeneralTab();
    void MakeFileTab();
    void MakeDialogsTab();
    void MakePrintersTab();
    void MakeButtonRow(QDialog* pDialog);
    void ConnectToDialog(QDialog* pDialog);

public:
    QVBoxLayout* verticalLayout = nullptr;
    QTabWidget* tabWidget = nullptr;

    QWidget* tabGeneral = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QVBoxLayout* verticalLayout_10 = nullptr;
    QVBoxLayout* verticalLayout_8 = nullptr;
    QRadioButton* radioButtonNavModeVelto = nullptr;
    QRadioButton* radioButtonNavModeFennic = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QVBoxLayout* verticalLayout_11 = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    QRadioButton* radioButtonMeshGroup = nullptr;
    QRadioButton* radioButtonMeshColorVertex = nullptr;
    QRadioButton* radioButtonMeshColorConstant = nullptr;
    QGroupBox* groupBox_8 = nullptr;
    QVBoxLayout* verticalLayout_12 = nullptr;
    QVBoxLayout* verticalLayout_9 = nullptr;
    QRadioButton* radioButtonVertexNormals = nullptr;
    QRadioButton* radioButtonFaceNormals = nullptr;
    QRadioButton* radioButtonGroupNormals = nullptr;
    QGroupBox* viewGroupBox = nullptr;
    QGridLayout* gridLayout = nullptr;
    QCheckBox* checkBoxViewBasicRendering = nullptr;
    QCheckBox* checkBoxMultiSample = nullptr;
    QCheckBox* checkBoxViewFreeRotate = nullptr;
    QCheckBox* checkBoxViewShowBrowser = nullptr;
    QCheckBox* checkBoxViewResetCameraOnScene = nullptr;
    QCheckBox* checkBoxViewShowBoundaries = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QComboBox* comboBoxLanguageSelection = nullptr;
    QLabel* label_2 = nullptr;

    QWidget* tabFile = nullptr;
    QVBoxLayout* verticalLayout_15 = nullptr;
    QCheckBox* checkBoxFlipYZ = nullptr;
    QGroupBox* groupBox_4 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QRadioButton* checkBoxExportSelection = nullptr;
    QRadioButton* checkBoxExportScene = nullptr;
    QGroupBox* groupBox_10 = nullptr;
    QVBoxLayout* verticalLayout_16 = nullptr;
    QCheckBox* checkBoxOBJFaceGroupWrite = nullptr;
    QGroupBox* groupBox_6 = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QGroupBox* groupBox_11 = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QCheckBox* checkBoxOBJFaceGroupRead = nullptr;
    QCheckBox* checkBoxOBJLoadTextures = nullptr;
    QLabel* label = nullptr;
    QGroupBox* groupBox_9 = nullptr;
    QVBoxLayout* verticalLayout_14 = nullptr;
    QHBoxLayout* horizontalLayoutSTLMergeTech = nullptr;
    QLabel* label_7 = nullptr;
    QComboBox* comboBoxSTLMergeTechnique = nullptr;

    QWidget* tabDialogs = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QGroupBox* groupBox_5 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QRadioButton* radioButtonImportAppend = nullptr;
    QRadioButton* radioButtonImportReplace = nullptr;
    QRadioButton* radioButtonImportAsk = nullptr;
    QRadioButton* radioButtonScaleAlways = nullptr;
    QRadioButton* radioButtonScaleDont = nullptr;
    QRadioButton* radioButtonScaleAsk = nullptr;
    QGroupBox* groupBox_7 = nullptr;
    QGridLayout* gridLayout_5 = nullptr;
    QLabel* label_3 = nullptr;
    QCheckBox* checkBoxBackToFC = nullptr;

    QWidget* tabPrinters = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QWidget* widgetPrinters = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QLabel* labelPrinters = nullptr;
    QScrollArea* printersScrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QLabel* selectedPrinterLabel = nullptr;
    QWidget* selectedPrinterGroupbox = nullptr;
    QGridLayout* gridLayoutPrinterInfo = nullptr;
    QLabel* label_4 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* labelPrinterLogo = nullptr;
    QLabel* labelCompany = nullptr;
    QFrame* line_2 = nullptr;
    QLabel* labelPrinter = nullptr;
    QLabel* printerNameLineEdit = nullptr;
    QLabel* labelTech = nullptr;
    QLabel* lineEditTechnology = nullptr;
    QVBoxLayout* verticalLayout_13 = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QPushButton* pushButtonViewPrinterProps = nullptr;
    QPushButton* pushButtonDeletePrinter = nullptr;
    QPushButton* pushButtonAddNewPrinter = nullptr;

    QHBoxLayout* horizontalLayoutDlgButtons = nullptr;
    QPushButton* pushButtonReset = nullptr;
    QPushButton* pushButtonClose = nullptr;

    QButtonGroup* navigationButtonGroup = nullptr;
    QButtonGroup* meshColorButtonGroup = nullptr;
    QButtonGroup* meshNormalbuttonGroup = nullptr;
    QButtonGroup* exportButtonGroup = nullptr;
    QButtonGroup* importbuttonGroup = nullptr;
    QButtonGroup* scaleButtonGroup = nullptr;
};
