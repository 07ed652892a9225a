/*
 * Intercepts key and focus events ahead of QLineEdit, emitting this class's signals first and, for
 * Return and Enter, in place of the default handling.
 */
#include "qtui/widgets/QSliderBarLineEdit.h"

#include <QKeyEvent>

QSliderBarLineEdit::QSliderBarLineEdit(QWidget* pParent) : QLineEdit(pParent) {}

void QSliderBarLineEdit::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) {
        // The early return skips QLineEdit's own Return handling, so one key press cannot emit
        // editingFinished twice.
        emit editingFinished();
        pEvent->accept();
        return;
    }
    QLineEdit::keyPressEvent(pEvent);
}

void QSliderBarLineEdit::focusInEvent(QFocusEvent* pEvent)
{
    emit onFocusIn();
    QLineEdit::focusInEvent(pEvent);
}

void QSliderBarLineEdit::focusOutEvent(QFocusEvent* pEvent)
{
    emit onFocusOut();
    QLineEdit::focusOutEvent(pEvent);
}
