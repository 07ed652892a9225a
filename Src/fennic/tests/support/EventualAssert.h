#pragma once

// Bounded waits for window tests. Qt's QTRY_* macros report through QTest's own log and return
// quietly from a GoogleTest body when the wait runs out; these fail the case instead.

#include <QTest>
#include <gtest/gtest.h>

// Runs events until expr holds, at most nMs milliseconds; fails the case when it never does.
#define FC_ASSERT_EVENTUALLY(expr, nMs)                                                                 \
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return static_cast<bool>(expr); }, (nMs)))            \
        << "still false after " << (nMs) << " ms: " #expr

// Runs events until a == b, at most nMs milliseconds; fails the case with both values when they differ.
#define FC_ASSERT_EVENTUALLY_EQ(a, b, nMs)                                                              \
    do {                                                                                                \
        QTest::qWaitFor([&]() -> bool { return (a) == (b); }, (nMs));                                   \
        ASSERT_EQ(a, b) << "after waiting " << (nMs) << " ms";                                          \
    } while (false)
