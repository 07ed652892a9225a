#pragma once
// A flat colour swatch: a button drawn as a plain rectangle of its colour. A
// click emits colorSelected with the colour. A drag source starts a copy drag
// of the colour's name ("#rrggbb" as plain text) when the pointer moves while
// pressed (a click without moving still selects); a drop target
// takes a dropped colour name as its colour, without emitting anything.

#include <QColor>
#include <QPushButton>

class QColorLabel : public QPushButton
{
    Q_OBJECT
public:
    QColorLabel(const QColor& color, bool bIsDragSource, bool bIsDropTarget, QWidget* pParent = nullptr);

signals:
    void colorSelected(QColor color);

public slots:
    void makeDrag();
    void setColor(QColor color);
    QColor getColor() const { return m_Color; }
    void clickedSlot();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void UpdateStyleSheet();

    QColor m_Color;
    bool m_bIsDragSource;
    bool m_bIsDropTarget;
    QPoint m_PressPosition;
};
