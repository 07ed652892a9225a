/*
 * Turns mouse drags into value steps on top of the spin box's normal handling. A press sets the
 * reference point, moves measure from it and carry it along, and the release closes the drag.
 */
#include "qtui/widgets/QDraggableDoubleSpinBox.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

#include "sys/UIStyle.h"

QDraggableDoubleSpinBox::QDraggableDoubleSpinBox(QWidget* pParent) : QTypedDoubleSpinBox(pParent)
{
    setFont(UIStyle::GetInstance()->GetSmallFont());
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

QDraggableDoubleSpinBox::~QDraggableDoubleSpinBox() = default;

void QDraggableDoubleSpinBox::mousePressEvent(QMouseEvent* pEvent)
{
    QDoubleSpinBox::mousePressEvent(pEvent);
    if (pEvent->isAccepted()) {
        m_bDragging = false;
        m_LastPos = m_StartPos = pEvent->pos();
    }
}

void QDraggableDoubleSpinBox::mouseMoveEvent(QMouseEvent* pEvent)
{
    QDoubleSpinBox::mouseMoveEvent(pEvent);
    if (!pEvent->isAccepted()) {
        return;
    }
    const QPoint pos = pEvent->pos();
    const float fDX = static_cast<float>(pos.x() - m_LastPos.x());
    const float fDY = static_cast<float>(m_LastPos.y() - pos.y());
    if (!m_bDragging) {
        if (std::sqrt(fDX * fDX + fDY * fDY) > static_cast<float>(QApplication::startDragDistance())) {
            m_bDragging = true;
        }
    }
    if (!m_bDragging) {
        return;
    }
    // With a singleStep of 0.1, moving 12 right and 3 up adds 0.1 x 15 = 1.5, while equal travel
    // right and down cancels out. The value is read afresh each time, so travel past a range end
    // is dropped and turning back acts at once.
    setValue(value() + singleStep() * static_cast<double>(fDX + fDY));
    m_LastPos = pos;
}

void QDraggableDoubleSpinBox::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QDoubleSpinBox::mouseReleaseEvent(pEvent);
    if (m_bDragging) {
        // setValue() does not emit editingFinished(), so slots that commit on it depend on this;
        // they still see isDragging() true.
        emit editingFinished();
    }
    m_bDragging = false;
}

void QDraggableDoubleSpinBox::focusInEvent(QFocusEvent* pEvent)
{
    emit onFocusIn();
    QDoubleSpinBox::focusInEvent(pEvent);
}

void QDraggableDoubleSpinBox::focusOutEvent(QFocusEvent* pEvent)
{
    emit onFocusOut();
    QDoubleSpinBox::focusOutEvent(pEvent);
}
