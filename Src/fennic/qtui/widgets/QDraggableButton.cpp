#include "qtui/widgets/QDraggableButton.h"

#include <QApplication>
#include <QMouseEvent>

QDraggableButton::QDraggableButton(QWidget* pParent) : QPushButton(pParent) {}

void QDraggableButton::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton) {
        m_bPressed = true;
        m_bDragging = false;
        m_StartPos = m_LastPos = pEvent->globalPos();
    }
    QPushButton::mousePressEvent(pEvent);
}

void QDraggableButton::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_bPressed) {
        QPushButton::mouseMoveEvent(pEvent);
        return;
    }
    const QPoint pos = pEvent->globalPos();
    if (!m_bDragging && (pos - m_StartPos).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    m_bDragging = true;
    emit dragUpdated(pos, m_LastPos, m_StartPos);
    m_LastPos = pos;
    pEvent->accept();
}

void QDraggableButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    const bool bWasDragging = m_bDragging && pEvent->button() == Qt::LeftButton;
    if (pEvent->button() == Qt::LeftButton) {
        m_bPressed = false;
        m_bDragging = false;
    }
    if (bWasDragging) {
        // A drag is not a click.
        setDown(false);
        pEvent->accept();
        emit dragEnded();
        return;
    }
    QPushButton::mouseReleaseEvent(pEvent);
}
