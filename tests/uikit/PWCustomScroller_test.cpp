/*
 * Checks the order in which a scroll bar's delegate calls interleave with Qt's own signals. The
 * fixture makes one EventLog both the delegate and the sink of the signal lambdas, so each test
 * compares a single list of strings. Mouse events are sent to the centre of a part of the bar,
 * found through the style.
 */
#include "uikit/PWCustomScroller.h"

#include "support/qt_test_application.h"

#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/// Records the delegate calls and the scroll bar's own signals in one sequence.
struct EventLog : PWCustomScrollerDelegate {
    void mouseDownForCustomScroller(PWCustomScroller* scroller) override
    {
        // A wrong sender changes the recorded string, so the list comparison fails without a
        // separate check.
        events.push_back(scroller == expected ? "down" : "down from another scroller");
        if (dropDelegateOnDown)
            scroller->setDelegate(nullptr);
    }
    void mouseUpForCustomScroller(PWCustomScroller* scroller) override
    {
        events.push_back(scroller == expected ? "up" : "up from another scroller");
    }

    std::vector<std::string> events;
    PWCustomScroller* expected = nullptr;
    // When set, the press callback removes the delegate while the scroller is still handling that
    // press.
    bool dropDelegateOnDown = false;
};

class TestScroller : public PWCustomScroller {
public:
    TestScroller()
        : PWCustomScroller(Qt::Vertical)
    {
        // The page step fixes the expected result of a click on the track: from 300 to 400.
        setRange(0, 1000);
        setPageStep(100);
        resize(16, 300);
    }

    // The style option carries the current value and range, so the knob's centre holds only until
    // the value changes; ask again after setValue.
    QPoint centreOf(QStyle::SubControl part) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this).center();
    }
};

class CustomScrollerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.expected = &scroller;
        scroller.setDelegate(&log);
        QObject::connect(&scroller, &QScrollBar::sliderPressed, [this] { log.events.push_back("knob pressed"); });
        QObject::connect(&scroller, &QScrollBar::sliderReleased, [this] { log.events.push_back("knob released"); });
        QObject::connect(&scroller, &QScrollBar::actionTriggered, [this](int) { log.events.push_back("action"); });
        scroller.show();
    }

    // Declared first because members are constructed in order and the scroller, a widget, needs
    // the application. The log precedes the scroller, so it is destroyed after it and outlives the
    // pointers and lambdas that refer to it.
    QApplication& application = pw_test::qtTestApplication();
    EventLog log;
    TestScroller scroller;
};

} // namespace

TEST_F(CustomScrollerTest, DelegateHearsThePressBeforeAndTheReleaseAfterTheTracking)
{
    struct Case {
        const char* name;
        QStyle::SubControl part;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"knob", QStyle::SC_ScrollBarSlider, {"down", "knob pressed", "knob released", "up"}},
        {"track", QStyle::SC_ScrollBarAddPage, {"down", "action", "up"}},
        {"arrow", QStyle::SC_ScrollBarAddLine, {"down", "action", "up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The track and arrow cases move the value, so each case starts again from 300, and the
        // part's position is looked up after that.
        scroller.setValue(300);
        log.events.clear();
        const QPoint at = scroller.centreOf(c.part);
        QTest::mousePress(&scroller, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(&scroller, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(log.events, c.events);
    }
}

TEST_F(CustomScrollerTest, WithoutADelegateItScrollsAsAPlainScrollBar)
{
    scroller.setDelegate(nullptr);
    scroller.setValue(300);
    const QPoint at = scroller.centreOf(QStyle::SC_ScrollBarAddPage);
    QTest::mousePress(&scroller, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&scroller, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(scroller.value(), 400);
    // The signal lambdas write to the log directly, so "action" still arrives while the delegate's
    // "down" and "up" are gone.
    EXPECT_EQ(log.events, (std::vector<std::string>{"action"}));
}

TEST_F(CustomScrollerTest, DelegateIsAskedAgainAtTheRelease)
{
    log.dropDelegateOnDown = true;
    const QPoint at = scroller.centreOf(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(&scroller, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&scroller, Qt::LeftButton, Qt::NoModifier, at);
    // The knob signals still complete after the delegate is removed; only "up" is missing, so the
    // press must not keep the old delegate for the release.
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "knob pressed", "knob released"}));
}

TEST_F(CustomScrollerTest, HidingWhileTrackingEndsTheTrackingOnce)
{
    const QPoint at = scroller.centreOf(QStyle::SC_ScrollBarSlider);
    QTest::mousePress(&scroller, Qt::LeftButton, Qt::NoModifier, at);
    scroller.hide();
    QTest::mouseRelease(&scroller, Qt::LeftButton, Qt::NoModifier, at);
    const auto ups = std::count(log.events.begin(), log.events.end(), std::string("up"));
    // Hiding and the later release could both report the end of tracking; a count of one shows
    // that the second does not repeat it.
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(log.events.front(), "down");
}
