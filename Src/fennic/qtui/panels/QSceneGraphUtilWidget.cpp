/*
 * Resizes another widget by dragging: a press records the cursor and the browser's size, and each
 * move sets a new size from these, leaving the top-left corner in place.
 */
#include "qtui/panels/QSceneGraphUtilWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace fc {

QSceneGraphUtilWidget::QSceneGraphUtilWidget(QWidget* pBrowser, QWidget* pParent)
    : QWidget(pParent), m_pBrowser(pBrowser)
{
}

void QSceneGraphUtilWidget::mousePressEvent(QMouseEvent* pEvent)
{
    // Global coordinates are needed because the grip itself moves as the browser grows.
    m_nPressX = pEvent->globalPos().x();
    m_nPressY = pEvent->globalPos().y();
    m_nHeight = m_pBrowser->height();
    m_nWidth = m_pBrowser->width();
}

void QSceneGraphUtilWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QSize minimum = m_pBrowser->minimumSize();
    // The size comes from the start of the drag, not from the last move, so nothing adds up:
    // pressed at x 500 with width 300, a move to 530 gives 330 and a move back to 500 gives 300
    // again.
    const int nWidth = std::max(minimum.width(), m_nWidth + (pEvent->globalPos().x() - m_nPressX));
    const int nHeight = std::max(minimum.height(), m_nHeight + (pEvent->globalPos().y() - m_nPressY));
    m_pBrowser->setGeometry(m_pBrowser->x(), m_pBrowser->y(), nWidth, nHeight);
}

void QSceneGraphUtilWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_nPressX = 0;
    m_nPressY = 0;
}

void QSceneGraphUtilWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace fc
