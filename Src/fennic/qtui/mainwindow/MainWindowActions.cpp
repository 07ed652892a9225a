// The main window's action set: one action per user command, created once in
// the order of the table below and kept for the life of the window. Each
// action's triggered() is connected by name to one slot of the window (or of
// the UI manager). Menus add the actions by pointer, the window itself carries
// those whose shortcut works window-wide, and the tool panels read the texts
// and shortcuts of the others. A command that starts a tool takes its key from
// the tool's row in the table of tools (tools/ToolRows.h).

#include <QAction>
#include <QKeySequence>

#include <string>

#include "qtui/mainwindow/MainWindow.h"
#include "qtui/mainwindow/MainWindowShortcuts.h"
#include "qtui/mainwindow/QActionExt.h"
#include "qtui/UIManager.h"
#include "sys/AbstractUI.h"
#include "tools/ToolRows.h"

namespace fc {

namespace {

// One shortcut: a key combination, a standard key, or the text a key
// sequence is built from.
struct Key
{
    // Zero means that no combination is set. Otherwise it holds a Qt key code with its modifiers
    // added, such as Qt::CTRL + Qt::Key_E, in the form the QKeySequence(int) constructor takes.
    int nKey = 0;
    // UnknownKey means unset. A set value is expanded by QKeySequence::keyBindings(), so this one
    // entry can yield several sequences, or none, depending on the platform.
    QKeySequence::StandardKey eStandard = QKeySequence::UnknownKey;
    // Null means unset. The text goes to the QKeySequence string constructor as Latin-1, so it
    // must be plain text such as "(" or "Shift+Alt+Left". The pointer is not owned; the table
    // passes string literals.
    const char* pText = nullptr;
    // The key of the tool row that names the action's slot (tools/ToolRows.h).
    bool bToolRow = false;
};

// The helpers K, S and T each fill exactly one kind of key and leave the others unset.
// ShortcutsOf() tests the kinds in turn and takes the first that is set, so a Key with two kinds
// filled would lose the later one.
constexpr Key K(int nKey)
{
    return Key{nKey, QKeySequence::UnknownKey, nullptr};
}
constexpr Key S(QKeySequence::StandardKey eStandard)
{
    return Key{0, eStandard, nullptr};
}
// For keys that are easier to give as typed text than as a code, such as the parentheses of the
// two view commands.
constexpr Key T(const char* pText)
{
    return Key{0, QKeySequence::UnknownKey, pText};
}
// Every member keeps its unset value, so a None entry passes through all the tests in
// ShortcutsOf() without adding a sequence. It fills the unused places of a row's two keys.
constexpr Key None{};
// A tool command's key, from its row in the table of tools.
constexpr Key ToolKey{0, QKeySequence::UnknownKey, nullptr, true};

// The values are bits that can be combined with | and are tested with &, so a new flag needs the
// next free power of two.
enum RowFlags : unsigned
{
    // Zero cannot be tested as a bit: a row is translated whenever FixedText is absent, so the
    // rows that carry Checkable or PlainAction have translated texts too.
    Translated = 0,
    FixedText = 1,    // the text is not translated
    PlainAction = 2,  // a QAction: its shortcut works in every context
    Checkable = 4,
    SaveAsKey = 8,    // the platform's Save As key (see below)
    BothRedoKeys = 16 // Ctrl+Y and Ctrl+Shift+Z as well, whatever the platform's Redo is
};

// Tells CreateActions() which object the slot belongs to. It has to match the class that declares
// the slot, because the connection is made by name and the compiler does not check the pair.
enum Receiver
{
    Window,
    Manager  // the UI manager
};

// Qt::WindowShortcut is also what a new QAction starts with: the key works while the window that
// holds the action's widget is active.
constexpr Qt::ShortcutContext Default = Qt::WindowShortcut;
// The key works while any window of the application is active, for instance a separate tool panel.
// It still needs the action to be added to some widget.
constexpr Qt::ShortcutContext App = Qt::ApplicationShortcut;
// The narrowest context: the key works only while a widget that carries the action has the focus
// itself.
constexpr Qt::ShortcutContext OnWidget = Qt::WidgetShortcut;

// The rows are filled by position, so the order of these fields is the order of the values in the
// table. A field added in the middle shifts every row; one added at the end with a default leaves
// the rows as they are.
struct ActionRow
{
    // The index under which CreateActions() stores the action in m_vActions. It is independent of
    // the position in the table, so rows can be reordered to change the order of creation without
    // moving any stored action.
    MainWindow::ActionId eId;
    // The untranslated source text. It is also the key by which tr() finds the translation, so
    // changing a word here drops the existing translations of that text.
    const char* pText;
    const char* pToolTip;  // null: no tooltip
    // Up to two entries, used in order. Qt treats the first sequence of an action as its primary
    // shortcut, the one a menu shows. Only the Undo and Redo rows fill both places.
    Key vKeys[2];
    Qt::ShortcutContext eContext;
    // When false, holding the key down triggers the command once instead of repeatedly.
    bool bAutoRepeat;
    // A shortcut is live only if its action belongs to a widget. True adds the action to the
    // window itself; with false the key depends on a menu or another widget carrying the action.
    bool bAddToWindow;
    Receiver eReceiver;
    // The string SLOT() makes: a one-character code followed by the signature. Besides the
    // connection it serves as the name for finding the tool row and for IsUnbuiltCommand(), so
    // renaming a slot also affects the key of a ToolKey row.
    const char* pSlot;
    unsigned nFlags;
};

// The key of the tool row whose command or palette slot is the slot
// ("1OnBeginReduce()" as SLOT() writes it); empty when no row gives one.
QKeySequence ToolRowKey(const char* pSlot)
{
    // Skips the code that SLOT() puts in front and cuts at the parenthesis: "1OnBeginReduce()"
    // becomes "OnBeginReduce()", where '(' is at index 13, and then "OnBeginReduce". pSlot must
    // not be empty, as the first character is skipped unchecked.
    std::string sName(pSlot + 1);
    sName = sName.substr(0, sName.find('('));
    const ToolRow* pRow = FindToolRowByCommand(sName.c_str());
    // A slot without a row and a row without a key give the same empty sequence, which the callers
    // test for before they add anything.
    if (pRow == nullptr || pRow->pKey == nullptr) {
        return QKeySequence();
    }
    // PortableText reads the key names in their fixed English form, so the tool table parses the
    // same on every platform and in every interface language.
    return QKeySequence(QString::fromLatin1(pRow->pKey), QKeySequence::PortableText);
}

// Expands to the bare string, so the table can stay constant data. The lookup happens later, when
// CreateActions() hands the text to tr(), in the language installed at that moment. The context
// named here is the one tr() uses inside the window class.
#define TXT(s) QT_TRANSLATE_NOOP("fc::MainWindow", s)

using M = MainWindow;

// The action set, in order of creation.
const ActionRow ActionTable[] = {
    {M::ActImport, TXT("Import"), TXT("Import a file"), {None, None}, Default, true, false, Window, SLOT(OnImportFile()), Translated},
    {M::ActImportBunny, TXT("Import Bunny"), TXT("Import the Bunny model"), {None, None}, Default, true, false, Window, SLOT(OnOpenFile_Bunny()), Translated},
    {M::ActImportSphere, TXT("Import Sphere"), TXT("Import the Sphere model"), {None, None}, Default, true, false, Window, SLOT(OnOpenFile_Sphere()), Translated},
    {M::ActImportPlane, TXT("Import Plane"), TXT("Import the Plane model"), {None, None}, Default, true, false, Window, SLOT(OnOpenFile_Plane()), Translated},
    {M::ActExport, TXT("Export"), TXT("Export the current mesh"), {K(Qt::CTRL + Qt::Key_E), None}, Default, true, false, Window, SLOT(OnExportFile()), Translated},
    {M::ActExportSVG, TXT("Export SVG"), TXT("Export the current meshes in an SVG file"), {None, None}, Default, true, false, Window, SLOT(OnExportSVG()), Translated},
    {M::ActToolHelp, TXT("Tool Help"), TXT("Display Help for Current Tool"), {S(QKeySequence::HelpContents), None}, Default, true, false, Window, SLOT(OnToolHelp()), Translated},
    {M::ActOpen, TXT("Open"), TXT("Open a scene"), {S(QKeySequence::Open), None}, Default, true, false, Window, SLOT(OnOpenFile()), Translated},
    {M::ActSave, TXT("Save"), TXT("Save the current scene"), {S(QKeySequence::Save), None}, Default, true, false, Window, SLOT(OnSaveFile()), Translated},
    {M::ActImportVelto, TXT("Import Velto"), nullptr, {None, None}, Default, true, false, Window, SLOT(OnVelto()), Translated},
    {M::ActSaveToVelto, TXT("Save To Velto"), nullptr, {None, None}, Default, true, false, Window, SLOT(OnSaveToMarketPlace()), Translated},
    {M::ActSaveCopyToVelto, TXT("Save as a copy to Velto"), nullptr, {None, None}, Default, true, false, Window, SLOT(OnSaveCopyToMarketPlace()), Translated},
    {M::ActStartReelcast, "Start Reelcast", nullptr, {None, None}, Default, true, false, Window, SLOT(OnStartVorlog()), FixedText},
    {M::ActSendToVeltoDesign, TXT("Send to Velto Design"), nullptr, {None, None}, Default, true, false, Window, SLOT(OnSendToVeltoDesign()), Translated},
    {M::ActSaveAs, TXT("Save As"), TXT("Save the current scene"), {K(Qt::CTRL + Qt::SHIFT + Qt::Key_S), None}, Default, true, false, Window, SLOT(OnSaveAsFile()), SaveAsKey},
    {M::ActPreviousView, TXT("Previous View"), nullptr, {T("("), None}, Default, true, false, Window, SLOT(OnPreviousView()), Translated},
    {M::ActNextView, TXT("Next View"), nullptr, {T(")"), None}, Default, true, false, Window, SLOT(OnNextView()), Translated},
    {M::ActRecenterAtCursor, TXT("Recenter At Cursor"), nullptr, {K(Qt::Key_C), None}, App, false, false, Window, SLOT(OnReCenterViewAtCursor()), Translated},
    {M::ActToggleVisibility, TXT("Toggle Visibility"), TXT("Show/Hide selected objects"), {K(Qt::CTRL + Qt::Key_V), None}, Default, true, false, Window, SLOT(OnToggleVisibilityCheckButton()), Translated},
    {M::ActShowObjectsBrowser, TXT("Show Objects Browser"), TXT("Show/Hide Objects Browser"), {K(Qt::CTRL + Qt::SHIFT + Qt::Key_O), None}, Default, true, false, Window, SLOT(OnToggleObjectBrowser()), Translated},
    {M::ActShowAll, TXT("Show All"), TXT("Show all hidden objects"), {K(Qt::CTRL + Qt::SHIFT + Qt::Key_V), None}, Default, true, false, Window, SLOT(OnShowAll()), Translated},
    {M::ActSetTarget, TXT("Set as Target"), TXT("Set Surface as Target"), {K(Qt::Key_QuoteLeft), None}, App, false, false, Window, SLOT(OnSetTargetSurface()), Translated},
    {M::ActClearTarget, TXT("Clear Target"), TXT("Clear target surface"), {K(Qt::Key_AsciiTilde), None}, App, false, false, Window, SLOT(OnClearTargetSurface()), Translated},
    // Escape works in print preparation too: there the UI manager hands it to
    // the side panel, or cancels the overhang tool started from it.
    {M::ActCancel, TXT("Cancel/esc"), TXT("Cancel this operation"), {K(Qt::Key_Escape), None}, App, true, true, Manager, SLOT(OnCancelViaEscape()), PlainAction},
    {M::ActUndo, TXT("Undo"), nullptr, {S(QKeySequence::Undo), S(QKeySequence::Back)}, Default, true, false, Window, SLOT(OnUndo()), Translated},
    {M::ActRedo, TXT("Redo"), nullptr, {S(QKeySequence::Redo), S(QKeySequence::Forward)}, Default, true, false, Window, SLOT(OnRedo()), BothRedoKeys},
    {M::ActUndoSkipTools, TXT("Undo (Skip Tools)"), nullptr, {T("Shift+Alt+Left"), None}, Default, true, false, Window, SLOT(OnUndo_SkipTools()), Translated},
    {M::ActRedoSkipTools, TXT("Redo (Skip Tools)"), nullptr, {T("Shift+Alt+Right"), None}, Default, true, false, Window, SLOT(OnRedo_SkipTools()), Translated},
    {M::ActSelect, TXT("Select/s"), TXT("Select faces of the mesh"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginSelection()), Translated},
    {M::ActStrokeSelect, TXT("Stroke Select"), TXT("Select faces of the mesh"), {None, None}, Default, true, true, Window, SLOT(OnBeginStrokeSelection()), Translated},
    {M::ActUVLayout, TXT("UV Layout"), TXT("create new UV layout for mesh"), {None, None}, Default, true, true, Window, SLOT(OnBeginUVLayout()), Translated},
    {M::ActSetUV, TXT("SetUV"), TXT("Compute UV maps/layouts for selected areas"), {None, None}, Default, true, false, Window, SLOT(OnBeginSetUV()), Translated},
    {M::ActTestPythonMeshEdit, TXT("Test PythonMeshEdit"), TXT("Test PythonMeshEdit"), {None, None}, Default, true, true, Window, SLOT(OnBeginTestPythonMeshEdit()), Translated},
    {M::ActDiscard, TXT("Discard"), TXT("Delete the selected faces"), {K(Qt::Key_X), None}, App, true, true, Window, SLOT(OnHotKey_X()), Translated},
    {M::ActDelete, TXT("Delete"), TXT("Delete the current selection"), {K(Qt::Key_Delete), None}, App, true, true, Window, SLOT(OnBeginDeleteSelected()), PlainAction},
    {M::ActFlipNormals, TXT("Flip Normals"), TXT("Reverse orientation of the selected faces"), {None, None}, Default, true, true, Window, SLOT(OnBeginFlipNormals()), Translated},
    {M::ActCreateFaceGroup, TXT("Create FaceGroup"), TXT("Assign the selected faces to a new group"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginCreateFaceGroup()), Translated},
    {M::ActClearFaceGroup, TXT("Clear FaceGroup"), nullptr, {ToolKey, None}, App, true, true, Window, SLOT(OnBeginClearFaceGroup()), Translated},
    {M::ActEraseAndFill, TXT("Erase & Fill"), TXT("Replace the selected area with a smooth surface"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginReplace()), Translated},
    {M::ActAlignToTarget, TXT("Align To Target"), TXT("Align selected faces to Target"), {None, None}, Default, true, false, Window, SLOT(OnBeginAlignToTarget()), Translated},
    {M::ActAttractToTarget, TXT("Attract To Target"), TXT("Attract selected faces to Target"), {None, None}, Default, true, false, Window, SLOT(OnBeginAttractToTarget()), Translated},
    {M::ActReduce, TXT("Reduce"), TXT("Reduce the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginReduce()), Translated},
    {M::ActRemesh, TXT("Remesh"), TXT("Remesh the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginRemesh()), Translated},
    {M::ActExtrude, TXT("Extrude"), TXT("Extrude the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginExtrude()), Translated},
    {M::ActExtract, TXT("Extract"), TXT("Extract the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginExtract()), Translated},
    {M::ActOffset, TXT("Offset"), TXT("Offset the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginOffset()), Translated},
    {M::ActBridge, TXT("Bridge"), TXT("Add a bridge mesh between the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginBridge()), Translated},
    {M::ActTubeHandle, TXT("Tube Handle"), TXT("Connect the selected faces with a tube"), {None, None}, Default, true, false, Window, SLOT(OnBeginHandle()), Translated},
    {M::ActGrowHair, TXT("Grow Hair"), TXT("Grow hair on the selected faces"), {None, None}, Default, true, false, Window, SLOT(OnBeginHair()), Translated},
    {M::ActJoin, TXT("Join"), TXT("Join the selected faces along boundary edges"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginJoinBoundary()), Translated},
    {M::ActWeldBoundaries, TXT("Weld Boundaries"), TXT("Weld the boundary edges of the selected faces"), {None, None}, Default, true, false, Window, SLOT(OnBeginStitchBoundary()), Translated},
    {M::ActSmooth, TXT("Smooth"), TXT("Smooth the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginSmooth()), Translated},
    {M::ActSmoothBoundary, TXT("Smooth Boundary"), TXT("Smooth the boundary of the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginSmoothBoundary()), Translated},
    {M::ActWarp, TXT("Warp"), TXT("Warp the selected faces using simple handles"), {None, None}, Default, true, false, Window, SLOT(OnBeginDeform()), Translated},
    {M::ActSoftTransform, TXT("Soft Transform"), TXT("Transform the selected faces"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginFaceVariationalMove()), Translated},
    {M::ActConvertToOpenPart, TXT("Convert to Open Part"), TXT("Convert the current selection to a Part that can be dropped"), {None, None}, Default, true, false, Window, SLOT(OnBeginMakePart()), Translated},
    {M::ActConvertToSolidPart, TXT("Convert to Solid Part"), TXT("Convert the current selection to a Part that can be dropped"), {None, None}, Default, true, false, Window, SLOT(OnBeginMakeSolidPart()), Translated},
    {M::ActFitPrimitive, TXT("Fit Primitive"), TXT("Fit a primitive to the current selection"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginFitPrimitive()), Translated},
    {M::ActConvertToStamp, TXT("Convert to Stamp"), TXT("Convert the current selection to a Stamp that can be stamped"), {None, None}, Default, true, false, Window, SLOT(OnBeginMakePolygon()), Translated},
    {M::ActUnits, TXT("Units/Dimensions"), TXT("Set units/dimensions of the scene"), {ToolKey, None}, App, true, true, Manager, SLOT(userAnalysisActionUnits()), Translated},
    {M::ActMeasure, TXT("Measure"), TXT("Measure dimensions of the selected object(s)"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginMeasuring()), Translated},
    {M::ActMeshQuery, TXT("Mesh Query"), TXT("Query informatio about the selected mesh"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginMeshQuery()), Translated},
    {M::ActDuplicate, TXT("Duplicate"), TXT("Duplicate the selected mesh objects"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginDuplicate()), Translated},
    {M::ActSeparate, TXT("Separate"), TXT("Separate the selection into a new mesh"), {ToolKey, None}, OnWidget, true, false, Window, SLOT(OnBeginSeparate()), Translated},
    {M::ActSeparateShells, TXT("Separate Shells"), TXT("Separate all shells of the mesh"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginSeparateShells()), Translated},
    {M::ActHotkeyY, TXT("HotkeyY"), nullptr, {K(Qt::Key_Y), None}, App, true, true, Window, SLOT(OnHotKey_Y()), Translated},
    {M::ActAlign, TXT("Align"), TXT("Align the selected objects"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginAlignSO()), Translated},
    {M::ActPlaneCut, TXT("Plane Cut"), TXT("Cut the selected region with a plane."), {None, None}, Default, true, true, Window, SLOT(OnBeginFacePlanarCut()), Translated},
    {M::ActSmoothBrush, TXT("SmoothBrush/1"), TXT("Switch to the Smoothing Brush for smoothing the model"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginSmoothBrush()), Translated},
    {M::ActVolBrush, TXT("VolBrush/2"), nullptr, {ToolKey, None}, App, true, true, Window, SLOT(OnBeginVolBrush()), Translated},
    {M::ActSurfBrush, TXT("SurfBrush/3"), nullptr, {ToolKey, None}, App, true, true, Window, SLOT(OnBeginBrush()), Translated},
    {M::ActStamp, TXT("Stamp/4"), nullptr, {ToolKey, None}, App, true, true, Window, SLOT(OnBeginStamp()), Translated},
    {M::ActSelectAll, TXT("Select All"), TXT("Select all faces"), {K(Qt::CTRL + Qt::Key_A), None}, App, true, true, Window, SLOT(OnSelectAll()), Translated},
    {M::ActExpandRing, TXT("Expand Ring"), TXT("Expand Ring"), {K(Qt::Key_Greater), None}, App, true, true, Window, SLOT(OnExpandSelectionOneRing()), Translated},
    {M::ActContractRing, TXT("Contract Ring"), TXT("Contract Ring"), {K(Qt::Key_Less), None}, App, true, true, Window, SLOT(OnContractSelectionOneRing()), Translated},
    {M::ActOptimizeBoundary, TXT("Optimize Boundary"), TXT("Optimize Boundary"), {K(Qt::Key_O), None}, App, true, true, Window, SLOT(OnHotKey_O()), Translated},
    {M::ActInvert, TXT("Invert"), TXT("Invert the current selection"), {K(Qt::Key_I), None}, App, true, true, Window, SLOT(OnHotKey_I()), Translated},
    {M::ActInvertConnected, TXT("Invert (Connected)"), TXT("Invert the current selection, restricted to connected faces"), {K(Qt::SHIFT + Qt::Key_I), None}, App, true, true, Window, SLOT(OnInvertConnected()), Translated},
    {M::ActExpandToConnected, TXT("Expand to Connected"), TXT("Expand the current selection to include all connected faces"), {K(Qt::Key_E), None}, App, true, true, Window, SLOT(OnExpandToConnected()), Translated},
    {M::ActExpandToGroups, TXT("Expand to Groups"), TXT("Expand the current selection to include all connected faces with the same GroupID"), {K(Qt::Key_G), None}, App, true, true, Window, SLOT(OnExpandToConnectedGroups()), Translated},
    {M::ActExpandToSameGroups, TXT("Expand to Same Groups"), TXT("Expand the current selection to include all faces with the same GroupID"), {K(Qt::SHIFT + Qt::Key_G), None}, App, true, true, Window, SLOT(OnExpandToSameGroups()), Translated},
    {M::ActSelectVisible, TXT("Select Visible"), TXT("Select visible faces"), {None, None}, Default, true, false, Window, SLOT(OnSelectVisible()), Translated},
    {M::ActShowWireframe, TXT("Show Wireframe"), nullptr, {T("w"), None}, App, true, true, Window, SLOT(OnToggleWireframe()), Checkable},
    {M::ActShowBoundaries, TXT("Show Boundaries"), nullptr, {K(Qt::CTRL + Qt::SHIFT + Qt::Key_B), None}, App, true, true, Window, SLOT(OnToggleBoundaryInfo()), Checkable},
    {M::ActTransform, TXT("Transform"), nullptr, {ToolKey, None}, App, true, true, Window, SLOT(OnBeginTransform()), Translated},
    {M::ActCreatePivot, TXT("Create Pivot"), TXT("Create Pivot objects"), {ToolKey, None}, App, true, true, Window, SLOT(OnBeginCreatePivot()), Translated},
    {M::ActHotkeyQ, TXT("HotkeyQ"), nullptr, {K(Qt::Key_Q), None}, App, true, true, Window, SLOT(OnHotKey_Q()), Translated},
    {M::ActHotkeyZ, TXT("HotkeyZ"), nullptr, {K(Qt::Key_Z), None}, App, true, true, Window, SLOT(OnHotKey_Z()), Translated},
    {M::ActSignIn, TXT("Sign In"), nullptr, {None, None}, Default, true, false, Window, SLOT(OnSignIn()), Translated},
    {M::ActGoPremium, TXT("Go Premium"), nullptr, {None, None}, Default, true, false, Window, SLOT(OnGoPremium()), Translated},
    {M::ActConfigureProxy, TXT("Configure Proxy"), nullptr, {None, None}, Default, true, false, Window, SLOT(OnConfigureProxy()), Translated},
};

#undef TXT

// Only the number of rows is checked. Each id must also occur exactly once: a repeated id would
// overwrite one entry of m_vActions and leave another id without an action, and the count would
// still agree.
static_assert(sizeof(ActionTable) / sizeof(ActionTable[0]) == MainWindow::ActionCount,
              "one row per action of the window");

// Builds the full list of sequences for one action: the platform's Save As keys alone where that
// applies, otherwise the row's own keys in order, followed by the extra redo keys. An empty list
// means that the action has no shortcut.
QList<QKeySequence> ShortcutsOf(const ActionRow& row)
{
    QList<QKeySequence> vKeys;
    // On this platform the row's own key is not used at all: the standard Save As bindings replace
    // it. On any other value of GetPlatform() the row falls through to the loop and gets
    // Ctrl+Shift+S from the table.
    if ((row.nFlags & SaveAsKey) != 0 && xgm::AbstractUI::GetPlatform() == 1) {
        return QKeySequence::keyBindings(QKeySequence::SaveAs);
    }
    for (const Key& key : row.vKeys) {
        if (key.nKey != 0) {
            vKeys.append(QKeySequence(key.nKey));
        } else if (key.eStandard != QKeySequence::UnknownKey) {
            // Appends a whole list, not one sequence. For Undo the bindings of the standard Undo
            // key come first and those of the Back key after them, which keeps Undo the primary
            // shortcut.
            vKeys.append(QKeySequence::keyBindings(key.eStandard));
        } else if (key.pText != nullptr) {
            // No format is given, so the text is read as native text, unlike the portable text of
            // the tool rows.
            vKeys.append(QKeySequence(QString::fromLatin1(key.pText)));
        } else if (key.bToolRow && !ToolRowKey(row.pSlot).isEmpty()) {
            // The emptiness test above matters because an empty sequence in the list would make
            // the list itself non-empty, and the action would be given a shortcut that no key can
            // trigger.
            vKeys.append(ToolRowKey(row.pSlot));
        }
    }
    // Users bring both redo keys from other programs (the shortcuts sheet
    // names Ctrl+Y); the platform's standard Redo has only one of them.
    if ((row.nFlags & BothRedoKeys) != 0) {
        // These come last so that the platform's own redo key stays primary. If the standard
        // binding is Ctrl+Y, the loop adds Ctrl+Shift+Z and then skips Ctrl+Y, which is already in
        // the list; the contains() test keeps a sequence from being entered twice.
        for (const QKeySequence& key : {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), QKeySequence(Qt::CTRL + Qt::Key_Y)}) {
            if (!vKeys.contains(key)) {
                vKeys.append(key);
            }
        }
    }
    return vKeys;
}

}  // namespace

// Reads the table alone, so it can be called before the window or any action exists. It reports
// the keys fixed in the table or in the tool rows; standard keys are left out, because their
// sequences depend on the platform. The list includes actions that the window does not carry
// itself, such as Export.
std::vector<WindowShortcut> GetWindowShortcuts()
{
    std::vector<WindowShortcut> vShortcuts;
    for (const ActionRow& row : ActionTable) {
        QList<QKeySequence> vKeys;
        // The same order of tests as in ShortcutsOf(), without the standard keys and without the
        // Save As and redo flags. Save As is therefore listed with the table's Ctrl+Shift+S on
        // every platform. A new kind of key has to be added to both loops.
        for (const Key& key : row.vKeys) {
            if (key.nKey != 0) {
                vKeys.append(QKeySequence(key.nKey));
            } else if (key.pText != nullptr) {
                vKeys.append(QKeySequence(QString::fromLatin1(key.pText)));
            } else if (key.bToolRow && !ToolRowKey(row.pSlot).isEmpty()) {
                vKeys.append(ToolRowKey(row.pSlot));
            }
        }
        // Rows whose keys are all unset or standard, such as Import, Open and Undo, produce no
        // entry, so an entry in the result has at least one sequence.
        if (!vKeys.isEmpty()) {
            // The slot is passed on exactly as SLOT() wrote it, leading code included; whoever
            // compares it with a plain method name has to skip that first character.
            vShortcuts.push_back({row.pSlot, vKeys, row.eContext});
        }
    }
    return vShortcuts;
}

// Turns each table row into a live action: text, tooltip, keys, context, then the connection and
// the place in m_vActions. It is meant to run once, since a second run would create and connect a
// second set while the first, still owned by the window, kept its shortcuts.
void MainWindow::CreateActions()
{
    for (const ActionRow& row : ActionTable) {
        // The text is resolved here and stored in the action, so a later change of language does
        // not reach it by itself.
        const QString sText = (row.nFlags & FixedText) != 0 ? QString::fromLatin1(row.pText) : tr(row.pText);
        // Both kinds take the window as parent, which owns them and deletes them with itself;
        // m_vActions only refers to them. The result is handled as a QAction from here on.
        QAction* pAction =
            (row.nFlags & PlainAction) != 0 ? new QAction(sText, this) : new QActionExt(sText, this);
        // Without a tooltip of its own, a QAction shows one derived from its text, so a null entry
        // does not leave a tool button without any hint.
        if (row.pToolTip != nullptr) {
            pAction->setToolTip(tr(row.pToolTip));
        }
        const QList<QKeySequence> vKeys = ShortcutsOf(row);
        if (!vKeys.isEmpty()) {
            pAction->setShortcuts(vKeys);
        }
        pAction->setShortcutContext(row.eContext);
        pAction->setAutoRepeat(row.bAutoRepeat);
        // A checkable action flips its own check mark when triggered. The slot gets no state,
        // since triggered() is connected without its argument, so a toggle slot has to work out
        // the new state itself.
        pAction->setCheckable((row.nFlags & Checkable) != 0);
        // This is what makes a key work without the action being in any menu, as with the HotkeyY,
        // HotkeyQ and HotkeyZ rows, which exist for their key.
        if (row.bAddToWindow) {
            addAction(pAction);
        }
        // The cast gives both branches the common type QObject*, which the conditional needs. The
        // UI manager is fetched at this point, so its instance has to be available when the
        // actions are created.
        QObject* pReceiver = row.eReceiver == Manager ? static_cast<QObject*>(UIManager::GetInstance()) : this;
        // The slot name is resolved at run time. A misspelt slot or a wrong receiver still
        // compiles; Qt then prints a warning, the connection is not made and the command does
        // nothing.
        connect(pAction, SIGNAL(triggered()), pReceiver, row.pSlot);
        // The name is looked up among the window's commands only, so rows handled by the UI
        // manager are not tested. The mark is set after the text, keys and connection are in
        // place.
        if (row.eReceiver == Window && IsUnbuiltCommand(row.pSlot)) {
            MarkNotAvailableYet(pAction);
        }
        // Stored by id, which is how other code reaches the action; the position of the row plays
        // no part.
        m_vActions[row.eId] = pAction;
    }
}

}  // namespace fc
