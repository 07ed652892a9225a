/*
 * Converts pointer positions into HSV colours and colours back into marker positions, using the
 * same radii for drawing and hit testing. A press or drag is tested against the ring region and
 * the diamond, turned into a colour and passed to hueChanged or svChanged, which store it, redraw
 * the cached image and emit colorChange. Painting only copies that image, so code that changes
 * m_Color has to call Redraw before update. DrawRing also rebuilds the region used for ring hits,
 * so hit testing depends on a redraw at the current size.
 */
#include "qtui/widgets/ColorPicker.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// The half turn of the pointer's angle on the ring (not pi: a pointer straight
// to the right computes 360 and is ignored).
constexpr double kHalfTurn = 3.14;

// Rounding can put a point on the diamond's edge a hair past 1, and QColor::fromHsvF returns an
// invalid colour for a component out of range.
double Clamp01(double d)
{
    return std::min(1.0, std::max(0.0, d));
}

// Twice the signed area of the triangle (a, b, c).
double DoubleArea(const QPointF& a, const QPointF& b, const QPointF& c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y());
}

}  // namespace

ColorPicker::ColorPicker(QWidget* pParent, int nMaxWidth, int nMaxHeight, int nRingWidth, int nMargin, int nGap)
    : QWidget(pParent), m_MaxSize(nMaxWidth, nMaxHeight), m_nMargin(nMargin), m_nGap(nGap),
      m_nRingWidth(nRingWidth), m_Color(QColor(Qt::red).toHsv())
{
    setMaximumSize(m_MaxSize);
    update();
}

double ColorPicker::DiamondRadius() const
{
    return Centre() - m_nMargin - m_nRingWidth - m_nGap;
}

double ColorPicker::GetDiamondSide() const
{
    return std::sqrt(2.0) * DiamondRadius();
}

QPointF ColorPicker::GetDiamondLeftCorner() const
{
    return QPointF(m_nMargin + m_nRingWidth + m_nGap, Centre());
}

// A negative hue is how the pointer handlers report no colour, and it changes nothing. Large
// values wrap: 360 becomes 0 and 725 becomes 5.
void ColorPicker::hueChanged(int nHue)
{
    if (nHue < 0) {
        return;
    }
    m_Color = QColor::fromHsv(nHue % 360, m_Color.hsvSaturation(), m_Color.value(), 255);
    Redraw();
    update();
    emit colorChange(m_Color);
}

// Takes only saturation and value from the argument and keeps the current hue, since a grey has no
// hue to give. If the current colour has none either (-1), hue 0 is stored.
void ColorPicker::svChanged(QColor color)
{
    if (!color.isValid()) {
        return;
    }
    const QColor hsv = color.toHsv();
    m_Color = QColor::fromHsv(m_Color.hsvHue() < 0 ? 0 : m_Color.hsvHue(), hsv.hsvSaturation(), hsv.value(), 255);
    Redraw();
    update();
    emit colorChange(m_Color);
}

// Replaces the whole colour, hue included, and emits nothing, so the sender does not get its own
// edit back through colorChange. A grey leaves the hue at -1, which the drawing code reads as 0.
void ColorPicker::colorChangedFromTxtBox(QColor color)
{
    if (!color.isValid()) {
        return;
    }
    m_Color = color.toHsv();
    Redraw();
    update();
}

// ---- drawing -------------------------------------------------------------------------------

void ColorPicker::Redraw()
{
    if (m_Image.size() != size()) {
        m_Image = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    }
    m_Image.fill(Qt::transparent);
    if (m_Image.isNull()) {
        return;
    }
    QPainter painter(&m_Image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The order matters: the ring step fills its inside with a white disc that would cover a
    // diamond drawn earlier, and the markers have to lie on top of both.
    DrawRing(painter);
    DrawDiamond(painter);
    DrawHueMarker(painter);
    DrawDiamondMarker(painter);
}

void ColorPicker::DrawRing(QPainter& painter)
{
    const int a = Side();
    const int c = Centre();
    // The gradient starts at three o'clock and runs counter-clockwise. Its stops lie 60 degrees
    // apart, with red at both ends so that the circle closes without a seam.
    QConicalGradient gradient(QPointF(c, c), 0);
    const Qt::GlobalColor stops[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
    for (int i = 0; i < 7; ++i) {
        gradient.setColorAt(i / 6.0, stops[i]);
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    const double dOuter = c - m_nMargin;
    painter.drawEllipse(QPointF(c, c), dOuter, dOuter);
    painter.setBrush(Qt::white);
    const double dInner = c - m_nMargin - m_nRingWidth;
    painter.drawEllipse(QPointF(c, c), dInner, dInner);
    painter.restore();

    // The region for hit testing has the same radii as the painted discs: with a = 200, margin 5
    // and ring width 20, the diameters 190 and 150 match the radii 95 and 75.
    const int nOuter = a - 2 * m_nMargin;
    const int nInner = a - 2 * (m_nMargin + m_nRingWidth);
    m_RingRegion = QRegion(QRect(c - nOuter / 2, c - nOuter / 2, nOuter, nOuter), QRegion::Ellipse)
                       .subtracted(QRegion(QRect(c - nInner / 2, c - nInner / 2, nInner, nInner), QRegion::Ellipse));
}

void ColorPicker::DrawDiamond(QPainter& painter)
{
    const int s = GetDiamondPictureWidth();
    if (s <= 0) {
        return;
    }
    // Column i is the saturation and row j the value, each from 0 to 254. A QRgb has the layout of
    // a Format_ARGB32 pixel, so the rows can be written directly.
    QImage field(255, 255, QImage::Format_ARGB32);
    const int nHue = std::max(0, m_Color.hsvHue());
    for (int j = 0; j < 255; ++j) {
        auto* pLine = reinterpret_cast<QRgb*>(field.scanLine(j));
        for (int i = 0; i < 255; ++i) {
            pLine[i] = QColor::fromHsv(nHue, i, j, 255).rgba();
        }
    }
    painter.save();
    painter.translate(GetDiamondLeftCorner());
    // Turning about the left corner sends the picture's x axis (saturation) up and to the right
    // and its y axis (value) down and to the right. The left corner is therefore black, the bottom
    // one white and the right one the pure hue. DiamondColorAt relies on these directions.
    painter.rotate(-45.0);
    painter.drawImage(0, 0, field.scaled(s, s, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.restore();
}

void ColorPicker::DrawHueMarker(QPainter& painter)
{
    const int c = Centre();
    const int nHue = std::max(0, m_Color.hsvHue());
    const double dRadius = c - m_nMargin - m_nRingWidth / 2;
    const double dAngle = nHue * M_PI / 180.0;
    // The sine is subtracted because y grows downwards: hue 90 lands straight above the centre.
    const QPointF centre(c + dRadius * std::cos(dAngle), c - dRadius * std::sin(dAngle));
    painter.save();
    painter.setPen(QPen(nHue >= 21 && nHue <= 199 ? Qt::black : Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 4.0, 4.0);
    painter.restore();
}

void ColorPicker::DrawDiamondMarker(QPainter& painter)
{
    const double S = GetDiamondSide();
    const QRect marker(static_cast<int>(m_Color.hsvSaturationF() * S - 5), static_cast<int>(m_Color.valueF() * S - 5),
                       5, 5);
    painter.save();
    painter.translate(GetDiamondLeftCorner());
    painter.rotate(-45.0);
    // The outline is black only on pale, bright colours (saturation up to 30 with a value of at
    // least 50), where white would hardly show.
    const bool bWhite = m_Color.hsvSaturation() > 30 || m_Color.value() < 50;
    painter.setPen(QPen(bWhite ? Qt::white : Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(marker);
    painter.restore();
}

void ColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_Image);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void ColorPicker::resizeEvent(QResizeEvent*)
{
    m_Image = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_Image.fill(Qt::transparent);
    Redraw();
}

// ---- the pointer ---------------------------------------------------------------------------

QColor ColorPicker::RingColorAt(const QPoint& p) const
{
    if (!m_Image.rect().contains(p)) {
        return QColor();
    }
    const double c = Centre();
    const double x = p.x();
    const double y = p.y();
    double dHue;
    // Each branch measures the angle from the vertical axis and then shifts it to count
    // counter-clockwise from three o'clock: straight up gives 90 in the third branch, straight
    // down 270 in the last. Straight right takes the second branch, where 1.5708 / 3.14 * 180 +
    // 270 is 360.05, which is cut to 360 and rejected below.
    if (x > c && y < c) {
        dHue = 90.0 - std::atan2(x - c, c - y) / kHalfTurn * 180.0;
    } else if (x > c) {
        dHue = std::atan2(x - c, y - c) / kHalfTurn * 180.0 + 270.0;
    } else if (y < c) {
        dHue = std::atan2(c - x, c - y) / kHalfTurn * 180.0 + 90.0;
    } else {
        dHue = 270.0 - std::atan2(c - x, y - c) / kHalfTurn * 180.0;
    }
    const int nHue = static_cast<int>(dHue);
    if (nHue < 0 || nHue >= 360) {
        return QColor();
    }
    return QColor::fromHsv(nHue, m_Color.hsvSaturation(), m_Color.value(), 255);
}

QColor ColorPicker::DiamondColorAt(const QPoint& p) const
{
    if (!m_Image.rect().contains(p)) {
        return QColor();
    }
    const double S = GetDiamondSide();
    // Keeps a zero or negative side out of the divisions below.
    if (S <= 0.0) {
        return QColor();
    }
    // The upper-left edge runs from the left corner up and to the right.
    const QPointF left = GetDiamondLeftCorner();
    const QPointF d = QPointF(p) - left;
    const double dEdge = std::sqrt(0.5);
    // Undoes the turn of DrawDiamond: v is the projection on the lower-left edge, and u, by
    // Pythagoras, the rest along the upper-left one. At the right corner d is (2R, 0), so v = 2R *
    // 0.7071 = S and u = S, and both components become 1. The max below keeps a tiny negative
    // difference from reaching the square root.
    const double v = std::abs(d.x() * dEdge + d.y() * dEdge);
    const double u = std::sqrt(std::max(0.0, d.x() * d.x() + d.y() * d.y() - v * v));
    return QColor::fromHsvF(std::max(0, m_Color.hsvHue()) / 360.0, Clamp01(u / S), Clamp01(v / S), 1.0);
}

bool ColorPicker::IsInsideDiamond(const QPoint& p) const
{
    const double R = DiamondRadius();
    const double S = GetDiamondSide();
    const QPointF left = GetDiamondLeftCorner();
    // The triangles from p to the four edges add up to the square's area when p is inside and to
    // more when it is outside. With R = 100 the area is 20000: the centre gives 4 * 5000, a point
    // 10 to the left of the left corner 22000. The corners must stay in order round the square,
    // and the tolerance absorbs rounding.
    const QPointF corners[4] = {left, left + QPointF(R, -R), left + QPointF(2 * R, 0), left + QPointF(R, R)};
    double dSum = 0.0;
    for (int i = 0; i < 4; ++i) {
        dSum += std::abs(DoubleArea(QPointF(p), corners[i], corners[(i + 1) % 4])) / 2.0;
    }
    return std::abs(dSum - S * S) <= 1e-5;
}

void ColorPicker::mousePressEvent(QMouseEvent* pEvent)
{
    const QPoint p = pEvent->pos();
    m_LastPos = p;
    // The ring region dates from the last redraw, so it is brought to the current size before the
    // hit test.
    if (m_Image.size() != size()) {
        Redraw();
    }
    if (m_RingRegion.contains(p)) {
        m_bRingMode = true;
        const QColor color = RingColorAt(p);
        hueChanged(color.isValid() ? color.hsvHue() : -1);
    } else if (IsInsideDiamond(p)) {
        m_bDiamondMode = true;
        const QColor color = DiamondColorAt(p);
        if (color.isValid()) {
            svChanged(color);
        }
    }
    // Also set by a press outside both parts; with neither mode on, the moves that follow change
    // nothing.
    m_bDragging = true;
}

void ColorPicker::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint p = pEvent->pos();
    m_LastPos = p;
    if (!m_bDragging) {
        return;
    }
    // A drag that slips off its part leaves the colour alone and resumes when the pointer comes
    // back.
    if (m_bRingMode && m_RingRegion.contains(p)) {
        const QColor color = RingColorAt(p);
        hueChanged(color.isValid() ? color.hsvHue() : -1);
    } else if (m_bDiamondMode && IsInsideDiamond(p)) {
        const QColor color = DiamondColorAt(p);
        if (color.isValid()) {
            svChanged(color);
        }
    }
}

void ColorPicker::mouseReleaseEvent(QMouseEvent*)
{
    m_bDragging = false;
    m_bRingMode = false;
    m_bDiamondMode = false;
}
