#pragma once
// The title strip of a dock showing the asset libraries: four small icon tabs
// (mesh parts, shaders, brush textures, polygons, in that order), one of them
// current and framed. Pressing and releasing the mouse on another tab makes it
// current and emits libraryTypeChanged with its index. The strip takes every
// mouse move, so that a drag never reaches the dock beneath it.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QLibrariesDockTitleWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTabCount = 4;

    explicit QLibrariesDockTitleWidget(QWidget* pParent = nullptr);

    int GetLibraryType() const { return m_nCurrentType; }
    void setLibraryType(int nType, bool bEmit);
    void setTabMargin(int nMargin);
    // The tab's hit area as the last paint laid it out (empty before).
    QRect GetTabRect(int nTab) const { return m_vTabRects[nTab]; }

    // A title and its font are kept for the dock; neither is painted.
    void setTitle(const QString& sTitle) { m_sTitle = sTitle; }
    QString title() const { return m_sTitle; }
    void setTitleFont(const QFont& font) { m_TitleFont = font; }
    QFont titleFont() const { return m_TitleFont; }

    QSize sizeHint() const override { return QSize(10, 24); }

signals:
    void libraryTypeChanged(int nType);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;

private:
    int m_nCurrentType = 0;
    int m_nMargin = 1;
    QRect m_vTabRects[kTabCount];
    QImage m_vIcons[kTabCount];
    bool m_bArmed = false;
    int m_nPressedTab = -1;
    QString m_sTitle;
    QFont m_TitleFont;
};
