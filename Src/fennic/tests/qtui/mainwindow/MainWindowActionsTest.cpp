// The main window's action set against the table of commands: text,
// tooltip, shortcuts, shortcut context, auto-repeat, whether the window itself
// carries it, the slot it triggers and its class; and what its shortcuts do in
// the print-preparation context.

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "qtui/mainwindow/QActionExt.h"

namespace {

using fc::MainWindow;

// One expected action as plain data. The rows are filled in by position, so adding or moving a
// field means editing each row of the table, and two neighbouring bools swapped by mistake would
// still compile.
struct ExpectedAction
{
    // The test turns this into an ActionId by subtracting one, so row 5 ("Export") is looked up as
    // id 4. Inserting a command in the middle shifts the numbers of all rows after it, including
    // the two that the checkable test names by number.
    int nRow;  // 1-based, the order of creation
    const char* pText;
    // For a null the test expects the tip that Qt itself derives from the action's text.
    const char* pToolTip;  // null: none set
    // Order counts, because the resulting list is compared element by element with the action's
    // shortcuts. An empty list demands an action with no shortcut at all.
    std::vector<std::string> vKeys;  // "txt:" portable text, "key:" a Qt key, "std:" a standard key
    // Compared for rows without keys too; there it is Qt::WindowShortcut, the value a new QAction
    // starts with.
    Qt::ShortcutContext eContext;
    bool bAutoRepeat;
    // Whether the action is in the window's own actions() list. Qt delivers a shortcut only
    // through a widget that holds the action, so an action with false here needs some other
    // widget, such as a menu, before its key can work.
    bool bOnWindow;
    // The slot's class and full signature, parentheses included. Rows 24 and 60 name fc::UIManager
    // instead of the window, which matters where the test asks whether a command is built.
    const char* pSlot;
    // True for just two rows, 24 (Escape) and 35 (Delete), the same two keys that the
    // print-preparation test expects to go on working.
    bool bPlain;  // a plain QAction (its shortcut works in every context)
};

// The rows must stand in the order of MainWindow::ActionId and be as many as ActionCount. The key
// Y is there twice: row 64 has it with the widget context and is not on the window, row 66 has it
// with the application context and is. That difference keeps the two from competing for the key.
const ExpectedAction Expected[] = {
    {1, "Import", "Import a file", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnImportFile()", false},
    {2, "Import Bunny", "Import the Bunny model", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnOpenFile_Bunny()", false},
    {3, "Import Sphere", "Import the Sphere model", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnOpenFile_Sphere()", false},
    {4, "Import Plane", "Import the Plane model", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnOpenFile_Plane()", false},
    {5, "Export", "Export the current mesh", {"txt:Ctrl+E"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnExportFile()", false},
    {6, "Export SVG", "Export the current meshes in an SVG file", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnExportSVG()", false},
    {7, "Tool Help", "Display Help for Current Tool", {"std:HelpContents"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnToolHelp()", false},
    {8, "Open", "Open a scene", {"std:Open"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnOpenFile()", false},
    {9, "Save", "Save the current scene", {"std:Save"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnSaveFile()", false},
    {10, "Import Velto", nullptr, {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnVelto()", false},
    {11, "Save To Velto", nullptr, {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnSaveToMarketPlace()", false},
    {12, "Save as a copy to Velto", nullptr, {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnSaveCopyToMarketPlace()", false},
    {13, "Start Reelcast", nullptr, {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnStartVorlog()", false},
    {14, "Send to Velto Design", nullptr, {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnSendToVeltoDesign()", false},
    {15, "Save As", "Save the current scene", {"txt:Ctrl+Shift+S"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnSaveAsFile()", false},
    {16, "Previous View", nullptr, {"txt:("}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnPreviousView()", false},
    {17, "Next View", nullptr, {"txt:)"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnNextView()", false},
    {18, "Recenter At Cursor", nullptr, {"txt:C"}, Qt::ApplicationShortcut, false, false, "fc::MainWindow::OnReCenterViewAtCursor()", false},
    {19, "Toggle Visibility", "Show/Hide selected objects", {"txt:Ctrl+V"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnToggleVisibilityCheckButton()", false},
    {20, "Show Objects Browser", "Show/Hide Objects Browser", {"txt:Ctrl+Shift+O"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnToggleObjectBrowser()", false},
    {21, "Show All", "Show all hidden objects", {"txt:Ctrl+Shift+V"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnShowAll()", false},
    {22, "Set as Target", "Set Surface as Target", {"key:Qt::Key_QuoteLeft"}, Qt::ApplicationShortcut, false, false, "fc::MainWindow::OnSetTargetSurface()", false},
    {23, "Clear Target", "Clear target surface", {"key:Qt::Key_AsciiTilde"}, Qt::ApplicationShortcut, false, false, "fc::MainWindow::OnClearTargetSurface()", false},
    {24, "Cancel/esc", "Cancel this operation", {"txt:Esc"}, Qt::ApplicationShortcut, true, true, "fc::UIManager::OnCancelViaEscape()", true},
    {25, "Undo", nullptr, {"std:Undo", "std:Back"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnUndo()", false},
    {26, "Redo", nullptr, {"std:Redo", "std:Forward", "txt:Ctrl+Y"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnRedo()", false},
    {27, "Undo (Skip Tools)", nullptr, {"txt:Shift+Alt+Left"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnUndo_SkipTools()", false},
    {28, "Redo (Skip Tools)", nullptr, {"txt:Shift+Alt+Right"}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnRedo_SkipTools()", false},
    {29, "Select/s", "Select faces of the mesh", {"txt:S"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginSelection()", false},
    {30, "Stroke Select", "Select faces of the mesh", {}, Qt::WindowShortcut, true, true, "fc::MainWindow::OnBeginStrokeSelection()", false},
    {31, "UV Layout", "create new UV layout for mesh", {}, Qt::WindowShortcut, true, true, "fc::MainWindow::OnBeginUVLayout()", false},
    {32, "SetUV", "Compute UV maps/layouts for selected areas", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginSetUV()", false},
    {33, "Test PythonMeshEdit", "Test PythonMeshEdit", {}, Qt::WindowShortcut, true, true, "fc::MainWindow::OnBeginTestPythonMeshEdit()", false},
    {34, "Discard", "Delete the selected faces", {"txt:X"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnHotKey_X()", false},
    {35, "Delete", "Delete the current selection", {"txt:Del"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginDeleteSelected()", true},
    {36, "Flip Normals", "Reverse orientation of the selected faces", {}, Qt::WindowShortcut, true, true, "fc::MainWindow::OnBeginFlipNormals()", false},
    {37, "Create FaceGroup", "Assign the selected faces to a new group", {"txt:Ctrl+G"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginCreateFaceGroup()", false},
    {38, "Clear FaceGroup", nullptr, {"txt:Ctrl+Shift+G"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginClearFaceGroup()", false},
    {39, "Erase & Fill", "Replace the selected area with a smooth surface", {"txt:F"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginReplace()", false},
    {40, "Align To Target", "Align selected faces to Target", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginAlignToTarget()", false},
    {41, "Attract To Target", "Attract selected faces to Target", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginAttractToTarget()", false},
    {42, "Reduce", "Reduce the selected faces", {"txt:Shift+R"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginReduce()", false},
    {43, "Remesh", "Remesh the selected faces", {"txt:R"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginRemesh()", false},
    {44, "Extrude", "Extrude the selected faces", {"txt:D"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginExtrude()", false},
    {45, "Extract", "Extract the selected faces", {"txt:Shift+D"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginExtract()", false},
    {46, "Offset", "Offset the selected faces", {"txt:Ctrl+D"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginOffset()", false},
    {47, "Bridge", "Add a bridge mesh between the selected faces", {"txt:Ctrl+B"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginBridge()", false},
    {48, "Tube Handle", "Connect the selected faces with a tube", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginHandle()", false},
    {49, "Grow Hair", "Grow hair on the selected faces", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginHair()", false},
    {50, "Join", "Join the selected faces along boundary edges", {"txt:J"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginJoinBoundary()", false},
    {51, "Weld Boundaries", "Weld the boundary edges of the selected faces", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginStitchBoundary()", false},
    {52, "Smooth", "Smooth the selected faces", {"txt:Ctrl+F"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginSmooth()", false},
    {53, "Smooth Boundary", "Smooth the boundary of the selected faces", {"txt:B"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginSmoothBoundary()", false},
    {54, "Warp", "Warp the selected faces using simple handles", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginDeform()", false},
    {55, "Soft Transform", "Transform the selected faces", {"txt:Shift+T"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginFaceVariationalMove()", false},
    {56, "Convert to Open Part", "Convert the current selection to a Part that can be dropped", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginMakePart()", false},
    {57, "Convert to Solid Part", "Convert the current selection to a Part that can be dropped", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginMakeSolidPart()", false},
    {58, "Fit Primitive", "Fit a primitive to the current selection", {"txt:P"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginFitPrimitive()", false},
    {59, "Convert to Stamp", "Convert the current selection to a Stamp that can be stamped", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnBeginMakePolygon()", false},
    {60, "Units/Dimensions", "Set units/dimensions of the scene", {"txt:U"}, Qt::ApplicationShortcut, true, true, "fc::UIManager::userAnalysisActionUnits()", false},
    {61, "Measure", "Measure dimensions of the selected object(s)", {"txt:M"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginMeasuring()", false},
    {62, "Mesh Query", "Query informatio about the selected mesh", {"txt:Shift+M"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginMeshQuery()", false},
    {63, "Duplicate", "Duplicate the selected mesh objects", {"txt:Shift+C"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginDuplicate()", false},
    {64, "Separate", "Separate the selection into a new mesh", {"txt:Y"}, Qt::WidgetShortcut, true, false, "fc::MainWindow::OnBeginSeparate()", false},
    {65, "Separate Shells", "Separate all shells of the mesh", {"txt:Shift+Y"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginSeparateShells()", false},
    {66, "HotkeyY", nullptr, {"txt:Y"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnHotKey_Y()", false},
    {67, "Align", "Align the selected objects", {"txt:N"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginAlignSO()", false},
    {68, "Plane Cut", "Cut the selected region with a plane.", {}, Qt::WindowShortcut, true, true, "fc::MainWindow::OnBeginFacePlanarCut()", false},
    {69, "SmoothBrush/1", "Switch to the Smoothing Brush for smoothing the model", {"txt:1"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginSmoothBrush()", false},
    {70, "VolBrush/2", nullptr, {"txt:2"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginVolBrush()", false},
    {71, "SurfBrush/3", nullptr, {"txt:3"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginBrush()", false},
    {72, "Stamp/4", nullptr, {"txt:4"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginStamp()", false},
    {73, "Select All", "Select all faces", {"txt:Ctrl+A"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnSelectAll()", false},
    {74, "Expand Ring", "Expand Ring", {"key:Qt::Key_Greater"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnExpandSelectionOneRing()", false},
    {75, "Contract Ring", "Contract Ring", {"key:Qt::Key_Less"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnContractSelectionOneRing()", false},
    {76, "Optimize Boundary", "Optimize Boundary", {"txt:O"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnHotKey_O()", false},
    {77, "Invert", "Invert the current selection", {"txt:I"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnHotKey_I()", false},
    {78, "Invert (Connected)", "Invert the current selection, restricted to connected faces", {"txt:Shift+I"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnInvertConnected()", false},
    {79, "Expand to Connected", "Expand the current selection to include all connected faces", {"txt:E"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnExpandToConnected()", false},
    {80, "Expand to Groups", "Expand the current selection to include all connected faces with the same GroupID", {"txt:G"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnExpandToConnectedGroups()", false},
    {81, "Expand to Same Groups", "Expand the current selection to include all faces with the same GroupID", {"txt:Shift+G"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnExpandToSameGroups()", false},
    {82, "Select Visible", "Select visible faces", {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnSelectVisible()", false},
    {83, "Show Wireframe", nullptr, {"txt:w"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnToggleWireframe()", false},
    {84, "Show Boundaries", nullptr, {"txt:Ctrl+Shift+B"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnToggleBoundaryInfo()", false},
    {85, "Transform", nullptr, {"txt:T"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginTransform()", false},
    {86, "Create Pivot", "Create Pivot objects", {"txt:5"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnBeginCreatePivot()", false},
    {87, "HotkeyQ", nullptr, {"txt:Q"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnHotKey_Q()", false},
    {88, "HotkeyZ", nullptr, {"txt:Z"}, Qt::ApplicationShortcut, true, true, "fc::MainWindow::OnHotKey_Z()", false},
    {89, "Sign In", nullptr, {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnSignIn()", false},
    {90, "Go Premium", nullptr, {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnGoPremium()", false},
    {91, "Configure Proxy", nullptr, {}, Qt::WindowShortcut, true, false, "fc::MainWindow::OnConfigureProxy()", false},
};

// Turns a row's key strings into the sequences the action should carry, in the row's order. One
// string can yield several sequences: for row 25 all bindings of Undo come first, then all of
// Back. Standard keys are resolved at run time because their bindings depend on the platform.
QList<QKeySequence> ExpectedKeys(const ExpectedAction& row)
{
    // Holds the names used after "key:" in the table. A name missing here makes at() throw, so a
    // misspelt row fails the test instead of passing with fewer keys.
    static const std::map<std::string, int> Keys = {{"Qt::Key_QuoteLeft", Qt::Key_QuoteLeft},
                                                    {"Qt::Key_AsciiTilde", Qt::Key_AsciiTilde},
                                                    {"Qt::Key_Greater", Qt::Key_Greater},
                                                    {"Qt::Key_Less", Qt::Key_Less}};
    // The same arrangement for "std:" names; a row using a further standard key needs an entry
    // here first.
    static const std::map<std::string, QKeySequence::StandardKey> Standard = {
        {"HelpContents", QKeySequence::HelpContents}, {"Open", QKeySequence::Open}, {"Save", QKeySequence::Save},
        {"Undo", QKeySequence::Undo}, {"Back", QKeySequence::Back}, {"Redo", QKeySequence::Redo},
        {"Forward", QKeySequence::Forward}};
    QList<QKeySequence> vKeys;
    for (const std::string& sKey : row.vKeys) {
        // Each of the three prefixes is four characters long, so one cut serves them all:
        // "txt:Ctrl+E" leaves "Ctrl+E". A prefix of another length would break this line.
        const std::string sValue = sKey.substr(4);
        // rfind with position 0 can match only at the very start, which makes it a starts-with
        // test.
        if (sKey.rfind("txt:", 0) == 0) {
            // Portable text is read the same way in each locale. Qt ignores the case of a single
            // letter, so "txt:w" in row 83 gives the same sequence as "W".
            vKeys.append(QKeySequence(QString::fromStdString(sValue), QKeySequence::PortableText));
        } else if (sKey.rfind("key:", 0) == 0) {
            vKeys.append(QKeySequence(Keys.at(sValue)));
        } else {
            // keyBindings returns a list, which may hold several sequences or none, and append
            // adds all of them. A string with neither of the other prefixes also lands here, and
            // at() throws unless the rest is a known standard name.
            vKeys.append(QKeySequence::keyBindings(Standard.at(sValue)));
        }
    }
    return vKeys;
}

// Gives both sides of the shortcut comparison the same form. Order and duplicates are kept, so a
// binding that is listed twice or in another place counts as a difference.
QStringList Texts(const QList<QKeySequence>& vKeys)
{
    QStringList vTexts;
    for (const QKeySequence& key : vKeys) {
        vTexts.append(key.toString(QKeySequence::PortableText));
    }
    return vTexts;
}

// Adds nothing to WindowTest and only gives the tests below a common suite name. Googletest builds
// a new fixture object for each test.
class ActionTableTest : public fc::test::WindowTest
{
};

// Walks the table and compares each action's properties with its row. No key is pressed and the
// window is not activated here; whether the keys really arrive is left to the tests further down.
TEST_F(ActionTableTest, EveryActionMatchesItsRowOfTheCommandTable)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    // Has to hold before the loop: with a row too few the last action would go unchecked, and with
    // a row too many the cast below would make an id past the last action. ASSERT therefore ends
    // the test at once.
    ASSERT_EQ(sizeof(Expected) / sizeof(Expected[0]), static_cast<size_t>(MainWindow::ActionCount));
    const QList<QAction*> vOnWindow = pWindow->actions();
    std::vector<QAction*> vSeen;
    for (const ExpectedAction& row : Expected) {
        // Puts the row, for example "row 5 Export", into each failure message raised in this pass
        // of the loop; without it a failed comparison would not tell which action it was about.
        SCOPED_TRACE("row " + std::to_string(row.nRow) + " " + row.pText);
        QAction* pAction = pWindow->GetAction(static_cast<MainWindow::ActionId>(row.nRow - 1));
        // The pointer is used on the next lines, so a null must stop the test and not merely be
        // recorded. The remaining rows then go unchecked.
        ASSERT_NE(pAction, nullptr);
        // The QObject parent owns its children, so this also pins down that the action is deleted
        // along with the window.
        EXPECT_EQ(pAction->parent(), pWindow);
        EXPECT_EQ(pAction->text().toStdString(), row.pText);
        // Without a tooltip of its own an action shows its text.
        // A command that is not built yet says so instead.
        const QString sNoTip = QAction(QString::fromUtf8(row.pText)).toolTip();
        // Row 10 has no tip of its own, so "Import Velto" is expected, while row 5 expects "Export
        // the current mesh".
        const QString sTip = row.pToolTip != nullptr ? QString::fromUtf8(row.pToolTip) : sNoTip;
        // Kept as a std::string because it is searched and compared several times below.
        const std::string sSlot(row.pSlot);
        // Only slots of MainWindow are looked up. The name passed is what follows the last "::",
        // parentheses included: "fc::MainWindow::OnExportFile()" gives "OnExportFile()". For the
        // two UIManager rows the first half is false, so they count as built and the lookup is
        // skipped.
        const bool bUnbuilt = sSlot.rfind("fc::MainWindow::", 0) == 0 &&
                              MainWindow::IsUnbuiltCommand(sSlot.substr(sSlot.rfind("::") + 2).c_str());
        // An unbuilt command's notice replaces even a tip given in the row. It is made from the
        // text without its ampersands, so "Export" becomes "Export is not available yet".
        EXPECT_EQ(pAction->toolTip().toStdString(),
                  bUnbuilt ? (QString::fromUtf8(row.pText).remove(QLatin1Char('&')) + QStringLiteral(" is not available yet")).toStdString()
                           : sTip.toStdString());
        // Those that act on a target or a kept view wait, disabled, until
        // there is one (a fresh window has neither).
        const bool bWaits = sSlot == "fc::MainWindow::OnClearTargetSurface()" ||
                            sSlot == "fc::MainWindow::OnPreviousView()" || sSlot == "fc::MainWindow::OnNextView()";
        // Works in both directions: an unbuilt or waiting action that is enabled fails, and so
        // does any other that is disabled. "Set as Target", "Align To Target" and "Attract To
        // Target" are not among the waiting ones, so once built they must be enabled in a fresh
        // window.
        EXPECT_EQ(pAction->isEnabled(), !bUnbuilt && !bWaits);
        // For row 26 the expected order is the platform's Redo bindings, its Forward bindings,
        // then Ctrl+Y. Where the platform already binds Redo to Ctrl+Y, the expected list holds it
        // twice, since nothing here removes duplicates.
        EXPECT_EQ(Texts(pAction->shortcuts()), Texts(ExpectedKeys(row)));
        EXPECT_EQ(pAction->shortcutContext(), row.eContext);
        // False in rows 18, 22 and 23, where holding the key down must not trigger the action over
        // and over.
        EXPECT_EQ(pAction->autoRepeat(), row.bAutoRepeat);
        EXPECT_EQ(vOnWindow.contains(pAction), row.bOnWindow);
        // The expected vector has exactly one element, so a missing connection fails and so does a
        // second one, which would run two commands for one trigger.
        EXPECT_EQ(fc::test::TriggeredSlots(pAction), std::vector<std::string>{row.pSlot});
        // The cast gives null for an action that is not a QActionExt, so null must coincide with
        // bPlain.
        EXPECT_EQ(qobject_cast<fc::QActionExt*>(pAction) == nullptr, row.bPlain);
        // Rows 83 and 84 are "Show Wireframe" and "Show Boundaries", the two actions that keep an
        // on/off state. The numbers are written out here and must follow if the rows move.
        EXPECT_EQ(pAction->isCheckable(), row.nRow == 83 || row.nRow == 84);
        EXPECT_FALSE(pAction->isChecked());
        vSeen.push_back(pAction);
    }
    // std::unique detects only neighbouring duplicates, so the pointers are sorted first. It
    // returns end() just when no pointer occurs twice, that is, when no two ids share an action.
    std::sort(vSeen.begin(), vSeen.end());
    EXPECT_EQ(std::unique(vSeen.begin(), vSeen.end()), vSeen.end()) << "each row has its own action";
}

// The actions whose keys the print-preparation context must swallow, and the
// Delete and Escape keys, which it must not.
struct KeyPress
{
    // The action that the key is expected to trigger. Press does not read it; the callers pass it
    // on in the list of watched actions.
    MainWindow::ActionId eAction;
    int nKey;
    Qt::KeyboardModifiers modifiers;
};

// Three plain letters whose actions sit on the window with the application context, and Ctrl+V,
// whose action (row 19) has the window context and is not on the window. Both ways of receiving a
// key are thus covered.
const KeyPress SwallowedInPrint[] = {
    {MainWindow::ActHotkeyQ, Qt::Key_Q, Qt::NoModifier},
    {MainWindow::ActDiscard, Qt::Key_X, Qt::NoModifier},
    {MainWindow::ActSelect, Qt::Key_S, Qt::NoModifier},
    {MainWindow::ActToggleVisibility, Qt::Key_V, Qt::ControlModifier},
};

// Presses the key and answers how often each action was triggered.
std::vector<int> Press(MainWindow* pWindow, const KeyPress& press, const std::vector<MainWindow::ActionId>& vWatched)
{
    // Held by pointer because a QSignalSpy is a QObject and can be neither copied nor moved into a
    // vector. The spies die on return, so each call counts from zero.
    std::vector<std::unique_ptr<QSignalSpy>> vSpies;
    for (MainWindow::ActionId eId : vWatched) {
        // Connected before the key is sent, and in the order of vWatched, so the count at a given
        // index belongs to the action at that index.
        vSpies.push_back(std::make_unique<QSignalSpy>(pWindow->GetAction(eId), &QAction::triggered));
    }
    // Sends press and release to the window and lets Qt look for a matching shortcut. That happens
    // before the call returns, so the counts can be read right away. Qt matches shortcuts against
    // the active window, which is why the callers activate it first.
    QTest::keyClick(pWindow, static_cast<Qt::Key>(press.nKey), press.modifiers);
    std::vector<int> vCounts;
    for (const auto& pSpy : vSpies) {
        vCounts.push_back(pSpy->count());
    }
    return vCounts;
}

// Presses the same keys in three stages: modelling, print preparation, modelling again. The first
// stage shows that the keys do arrive, so a zero in the second means they were swallowed; the
// third shows that this ends when the context is left.
TEST_F(ActionTableTest, ShortcutsDoNothingDuringPrintPreparationExceptDeleteAndMenusStillWork)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    // "Toggle Visibility" is not among the window's own actions, so Ctrl+V can reach it only
    // through another widget that holds it, such as a menu of this bar.
    pWindow->BuildFullMenuBar();
    ShowAndActivate();
    // Kept out of the table because its expected count stays 1 in print preparation.
    const KeyPress del{MainWindow::ActDelete, Qt::Key_Delete, Qt::NoModifier};

    for (const KeyPress& press : SwallowedInPrint) {
        // Watches just the action belonging to the key, so the expected vector has one element.
        // The key number in the message tells which press failed.
        EXPECT_EQ(Press(pWindow, press, {press.eAction}), std::vector<int>{1}) << "modelling, key " << press.nKey;
    }

    pWindow->SwitchContext(QStringLiteral("PRX"));
    // If the switch had not taken place, the zeros expected below would fail for a misleading
    // reason, so the test stops here.
    ASSERT_TRUE(pWindow->IsPrxContextCurrent());
    for (const KeyPress& press : SwallowedInPrint) {
        EXPECT_EQ(Press(pWindow, press, {press.eAction}), std::vector<int>{0}) << "print, key " << press.nKey;
    }
    // Delete is one of the two plain QActions, and its trigger must still come through in this
    // context.
    EXPECT_EQ(Press(pWindow, del, {MainWindow::ActDelete}), std::vector<int>{1});
    // Escape too: print preparation's side panel and the overhang tool started
    // from it take it through the UI manager.
    EXPECT_EQ(Press(pWindow, {MainWindow::ActCancel, Qt::Key_Escape, Qt::NoModifier}, {MainWindow::ActCancel}),
              std::vector<int>{1});

    // Choosing "Toggle Visibility" from the print bar's View menu still works.
    QAction* pEntry = nullptr;
    // Read after the switch, so these are the menus shown in print preparation. Both texts are
    // matched exactly; if either is missing, pEntry stays null and the assertion after the loop
    // ends the test before it is used.
    for (QAction* pMenuAction : pWindow->menuBar()->actions()) {
        if (pMenuAction->text() == QLatin1String("View")) {
            for (QAction* pItem : pMenuAction->menu()->actions()) {
                if (pItem->text() == QLatin1String("Toggle Visibility")) {
                    pEntry = pItem;
                }
            }
        }
    }
    // The menu must hold the very action that the window hands out by id, not a second one with
    // the same text. The key and the menu entry therefore lead to one object, and only the key is
    // held back.
    ASSERT_EQ(pEntry, pWindow->GetAction(MainWindow::ActToggleVisibility));
    QSignalSpy menuSpy(pEntry, &QAction::triggered);
    // Triggers the action directly, with no key event involved, so the swallowing of shortcuts has
    // no part in it.
    pEntry->activate(QAction::Trigger);
    EXPECT_EQ(menuSpy.count(), 1);

    pWindow->SwitchContext(QStringLiteral("Fennic"));
    // All four keys are tried again, because a swallowing that outlived the print context would
    // otherwise go unnoticed.
    for (const KeyPress& press : SwallowedInPrint) {
        EXPECT_EQ(Press(pWindow, press, {press.eAction}), std::vector<int>{1}) << "back, key " << press.nKey;
    }
    EXPECT_EQ(Press(pWindow, del, {MainWindow::ActDelete}), std::vector<int>{1});
}

// Two actions carry Y, rows 64 and 66. If both were in reach of the key, Qt would find it
// ambiguous and trigger neither, giving {0, 0}. The expected {1, 0} follows the order of the
// watched list: the hot key once, Separate not at all.
TEST_F(ActionTableTest, YTriggersOnlyTheHotKeyNeverSeparateDirectly)
{
    REQUIRE_DISPLAY();
    MainWindow* pWindow = Window();
    ShowAndActivate();
    EXPECT_EQ(Press(pWindow, {MainWindow::ActHotkeyY, Qt::Key_Y, Qt::NoModifier},
                    {MainWindow::ActHotkeyY, MainWindow::ActSeparate}),
              (std::vector<int>{1, 0}));
}

}  // namespace
