#pragma once
// A double spin box whose value follows a mouse drag over it: once the
// pointer has moved farther than the start-drag distance from the press,
// every move adds singleStep x (dx + dy) pixels, right and up counting
// positive (the range clamps). A release that ends a drag emits
// editingFinished(). onFocusIn() and onFocusOut() announce focus changes
// before the default handling.

#include "qtui/widgets/TypedNumbers.h"
#include <QPoint>

class QDraggableDoubleSpinBox : public QTypedDoubleSpinBox
{
    Q_OBJECT

public:
    explicit QDraggableDoubleSpinBox(QWidget* pParent = nullptr);
    ~QDraggableDoubleSpinBox() override;

    bool isDragging() const { return m_bDragging; }

signals:
    void onFocusIn();
    void onFocusOut();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    QPoint m_LastPos;
    QPoint m_StartPos;
    bool m_bDragging = false;
};
