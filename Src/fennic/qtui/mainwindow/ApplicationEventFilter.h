#pragma once
// The application-wide event filter that start-up installs on the application
// object. It sees every event of every object and consumes none. A key press
// (auto-repeats included), a mouse move or a tablet move starts an idle period
// again; a one-second timer counts the seconds since, and at the fifth tick of
// a period OnIdle is emitted once. Mouse presses, releases and wheel turns
// without movement do not count as input here.

#include <QObject>

class QTimer;

namespace fc {

class ApplicationEventFilter : public QObject
{
    Q_OBJECT
public:
    // Ticks after which OnIdle is emitted.
    static constexpr int IdleTicks = 5;

    // Starts the idle timer (1000 ms, repeating).
    ApplicationEventFilter();
    ~ApplicationEventFilter() override;

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    int GetIdleTicks() const { return m_nIdleTicks; }
    QTimer* GetIdleTimer() const { return m_pIdleTimer; }

public slots:
    void OnIdleIntervalTimeout();

signals:
    void OnIdle();

private:
    QTimer* m_pIdleTimer = nullptr;
    bool m_bIdleReported = false;
    int m_nIdleTicks = 0;
};

}  // namespace fc
