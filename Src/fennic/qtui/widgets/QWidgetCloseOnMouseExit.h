#pragma once
// A plain widget that reports when the mouse leaves it; pop-up lists use it
// to close as soon as the pointer leaves them. It does not close itself.

#include <QWidget>

class QEvent;

namespace fc {

class QWidgetCloseOnMouseExit : public QWidget
{
    Q_OBJECT
public:
    explicit QWidgetCloseOnMouseExit(QWidget* pParent);

signals:
    void onMouseLeftWindow(QWidget* pWidget);

protected:
    void leaveEvent(QEvent* pEvent) override;
};

}  // namespace fc
