/*
 * Keeps one colour and shows it through the button's style sheet, which is rebuilt whenever the
 * colour changes. Clicks follow QPushButton's own press and release handling, while a move past
 * the drag distance leaves that path and starts a drag. Since the colour travels as plain text, a
 * drop need not come from another swatch.
 */
#include "qtui/widgets/QColorLabel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

QColorLabel::QColorLabel(const QColor& color, bool bIsDragSource, bool bIsDropTarget, QWidget* pParent)
    : QPushButton(pParent), m_Color(color), m_bIsDragSource(bIsDragSource), m_bIsDropTarget(bIsDropTarget)
{
    setFlat(true);
    setAcceptDrops(m_bIsDropTarget);
    connect(this, &QPushButton::clicked, this, &QColorLabel::clickedSlot);
    UpdateStyleSheet();
}

void QColorLabel::UpdateStyleSheet()
{
    // The pressed state repeats the same colour, so the swatch does not change while it is held
    // down.
    setStyleSheet(QStringLiteral("QPushButton { background-color : %1; border : none} "
                                 "QPushButton:pressed { background-color : %1; border : none}")
                      .arg(m_Color.name()));
}

void QColorLabel::setColor(QColor color)
{
    m_Color = color;
    UpdateStyleSheet();
}

void QColorLabel::clickedSlot()
{
    emit colorSelected(m_Color);
}

void QColorLabel::makeDrag()
{
    // The drag takes over the mime data, and Qt deletes the drag object when it is done, so
    // neither is deleted here.
    auto* pDrag = new QDrag(this);
    auto* pData = new QMimeData;
    pData->setText(m_Color.name());
    pDrag->setMimeData(pData);
    QPixmap pixmap(20, 20);
    pixmap.fill(m_Color);
    pDrag->setPixmap(pixmap);
    pDrag->setHotSpot(QPoint(10, 10));
    pDrag->exec(Qt::CopyAction);
}

void QColorLabel::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton) {
        // The distance in mouseMoveEvent is measured from here, not from the previous move, so
        // slow movements add up.
        m_PressPosition = pEvent->pos();
    }
    QPushButton::mousePressEvent(pEvent);
}

void QColorLabel::mouseMoveEvent(QMouseEvent* pEvent)
{
    // The drag starts once the held pointer has moved: a drag started at the
    // press would take the release, and a click would never select.
    if (m_bIsDragSource && (pEvent->buttons() & Qt::LeftButton) != 0 &&
        (pEvent->pos() - m_PressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // The drag consumes the release, so the button is lifted by hand; otherwise it would stay
        // pressed.
        setDown(false);
        makeDrag();
        return;
    }
    QPushButton::mouseMoveEvent(pEvent);
}

// Draws only the style sheet's box, so a text or icon set on the button does not appear.
void QColorLabel::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QColorLabel::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Without this acceptance Qt would deliver neither the moves nor the drop.
    if (m_bIsDropTarget) {
        pEvent->acceptProposedAction();
    }
}

void QColorLabel::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (m_bIsDropTarget) {
        pEvent->accept();
    }
}

void QColorLabel::dropEvent(QDropEvent* pEvent)
{
    if (!m_bIsDropTarget) {
        return;
    }
    // A name Qt does not know leaves the swatch as it was.
    const QColor dropped(QLatin1String(pEvent->mimeData()->text().toLatin1()));
    if (!dropped.isValid()) {
        return;
    }
    m_Color = dropped;
    UpdateStyleSheet();
}
