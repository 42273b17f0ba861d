#include "ui/shell/TerminationRequest.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/documents/SaveJob.h"
#include "ui/shell/DocumentController.h"
#include "ui/shell/PlatformTimerAdapter.h"
#include "ui/shell/WindowOrder.h"
#include "ui/window/DocWindowController.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "integration/q7_platform_services.h"
#include "core_engine/foundation/q7_interaction_services.h"
#include "support/fake_interaction.h"
#include "ui/engine_with_timers.h"
#include "support/qt_test_application.h"
#include "ui/autosave_wait.h"
#include "ui/document_windows.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

using namespace Q7_NS;
using namespace std::chrono_literals;

namespace {

using Clock = TerminationRequest::Clock;

/// What the request did, in order; the end at once comes on the request's own thread.
struct Steps {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> done;
    std::string why;
    Clock::time_point endedAtOnce;

    void note(const std::string& step)
    {
        {
            const std::lock_guard lock(mutex);
            done.push_back(step);
        }
        changed.notify_all();
    }
    std::vector<std::string> taken() const
    {
        const std::lock_guard lock(mutex);
        return done;
    }
    /// Waits, without turning any event loop (as a thread stuck on a commit does), until the
    /// end at once has come or the time is up; whether it came.
    bool waitForEndAtOnce(std::chrono::milliseconds longest)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, longest, [this] { return !why.empty(); });
    }
    TerminationRequest::Autosave autosave()
    {
        return [this](TerminationRequest::Patience&) {
            note("autosave");
            return 1;
        };
    }
    TerminationRequest::End end()
    {
        return [this] { note("end"); };
    }
    TerminationRequest::EndAtOnce endAtOnce()
    {
        return [this](const char* reason) {
            {
                const std::lock_guard lock(mutex);
                done.push_back("at once");
                why = reason;
                endedAtOnce = Clock::now();
            }
            changed.notify_all();
        };
    }
};

/// The signal's disposition now.
sighandler_t disposition(int signal)
{
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

/// Turns the events until the request has begun its end; false when it did not within 10 s.
bool untilEnding(const TerminationRequest& termination)
{
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (termination.ending())
            loop.quit();
    });
    watch.start(10);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return termination.ending();
}

} // namespace

TEST(TerminationRequest, ASignalAutosavesThenEndsOnceEvenWhenAQuestionsLoopRuns)
{
    pw_test::qtTestApplication();
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        const sighandler_t before = disposition(signal);
        Steps steps;
        // The second signal may be heard only once the autosaves have begun (on a loaded
        // machine): they wait for it, as they would on a commit, so that it always comes
        // before the end.
        TerminationRequest::Autosave autosave = [&steps](TerminationRequest::Patience& patience) {
            steps.note("autosave");
            for (const Clock::time_point giveUp = Clock::now() + 10s; Clock::now() < giveUp;) {
                const Clock::time_point deadline = patience.commitDeadline();
                if (deadline <= Clock::now())
                    break;
                std::this_thread::sleep_for(5ms);
            }
            return 1;
        };
        {
            TerminationRequest termination(autosave, steps.end(), steps.endAtOnce());
            ASSERT_TRUE(termination.catching());
            // Sent twice while a question's loop turns, as a modal box's does.
            QTimer::singleShot(0, [signal] {
                ::kill(::getpid(), signal);
                ::kill(::getpid(), signal);
            });
            EXPECT_TRUE(untilEnding(termination)) << "the signal was not taken within 10 s";
            // Asked again from the loop that goes on after the question: nothing more is done.
            termination.endProgram("a second request");
            QCoreApplication::processEvents();
            EXPECT_EQ(steps.taken(), (std::vector<std::string>{"autosave", "end"}));
        }
        EXPECT_EQ(disposition(signal), before) << "the signal's earlier action was not given back";
    }
}

TEST(TerminationRequest, AnIgnoredHangUpOrInterruptStaysIgnoredAndOneObjectCatchesAtATime)
{
    pw_test::qtTestApplication();
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        const sighandler_t before = ::signal(signal, SIG_IGN);
        {
            // Started under nohup or in the background: a closed terminal or a Ctrl+C (or
            // Ctrl+\) meant for the foreground is not the end of the program.
            Steps steps;
            TerminationRequest termination(steps.autosave(), steps.end(), steps.endAtOnce());
            EXPECT_EQ(disposition(signal), SIG_IGN);
            EXPECT_NE(disposition(SIGTERM), SIG_DFL);
            TerminationRequest second(steps.autosave(), steps.end(), steps.endAtOnce());
            EXPECT_TRUE(termination.catching());
            EXPECT_FALSE(second.catching()) << "two objects would share one handler";
        }
        EXPECT_EQ(disposition(SIGTERM), SIG_DFL);
        ::signal(signal, before);
    }
}

TEST(TerminationRequest, TheEndOfTheDesktopSessionAutosavesAndEndsAtOnce)
{
    auto& application = pw_test::qtTestApplication();
    auto* session = application.findChild<QSessionManager*>();
    ASSERT_NE(session, nullptr);
    Steps steps;
    TerminationRequest termination(steps.autosave(), steps.end(), steps.endAtOnce());
    // The session manager waits for the request's return: all is written by then.
    emit application.commitDataRequest(*session);
    EXPECT_EQ(steps.taken(), (std::vector<std::string>{"autosave", "end"}));
}

TEST(TerminationRequest, AFurtherSignalLeavesNoTimeToWaitAndOneWhileTheEndWaitsOrAThirdEndsItAtOnce)
{
    pw_test::qtTestApplication();
    struct Case {
        const char* name;
        /// Whether the autosaves that may wait have begun when the further signals come.
        bool waiting;
        int furtherSignals;
        std::vector<std::string> done;
    };
    const Case cases[] = {
        // The autosaves that wait on nothing are still being written: they all are, and the
        // program ends as usual, but no commit is waited for.
        {"one before the waiting", false, 1, {"autosave", "end"}},
        // The window's thread waits on a commit that may never end: the program ends from the
        // request's own thread, the autosaves written so far kept.
        {"one while the end waits", true, 1, {"autosave", "at once"}},
        // The autosaves are not written soon enough for whoever sends the signals.
        {"two before the waiting", false, 2, {"autosave", "at once"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps;
        Clock::duration patienceAtFirst{};
        bool leftNoTime = false;
        const bool atOnce = c.done.back() == "at once";
        TerminationRequest::Autosave autosave = [&](TerminationRequest::Patience& patience) {
            steps.note("autosave");
            patienceAtFirst = patience.commitDeadline() - Clock::now();
            if (c.waiting)
                patience.waitingBegins();
            for (int sent = 0; sent < c.furtherSignals; ++sent)
                ::kill(::getpid(), SIGTERM);
            // Stuck here, as on a disk that never answers: the signals are heard all the same.
            const auto giveUp = Clock::now() + 10s;
            while (Clock::now() < giveUp && !(leftNoTime && !atOnce) && !steps.waitForEndAtOnce(20ms)) {
                const Clock::time_point deadline = patience.commitDeadline();
                leftNoTime = deadline <= Clock::now();
            }
            if (!c.waiting)
                patience.waitingBegins();
            return 1;
        };
        TerminationRequest termination(autosave, steps.end(), steps.endAtOnce());
        ::kill(::getpid(), SIGTERM);
        ASSERT_TRUE(untilEnding(termination)) << "the signal was not taken within 10 s";
        QCoreApplication::processEvents();
        EXPECT_EQ(steps.taken(), c.done);
        EXPECT_GT(patienceAtFirst, 1s) << "a commit under way had no time to end";
        EXPECT_LE(patienceAtFirst, TerminationRequest::kCommitPatience) << "a commit could hold the end for long";
        if (atOnce)
            EXPECT_EQ(steps.why, "a further SIGTERM");
        else
            EXPECT_TRUE(leftNoTime) << "the further signal left time to wait on a commit";
    }
}

TEST(TerminationRequest, AStepOfTheEndThatDoesNotEndIsCutShort)
{
    pw_test::qtTestApplication();
    enum class Stuck { InTheEnd, InTheAutosaves, BeforeAnswering };
    struct Case {
        const char* name;
        Stuck stuck;
        std::chrono::milliseconds bound;
        std::vector<std::string> done;
    };
    const Case cases[] = {
        // Its autosaves written, the program is stuck on its way out (a thread joined at the end).
        {"the program does not end", Stuck::InTheEnd, TerminationRequest::kClosingPatience,
         {"autosave", "end", "at once"}},
        // The autosaves wait on a disk that never answers, past any commit's patience.
        {"the autosaves do not end", Stuck::InTheAutosaves, TerminationRequest::kAutosavePatience,
         {"autosave", "at once"}},
        // The window's thread never turns its loop again: no autosave can be written. (The
        // patience, a session's grace, is shortened here.)
        {"the window's thread does not answer", Stuck::BeforeAnswering, 1500ms, {"at once"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Steps steps;
        TerminationRequest::Autosave autosave = [&](TerminationRequest::Patience&) {
            steps.note("autosave");
            if (c.stuck == Stuck::InTheAutosaves)
                steps.waitForEndAtOnce(20s);
            return 1;
        };
        TerminationRequest termination(autosave, steps.end(), steps.endAtOnce());
        if (c.stuck == Stuck::BeforeAnswering)
            termination.setAnswerPatience(c.bound);
        const Clock::time_point sent = Clock::now();
        ::kill(::getpid(), SIGTERM);
        if (c.stuck != Stuck::BeforeAnswering) {
            ASSERT_TRUE(untilEnding(termination)) << "the signal was not taken within 10 s";
        }
        ASSERT_TRUE(steps.waitForEndAtOnce(20s)) << "the end was not made within 20 s";
        EXPECT_EQ(steps.taken(), c.done);
        // Each bound runs from a moment after the signal was sent.
        EXPECT_GE(steps.endedAtOnce - sent, c.bound) << "the step was not given its time";
        // Taken up only now: the end is over, and nothing more is done.
        QCoreApplication::processEvents();
        EXPECT_EQ(steps.taken(), c.done);
    }
}

// A step on the window's thread that does not turn its loop (a large file's open) hears of the
// signal at once, between its steps, so that it can stop; one that cannot stop is waited for
// longer than a few seconds, and the autosaves then get their whole time.
TEST(TerminationRequest, LongWorkOnTheWindowsThreadHearsOfASignalAtOnceAndASlowAnswerStillAutosaves)
{
    pw_test::qtTestApplication();
    Steps steps;
    Clock::duration patienceAtFirst{};
    TerminationRequest::Autosave autosave = [&](TerminationRequest::Patience& patience) {
        steps.note("autosave");
        patienceAtFirst = patience.commitDeadline() - Clock::now();
        return 1;
    };
    {
        TerminationRequest termination(autosave, steps.end(), steps.endAtOnce());
        EXPECT_FALSE(workStopAsked());
        const Clock::time_point sent = Clock::now();
        ::kill(::getpid(), SIGTERM);
        // Busy without turning the loop, asking between its steps.
        bool heard = false;
        while (!heard && Clock::now() - sent < 2s) {
            std::this_thread::sleep_for(5ms);
            heard = workStopAsked();
        }
        EXPECT_TRUE(heard) << "the signal did not reach the work within 2 s";
        EXPECT_LT(Clock::now() - sent, 1s);
        // A step that cannot stop half-way runs on for a while.
        std::this_thread::sleep_until(sent + 4500ms);
        ASSERT_TRUE(untilEnding(termination)) << "the signal was not taken within 10 s";
        QCoreApplication::processEvents();
        EXPECT_EQ(steps.taken(), (std::vector<std::string>{"autosave", "end"})) << steps.why;
        EXPECT_GT(patienceAtFirst, 2s) << "the autosaves' time ran from the signal, not from its taking up";
    }
    EXPECT_FALSE(workStopAsked()) << "the question stayed installed once the request had gone";
}

// Before a document can be open there is nothing to autosave: a signal ends the program at
// once rather than waiting for a loop that may not turn for long (a start waiting to hand its
// files over to the running program).
TEST(TerminationRequest, BeforeADocumentMayOpenASignalEndsTheProgramAtOnce)
{
    pw_test::qtTestApplication();
    Steps steps;
    TerminationRequest termination(steps.autosave(), steps.end(), steps.endAtOnce());
    termination.setDocumentsMayOpen(false);
    ::kill(::getpid(), SIGQUIT);
    ASSERT_TRUE(steps.waitForEndAtOnce(5s)) << "the end was not made within 5 s";
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.taken(), (std::vector<std::string>{"at once"}));
    EXPECT_EQ(steps.why, "SIGQUIT");
}

namespace {

/// The child's run: a signal that comes once the program's main loop has ended (as its
/// windows, documents and settings end) ends it at once, with status 0; the default action
/// would end it with the signal.
[[noreturn]] void signalAfterTheMainLoop(int signal)
{
    pw_test::qtTestApplication();
    TerminationRequest termination({}, {}, [](const char* why) {
        std::fprintf(stderr, "ended at once on %s\n", why);
        std::_Exit(0);
    });
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    ::kill(::getpid(), signal);
    std::this_thread::sleep_for(10s);
    std::fprintf(stderr, "the signal was not taken\n");
    std::_Exit(1);
}

} // namespace

TEST(TerminationRequest, ASignalAfterTheMainLoopEndsTheProgramAtOnceNeverByItsDefaultAction)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EXIT(signalAfterTheMainLoop(signal), testing::ExitedWithCode(0), "ended at once on SIG");
    }
}

TEST(TerminationRequest, OnceGoneItLeavesTheSignalsIgnoredWhenAsked)
{
    pw_test::qtTestApplication();
    {
        Steps steps;
        TerminationRequest termination(steps.autosave(), steps.end(), steps.endAtOnce());
        termination.ignoreSignalsOnceGone();
    }
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EQ(disposition(signal), SIG_IGN);
        ::signal(signal, SIG_DFL);
    }
}

namespace {

struct TerminationAutosaveTest : ::testing::Test {
    QTemporaryDir data;
    ApplicationManagerImpl manager;
    pw_test::ScriptedModalAlert alerts;

    static void SetUpTestSuite()
    {
        pw_test::startEngineWithProgramTimers();
    }

    TerminationAutosaveTest() { qputenv("XDG_DATA_HOME", data.path().toUtf8()); }

    std::unique_ptr<DocumentProxy> newDocument()
    {
        QString error;
        auto proxy = DocumentProxy::createNew(NewDocumentSettings{}, manager, error);
        EXPECT_TRUE(proxy) << error.toStdString();
        return proxy;
    }

    static void retitle(DocumentProxy& proxy, const std::string& title)
    {
        proxy.getQ7Document()->title = title;
        proxy.getQ7Document()->setModified();
    }
};

} // namespace

TEST_F(TerminationAutosaveTest, TheLastChangeIsAutosavedAtOnceWhetherOrNotAnAutosaveWasDue)
{
    for (const bool autosavedBefore : {true, false}) {
        SCOPED_TRACE(autosavedBefore ? "after an earlier autosave" : "never autosaved");
        auto proxy = newDocument();
        // The next autosave of the timer is an hour away.
        proxy->setAutosaveInterval(3600);
        if (autosavedBefore) {
            retitle(*proxy, "the autosaved title");
            ASSERT_TRUE(pw_test::autosaveAndWait(*proxy));
        }
        retitle(*proxy, "typed just before the end");
        ASSERT_EQ(proxy->autosaveForProgramEnd(std::chrono::steady_clock::now() + std::chrono::seconds(3)),
                  EndAutosave::Written);
        EXPECT_TRUE(alerts.asked.empty()) << "the autosave of the end asked " << alerts.asked[0].title;
        // The process ends with the document still open: its autosave and lock are left as a
        // killed program leaves them.
        proxy.reset();
        pw_test::documentsDiskSettled();

        const auto found = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_FALSE(found[0].inUse);
        alerts.answers = {0, 0};
        DocumentOpening refused;
        auto recovered = DocumentProxy::recover(found[0].autosavePath, found[0].origin, manager, refused);
        ASSERT_TRUE(recovered) << refused.recoverySuggestion;
        EXPECT_EQ(recovered->getQ7Document()->title, "typed just before the end");
        recovered->closeCleanly();
        alerts.asked.clear();
    }
}

// The program's end coming while a start recovers autosaves, before or during the question
// whether to recover one (which it puts away as if cancelled): every autosave stays for the
// next start, none discarded or set aside.
TEST_F(TerminationAutosaveTest, AnAutosaveWhoseRecoveryMeetsTheEndStaysForTheNextStart)
{
    auto proxy = newDocument();
    proxy->setAutosaveInterval(3600);
    retitle(*proxy, "typed before the first end");
    ASSERT_EQ(proxy->autosaveForProgramEnd(std::chrono::steady_clock::now() + std::chrono::seconds(3)),
              EndAutosave::Written);
    proxy.reset();
    pw_test::documentsDiskSettled();
    const auto found = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
    ASSERT_EQ(found.size(), 1u);
    Steps steps;
    for (const bool duringTheQuestion : {false, true}) {
        SCOPED_TRACE(duringTheQuestion ? "during the question" : "before it");
        TerminationRequest termination(steps.autosave(), steps.end(), steps.endAtOnce());
        alerts.asked.clear();
        // Cancel, as a question the end puts away answers.
        alerts.answers = {1};
        if (!duringTheQuestion)
            termination.endProgram("the test");
        else
            alerts.during = [&termination] { termination.endProgram("the test"); };
        DocumentOpening refused;
        EXPECT_FALSE(DocumentProxy::recover(found[0].autosavePath, found[0].origin, manager, refused));
        EXPECT_EQ(refused.errorCode, kOpenErrorInterrupted);
        EXPECT_EQ(alerts.asked.size(), duringTheQuestion ? 1u : 0u);
        pw_test::documentsDiskSettled();
        const auto left = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
        ASSERT_EQ(left.size(), 1u) << "the autosave went";
        EXPECT_EQ(left[0].autosavePath, found[0].autosavePath);
    }
}

namespace {

/// Document windows on new documents, brought forward in an order of the test's.
struct TerminationOrderTest : pw_test::DocumentWindowsTest {
    static void SetUpTestSuite()
    {
        pw_test::startEngineWithProgramTimers();
    }
    ~TerminationOrderTest() override
    {
        // Nothing that waited on a save is left to run once the windows close.
        for (const QPointer<DocWindowController>& each : windows) {
            if (each && each->proxy() != nullptr)
                each->proxy()->saveJob().endForProgram(std::chrono::steady_clock::now() + std::chrono::seconds(3));
        }
        SaveJob::setPointerProbe({});
    }

    DocWindowController* window(bool edited)
    {
        std::unique_ptr<DocumentProxy> proxy = newDocument();
        if (edited)
            proxy->getQ7Document()->setModified();
        return shown(new DocWindowController(std::move(proxy)), QSize(500, 400));
    }

    const WindowOrder order;
};

} // namespace

TEST_F(TerminationOrderTest, IdleDocumentsComeFirstFrontToBackThenThoseWithASaveUnderWayEachOnce)
{
    DocWindowController* a = window(/*edited=*/true);
    DocWindowController* b = window(/*edited=*/true);
    DocWindowController* saving = window(/*edited=*/true);
    DocWindowController* clean = window(/*edited=*/false);
    DocWindowController* bAgain = b->addWindow();
    ASSERT_NE(bAgain, nullptr);
    windows.append(bAgain);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bAgain));
    // Front to back: the second window on b, saving, clean, a, then b's first window.
    for (DocWindowController* each : {b, a, clean, saving, bAgain})
        workIn(*each);
    // A save asked for during a drag waits for the drop: the job is under way.
    SaveJob::setPointerProbe([] { return true; });
    ASSERT_EQ(saving->proxy()->startSave(folder.filePath("saving.pwd"), saving, [](bool) {}), SaveJob::Taken::Started);
    ASSERT_TRUE(saving->proxy()->saveJob().busy());

    const auto frontToBack = WindowOrder::frontToBack(QList<DocWindowController*>{a, b, saving, clean, bAgain});
    EXPECT_EQ(frontToBack, (QList<DocWindowController*>{bAgain, saving, clean, a, b}));
    const TerminationRequest::EndOrder endOrder = TerminationRequest::endOrder(frontToBack);
    EXPECT_EQ(endOrder.idle, (std::vector<DocumentProxy*>{b->proxy(), a->proxy()}))
        << "the edited documents waiting on nothing, each once, front to back";
    EXPECT_EQ(endOrder.saving, (std::vector<DocumentProxy*>{saving->proxy()}));
}
