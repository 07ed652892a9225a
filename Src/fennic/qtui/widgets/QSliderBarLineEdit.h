#pragma once
// The small text entry of the slider bar and of the numeric entries. Return
// and Enter always end the entry (editingFinished), whatever its validator
// says of the text; focus changes are reported before the default handling,
// so a focus-out reports onFocusOut before the line edit's own
// editingFinished.

#include <QLineEdit>

class QSliderBarLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit QSliderBarLineEdit(QWidget* pParent = nullptr);

signals:
    void onFocusIn();
    void onFocusOut();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;
};
