#pragma once
// The application-wide event filter that start-up installs on the application
// object. It passes every event on and emits Idle whenever the event loop is
// about to wait for new events, which the main window uses for its idle work.

#include <QObject>

namespace fc {

class ApplicationEventFilter : public QObject
{
    Q_OBJECT
public:
    ApplicationEventFilter();
    ~ApplicationEventFilter() override;

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

signals:
    void Idle();
};

}  // namespace fc
