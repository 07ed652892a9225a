/*
 * Places items row by row in DoLayout, which serves both the height query and the real placement,
 * so both follow the same wrapping. heightForWidth runs it in test mode, while setGeometry lets it
 * move the items. Spacing is looked up in steps: the constructor's value, then the parent through
 * SmartSpacing, then the style of the item's widget.
 */
#include "qtui/widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* pParent, int nMargin, int nHSpacing, int nVSpacing)
    : QLayout(pParent), m_nHSpace(nHSpacing), m_nVSpace(nVSpacing)
{
    setContentsMargins(nMargin, nMargin, nMargin, nMargin);
}

FlowLayout::FlowLayout(int nMargin, int nHSpacing, int nVSpacing) : m_nHSpace(nHSpacing), m_nVSpace(nVSpacing)
{
    setContentsMargins(nMargin, nMargin, nMargin, nMargin);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items, though not the widgets in them. The loop ends when takeAt returns
    // null for the empty list.
    while (QLayoutItem* pItem = takeAt(0)) {
        delete pItem;
    }
}

void FlowLayout::addItem(QLayoutItem* pItem) { m_vItems.append(pItem); }

int FlowLayout::horizontalSpacing() const
{
    return m_nHSpace >= 0 ? m_nHSpace : SmartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_nVSpace >= 0 ? m_nVSpace : SmartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::count() const { return m_vItems.size(); }

QLayoutItem* FlowLayout::itemAt(int nIndex) const
{
    // QLayout's callers walk the items until they get null, so an index out of range has to be
    // answered, not asserted.
    return nIndex >= 0 && nIndex < m_vItems.size() ? m_vItems.at(nIndex) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int nIndex)
{
    return nIndex >= 0 && nIndex < m_vItems.size() ? m_vItems.takeAt(nIndex) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return Qt::Horizontal | Qt::Vertical; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int nWidth) const { return DoLayout(QRect(0, 0, nWidth, 0), true); }

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, false);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* pItem : m_vItems) {
        size = size.expandedTo(pItem->minimumSize());
    }
    const QMargins margins = contentsMargins();
    // Twice the margin in both directions (the margins are equal on all sides).
    size += QSize(2 * margins.left(), 2 * margins.top());
    return size;
}

int FlowLayout::DoLayout(const QRect& rect, bool bTestOnly) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    int x = area.x();
    int y = area.y();
    int nRowHeight = 0;

    for (QLayoutItem* pItem : m_vItems) {
        const QWidget* pWidget = pItem->widget();
        int nSpaceX = horizontalSpacing();
        if (nSpaceX == -1 && pWidget != nullptr) {
            nSpaceX = pWidget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        }
        int nSpaceY = verticalSpacing();
        if (nSpaceY == -1 && pWidget != nullptr) {
            nSpaceY = pWidget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);
        }
        const QSize hint = pItem->sizeHint();
        int nNextX = x + hint.width() + nSpaceX;
        // A positive row height means that the row already has an item, so an item wider than the
        // area does not leave an empty row above it. In an area 100 wide with spacings of 10 and
        // 5, items of 40 by 20 start at x = 0 and 50; the third would end at 140 and goes to x =
        // 0, y = 25.
        if (nNextX - nSpaceX > area.right() && nRowHeight > 0) {
            x = area.x();
            y = y + nRowHeight + nSpaceY;
            nNextX = x + hint.width() + nSpaceX;
            nRowHeight = 0;
        }
        if (!bTestOnly) {
            pItem->setGeometry(QRect(QPoint(x, y), hint));
        }
        x = nNextX;
        nRowHeight = std::max(nRowHeight, hint.height());
    }
    // y is the top of the last row, so that row's height is added; taking off rect.y() turns the
    // position into a height.
    return y + nRowHeight - rect.y() + margins.bottom();
}

int FlowLayout::SmartSpacing(QStyle::PixelMetric metric) const
{
    QObject* pParent = parent();
    // The -1 passes the decision on to DoLayout, which asks the item's widget. A layout's parent
    // is either a widget or another layout, which the casts below rely on.
    if (pParent == nullptr) {
        return -1;
    }
    if (pParent->isWidgetType()) {
        auto* pParentWidget = static_cast<QWidget*>(pParent);
        return pParentWidget->style()->pixelMetric(metric, nullptr, pParentWidget);
    }
    return static_cast<QLayout*>(pParent)->spacing();
}
