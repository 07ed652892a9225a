/*
 * Extends a line edit so that its owner hears of focus changes and Escape keeps the focus in the
 * editor.
 */
#include "qtui/panels/QObjectItemNameEdit.h"

namespace fc {

QObjectItemNameEdit::QObjectItemNameEdit(QWidget* pParent) : QLineEdit(pParent) {}

bool QObjectItemNameEdit::TakeKeyboardFocus()
{
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool QObjectItemNameEdit::HandleEscape()
{
    if (IFocusedTextEntryWidget::GetFocused() == nullptr) {
        return false;
    }
    // Escape neither ends the editing nor reaches the running tool.
    setFocus(Qt::OtherFocusReason);
    return true;
}

void QObjectItemNameEdit::focusInEvent(QFocusEvent* pEvent)
{
    emit onFocusIn();
    QLineEdit::focusInEvent(pEvent);
}

void QObjectItemNameEdit::focusOutEvent(QFocusEvent* pEvent)
{
    // Directly connected slots finish before the base class handles the event, so a row's rename
    // is settled by then.
    emit onFocusOut();
    QLineEdit::focusOutEvent(pEvent);
}

}  // namespace fc
