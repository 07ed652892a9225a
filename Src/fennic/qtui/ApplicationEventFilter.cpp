/*
 * Relays the event dispatcher's aboutToBlock signal as Idle and leaves events to the default
 * filter.
 */
#include "qtui/ApplicationEventFilter.h"

#include <QAbstractEventDispatcher>
#include <QThread>

namespace fc {

ApplicationEventFilter::ApplicationEventFilter()
{
    // The dispatcher must exist at construction; without one nothing is connected.
    if (QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ApplicationEventFilter::Idle);
    }
}

ApplicationEventFilter::~ApplicationEventFilter() = default;

bool ApplicationEventFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    return QObject::eventFilter(pWatched, pEvent);
}

}  // namespace fc
