#pragma once
// A push button that can also be dragged: while the left button is held and
// the pointer has moved past the drag distance, every move reports
// dragUpdated(current, last, start) in global coordinates, and the release
// reports dragEnded() instead of a click. A press and release without a drag
// is an ordinary click.
//
// First version: no drag cursor or styles of its own.

#include <QPoint>
#include <QPushButton>

class QDraggableButton : public QPushButton
{
    Q_OBJECT

public:
    explicit QDraggableButton(QWidget* pParent = nullptr);

    bool isDragging() const { return m_bDragging; }

signals:
    void dragUpdated(QPoint curPos, QPoint lastPos, QPoint startPos);
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    bool m_bPressed = false;
    bool m_bDragging = false;
    QPoint m_StartPos;
    QPoint m_LastPos;
};
