#pragma once
// A push button that also reports drags that start on it. Once the pointer,
// with the press accepted, has moved farther than the start-drag distance
// from the press, dragStarted() is emitted and then every move reports
// dragUpdated(current, last, start) in screen coordinates. Every release
// emits dragEnded(), whether or not a drag happened; the button's own press,
// move and release handling runs as usual, so a release over the button is
// still a click. The button is never checkable.

#include <QPoint>
#include <QPushButton>

class QDraggableButton : public QPushButton
{
    Q_OBJECT

public:
    explicit QDraggableButton(QWidget* pParent = nullptr);

    bool isDragging() const { return m_bDragging; }

signals:
    void dragStarted();
    void dragUpdated(QPoint curPos, QPoint lastPos, QPoint startPos);
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    bool m_bTracking = false;
    QPoint m_LastPos;
    QPoint m_StartPos;
    QPoint m_CurPos;
    bool m_bDragging = false;
};
