// The save job's states driven from the test's own turns of the loop, with a writer and a
// question of the test's: what the job asks, writes and tells, and what it never does while it
// waits (write, ask twice, run what waits on it).
#include "ui/documents/SaveJob.h"

#include "ui/documents/DiskTask.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/shell/PlatformTimerAdapter.h"

#include "application/q7_application_manager.h"
#include "application/q7_document_saving.h"
#include "core_engine/commands/q7_document_setting_commands.h"
#include "core_engine/document/q7_document.h"
#include "integration/q7_platform_services.h"
#include "ui/engine_with_timers.h"
#include "support/qt_test_application.h"
#include "ui/scope_guards.h"
#include "ui/documents/one_page_document.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Q7_NS;
using namespace std::chrono_literals;

/// Where a commit waits until the test lets it go; shared by the sink, so that a commit left
/// to itself outlives whatever the test drops.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool entered()
    {
        const std::lock_guard lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_entered = false;
};

/// A file in memory: its commit passes the gate, when there is one, and then succeeds or finds
/// the target changed, as told.
class MemorySink : public DocumentFileSink_IF {
public:
    explicit MemorySink(std::shared_ptr<Gate> gate = nullptr, bool changedOnDisk = false)
        : m_gate(std::move(gate)), m_changed(changedOnDisk)
    {
    }
    bool open(const std::string&) override { return true; }
    bool write(const char*, std::size_t) override { return true; }
    uint64_t size() const override { return 0; }
    bool commit() override
    {
        if (m_gate)
            m_gate->pass();
        return !m_changed;
    }
    void cancel() override {}
    std::string errorString() const override { return m_changed ? "changed" : ""; }
    bool changedOnDisk() const override { return m_changed; }

private:
    std::shared_ptr<Gate> m_gate;
    bool m_changed;
};

/// The job's writer, recording what the job asks of it.
struct ScriptedWriter {
    struct Write {
        QString target;
        std::optional<FileStamp> accepted;
    };
    /// How the document's own file looks until the user accepted it; another file is no
    /// question.
    SaveJob::DiskChange change = SaveJob::DiskChange::None;
    QString own = QStringLiteral("/nowhere/Doc.pwd");
    /// Why a save is refused (empty: none is).
    QString refusal;
    /// What the next commits find, in turn (then: a plain commit).
    std::vector<std::shared_ptr<MemorySink>> sinks;
    /// Where the looks wait until the test lets them go (none: they do not wait).
    std::shared_ptr<Gate> lookGate;
    std::vector<Write> writes;
    std::vector<SaveJob::Outcome> completions;
    std::vector<QString> failures;
    /// The thread each look ran on.
    std::shared_ptr<std::vector<std::thread::id>> lookThreads = std::make_shared<std::vector<std::thread::id>>();

    SaveJob::Writer writer(Document& document)
    {
        SaveJob::Writer made;
        made.look = [this](const QString&) {
            return [gate = lookGate, threads = lookThreads] {
                threads->push_back(std::this_thread::get_id());
                if (gate)
                    gate->pass();
                SaveJob::DiskLook look;
                look.found.exists = true;
                look.found.size = 42;
                return look;
            };
        };
        made.diskChange = [this](const QString& target, const SaveJob::DiskLook&,
                                 const std::optional<FileStamp>& accepted) {
            return accepted || target != own ? SaveJob::DiskChange::None : change;
        };
        made.refusal = [this](const QString&, const SaveJob::DiskLook&) { return refusal; };
        made.write = [this, &document](const QString& target, const std::optional<FileStamp>& accepted,
                                       const SaveJob::DiskLook&) {
            writes.push_back({target, accepted});
            auto written = std::make_unique<SaveJob::Written>();
            written->changes = document.changeCount();
            if (sinks.empty()) {
                written->sink = std::make_shared<MemorySink>();
            } else {
                written->sink = sinks.front();
                sinks.erase(sinks.begin());
            }
            return written;
        };
        made.complete = [this](SaveJob::Written&, SaveJob::Outcome outcome) {
            completions.push_back(outcome);
            return outcome == SaveJob::Outcome::Committed;
        };
        made.fail = [this](const QString& message) { failures.push_back(message); };
        return made;
    }
};

/// The question put by the job, held for the test to answer when it likes.
struct HeldQuestion {
    struct Asked {
        QString target;
        SaveJob::DiskChange change;
        SaveJob::Answer answer;
    };
    std::vector<Asked> asked;
    SaveJob::Ask ask()
    {
        return [this](const QString& target, SaveJob::DiskChange change, const QString&, SaveJob::Answer answer) {
            asked.push_back({target, change, std::move(answer)});
        };
    }
};

/// Counts the calls of a job's continuation and what each heard.
struct Heard {
    std::vector<bool> written;
    SaveJob::Done done()
    {
        return [this](bool ok) { written.push_back(ok); };
    }
};

struct SaveJobTest : ::testing::Test {
    QTemporaryDir data;
    ApplicationManagerImpl manager;
    std::unique_ptr<DocumentProxy> first;
    std::unique_ptr<DocumentProxy> second;
    const QString target = QStringLiteral("/nowhere/Doc.pwd");

    static void SetUpTestSuite()
    {
        pw_test::startEngineWithProgramTimers();
    }

    SaveJobTest()
    {
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        first = newDocument();
        second = newDocument();
        EXPECT_TRUE(second->save(data.filePath("Other.pwd")));
    }

    std::unique_ptr<DocumentProxy> newDocument() { return pw_test::onePageDocument(manager); }

    static void edit(Document& document, const std::string& title)
    {
        document.executeCommand(std::make_unique<DocCMD_SetDocumentTitle>(title));
    }
};

/// The question about the file on disk is a state of the job: asked once, answered later, and
/// nothing that comes due meanwhile (another document's job ending and what waited on it, a
/// hand-over and a second Save, the autosave timer, a conversion's end) moves the job on or asks
/// again. Only the answer does; a second answer to the same question is ignored.
TEST_F(SaveJobTest, WhileTheDiskQuestionWaitsNothingEntersTheJobAndItIsAskedOnce)
{
    Document& document = *first->getQ7Document();
    ScriptedWriter writer;
    writer.change = SaveJob::DiskChange::Changed;
    SaveJob job(document, writer.writer(document));
    HeldQuestion question;
    QObject window;
    Heard save;
    Heard handOver;
    Heard secondSave;

    EXPECT_EQ(job.request(target, &window, save.done(), question.ask()), SaveJob::Taken::Started);
    EXPECT_EQ(job.state(), SaveJob::State::Looking) << "the request returned at once; the disk is looked at on a worker";
    ASSERT_TRUE(QTest::qWaitFor([&] { return job.state() == SaveJob::State::Asking; }, 10000));
    ASSERT_EQ(question.asked.size(), 1u);
    ASSERT_EQ(writer.lookThreads->size(), 1u);
    EXPECT_NE(writer.lookThreads->front(), std::this_thread::get_id()) << "the window's thread never looks";
    EXPECT_EQ(question.asked[0].change, SaveJob::DiskChange::Changed);
    EXPECT_TRUE(writer.writes.empty());

    // Another document's save ends meanwhile; what waited on it hands this document's file over
    // (the window is to come forward once its save has ended) and saves it again.
    Heard other;
    bool otherContinuationRan = false;
    SaveJob& otherJob = second->saveJob();
    otherJob.request(second->fileName(), &window, [&](bool) {
        otherContinuationRan = true;
        job.whenDone(&window, handOver.done());
        EXPECT_EQ(job.request(target, &window, secondSave.done(), question.ask()),
                  SaveJob::Taken::Merged);
    });
    // A conversion ends (the job looks at its pictures again).
    bool timerFired = false;
    QTimer::singleShot(0, [&] {
        timerFired = true;
        job.cancelPictureWait();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherContinuationRan && timerFired; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(job.state(), SaveJob::State::Asking);
    EXPECT_EQ(question.asked.size(), 1u) << "one question";
    EXPECT_TRUE(writer.writes.empty()) << "nothing written while the question waits";
    EXPECT_TRUE(save.written.empty());
    EXPECT_TRUE(handOver.written.empty());
    EXPECT_TRUE(secondSave.written.empty());

    // Keep Mine: the same file, as it was when asked.
    const SaveJob::Answer answer = question.asked[0].answer;
    answer(target);
    EXPECT_EQ(job.state(), SaveJob::State::Asking) << "the answer is taken at the loop's next turn, not inside the box";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !save.written.empty(); }, 10000));
    answer(target);
    QTest::qWait(50);
    ASSERT_EQ(writer.writes.size(), 1u) << "written once, whatever answered twice";
    ASSERT_TRUE(writer.writes[0].accepted.has_value());
    EXPECT_EQ(writer.writes[0].accepted->size, 42) << "over the file as it was when the user was asked";
    EXPECT_EQ(save.written, std::vector<bool>{true});
    EXPECT_EQ(secondSave.written, std::vector<bool>{true});
    EXPECT_EQ(handOver.written, std::vector<bool>{true});
    EXPECT_EQ(question.asked.size(), 1u);
    EXPECT_EQ(job.state(), SaveJob::State::Idle);
}

/// Each answer to the disk question, and what the job writes then.
TEST_F(SaveJobTest, TheAnswerDecidesWhatIsWrittenAndWhere)
{
    struct Case {
        const char* what;
        std::optional<QString> answer;
        std::optional<QString> writtenTo; // none: nothing written
    };
    const Case cases[] = {
        {"keep mine", target, target},
        {"save as", QStringLiteral("/elsewhere/Copy.pwd"), QStringLiteral("/elsewhere/Copy.pwd")},
        {"cancel", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document& document = *first->getQ7Document();
        ScriptedWriter writer;
        writer.change = SaveJob::DiskChange::Gone;
        SaveJob job(document, writer.writer(document));
        HeldQuestion question;
        Heard save;
        job.request(target, nullptr, save.done(), question.ask());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !question.asked.empty(); }, 10000));
        EXPECT_EQ(question.asked[0].change, SaveJob::DiskChange::Gone);
        question.asked[0].answer(c.answer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !save.written.empty(); }, 10000));
        EXPECT_EQ(save.written, std::vector<bool>{c.writtenTo.has_value()});
        ASSERT_EQ(writer.writes.size(), c.writtenTo ? 1u : 0u);
        if (c.writtenTo) {
            EXPECT_EQ(writer.writes[0].target, *c.writtenTo);
            // Over the file seen only where it was asked about; another file is the one there.
            EXPECT_EQ(writer.writes[0].accepted.has_value(), *c.writtenTo == target);
        }
    }
}

/// Another program writes the file after the question (or none was due) and before the rename:
/// the commit replaces nothing, and the user is asked rather than told it saved; a save that
/// has nobody to ask fails, and nothing says it saved.
TEST_F(SaveJobTest, ACommitThatFindsTheFileChangedAsksInsteadOfSayingSaved)
{
    for (const bool withQuestion : {true, false}) {
        SCOPED_TRACE(withQuestion ? "asked" : "nobody to ask");
        Document& document = *first->getQ7Document();
        ScriptedWriter writer;
        writer.sinks = {std::make_shared<MemorySink>(nullptr, /*changedOnDisk=*/true)};
        SaveJob job(document, writer.writer(document));
        HeldQuestion question;
        Heard save;
        job.request(target, nullptr, save.done(), withQuestion ? question.ask() : SaveJob::Ask());
        if (!withQuestion) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !save.written.empty(); }, 10000));
            EXPECT_EQ(save.written, std::vector<bool>{false});
            ASSERT_EQ(writer.completions.size(), 1u);
            EXPECT_EQ(writer.completions[0], SaveJob::Outcome::ChangedOnDisk);
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return job.state() == SaveJob::State::Asking; }, 10000));
        ASSERT_EQ(question.asked.size(), 1u);
        EXPECT_EQ(question.asked[0].change, SaveJob::DiskChange::Changed)
            << "asked though the file looks unchanged to the question's own look";
        ASSERT_EQ(writer.completions.size(), 1u);
        EXPECT_EQ(writer.completions[0], SaveJob::Outcome::Abandoned) << "given up without a word";
        EXPECT_TRUE(save.written.empty()) << "nothing said while the user decides";
        question.asked[0].answer(target);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !save.written.empty(); }, 10000));
        EXPECT_EQ(save.written, std::vector<bool>{true});
        EXPECT_EQ(writer.writes.size(), 2u) << "written again, over the file the user saw";
    }
}

/// The job's two ends. The program's end waits for a commit only until its deadline, leaves one
/// that goes on to itself and drops what waited, saying nothing; the job can go at once and the
/// commit may end later without touching it. The document's close waits for nothing: a commit
/// under way is handed to the program, and everything that waited hears that it was not
/// written, a save that had not written yet included.
TEST_F(SaveJobTest, TheProgramsEndLeavesAStuckCommitAndTheDocumentsCloseTellsEveryWait)
{
    Document& document = *first->getQ7Document();
    {
        auto gate = std::make_shared<Gate>();
        const pw_test::AtScopeEnd openAtEnd([gate] { gate->open(); });
        ScriptedWriter writer;
        writer.sinks = {std::make_shared<MemorySink>(gate)};
        auto job = std::make_unique<SaveJob>(document, writer.writer(document));
        Heard save;
        Heard queued;
        job->request(target, nullptr, save.done());
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->entered(); }, 10000));
        edit(document, "after the write");
        job->request(target, nullptr, queued.done());
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(job->endForProgram(before + 200ms)) << "the commit was left running";
        EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << "returned by the deadline";
        EXPECT_EQ(job->state(), SaveJob::State::Idle);
        ASSERT_EQ(writer.completions.size(), 1u);
        EXPECT_EQ(writer.completions[0], SaveJob::Outcome::Abandoned);
        job.reset();
        // The commit ends after the job went; it touches nothing of it.
        gate->open();
        QTest::qWait(100);
        EXPECT_TRUE(save.written.empty()) << "dropped deliberately: the program ends";
        EXPECT_TRUE(queued.written.empty());
    }
    {
        auto gate = std::make_shared<Gate>();
        const pw_test::AtScopeEnd openAtEnd([gate] { gate->open(); });
        ScriptedWriter writer;
        writer.sinks = {std::make_shared<MemorySink>(gate)};
        SaveJob job(document, writer.writer(document));
        Heard save;
        Heard queued;
        job.request(target, nullptr, save.done());
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->entered(); }, 10000));
        edit(document, "after the second write");
        EXPECT_EQ(job.request(target, nullptr, queued.done()), SaveJob::Taken::Queued);
        // The window waits for nothing: the commit is the program's, and everything that waited
        // hears that it was not written.
        const auto before = std::chrono::steady_clock::now();
        job.endForClose();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "the close did not wait for the commit";
        QTest::qWait(20);
        EXPECT_EQ(save.written, std::vector<bool>{false}) << "not known to be written";
        EXPECT_EQ(queued.written, std::vector<bool>{false}) << "the save not begun is told it was not written";
        EXPECT_FALSE(job.busy());
        EXPECT_EQ(DiskTask::handedOnRunning(), 1);
        gate->open();
        EXPECT_TRUE(DiskTask::endAll(std::chrono::steady_clock::now() + 10s)) << "the program's end takes it up";
    }
}

/// The disk leaves a save unanswered (a network share that stopped): a save to another folder
/// does not wait behind it. Until the save counts as stuck the new one waits; then the stuck
/// one is given up to the program (its waiters hear it was not written) and the new one is
/// written, whatever the stuck one does later. A save to the same file keeps waiting.
TEST_F(SaveJobTest, ASaveToAnotherFileGoesAheadOfOneTheDiskDoesNotAnswer)
{
    for (const bool stuckInTheLook : {false, true}) {
        SCOPED_TRACE(stuckInTheLook ? "the look is stuck" : "the commit is stuck");
        Document& document = *first->getQ7Document();
        auto gate = std::make_shared<Gate>();
        // Let go whatever the test's end, so that no worker waits on it for ever.
        const pw_test::AtScopeEnd openAtEnd([gate] { gate->open(); });
        ScriptedWriter writer;
        if (stuckInTheLook)
            writer.lookGate = gate;
        else
            writer.sinks = {std::make_shared<MemorySink>(gate)};
        SaveJob job(document, writer.writer(document));
        Heard stuck;
        Heard elsewhere;
        job.request(target, nullptr, stuck.done());
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->entered(); }, 10000));
        const SaveJob::State stuckIn = job.state();
        EXPECT_EQ(stuckIn, stuckInTheLook ? SaveJob::State::Looking : SaveJob::State::Committing);
        writer.lookGate = nullptr;
        edit(document, "typed after Ctrl+S");
        EXPECT_EQ(job.request(QStringLiteral("/elsewhere/Copy.pwd"), nullptr, elsewhere.done()),
                  SaveJob::Taken::Queued)
            << "a save the disk answers so far is waited for";
        EXPECT_FALSE(job.stuck());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !elsewhere.written.empty(); },
                                    static_cast<int>(SaveJob::kStuckCommit.count()) + 10000));
        EXPECT_EQ(elsewhere.written, std::vector<bool>{true});
        EXPECT_EQ(stuck.written, std::vector<bool>{false}) << "given up, not said to be written";
        ASSERT_FALSE(writer.writes.empty());
        EXPECT_EQ(writer.writes.back().target, QStringLiteral("/elsewhere/Copy.pwd"));
        EXPECT_TRUE(writer.failures.empty()) << "nothing to tell: the user moved on";
        gate->open();
        EXPECT_TRUE(DiskTask::endAll(std::chrono::steady_clock::now() + 10s));
        QTest::qWait(20);
        EXPECT_EQ(stuck.written, std::vector<bool>{false}) << "its late end touches nothing";
        EXPECT_FALSE(job.busy());
    }
}

/// A Ctrl+S waits behind a commit the disk does not answer (the document changed since it was
/// written), and the user saves elsewhere: the Save As is never refused. It takes the waiting
/// save's place, goes ahead of the stuck commit once that counts as stuck, and what waited for
/// the Ctrl+S hears that the document was written, there.
TEST_F(SaveJobTest, SaveAsBesideASaveWaitingBehindAStuckCommitIsNeverRefused)
{
    Document& document = *first->getQ7Document();
    auto gate = std::make_shared<Gate>();
    // Let go whatever the test's end, so that no worker waits on it for ever.
    const std::unique_ptr<Gate, void (*)(Gate*)> openAtEnd(gate.get(), [](Gate* each) { each->open(); });
    ScriptedWriter writer;
    writer.sinks = {std::make_shared<MemorySink>(gate)};
    SaveJob job(document, writer.writer(document));
    Heard stuck;
    Heard queued;
    Heard elsewhere;
    job.request(target, nullptr, stuck.done());
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->entered(); }, 10000));
    edit(document, "typed after the first Ctrl+S");
    EXPECT_EQ(job.request(target, nullptr, queued.done()), SaveJob::Taken::Queued);
    const QString copy = QStringLiteral("/elsewhere/Copy.pwd");
    EXPECT_EQ(job.request(copy, nullptr, elsewhere.done()), SaveJob::Taken::Queued) << "never refused";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !elsewhere.written.empty(); },
                                static_cast<int>(SaveJob::kStuckCommit.count()) + 10000));
    EXPECT_EQ(elsewhere.written, std::vector<bool>{true});
    EXPECT_EQ(queued.written, std::vector<bool>{true}) << "the document as it stood went into the Save As's file";
    EXPECT_EQ(stuck.written, std::vector<bool>{false}) << "given up to the program, not said to be written";
    ASSERT_EQ(writer.writes.size(), 2u) << "the waiting save wrote nothing of its own";
    EXPECT_EQ(writer.writes.back().target, copy);
    EXPECT_TRUE(writer.failures.empty());
    EXPECT_FALSE(job.busy());
    gate->open();
    EXPECT_TRUE(DiskTask::endAll(std::chrono::steady_clock::now() + 10s));
}

/// What stops a save before it writes is told, never thrown: another open document holds the
/// file, or the system gives no thread for the look or the commit (a limit on threads).
TEST_F(SaveJobTest, ASaveThatCannotGoOnSaysWhyAndWritesNothing)
{
    struct Case {
        const char* what;
        const char* refusal;
        int threadsGiven; // threads given before the system refuses (-1: no refusal)
        const char* told;
    };
    const Case cases[] = {
        {"another document holds the file", "held by another document", -1, "held by another document"},
        {"no thread for the look", "", 0, "could not be started"},
        {"no thread for the commit", "", 1, "could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document& document = *first->getQ7Document();
        ScriptedWriter writer;
        writer.refusal = QString::fromUtf8(c.refusal);
        auto given = std::make_shared<int>(0);
        if (c.threadsGiven >= 0)
            DiskTask::setThreadRefusal([given, limit = c.threadsGiven] { return (*given)++ >= limit; });
        const pw_test::AtScopeEnd threadsGivenAgain([] { DiskTask::setThreadRefusal(nullptr); });
        SaveJob job(document, writer.writer(document));
        Heard save;
        EXPECT_EQ(job.request(target, nullptr, save.done()), SaveJob::Taken::Started);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !save.written.empty(); }, 10000));
        EXPECT_EQ(save.written, std::vector<bool>{false});
        ASSERT_EQ(writer.failures.size(), 1u);
        EXPECT_TRUE(writer.failures[0].contains(QString::fromUtf8(c.told))) << writer.failures[0].toStdString();
        EXPECT_FALSE(job.busy());
        for (const SaveJob::Outcome outcome : writer.completions)
            EXPECT_NE(outcome, SaveJob::Outcome::Committed);
    }
}

} // namespace
