#pragma once
// The resize grip in the object browser's bottom-right corner: dragging it
// grows or shrinks the browser (never below the browser's minimum size).
//
// UI thread only.

#include <QWidget>

namespace fc {

class QSceneGraphUtilWidget : public QWidget
{
public:
    // pBrowser is the widget the grip resizes.
    QSceneGraphUtilWidget(QWidget* pBrowser, QWidget* pParent);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QWidget* m_pBrowser;
    int m_nPressX = 0;
    int m_nPressY = 0;
    int m_nHeight = 0;
    int m_nWidth = 0;
};

}  // namespace fc
