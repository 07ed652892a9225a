#pragma once
// The ordered widgets of one tool UI.
//
// The set is an input handler that offers presses, drags, releases, hover
// moves, wheel steps and keys to its widgets in the order they were added;
// the first answer that is not 0 is returned unchanged, so a widget that
// captures names itself and gets the rest of the gesture from the view.
// Double clicks and hold ticks are not offered. It is also a renderable
// attachment of the tool: the scene renderer draws its widgets in the tool's
// three passes, in insertion order (a later widget over an earlier one).
//
// The tool UI creates it empty, attaches it when it binds to its tool and
// detaches it when it shuts down. Widgets are added and removed only by the
// tool UI's own operations, never from inside a widget's event or draw; an
// event or draw visits the widgets the set held when it began.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "libgui/renderers/IRenderable.h"
#include "libgui/toolui/InteractionHandler.h"

namespace fc {

class Widget;

class WidgetSet : public std::enable_shared_from_this<WidgetSet>, public InteractionHandler, public IRenderable
{
public:
    WidgetSet();
    ~WidgetSet() override;
    WidgetSet(const WidgetSet&) = delete;
    WidgetSet& operator=(const WidgetSet&) = delete;

    /// Appends the widget; its index (the number of widgets before).
    uint32_t AddWidget(const std::shared_ptr<Widget>& pWidget);
    /// Removes the first entry of that widget, keeping the others' order. A
    /// widget not in the set is reported ("found != m_vWidgets.end()") and
    /// nothing changes.
    void RemoveWidget(const std::shared_ptr<Widget>& pWidget);
    bool HasWidget(const std::shared_ptr<Widget>& pWidget) const;
    void RemoveAllWidgets();
    size_t GetWidgetCount() const { return m_vWidgets.size(); }

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    /// True, adding nothing, while the set holds no widget (it draws
    /// nothing); false while it holds some, whose drawing is not measured.
    bool AddOverlayScreenBounds(xgm::ScreenBoundsAccumulator&) override { return m_vWidgets.empty(); }

private:
    std::vector<std::shared_ptr<Widget>> m_vWidgets;
};

}  // namespace fc
