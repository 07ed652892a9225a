/*
 * Paints the common background and optional double frame of the properties panels. The constructor
 * applies the combo box style sheet, and paintEvent draws the styled background first and the
 * frame over it.
 */
#include "qtui/panels/QPropertiesPanelWidget.h"

#include "sys/UIStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace {

// The closed outline through the four corners of a rectangle.
QPainterPath Outline(int nLeft, int nTop, int nRight, int nBottom)
{
    // Right and bottom are coordinates, not a width and a height.
    QPainterPath path;
    path.moveTo(nLeft, nTop);
    path.lineTo(nRight, nTop);
    path.lineTo(nRight, nBottom);
    path.lineTo(nLeft, nBottom);
    path.closeSubpath();
    return path;
}

}  // namespace

QPropertiesPanelWidget::QPropertiesPanelWidget(QWidget* pParent, Qt::WindowFlags flags, bool bFramed)
    : QWidget(pParent, flags), m_bFramed(bFramed)
{
    setStyleSheet(UIStyle::GetInstance()->GetComboBoxStyle());
}

QPropertiesPanelWidget::~QPropertiesPanelWidget() = default;

void QPropertiesPanelWidget::paintEvent(QPaintEvent* /*pEvent*/)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A QWidget subclass that overrides paintEvent gets its style sheet background only by drawing
    // PE_Widget itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (!m_bFramed) {
        return;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::HighQualityAntialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(QStringLiteral("#96938f")), 1));
    painter.drawPath(Outline(0, 0, width(), height()));
    painter.setPen(QPen(QColor(QStringLiteral("#ffffff")), 1));
    // The white outline is inset by one on each side: in a 100 by 50 panel it runs from (1, 1) to
    // (99, 49).
    painter.drawPath(Outline(1, 1, width() - 1, height() - 1));
}
