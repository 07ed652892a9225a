// The preferences dialog over the shown main window: opened by Ctrl + keypad
// Enter and from the File menu on the General tab, application-modal, and on
// the Printers tab as the print panel opens it; its form; every control
// writing its key the moment it changes and nothing written by a load; the
// restart message; Reset to Defaults; and the Printers tab over a printer
// database of the fake flat API: sorted rows, the highlight, the selected
// count, check changes, deletion and the hand-over to the printer properties
// dialog; a full disk under the settings and under a user printer's folder.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "FakeBwx.h"
#include "FullDisk.h"
#include "PrintWindowTest.h"
#include "prx/model/PrinterParameters.h"
#include "prx/model/PrintersData.h"
#include "prx/model/PrintersListFile.h"
#include "qtui/dialogs/PrinterPropertiesOpener.h"
#include "qtui/dialogs/fcPrinterConfigDialog.h"
#include "qtui/dialogs/fcPrinterConfigDialog2.h"
#include "qtui/dialogs/fcSettingsDialog.h"
#include "qtui/dialogs/fcSettingsDialogForm.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/QPrinterNameWidget.h"
#include "sg/Renderer.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"

namespace {

using fc::QPrinterNameWidget;

// Keeps what the printer properties dialog was asked to show.
class RecordingOpener : public fc::IPrinterPropertiesOpener
{
public:
    // SetPrinterPropertiesOpener returns the opener it replaces, so the constructor swaps this
    // object in and the destructor puts the earlier one back. Two of these in one scope would have
    // to be destroyed in reverse order of creation, which local variables do by themselves.
    RecordingOpener() : m_pPrevious(fcSettingsDialog::SetPrinterPropertiesOpener(this)) {}
    ~RecordingOpener() override { fcSettingsDialog::SetPrinterPropertiesOpener(m_pPrevious); }
    // A copy would put the previous opener back when it is destroyed, while the original still
    // counts on being installed, so copying is ruled out.
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;
    // The request is recorded as text instead of opening a window. "add" and "view Zeta" in one
    // list let a test compare the kind, the argument and the order of the calls at once.
    void AddNewPrinter() override { vCalls.push_back("add"); }
    void ShowMoreInformation(const QString& sName) override { vCalls.push_back("view " + sName.toStdString()); }

    // Grows over the opener's life and is not cleared between two openings of the dialog, so a
    // later check has to expect the earlier entries too.
    std::vector<std::string> vCalls;

private:
    // Not owned. Null when no opener was installed before, as in the hand-over test, which passes
    // nullptr before it makes its RecordingOpener.
    fc::IPrinterPropertiesOpener* m_pPrevious;
};

// RecordingModalBoxes keeps a box as its heading and its text joined by " / ", and the tests
// compare the whole string, so a change to either part shows up.
const char* const kRestartMessage = "Restart Required / You must restart fennic for this change to take effect";

// The settings dialog, the properties dialog, the printer database and the fake back end are
// reached through static accessors and can carry state from one step to the next. The helpers
// therefore look them up at each call instead of keeping pointers, and the printer tests set up
// their own printers before they show the main window.
class PreferencesWindowTest : public fc::test::PrintWindowTest
{
protected:
    // The base class finishes first and the printer database goes last, so the base class's steps
    // still find it in place. After that nothing of this test's check marks or user printers is
    // left for the next one.
    void TearDown() override
    {
        fc::test::PrintWindowTest::TearDown();
        ForgetPrinters();
    }

    // The database discarded with its list file (the printers' check marks)
    // and the user printers' folders.
    static void ForgetPrinters()
    {
        // The instance goes before its files. If only the files were removed, a living instance
        // would still hold the old printers in memory, and the next Instance() call would hand
        // them out again.
        PrintersData::DiscardInstance();
        // The paths for writing and for reading the list are asked for separately and both
        // removed. QFile::remove on a path without a file just returns false, so it doesn't matter
        // whether the test ever stored a list.
        QFile::remove(PrintersListFile::GetPath());
        QFile::remove(PrintersListFile::GetReadPath());
        QDir(xgm::AbstractUI::GetPrintersPath(false)).removeRecursively();
    }

    fcSettingsDialog* Dialog() { return fcSettingsDialog::GetInstance(Window()); }
    // Gives the dialog's own widgets by member, without a search by name. The tests use it for
    // single controls and for the button groups, and Control() where the name comes from a table.
    const Ui_fcSettingsDialog& Form() { return Dialog()->GetForm(); }

    // Finds a child by its object name at any depth. The default type QAbstractButton covers check
    // boxes, radio buttons and push buttons alike; a combo box needs Control<QComboBox>. A missing
    // name is recorded as a failure and gives null, because ASSERT cannot be used in a function
    // that returns a value, so callers that loop over names assert the pointer themselves.
    template <class T = QAbstractButton>
    T* Control(const char* pName)
    {
        T* pControl = Dialog()->findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(pControl, nullptr) << pName;
        return pControl;
    }

    // Opens the dialog on the tab as its openers do, and waits until the
    // user could press its buttons.
    void Open(int nTab)
    {
        // The tab is chosen before the dialog is shown, so its first appearance already has the
        // right page.
        Dialog()->tabChanged(nTab);
        Dialog()->show();
        // ASSERT in a void helper leaves only the helper. When the dialog never becomes ready, the
        // failure is recorded, Settle() is skipped and the calling test goes on.
        ASSERT_TRUE(ShownToTheUser(Dialog()));
        Settle();
    }

    // Waits until the window is on the screen and, when it is modal, holds
    // the keyboard focus, as it does before a user can press anything in
    // it. A press before that runs ahead of the window system: while the
    // modal dialog is shown, Qt passes the focus the main window gets on to
    // it, to be asked for once the dialog is mapped; hidden before that, the
    // dialog asks too late (XCB's BadMatch on SetInputFocus), and the main
    // window, which holds the focus all along, is told of no change and
    // never becomes the active window again.
    static bool ShownToTheUser(QWidget* pWindow)
    {
        // Both waits are limited to 5000 ms, so a display that never maps or activates the window
        // ends in a false result and not in a hang.
        if (!QTest::qWaitForWindowExposed(pWindow, 5000)) {
            return false;
        }
        // A window that isn't modal is ready once it is exposed; the wait for activation applies
        // to modal ones, whose focus the presses depend on.
        return !pWindow->isModal() || QTest::qWaitForWindowActive(pWindow, 5000);
    }

    // Lets rows just put into the list show.
    static void Settle() { QCoreApplication::processEvents(); }

    // The raw bytes show a rewrite that a comparison of single keys could miss, such as a key
    // added by a load. A file that can't be opened gives an empty array and no failure; the
    // full-disk test asserts a size above 500 before it relies on the bytes.
    QByteArray SettingsBytes() const
    {
        QFile file(m_sSettingsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The value comes back as text whatever its type, so a flag compares as "true" or "false" and
    // a mode as "1". The key is written as group and name, for instance Options/MeshColorMode, and
    // a key that isn't stored gives an empty string.
    QString Stored(const char* pKey) const
    {
        return QSettings(m_sSettingsFile, QSettings::IniFormat).value(QString::fromLatin1(pKey)).toString();
    }

    // Without a renderer the answer is false, the same as for boundaries switched off. The tests
    // that use it therefore first wait until the scene has a renderer.
    bool ShowsBoundaries()
    {
        fc::Renderer* pRenderer = Window()->GetGraphicsViewScene()->GetRenderer();
        return pRenderer != nullptr && pRenderer->GetShowBoundaryEdges();
    }

    // The names of the buttons of a group that are checked.
    static std::vector<std::string> Checked(const QButtonGroup* pGroup)
    {
        // The names come in the order in which the group lists its buttons. An empty result is a
        // real answer: a stored value that fits no choice leaves the whole group unchecked.
        std::vector<std::string> vNames;
        for (const QAbstractButton* pButton : pGroup->buttons()) {
            if (pButton->isChecked()) {
                vNames.push_back(pButton->objectName().toStdString());
            }
        }
        return vNames;
    }

    // The printers of the fake flat API, the database made afresh from them.
    static void UsePrinters(const std::vector<std::string>& vNames)
    {
        // The database is thrown away last, so the next PrintersData::Instance() reads the
        // printers just given to the fake. The list then also holds MakerBot Replicator 2, which
        // no caller passes: four names give five rows in the sorting test.
        fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
        fake.Reset();
        for (const std::string& sName : vNames) {
            fake.AddPrinter(sName, 200, 200, 200);
        }
        ForgetPrinters();
    }

    // A printer the user made (editable), added to the database.
    static QString AddUserPrinter(const QString& sName)
    {
        // The size is left at the default of PrinterParameters, which later checks read as a width
        // of 100 mm. The result is the new printer's id, empty on failure, and callers assert that
        // it isn't empty. The id passed in is the same at every call, and each test using this
        // helper adds one printer with it.
        PrinterParameters params;
        params.m_sName = sName;
        params.m_bEditable = true;
        return PrintersData::Instance()->AddPrinter(params, QStringLiteral("{6f1c2a4e-0000-4000-8000-00000000002a}"),
                                                    false, false);
    }

    // The order is that of the rows on the tab. Set against DatabaseNames(), it tells whether the
    // tab was filled sorted or in the database's own order.
    std::vector<std::string> RowNames()
    {
        std::vector<std::string> vNames;
        for (const QPrinterNameWidget* pRow : Dialog()->GetPrinterWidgets()) {
            vNames.push_back(pRow->GetName().toStdString());
        }
        return vNames;
    }

    // Walks the database in its own order, which changes as printers are checked and unchecked: a
    // changed printer moves to the end.
    static std::vector<std::string> DatabaseNames()
    {
        std::vector<std::string> vNames;
        for (const auto& entry : PrintersData::Instance()->GetPrinters()) {
            vNames.push_back(entry.second.m_sName.toStdString());
        }
        return vNames;
    }

    // Look the row up again after anything that rebuilds the list, since a rebuild makes new
    // widgets and an earlier pointer no longer belongs to the tab. An unknown name is recorded as
    // a failure and gives null.
    QPrinterNameWidget* Row(const char* pName)
    {
        for (QPrinterNameWidget* pRow : Dialog()->GetPrinterWidgets()) {
            if (pRow->GetName() == QLatin1String(pName)) {
                return pRow;
            }
        }
        ADD_FAILURE() << "no row " << pName;
        return nullptr;
    }

    // Joins the names of all highlighted rows, so a second highlight can't go unnoticed: it would
    // give "alpha, beta" where the test expects "alpha". No highlight gives an empty string.
    std::string HighlightedRow()
    {
        std::string sNames;
        for (const QPrinterNameWidget* pRow : Dialog()->GetPrinterWidgets()) {
            if (pRow->IsSelected()) {
                sNames += (sNames.empty() ? "" : ", ") + pRow->GetName().toStdString();
            }
        }
        return sNames;
    }

    // Unlike the settings dialog, this one is fetched without a parent window.
    static fcPrinterConfigDialog2* Properties() { return fcPrinterConfigDialog2::GetInstance(); }

    // The counterpart of Control() for the properties dialog, with QPushButton as the default
    // type. Spin boxes, combo boxes, labels and line edits have to be named as the template
    // argument.
    template <class T = QPushButton>
    static T* PropertiesControl(const char* pName)
    {
        T* pControl = Properties()->findChild<T*>(QString::fromLatin1(pName));
        EXPECT_NE(pControl, nullptr) << pName;
        return pControl;
    }

    // The properties dialog's shown buttons of Add, Apply, Cancel and Close.
    static std::string ShownButtons()
    {
        std::string sShown;
        for (const char* pName : {"pushButtonAdd", "pushButtonApply", "pushButtonCancel", "pushButtonClose"}) {
            // isHidden() asks about the button itself, while isVisible() would also be false
            // whenever the dialog is not on the screen. The texts are joined in the fixed order of
            // the list, so a printer with unsaved changes gives "Apply Cancel".
            if (!PropertiesControl(pName)->isHidden()) {
                sShown += (sShown.empty() ? "" : " ") + PropertiesControl(pName)->text().toStdString();
            }
        }
        return sShown;
    }

    // The names are the keys of the dialog's table from material to check box, so they come in
    // that container's key order. The check boxes themselves are reached through the same table.
    static std::vector<std::string> ListedMaterials()
    {
        std::vector<std::string> vNames;
        for (const QString& sName : Properties()->GetMaterialChecks().keys()) {
            vNames.push_back(sName.toStdString());
        }
        return vNames;
    }

    // Switches to another tab and back, as the user does, which rebuilds the rows.
    void ReloadPrintersTab()
    {
        // QTabWidget reports a change only when the index really changes. Setting 3 while the
        // Printers tab is current would rebuild nothing, hence the step over tab 0.
        Form().tabWidget->setCurrentIndex(0);
        Form().tabWidget->setCurrentIndex(3);
        Settle();
    }
};

TEST_F(PreferencesWindowTest, OpensOnTheGeneralTabFromTheKeyAndTheFileMenuBlockingTheMainWindow)
{
    REQUIRE_DISPLAY();
    ShowForEditing(false);
    fcSettingsDialog* pDialog = Dialog();
    QSignalSpy closed(pDialog, &fcSettingsDialog::dialogClosed);
    // Leaves the dialog on the Dialogs tab beforehand, so that index 0 after the key press shows
    // that opening it chose the General tab.
    pDialog->tabChanged(2);

    // Qt::Key_Enter is the Enter key of the keypad, as opposed to Key_Return, and a real press
    // there carries KeypadModifier besides Control. Both are sent so that the event matches what
    // the shortcut sees from a keyboard.
    QTest::keyClick(Window(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_TRUE(ShownToTheUser(pDialog));
    EXPECT_EQ(Form().tabWidget->currentIndex(), 0);
    EXPECT_EQ(pDialog->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), pDialog) << "the main window takes no input";
    Form().pushButtonClose->click();
    EXPECT_FALSE(pDialog->isVisible());
    // One signal for each time the dialog goes away, whichever way it does: the Done button here,
    // then close() and hide() below bring the count to 2 and 3.
    EXPECT_EQ(closed.count(), 1);

    // Again a tab other than General first, so the menu entry has to choose the tab itself.
    pDialog->tabChanged(1);
    QAction* pPreferences = MenuItem(QStringLiteral("File"), QStringLiteral("Preferences"));
    ASSERT_NE(pPreferences, nullptr);
    EXPECT_TRUE(pPreferences->isEnabled());
    pPreferences->trigger();
    ASSERT_TRUE(ShownToTheUser(pDialog));
    EXPECT_EQ(Form().tabWidget->currentIndex(), 0);
    EXPECT_TRUE(Form().pushButtonReset->isVisible());
    pDialog->close();
    EXPECT_EQ(closed.count(), 2);

    // As the print panel opens it.
    Open(3);
    EXPECT_EQ(Form().tabWidget->currentIndex(), 3);
    EXPECT_EQ(Form().tabWidget->currentWidget(), Form().tabPrinters);
    // Reset to Defaults belongs to the settings tabs; on the Printers tab it is out of sight,
    // while the General tab above shows it.
    EXPECT_FALSE(Form().pushButtonReset->isVisible());
    pDialog->hide();
    EXPECT_EQ(closed.count(), 3);
    // Hidden again: nothing more.
    pDialog->hide();
    EXPECT_EQ(closed.count(), 3);
}

TEST_F(PreferencesWindowTest, TheFormHoldsTheFourTabsAndSixExclusiveGroups)
{
    REQUIRE_DISPLAY();
    fcSettingsDialog* pDialog = Dialog();
    EXPECT_EQ(pDialog->objectName(), QStringLiteral("fcSettingsDialog"));
    EXPECT_EQ(pDialog->windowTitle(), QStringLiteral("Fennic"));
    // Minimum and maximum are equal, so the user can't resize the dialog.
    EXPECT_EQ(pDialog->minimumSize(), QSize(750, 545));
    EXPECT_EQ(pDialog->maximumSize(), QSize(750, 545));
    const QTabWidget* pTabs = Form().tabWidget;
    ASSERT_EQ(pTabs->count(), 4);
    const char* const vTabs[] = {"General", "File", "Dialogs", "Printers"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pTabs->tabText(i), QLatin1String(vTabs[i]));
    }

    // Each group with its buttons in the order the group lists them, which the comparison below
    // also checks. The two export entries carry checkBox names but have to be radio buttons, as
    // the cast in the loop demands for every button of every group.
    const std::vector<std::pair<const char*, std::vector<std::string>>> vGroups = {
        {"navigationButtonGroup", {"radioButtonNavModeVelto", "radioButtonNavModeFennic"}},
        {"meshColorButtonGroup",
         {"radioButtonMeshGroup", "radioButtonMeshColorVertex", "radioButtonMeshColorConstant"}},
        {"meshNormalbuttonGroup", {"radioButtonVertexNormals", "radioButtonFaceNormals", "radioButtonGroupNormals"}},
        {"exportButtonGroup", {"checkBoxExportSelection", "checkBoxExportScene"}},
        {"importbuttonGroup", {"radioButtonImportAppend", "radioButtonImportReplace", "radioButtonImportAsk"}},
        {"scaleButtonGroup", {"radioButtonScaleAlways", "radioButtonScaleDont", "radioButtonScaleAsk"}},
    };
    // The number of groups is compared as well, so a seventh group would fail here although the
    // loop looks up only the six it knows.
    EXPECT_EQ(pDialog->findChildren<QButtonGroup*>().size(), int(vGroups.size()));
    for (const auto& group : vGroups) {
        const auto* pGroup = pDialog->findChild<QButtonGroup*>(QString::fromLatin1(group.first));
        ASSERT_NE(pGroup, nullptr) << group.first;
        EXPECT_TRUE(pGroup->exclusive()) << group.first;
        std::vector<std::string> vNames;
        for (const QAbstractButton* pButton : pGroup->buttons()) {
            EXPECT_NE(qobject_cast<const QRadioButton*>(pButton), nullptr) << pButton->objectName().toStdString();
            vNames.push_back(pButton->objectName().toStdString());
        }
        EXPECT_EQ(vNames, group.second) << group.first;
    }

    // What the user reads beside each choice.
    const std::pair<const char*, const char*> vTexts[] = {
        {"radioButtonNavModeVelto", "Velto Apps (Default)"},
        {"radioButtonNavModeFennic", "Fennic"},
        {"radioButtonMeshGroup", "Group Color (Default)"},
        {"radioButtonMeshColorVertex", "Vertex Color"},
        {"radioButtonMeshColorConstant", "Constant Color"},
        {"radioButtonVertexNormals", "Vertex Normals"},
        {"radioButtonFaceNormals", "Face Normals"},
        {"radioButtonGroupNormals", "Group Normals (Default)"},
        {"checkBoxViewBasicRendering", "Enable Basic Rendering"},
        {"checkBoxMultiSample", "Enable Anti-Aliased Rendering"},
        {"checkBoxViewFreeRotate", "Enable Free Rotate"},
        {"checkBoxViewShowBrowser", "Show Object Browser"},
        {"checkBoxViewResetCameraOnScene", "Reset Camera on Scene Change"},
        {"checkBoxViewShowBoundaries", "Show Object Open Boundaries"},
        {"checkBoxFlipYZ", "Flip Z-Y axis on Import-Export"},
        {"checkBoxExportSelection", "Selection Only (Default)"},
        {"checkBoxExportScene", "Export Whole Scene"},
        {"checkBoxOBJFaceGroupWrite", "Export FaceGroups and Groups"},
        {"checkBoxOBJFaceGroupRead", "Import Groups as FaceGroups"},
        {"checkBoxOBJLoadTextures", "Load materials and textures"},
        {"radioButtonImportAppend", "Always Append"},
        {"radioButtonImportReplace", "Always Replace"},
        {"radioButtonImportAsk", "Always Ask (Default)"},
        {"radioButtonScaleAlways", "Always Scale Models"},
        {"radioButtonScaleDont", "Don't Scale Models"},
        {"radioButtonScaleAsk", "Always Ask (Default)"},
        {"checkBoxBackToFC", "Always Ask"},
        {"pushButtonViewPrinterProps", "View Properties"},
        {"pushButtonDeletePrinter", "Delete this Printer"},
        {"pushButtonAddNewPrinter", "Add new Printer"},
        {"pushButtonReset", "Reset to Defaults"},
        {"pushButtonClose", "Done"},
    };
    for (const auto& text : vTexts) {
        const QAbstractButton* pButton = Control(text.first);
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->text(), QString::fromUtf8(text.second)) << text.first;
    }

    // The entry's position matters as much as its text: the other tests choose the language by
    // index, 0 for English and 1 for Japanese.
    const QComboBox* pLanguages = Form().comboBoxLanguageSelection;
    ASSERT_EQ(pLanguages->count(), 2);
    EXPECT_EQ(pLanguages->itemText(0), QStringLiteral("English"));
    EXPECT_EQ(pLanguages->itemText(1), QString::fromUtf8("日本語 (Japanese)"));
    const QComboBox* pMerge = Form().comboBoxSTLMergeTechnique;
    // The positions are relied on elsewhere: 1 is Merge Vertices, 2 Region Growing and 3 No
    // Welding. That leaves 0 for Adaptive, which is where an unknown stored name and the reset
    // both end.
    ASSERT_EQ(pMerge->count(), 4);
    EXPECT_EQ(pMerge->itemText(3), QStringLiteral("No Welding"));
    // Labels, despite their names.
    EXPECT_NE(qobject_cast<QLabel*>(Form().printerNameLineEdit), nullptr);
    EXPECT_NE(pDialog->findChild<QWidget*>(QStringLiteral("printerListWidget")), nullptr);
}

TEST_F(PreferencesWindowTest, ShowingWritesNothingAndEachControlWritesItsKeyAtOnce)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    // Stands in for the modal message boxes while it lives. A click that raises one returns at
    // once, with the box noted in vShown, where a real box would wait for a user.
    fc::test::RecordingModalBoxes boxes;
    // Fetches the dialog before the bytes are read, so anything written while it is first made
    // does not count as written by showing it.
    Dialog();
    const QByteArray before = SettingsBytes();
    Open(0);
    // Visits every tab and ends on the first, so the loading done on a tab change is covered along
    // with that of the first showing.
    for (int nTab : {1, 2, 3, 0}) {
        Form().tabWidget->setCurrentIndex(nTab);
    }
    EXPECT_EQ(SettingsBytes(), before) << "loading the controls wrote the settings";

    struct ControlCase
    {
        int nTab;
        const char* pControl;
        int nComboIndex;  // -1: a click on the button
        const char* pKey;
        const char* pValue;
    };
    // The order of the rows matters, because each case starts from the state the earlier ones
    // left. A click on a radio button that is already checked, or the index a box already has,
    // changes nothing, so the default choice comes after another one. checkBoxFlipYZ shows the
    // toggling: it starts checked, the first click stores 0 and the second stores 1 again.
    const ControlCase vCases[] = {
        {0, "radioButtonNavModeFennic", -1, "Options/DefaultNavigationMode", "0"},
        {0, "radioButtonNavModeVelto", -1, "Options/DefaultNavigationMode", "1"},
        {0, "radioButtonMeshColorVertex", -1, "Options/MeshColorMode", "0"},
        {0, "radioButtonMeshColorConstant", -1, "Options/MeshColorMode", "2"},
        {0, "radioButtonMeshGroup", -1, "Options/MeshColorMode", "1"},
        {0, "radioButtonVertexNormals", -1, "Options/MeshNormalModeV2", "0"},
        {0, "radioButtonGroupNormals", -1, "Options/MeshNormalModeV2", "2"},
        {0, "radioButtonFaceNormals", -1, "Options/MeshNormalModeV2", "1"},
        {0, "checkBoxViewFreeRotate", -1, "Options/EnableFreeRotate", "true"},
        {0, "checkBoxViewBasicRendering", -1, "Options/EnableBasicRenderingV2", "true"},
        {0, "comboBoxLanguageSelection", 1, "UserPreferredLocale/Locale", "ja_JP"},
        {0, "comboBoxLanguageSelection", 0, "UserPreferredLocale/Locale", "en_US"},
        {1, "checkBoxFlipYZ", -1, "Options/DefaultUpDirection", "0"},
        {1, "checkBoxFlipYZ", -1, "Options/DefaultUpDirection", "1"},
        {1, "checkBoxExportScene", -1, "Options/ExportSelectionOnly", "false"},
        {1, "checkBoxExportSelection", -1, "Options/ExportSelectionOnly", "true"},
        {1, "checkBoxOBJFaceGroupWrite", -1, "Options/WriteFaceGroupsAsOBJGroups", "false"},
        {1, "checkBoxOBJFaceGroupRead", -1, "Options/ReadOBJGroupsAsFaceGroups", "false"},
        {1, "checkBoxOBJLoadTextures", -1, "Options/AlwaysImportTextures", "false"},
        {1, "comboBoxSTLMergeTechnique", 2, "Options/STLMergeTechnique", "Region Growing"},
        {1, "comboBoxSTLMergeTechnique", 3, "Options/STLMergeTechnique", "No Welding"},
        {2, "radioButtonImportAppend", -1, "DialogSettings/Import", "Append"},
        {2, "radioButtonImportReplace", -1, "DialogSettings/Import", "Replace"},
        {2, "radioButtonImportAsk", -1, "DialogSettings/Import", "Ask"},
        {2, "radioButtonScaleAlways", -1, "DialogSettings/ScaleUpImport", "Yes"},
        {2, "radioButtonScaleDont", -1, "DialogSettings/ScaleUpImport", "No"},
        {2, "radioButtonScaleAsk", -1, "DialogSettings/ScaleUpImport", "Ask"},
        {2, "checkBoxBackToFC", -1, "DialogSettings/BackToFC", "Yes"},
        {2, "checkBoxBackToFC", -1, "DialogSettings/BackToFC", "Ask"},
    };
    for (const ControlCase& c : vCases) {
        // The control has to be on the current tab to count as visible, which is asserted before
        // the click.
        Form().tabWidget->setCurrentIndex(c.nTab);
        if (c.nComboIndex >= 0) {
            auto* pBox = Control<QComboBox>(c.pControl);
            ASSERT_NE(pBox, nullptr);
            // Setting the index from code sends currentIndexChanged just as a choice by the user
            // does, provided the index differs from the current one.
            pBox->setCurrentIndex(c.nComboIndex);
        } else {
            QAbstractButton* pButton = Control(c.pControl);
            ASSERT_NE(pButton, nullptr);
            ASSERT_TRUE(pButton->isVisible()) << c.pControl;
            pButton->click();
        }
        // Read straight after the change, with the dialog still open: the key has to be there
        // without Done being pressed.
        EXPECT_EQ(Stored(c.pKey), QLatin1String(c.pValue)) << c.pControl;
    }
    // The comparison covers the whole list, so it also shows that none of the other controls in
    // the table raised a box.
    EXPECT_EQ(boxes.vShown, std::vector<std::string>{kRestartMessage}) << "basic rendering asks for a restart";

    // The values without a key: the reset-camera flag, the object browser and
    // the open boundaries of the view.
    Form().tabWidget->setCurrentIndex(0);
    // The flag starts set, so a single click clears it. It is read from Config in memory, there
    // being no key to look up.
    Form().checkBoxViewResetCameraOnScene->click();
    EXPECT_FALSE(Config::GetInstance()->GetResetCameraOnNewScene());
    // Whether the browser is shown at the start is not fixed here, so the test compares against
    // the state it finds and expects its opposite after the click.
    const bool bBrowser = Window()->ObjectBrowserVisible();
    EXPECT_EQ(Form().checkBoxViewShowBrowser->isChecked(), bBrowser);
    Form().checkBoxViewShowBrowser->click();
    EXPECT_EQ(Window()->ObjectBrowserVisible(), !bBrowser);
    // The renderer may come into being only after the window is shown. Until then
    // ShowsBoundaries() would answer false for want of a renderer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->GetGraphicsViewScene()->GetRenderer() != nullptr; }, 10000));
    // Leaving the General tab and coming back loads it again, so the check box takes up the state
    // of the renderer, which may not have existed at the first load.
    Form().tabWidget->setCurrentIndex(1);
    Form().tabWidget->setCurrentIndex(0);
    const bool bBoundaries = ShowsBoundaries();
    EXPECT_EQ(Form().checkBoxViewShowBoundaries->isChecked(), bBoundaries);
    Form().checkBoxViewShowBoundaries->click();
    EXPECT_EQ(ShowsBoundaries(), !bBoundaries);
    Dialog()->hide();
}

// A preference changed while the settings folder's disk is full (none free,
// or only the page the settings' lock file takes): the file keeps its
// earlier bytes, all of them.
TEST_F(PreferencesWindowTest, APreferenceChangedOnAFullDiskLeavesTheSettingsFileWhole)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    fc::test::RecordingModalBoxes boxes;
    // Read before the small disk is mounted over the settings folder, because the folder then
    // shows the disk's content. The bytes are written back onto that disk below.
    const QByteArray settings = SettingsBytes();
    ASSERT_GT(settings.size(), 500);
    testsupport::FullDisk disk(QFileInfo(m_sSettingsFile).absolutePath().toStdString());
    // Mounting may not be possible where the test runs. It is then skipped with the reason given,
    // rather than failed.
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    {
        // The inner block closes the file, and so flushes it, before the dialog is opened and the
        // disk filled.
        QFile file(m_sSettingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(settings), settings.size());
    }
    Open(0);
    for (const int nFree : {0, 4}) {
        SCOPED_TRACE(std::to_string(nFree) + " kB free");
        // Frees what the last round filled, so both rounds begin with room on the disk and then
        // fill it to their own limit: first 0 kB free, then 4.
        disk.Empty();
        const QByteArray before = SettingsBytes();
        ASSERT_TRUE(disk.Fill(nFree));
        Control("checkBoxViewFreeRotate")->click();
        Control("radioButtonMeshColorConstant")->click();
        // Two changes are tried, a check box and a radio button. Neither may alter, shorten or
        // empty the stored file.
        EXPECT_EQ(SettingsBytes(), before);
        // Hidden files are counted too, so a lock file or a half-written temporary file left
        // behind would make the number 3 or more.
        EXPECT_EQ(QDir(QFileInfo(m_sSettingsFile).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2)
            << "the file and the filler";
        // Moves the mesh colour off the constant choice again. Otherwise that button would already
        // be checked in the second round and its click would change nothing.
        Control("radioButtonMeshColorVertex")->click();
    }
    Dialog()->hide();
}

TEST_F(PreferencesWindowTest, StoredAnswersShowAsThePartSaysWithoutBeingWritten)
{
    REQUIRE_DISPLAY();
    Config* pConfig = Config::GetInstance();
    // The first five fields are the stored texts and the rest is what the controls have to show
    // for them. An empty list means that no button of the group is checked.
    struct StoredCase
    {
        const char* pImport;
        const char* pScale;
        const char* pBackToTools;
        const char* pMerge;
        const char* pLocale;
        std::vector<std::string> vImportChecked;
        std::vector<std::string> vScaleChecked;
        bool bBackToToolsChecked;
        int nMerge;
        int nLanguage;
    };
    // The language box starts on English; the Japanese case comes last, as
    // a later case's change of index would write the locale.
    const StoredCase vCases[] = {
        {"Sometimes", "Maybe", "Yes", "Fancy", "fr_FR", {}, {}, false, 0, 0},
        {"append", "ask", "ask", "", "zh_CN", {}, {}, false, 0, 0},
        {"Replace",
         "Yes",
         "No",
         "No Welding",
         "",
         {"radioButtonImportReplace"},
         {"radioButtonScaleAlways"},
         false,
         3,
         0},
        {"Append",
         "No",
         "Ask",
         "Merge Vertices",
         "ja_JP",
         {"radioButtonImportAppend"},
         {"radioButtonScaleDont"},
         true,
         1,
         1},
    };
    Dialog();
    for (const StoredCase& c : vCases) {
        // The dialogs are told apart by number: 1 is the import question, 2 the way back and 3 the
        // scaling, so the scale answer goes to 3 although it is the second field.
        pConfig->SetDialogActiveOption(1, QLatin1String(c.pImport));
        pConfig->SetDialogActiveOption(3, QLatin1String(c.pScale));
        pConfig->SetDialogActiveOption(2, QLatin1String(c.pBackToTools));
        pConfig->SetSTLMergeTechnique(QLatin1String(c.pMerge));
        pConfig->SetLocale(QLatin1String(c.pLocale));
        // The values are stored first and the bytes read after that, so a difference found later
        // can only come from opening the dialog.
        pConfig->StoreConfig();
        const QByteArray before = SettingsBytes();
        // Opened on the Dialogs tab, yet the merge box of tab 1 and the language box of tab 0 are
        // checked as well: the load has to fill them without their tabs being visited.
        Open(2);
        EXPECT_EQ(Checked(Form().importbuttonGroup), c.vImportChecked) << c.pImport;
        EXPECT_EQ(Checked(Form().scaleButtonGroup), c.vScaleChecked) << c.pScale;
        EXPECT_EQ(Form().checkBoxBackToFC->isChecked(), c.bBackToToolsChecked) << c.pBackToTools;
        EXPECT_EQ(Form().comboBoxSTLMergeTechnique->currentIndex(), c.nMerge) << c.pMerge;
        EXPECT_EQ(Form().comboBoxLanguageSelection->currentIndex(), c.nLanguage) << c.pLocale;
        EXPECT_EQ(SettingsBytes(), before) << c.pImport << " " << c.pMerge << " " << c.pLocale;
        // Hidden at the end of each case, so that the next Open() shows the dialog anew with the
        // next stored values.
        Dialog()->hide();
    }
}

TEST_F(PreferencesWindowTest, MultisamplingAsksForARestartAtEachChangeAndResetGivesTheDefaults)
{
    REQUIRE_DISPLAY();
    ShowAndActivate();
    fc::test::RecordingModalBoxes boxes;
    Open(0);
    // The box starts clear, so the two clicks store true and then false. Both are changes, and
    // both have to bring the restart message, which makes two equal entries.
    Form().checkBoxMultiSample->click();
    EXPECT_EQ(Stored("Options/EnableMultiSample"), QStringLiteral("true"));
    Form().checkBoxMultiSample->click();
    EXPECT_EQ(Stored("Options/EnableMultiSample"), QStringLiteral("false"));
    EXPECT_EQ(boxes.vShown, std::vector<std::string>(2, kRestartMessage));
    // Calls the slot directly with the value already stored. No click could do this, since a click
    // changes the value; the count has to stay at 2.
    Dialog()->onEnableMultiSample(false);
    EXPECT_EQ(boxes.vShown.size(), 2u) << "the stored value again asks nothing";

    // Away from every default, then back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->GetGraphicsViewScene()->GetRenderer() != nullptr; }, 10000));
    // Brings the view to the opposite of what the reset gives, browser shown and boundaries off,
    // so that the checks after the reset can't pass by chance.
    if (!Window()->ObjectBrowserVisible()) {
        Window()->OnToggleObjectBrowser();
    }
    if (ShowsBoundaries()) {
        Window()->OnToggleBoundaryInfo();
    }
    // The browser and the boundaries may have been toggled behind the dialog's back; a tab change
    // loads the General tab again, so its check boxes agree with the view.
    Form().tabWidget->setCurrentIndex(1);
    Form().tabWidget->setCurrentIndex(0);
    // A click toggles a check box, so each one here leaves its default: free rotate goes on, while
    // reset camera goes off.
    for (const char* pName : {"radioButtonMeshColorVertex", "radioButtonVertexNormals", "radioButtonNavModeFennic",
                              "checkBoxViewFreeRotate", "checkBoxViewResetCameraOnScene"}) {
        Control(pName)->click();
    }
    Form().tabWidget->setCurrentIndex(1);
    for (const char* pName : {"checkBoxFlipYZ", "checkBoxExportScene", "checkBoxOBJFaceGroupWrite",
                              "checkBoxOBJFaceGroupRead", "checkBoxOBJLoadTextures"}) {
        Control(pName)->click();
    }
    Form().comboBoxSTLMergeTechnique->setCurrentIndex(2);
    Form().tabWidget->setCurrentIndex(2);
    for (const char* pName : {"radioButtonImportAppend", "radioButtonScaleDont", "checkBoxBackToFC"}) {
        Control(pName)->click();
    }
    // The choice has to reach the view at once and not just the settings: mode 0 now, and mode 1
    // again after the reset.
    EXPECT_EQ(Window()->GetGraphicsViewScene()->GetNavigationMode(), 0);
    // Emptied so that the check after the reset sees only boxes raised by the reset itself.
    boxes.vShown.clear();

    Form().pushButtonReset->click();
    const Ui_fcSettingsDialog& ui = Form();
    EXPECT_EQ(Checked(ui.meshColorButtonGroup), std::vector<std::string>{"radioButtonMeshGroup"});
    EXPECT_EQ(Checked(ui.meshNormalbuttonGroup), std::vector<std::string>{"radioButtonFaceNormals"});
    EXPECT_EQ(Checked(ui.navigationButtonGroup), std::vector<std::string>{"radioButtonNavModeVelto"});
    EXPECT_EQ(Checked(ui.exportButtonGroup), std::vector<std::string>{"checkBoxExportSelection"});
    EXPECT_EQ(Checked(ui.importbuttonGroup), std::vector<std::string>{"radioButtonImportAsk"});
    EXPECT_EQ(Checked(ui.scaleButtonGroup), std::vector<std::string>{"radioButtonScaleAsk"});
    // The boxes whose default is on, listed apart from those below, whose default is off. Between
    // them and the groups above, the checks cover the controls that were changed.
    for (const QCheckBox* pBox :
         {ui.checkBoxOBJFaceGroupWrite, ui.checkBoxOBJFaceGroupRead, ui.checkBoxOBJLoadTextures, ui.checkBoxFlipYZ,
          ui.checkBoxViewResetCameraOnScene, ui.checkBoxBackToFC, ui.checkBoxViewShowBoundaries}) {
        EXPECT_TRUE(pBox->isChecked()) << pBox->objectName().toStdString();
    }
    for (const QCheckBox* pBox : {ui.checkBoxViewBasicRendering, ui.checkBoxViewFreeRotate, ui.checkBoxMultiSample,
                                  ui.checkBoxViewShowBrowser}) {
        EXPECT_FALSE(pBox->isChecked()) << pBox->objectName().toStdString();
    }
    EXPECT_EQ(ui.comboBoxSTLMergeTechnique->currentText(), QStringLiteral("Adaptive"));
    EXPECT_FALSE(Window()->ObjectBrowserVisible());
    EXPECT_TRUE(ShowsBoundaries());
    EXPECT_EQ(Window()->GetGraphicsViewScene()->GetNavigationMode(), 1);
    EXPECT_TRUE(boxes.vShown.empty()) << "the reset asks for no restart";
    Dialog()->hide();
}

TEST_F(PreferencesWindowTest, ThePrintersTabListsSortedRowsAndCountsTheCheckedOnes)
{
    REQUIRE_DISPLAY();
    UsePrinters({"beta", "Zeta", "alpha", "Objet30 Pro"});
    ShowAndActivate();
    Open(3);
    // By character codes; the database lists the same order at first.
    const std::vector<std::string> vSorted = {"MakerBot Replicator 2", "Objet30 Pro", "Zeta", "alpha", "beta"};
    EXPECT_EQ(RowNames(), vSorted);
    // With nothing chosen yet, the highlight falls on the database's first printer, which at this
    // point is also the first row.
    EXPECT_EQ(HighlightedRow(), "MakerBot Replicator 2");
    EXPECT_EQ(Form().printerNameLineEdit->text(), QStringLiteral("MakerBot Replicator 2"));
    EXPECT_EQ(Form().labelCompany->text(), QStringLiteral("MakerBot"));
    EXPECT_EQ(Form().labelPrinterLogo->size(), QSize(40, 40));
    EXPECT_EQ(Form().selectedPrinterLabel->text(), QStringLiteral("You have 5 printer(s) selected"));
    EXPECT_FALSE(Form().pushButtonDeletePrinter->isVisible()) << "a printer of the back end cannot go";

    // A check change moves the printer to the database's end: the next
    // rebuild highlights the new first one, a Stratasys printer.
    Row("MakerBot Replicator 2")->GetCheckBox()->click();
    EXPECT_EQ(Form().selectedPrinterLabel->text(), QStringLiteral("You have 4 printer(s) selected"));
    EXPECT_EQ(DatabaseNames().back(), "MakerBot Replicator 2");
    EXPECT_FALSE(PrintersData::Instance()->IsPrinterEnabled(QStringLiteral("MakerBot Replicator 2")));
    ReloadPrintersTab();
    // The rows are sorted afresh and look the same as before, but the highlight follows the
    // database, where Objet30 Pro is now first. Rows and database differ in order from here on.
    EXPECT_EQ(RowNames(), vSorted);
    EXPECT_EQ(HighlightedRow(), "Objet30 Pro");
    EXPECT_FALSE(Row("MakerBot Replicator 2")->GetCheckBox()->isChecked());
    EXPECT_EQ(Form().labelCompany->text(), QString()) << "the Stratasys logo stands for the company";
    EXPECT_EQ(Form().labelPrinterLogo->size(), QSize(160, 40));

    // A press on another row highlights it alone.
    QTest::mouseClick(Row("alpha"), Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    EXPECT_EQ(HighlightedRow(), "alpha");
    EXPECT_EQ(Form().printerNameLineEdit->text(), QStringLiteral("alpha"));
    EXPECT_EQ(Form().labelCompany->text(), QStringLiteral("Custom"));

    // MakerBot Replicator 2 is already unchecked, so these four bring the count from 4 to 0, which
    // has its own text and a red style. Checking Zeta again has to take the style away too.
    for (const char* pName : {"Objet30 Pro", "Zeta", "alpha", "beta"}) {
        Row(pName)->GetCheckBox()->click();
    }
    EXPECT_EQ(Form().selectedPrinterLabel->text(), QStringLiteral("You don't have any printer selected"));
    EXPECT_EQ(Form().selectedPrinterLabel->styleSheet(), QStringLiteral("QLabel { color: red }"));
    Row("Zeta")->GetCheckBox()->click();
    EXPECT_EQ(Form().selectedPrinterLabel->text(), QStringLiteral("You have 1 printer(s) selected"));
    EXPECT_EQ(Form().selectedPrinterLabel->styleSheet(), QString());
    Dialog()->hide();

    // The choices outlive the run.
    PrintersData::DiscardInstance();
    EXPECT_TRUE(PrintersData::Instance()->IsPrinterEnabled(QStringLiteral("Zeta")));
    EXPECT_FALSE(PrintersData::Instance()->IsPrinterEnabled(QStringLiteral("beta")));

    // No printer at all.
    fc::test::FakeBwx::Get().bListFails = true;
    PrintersData::DiscardInstance();
    Open(3);
    EXPECT_TRUE(RowNames().empty());
    EXPECT_EQ(Form().selectedPrinterLabel->text(), QStringLiteral("You don't have any printer selected"));
    EXPECT_FALSE(Form().pushButtonDeletePrinter->isVisible());
    Dialog()->hide();
}

TEST_F(PreferencesWindowTest, DeletingAUserPrinterAsksAndRefusesTheOnlyCheckedOne)
{
    REQUIRE_DISPLAY();
    UsePrinters({"Zeta"});
    ShowAndActivate();
    const QString sId = AddUserPrinter(QStringLiteral("My Printer"));
    ASSERT_FALSE(sId.isEmpty());
    fc::test::RecordingModalBoxes boxes;
    Open(3);
    // Unchecks the two back-end printers, so that My Printer is the one printer still checked.
    for (const char* pName : {"MakerBot Replicator 2", "Zeta"}) {
        Row(pName)->GetCheckBox()->click();
    }
    QTest::mouseClick(Row("My Printer"), Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    ASSERT_TRUE(Form().pushButtonDeletePrinter->isVisible());
    // Kept for its address: after the refusal the same widget has to be in place, since a rebuild
    // would have made a new one.
    const QPrinterNameWidget* pBefore = Row("My Printer");
    Form().pushButtonDeletePrinter->click();
    EXPECT_EQ(boxes.vShown,
              std::vector<std::string>{"Printer Delete Failed / Cannot delete the only available printer."});
    EXPECT_EQ(Row("My Printer"), pBefore) << "a refusal rebuilds nothing";

    // Two checked: asked; "No" rebuilds in the database's order.
    Row("Zeta")->GetCheckBox()->click();
    boxes.vShown.clear();
    // The answers are button numbers, used up by the boxes that ask: 1 is No and 0 is Yes.
    boxes.vAnswers = {1};
    Form().pushButtonDeletePrinter->click();
    EXPECT_EQ(boxes.vShown, std::vector<std::string>{
                                "Delete Printer My Printer / Are you sure you want to delete printer My Printer?"});
    // After a question the rows follow the database and are not sorted by name as on opening, so
    // My Printer comes first and takes the highlight.
    EXPECT_EQ(RowNames(), DatabaseNames());
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"My Printer", "MakerBot Replicator 2", "Zeta"}));
    EXPECT_EQ(HighlightedRow(), "My Printer");
    // FindPrinter gives parameters with an empty name for an unknown id, so a name that isn't
    // empty shows the printer is still there. The same test, reversed, shows the deletion below.
    EXPECT_FALSE(PrintersData::Instance()->FindPrinter(sId).m_sName.isEmpty());

    // The back end refuses: told, and the printer stays.
    fc::test::FakeBwx::Get().bRefuseChanges = true;
    boxes.vShown.clear();
    boxes.vAnswers = {0};
    Form().pushButtonDeletePrinter->click();
    // Two boxes: the question, answered with Yes, and then the report that the back end refused.
    ASSERT_EQ(boxes.vShown.size(), 2u);
    EXPECT_EQ(boxes.vShown[1],
              "Printer Delete Failed / Could not detele printer at this time, please try again later.");
    EXPECT_EQ(RowNames().size(), 3u);

    fc::test::FakeBwx::Get().bRefuseChanges = false;
    boxes.vAnswers = {0};
    Form().pushButtonDeletePrinter->click();
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"MakerBot Replicator 2", "Zeta"}));
    // With the printer gone, the highlight moves to the first one left. That one is from the back
    // end, so the delete button disappears as well.
    EXPECT_TRUE(PrintersData::Instance()->FindPrinter(sId).m_sName.isEmpty());
    EXPECT_EQ(HighlightedRow(), "MakerBot Replicator 2");
    EXPECT_FALSE(Form().pushButtonDeletePrinter->isVisible());
    Dialog()->hide();
}

TEST_F(PreferencesWindowTest, AddAndViewHandOverToThePrinterPropertiesDialog)
{
    REQUIRE_DISPLAY();
    UsePrinters({"Zeta"});
    ShowAndActivate();
    // Passing nullptr takes the opener away and returns the one that was installed, so one call
    // both checks the main window's choice and sets up the case without an opener.
    EXPECT_EQ(fcSettingsDialog::SetPrinterPropertiesOpener(nullptr), fcPrinterConfigDialog2::GetOpener())
        << "the main window installs the printer properties dialog";
    Open(3);
    EXPECT_FALSE(Form().pushButtonAddNewPrinter->isEnabled()) << "no printer properties dialog to open";
    EXPECT_FALSE(Form().pushButtonViewPrinterProps->isEnabled());
    // Hidden and opened again below, so that the two buttons are judged afresh with the new opener
    // in place.
    Dialog()->hide();

    RecordingOpener opener;
    // Made after the hide above, so the count starts at zero and covers the hand-overs alone.
    QSignalSpy closed(Dialog(), &fcSettingsDialog::dialogClosed);
    Open(3);
    ASSERT_TRUE(Form().pushButtonAddNewPrinter->isEnabled());
    Form().pushButtonAddNewPrinter->click();
    // The settings dialog has to go away before the other one can be used, as it is
    // application-modal. It reports its closing once, like any other way of leaving it.
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(opener.vCalls, std::vector<std::string>{"add"});

    // The properties dialog brings it back on this tab.
    Open(3);
    QTest::mouseClick(Row("Zeta"), Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    Form().pushButtonViewPrinterProps->click();
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_EQ(closed.count(), 2);
    // The name of the highlighted row is handed on, here Zeta, which the mouse press has just
    // chosen in place of the first printer.
    EXPECT_EQ(opener.vCalls, (std::vector<std::string>{"add", "view Zeta"}));
    // The main window takes input again. Whether it also gets the keyboard
    // focus back is the window manager's doing, and the test's display runs
    // none: there the focus falls back to the root window, or to the main
    // window, as the X server's timing has it.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PreferencesWindowTest, AddOnThePrintersTabMakesAPrinterWithItsFileAndSettingsLeadsBack)
{
    REQUIRE_DISPLAY();
    UsePrinters({"Zeta"});
    ShowForEditing(false);
    std::vector<std::string> vCommands;
    // The lambda holds a reference to vCommands. The connection is declared after the vector and
    // so destroyed before it, which means no late command can reach a vector that is gone.
    const xgm::ScopedSignalConnection connection =
        kelGA::CommandSignal().Connect([&](const std::string& s) { vCommands.push_back(s); });
    QAction* pPreferences = MenuItem(QStringLiteral("File"), QStringLiteral("Preferences"));
    ASSERT_NE(pPreferences, nullptr);
    pPreferences->trigger();
    ASSERT_TRUE(ShownToTheUser(Dialog()));
    // Goes the user's way, from the menu entry on the General tab to the Printers tab, in place of
    // the direct Open(3).
    Form().tabWidget->setCurrentIndex(3);
    Settle();
    ASSERT_TRUE(Form().pushButtonAddNewPrinter->isEnabled());
    Form().pushButtonAddNewPrinter->click();
    ASSERT_TRUE(ShownToTheUser(Properties()));
    EXPECT_FALSE(Dialog()->isVisible());
    // The main window's own opener is at work here, so the real properties dialog appears, in add
    // mode, with Add and Cancel as its buttons.
    EXPECT_TRUE(Properties()->IsAddMode());
    EXPECT_EQ(ShownButtons(), "Add Cancel");
    EXPECT_EQ(ListedMaterials(), (std::vector<std::string>{"ABS White", "PLA White"}));
    for (const char* pName : {"depthSpinner", "widthSpinner", "heightSpinner"}) {
        EXPECT_DOUBLE_EQ(PropertiesControl<QDoubleSpinBox>(pName)->value(), 100.0) << pName;
    }

    // The spy has to exist before Add is pressed, as it records only signals sent after it was
    // made.
    QSignalSpy added(PrintersData::Instance(), &PrintersData::NewPrinterAdded);
    // Typed key by key into the field, as a user would, where the test of refused names sets the
    // text in one go.
    QTest::keyClicks(PropertiesControl<QLineEdit>("lineEditPrinterName"), QStringLiteral("Lab"));
    PropertiesControl("pushButtonAdd")->click();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("Lab"));
    // Other commands may be recorded during the same steps, so the list is searched for this one
    // and not compared as a whole.
    EXPECT_NE(std::find(vCommands.begin(), vCommands.end(), "Fennic.PRX.AddNewPrinter"), vCommands.end());
    // The id is chosen during the adding, so it is looked up by name. An empty id would mean the
    // database doesn't know the printer.
    const QString sId = PrintersData::Instance()->GetPrinterIDForName(QStringLiteral("Lab"));
    ASSERT_FALSE(sId.isEmpty());
    const PrinterParameters stored = PrintersData::Instance()->FindPrinter(sId);
    EXPECT_TRUE(stored.m_bEditable);
    EXPECT_DOUBLE_EQ(stored.m_dWidth, 100.0);
    EXPECT_DOUBLE_EQ(stored.m_dHeight, 100.0);
    // The new printer exists on the disk too, as printer.xml in its own folder, not just in
    // memory.
    EXPECT_TRUE(QFile::exists(PrintersData::Instance()->GetUserPrinterFolder(sId) + QStringLiteral("/printer.xml")));
    // Shown as a printer now.
    EXPECT_FALSE(Properties()->IsAddMode());
    EXPECT_EQ(PropertiesControl<QComboBox>("comboBoxPrinterName")->currentText(), QStringLiteral("Lab"));
    EXPECT_EQ(ShownButtons(), "Close");

    QSignalSpy closed(Properties(), &fcPrinterConfigDialog2::OnClosed);
    // The Settings button is the way back: this dialog hides, reports its closing once, and the
    // settings dialog returns on the Printers tab, where the new row has to be present.
    PropertiesControl("pushButtonSettings")->click();
    EXPECT_FALSE(Properties()->isVisible());
    EXPECT_EQ(closed.count(), 1);
    ASSERT_TRUE(ShownToTheUser(Dialog()));
    EXPECT_EQ(Form().tabWidget->currentIndex(), 3);
    Settle();
    EXPECT_NE(Row("Lab"), nullptr);
    Dialog()->hide();
}

TEST_F(PreferencesWindowTest, ThePropertiesDialogRefusesNamesTakenEmptyOrUnfitForAFolder)
{
    REQUIRE_DISPLAY();
    UsePrinters({"Zeta"});
    ShowAndActivate();
    const std::string sTaken = "Printer Data Invalid / Printer with this name already exists.";
    const std::string sMissing =
        "Printer Data Invalid / Please enter all the required and correct information for the printer to add.";
    // "zETA" clashes with Zeta because upper and lower case don't count when names are compared.
    // The other names can't serve as a single folder name: empty, the current or the parent
    // folder, or with a slash in them.
    const struct
    {
        const char* pName;
        std::string sMessage;
    } cases[] = {{"zETA", sTaken}, {"", sMissing}, {"..", sMissing}, {".", sMissing}, {"a/b", sMissing},
                 {"../x", sMissing}};
    // Taken before the attempts and compared at the end, order included, so a refused name must
    // not add a printer nor move one.
    const std::vector<std::string> vBefore = DatabaseNames();
    fc::test::RecordingModalBoxes boxes;
    for (const auto& c : cases) {
        boxes.vShown.clear();
        // Each round starts add mode anew, so a name refused earlier has no bearing on the next
        // one.
        Properties()->addNewPrinter();
        PropertiesControl<QLineEdit>("lineEditPrinterName")->setText(QString::fromUtf8(c.pName));
        PropertiesControl("pushButtonAdd")->click();
        EXPECT_EQ(boxes.vShown, std::vector<std::string>{c.sMessage}) << c.pName;
        // After a refusal the user stays in add mode with the typed text still in the field, and
        // can correct it.
        EXPECT_TRUE(Properties()->IsAddMode()) << c.pName;
        EXPECT_EQ(PropertiesControl<QLineEdit>("lineEditPrinterName")->text(), QString::fromUtf8(c.pName));
    }
    EXPECT_EQ(DatabaseNames(), vBefore);
    // The title bar's close hides it and says so.
    QSignalSpy closed(Properties(), &fcPrinterConfigDialog2::OnClosed);
    Properties()->close();
    EXPECT_FALSE(Properties()->isVisible());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PreferencesWindowTest, ThePropertiesDialogShowsChangeButtonsOnlyForChangesThatCanBeStored)
{
    REQUIRE_DISPLAY();
    fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
    // Clears the fake and discards the database. Zeta has to be added after this, because the
    // reset would remove it; the database is made from the fake later, when it is next asked for.
    UsePrinters({});
    fake.AddPrinter("Zeta", 200, 150, 100, 0, {"M0", "M1"});
    ShowAndActivate();
    const QString sUserId = AddUserPrinter(QStringLiteral("My Printer"));
    ASSERT_FALSE(sUserId.isEmpty());

    // A built-in printer, found by its lower-case name: sizes fixed, units shown converted.
    Properties()->showMoreInformation(QStringLiteral("zeta"));
    ASSERT_TRUE(ShownToTheUser(Properties()));
    EXPECT_EQ(PropertiesControl<QComboBox>("comboBoxPrinterName")->currentText(), QStringLiteral("Zeta"));
    // The same spin box is used to the end of the test: the dialog changes its value and its state
    // as other printers are shown, and does not replace it.
    auto* pWidth = PropertiesControl<QDoubleSpinBox>("widthSpinner");
    EXPECT_FALSE(pWidth->isEnabled());
    EXPECT_FALSE(PropertiesControl<QComboBox>("printerTechCombobox")->isEnabled());
    EXPECT_TRUE(PropertiesControl<QComboBox>("unitsCombobox")->isEnabled());
    EXPECT_DOUBLE_EQ(pWidth->value(), 200.0);
    // Index 1 is centimetres, so the stored 200 mm is shown as 20. The printer itself stays as it
    // is, which is why no Apply button appears.
    PropertiesControl<QComboBox>("unitsCombobox")->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(pWidth->value(), 20.0);
    EXPECT_EQ(ShownButtons(), "Close") << "a unit change on a built-in printer stores nothing";
    ASSERT_EQ(ListedMaterials(), (std::vector<std::string>{"M0", "M1"}));
    // Materials can be switched even on a printer whose sizes are fixed, so this click, unlike the
    // change of units, brings up Apply and Cancel.
    Properties()->GetMaterialChecks().value(QStringLiteral("M1"))->click();
    EXPECT_EQ(ShownButtons(), "Apply Cancel");
    PropertiesControl("pushButtonApply")->click();
    EXPECT_EQ(ShownButtons(), "Close");
    // Just one of the two materials was toggled, so the two now differ. Comparing them with each
    // other avoids relying on whether M1 started on or off.
    EXPECT_NE(PrintersData::Instance()->IsMaterialEnabled(QStringLiteral("Zeta"), QStringLiteral("M1")),
              PrintersData::Instance()->IsMaterialEnabled(QStringLiteral("Zeta"), QStringLiteral("M0")));

    // An editable printer: a size change shows Apply, Cancel shows the stored value again, Apply stores it.
    Properties()->showMoreInformation(QStringLiteral("My Printer"));
    ASSERT_TRUE(pWidth->isEnabled());
    // The same edit is made twice: Cancel first brings back the stored 100, then the second 150 is
    // applied and read from the database by the printer's id.
    pWidth->setValue(150.0);
    EXPECT_EQ(ShownButtons(), "Apply Cancel");
    PropertiesControl("pushButtonCancel")->click();
    EXPECT_DOUBLE_EQ(pWidth->value(), 100.0);
    EXPECT_EQ(ShownButtons(), "Close");
    pWidth->setValue(150.0);
    PropertiesControl("pushButtonApply")->click();
    EXPECT_DOUBLE_EQ(PrintersData::Instance()->FindPrinter(sUserId).m_dWidth, 150.0);
    EXPECT_EQ(ShownButtons(), "Close");

    // Add mode: PolyJet offers its one material.
    Properties()->addNewPrinter();
    // Index 1 is PolyJet. The change of technology replaces the list of materials and the count
    // under it without anything being added.
    PropertiesControl<QComboBox>("printerTechCombobox")->setCurrentIndex(1);
    EXPECT_EQ(ListedMaterials(), std::vector<std::string>{"FullCure720"});
    EXPECT_EQ(PropertiesControl<QLabel>("selectedMaterialsLabel")->text(),
              QStringLiteral("You have 1 materials selected"));
    Properties()->hide();
}

// Printer Properties > Apply on a user printer whose folder's disk is full:
// the user is told, the dialog shows the width the printer's file still
// holds, and the file keeps its bytes.
TEST_F(PreferencesWindowTest, ApplyOnAFullDiskTellsTheUserAndKeepsThePrintersFile)
{
    REQUIRE_DISPLAY();
    UsePrinters({});
    ShowAndActivate();
    const QString sFolder = xgm::AbstractUI::GetPrintersPath(true) + QStringLiteral("/Disk Printer");
    // The folder is made by hand, with the printer's name as its own, because it has to exist as
    // the mount point before the printer is added. printer.xml then lands on the small disk.
    ASSERT_TRUE(QDir().mkpath(sFolder));
    testsupport::FullDisk disk(sFolder.toStdString());
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    PrinterParameters params;
    params.m_sName = QStringLiteral("Disk Printer");
    params.m_bUserPrinter = true;
    params.m_bEditable = true;
    params.m_dWidth = 120;
    const QString sId = PrintersData::Instance()->AddPrinter(params, QStringLiteral("{d}"), false, true);
    ASSERT_EQ(sId, QStringLiteral("{d}"));
    QFile file(sFolder + QStringLiteral("/printer.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read completely and closed before the dialog works on the file. The same QFile is opened
    // again at the end, which starts at the beginning once more.
    const QByteArray before = file.readAll();
    file.close();
    // Makes sure that the file really holds the width 120 to begin with; without this, unchanged
    // bytes would prove little.
    ASSERT_TRUE(before.contains("<width>120</width>"));

    fc::test::RecordingModalBoxes boxes;
    Properties()->showMoreInformation(QStringLiteral("Disk Printer"));
    ASSERT_TRUE(ShownToTheUser(Properties()));
    auto* pWidth = PropertiesControl<QDoubleSpinBox>("widthSpinner");
    ASSERT_TRUE(pWidth->isEnabled());
    // Filled once the dialog has loaded the printer and before Apply, so the write of the new
    // width is what meets the full disk.
    ASSERT_TRUE(disk.Fill(0));
    pWidth->setValue(150.0);
    ASSERT_EQ(ShownButtons(), "Apply Cancel");
    PropertiesControl("pushButtonApply")->click();
    EXPECT_EQ(boxes.vHeadings, std::vector<std::string>{"Printer Update Failed"});
    // The failed 150 has to be given up in all three places: the spin box, the database in memory
    // and the file each hold 120 again.
    EXPECT_DOUBLE_EQ(pWidth->value(), 120.0);
    EXPECT_DOUBLE_EQ(PrintersData::Instance()->FindPrinter(sId).m_dWidth, 120.0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    Properties()->hide();
}

TEST_F(PreferencesWindowTest, ANameRowSizesItsLogoKeepsItsCheckApartFromItsSelectionAndRenames)
{
    // The icon's width follows from the logo's path: one with "stratasys" in it, in capitals or
    // not, gives a wide icon of 80 by 20. Any other path here, the empty one included, gives a
    // square of 20 by 20.
    const struct
    {
        const char* pLogo;
        int nWidth;
    } logos[] = {{"/opt/logos/Stratasys_Objet.png", 80}, {":/prx/STRATASYS.png", 80}, {":/prx/makerbot.png", 20},
                 {"", 20}};
    for (const auto& logo : logos) {
        // The third argument says whether the row has a check box: false here, true for the row
        // tested last. The last two are the row's width and height.
        QPrinterNameWidget row(QStringLiteral("P"), QString::fromLatin1(logo.pLogo), false, 240, 25);
        const QLabel* pIcon = row.findChild<QLabel*>(QStringLiteral("RowIcon"));
        ASSERT_NE(pIcon, nullptr);
        EXPECT_EQ(pIcon->size(), QSize(logo.nWidth, 20)) << logo.pLogo;
    }

    QPrinterNameWidget plain(QStringLiteral("Folder"), QString(), false, 240, 25);
    // With no check box there is nothing to clear, so the call has no effect and the row goes on
    // counting as checked.
    plain.setChecked(false);
    EXPECT_TRUE(plain.isChecked()) << "a row without a check box counts as checked";
    EXPECT_TRUE(plain.styleSheet().isEmpty()) << "no hover colour before the owner chooses the selection";
    // Stating the selection, even as not selected, is what gives the row its style with the hover
    // colour.
    plain.SetSelected(false);
    EXPECT_TRUE(plain.styleSheet().contains(QStringLiteral("hover")));

    QPrinterNameWidget row(QStringLiteral("Alpha"), QString(), true, 240, 25);
    row.resize(240, 25);
    row.show();
    // The row stands alone as a window of its own, so it has to be on the screen before mouse
    // presses are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_TRUE(row.isChecked());
    QSignalSpy toggled(&row, &QPrinterNameWidget::checkToggled);
    QSignalSpy selected(&row, &QPrinterNameWidget::OnSelected);
    // The check and the selection are separate: this click sends checkToggled(false) and leaves
    // OnSelected silent and the row unselected.
    row.GetCheckBox()->click();
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_FALSE(row.isChecked());
    EXPECT_FALSE(row.IsSelected());
    EXPECT_EQ(selected.count(), 0);

    // The new name has to reach both the caption and the signal, which is why the press below is
    // expected to report Beta.
    row.setName(QStringLiteral("Beta"));
    EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("RowCaption"))->text(), QStringLiteral("Beta"));
    QTest::mouseClick(&row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    QTest::mouseClick(&row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    ASSERT_EQ(selected.count(), 1) << "a press on the selected row sends nothing";
    EXPECT_EQ(selected.at(0).at(0).toString(), QStringLiteral("Beta"));
    EXPECT_TRUE(row.IsSelected());
}

TEST_F(PreferencesWindowTest, ThePrinterManagerStoresChecksAtOnceRefusesToCloseWithoutOneAndEditsOnlyUserPrinters)
{
    REQUIRE_DISPLAY();
    UsePrinters({"Zeta"});
    ShowAndActivate();
    const QString sUserId = AddUserPrinter(QStringLiteral("My Printer"));
    ASSERT_FALSE(sUserId.isEmpty());
    fc::test::RecordingModalBoxes boxes;
    fcPrinterConfigDialog* pManager = fcPrinterConfigDialog::GetInstance();
    // Finds a control as a plain QWidget, enough for asking whether it is enabled. The callers
    // cast it where they need more; qobject_cast gives null for a wrong type and for null.
    const auto control = [&](const char* pName) {
        QWidget* pControl = pManager->findChild<QWidget*>(QString::fromLatin1(pName));
        EXPECT_NE(pControl, nullptr) << pName;
        return pControl;
    };
    const auto button = [&](const char* pName) { return qobject_cast<QPushButton*>(control(pName)); };
    // The return type is written out because the two return statements give a row pointer and
    // nullptr, from which a lambda can't deduce one type.
    const auto managerRow = [&](const char* pName) -> QPrinterNameWidget* {
        for (QPrinterNameWidget* pRow : pManager->GetPrinterRows()) {
            if (pRow->GetName() == QLatin1String(pName)) {
                return pRow;
            }
        }
        ADD_FAILURE() << "no row " << pName;
        return nullptr;
    };
    auto* pCount = qobject_cast<QLabel*>(control("selectedPrinterLabel"));
    pManager->show();
    ASSERT_TRUE(ShownToTheUser(pManager));
    ASSERT_EQ(pManager->GetPrinterRows().size(), 3);

    // Unchecked one by one: each reaches the database at once.
    for (QPrinterNameWidget* pRow : pManager->GetPrinterRows()) {
        // Checked first, so that the click is certain to uncheck the row whatever its state was.
        pRow->setChecked(true);
        pRow->GetCheckBox()->click();
        EXPECT_FALSE(PrintersData::Instance()->IsPrinterEnabled(pRow->GetName())) << pRow->GetName().toStdString();
    }
    EXPECT_EQ(pCount->text(), QStringLiteral("You don't have any printer selected"));
    EXPECT_TRUE(pCount->styleSheet().contains(QStringLiteral("red")));
    // OK and Cancel are treated alike: with no printer checked neither closes the manager, and
    // both give the same message.
    for (const char* pName : {"pushButtonOk", "pushButtonCancel"}) {
        boxes.vShown.clear();
        button(pName)->click();
        EXPECT_EQ(boxes.vShown, std::vector<std::string>{"No Printer / You don't have any printer selected."}) << pName;
        EXPECT_TRUE(pManager->isVisible()) << pName;
    }

    // Only the user printer checked: it cannot be deleted.
    managerRow("My Printer")->GetCheckBox()->click();
    EXPECT_TRUE(PrintersData::Instance()->IsPrinterEnabled(QStringLiteral("My Printer")));
    EXPECT_EQ(pCount->text(), QStringLiteral("You have 1 printer(s) selected"));
    QTest::mouseClick(managerRow("My Printer"), Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    ASSERT_FALSE(button("deleteButton")->isHidden());
    boxes.vShown.clear();
    button("deleteButton")->click();
    EXPECT_EQ(boxes.vShown, std::vector<std::string>{"Printer Delete Failed / Cannot delete the only available printer."});
    EXPECT_EQ(pManager->GetPrinterRows().size(), 3);

    // Edit mode: units and sizes only, stored in millimetres.
    button("editButton")->click();
    EXPECT_FALSE(control("printerNameLineEdit")->isEnabled());
    EXPECT_FALSE(control("printerTechCombobox")->isEnabled());
    EXPECT_TRUE(control("widthSpinner")->isEnabled());
    // Index 1 is centimetres: the default width of 100 mm is shown as 10. The 12 entered next is
    // stored as 120 mm, and the chosen unit is kept beside it as 1.
    qobject_cast<QComboBox*>(control("unitsCombobox"))->setCurrentIndex(1);
    auto* pWidth = qobject_cast<QDoubleSpinBox*>(control("widthSpinner"));
    EXPECT_DOUBLE_EQ(pWidth->value(), 10.0);
    pWidth->setValue(12.0);
    // Applying also ends edit mode, which the disabled width field shows. The stored values are
    // read from the database by id and not from the fields.
    button("pushButtonEditApply")->click();
    const PrinterParameters edited = PrintersData::Instance()->FindPrinter(sUserId);
    EXPECT_DOUBLE_EQ(edited.m_dWidth, 120.0);
    EXPECT_EQ(edited.m_nUnits, 1);
    EXPECT_FALSE(control("widthSpinner")->isEnabled()) << "back in view mode";
    // A built-in printer offers no edit.
    QTest::mouseClick(managerRow("Zeta"), Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    EXPECT_TRUE(button("editButton")->isHidden());
    EXPECT_TRUE(button("deleteButton")->isHidden());

    // Adding refuses a folder-unfit name and keeps add mode; a fit one becomes the current row.
    button("addNewButton")->click();
    auto* pName = qobject_cast<QLineEdit*>(control("printerNameLineEdit"));
    ASSERT_TRUE(pName->isEnabled());
    pName->setText(QStringLiteral(".."));
    boxes.vShown.clear();
    button("pushButtonAddApply")->click();
    EXPECT_EQ(boxes.vShown, std::vector<std::string>{"Printer Data Invalid / Please enter all the required and "
                                                     "correct information for the printer to add."});
    // The Add button still being there shows that the refusal left add mode on, so the name can
    // simply be replaced and added again.
    EXPECT_FALSE(button("pushButtonAddApply")->isHidden());
    pName->setText(QStringLiteral("Lab"));
    button("pushButtonAddApply")->click();
    // Three rows and the new one make four, and the new one becomes the current row without being
    // clicked.
    ASSERT_EQ(pManager->GetPrinterRows().size(), 4);
    EXPECT_EQ(pManager->GetCurrentPrinterRow()->GetName(), QStringLiteral("Lab"));
    EXPECT_FALSE(PrintersData::Instance()->GetPrinterIDForName(QStringLiteral("Lab")).isEmpty());

    // OK was refused earlier for want of a checked printer. My Printer is checked now, so the same
    // button closes the manager.
    button("pushButtonOk")->click();
    EXPECT_FALSE(pManager->isVisible());
}

}  // namespace

