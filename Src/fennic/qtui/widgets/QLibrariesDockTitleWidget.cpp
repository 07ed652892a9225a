/*
 * Paints the tab strip and turns clicks on it into a change of library. paintEvent() also lays out
 * the tab rectangles that the mouse handlers test, so a tab can be hit only after the first paint,
 * and a new margin moves the hit areas with the next one.
 */
#include "qtui/widgets/QLibrariesDockTitleWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "sys/UIStyle.h"

namespace {

// Every tab is this wide, whatever its icon.
constexpr int kTabWidth = 19;

}  // namespace

QLibrariesDockTitleWidget::QLibrariesDockTitleWidget(QWidget* pParent)
    : QWidget(pParent), m_sTitle(QStringLiteral("Libs"))
{
    const char* const icons[kTabCount] = {":/lib_MeshParts.png", ":/lib_Shaders.png", ":/lib_BrushTextures.png",
                                          ":/lib_Polygons.png"};
    for (int i = 0; i < kTabCount; ++i) {
        m_vIcons[i] = QImage(QLatin1String(icons[i]));
    }
    m_TitleFont = UIStyle::GetInstance()->GetSmallFont();
    m_TitleFont.setBold(true);
}

void QLibrariesDockTitleWidget::setLibraryType(int nType, bool bEmit)
{
    // Not range checked: a value outside 0 to 3 is stored and simply leaves no tab framed. With
    // bEmit set, the signal goes out even when the type is unchanged.
    m_nCurrentType = nType;
    if (bEmit) {
        emit libraryTypeChanged(nType);
    }
    update();
}

void QLibrariesDockTitleWidget::setTabMargin(int nMargin)
{
    if (nMargin != m_nMargin) {
        m_nMargin = nMargin;
        update();
    }
}

void QLibrariesDockTitleWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().window());
    painter.drawRect(area);

    const int m = m_nMargin;
    const int t = area.top();
    for (int i = 0; i < kTabCount; ++i) {
        // The first icon sits one margin in; each later one a tab width and
        // two margins per tab from the left edge.
        const int x = i == 0 ? m : i * (kTabWidth + 2 * m);
        painter.drawImage(QPoint(x, m + t), m_vIcons[i]);
        // With margin 1 the icons sit at x = 1, 21, 42 and 63, and the rectangles start one pixel
        // to the left, at 0, 20, 41 and 62, each 19 wide.
        m_vTabRects[i] = QRect(x - 1, m + t, kTabWidth, m + 22 + t);
    }
    if (m_nCurrentType >= 0 && m_nCurrentType < kTabCount) {
        QPen pen(palette().text(), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_vTabRects[m_nCurrentType]);
    }
}

void QLibrariesDockTitleWidget::mousePressEvent(QMouseEvent* pEvent)
{
    m_bArmed = false;
    for (int i = 0; i < kTabCount; ++i) {
        if (m_vTabRects[i].contains(pEvent->pos())) {
            pEvent->accept();
            m_nPressedTab = i;
            m_bArmed = true;
            return;
        }
    }
    // A press beside the tabs is left to the parent widget, and with m_bArmed false the release is
    // not acted on.
    pEvent->ignore();
}

void QLibrariesDockTitleWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
}

void QLibrariesDockTitleWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (!m_bArmed) {
        return;
    }
    pEvent->accept();
    // Releasing off the pressed tab cancels the click, and the current tab emits nothing.
    // m_nPressedTab is a valid index here because m_bArmed is set only together with it.
    if (m_vTabRects[m_nPressedTab].contains(pEvent->pos()) && m_nPressedTab != m_nCurrentType) {
        m_nCurrentType = m_nPressedTab;
        emit libraryTypeChanged(m_nCurrentType);
        update();
    }
    m_bArmed = false;
}
