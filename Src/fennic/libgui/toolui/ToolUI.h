#pragma once
// The base of the tool user interfaces: the object that takes the 3D view's
// input while its tool is active, owns the tool's widgets, keeps the tool's
// stored settings and supplies the texts of the tool's error boxes.
//
// Start-up registers one unbound prototype per tool type id with each
// context's input handler. Whenever the tool stack changes, the handler shuts
// down the UIs it had and makes a copy of the prototype (Clone) for each tool
// that now takes input, binding it to the tool (BindToTool) before the tool is
// activated; right after the activation it asks the UI to restore the tool's
// settings (RestoreSettings), and at the next stack change, after the tool was
// deactivated, Shutdown saves them. A bound UI is never rebound.
//
// Input: a press, a wheel step or a key first applies a pending asynchronous
// parameter change of the tool, then goes to the widget set, whose answer is
// returned unchanged. Drags, releases and hover moves are not offered to the
// widgets: a widget that wants the drag captures on the press and gets the
// rest of the gesture from the view.
//
// Settings: a UI keeps its tool's values in the tool's settings section
// (Tool::TypeToString) through a ToolSettingsSection, which RestoreSection
// and SaveSection run; neither runs while the history undoes or redoes.
//
// Held by shared references; the capture it asks for names it weakly. UI
// thread only.

#include <memory>

#include "libgui/toolui/InteractionHandler.h"

class QString;

namespace xgm {
class Camera;
}

namespace fc {

class GenericClipboard;
class Scene;
class Tool;
class ToolManager;
class ToolRenderer;
class ToolSettingsSection;
class WidgetSet;

class ToolUI : public InteractionHandler, public std::enable_shared_from_this<ToolUI>
{
public:
    /// An empty widget set; unbound.
    ToolUI();
    ~ToolUI() override;
    ToolUI(const ToolUI&) = delete;
    ToolUI& operator=(const ToolUI&) = delete;

    /// Applies a pending asynchronous change of the tool, then the widget set answers.
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    /// A new, unbound UI of the same class.
    virtual std::shared_ptr<ToolUI> Clone() = 0;
    /// Keeps the tool and (weakly) its manager and attaches the widget set to
    /// the tool. A concrete UI calls this first, then makes its widgets.
    virtual void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager);
    /// Called right after the bound tool's activation; nothing here.
    virtual void RestoreSettings();
    /// Called before the UI is dropped: detaches the widget set from the tool.
    /// A concrete UI saves its settings first and empties its widget set after.
    virtual void Shutdown();
    /// The main window's Copy while the tool is active; not handled here.
    virtual InteractionResult OnCopy(const std::shared_ptr<GenericClipboard>& pClipboard);

    /// The bound tool's failure message for the code (Tool::GetFailureMessage); where
    /// it has none, "Error" and the unknown-fatal-error text (translated).
    virtual void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText);
    /// "Continue?" and the unknown-problem question (translated).
    virtual void GetAbortContinueMessage(unsigned int nErrorCode, QString& sTitle, QString& sText);
    /// The bound tool's failure message for the code; where it has none, "Warning" and
    /// a text saying that a warning should have been shown here.
    virtual void GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText);

    /// The base texts, for others that fall back to them.
    static void GetGenericFatalErrorMessage(QString& sTitle, QString& sText);
    static void GetGenericAbortContinueMessage(QString& sTitle, QString& sText);
    /// The bound tool's failure message for the code, its heading translated; false
    /// (leaving both untouched) when the tool is unbound or its text for the code is empty.
    bool GetToolsFailureMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) const;

    // ---- accessors: empty when unbound or the manager is gone ---------------------

    std::shared_ptr<Tool> GetTool() const { return m_pBoundTool; }
    std::shared_ptr<ToolManager> GetToolManager() const { return m_pToolManager.lock(); }
    std::shared_ptr<WidgetSet> GetWidgetSet() const { return m_pWidgetSet; }
    std::shared_ptr<Scene> GetScene() const;
    std::shared_ptr<xgm::Camera> GetCamera() const;
    /// The bound tool's renderer in the scene renderer of the manager's scene
    /// UI context; empty when the context is not a scene UI context.
    std::shared_ptr<ToolRenderer> GetToolRenderer() const;
    /// The manager's history is undoing or redoing.
    bool IsUndoRedoInProgress() const;

protected:
    /// The answer that makes this UI the capturing handler.
    InteractionResult CaptureSelf();
    /// Reads the section into the tool (see ToolSettingsSection::Restore);
    /// nothing while the history undoes or redoes.
    void RestoreSection(const ToolSettingsSection& section) const;
    /// Writes the tool's values to the section and stores the settings;
    /// nothing while the history undoes or redoes.
    void SaveSection(const ToolSettingsSection& section) const;

private:
    void FlushPendingAsyncChange();

    std::shared_ptr<WidgetSet> m_pWidgetSet;
    std::shared_ptr<Tool> m_pBoundTool;
    std::weak_ptr<ToolManager> m_pToolManager;
};

}  // namespace fc
