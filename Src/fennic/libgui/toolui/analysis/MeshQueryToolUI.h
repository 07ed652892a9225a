#pragma once
// The mesh query tool's UI: a plain left press, and the drag after it, query
// the surface under the pointer (or the pivot object there, whose frame is
// queried). A right press, or a press with Shift or Ctrl, is left to the
// view. Every key is swallowed while the tool is active. The colour mode is
// kept in the settings section "MESH_QUERY_TOOL" (version 205). UI thread.

#include <memory>

#include "libgui/toolui/ToolUI.h"
#include "wm4/Wm4Vector2.h"

namespace fc {

class MeshQueryTool;
class ToolUIPivotHitAddOn;

class MeshQueryToolUI : public ToolUI
{
public:
    static constexpr int SettingsVersion = 205;

    MeshQueryToolUI();
    ~MeshQueryToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// Handled, nothing done.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Binds; another kind of tool is reported ("m_pTool").
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Unless undo or redo runs: the stored colour mode goes to the tool.
    void RestoreSettings() override;
    /// Unless undo or redo runs: stores the colour mode; then the base
    /// shutdown and no pivot stays marked.
    void Shutdown() override;

    /// Queries the pivot or the surface under the view pixel.
    void QueryAt(const Wm4::Vector2f& vScreen);

    std::shared_ptr<MeshQueryTool> GetQueryTool() const { return m_pTool; }
    bool IsDragging() const { return m_bDragging; }

private:
    std::shared_ptr<MeshQueryTool> m_pTool;
    bool m_bDragging = false;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pPivotHit;
};

}  // namespace fc
