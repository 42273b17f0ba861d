/*
 * Follows a review request from the decision to ask, through the star sheet and its follow-up
 * sheets, to the record written in the defaults store. The fixture's launch() seeds a memory
 * store, builds the defaults manager and then the review manager over it. The services read the
 * fixture's members at each call, so a test can change usage or window after launching. Tests then
 * either query the decision alone or present the sheets, click through them and compare the store,
 * which changes only once an answer is given.
 */
#include "ui/shell/PWReviewRequestManager.h"

#include "application/memory_defaults_store.h"
#include "application/q7_user_defaults.h"
#include "support/qt_test_application.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include "ui/wait_until.h"

using namespace Q7_NS;

namespace {

using MemoryStore = test::MemoryDefaultsStore;

using Usage = PWReviewRequestManager::UsageFigures;
using Dict = PropertyValue::Dictionary;

// Members are constructed in the order they are declared and destroyed in reverse, so application
// has to stay first. The services capture this, so a manager from launch() must not outlive the
// fixture.
struct ReviewRequests : ::testing::Test {
    // The application must exist before the main window member.
    struct Application {
        Application() { pw_test::qtTestApplication(); }
    } application;

    /// A manager over `stored` as "ReviewMetrics", loaded as at the end of launching.
    std::unique_ptr<PWReviewRequestManager> launch(const Dict& stored)
    {
        // A fresh store for each launch keeps the answers of an earlier case in the same test from
        // leaking into the next one.
        store = MemoryStore();
        UserDefaultsEnvironment environment;
        environment.shortVersion = "3.0.1";
        registerUserDefaults(store, environment);
        store.stored["ReviewMetrics"] = stored;
        // This destroys the defaults manager that an earlier review manager was built on. In the
        // case loops that review manager has already gone out of scope by then.
        defaults = std::make_unique<PWUserDefaultsManager>(store, environment.shortVersion);
        version = defaults->metricsAppVersionAsString();
        PWReviewRequestManager::Services services;
        services.usage = [this] { return usage; };
        services.mainWindow = [this]() -> QWidget* { return !withWindow ? nullptr : current ? current : &mainWindow; };
        services.dispatchURLWithTag = [this](int tag) {
            dispatched.push_back(tag);
            return true;
        };
        auto manager = std::make_unique<PWReviewRequestManager>(*defaults, services);
        // Loads the stored record, so the seed has to be in the store before this call; a manager
        // that never gets it refuses to ask.
        manager->appDidFinishLaunching();
        return manager;
    }

    /// Asks at once, as the delayed presentation would.
    void ask(PWReviewRequestManager& manager)
    {
        (current ? current : &mainWindow)->show();
        // Calling this directly skips the timer that appBecameActive() starts, so the sheet can be
        // checked as soon as the call returns.
        manager.presentStarsSheet();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(manager.starsSheet(), nullptr);
        ASSERT_TRUE(manager.starsSheet()->isVisible());
    }

    static void clickStar(PWReviewRequestManager& manager, int star)
    {
        PWStarRatingsView* view = manager.starRatingsView();
        // Star 3 sits at the centre of the view and the others lie whole spacings away: star 1 is
        // (1 - 3) = -2 spacings, to the left, and star 5 is +2, to the right.
        const QPoint at(int(view->width() / 2.0 + (star - 3) * PWStarRatingsView::kStarSpacing), view->height() / 2);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
    }

    static void clickButton(QDialog* sheet, const QString& title)
    {
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->isVisible()) << title.toStdString();
        for (QAbstractButton* button : sheet->findChild<QDialogButtonBox*>()->buttons()) {
            // The match is on the exact label, so a reworded button ends in the FAIL() below
            // instead of being passed over silently.
            if (button->text() == title) {
                button->click();
                return;
            }
        }
        FAIL() << "no button " << title.toStdString();
    }

    // Reads the store rather than the manager, so it shows what has been written and not what is
    // only held in memory.
    Dict stored() const { return store.stored.at("ReviewMetrics").toDictionary(); }

    MemoryStore store;
    std::unique_ptr<PWUserDefaultsManager> defaults;
    std::string version;
    Usage usage;
    bool withWindow = true;
    QWidget* current = nullptr;
    QWidget mainWindow;
    std::vector<int> dispatched;
};

} // namespace

TEST_F(ReviewRequests, AsksOnlyWhenTheUsageRulesHold)
{
    struct Case {
        const char* what;
        Dict versionRecord;
        std::optional<int64_t> threshold;
        Usage usage;
        bool asks;
    };
    // A later ask is measured from this record. Session 7 is two past session 5 and passes,
    // session 6 does not. 44401 - 30000 = 14401 s passes, while 44400 gives exactly 14400 and
    // fails.
    const Dict askedInSession5{{"AskCount", 1}, {"SessionNoAtLastAsk", 5}, {"TotalDurationAtLastAsk", 30000}};
    // Usage holds the seconds of this session, the total seconds and the session number. Both
    // durations must exceed their limits, so 1801 and 21601 pass where 1800 and 21600 fail, but
    // session 3 itself is enough for a first ask.
    const Case cases[] = {
        {"first ask, all rules just met", {}, {}, {1801, 21601, 3}, true},
        {"first ask, session not past the threshold", {}, {}, {1800, 21601, 3}, false},
        {"first ask, too little time in the version", {}, {}, {1801, 21600, 3}, false},
        {"first ask, only the second launch", {}, {}, {1801, 21601, 2}, false},
        {"first activation of a launch", {}, {}, {0, 90000, 9}, false},
        {"stored threshold applies", {}, 600, {601, 21601, 3}, true},
        {"later ask, two sessions and 14401 s on", askedInSession5, {}, {1801, 44401, 7}, true},
        {"later ask, only one session on", askedInSession5, {}, {1801, 90000, 6}, false},
        {"later ask, 14400 s on", askedInSession5, {}, {1801, 44400, 9}, false},
        {"later ask, session not past the threshold", askedInSession5, {}, {1800, 90000, 9}, false},
        {"version asked not to ask again", {{"CanAskAgain", false}}, {}, {5000, 90000, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dict metrics;
        if (c.threshold)
            metrics["CurrentSessionDurationThreshold"] = *c.threshold;
        // Without a record the version key is left out altogether, so the first-ask cases run as
        // for a version that has never asked.
        if (!c.versionRecord.empty())
            metrics[metricsAppVersionAsString(std::string("3.0.1"))] = c.versionRecord;
        auto manager = launch(metrics);
        usage = c.usage;
        EXPECT_EQ(manager->runReviewRequestSequence(), c.asks);
    }
}

TEST_F(ReviewRequests, NeverAskingAgainIgnoresEverythingElseStored)
{
    auto manager = launch({{"CanEverAskAgain", false}, {"CurrentSessionDurationThreshold", 5},
                           {metricsAppVersionAsString(std::string("3.0.1")), Dict{{"AskCount", 4}, {"CanAskAgain", true}}}});
    usage = {90000, 900000, 50};
    EXPECT_FALSE(manager->runReviewRequestSequence());
    // The stored threshold of 5 and count of 4 are not taken over: with CanEverAskAgain false, the
    // manager keeps its defaults of 1800 and 0.
    EXPECT_EQ(manager->currentSessionDurationThreshold(), 1800);
    EXPECT_EQ(manager->askCount(), 0);

    // Not loaded yet: nothing is decided on defaults that were never read.
    PWReviewRequestManager unloaded(*defaults, {[this] { return usage; }, {}, {}});
    EXPECT_FALSE(unloaded.runReviewRequestSequence());
}

TEST_F(ReviewRequests, TheStarSheetFollowsHalfASecondAfterTheActivation)
{
    auto manager = launch({});
    mainWindow.show();
    usage = {1801, 21601, 3};
    manager->appBecameActive();
    // The activation only schedules the sheet, so the pointer is still null here. The wait below
    // allows 2000 ms for a delay of half a second, which leaves room on a slow machine.
    EXPECT_EQ(manager->starsSheet(), nullptr);
    PW_WAIT_UNTIL(manager->starsSheet() && manager->starsSheet()->isVisible(), 2000);
    EXPECT_EQ(manager->starsSheet()->parentWidget(), &mainWindow);
    EXPECT_EQ(manager->starsSheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(manager->starsTextMsg()->text(), "Please click a star");
    EXPECT_EQ(manager->askCount(), 1);
    // The ask is only in memory until it is answered.
    EXPECT_TRUE(stored().empty());
}

TEST_F(ReviewRequests, WithoutAMainWindowNothingIsShownOrRecorded)
{
    auto manager = launch({});
    withWindow = false;
    // These figures satisfy the rules for a first ask, so low usage cannot be the reason that no
    // sheet appears.
    usage = {1801, 21601, 3};
    manager->presentStarsSheet();
    EXPECT_EQ(manager->starsSheet(), nullptr);
    EXPECT_EQ(manager->askCount(), 0);
}

TEST_F(ReviewRequests, EachAnswerWritesItsFlagsAndKeepsOtherVersions)
{
    struct Case {
        const char* what;
        int stars; // 0: the star sheet is closed
        const char* answer;
        bool everAskAgain, askAgain, sent;
        bool opensRatingPage;
    };
    // "No Thanks" means two things. After closing the star sheet it ends all future asks, but
    // after five stars it ends them only for this version and leaves CanEverAskAgain true.
    const Case cases[] = {
        {"closed, no thanks", 0, "No Thanks", false, false, false, false},
        {"closed, remind me later", 0, "Remind Me Later", true, true, false, false},
        {"three stars, feedback closed", 3, "Close", true, false, false, false},
        {"one star, feedback closed", 1, "Close", true, false, false, false},
        {"five stars, rate", 5, "Rate", true, false, true, true},
        {"five stars, no thanks", 5, "No Thanks", true, false, false, false},
        {"five stars, remind me later", 5, "Remind Me Later", true, true, false, false},
    };
    // The "Unknown" key shows that another version's record survives the write whole, including
    // entries that this test expects nowhere else.
    const Dict olderVersion{{"AskCount", 2}, {"CanAskAgain", false}, {"Unknown", "kept"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dispatched.clear();
        const Dict seeded{{"CurrentSessionDurationThreshold", 900}, {"020900", olderVersion},
                          {metricsAppVersionAsString(std::string("3.0.1")), Dict{{"AskCount", 1}}}};
        auto manager = launch(seeded);
        usage = {1000, 60000, 8};
        ask(*manager);
        QDialog* next = nullptr;
        if (c.stars == 0) {
            clickButton(manager->starsSheet(), "Close");
            next = manager->starsCrossClickedSheet();
        } else {
            clickStar(*manager, c.stars);
            // The follow-up sheet is fetched after the click that brings it up. Five stars lead to
            // the rating request, the one-star and three-star cases to the feedback sheet.
            next = c.stars == 5 ? manager->ratingsRequestSheet() : manager->starsFeedbackSheet();
        }
        EXPECT_FALSE(manager->starsSheet()->isVisible());
        // Only an answer writes.
        EXPECT_EQ(stored(), seeded);
        clickButton(next, c.answer);
        EXPECT_FALSE(next->isVisible());

        // AskCount rises from the seeded 1 to 2, and the last-ask figures are the session number 8
        // and the total 60000 from usage. The threshold of 900 and the older record come through
        // unchanged.
        const Dict expected{
            {"CanEverAskAgain", c.everAskAgain},
            {"CurrentSessionDurationThreshold", 900},
            {"020900", olderVersion},
            {version, Dict{{"SessionNoAtLastAsk", 8}, {"TotalDurationAtLastAsk", 60000}, {"AskCount", 2},
                           {"CanAskAgain", c.askAgain}, {"SentToRatingsDestination", c.sent}}},
        };
        EXPECT_EQ(stored(), expected);
        EXPECT_EQ(dispatched, c.opensRatingPage ? std::vector<int>{3008} : std::vector<int>{});
    }
}

TEST_F(ReviewRequests, EscapeOnTheStarSheetAsksWhetherToRemindAndKeepsAsking)
{
    auto manager = launch({});
    usage = {1801, 21601, 3};
    ask(*manager);
    QTest::keyClick(manager->starsSheet(), Qt::Key_Escape);
    ASSERT_TRUE(manager->starsCrossClickedSheet()->isVisible());
    // Escape on this second sheet counts as an answer with the effect of "Remind Me Later": the
    // record is written and both flags stay true.
    QTest::keyClick(manager->starsCrossClickedSheet(), Qt::Key_Escape);
    EXPECT_FALSE(manager->starsCrossClickedSheet()->isVisible());
    EXPECT_TRUE(stored().at("CanEverAskAgain").toBool());
    EXPECT_TRUE(stored().at(version).toDictionary().at("CanAskAgain").toBool());

    // Asked again later: the same stars start unlit and unlatched.
    usage = {1801, 21601 + 14401, 5};
    // The new figures also satisfy the later-ask rules: session 3 + 2 = 5, and 14401 s more than
    // at the first ask.
    manager->presentStarsSheet();
    EXPECT_EQ(manager->starRatingsView()->numSelectedStars(), 0);
    EXPECT_FALSE(manager->starRatingsView()->isLatched());
    EXPECT_EQ(manager->askCount(), 2);
}

TEST_F(ReviewRequests, ThePromptFollowsTheStarsUnderThePointer)
{
    auto manager = launch({});
    ask(*manager);
    QDialog* sheet = manager->starsSheet();
    sheet->activateWindow();
    // Activation is asynchronous, so the test has to wait for it before it sends pointer events.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    ASSERT_TRUE(manager->starRatingsView()->isActiveWindow());
    PWStarRatingsView* view = manager->starRatingsView();
    const char* prompts[] = {"Unsatisfactory - I struggle using it", "Poor - I dislike using it",
                             "OK - I don't mind using it", "Good - I like using it", "Great - I love using it!"};
    for (int star = 1; star <= 5; ++star) {
        const QPointF at(view->width() / 2.0 + (star - 3) * PWStarRatingsView::kStarSpacing, view->height() / 2.0);
        // The event is built by hand with no button held, so it is a plain hover and does not
        // depend on where the real pointer is.
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        EXPECT_EQ(manager->starsTextMsg()->text().toStdString(), prompts[star - 1]);
    }
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_EQ(manager->starsTextMsg()->text(), "Please click a star");
}

TEST_F(ReviewRequests, AnswersStillWorkAfterTheWindowOfAnEarlierAskClosed)
{
    auto manager = launch({});
    // Held by pointer so that the test can destroy this window while the manager lives on.
    auto first = std::make_unique<QWidget>();
    current = first.get();
    ask(*manager);
    QTest::keyClick(manager->starsSheet(), Qt::Key_Escape);
    clickButton(manager->starsCrossClickedSheet(), "Remind Me Later");

    // Asked again over another window; the first one closes with the sheet it last held.
    QWidget second;
    current = &second;
    ask(*manager);
    // Deleting a widget deletes its children. The star sheet has moved to the second window by
    // now, but the sheet shown after closing it still belongs to the first and goes with it, so
    // the manager must report null rather than a dangling pointer.
    first.reset();
    ASSERT_EQ(manager->starsCrossClickedSheet(), nullptr);
    QTest::keyClick(manager->starsSheet(), Qt::Key_Escape);
    // Deletions requested with deleteLater() normally wait for the event loop. Carrying them out
    // here proves that the newly made sheet is not among them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(manager->starsCrossClickedSheet(), nullptr);
    EXPECT_EQ(manager->starsCrossClickedSheet()->parentWidget(), &second);
    clickButton(manager->starsCrossClickedSheet(), "No Thanks");
    EXPECT_FALSE(stored().at("CanEverAskAgain").toBool());
    // The second window is a local that dies with this test, so the fixture must not keep its
    // address.
    current = nullptr;
}
