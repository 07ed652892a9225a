#pragma once
// The user interface of the create-pivot tool: a press places the tool's
// preview frame from the pointer ray and a drag moves it (hovering does not);
// a double click (on its release), A, or Q creates pivots there. T flips
// "Link To Target"; Q creates one pivot from the frame the previous tool
// published (placement mode 30) and then returns to the placement mode in
// use. The UI keeps the tool's placement mode, frame mode, symmetric and
// link options in the tool's settings section (version 205), restored after
// each activation and stored at shutdown, except while undo or redo runs; a
// restore of stored settings also takes the brushes' symmetry frame.

#include <memory>

#include "libgui/toolui/ToolUI.h"

namespace fc {

class CreatePivotTool;
class ToolSettingsSection;

class CreatePivotToolUI : public ToolUI
{
public:
    static constexpr int SettingsVersion = 205;
    /// The keys of its settings section.
    static constexpr const char* kPositionMode = "PositionMode";
    static constexpr const char* kFrameMode = "FrameMode";
    static constexpr const char* kSymmetric = "Symmetric";
    static constexpr const char* kLinked = "Linked";

    CreatePivotToolUI();
    ~CreatePivotToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    bool WantsDoubleClick() override;
    /// A capture while the tool has a preview frame; else not handled.
    InteractionResult OnMouseDoubleClick(const MouseEvent& event) override;
    /// Creates pivots at the preview frame.
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    std::shared_ptr<ToolUI> Clone() override;
    /// Reports "m_pTool" for a tool that is not a create-pivot tool.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void RestoreSettings() override;
    void Shutdown() override;

    bool IsDragging() const { return m_bDragging; }

private:
    /// The four entries, read from and written to the bound tool.
    ToolSettingsSection MakeSettingsSection() const;

    std::shared_ptr<CreatePivotTool> m_pTool;
    bool m_bDragging = false;
};

}  // namespace fc
