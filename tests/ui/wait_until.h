#pragma once

#include <QTest>
#include <gtest/gtest.h>

// QtTest's QTRY_ macros report a failure to QtTest's own log and return, which a GoogleTest run
// never sees: the test passes. These wait the same way, processing events, and fail the test.

/// Waits up to `timeout` ms for `condition`; stops the test when it does not come.
#define PW_WAIT_UNTIL(condition, timeout)                                                              \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, timeout)) << #condition

/// Waits up to `timeout` ms for `actual` to equal `expected`; stops the test, showing both, when
/// it does not.
#define PW_WAIT_EQ(actual, expected, timeout)                                                          \
    do {                                                                                               \
        static_cast<void>(QTest::qWaitFor([&] { return (actual) == (expected); }, timeout));          \
        ASSERT_EQ(actual, expected);                                                                   \
    } while (false)
