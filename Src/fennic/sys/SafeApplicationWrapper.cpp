/*
 * Guards event delivery: exceptions derived from std::exception are logged here, while other
 * thrown types pass through.
 */
#include "sys/SafeApplicationWrapper.h"

#include <exception>

#include "sys/fcLog.h"

// QApplication keeps the argc reference, so that variable must outlive this object.
SafeApplicationWrapper::SafeApplicationWrapper(int& argc, char** argv) : QApplication(argc, argv) {}

bool SafeApplicationWrapper::notify(QObject* pReceiver, QEvent* pEvent)
{
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (const std::exception& e) {
        fcLog::Printf("[SafeApplicationWrapper] unhandled exception! message is %s", e.what());
        fcLog::Printf("[SafeApplicationWrapper] will try to continue, but fennic will likely crash.\n");
        return false;
    }
}
