#pragma once
// The user interface of the drop tool: one placement gizmo in the widget
// set does all pointer interaction (it moves, turns and sizes the decal and
// tilts the part through the tool's fc::IDecal and fc::IDragDrop), and the
// texts of the errors that the part-library initializer reports through the
// tool (fatal errors 1001-1006, questions 1100 and 1101).

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class DragDropManipWidget;
class DropTool;

class DropToolUI : public ToolUI
{
public:
    DropToolUI();
    ~DropToolUI() override;

    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, keeps the tool as a drop tool (reported as "m_pTool"
    /// when it is not one) and puts the gizmo into the widget set.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Base shutdown; the gizmo leaves the widget set.
    void Shutdown() override;
    void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;
    void GetAbortContinueMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;
    virtual std::shared_ptr<DragDropManipWidget> CreateManipWidget();

    /// The drop tools' fatal-error texts; false for a code without one, or
    /// (bSolidPart) one that only open parts can cause.
    static bool FindFatalErrorText(unsigned int nErrorCode, bool bSolidPart, QString& sTitle, QString& sText);

    std::shared_ptr<DropTool> GetDropTool() const { return m_pTool; }
    std::shared_ptr<DragDropManipWidget> GetManipWidget() const { return m_pManipWidget; }

private:
    std::shared_ptr<DropTool> m_pTool;
    std::shared_ptr<DragDropManipWidget> m_pManipWidget;
};

}  // namespace fc
