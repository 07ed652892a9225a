#pragma once
// The user interface of the drop-solid-part tool: one placement gizmo in the
// widget set, the operation type kept in the tool settings ("OperationType"
// of "DRAGDROP_SOLID_TOOL") for parts without an operation preference, and
// the texts of the fatal errors a solid part can cause (1001, 1005, 1006).
//
// A part's preference p (1-4) forces operation p - 1 and never changes the
// stored choice.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class DragDropSolidPartManipWidget;
class DropSolidPartTool;

class DropSolidPartToolUI : public ToolUI
{
public:
    static constexpr const char* OperationTypeKey = "OperationType";

    DropSolidPartToolUI();
    ~DropSolidPartToolUI() override;

    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, keeps the tool (reported as "m_pTool" when it is no
    /// drop-solid-part tool) and puts the gizmo into the widget set.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// The part's preference, else the stored operation type.
    void RestoreSettings() override;
    /// Stores the operation type (parts without a preference), then shuts down.
    void Shutdown() override;
    void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;
    virtual std::shared_ptr<DragDropSolidPartManipWidget> CreateManipWidget();

    std::shared_ptr<DropSolidPartTool> GetDropTool() const { return m_pTool; }
    std::shared_ptr<DragDropSolidPartManipWidget> GetManipWidget() const { return m_pManipWidget; }

private:
    std::shared_ptr<DropSolidPartTool> m_pTool;
    std::shared_ptr<DragDropSolidPartManipWidget> m_pManipWidget;
};

}  // namespace fc
