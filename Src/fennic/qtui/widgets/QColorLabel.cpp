#include "qtui/widgets/QColorLabel.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

QColorLabel::QColorLabel(const QColor& color, bool bIsDragSource, bool bIsDropTarget, QWidget* pParent)
    : QPushButton(pParent), m_Color(color), m_bIsDragSource(bIsDragSource), m_bIsDropTarget(bIsDropTarget)
{
    setFlat(true);
    setAcceptDrops(m_bIsDropTarget);
    if (m_bIsDragSource) {
        connect(this, &QPushButton::pressed, this, &QColorLabel::makeDrag);
    }
    connect(this, &QPushButton::clicked, this, &QColorLabel::clickedSlot);
    UpdateStyleSheet();
}

void QColorLabel::UpdateStyleSheet()
{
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

void QColorLabel::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QColorLabel::dragEnterEvent(QDragEnterEvent* pEvent)
{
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
