/*
 * Runs QPushButton's own handling first in each mouse handler, then follows the pointer from an
 * accepted press to the release, turning travel beyond the drag threshold into signals.
 */
#include "qtui/widgets/QDraggableButton.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

QDraggableButton::QDraggableButton(QWidget* pParent) : QPushButton(pParent) { setCheckable(false); }

void QDraggableButton::mousePressEvent(QMouseEvent* pEvent)
{
    m_bTracking = false;
    m_bDragging = false;
    QPushButton::mousePressEvent(pEvent);
    if (pEvent->isAccepted()) {
        m_CurPos = m_LastPos = m_StartPos = pEvent->globalPos();
        m_bTracking = true;
    }
}

void QDraggableButton::mouseMoveEvent(QMouseEvent* pEvent)
{
    QPushButton::mouseMoveEvent(pEvent);
    // Once a drag runs, moves count even when the base class leaves them unaccepted, as it does
    // while the pointer stays outside the button.
    if (!m_bTracking || !(m_bDragging || pEvent->isAccepted())) {
        return;
    }
    m_CurPos = pEvent->globalPos();
    const float fDX = static_cast<float>(m_CurPos.x() - m_LastPos.x());
    const float fDY = static_cast<float>(m_LastPos.y() - m_CurPos.y());
    if (!m_bDragging && std::sqrt(fDX * fDX + fDY * fDY) > static_cast<float>(QApplication::startDragDistance())) {
        m_bDragging = true;
        emit dragStarted();
    }
    if (m_bDragging) {
        emit dragUpdated(m_CurPos, m_LastPos, m_StartPos);
        m_LastPos = m_CurPos;
    }
}

void QDraggableButton::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // A clicked() slot runs inside this call and still sees isDragging() true after a drag;
    // dragEnded() slots see it false.
    QPushButton::mouseReleaseEvent(pEvent);
    m_bDragging = false;
    m_bTracking = false;
    emit dragEnded();
}
