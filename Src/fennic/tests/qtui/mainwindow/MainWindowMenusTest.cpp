// Snapshots of the main window's three menu bars: titles, entries in order,
// the window's actions by their row number, the items the builders make with
// shortcut, check mark and slot; the development and account menus; and
// rebuilds that keep the actions' state. The development menu's Mass
// Properties and List Parameters write what they find.

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "DefectTestMeshes.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "qtui/UIManager.h"
#include "qtui/fcUserData.h"
#include "sys/Config.h"
#include "sys/DevelopmentSwitchRegistry.h"
#include "sys/UIStyle.h"

namespace {

using fc::MainWindow;
using Snapshot = std::vector<std::string>;

// One line per menu ("[Title]") and per entry: "-" for a separator, "#N" for
// the window's action of row N, else the text with " <shortcut>", " (x)" or
// " ( )" for a checkable item, " off" when disabled and " -> slot".
Snapshot Snap(MainWindow* pWindow)
{
    // Lines come out in bar order, each menu's title followed by its direct entries. Submenus are
    // not descended into, so an entry that opens one shows as its text alone.
    Snapshot vLines;
    for (QAction* pMenuAction : pWindow->menuBar()->actions()) {
        vLines.push_back("[" + pMenuAction->text().toStdString() + "]");
        // Each title in the bar must carry a menu here, since menu() is used without a null check.
        // DevelopmentItem, further down, skips titles that have none.
        for (QAction* pEntry : pMenuAction->menu()->actions()) {
            // Separators are tested first because they are actions too. Without this they would go
            // on to the text branch and give a nearly empty line.
            if (pEntry->isSeparator()) {
                vLines.push_back("-");
                continue;
            }
            // Rows count from 1, so 0 can mean "not a window action". The action with enum value 0
            // prints as "#1", the one with value 24 as "#25".
            int nRow = 0;
            for (int i = 0; i < MainWindow::ActionCount; ++i) {
                if (pWindow->GetAction(static_cast<MainWindow::ActionId>(i)) == pEntry) {
                    nRow = i + 1;
                }
            }
            // A window action is reduced to its number: its text, check mark and enabled state are
            // not part of the snapshot, so tests that care about those ask the action itself.
            if (nRow > 0) {
                vLines.push_back("#" + std::to_string(nRow));
                continue;
            }
            std::string sLine = pEntry->text().toStdString();
            if (!pEntry->shortcut().isEmpty()) {
                // PortableText spells shortcuts the same on each platform, such as "Ctrl+C", where
                // the native form on macOS would use symbols and break the comparison.
                sLine += " <" + pEntry->shortcut().toString(QKeySequence::PortableText).toStdString() + ">";
            }
            if (pEntry->isCheckable()) {
                sLine += pEntry->isChecked() ? " (x)" : " ( )";
            }
            if (!pEntry->isEnabled()) {
                sLine += " off";
            }
            // Each connected slot adds its own arrow, so a slot connected twice by mistake shows
            // up as a second " -> ". The cut after the last "::" turns a name like
            // "fc::MainWindow::OnCopy()" into "OnCopy()".
            for (const std::string& sSlot : fc::test::TriggeredSlots(pEntry)) {
                sLine += " -> " + sSlot.substr(sSlot.rfind("::") + 2);
            }
            vLines.push_back(sLine);
        }
    }
    return vLines;
}

// The run of help entries that all three bars share. It has to stay above Full, Empty and Print:
// namespace-scope objects in one source file are initialised in order, and those three copy it
// while being built.
const Snapshot HelpTail = {
    "Keyboard Shortcuts -> openKeyboardShortcutsDocument()",
    "-",
    "fennic.example Online Help -> OnOpenOnlineHelp()",
    "fennic.example Online Forum -> OnOpenOnlineForum()",
    "fennic @ YouTube -> OnOpenYouTube()",
    "@fennic @ Twitter -> OnOpenTwitter()",
    "-",
};

// Joins two snapshots. The left one is taken by value, so the shared constants stay unchanged and
// calls can be chained, as in Full + DevelopmentCommands + vSwitches + SignedOut.
Snapshot operator+(Snapshot a, const Snapshot& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The account menu closes each bar. Its rows are listed in menu order, 89, 91, 90, which is not
// the numeric order.
const Snapshot SignedOut = {"[My Account]", "#89", "#91", "#90"};

// The check marks here depend on the settings text below: grid and transparent target are true
// there and show "(x)", printer bed and orthographic view are false and show "( )". Change the two
// together. "Theme" has no arrow because no slot is connected to the entry itself.
const Snapshot Full = Snapshot{
    "[File]", "#8", "#9", "#15", "-", "#10", "#11", "#12", "-", "#1", "#2", "#3", "#4", "-",
    "Import Parts Folder -> OnImportPartsFolder()", "-", "Import Reference -> OnImportReferenceFile()", "-",
    "#5", "#6", "-", "#14", "-", "Preferences <Ctrl+Enter> -> OnPreferences()", "-", "#13", "-", "Exit -> close()",
    "[Actions]", "#25", "#26", "#27", "#28", "-", "Copy <Ctrl+C> -> OnCopy()", "-",
    "Configure Units -> OnConfigureSceneUnits()", "-", "#22", "#23",
    "[View]", "Recenter View -> OnReCenterView()", "#18", "#16", "#17", "#19", "#20", "#21", "-", "#83", "#84",
    "Show Grid (x) -> OnToggledShowGrid()", "Show Printer Bed ( ) -> OnToggledShowPrintbedFCView()",
    "Orthographic View ( ) -> OnToggledOrthoCamera()", "Transparent Target (x) -> OnToggledTransparentTarget()", "-",
    "Theme",
    "[Help]", "#7", "3D Printing with Fennic... -> open3DPrintingInfo()"} +
    HelpTail + Snapshot{"Show Application Log -> OnShowFennicLog()", "-", "About Fennic -> OnShowAboutBox()",
                        "[Feedback]", "Report a Bug -> OnReportBug()"};

// With an empty scene there is no Actions or View menu, and so no checkable item: this snapshot
// does not depend on the view settings. Help starts straight with the shared tail, without row 7
// and the 3D printing entry.
const Snapshot Empty = Snapshot{
    "[File]", "#8", "-", "#10", "-", "#1", "#2", "#3", "#4", "Import Reference -> OnImportReferenceFile()", "-",
    "Preferences <Ctrl+Enter> -> OnPreferences()", "-", "#13", "-", "Exit -> close()", "[Help]"} +
    HelpTail + Snapshot{"Show Application Log -> OnShowFennicLog()", "-", "About Fennic -> OnShowAboutBox()",
                        "[Feedback]", "Report a Bug -> OnReportBug()"};

// Differs from the other bars in small ways that are easy to lose in an edit: File has no Exit,
// the printer bed item has its own text and slot, and Help goes from the shared tail to About
// without the application log.
const Snapshot Print = Snapshot{
    "[File]", "#1", "#8", "-", "#10", "-", "Save Scene off -> printerFileSaveScene()",
    "Save Scene as... -> printerFileSaveSceneAs()", "Export -> printerFileSave()", "-",
    "Preferences <Ctrl+Enter> -> OnPreferences()",
    "[View]", "Recenter View -> OnReCenterView()", "#18", "#19", "#21", "-", "#83",
    "Toggle Printer Bed ( ) -> OnToggledShowPrintbed()",
    "[Print]", "Move To Platform -> OnPrintMoveToPlatform()",
    "Undo Move To Platform -> OnPrintUndoMoveToPlatform()", "Fit To Build Volume -> OnPrintFitToBuildVolume()",
    "Scale To Fit -> OnPrintScaleToFit()", "-", "Repair -> OnPrintRepair()", "Hollow -> OnPrintHollow()",
    "Thicken -> OnPrintThicken()", "Remove Hollowing and Thickening -> OnPrintRemoveHollowThicken()", "-",
    // Off with nothing selected, and with nothing to print.
    "Separate Shells off -> OnPrintSeparateShells()", "Delete From Bed off -> OnPrintDeleteSelected()", "-",
    "Send to Printer off -> OnPrintSendToPrinter()", "-", "Back to Modelling -> OnPrintBackToModelling()",
    "[Help]", "#7", "3D Printing with Fennic... -> open3DPrintingInfo()"} +
    HelpTail + Snapshot{"About Fennic -> OnShowAboutBox()", "[Feedback]", "Report a Bug -> OnReportBug()"};

// The title and the fixed commands, as the full bar shows them. The empty-scene bar has the same
// title but none of these commands, so its test writes "[.fc]" out by itself.
const Snapshot DevelopmentCommands = {
    "[.fc]", "Dump History -> OnDebugDumpHistory()", "Clear History -> OnDebugClearHistory()",
    "Force Autosave -> OnForceAutosaveGeneration()", "Clear Debug Geometry <$> -> OnDebugClearGeometry()", "-",
    "#30", "#31", "Curve Handle -> OnBeginCurveHandle()", "-", "Mass Properties -> OnAnalyzeMassProperties()", "#33",
    "Per-Vertex AO color -> OnTestRenderTricks()", "Run Current XGMHack -> OnTestVoxelize()",
    "List Parameters -> OnListParametersForCurrentTool()"};

// The view settings the snapshots show.
const std::string Settings = "[Options]\nShowGroundPlaneGrid=true\nShowPrintbed_FCView=false\nEnableOrthoCamera=false\n"
                             "EnableTransparentTarget=true\nShowPrintbed=false\nEnableDebugMenu=false\n";
// Differs from Settings in EnableDebugMenu alone, so the same check marks are expected and Full
// serves for both texts.
const std::string DebugMenuSettings = "[Options]\nShowGroundPlaneGrid=true\nShowPrintbed_FCView=false\n"
                                      "EnableOrthoCamera=false\nEnableTransparentTarget=true\nShowPrintbed=false\n"
                                      "EnableDebugMenu=true\n";

// Fixture for the menu tests. A case that compares snapshots calls UseSettings first and builds a
// bar afterwards, because the items take their check marks from the configuration at build time.
class MenuBarTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Outside development mode unless a case asks for it.
        m_pDevelopment = std::make_unique<fc::test::ScopedEnvironment>("_HLVD_ROOT", nullptr);
    }
    void TearDown() override
    {
        // The base class is torn down first and the environment override is dropped last, so the
        // teardown still runs outside development mode.
        WindowTest::TearDown();
        // The user data is one instance for the whole process. Without the reset, the name and
        // premium state set by the account test would carry over into later tests.
        fc::fcUserData::GetInstance()->Reset();
        m_pDevelopment.reset();
    }

    // Writes the settings file and reads it into the configuration.
    void UseSettings(const std::string& sText)
    {
        // The file must be written before RestoreConfig, which reads it. Bars that are already
        // built are not refreshed by this; they need another build.
        fc::test::WriteTextFile(m_sSettingsFile, sText);
        Config::GetInstance()->RestoreConfig();
    }

    // Held by pointer so that the override can begin in SetUp and end at a chosen point in
    // TearDown, instead of lasting as long as the fixture object.
    std::unique_ptr<fc::test::ScopedEnvironment> m_pDevelopment;
};

// The bars are built one after another on the same window, so this also checks that each build
// replaces the previous bar instead of adding to it.
TEST_F(MenuBarTest, TheThreeBarsWithoutTheDevelopmentMenu)
{
    REQUIRE_DISPLAY();
    UseSettings(Settings);
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    EXPECT_EQ(Snap(pWindow), Full + SignedOut);
    pWindow->BuildEmptySceneMenuBar();
    EXPECT_EQ(Snap(pWindow), Empty + SignedOut);
    pWindow->BuildPRXMenuBar();
    EXPECT_EQ(Snap(pWindow), Print + SignedOut);
}

// Each case turns on just one of the two conditions, which shows that either is enough. The print
// bar has no development menu in both cases.
TEST_F(MenuBarTest, TheDevelopmentMenuComesWithTheSettingOrDevelopmentMode)
{
    REQUIRE_DISPLAY();
    // Declared outside the loop because the registry is given its address. Its value, true, is
    // what puts the "(x)" on DrawNormals.
    bool bSwitch = true;
    struct Case
    {
        const char* pName;
        bool bSetting;
        bool bDevelopment;
        bool bSwitches;
    } vCases[] = {
        {"setting, no switches", true, false, false},
        {"development mode, switches", false, true, true},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        UseSettings(c.bSetting ? DebugMenuSettings : Settings);
        // Overrides the fixture's setting for one pass of the loop and ends with it, so the next
        // case starts from the unset variable again.
        fc::test::ScopedEnvironment development("_HLVD_ROOT", c.bDevelopment ? "/tmp" : nullptr);
        if (c.bSwitches) {
            // DrawNormals is registered first but expected second, so the menu does not follow the
            // order of registration. AlphaSorting has no flag behind it and shows as unchecked.
            fc::DevelopmentSwitchRegistry::GetInstance().Register("DrawNormals", &bSwitch);
            fc::DevelopmentSwitchRegistry::GetInstance().Register("AlphaSorting", nullptr);
        }
        // The separator belongs to the switches: it is absent when there are none, and in the
        // empty-scene bar it comes first, directly under the title. The case without switches
        // relies on the registry being empty when the test starts.
        const Snapshot vSwitches =
            c.bSwitches ? Snapshot{"-", "AlphaSorting ( ) -> OnDevelopmentEnvironmentMenuItem()",
                                   "DrawNormals (x) -> OnDevelopmentEnvironmentMenuItem()"}
                        : Snapshot{};
        MainWindow* pWindow = Window();
        pWindow->BuildFullMenuBar();
        EXPECT_EQ(Snap(pWindow), Full + DevelopmentCommands + vSwitches + SignedOut);
        pWindow->BuildEmptySceneMenuBar();
        EXPECT_EQ(Snap(pWindow), Empty + Snapshot{"[.fc]"} + vSwitches + SignedOut);
        pWindow->BuildPRXMenuBar();
        EXPECT_EQ(Snap(pWindow), Print + SignedOut);
        // Runs in the first case as well, where nothing was registered, so Unregister has to
        // accept an unknown entry. It must happen before bSwitch goes out of scope, or the
        // registry would keep a dangling address.
        fc::DevelopmentSwitchRegistry::GetInstance().Unregister("DrawNormals", &bSwitch);
        fc::DevelopmentSwitchRegistry::GetInstance().Unregister("AlphaSorting", nullptr);
    }
}

TEST_F(MenuBarTest, ASwitchHeldBySeveralFlagsTogglesThemTogether)
{
    REQUIRE_DISPLAY();
    UseSettings(DebugMenuSettings);
    bool bFirst = false;
    bool bSecond = true;  // differs from the first: the first one's value counts
    fc::DevelopmentSwitchRegistry& registry = fc::DevelopmentSwitchRegistry::GetInstance();
    registry.Register("ShowOctree", &bFirst);
    registry.Register("ShowOctree", &bSecond);
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    QAction* pItem = nullptr;
    // findChildren searches all levels below the menu bar, so the item is found by its text
    // without knowing which menu holds it.
    for (QAction* pAction : pWindow->menuBar()->findChildren<QAction*>()) {
        if (pAction->text() == QLatin1String("ShowOctree")) {
            pItem = pAction;
        }
    }
    ASSERT_NE(pItem, nullptr);
    // The flags start as false and true. The first one's value is inverted and written to both,
    // giving true and true, then false and false on the second trigger. Inverting each flag by
    // itself would give true and false here.
    pItem->trigger();
    EXPECT_TRUE(bFirst);
    EXPECT_TRUE(bSecond);
    pItem->trigger();
    EXPECT_FALSE(bFirst);
    EXPECT_FALSE(bSecond);
    // Both flags are locals, so they are taken out of the registry before the function returns.
    registry.Unregister("ShowOctree", &bFirst);
    registry.Unregister("ShowOctree", &bSecond);
}

TEST_F(MenuBarTest, TheAccountMenuNamesTheSignedInUserInEveryBar)
{
    REQUIRE_DISPLAY();
    UseSettings(Settings);
    MainWindow* pWindow = Window();
    fc::fcUserData* pUser = fc::fcUserData::GetInstance();
    // The name and the signed-in state are set before any build, as the title is expected to
    // contain them.
    pUser->SetDisplayName(QStringLiteral("Ann"));
    pWindow->SetSignedIn(true);
    // The title is made of the kind of account and the display name. A premium user gets the same
    // menu without "Go Premium".
    const Snapshot Free = {"[( Free User ) Ann]", "My Project -> OnMyProjects()", "Go Premium -> OnGoPremiumAfterLogIn()",
                           "More -> OnMore()", "-", "Configure Proxy -> OnConfigureProxy()", "-",
                           "Sign Out -> OnSignOut()"};
    const Snapshot Premium = {"[( Premium User ) Ann]", "My Project -> OnMyProjects()", "More -> OnMore()", "-",
                              "Configure Proxy -> OnConfigureProxy()", "-", "Sign Out -> OnSignOut()"};
    for (const bool bPremium : {false, true}) {
        // Changed between builds without signing in again: the following builds must pick up the
        // new state by themselves.
        pUser->SetPremium(bPremium);
        const Snapshot& account = bPremium ? Premium : Free;
        pWindow->BuildFullMenuBar();
        EXPECT_EQ(Snap(pWindow), Full + account);
        pWindow->BuildEmptySceneMenuBar();
        EXPECT_EQ(Snap(pWindow), Empty + account);
        pWindow->BuildPRXMenuBar();
        EXPECT_EQ(Snap(pWindow), Print + account);
    }
}

TEST_F(MenuBarTest, RebuildsReuseTheActionsAndReadTheSettingsAgain)
{
    REQUIRE_DISPLAY();
    UseSettings(Settings);
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    QAction* pWireframe = pWindow->GetAction(MainWindow::ActShowWireframe);
    // The state to be kept is set after the first build: the wireframe check mark by triggering
    // it, and the browser action's text by showing the browser.
    pWireframe->trigger();
    pWindow->ShowObjectBrowser();
    // Changes the configuration behind the existing item's back. Only a build that reads the
    // setting again can show the grid as unchecked.
    Config::GetInstance()->SetDrawGrid(false);
    // The count after a single build is the reference. Two more builds follow, so menus left
    // behind by either would raise it.
    const int nMenus = pWindow->menuBar()->findChildren<QMenu*>().size();
    pWindow->BuildFullMenuBar();
    pWindow->BuildFullMenuBar();

    EXPECT_TRUE(pWireframe->isChecked());
    EXPECT_EQ(pWindow->GetAction(MainWindow::ActShowObjectsBrowser)->text(), QStringLiteral("Hide Objects Browser"));
    // Fetched after the rebuilds, so the check looks at the current bar's grid item and not at one
    // from an earlier bar.
    ASSERT_NE(pWindow->GetShowGridItem(), nullptr);
    EXPECT_FALSE(pWindow->GetShowGridItem()->isChecked());
    // The menus of earlier builds do not pile up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An object released with deleteLater() stays a child until its deferred delete event is
    // handled, so the count is only meaningful after the events above have been sent.
    EXPECT_EQ(pWindow->menuBar()->findChildren<QMenu*>().size(), nMenus);
}

}  // namespace

namespace {

TEST_F(MenuBarTest, TheLibraryPanelIsBuiltOnceAndLaterCallsOnlyEmptyItsList)
{
    REQUIRE_DISPLAY();
    fc::MainWindow* pWindow = Window();
    // The panel is made on demand: the getter gives null until the first BuildLibraryPanel.
    EXPECT_EQ(pWindow->GetLibraryEnclosure(), nullptr);
    pWindow->BuildLibraryPanel();
    QWidget* pFrame = pWindow->GetLibraryEnclosure();
    QWidget* pList = pWindow->GetLibraryList();
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(pList, nullptr);
    const int P = UIStyle::GetInstance()->GetPropertiesPanelWidth();
    EXPECT_EQ(pFrame->objectName(), QStringLiteral("LibraryWidgetEnclosure"));
    // The frame comes without a parent widget, so at this point no Qt parent will delete it.
    EXPECT_EQ(pFrame->parent(), nullptr);
    // Equal minimum and maximum fix the frame's width. The list may take up to 36 pixels less:
    // with a panel width of 300 it would be limited to 264.
    EXPECT_EQ(pFrame->minimumWidth(), P);
    EXPECT_EQ(pFrame->maximumWidth(), P);
    EXPECT_EQ(pList->maximumWidth(), P - 36);
    EXPECT_TRUE(pFrame->isAncestorOf(pList));
    QWidget* pBackground = pFrame->findChild<QWidget*>(QStringLiteral("LibraryWidgetDummyBackground"));
    ASSERT_NE(pBackground, nullptr);
    EXPECT_EQ(pBackground->parent(), pFrame);
    EXPECT_EQ(pBackground->pos(), QPoint(0, 0));

    // Gives the frame a settled size first, so that a second build which laid it out afresh would
    // show as a changed geometry.
    pFrame->adjustSize();
    const QRect geometry = pFrame->geometry();
    auto* pItem = new QWidget(pList);
    // A QPointer turns null when its widget is destroyed. No events are processed before it is
    // checked, so the second build must delete the item at once and not through deleteLater().
    QPointer<QWidget> pWatch(pItem);
    pWindow->BuildLibraryPanel();
    EXPECT_EQ(pWindow->GetLibraryEnclosure(), pFrame);
    EXPECT_EQ(pWindow->GetLibraryList(), pList);
    EXPECT_EQ(pFrame->geometry(), geometry);
    EXPECT_TRUE(pWatch.isNull()) << "the list area is emptied for the next list";
}

}  // namespace

namespace {

// Commands that are not built yet never do nothing silently: their window
// actions and menu items are disabled and say so, and palette rows naming
// them count as missing.
TEST_F(MenuBarTest, CommandsNotBuiltYetAreDisabledAndSaySo)
{
    REQUIRE_DISPLAY();
    UseSettings(Settings);
    MainWindow* pWindow = Window();
    pWindow->BuildFullMenuBar();
    // Collects the full bar's entries and then all window actions, so actions that are not in this
    // bar are covered too. An action that is in both is visited twice, which makes nUnbuilt a
    // count of visits, not of commands.
    std::vector<QAction*> vEntries;
    for (QAction* pMenuAction : pWindow->menuBar()->actions()) {
        for (QAction* pEntry : pMenuAction->menu()->actions()) {
            vEntries.push_back(pEntry);
        }
    }
    for (int i = 0; i < MainWindow::ActionCount; ++i) {
        vEntries.push_back(pWindow->GetAction(static_cast<MainWindow::ActionId>(i)));
    }
    int nUnbuilt = 0;
    for (QAction* pEntry : vEntries) {
        // A row may have no action, so null is skipped along with the separators.
        if (pEntry == nullptr || pEntry->isSeparator()) {
            continue;
        }
        bool bUnbuilt = false;
        for (const std::string& sSlot : fc::test::TriggeredSlots(pEntry)) {
            // Only slots of the main window class are looked up, by their name without the class.
            // One matching slot is enough to mark the entry as unbuilt.
            bUnbuilt = bUnbuilt || (sSlot.find("MainWindow::") != std::string::npos &&
                                    MainWindow::IsUnbuiltCommand(sSlot.substr(sSlot.rfind("::") + 2).c_str()));
        }
        SCOPED_TRACE(pEntry->text().toStdString());
        // These checks apply as soon as a command is listed as unbuilt. The count below expects
        // none, so listing one also means changing that number.
        if (bUnbuilt) {
            ++nUnbuilt;
            EXPECT_FALSE(pEntry->isEnabled());
            EXPECT_TRUE(pEntry->toolTip().endsWith(QStringLiteral("is not available yet"))) << pEntry->toolTip().toStdString();
        }
    }
    EXPECT_EQ(nUnbuilt, 0) << "every command has its feature";

    const struct
    {
        // Names come in two spellings: bare, as "OnVelto", and as Qt's SLOT() macro writes them,
        // with a leading "1" and the parentheses, as "1OnCopy()". Null is a valid argument and
        // counts as not unbuilt.
        const char* pSlot;
        bool bUnbuilt;
    } names[] = {{"OnVelto", false}, {"OnSaveToMarketPlace", false}, {"OnSignOut", false}, {"OnExportSVG", false}, {"1OnCopy()", false}, {"1OnAnalyzeMassProperties()", false}, {"OnBeginMakePart", false},
                 {"OnBeginMake", false}, {"OnOpenFile", false}, {"1OnImportFile()", false}, {nullptr, false}};
    for (const auto& n : names) {
        // The message replaces null by a word, because streaming a null char pointer is undefined.
        EXPECT_EQ(MainWindow::IsUnbuiltCommand(n.pSlot), n.bUnbuilt) << (n.pSlot ? n.pSlot : "null");
    }
    EXPECT_TRUE(fc::UIManager::HasWindowSlot("OnVelto"));
    EXPECT_TRUE(fc::UIManager::HasWindowSlot("OnSaveToMarketPlace"));
    EXPECT_TRUE(fc::UIManager::HasWindowSlot("OnSignOut"));
    EXPECT_TRUE(fc::UIManager::HasWindowSlot("OnExportSVG"));
    EXPECT_TRUE(fc::UIManager::HasWindowSlot("OnBeginMakePart"));
    EXPECT_TRUE(fc::UIManager::HasWindowSlot("OnBeginMake")) << "Make Slices slices through the flat API";
    EXPECT_TRUE(fc::UIManager::HasWindowSlot("OnOpenFile"));
}

// The development menu's item with the text.
QAction* DevelopmentItem(MainWindow* pWindow, const QString& sText)
{
    // Returns the first entry whose text matches exactly, or null when the bar has no development
    // menu or the menu has no such entry. The menu is looked up in the current bar, so call this
    // after building it.
    for (QAction* pMenuAction : pWindow->menuBar()->actions()) {
        if (pMenuAction->menu() == nullptr || pMenuAction->text() != QStringLiteral(".fc")) {
            continue;
        }
        for (QAction* pItem : pMenuAction->menu()->actions()) {
            if (pItem->text() == sText) {
                return pItem;
            }
        }
    }
    return nullptr;
}

// Mass Properties: a closed unit cube in a scene without scaling has mass 1
// and its centre; nothing selected, or another object first, says nothing.
// List Parameters: nothing without a tool; with one, a line per parameter,
// the floats before the integers before the booleans.
TEST_F(MenuBarTest, MassPropertiesAndListParametersWriteWhatTheyFind)
{
    REQUIRE_DISPLAY();
    UseSettings(DebugMenuSettings);
    MainWindow* pWindow = Window();
    const std::shared_ptr<fc::SceneUIContext> pContext = pWindow->GetSceneUIContext();
    const std::shared_ptr<fc::Scene> pScene = pContext->GetScene();
    auto* pMesh = new xgm::VFTriangleMesh();
    // The cube has side 1 and reaches from (1, 2, 3) to (2, 3, 4), which is where the expected
    // centre comes from.
    fc::test::AddCube(*pMesh, 2, -1, 1.0f, Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    const std::shared_ptr<fc::MeshSO> pCube = std::make_shared<fc::MeshSO>();
    pCube->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    pScene->AddSceneObject(pCube, false);
    pWindow->BuildFullMenuBar();
    QAction* pMass = DevelopmentItem(pWindow, QStringLiteral("Mass Properties"));
    QAction* pList = DevelopmentItem(pWindow, QStringLiteral("List Parameters"));
    ASSERT_NE(pMass, nullptr);
    ASSERT_NE(pList, nullptr);
    // trigger() does nothing on a disabled action. Without these two checks the "writes nothing"
    // cases below could pass for the wrong reason.
    ASSERT_TRUE(pMass->isEnabled());
    ASSERT_TRUE(pList->isEnabled());

    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    // Looks through everything captured since the last Clear, so the capture is emptied before
    // each step to keep earlier output from matching.
    const auto wrote = [&capture](const std::string& s) { return capture.Text().find(s) != std::string::npos; };
    // Cleared explicitly, so the step does not depend on whether adding the object selected it.
    pScene->ClearSelection();
    capture.Clear();
    pMass->trigger();
    pList->trigger();
    EXPECT_FALSE(wrote("Mass is")) << "nothing selected";
    // This is the piece between the quoted name and the type in a parameter line, so it stands for
    // a parameter of whatever name.
    EXPECT_FALSE(wrote("\" : ")) << "no tool";

    pScene->SelectObject(pCube, false, false);
    capture.Clear();
    pMass->trigger();
    // The volume is 1 x 1 x 1, so the mass is 1, and the centre is the corner plus half a side: 1
    // + 0.5, 2 + 0.5 and 3 + 0.5.
    EXPECT_TRUE(wrote("Mass is 1.000000,  COM is 1.500000,2.500000,3.500000\n")) << capture.Text();

    // A non-mesh object first in the selection: nothing.
    const auto pOther = std::make_shared<fc::PivotSO>();
    pScene->AddSceneObject(pOther, false);
    pScene->ClearSelection();
    pScene->SelectObject(pOther, false, false);
    pScene->SelectObject(pCube, false, false);
    // Makes sure the second call added to the selection. Had it replaced the pivot, the cube would
    // stand first and its mass would be written.
    ASSERT_EQ(pScene->GetSelection().size(), 2u);
    capture.Clear();
    pMass->trigger();
    EXPECT_FALSE(wrote("Mass is"));

    // The inspector's two parameters, the float first.
    pScene->ClearSelection();
    // The cube is selected alone again before the inspector starts, so the tool does not begin
    // with the pivot in front.
    pScene->SelectObject(pCube, false, false);
    pWindow->OnBeginInspector();
    ASSERT_TRUE(pContext->GetToolManager()->HasActiveTool());
    capture.Clear();
    pList->trigger();
    const std::string sListed = capture.Text();
    const size_t nFloat = sListed.find("\"smallComponentThreshold\" : float \n");
    const size_t nInteger = sListed.find("\"replaceType\" : integer \n");
    // Both positions are checked before they are compared: npos is the largest size_t, so a
    // missing integer line would otherwise count as coming after the float.
    ASSERT_NE(nFloat, std::string::npos) << sListed;
    ASSERT_NE(nInteger, std::string::npos) << sListed;
    EXPECT_LT(nFloat, nInteger) << sListed;
    // Ends the inspector so that no tool is still active when the fixture is torn down.
    pContext->GetToolManager()->CancelAllTools(true);
}

}  // namespace
