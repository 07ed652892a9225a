/*
 * Links one tool to its widget set, passing presses, wheel steps and keys to the widgets and
 * looking up the scene, camera and renderer through the tool's manager. BindToTool must come first
 * for most of this to have an effect: unbound, the lookups return empty and the error texts fall
 * back to generic ones. Shutdown undoes the widget attachment. Settings pass through
 * RestoreSection and SaveSection, which both check the manager's undo/redo state.
 */
#include "libgui/toolui/ToolUI.h"

#include <QCoreApplication>
#include <QString>

#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {
namespace {

// Qt returns the source text itself when no translation is found, so the result is usable in any
// language.
QString Translated(const char* pText)
{
    return QCoreApplication::translate("ToolUI", pText);
}

}  // namespace

ToolUI::ToolUI() : m_pWidgetSet(std::make_shared<WidgetSet>()) {}

ToolUI::~ToolUI() = default;

// Runs before the widgets see the event, so that they act on a tool whose pending change has
// already been applied. An unbound UI skips it.
void ToolUI::FlushPendingAsyncChange()
{
    if (m_pBoundTool != nullptr && m_pBoundTool->IsAsyncChangePending(0)) {
        m_pBoundTool->FlushAsyncParameterChange(true);
    }
}

InteractionResult ToolUI::OnMouseDown(const MouseEvent& event)
{
    FlushPendingAsyncChange();
    return m_pWidgetSet->OnMouseDown(event);
}

InteractionResult ToolUI::OnMouseWheel(const SlideEvent& event)
{
    FlushPendingAsyncChange();
    return m_pWidgetSet->OnMouseWheel(event);
}

InteractionResult ToolUI::OnKeyEvent(const KeyEvent& event)
{
    FlushPendingAsyncChange();
    return m_pWidgetSet->OnKeyEvent(event);
}

void ToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    // Binding again without Shutdown would leave the widget set attached to the first tool, as
    // only the current one is remembered for detaching.
    m_pBoundTool = pTool;
    m_pToolManager = pManager;
    if (m_pBoundTool != nullptr) {
        m_pBoundTool->AddAttachment(m_pWidgetSet);
    }
}

void ToolUI::RestoreSettings() {}

// The tool pointer is kept, so GetTool still returns the tool after this call.
void ToolUI::Shutdown()
{
    if (m_pBoundTool != nullptr) {
        m_pBoundTool->RemoveAttachment(m_pWidgetSet);
    }
}

InteractionResult ToolUI::OnCopy(const std::shared_ptr<GenericClipboard>&)
{
    return InteractionResult();
}

void ToolUI::GetGenericFatalErrorMessage(QString& sTitle, QString& sText)
{
    sTitle = Translated("Error");
    sText = Translated("An unknown fatal error has ocurred in the current Tool. Aborting.");
}

void ToolUI::GetGenericAbortContinueMessage(QString& sTitle, QString& sText)
{
    sTitle = Translated("Continue?");
    sText = Translated("An unknown problem has ocurred in the current Tool. Continue?");
}

void ToolUI::GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (!GetToolsFailureMessage(nErrorCode, sTitle, sText)) {
        GetGenericFatalErrorMessage(sTitle, sText);
    }
}

// Ignores the code and doesn't ask the tool, unlike the fatal error and warning texts.
void ToolUI::GetAbortContinueMessage(unsigned int, QString& sTitle, QString& sText)
{
    GetGenericAbortContinueMessage(sTitle, sText);
}

void ToolUI::GetWarningMessage(unsigned int nErrorCode, QString& sTitle, QString& sText)
{
    if (!GetToolsFailureMessage(nErrorCode, sTitle, sText)) {
        sTitle = Translated("Warning");
        sText = Translated("The current Tool reported a problem, but has no warning message to show for it here.");
    }
}

bool ToolUI::GetToolsFailureMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) const
{
    if (m_pBoundTool == nullptr) {
        return false;
    }
    // Both strings are written only after the empty check, so a caller can fall back on false
    // without clearing anything. A message with a heading but no text counts as none.
    const Tool::FailureMessage message = m_pBoundTool->GetFailureMessage(nErrorCode);
    if (message.sText.empty()) {
        return false;
    }
    sTitle = Translated(message.sHeading.c_str());
    sText = QString::fromStdString(message.sText);
    return true;
}

std::shared_ptr<Scene> ToolUI::GetScene() const
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
    return pContext != nullptr ? pContext->GetScene() : nullptr;
}

std::shared_ptr<xgm::Camera> ToolUI::GetCamera() const
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetCamera() : nullptr;
}

std::shared_ptr<ToolRenderer> ToolUI::GetToolRenderer() const
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    std::shared_ptr<SceneUIContext> pContext =
        std::dynamic_pointer_cast<SceneUIContext>(pManager != nullptr ? pManager->GetContext() : nullptr);
    std::shared_ptr<SceneRenderer> pSceneRenderer = pContext != nullptr ? pContext->GetSceneRenderer() : nullptr;
    return pSceneRenderer != nullptr ? pSceneRenderer->FindToolRenderer(m_pBoundTool) : nullptr;
}

bool ToolUI::IsUndoRedoInProgress() const
{
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Without a manager the answer is false, so RestoreSection and SaveSection then go ahead.
    return pManager != nullptr && pManager->IsInUndoRedo();
}

InteractionResult ToolUI::CaptureSelf()
{
    // Needs a UI already owned by a shared pointer, so it can't be called from a constructor.
    return InteractionResult::MakeCapture(std::weak_ptr<InteractionHandler>(shared_from_this()));
}

void ToolUI::RestoreSection(const ToolSettingsSection& section) const
{
    if (!IsUndoRedoInProgress()) {
        // The result is dropped: a section ignored for its version leaves the tool's values as
        // they were, and the caller isn't told.
        section.Restore();
    }
}

void ToolUI::SaveSection(const ToolSettingsSection& section) const
{
    if (!IsUndoRedoInProgress()) {
        section.Save();
    }
}

}  // namespace fc
