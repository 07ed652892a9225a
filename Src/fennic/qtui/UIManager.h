#pragma once
// The UI manager: the action bar at the left edge of the main window, the
// action panel that stands over the top-left corner of the 3D view and
// follows the active tool through the panel modes, Accept and Cancel, the
// tool properties widget of the active tool, the edit and analysis palettes,
// the tool-tip box, the tool help windows and the keys no tool took.
//
// The panels of some panel modes come with their tools' subsystems; until a
// mode has its own builder, the mode shows the active tool's properties
// widget in a plain panel shell. Buttons whose tool, panel or window command
// does not exist in this build are disabled rather than doing nothing.
// Main-window commands are reached by slot name, so that a command the
// window does not offer yet is known as missing.
//
// Every non-owning widget field is a guarded pointer: panels are deleted
// when the next panel replaces them, and a late signal must find null, not a
// freed widget.
//
// A process-wide QObject made on first use; UI thread only.

#include <QObject>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <qwindowdefs.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sys/PanelModes.h"

class BrushConfigBar;
class QAbstractButton;
class QAbstractSlider;
class QBoxLayout;
class QDockWidget;
class QKeyEvent;
class QModelIndex;
class QPushButton;
class QSize;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace xgm {
class MeshPart;
}

namespace fc {

class MainWindow;
class QFlyoutWidget;
class QPRXPanelWidget;
class QPrinterNameWidget;
class QToolPaneMenuButton;
class QShaderLibraryListView;
class QToolTip;
class QToolbarButton;
class Tool;
class ToolManager;
enum class ToolPalette;

class UIManager : public QObject
{
    Q_OBJECT
public:
    static UIManager* GetInstance();

    // Builds the tool properties container and the action bar (once per
    // main window) and shows the bar unless the program prints a file.
    void Initialize(bool bPrintMode);
    bool IsPrintMode() const { return m_bPrintMode; }

    // Makes the action interface live: the full menu bar, the bar's buttons
    // enabled (those whose target is missing stay disabled), the panels
    // cleared; from now on the panel switch and the tool tips work.
    void EnableUI();
    bool IsUIEnabled() const { return m_bUIEnabled; }
    // The same as EnableUI (the main window's name for it).
    void EnableActionBar() { EnableUI(); }
    // Disables the ten category buttons and the Gallery button.
    void DisableActionBar();
    bool IsActionBarEnabled() const { return m_bActionBarEnabled; }
    // Enables the main interface once the launch panel is out of the way
    // (EnableUI) and announces it.
    void EnableMainInterface();
    bool IsMainInterfaceEnabled() const { return m_bMainInterfaceEnabled; }
    void ShowActionBar(bool bShow);

    // Sets the panel mode to 0 and cancels the main tool manager's tools top
    // first (stopping when a cancel leaves the same tool on top), then
    // OnCancel.
    void CancelAllTools();

    // The Escape key is first offered to the interceptor; it answers true
    // when it took the key. An empty function removes it.
    using EscapeInterceptor = std::function<bool()>;
    void SetEscapeInterceptor(EscapeInterceptor interceptor) { m_EscapeInterceptor = std::move(interceptor); }

    // The pop-up panel that is open and the checkable button that opened it;
    // ClosePopup hides the panel and unchecks the button (a press in the 3D
    // view does).
    void SetOpenPopup(QWidget* pPanel, QAbstractButton* pToggle);
    void ClosePopup();

    // The panel that takes the wheel when the pointer is over it (null: none).
    // IsOverPanel answers for a point of the 3D view: true while that panel is
    // shown and holds the point.
    void SetWheelPanel(QWidget* pPanel) { m_pWheelPanel = pPanel; }
    bool IsOverPanel(int nX, int nY) const;

    // The 3D view's keys that no tool took: F1 over the empty start-up
    // dialog opens the keyboard shortcuts; in print preparation W toggles the
    // wireframe and F1 opens the tool help; otherwise A, Return and Enter
    // accept a tool finished with Accept/Cancel (not while typing, A not with
    // Ctrl), Return and Enter accept the custom symmetry plane while it is
    // edited, and Ctrl+Z and Ctrl+Y undo and redo while a text entry has the
    // focus. A key it takes is accepted; any other is ignored, so that Qt's
    // own key handling (the window's shortcuts) gets it.
    void HandleKeyPress(QKeyEvent* pEvent);

    // ---- panel modes ------------------------------------------------------------
    PanelMode CurrentPanelMode() const { return m_ePanelMode; }
    // The current mode's number (sys/PanelModes.h).
    int GetPanelMode() const { return static_cast<int>(m_ePanelMode); }
    int GetCategoryPanel() const { return m_nCategoryPanel; }
    int GetPanelTop() const { return m_nPanelTop; }
    // For tests and the panels of other subsystems that set a mode themselves
    // (by its number).
    void SetPanelMode(int nMode) { m_ePanelMode = static_cast<PanelMode>(nMode); }
    void SetCategoryPanel(int nCategory) { m_nCategoryPanel = nCategory; }
    // The panel mode of a tool id, given whether Extrude could start (face
    // selection: SelectEdit, else Select) and whether the tool finishes with
    // Accept/Cancel (ids outside the table: GenericAccept, else None). The
    // one-shot tools give DuplicateRan, WeldCracksRan, DiscardRan and
    // SeparateShellsRan.
    static PanelMode PanelModeForTool(int nToolType, bool bExtrudeCanStart, bool bUsesAcceptCancel);
    static bool IsOneShotTool(int nToolType);
    // Builds the panel of a mode (nothing for None, PartLibrary, the one-shot
    // tools' modes, SymmetryPlane and Gallery).
    void ShowPanelForMode(PanelMode eMode);
    // Hides and schedules for deletion every panel widget, resets the panel
    // top, hides the library pane, the tool properties container and the
    // slider.
    void ClearPanel();
    // Refills the tool properties container with the active tool's widget.
    void RebuildToolPropertiesPanel();
    // Modes 18, 31 and 32: the tool properties container at (4, 2).
    void CreatePropertiesOnlyPanel();
    // Mode 37: the align-to-target tool's properties, "Improve Solution",
    // "Reset", a status line and Accept/Cancel.
    void CreateAlignToTargetToolPanel();
    void UncheckCategoryButtons();
    // The widgets of the current panel (shells), in the order they were added.
    QList<QWidget*> GetPanelWidgets() const;
    // The container of the tool properties widget (null before Initialize).
    QWidget* GetToolPropertiesPanel() const { return m_pToolPropertiesPanel; }
    // Enables or disables a panel entry and recolours the labels of its layout.
    void SetWidgetEnabledWithLabels(QWidget* pWidget, bool bEnabled);
    // True when the tool can start now and the selection holds as many
    // visible objects as the type's rows need (tools/ToolRows.h).
    bool CanStartToolForSelection(unsigned int nToolType);
    // Enables the overhang row's buttons for whether supports exist.
    void UpdateOverhangPanelButtons(bool bSupportsExist);

    // The building blocks of the panels: a shell in the view at (4, 2) with
    // its column; a header (adds 36 to the panel top) with its separator; a
    // full-width button; the Accept/Cancel (or Export/Cancel) row.
    QWidget* CreatePanelShell(QVBoxLayout*& pColumn);
    void AddPanelHeader(QVBoxLayout* pColumn, const QString& sTitle, const QString& sIcon);
    QPushButton* CreateWideActionButton(const QString& sLabel);
    QWidget* CreateAcceptCancelRow(bool bExport);
    // An "Update" button (object name sPrefix + "UpdateButton", calling the
    // slot) over the Accept/Cancel row, framed as a panel (sPrefix +
    // "Actions"); the caller owns it.
    QWidget* CreateUpdateActionWidget(const QString& sPrefix, void (UIManager::*pUpdate)());
    // Below the make-solid tool's sections: its "Update" button and the
    // Accept/Cancel row, framed; the caller owns it.
    QWidget* CreateMakeSolidActionWidget();
    // The same below the make-pattern tool's sections.
    QWidget* CreateMakePatternActionWidget();
    // Mode 38: the interior-surface tool's properties, "Auto-Generate" and
    // an Accept/Cancel row.
    void CreateInteriorSurfaceToolPanel();
    // Mode 14: "Units/Dimensions" with the units bar, the tool properties
    // and "Done" (back to the analysis palette); the bar follows the scene's
    // settings while it lives.
    void CreateUnitsToolPanel();
    // The analysis tools' panels: the tool properties and "Done" (back to
    // the analysis palette) for thickness (13), measure (15, under a
    // header), mesh query (16), stability (17), strength (23) and slicing
    // (24); the tool properties, "Update" and Accept/Cancel for orientation
    // (34) and print-bed layout (35). The configuration bars of the measure
    // and stability panels come with the configuration bars.
    void CreateAnalysisDonePanel(PanelMode eMode);
    void CreatePrintPreparationPanel(PanelMode eMode);

    // ---- the selection pop-up menus ------------------------------------------------
    // The four menus of the select-edit panel (null until first opened) and
    // their buttons (null while the panel is not up).
    QFlyoutWidget* GetEditsMenu() const;
    QFlyoutWidget* GetConvertToMenu() const;
    QFlyoutWidget* GetDeformMenu() const;
    QFlyoutWidget* GetSelectionMenu() const;
    QToolPaneMenuButton* GetEditsMenuButton() const;
    QToolPaneMenuButton* GetConvertToMenuButton() const;
    QToolPaneMenuButton* GetDeformMenuButton() const;
    QToolPaneMenuButton* GetSelectionMenuButton() const;
    // Opens the menu of one of the menu buttons and gives it; null for any
    // other button.
    QWidget* OpenMenuForButton(QToolPaneMenuButton* pButton);
    // The first shown of the Edit, Convert To, Deform, Modify and Parts menus.
    QWidget* FindOpenMenu() const;

    // ---- the parts menu and the part folders -----------------------------------------
    // Refills the folder list from the library manager's part libraries
    // (paths with a built-in flag, in the libraries' order) and drops the
    // parts menu, which the next opening builds from the new list.
    void RefreshPartLibraryFolders();
    const QList<QPair<QString, bool>>& GetPartLibraryFolders() const { return m_lPartLibraryFolders; }
    // The header above the part library with the parts menu button; made
    // once, hidden with the panels.
    void CreateLibraryHeader();
    // Shows the main window's library pane over the view: type 0 the part
    // library below the library header (panel mode 1), type 2 the stamp
    // library (panel mode 2).
    void ShowLibraryPanel(int nType);
    // A part was added to the current part library (the part makers' hand-over):
    // the parts menu button shows the folder that received it.
    void PartLibraryPartAppended(const xgm::MeshPart& part, const std::string& utf8MeshFilename);
    QWidget* GetLibraryHeader() const { return m_pLibraryHeader; }
    QToolPaneMenuButton* GetPartsMenuButton() const;
    QFlyoutWidget* GetPartsMenu() const;
    // The rows of the parts menu that stands.
    QList<QPrinterNameWidget*> GetPartFilterWidgets() const;
    // The name of the current part folder (empty until one is chosen).
    static QString GetActivePartFolder() { return s_strActivePartFolder; }

    // ---- the action bar ---------------------------------------------------------
    QDockWidget* GetActionBar() const;
    // The ten category buttons in the column's order, then the Gallery button.
    std::vector<QToolbarButton*> GetCategoryButtons() const;
    QToolbarButton* GetGalleryButton() const;
    // The online gallery pane over the 3D view; null before its first visit.
    QWidget* GetGalleryPanel() const { return m_pGalleryPanel; }
    QToolbarButton* GetEditButton() const;
    QToolbarButton* GetAnalysisButton() const;
    QToolbarButton* GetSelectButton() const;
    QToolbarButton* GetFennicButton() const;
    // Size kind of the category buttons for the 3D view's height: 2 (44 px)
    // up to 624, 1 (54 px) up to 724, 0 (64 px) above.
    static int ButtonSizeKindForViewHeight(int nHeight);
    void UpdateActionBarButtonSize(const QSize& size);

    // ---- tool tips ---------------------------------------------------------------
    QToolTip* GetToolTip() const;
    QTimer* GetToolTipTimer() const;

    // ---- the make (slices) panel's values ----------------------------------------
    // The make tool takes the panel's method, direction and thickness through
    // this function (set by the subsystem that registers the make tool); it
    // answers false when the tool is not a make tool.
    using MakeValuesReceiver = std::function<bool(Tool&, int nMethod, int nDirection, double dThickness)>;
    void SetMakeValuesReceiver(MakeValuesReceiver receiver) { m_MakeValuesReceiver = std::move(receiver); }
    void SetMakeValues(int nMethod, int nDirection, double dThickness)
    {
        m_nMakeMethod = nMethod;
        m_nMakeDirection = nDirection;
        m_dMakeThickness = dThickness;
    }
    // The make tool's preview: runs it and gives the number of previewed
    // slices, or -1 when the tool is not a make tool. And the visual offset
    // (world units) of the make tool's UI; false when the tool has none.
    // Both are set by the subsystem that registers the make tool.
    using MakePreviewRunner = std::function<int(Tool&)>;
    using MakeVisualOffsetReceiver = std::function<bool(Tool&, double dOffset)>;
    void SetMakePreviewRunner(MakePreviewRunner runner) { m_MakePreviewRunner = std::move(runner); }
    void SetMakeVisualOffsetReceiver(MakeVisualOffsetReceiver receiver)
    {
        m_MakeVisualOffsetReceiver = std::move(receiver);
    }
    int GetMakeMethod() const { return m_nMakeMethod; }
    int GetMakeDirection() const { return m_nMakeDirection; }
    double GetMakeThickness() const { return m_dMakeThickness; }
    // The make panel's visual offset slider below the view (null while no
    // make panel is up).
    QAbstractSlider* GetSliceOffsetSlider() const;

    // ---- the units panel's bar -----------------------------------------------------
    // The units tool's configuration bar, made by the subsystem that builds
    // the configuration bars: the widget (made on the given parent), the
    // selection of a row in its three unit selectors (0 cm, 1 mm, 2 in) and
    // its refresh from the active units tool. RegisterStandardToolPanels
    // installs the units configuration bar when no factory is set; without a
    // factory the units panel has no bar.
    struct UnitsBar
    {
        QWidget* pWidget = nullptr;
        std::function<void(int nRow)> setUnitsRow;
        std::function<void()> updateFromTool;
    };
    using UnitsBarFactory = std::function<UnitsBar(QWidget* pParent)>;
    void SetUnitsBarFactory(UnitsBarFactory factory) { m_UnitsBarFactory = std::move(factory); }

    // ---- the tool-properties dispatcher -----------------------------------------
    // Each panel builder says which tools it serves and makes a panel for one
    // of them, on the given parent (the main window); tool subsystems add
    // theirs in the order their panels stack. CreateToolPropertiesWidget
    // (tool, parent) makes the property sections of a tool: every applicable
    // builder's panel, in that order, in one vertical layout on a new widget;
    // null when no builder serves the tool.
    using ToolPanelTest = std::function<bool(const std::shared_ptr<Tool>&)>;
    using ToolPanelBuilder = std::function<QWidget*(std::shared_ptr<Tool>, QWidget*)>;
    void AddToolPropertiesBuilder(ToolPanelTest appliesTo, ToolPanelBuilder build);
    /// The number of builders that serve the tool: the sections its
    /// properties bar stacks (none is made).
    size_t CountToolPropertiesBuilders(const std::shared_ptr<Tool>& pTool) const;
    void ClearToolPropertiesBuilders()
    {
        m_vPanelBuilders.clear();
        m_bStandardPanelsRegistered = false;
    }
    /// Adds the program's own panel builders (the brush and selection
    /// panels, then the analysis, hair, stamp and print-preparation panels,
    /// the solid-tool, transform and creation panels and the surface-edit
    /// panels) once, until the builders are cleared; Initialize calls it.
    void RegisterStandardToolPanels();
    QWidget* CreateToolPropertiesWidget(const std::shared_ptr<Tool>& pTool, QWidget* pParent);
    // The tool properties widget of the active tool ("ToolPropertiesWidget",
    // the properties panel width): its sections, then the Clear Selection row
    // (face selection), the overhang buttons (overhang tool) and, when asked
    // and the tool finishes with Accept/Cancel and its id is not excluded,
    // the Accept/Cancel row. Never null; the caller owns it.
    QWidget* CreateToolPropertiesWidget(bool bWithAcceptCancel);
    // Whether a tool id may get the Accept/Cancel row.
    static bool IsAcceptCancelExcluded(int nToolType);
    // The panel that shows the active tool's properties; null when none does.
    QWidget* GetToolPropertiesWidget() const { return m_pToolSection; }

signals:
    // The main interface was enabled (the launch panel went out of the way).
    void mainInterfaceEnabled();

public slots:
    // ---- the action bar's slots -------------------------------------------------
    void userActionBarFennic();
    void userActionBarImport();
    void userActionBarSelect();
    void userActionBarSculpt();
    void userActionBarStamp();
    void userActionBarEdits();
    void userActionBarAnalysis();
    void userActionBarShaders();
    void userActionBarMake();
    void userActionBarSeparateShells();
    void userActionBarExport();
    void userActionBarPRX();
    void userActionBarGallery();
    // The online gallery pane over the whole 3D view: made on the first
    // visit with the first page of assets, fitted to the view and shown on
    // every visit; the action bar makes way for it.
    void CreateGalleryPanel();
    void userActionBarDisabledButton();
    void userActionBarAddTube();

    /// The active tool's properties under an optional title, then an
    /// Accept/Cancel row (Export/Cancel for the vector-graphics export): the
    /// panel of every tool that ends with Accept and Cancel and has no panel
    /// of its own (modes 6 and 8).
    void CreateGenericAcceptPanel();
    /// The Fennic category: cancels a running tool, then shows the part
    /// library (the "Primitives" folder the first time).
    void CreateDefaultToolPanel();
    /// The generic accept panel and nothing else.
    void CreateDragDropToolPanel();

    // ---- palettes ----------------------------------------------------------------
    void CreateEditToolPanel();
    void CreateEdit_AcceptPanel();
    void CreateAnalysisToolPanel();
    /// Mode 27: the print side panel over the view's left edge, with the
    /// close button 10 px from the view's top right corner.
    void CreatePrintPreviewPanel();
    /// The print side panel while print preparation shows it, else null.
    QPRXPanelWidget* GetPrintPanel() const;
    /// The inspector's properties with Accept/Cancel, then "Auto Repair All" and "Done".
    void CreateInspectorToolPanel();

    // ---- the sculpt and selection panels and the selection menus -------------------
    // Mode 5: the Volume/Surface strip, the brush bar bound to the brush and
    // the tool properties below them.
    void CreateSculptToolPanel();
    // The sculpt panel's brush bar; null while the panel is not up.
    BrushConfigBar* GetBrushConfigBar() const;
    // Stored commands' brush choices by class name: the main (or mesh) brush
    // and the secondary brush, through the bar when it exists.
    void SelectPrimaryBrush(const std::string& sClassName);
    void SelectSecondaryBrush(const std::string& sClassName);
    // Mode 39: the smoothing brush's "Brush" and "SmoothBrush" sections at
    // the top of the view's left edge, under the checked Sculpt button.
    void CreateSmoothBrushToolPanel();
    // Mode 2: the stamp library down the view's left edge and, below it, a
    // strip of the stamp tool's properties; rebuilt when the view is resized.
    void CreateStampToolPanel();
    // Mode 3: the Brush/Lasso strip and the tool properties; in mode 4 only
    // the tool properties, below the select-edit panel.
    void CreateSelectToolPanel();
    // Mode 4: "Edit...", "Convert To..." (not with a non-manifold object),
    // "Deform..." and "Modify...", then the select panel.
    void CreateSelectEditPanel();
    void OnShowEditsMenu();
    void OnShowConvertToMenu();
    void OnShowDeformMenu();
    void OnShowSelectionMenu();
    // The pointer entered a menu button (the sender): its menu opens, and
    // another open menu hides.
    void OnEnterSelectionMenuButton();
    // The parts menu: the built-in folders, a line, then the user's folders
    // (or a note when there are none), each group by name.
    void OnShowPartsMenu();
    // Makes the folder of that name the current part folder: the button's
    // caption and icon, the library holding it current with that folder,
    // and the library panel rebuilt.
    void OnPartFilterClicked(const QString& name);

    // ---- the make (slices) panel -----------------------------------------------------
    // Mode 29: method, direction and thickness, "Compute", Accept/Cancel, and
    // the visual offset slider below the view (shown once a Compute gives
    // slices).
    void CreateMakeToolPanel();
    void OnMakeToolMethodChange(int index);
    // Also puts the visual offset slider back to 0 (no new preview).
    void OnMakeToolDirectionChange(int index);
    void OnMakeThicknessChanged(double value);
    void MakeSlicesToolPanel_Update();
    void MakeSlicesVisualOffsetChanged(int value);
    // The print-preparation panels' "Update": the orientation search again,
    // or the bed layout again, of the active tool of that kind.
    void OrientationToolPanel_Update();
    void PrintBedLayoutToolPanel_Update();
    // The make-solid panel's "Update": the active make-solid tool hands its
    // settings to its operator, and the view is drawn again with them.
    void MakeSolidToolPanel_Update();
    // The make-pattern panel's "Update": the active make-pattern tool asks
    // about memory and computes its pattern with the current settings.
    void MakePatternToolPanel_Update();

    // ---- the switches of the sculpt and select panels ----------------------------
    void OnVolumeSurfaceToggle(bool toggled);
    void OnPaintLassoToggle(bool toggled);

    // ---- the edit slots ----------------------------------------------------------
    void userEditActionMirror();
    void userEditActionDuplicate();
    void userEditActionTransform();
    void userEditActionCreatePivot();
    void userEditActionAlign();
    void userEditActionAlignToTarget();
    void userEditActionPlaneCut();
    void userEditActionCombine();
    void userEditActionUnion();
    void userEditActionIntersection();
    void userEditActionDifference();
    void userEditActionWeldCracks();
    void userEditActionMakeSolid();
    void userEditActionCreateInteriorSurface();
    void userEditActionExtractExteriorSurface();
    void userEditActionSplitNonManifoldSurface();
    void userEditActionMakePattern();
    void userEditActionHollow();
    void userEditActionGenerateFaceGroups();
    void userEditActionUnwrap();
    void OnAcceptEdits();
    void OnCancelEdits();
    // The interior-surface panel's "Auto-Generate": every border of the
    // active interior-surface tool gets a fill, then the surfaces are
    // computed; nothing for any other tool.
    void CreateInteriorSurfaceToolPanel_AutoGenerate();

    // ---- the align-to-target panel's buttons: one more solve, or back to the
    // identity, of the active tool when it is an align-to-target tool ----------
    void AlignToTargetToolPanel_Update();
    void AlignToTargetToolPanel_Reset();

    // ---- the analysis slots ------------------------------------------------------
    void userAnalysisActionInspector();
    void userAnalysisActionThickness();
    void userAnalysisActionUnits();
    void userAnalysisActionMeasure();
    void userAnalysisActionMeshQuery();
    void userAnalysisActionStability();
    void userAnalysisActionOrientation();
    void userAnalysisActionPrintBedLayout();
    void userAnalysisActionStrength();
    void userAnalysisActionOverhangs();
    void userAnalysisActionSlicing();
    void userAnalysisActionDeviation();
    void userAnalysisActionClearance();

    // The panel switch: derives the panel mode from the active tool (or the
    // checked category button) and builds its panel when the mode changed
    // (or the panel shows another tool); shows the action bar, except in
    // print preparation. While the tool manager passes through tools (an
    // undo, a redo, ending all tools) it only notes that it was asked, and
    // FinishWaitingToolPanel does the update once the stack has settled.
    void UpdateToolPanel();
    void FinishWaitingToolPanel();

    // ---- tool tips and positions ---------------------------------------------------
    // A new tool-tip box with the message at (0.3 w, 0.9 h) of the view,
    // hidden after 8 s; replaces the one shown.
    void UpdateToolTipWidget(QString msg, bool bHasExtendedHelp = true, bool bSetFocus = true);
    // The active tool's short description as a tool tip.
    void UpdateToolTipWidget();
    // Hides the tool-tip box when it shows the message.
    void HideToolTipWidget(const QString& msg);
    void OnUpdatePosition(const QSize& size);
    void OnUpdateToolTipPosition(const QSize& size);
    void OnToolTipTimeOut();

    // ---- accept and cancel ---------------------------------------------------------
    void OnAccept();
    // Cancels the running tool's operation and leads to the panel of the mode.
    void OnCancel();
    // Escape: a focused text entry, then the interceptor, then an open menu
    // or pop-up, else OnCancel.
    void OnCancelViaEscape();
    /// Closes the open menu or pop-up, if any (an active pop-up window, a
    /// selection menu, the shaders pop-up, the open panel pop-up); true when
    /// one was closed.
    bool CloseOpenPopupForEscape();

    // Opens the panel that sets the custom symmetry plane (a tool panel's
    // custom-plane button; announced by symmetryCustomPlanePanelRequested()):
    // "Reset Symmetry Plane" and Accept/Cancel; the brush settings edit the
    // plane, and a transformable tool's plane is saved for Cancel.
    void CreateSymmetryCustomPLaneToolPanel();
    // Ends the editing of the custom symmetry plane (Return and Enter do).
    void OnSymmetryCustomPLaneAccept();
    // Puts the saved plane back on the tool (when it is transformable), then
    // ends the editing as Accept does.
    void OnSymmetryCustomPLaneCancel();
    // Puts the active brush tool's symmetry plane (volume or surface brush)
    // back to x = 0 through the origin; other tools are left alone.
    void ResetCustomSymmetryPlane();
    void updateActionBarForActiveSelection();
    // Puts the print panel's close button back 10 px from the view's top
    // right corner.
    void OnUpdateCloseButtonPosition(const QSize& size);
    // The print-preparation menu's "Save Scene", "Save Scene as..." and
    // "Export": the print side panel's own commands while it is shown.
    void printerFileSaveScene();
    void printerFileSaveSceneAs();
    void printerFileSave();
    // Opens the help window of the active tool with the tool status text's
    // title and help page, centred over the main window, or brings back the
    // one already open for that title. Nothing for the placeholder title
    // "ToolTitle", an empty title or an empty page; reports
    // "Fennic.Tooltip.PanelClicked" first.
    void LaunchToolTipWindow();

    // The shaders pop-up: built on first use with the current shader
    // library's list, then shown beside the Shaders button and given the
    // focus. Its hiding pops the button out again. A click on a shader
    // applies it to the view; the Shaders button, a click outside or Escape
    // closes it.
    void CreateShadersToolPanel();
    void HideShadersPanel();
    // The Shaders button: shows the pop-up, or closes it when it is open.
    void ToggleShadersPanel();
    // Makes the shader of the pop-up's row the view's active shader. A shader
    // that draws texture coordinates, chosen while no model shown has any,
    // is not applied: a message says so and the row of the shader in use is
    // current again.
    static void ApplyShaderOfRow(const QModelIndex& index);
    // Makes the pop-up list's current row the active shader's.
    void ShowActiveShaderRow();
    // Imports a light image into the shader library through the pop-up's list.
    void ImportShader();

signals:
    void symmetryCustomPlanePanelRequested();

public:
    // The category button the shaders pop-up belongs to (the action bar's).
    void SetShadersButton(QAbstractButton* pButton);
    QWidget* GetShadersPanel() const { return m_pShadersPanel; }
    QAbstractButton* GetShadersButton() const;
    QShaderLibraryListView* GetShaderListView() const;

    // The open help window of a tool title; null when there is none.
    QWidget* FindHelpWindow(const QString& sTitle) const;

    // Runs a slot of the main window by name; false when there is no window
    // or the window has no such slot.
    static bool CallWindowSlot(const char* pSlot);
    static bool HasWindowSlot(const char* pSlot);

    // A line of a selection pop-up menu (their tables).
    struct MenuRow;

private:
    UIManager() = default;

    struct PanelBuilderEntry
    {
        ToolPanelTest appliesTo;
        ToolPanelBuilder build;
    };
    // Starts afresh when the main window it served was replaced.
    MainWindow* Window();
    std::shared_ptr<ToolManager> CurrentToolManager();
    std::shared_ptr<Tool> ActiveTool();
    void CreateActionBar();
    void ApplyButtonAvailability();
    void SetSixLooks(bool bActive);
    // Accepts the active tool, then cancels every tool with a guard.
    void AcceptAndStop();
    // The palette's buttons, from the rows of tools/ToolRows.h that sit in it.
    void BuildPalette(PanelMode eCategory, QToolbarButton* pButton, ToolPalette ePalette);
    // Cancels the main tool manager's running tools, top first.
    void CancelRunningTools();
    void ShowToolPropertiesShell();
    void AddToolSections(QBoxLayout* pColumn, const std::shared_ptr<Tool>& pTool, QWidget* pParent);
    QWidget* CreateClearSelectionRow();
    QWidget* CreateOverhangRow();
    void RunEditSlot(const char* pEvent, const char* pWindowSlot);
    QWidget* AddWidgetToView(QWidget* pWidget);
    // Places a widget of the view's scene (or a plain child) at a view position.
    static void PlaceInView(QWidget* pWidget, int nX, int nY);
    // The selection menus' building blocks.
    QFlyoutWidget* BuildPopupMenu(QVBoxLayout*& pColumn);
    QPushButton* CreateMenuRow(const MenuRow& row);
    QToolPaneMenuButton* CreateMenuButton(const QString& sCaption, void (UIManager::*slot)());
    QWidget* CreateSwitchStrip(QWidget* pLeftIcon, const QString& sLeft, QWidget* pRightIcon, const QString& sRight,
                               QPushButton*& pToggle);
    void ShowSelectionMenu(QPointer<QWidget>& pMenu, const MenuRow* pRows, size_t nRows, int nY,
                           std::map<int, QPointer<QPushButton>>* pMap, QList<QPointer<QPushButton>>* pList,
                           QToolPaneMenuButton* pButton);

    std::vector<PanelBuilderEntry> m_vPanelBuilders;
    EscapeInterceptor m_EscapeInterceptor;
    QPointer<QWidget> m_pOpenPopup;
    QPointer<QAbstractButton> m_pPopupToggle;
    QPointer<QWidget> m_pWheelPanel;
    bool m_bPrintMode = false;
    bool m_bActionBarEnabled = false;
    bool m_bStandardPanelsRegistered = false;
    bool m_bMainInterfaceEnabled = false;
    // The button the shaders pop-up belongs to, and the pop-up's list.
    QPointer<QAbstractButton> m_pShadersPopupButton;
    QPointer<QShaderLibraryListView> m_pShaderListView;
    // The native ids of the open tool help windows, by tool title.
    std::map<QString, WId> m_mHelpWindows;

    QPointer<MainWindow> m_pServedWindow;
    bool m_bUIEnabled = false;
    QList<QPointer<QWidget>> m_lPanelWidgets;
    QPointer<QWidget> m_pToolPropertiesPanel;
    QPointer<QPRXPanelWidget> m_pPRXPanel;
    QPointer<QPushButton> m_pCloseButton;
    // The panel holding the shown tool's properties, and that tool.
    QPointer<QWidget> m_pToolSection;
    std::weak_ptr<Tool> m_pSectionTool;
    PanelMode m_ePanelMode = PanelMode::None;
    bool m_bPanelUpdateWaiting = false;
    int m_nCategoryPanel = 0;
    int m_nPanelTop = 0;
    int m_nMakeDirection = 2;
    int m_nMakeMethod = 0;
    double m_dMakeThickness = 0.0;
    MakeValuesReceiver m_MakeValuesReceiver;
    // The plane of the tool when the custom symmetry plane panel opened.
    float m_vSavedSymmetryOrigin[3] = {0.0f, 0.0f, 0.0f};
    float m_mSavedSymmetryRotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    UnitsBarFactory m_UnitsBarFactory;
    MakePreviewRunner m_MakePreviewRunner;
    MakeVisualOffsetReceiver m_MakeVisualOffsetReceiver;
    QPointer<QAbstractSlider> m_pSliceOffsetSlider;
    QPointer<QDockWidget> m_pActionBar;
    QPointer<QToolbarButton> m_pImportButton;
    QPointer<QToolbarButton> m_pFennicButton;
    QPointer<QToolbarButton> m_pSelectButton;
    QPointer<QToolbarButton> m_pSculptButton;
    QPointer<QToolbarButton> m_pStampButton;
    QPointer<QToolbarButton> m_pEditButton;
    QPointer<QToolbarButton> m_pAnalysisButton;
    QPointer<QToolbarButton> m_pShadersButton;
    QPointer<QToolbarButton> m_pExportButton;
    QPointer<QToolbarButton> m_pPRXButton;
    QPointer<QToolbarButton> m_pGalleryButton;
    QPointer<QWidget> m_pGalleryPanel;
    QPointer<QWidget> m_pToolTip;
    QString m_sToolTipText;
    QPointer<QTimer> m_pToolTipTimer;
    QPointer<QWidget> m_pShadersPanel;
    QPointer<QWidget> m_pEditsMenu;
    QPointer<QWidget> m_pConvertToMenu;
    QPointer<QWidget> m_pDeformMenu;
    QPointer<QWidget> m_pSelectionMenu;
    QPointer<QWidget> m_pPartsMenu;
    QPointer<QToolPaneMenuButton> m_pEditsMenuButton;
    QPointer<QToolPaneMenuButton> m_pConvertToMenuButton;
    QPointer<QToolPaneMenuButton> m_pDeformMenuButton;
    QPointer<QToolPaneMenuButton> m_pSelectionMenuButton;
    QPointer<QToolPaneMenuButton> m_pPartsMenuButton;
    // The rows of the Edit and Deform menus by tool id, and of the Convert To
    // and Modify menus in menu order.
    std::map<int, QPointer<QPushButton>> m_mEditsMenuItems;
    std::map<int, QPointer<QPushButton>> m_mDeformMenuItems;
    QList<QPointer<QPushButton>> m_vConvertToMenuItems;
    QList<QPointer<QPushButton>> m_vSelectionMenuItems;
    QList<QPair<QString, bool>> m_lPartLibraryFolders;
    QList<QPointer<QPrinterNameWidget>> m_lPartFilterWidgets;
    QPointer<QObject> m_pPartsMenuLayout;
    static QString s_strActivePartFolder;
    // The sculpt panel's brush bar.
    QPointer<QWidget> m_pBrushConfigBar;
    QPointer<QWidget> m_pLibraryHeader;
    QPointer<QPushButton> m_pGenerateSupportButton;
    QPointer<QPushButton> m_pRemoveSupportsButton;
    QPointer<QPushButton> m_pOptimizeOrientationButton;
    QPointer<QPushButton> m_pConvertToSolidButton;
};

}  // namespace fc
