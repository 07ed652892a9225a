#pragma once
// A hue ring around a diamond-shaped saturation/value field. Pressing or
// dragging on the ring picks the hue, on the diamond the saturation and value
// (a drag stays with the part it began on). The drawing is cached in an image
// of the widget's size and redrawn after each change.
//
// Geometry, with a the smaller side, c = a / 2 the centre on both axes and
// R = c - margin - ringWidth - gap: the ring lies between the radii
// c - margin - ringWidth and c - margin; the diamond is a square of side
// S = sqrt(2) R standing on one corner, its left corner at
// (margin + ringWidth + gap, c). Hue h lies h degrees counter-clockwise from
// three o'clock.

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

class ColorPicker : public QWidget
{
    Q_OBJECT
public:
    ColorPicker(QWidget* pParent, int nMaxWidth, int nMaxHeight, int nRingWidth, int nMargin, int nGap);

    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }

    QColor GetColor() const { return m_Color; }
    const QImage& GetImage() const { return m_Image; }
    const QRegion& GetRingRegion() const { return m_RingRegion; }
    // The diamond's side S and the width of its picture.
    double GetDiamondSide() const;
    int GetDiamondPictureWidth() const { return static_cast<int>(GetDiamondSide()); }
    // The diamond's left corner.
    QPointF GetDiamondLeftCorner() const;

signals:
    void colorChange(QColor color);

public slots:
    void hueChanged(int nHue);
    void svChanged(QColor color);
    void colorChangedFromTxtBox(QColor color);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    int Side() const { return qMin(width(), height()); }
    int Centre() const { return Side() / 2; }
    double DiamondRadius() const;

    // The steps of a redraw.
    void Redraw();
    void DrawRing(class QPainter& painter);
    void DrawDiamond(QPainter& painter);
    void DrawHueMarker(QPainter& painter);
    void DrawDiamondMarker(QPainter& painter);

    // The colour under the pointer in the current mode; invalid outside the
    // image or past the end of the hue circle.
    QColor RingColorAt(const QPoint& p) const;
    QColor DiamondColorAt(const QPoint& p) const;
    bool IsInsideDiamond(const QPoint& p) const;

    QSize m_MaxSize;
    QImage m_Image;
    bool m_bDragging = false;
    QPoint m_LastPos;
    int m_nMargin;
    int m_nGap;
    int m_nRingWidth;
    QRegion m_RingRegion;
    QColor m_Color;
    bool m_bRingMode = false;
    bool m_bDiamondMode = false;
};
