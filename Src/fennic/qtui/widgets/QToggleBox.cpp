/*
 * Draws a check box by hand from two images and a caption, and keeps its state in one flag. A
 * press inside the widget arms the box, and a release inside it while armed flips the flag, emits
 * toggled and schedules a repaint. setChecked takes the same steps but stops early when the state
 * is already right. Painting only reads the flags, the fonts and captionRect.
 */
#include "qtui/widgets/QToggleBox.h"

#include "sys/UIStyle.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// Opacity of the box and check mark of a disabled toggle.
constexpr double DisabledOpacity = 0.4;

// The box images' place: 16 px square, 3 px left of the widget's edge.
QRect ImageRect(const QRect& r) { return QRect(r.left() - 3, r.top(), 16, 16); }

}  // namespace

QToggleBox::QToggleBox(QWidget* pParent)
    : QWidget(pParent), m_sText(tr("Toggle")), m_CaptionFont(UIStyle::GetInstance()->GetSmallFont())
{
}

QToggleBox::~QToggleBox() = default;

void QToggleBox::setChecked(bool bChecked)
{
    if (bChecked == m_bChecked) {
        return;
    }
    // Stored before the signal, so a slot that reads isChecked sees the new state, and one that
    // calls setChecked with that state again stops at the test above.
    m_bChecked = bChecked;
    emit toggled(m_bChecked);
    update();
}

void QToggleBox::setText(const QString& sText)
{
    m_sText = sText;
    update();
}

void QToggleBox::setCaptionFont(const QFont& font)
{
    m_CaptionFont = font;
    update();
}

void QToggleBox::setBoxMargin(int nMargin)
{
    if (nMargin != m_nBoxMargin) {
        m_nBoxMargin = nMargin;
        update();
    }
}

void QToggleBox::setTextSpacing(int nSpacing)
{
    if (nSpacing != m_nTextSpacing) {
        m_nTextSpacing = nSpacing;
        update();
    }
}

QRect QToggleBox::captionRect() const
{
    // The height stands in for the width of the square box image. A 100 x 16 widget with spacing 0
    // and margin 2 gives a caption from x = 16, 100 - 16 - 0 - 2 = 82 px wide.
    const QRect r = rect();
    return QRect(r.left() + r.height() + m_nTextSpacing, r.top(),
                 r.width() - r.height() - 2 * m_nTextSpacing - m_nBoxMargin, r.height());
}

void QToggleBox::mousePressEvent(QMouseEvent* pEvent)
{
    m_bPressed = false;
    if (rect().contains(pEvent->pos())) {
        pEvent->accept();
        m_bPressed = true;
    }
}

void QToggleBox::mouseReleaseEvent(QMouseEvent* pEvent)
{
    pEvent->accept();
    if (m_bPressed && rect().contains(pEvent->pos())) {
        m_bChecked = !m_bChecked;
        emit toggled(m_bChecked);
        update();
    }
    m_bPressed = false;
}

void QToggleBox::mouseMoveEvent(QMouseEvent* pEvent) { pEvent->accept(); }

void QToggleBox::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    if (!isEnabled()) {
        painter.setOpacity(DisabledOpacity);
    }
    const QRect r = rect();
    painter.drawPixmap(ImageRect(r), QPixmap(QStringLiteral(":/checkbox.png")));
    if (m_bChecked) {
        painter.drawPixmap(ImageRect(r), QPixmap(QStringLiteral(":/checkmark.png")));
    }
    // Full opacity again, so the caption of a disabled box is marked by its italics and not by
    // fading.
    painter.setOpacity(1.0);
    painter.setPen(QPen(palette().text(), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(palette().text());
    painter.setFont(m_CaptionFont);
    painter.drawText(captionRect(), Qt::AlignLeft | Qt::AlignVCenter, m_sText);
}

void QToggleBox::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::EnabledChange) {
        // Only the font is changed here; QWidget::changeEvent below schedules the repaint for an
        // enabled change.
        m_CaptionFont.setItalic(!isEnabled());
    }
    QWidget::changeEvent(pEvent);
}
