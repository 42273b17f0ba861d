#include "ui/shell/TerminationRequest.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/shell/DocumentController.h"
#include "ui/shell/PlatformTimerAdapter.h"

#include "application/q7_application_manager.h"
#include "core_engine/document/q7_document.h"
#include "integration/q7_platform_services.h"
#include "support/fake_interaction.h"
#include "support/qt_test_application.h"
#include "ui/autosave_wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSessionManager>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

using namespace Q7_NS;

namespace {

/// What the request did, in order.
struct Steps {
    std::vector<std::string> done;
    TerminationRequest::Autosave autosave()
    {
        return [this] {
            done.push_back("autosave");
            return 1;
        };
    }
    TerminationRequest::End end()
    {
        return [this] { done.push_back("end"); };
    }
};

/// The signal's disposition now.
sighandler_t disposition(int signal)
{
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

} // namespace

TEST(TerminationRequest, ASignalAutosavesThenEndsOnceEvenWhenAQuestionsLoopRuns)
{
    pw_test::qtTestApplication();
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const sighandler_t before = disposition(signal);
        Steps steps;
        {
            TerminationRequest termination(steps.autosave(), steps.end());
            ASSERT_TRUE(termination.catching());
            // Sent twice while a question's loop turns, as a modal box's does.
            QEventLoop question;
            QTimer::singleShot(0, [signal] {
                ::kill(::getpid(), signal);
                ::kill(::getpid(), signal);
            });
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (termination.ending())
                    question.quit();
            });
            watch.start(10);
            QTimer::singleShot(10000, &question, &QEventLoop::quit);
            question.exec();
            EXPECT_TRUE(termination.ending()) << "the signal was not taken within 10 s";
            // Asked again from the loop that goes on after the question: nothing more is done.
            termination.endProgram("a second request");
            EXPECT_EQ(steps.done, (std::vector<std::string>{"autosave", "end"}));
        }
        EXPECT_EQ(disposition(signal), before) << "the signal's earlier action was not given back";
    }
}

TEST(TerminationRequest, AnIgnoredHangUpStaysIgnoredAndOneObjectCatchesAtATime)
{
    pw_test::qtTestApplication();
    const sighandler_t before = ::signal(SIGHUP, SIG_IGN);
    {
        // Started under nohup: a closed terminal is not the end of the program.
        Steps steps;
        TerminationRequest termination(steps.autosave(), steps.end());
        EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
        EXPECT_NE(disposition(SIGTERM), SIG_DFL);
        TerminationRequest second(steps.autosave(), steps.end());
        EXPECT_TRUE(termination.catching());
        EXPECT_FALSE(second.catching()) << "two objects would share one handler";
    }
    EXPECT_EQ(disposition(SIGTERM), SIG_DFL);
    ::signal(SIGHUP, before);
}

TEST(TerminationRequest, TheEndOfTheDesktopSessionAutosavesAndEndsAtOnce)
{
    auto& application = pw_test::qtTestApplication();
    auto* session = application.findChild<QSessionManager*>();
    ASSERT_NE(session, nullptr);
    Steps steps;
    TerminationRequest termination(steps.autosave(), steps.end());
    // The session manager waits for the request's return: all is written by then.
    emit application.commitDataRequest(*session);
    EXPECT_EQ(steps.done, (std::vector<std::string>{"autosave", "end"}));
}

namespace {

struct TerminationAutosaveTest : ::testing::Test {
    QTemporaryDir data;
    ApplicationManagerImpl manager;
    pw_test::ScriptedModalAlert alerts;

    static void SetUpTestSuite()
    {
        pw_test::qtTestApplication();
        DesktopServices desktop;
        desktop.timers = &PlatformTimerAdapter::create;
        startPlatformEngine(desktop);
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

        const auto found = DocumentController::findAutosaves(DocumentProxy::autosaveFolder());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_FALSE(found[0].inUse);
        alerts.answers = {0, 0};
        DocumentOpening refused;
        auto recovered = DocumentProxy::recover(found[0].autosavePath, found[0].originalPath, manager, refused);
        ASSERT_TRUE(recovered) << refused.recoverySuggestion;
        EXPECT_EQ(recovered->getQ7Document()->title, "typed just before the end");
        recovered->closeCleanly();
        alerts.asked.clear();
    }
}
