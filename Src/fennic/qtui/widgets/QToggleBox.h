#pragma once
// The application's check box: a box image, a check mark over it when on, and
// a caption to the right. A click needs both the press and the release inside
// the widget. toggled(bool) is emitted with the new state on every change,
// from a click or from setChecked, and never when nothing changes. A disabled
// box draws its images faintly and its caption in italics, and ignores
// clicks (Qt delivers it no mouse events).

#include <QFont>
#include <QWidget>

class QToggleBox : public QWidget
{
    Q_OBJECT

public:
    explicit QToggleBox(QWidget* pParent = nullptr);
    ~QToggleBox() override;

    bool isChecked() const { return m_bChecked; }
    QString text() const { return m_sText; }
    QFont captionFont() const { return m_CaptionFont; }

    void setChecked(bool bChecked);
    void setText(const QString& sText);
    void setCaptionFont(const QFont& font);
    void setBoxMargin(int nMargin);
    void setTextSpacing(int nSpacing);

    /// Where the caption is drawn in the widget.
    QRect captionRect() const;

    QSize sizeHint() const override { return QSize(16, 16); }

signals:
    void toggled(bool bChecked);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    bool m_bChecked = false;
    int m_nBoxMargin = 2;
    int m_nTextSpacing = 0;
    QString m_sText;
    QFont m_CaptionFont;
    bool m_bPressed = false;
};
