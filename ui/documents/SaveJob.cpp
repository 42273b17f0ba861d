#include "ui/documents/SaveJob.h"

#include "ui/documents/DiskTask.h"
#include "ui/documents/ConvertingPictures.h"
#include "ui/services/TopLevelLoop.h"

#include "application/q7_document_saving.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <utility>

namespace Q7_NS {

namespace {

std::function<bool()>& pointerProbe()
{
    static std::function<bool()> probe;
    return probe;
}

/// How often the mouse buttons are looked at while a save waits for the drop.
constexpr int kDropWatchMs = 50;

/// Whether the window's event loop is there to hear a worker and to take a posted turn;
/// without it (the driver, a headless run) everything happens on the calling thread.
bool loopRuns() { return DiskTask::heardOnThisThread(); }

} // namespace

/// A write being committed: in place (its outcome known at once) or by a worker.
struct SaveJob::Commit {
    std::unique_ptr<Written> written;
    std::unique_ptr<DiskTask> worker;
    bool committedInPlace = false;

    bool hasEnded() const { return !worker || worker->hasEnded(); }
    bool committed() const { return worker ? worker->succeeded() : committedInPlace; }
    Outcome outcome() const
    {
        if (committed())
            return Outcome::Committed;
        return written->sink->changedOnDisk() ? Outcome::ChangedOnDisk : Outcome::Failed;
    }
};

SaveJob::SaveJob(Document& document, Writer writer, QObject* parent)
    : QObject(parent), m_document(document), m_writer(std::move(writer))
{
    m_dropWatch.setInterval(kDropWatchMs);
    connect(&m_dropWatch, &QTimer::timeout, this, [this] {
        if (m_state == State::WaitingForDrop)
            advance();
    });
    m_stuckWatch.setSingleShot(true);
    connect(&m_stuckWatch, &QTimer::timeout, this, [this] {
        if (!stuck()) {
            // The work began a moment after the watch did: looked at again once it may be.
            if (const DiskTask* working = diskWork(); working != nullptr && !working->hasEnded()) {
                const auto left = kStuckCommit - (std::chrono::steady_clock::now() - working->startedAt());
                m_stuckWatch.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()) + 1);
            }
            return;
        }
        q7Log("SaveJob: THE DISK HAS NOT ANSWERED THE SAVE FOR %lld ms, line %d",
              static_cast<long long>(kStuckCommit.count()), __LINE__);
        // The window says so, a close waiting for the save hears it, and a save to another
        // file waiting behind it goes ahead.
        emit stateChanged();
        overtakeStuck();
    });
}

SaveJob::~SaveJob()
{
    if (m_listening)
        ImageConversions::removeListener(this);
    // Whatever still runs on the disk is the program's from here: nothing waits for it here.
    DiskTask::handToProgram(std::move(m_look));
    if (m_commit)
        DiskTask::handToProgram(std::move(m_commit->worker));
    m_commit.reset();
}

bool SaveJob::pointerHeld()
{
    if (pointerProbe())
        return pointerProbe()();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
           QGuiApplication::mouseButtons() != Qt::NoButton;
}

void SaveJob::setPointerProbe(std::function<bool()> probe) { pointerProbe() = std::move(probe); }

std::vector<std::shared_ptr<ImageConversion>> SaveJob::picturesConverting(Document& document)
{
    std::vector<std::shared_ptr<ImageConversion>> found;
    for (std::shared_ptr<ImageConversion>& conversion : ImageConversions::running())
        if (conversion->state() == ImageConversion::State::Running &&
            ConvertingPictures::documentHolds(document, *conversion))
            found.push_back(std::move(conversion));
    return found;
}

QString SaveJob::pictureWaitLabel(std::size_t pictures)
{
    if (pictures > 1)
        return tr("Saving once %1 pictures are converted…").arg(pictures);
    return tr("Saving once the picture is converted…");
}

void SaveJob::add(Run& run, QObject* guard, Done done)
{
    if (done)
        run.continuations.push_back({guard, guard != nullptr, std::move(done)});
}

SaveJob::Taken SaveJob::request(const QString& target, QObject* guard, Done done, Ask ask)
{
    if (!m_current) {
        m_current = std::make_unique<Run>();
        m_current->target = target;
        m_current->ask = std::move(ask);
        add(*m_current, guard, std::move(done));
        advance();
        return Taken::Started;
    }
    if (m_next) {
        if (m_next->target == target) {
            add(*m_next, guard, std::move(done));
            return Taken::Merged;
        }
        // A save to another file is always possible, whatever holds the file under way up: it
        // takes the place of the save waiting behind that one, which writes nothing the new one
        // does not (both write the document as it is when their turn comes).
        if (m_current->target != target) {
            m_next->target = target;
            if (ask)
                m_next->ask = std::move(ask);
            add(*m_next, guard, std::move(done));
            emit stateChanged();
            overtakeStuck();
            return Taken::Queued;
        }
        return Taken::Refused;
    }
    // Not written yet, or written with every change made since: the save under way is this one.
    const bool sameFile = m_current->target == target;
    if (sameFile && (m_state != State::Committing || m_document.changeCount() == m_writtenChanges)) {
        if (!m_current->ask)
            m_current->ask = std::move(ask);
        add(*m_current, guard, std::move(done));
        return Taken::Merged;
    }
    m_next = std::make_unique<Run>();
    m_next->target = target;
    m_next->ask = std::move(ask);
    add(*m_next, guard, std::move(done));
    // A save waiting behind another is shown as one under way.
    emit stateChanged();
    // A save to another file never waits on a disk that does not answer.
    if (!sameFile)
        overtakeStuck();
    return Taken::Queued;
}

void SaveJob::whenDone(QObject* guard, Done done)
{
    if (!done)
        return;
    if (!m_current)
        return done(true);
    add(m_next ? *m_next : *m_current, guard, std::move(done));
}

void SaveJob::setState(State state)
{
    if (m_state == state && state != State::WaitingForPictures)
        return;
    m_state = state;
    // The disk's work is watched for as long as it may take: a look or a commit.
    if ((state == State::Looking || state == State::Committing) && loopRuns())
        m_stuckWatch.start(static_cast<int>(kStuckCommit.count()) + 1);
    else
        m_stuckWatch.stop();
    emit stateChanged();
}

const DiskTask* SaveJob::diskWork() const
{
    if (m_state == State::Looking)
        return m_look.get();
    return m_state == State::Committing && m_commit ? m_commit->worker.get() : nullptr;
}

bool SaveJob::writesEveryChange() const
{
    return m_current != nullptr &&
           (m_next != nullptr || m_state != State::Committing || m_document.changeCount() == m_writtenChanges);
}

bool SaveJob::stuck() const
{
    const DiskTask* working = diskWork();
    return working != nullptr && !working->hasEnded() &&
           std::chrono::steady_clock::now() - working->startedAt() >= kStuckCommit;
}

void SaveJob::advance()
{
    // While the disk is looked at, the question is open, the write is due at the next turn or
    // the file is committed, nothing moves the job on but the look's end, the answer, that turn
    // or the worker.
    if (!m_current || m_state == State::Looking || m_state == State::Asking || m_state == State::Writing ||
        m_state == State::Committing)
        return;
    if (!readyToWrite())
        return;
    // The file on disk is looked at now, after any wait, as it is now: another program may
    // have written it while the save waited.
    lookAtDisk();
}

bool SaveJob::readyToWrite()
{
    const bool held = pointerHeld();
    const bool converting = !held && !picturesConverting(m_document).empty();
    // A drag under way has moved graphics whose step is recorded at the drop: the file gets
    // the place the user drops them at, however long the button is held.
    if (held) {
        if (!m_dropWatch.isActive())
            m_dropWatch.start();
        setState(State::WaitingForDrop);
        return false;
    }
    m_dropWatch.stop();
    // The file gets the converted pictures, never their placeholders.
    if (converting) {
        if (!m_listening) {
            ImageConversions::addListener(this);
            m_listening = true;
        }
        q7Log("SaveJob::advance() THE SAVE WAITS FOR PICTURES, line %d", __LINE__);
        setState(State::WaitingForPictures);
        return false;
    }
    stopWatching();
    return true;
}

void SaveJob::stopWatching()
{
    m_dropWatch.stop();
    if (m_listening) {
        ImageConversions::removeListener(this);
        m_listening = false;
    }
}

void SaveJob::lookAtDisk()
{
    const uint64_t turn = ++m_writeTurn;
    setState(State::Looking);
    auto found = std::make_shared<DiskLook>();
    std::function<DiskLook()> look = m_writer.look(m_current->target);
    // Without the window's event loop there is nobody to hear a worker: the look runs here.
    if (!loopRuns()) {
        *found = look();
        return lookEnded(turn, found);
    }
    std::string error;
    m_look = DiskTask::start(
        [look = std::move(look), found] {
            *found = look();
            return true;
        },
        *this, [this, turn, found] { lookEnded(turn, found); }, error);
    if (!m_look)
        fail(tr("The save could not be started: %1.").arg(QString::fromStdString(error)));
}

void SaveJob::lookEnded(uint64_t turn, const std::shared_ptr<DiskLook>& found)
{
    if (turn != m_writeTurn || m_state != State::Looking || !m_current)
        return;
    m_look.reset();
    Run& run = *m_current;
    run.look = *found;
    if (const QString refused = m_writer.refusal(run.target, run.look); !refused.isEmpty())
        return fail(refused);
    const std::optional<DiskChange> hint = std::exchange(run.hint, std::nullopt);
    if (askAboutDisk(hint))
        return;
    writeSoon();
}

bool SaveJob::askAboutDisk(std::optional<DiskChange> found)
{
    Run& run = *m_current;
    if (!run.ask)
        return false;
    DiskChange change = m_writer.diskChange(run.target, run.look, run.accepted);
    // Found by the commit: whatever the file looks like by now, it is not what the save expected.
    if (found && change == DiskChange::None)
        change = *found;
    if (change == DiskChange::None)
        return false;
    const FileStamp seen = run.look.found;
    const uint64_t question = ++m_question;
    setState(State::Asking);
    // The question is shown and this returns at once: the answer comes as an event of its
    // own, never inside this call, so that nothing enters the job while it waits.
    const Ask ask = run.ask;
    ask(run.target, change, run.look.movedTo,
        [job = QPointer<SaveJob>(this), question, seen](std::optional<QString> target) {
            if (job.isNull())
                return;
            QMetaObject::invokeMethod(
                job.data(), [job, question, seen, target] {
                    if (!job.isNull())
                        job->answered(question, seen, target);
                },
                Qt::QueuedConnection);
        });
    return true;
}

void SaveJob::answered(uint64_t question, const FileStamp& seen, const std::optional<QString>& target)
{
    if (question != m_question || m_state != State::Asking || !m_current)
        return;
    if (!target)
        return finish(false);
    Run& run = *m_current;
    // The same file: the user chose to write over what was there when asked, and only that.
    if (*target == run.target) {
        run.accepted = seen;
        return writeSoon();
    }
    // Another file: looked at before it is written, as any save's is.
    run.target = *target;
    run.accepted.reset();
    lookAtDisk();
}

void SaveJob::writeSoon()
{
    const uint64_t turn = ++m_writeTurn;
    setState(State::Writing);
    if (!loopRuns())
        return write();
    // The window says that it saves before the document is written, which may take a while:
    // the write comes at the loop's next turn. Input handled meanwhile goes into the file, and
    // the change count taken with the write says so.
    QMetaObject::invokeMethod(
        this,
        [this, turn] {
            if (turn != m_writeTurn || m_state != State::Writing || !m_current)
                return;
            // A drag may have begun, or a picture started converting, since.
            if (readyToWrite())
                write();
        },
        Qt::QueuedConnection);
}

void SaveJob::write()
{
    Run& run = *m_current;
    auto commit = std::make_unique<Commit>();
    commit->written = m_writer.write(run.target, run.accepted, run.look);
    if (!commit->written->sink)
        return finish(m_writer.complete(*commit->written, Outcome::Failed));
    m_writtenChanges = commit->written->changes;
    m_commit = std::move(commit);
    // Without the window's event loop there is nobody to hear the worker: the commit runs here.
    if (!loopRuns()) {
        setState(State::Committing);
        m_commit->committedInPlace = m_commit->written->sink->commit();
        return commitEnded();
    }
    std::string error;
    m_commit->worker = DiskTask::start([sink = m_commit->written->sink] { return sink->commit(); }, *this,
                                       [this] { commitEnded(); }, error);
    if (!m_commit->worker) {
        // Nothing was written anywhere: the document goes on as it was.
        std::unique_ptr<Commit> unstarted = std::move(m_commit);
        unstarted->written->sink->cancel();
        m_writer.complete(*unstarted->written, Outcome::Abandoned);
        return fail(tr("The save could not be started: %1.").arg(QString::fromStdString(error)));
    }
    setState(State::Committing);
}

void SaveJob::commitEnded()
{
    if (!m_commit || !m_current || !m_commit->hasEnded())
        return;
    std::unique_ptr<Commit> commit = std::move(m_commit);
    const Outcome outcome = commit->outcome();
    // Another program wrote the file after the question and before the rename: nothing was
    // replaced, and the user is asked about the file as it is now, looked at again.
    if (outcome == Outcome::ChangedOnDisk && m_current->ask) {
        m_writer.complete(*commit->written, Outcome::Abandoned);
        q7Log("SaveJob::commitEnded() ANOTHER PROGRAM WROTE THE FILE BEFORE THE RENAME, line %d", __LINE__);
        m_current->hint = DiskChange::Changed;
        lookAtDisk();
        return;
    }
    finish(m_writer.complete(*commit->written, outcome));
}

void SaveJob::fail(const QString& message)
{
    if (m_writer.fail)
        m_writer.fail(message);
    finish(false);
}

void SaveJob::finish(bool written)
{
    std::unique_ptr<Run> run = std::move(m_current);
    stopWatching();
    // The save that follows is the job's before anything that waited runs: a close that waited
    // for this save waits for that one too.
    m_current = std::move(m_next);
    m_state = State::Idle;
    m_stuckWatch.stop();
    emit stateChanged();
    tell(std::move(run->continuations), written);
    if (m_current && m_state == State::Idle)
        advance();
}

void SaveJob::tell(std::vector<Continuation> continuations, bool written)
{
    // What waited may close windows: it runs from the program's own loop, never inside a
    // dialog's or a drag's, and after any dialog of its window is answered.
    for (Continuation& continuation : continuations) {
        if (continuation.guarded && continuation.guard.isNull())
            continue;
        TopLevelLoop::run(continuation.guarded ? continuation.guard.data() : nullptr,
                          [done = std::move(continuation.done), written] { done(written); });
    }
}

void SaveJob::overtakeStuck()
{
    if (!m_next || !m_current || m_next->target == m_current->target || !stuck())
        return;
    q7Log("SaveJob: A SAVE TO ANOTHER FILE GOES AHEAD OF ONE THE DISK DOES NOT ANSWER, line %d", __LINE__);
    // The stuck look or commit is the program's: its file goes in place if the disk ever
    // answers, and nobody here hears of it. What waited on it hears that it was not written.
    ++m_writeTurn;
    DiskTask::handToProgram(std::move(m_look));
    if (m_commit) {
        std::unique_ptr<Commit> commit = std::move(m_commit);
        DiskTask::handToProgram(std::move(commit->worker));
        m_writer.complete(*commit->written, Outcome::Abandoned);
    }
    finish(false);
}

bool SaveJob::endForProgram(std::chrono::steady_clock::time_point deadline)
{
    std::size_t dropped = 0;
    for (const Run* run : {m_current.get(), m_next.get()})
        dropped += run != nullptr ? run->continuations.size() : 0;
    // An answer to an open question, or a write posted for the next turn, is no longer heard.
    ++m_question;
    ++m_writeTurn;
    stopWatching();
    m_stuckWatch.stop();
    if (m_look)
        m_look->leave();
    m_look.reset();
    bool noneLeft = true;
    if (m_commit) {
        if (!m_commit->worker || m_commit->worker->waitUntil(deadline)) {
            m_writer.complete(*m_commit->written, m_commit->outcome());
        } else {
            // Its worker holds all it needs and touches nothing of this job's: the program ends
            // next, and the file goes in place if the disk ever answers.
            q7Log("SaveJob::endForProgram() A COMMIT STILL RUNS AND IS LEFT TO ITSELF, line %d", __LINE__);
            m_commit->worker->leave();
            m_writer.complete(*m_commit->written, Outcome::Abandoned);
            noneLeft = false;
        }
        m_commit.reset();
    }
    if (dropped > 0)
        q7Log("SaveJob::endForProgram() %zu WAITING ON THE SAVE DROPPED: THE PROGRAM ENDS, line %d", dropped, __LINE__);
    m_next.reset();
    m_current.reset();
    m_state = State::Idle;
    emit stateChanged();
    return noneLeft;
}

void SaveJob::endForClose()
{
    // A save queued after this one is not written: what waited for it hears so.
    if (m_next) {
        tell(std::move(m_next->continuations), false);
        m_next.reset();
    }
    ++m_question;
    ++m_writeTurn;
    stopWatching();
    m_stuckWatch.stop();
    DiskTask::handToProgram(std::move(m_look));
    if (m_commit) {
        std::unique_ptr<Commit> commit = std::move(m_commit);
        // Ended already: its outcome is taken, without a question.
        if (commit->hasEnded())
            return finish(m_writer.complete(*commit->written, commit->outcome()));
        // Still on the disk: the program's, which ends it or leaves it at its own end. The window
        // never waits for it.
        q7Log("SaveJob::endForClose() A COMMIT STILL RUNS: HANDED TO THE PROGRAM, line %d", __LINE__);
        DiskTask::handToProgram(std::move(commit->worker));
        m_writer.complete(*commit->written, Outcome::Abandoned);
    }
    if (m_current)
        finish(false);
}

void SaveJob::cancelPictureWait()
{
    for (const std::shared_ptr<ImageConversion>& conversion : picturesConverting(m_document))
        conversion->cancel();
    QMetaObject::invokeMethod(this, &SaveJob::advance, Qt::QueuedConnection);
}

void SaveJob::conversionStarted(const std::shared_ptr<ImageConversion>&)
{
    QMetaObject::invokeMethod(this, &SaveJob::advance, Qt::QueuedConnection);
}

void SaveJob::conversionEnded(const std::shared_ptr<ImageConversion>&)
{
    // Looked at again once the conversion's own listeners (the window's strip) have done.
    QMetaObject::invokeMethod(this, &SaveJob::advance, Qt::QueuedConnection);
}

} // namespace Q7_NS
