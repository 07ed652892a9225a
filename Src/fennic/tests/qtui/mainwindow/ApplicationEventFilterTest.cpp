// The application's idle filter, the signed-in user record and the
// development switches.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabletEvent>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <string>

#include "WindowTestSupport.h"
#include "qtui/mainwindow/ApplicationEventFilter.h"
#include "qtui/fcUserData.h"
#include "sys/DevelopmentSwitchRegistry.h"

namespace {

using fc::ApplicationEventFilter;

// Builds the event class that Qt pairs with the type, so that code casting on type() finds the
// real object. A type with its own class needs its own case here, since the default yields a plain
// QEvent. The caller owns the result.
std::unique_ptr<QEvent> MakeEvent(QEvent::Type eType)
{
    switch (eType) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The last argument is the auto-repeat flag: a press is built as a repeated one, so a key
        // held down has to count as input too.
        return std::make_unique<QKeyEvent>(eType, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), eType == QEvent::KeyPress);
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return std::make_unique<QMouseEvent>(eType, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    case QEvent::Wheel:
        // An angle delta of 120 is one notch of a usual mouse wheel.
        return std::make_unique<QWheelEvent>(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
                                             Qt::NoModifier, Qt::NoScrollPhase, false);
    case QEvent::TabletMove:
        return std::make_unique<QTabletEvent>(eType, QPointF(1, 1), QPointF(1, 1), QTabletEvent::Stylus,
                                              QTabletEvent::Pen, 0.5, 0, 0, 0.0, 0.0, 0, Qt::NoModifier, 1,
                                              Qt::LeftButton, Qt::LeftButton);
    default:
        return std::make_unique<QEvent>(eType);
    }
}

// Ticks, one event after the third, then ticks again: how many OnIdle.
int IdleSignalsAround(QEvent::Type eType, int nTicksAfter)
{
    // A new filter per call keeps the tick count of one case out of the next.
    ApplicationEventFilter filter;
    QSignalSpy spy(&filter, &ApplicationEventFilter::OnIdle);
    QObject target;
    for (int i = 0; i < 3; ++i) {
        // The timer's slot is called directly, so no real time passes. No event loop runs here, so
        // the filter's own timer cannot add ticks.
        filter.OnIdleIntervalTimeout();
    }
    const std::unique_ptr<QEvent> pEvent = MakeEvent(eType);
    EXPECT_FALSE(filter.eventFilter(&target, pEvent.get())) << "the filter consumes nothing";
    for (int i = 0; i < nTicksAfter; ++i) {
        filter.OnIdleIntervalTimeout();
    }
    return spy.count();
}

TEST(ApplicationEventFilterTest, OnlyKeysAndMovesStartTheIdlePeriodAgain)
{
    const struct
    {
        const char* pName;
        QEvent::Type eType;
        int nTicksAfter;
        int nSignals;
    } vCases[] = {
        // Five ticks in all without input: one signal.
        {"mouse press", QEvent::MouseButtonPress, 2, 1},
        {"mouse release", QEvent::MouseButtonRelease, 2, 1},
        {"wheel", QEvent::Wheel, 2, 1},
        {"key release", QEvent::KeyRelease, 2, 1},
        // Input after the third tick: five more ticks are needed.
        {"key press", QEvent::KeyPress, 4, 0},
        {"key press, then five ticks", QEvent::KeyPress, 5, 1},
        {"mouse move", QEvent::MouseMove, 4, 0},
        {"mouse move, then five ticks", QEvent::MouseMove, 5, 1},
        {"tablet move", QEvent::TabletMove, 4, 0},
        {"tablet move, then five ticks", QEvent::TabletMove, 5, 1},
    };
    // For a wheel event the count goes on: 3 + 2 = 5 ticks, one signal. A key press discards the
    // first three ticks, so 4 more give none and 5 more give one; had they still counted, 3 + 4 =
    // 7 would have signalled. The pairs with 4 and 5 fix the limit from both sides.
    for (const auto& c : vCases) {
        EXPECT_EQ(IdleSignalsAround(c.eType, c.nTicksAfter), c.nSignals) << c.pName;
    }
}

TEST(ApplicationEventFilterTest, OneSignalPerIdlePeriod)
{
    ApplicationEventFilter filter;
    QSignalSpy spy(&filter, &ApplicationEventFilter::OnIdle);
    QObject target;
    // Twelve ticks pass the limit of five twice, so a filter that signalled every five ticks would
    // count 2 here.
    for (int i = 0; i < 12; ++i) {
        filter.OnIdleIntervalTimeout();
    }
    EXPECT_EQ(spy.count(), 1);
    // The key press arms the filter again, and five further ticks then bring the second signal.
    const std::unique_ptr<QEvent> pKey = MakeEvent(QEvent::KeyPress);
    filter.eventFilter(&target, pKey.get());
    for (int i = 0; i < 5; ++i) {
        filter.OnIdleIntervalTimeout();
    }
    EXPECT_EQ(spy.count(), 2);
    // The timer already runs after construction. At 1000 ms per tick, five ticks make an idle
    // period of five seconds.
    EXPECT_TRUE(filter.GetIdleTimer()->isActive());
    EXPECT_EQ(filter.GetIdleTimer()->interval(), 1000);
}

// A field added to the record has to be added here as well, or a Reset that forgets it goes
// unnoticed.
bool IsEmpty(const fc::fcUserData& user)
{
    return user.GetUserId().isEmpty() && user.GetEmail().isEmpty() && user.GetDisplayName().isEmpty() &&
           user.GetAssetCount() == 0 && user.GetFavouritesCount() == 0 && user.GetFollowingCount() == 0 &&
           !user.IsPremium();
}

TEST(UserRecordTest, AResetRecordIsAsFresh)
{
    fc::fcUserData* pUser = fc::fcUserData::GetInstance();
    EXPECT_EQ(pUser, fc::fcUserData::GetInstance());
    // The record is shared by the process, so this holds only while no earlier test leaves a user
    // in it.
    EXPECT_TRUE(IsEmpty(*pUser));
    // Every value differs from its empty state, so a single field missed by Reset makes IsEmpty
    // false.
    pUser->SetUserId(QStringLiteral("u1"));
    pUser->SetEmail(QStringLiteral("ann@example.org"));
    pUser->SetDisplayName(QStringLiteral("Ann"));
    pUser->SetAssetCount(3);
    pUser->SetFavouritesCount(4);
    pUser->SetFollowingCount(5);
    pUser->SetPremium(true);
    pUser->Reset();
    EXPECT_TRUE(IsEmpty(*pUser));
}

TEST(DevelopmentSwitchRegistryTest, ANameReadsItsFirstFlagAndWritesAll)
{
    fc::DevelopmentSwitchRegistry& registry = fc::DevelopmentSwitchRegistry::GetInstance();
    bool bFirst = true;
    bool bSecond = false;
    // The registry keeps the addresses of these local flags, so every registration has to be
    // removed before the test returns.
    registry.Register("Zeta", &bFirst);
    registry.Register("Zeta", &bSecond);
    registry.Register("Alpha", &bSecond);
    // The names come sorted and without duplicates, although "Zeta" was registered first and
    // twice.
    EXPECT_EQ(registry.GetNames(), (std::vector<std::string>{"Alpha", "Zeta"}));
    // The two flags of "Zeta" differ, true then false, so the result shows that the first one
    // registered is read.
    EXPECT_TRUE(registry.Get("Zeta"));
    EXPECT_FALSE(registry.Get("Alpha"));
    EXPECT_FALSE(registry.Get("Unknown"));
    registry.Set("Zeta", false);
    EXPECT_FALSE(bFirst);
    EXPECT_FALSE(bSecond);
    // Setting an unknown name must not create it; the empty list at the end confirms that.
    registry.Set("Unknown", true);
    // A registration is removed by name and address together. bSecond stands under two names and
    // therefore needs two calls.
    registry.Unregister("Zeta", &bFirst);
    registry.Unregister("Zeta", &bSecond);
    registry.Unregister("Alpha", &bSecond);
    EXPECT_TRUE(registry.GetNames().empty());
}

}  // namespace
