#pragma once
// The UI manager: the tool panels and the action bar around the 3D view. This
// first version holds what the main window asks of it: initialisation per
// mode, enabling and disabling the interface (enabling builds the full menu
// bar), the Escape key with its interceptor, cancelling tools, the open
// pop-up panel that a press in the 3D view closes, the panel that takes the
// wheel over the view, and the slots
// that the window's actions and the print-preparation menu reach, and the
// tool-properties dispatcher with the active tool's property section. The
// action bar and the tool-tip box themselves are not built yet; their update
// slots do nothing.
//
// A process-wide QObject made on first use; UI thread only.

#include <QObject>

#include <QPointer>
#include <qwindowdefs.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QSize;
class QWidget;

namespace fc {

class QShaderLibraryListView;
class Tool;

class UIManager : public QObject
{
    Q_OBJECT
public:
    static UIManager* GetInstance();

    // Sets the interface up for the mode (print mode or modelling).
    void Initialize(bool bPrintMode);
    bool IsPrintMode() const { return m_bPrintMode; }

    // Builds the main window's full menu bar and enables the action bar.
    void EnableActionBar();
    void DisableActionBar();
    bool IsActionBarEnabled() const { return m_bActionBarEnabled; }
    // Enables the main interface once the launch panel is out of the way:
    // the tool panel follows the active tool again (the tool palette's
    // buttons are enabled here when the palette exists).
    void EnableMainInterface();
    bool IsMainInterfaceEnabled() const { return m_bMainInterfaceEnabled; }

    // Cancels the running tool of the main window's current context.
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
    // Ctrl), and Ctrl+Z and Ctrl+Y undo and redo while a text entry has the
    // focus. A key it takes is accepted; any other is ignored, so that Qt's
    // own key handling (the window's shortcuts) gets it.
    void HandleKeyPress(QKeyEvent* pEvent);

    // The tool-properties dispatcher. Each panel builder says which tools it
    // serves and makes a panel for one of them, on the given parent (the
    // main window); tool subsystems add theirs in the order their panels
    // stack. CreateToolPropertiesWidget makes the property section of a
    // tool: every applicable builder's panel, in that order, in one vertical
    // layout on a new widget; null when no builder serves the tool.
    using ToolPanelTest = std::function<bool(const std::shared_ptr<Tool>&)>;
    using ToolPanelBuilder = std::function<QWidget*(std::shared_ptr<Tool>, QWidget*)>;
    void AddToolPropertiesBuilder(ToolPanelTest appliesTo, ToolPanelBuilder build);
    void ClearToolPropertiesBuilders()
    {
        m_vPanelBuilders.clear();
        m_bStandardPanelsRegistered = false;
    }
    /// Adds the program's own panel builders (the brush and selection
    /// panels, then the analysis, hair, stamp and print-preparation panels)
    /// once, until the builders are cleared; Initialize calls it.
    void RegisterStandardToolPanels();
    QWidget* CreateToolPropertiesWidget(const std::shared_ptr<Tool>& pTool, QWidget* pParent);
    // The property section shown for the active tool; null when none is.
    QWidget* GetToolPropertiesWidget() const { return m_pToolSection; }

signals:
    // The main interface was enabled (the launch panel went out of the way).
    void mainInterfaceEnabled();

public slots:
    // Shows the property section of the main window's active tool over the
    // left side of the 3D view, made anew when the active tool changed and
    // deleted with the tool's end (the panels refresh themselves meanwhile).
    void UpdateToolPanel();
    // Opens the panel that sets the custom symmetry plane (a tool panel's
    // custom-plane button). The panel itself is not built yet: the request
    // is only announced by symmetryCustomPlanePanelRequested().
    void CreateSymmetryCustomPLaneToolPanel();
    // Ends the editing of the custom symmetry plane (Return and Enter do).
    void OnSymmetryCustomPLaneAccept();
    void updateActionBarForActiveSelection();
    void OnUpdateCloseButtonPosition(const QSize& size);
    // Escape: the interceptor, else OnCancel.
    void OnCancelViaEscape();
    // Cancels the running tool's operation.
    void OnCancel();
    // Reports "Fennic.Analysis.Units" and opens the scene-units dialog.
    void userAnalysisActionUnits();
    // The print-preparation menu's "Save Scene", "Save Scene as..." and
    // "Export" (they come with the print tool).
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
    // focus. Its hiding pops the button out again.
    void CreateShadersToolPanel();
    void HideShadersPanel();
    // Imports a light image into the shader library through the pop-up's list.
    void ImportShader();

signals:
    void symmetryCustomPlanePanelRequested();

public:
    // The category button the shaders pop-up belongs to (the action bar's).
    void SetShadersButton(QAbstractButton* pButton);
    QWidget* GetShadersPanel() const { return m_pShadersPanel; }
    QShaderLibraryListView* GetShaderListView() const;

    // The open help window of a tool title; null when there is none.
    QWidget* FindHelpWindow(const QString& sTitle) const;

private:
    UIManager() = default;

    struct PanelBuilderEntry
    {
        ToolPanelTest appliesTo;
        ToolPanelBuilder build;
    };

    std::vector<PanelBuilderEntry> m_vPanelBuilders;
    QPointer<QWidget> m_pToolSection;
    std::weak_ptr<Tool> m_pSectionTool;
    EscapeInterceptor m_EscapeInterceptor;
    QPointer<QWidget> m_pOpenPopup;
    QPointer<QAbstractButton> m_pPopupToggle;
    QPointer<QWidget> m_pWheelPanel;
    bool m_bPrintMode = false;
    bool m_bActionBarEnabled = false;
    bool m_bStandardPanelsRegistered = false;
    bool m_bMainInterfaceEnabled = false;
    QPointer<QAbstractButton> m_pShadersButton;
    QPointer<QWidget> m_pShadersPanel;
    QPointer<QShaderLibraryListView> m_pShaderListView;
    // The native ids of the open tool help windows, by tool title.
    std::map<QString, WId> m_mHelpWindows;
};

}  // namespace fc
