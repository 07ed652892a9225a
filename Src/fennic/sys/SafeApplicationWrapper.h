#pragma once
// The application object. Its event dispatch turns a standard exception thrown
// by any event handler into two log lines: the event counts as not handled and
// the program goes on.

#include <QApplication>

class SafeApplicationWrapper : public QApplication
{
public:
    SafeApplicationWrapper(int& argc, char** argv);
    bool notify(QObject* pReceiver, QEvent* pEvent) override;
};
