/*
 * Passes input and draw calls on to an ordered list of shared widgets. Input goes through
 * OfferInOrder, which stops at the first handled result, while the draw passes visit every widget.
 * Both work on a copy of m_vWidgets, so a change to the set cannot invalidate a running loop, and
 * the copied references keep the widgets alive until it ends.
 */
#include "libgui/widgets/WidgetSet.h"

#include <algorithm>

#include "Core/MeshToolsAssert.h"
#include "libgui/widgets/Widget.h"

namespace fc {
namespace {

typedef std::vector<std::shared_ptr<Widget>> WidgetList;

// Offers the event to each widget of the list in order; the first answer that
// is not 0, unchanged. The list is a copy: a widget that goes from the set
// during the event is still called safely.
template <class Offer>
InteractionResult OfferInOrder(const WidgetList& vWidgets, Offer offer)
{
    for (const std::shared_ptr<Widget>& pWidget : vWidgets) {
        InteractionResult result = offer(*pWidget);
        if (result.nCode != InteractionResult::NotHandled) {
            return result;
        }
    }
    return InteractionResult();
}

}  // namespace

WidgetSet::WidgetSet() = default;

WidgetSet::~WidgetSet() = default;

uint32_t WidgetSet::AddWidget(const std::shared_ptr<Widget>& pWidget)
{
    // The pointer must not be null, because the loops dereference every entry. Duplicates are not
    // filtered: a widget added twice is drawn twice and needs two removals.
    m_vWidgets.push_back(pWidget);
    // The index holds only until an earlier widget is removed: with A, B and C at 0, 1 and 2,
    // removing A moves C to 1.
    return static_cast<uint32_t>(m_vWidgets.size() - 1);
}

void WidgetSet::RemoveWidget(const std::shared_ptr<Widget>& pWidget)
{
    const WidgetList::iterator found = std::find(m_vWidgets.begin(), m_vWidgets.end(), pWidget);
    fcASSERT(found != m_vWidgets.end());
    // Tested again after the assert because execution can continue past it, and erasing end() is
    // undefined.
    if (found != m_vWidgets.end()) {
        m_vWidgets.erase(found);
    }
}

bool WidgetSet::HasWidget(const std::shared_ptr<Widget>& pWidget) const
{
    return std::find(m_vWidgets.begin(), m_vWidgets.end(), pWidget) != m_vWidgets.end();
}

void WidgetSet::RemoveAllWidgets()
{
    // Releases the set's references; a widget with no other owner is destroyed here, unless the
    // copy in a running loop still holds it.
    m_vWidgets.clear();
}

InteractionResult WidgetSet::OnMouseDown(const MouseEvent& event)
{
    // Capturing the event by reference is enough, since the lambda is called only before
    // OfferInOrder returns.
    return OfferInOrder(WidgetList(m_vWidgets), [&event](Widget& w) { return w.OnMouseDown(event); });
}

InteractionResult WidgetSet::OnMouseDrag(const MouseEvent& event)
{
    return OfferInOrder(WidgetList(m_vWidgets), [&event](Widget& w) { return w.OnMouseDrag(event); });
}

InteractionResult WidgetSet::OnMouseUp(const MouseEvent& event)
{
    return OfferInOrder(WidgetList(m_vWidgets), [&event](Widget& w) { return w.OnMouseUp(event); });
}

InteractionResult WidgetSet::OnMouseMove(const MouseEvent& event)
{
    return OfferInOrder(WidgetList(m_vWidgets), [&event](Widget& w) { return w.OnMouseMove(event); });
}

InteractionResult WidgetSet::OnMouseWheel(const SlideEvent& event)
{
    return OfferInOrder(WidgetList(m_vWidgets), [&event](Widget& w) { return w.OnMouseWheel(event); });
}

InteractionResult WidgetSet::OnKeyEvent(const KeyEvent& event)
{
    return OfferInOrder(WidgetList(m_vWidgets), [&event](Widget& w) { return w.OnKeyEvent(event); });
}

void WidgetSet::Render(Renderer* pRenderer)
{
    // The range-based for keeps the temporary list, and with it the widgets' references, until the
    // loop is over.
    for (const std::shared_ptr<Widget>& pWidget : WidgetList(m_vWidgets)) {
        pWidget->Render(pRenderer);
    }
}

void WidgetSet::RenderOverlay(Renderer* pRenderer)
{
    for (const std::shared_ptr<Widget>& pWidget : WidgetList(m_vWidgets)) {
        pWidget->RenderOverlay(pRenderer);
    }
}

void WidgetSet::RenderOnTop(Renderer* pRenderer)
{
    for (const std::shared_ptr<Widget>& pWidget : WidgetList(m_vWidgets)) {
        pWidget->RenderOnTop(pRenderer);
    }
}

}  // namespace fc
