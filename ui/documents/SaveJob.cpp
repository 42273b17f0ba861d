#include "ui/documents/SaveJob.h"

#include "ui/documents/BackgroundCommit.h"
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
bool loopRuns()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

} // namespace

/// A write being committed: in place (its outcome known at once) or by a worker.
struct SaveJob::Commit {
    Kind kind = Kind::Save;
    std::unique_ptr<Written> written;
    std::unique_ptr<BackgroundCommit> worker;
    bool committedInPlace = false;

    bool hasEnded() const { return !worker || worker->hasEnded(); }
    bool committed() const { return worker ? worker->committed() : committedInPlace; }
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
}

SaveJob::~SaveJob()
{
    if (m_listening)
        ImageConversions::removeListener(this);
    // A commit under way ends before what it writes from goes away (the workers join).
    m_beside.reset();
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

SaveJob::Kind SaveJob::kind() const { return m_current ? m_current->kind : Kind::Save; }

bool SaveJob::saveAsked() const
{
    return (m_current && m_current->kind == Kind::Save) || (m_next && m_next->kind == Kind::Save);
}

void SaveJob::add(Run& run, QObject* guard, Done done)
{
    if (done)
        run.continuations.push_back({guard, guard != nullptr, std::move(done)});
}

SaveJob::Taken SaveJob::request(Kind kind, const QString& target, QObject* guard, Done done, Ask ask)
{
    if (!m_current) {
        m_current = std::make_unique<Run>(Run{kind, target, std::move(ask), std::nullopt, {}});
        add(*m_current, guard, std::move(done));
        advance();
        return Taken::Started;
    }
    if (kind == Kind::Autosave) {
        // A hung disk must not turn the autosave off: once a save's commit has gone on for a
        // while, the autosave is written beside it. Otherwise half a turn of the autosave timer
        // is no loss: the next one catches up.
        if (commitStuck() && !m_beside)
            return writeBeside(guard, std::move(done));
        return Taken::Refused;
    }
    if (m_next) {
        if (m_next->target != target)
            return Taken::Refused;
        add(*m_next, guard, std::move(done));
        return Taken::Merged;
    }
    // Not written yet, or written with every change made since: the save under way is this one.
    const bool sameSave = m_current->kind == Kind::Save && m_current->target == target;
    if (sameSave && (m_state != State::Committing || m_document.changeCount() == m_writtenChanges)) {
        if (!m_current->ask)
            m_current->ask = std::move(ask);
        add(*m_current, guard, std::move(done));
        return Taken::Merged;
    }
    m_next = std::make_unique<Run>(Run{kind, target, std::move(ask), std::nullopt, {}});
    add(*m_next, guard, std::move(done));
    // A save waiting behind an autosave is shown as one under way.
    emit stateChanged();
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
    emit stateChanged();
}

void SaveJob::advance()
{
    // While the question is open, the write is due at the next turn or the file is committed,
    // nothing moves the job on but the answer, that turn or the worker.
    if (!m_current || m_state == State::Asking || m_state == State::Writing || m_state == State::Committing)
        return;
    if (!readyToWrite())
        return;
    // The question about the file on disk is asked now, after any wait, of the file as it is
    // now: another program may have written it while the save waited.
    if (askAboutDisk(std::nullopt))
        return;
    writeSoon();
}

bool SaveJob::readyToWrite()
{
    const bool held = pointerHeld();
    const bool converting = !held && !picturesConverting(m_document).empty();
    // The autosave never waits: it skips this turn and catches up at the next.
    if (m_current->kind == Kind::Autosave && (held || converting)) {
        finish(false);
        return false;
    }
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

bool SaveJob::askAboutDisk(std::optional<DiskChange> found)
{
    Run& run = *m_current;
    if (run.kind != Kind::Save || !run.ask)
        return false;
    DiskChange change = m_writer.diskChange(run.target, run.accepted);
    // Found by the commit: whatever the file looks like by now, it is not what the save expected.
    if (found && change == DiskChange::None)
        change = *found;
    if (change == DiskChange::None)
        return false;
    const FileStamp seen = m_writer.stampOf(run.target);
    const uint64_t question = ++m_question;
    setState(State::Asking);
    // The question is shown and this returns at once: the answer comes as an event of its
    // own, never inside this call, so that nothing enters the job while it waits.
    const Ask ask = run.ask;
    ask(run.target, change, [job = QPointer<SaveJob>(this), question, seen](std::optional<QString> target) {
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
    } else {
        run.target = *target;
        run.accepted.reset();
    }
    writeSoon();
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
    commit->kind = run.kind;
    commit->written = m_writer.write(run.kind, run.target, run.accepted);
    if (!commit->written->sink)
        return finish(m_writer.complete(run.kind, *commit->written, Outcome::Failed));
    m_writtenChanges = commit->written->changes;
    setState(State::Committing);
    m_commit = std::move(commit);
    // Without the window's event loop there is nobody to hear the worker: the commit runs here.
    if (!loopRuns()) {
        m_commit->committedInPlace = m_commit->written->sink->commit();
        return commitEnded();
    }
    m_commit->worker = std::make_unique<BackgroundCommit>(m_commit->written->sink, *this, [this] { commitEnded(); });
}

void SaveJob::commitEnded()
{
    // The autosave beside the save ends first: the save's end removes the autosave, which a
    // commit landing after it would put back.
    if (!m_commit || !m_current || m_beside || !m_commit->hasEnded())
        return;
    std::unique_ptr<Commit> commit = std::move(m_commit);
    const Outcome outcome = commit->outcome();
    // Another program wrote the file after the question and before the rename: nothing was
    // replaced, and the user is asked about the file as it is now.
    if (outcome == Outcome::ChangedOnDisk && m_current->kind == Kind::Save && m_current->ask) {
        m_writer.complete(commit->kind, *commit->written, Outcome::Abandoned);
        q7Log("SaveJob::commitEnded() ANOTHER PROGRAM WROTE THE FILE BEFORE THE RENAME, line %d", __LINE__);
        askAboutDisk(DiskChange::Changed);
        return;
    }
    finish(m_writer.complete(commit->kind, *commit->written, outcome));
}

void SaveJob::finish(bool written)
{
    std::unique_ptr<Run> run = std::move(m_current);
    stopWatching();
    // The save that follows is the job's before anything that waited runs: a close that waited
    // for this save waits for that one too.
    m_current = std::move(m_next);
    m_state = State::Idle;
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

bool SaveJob::commitStuck() const
{
    return m_state == State::Committing && m_current && m_current->kind == Kind::Save && m_commit &&
           m_commit->worker && !m_commit->worker->hasEnded() &&
           std::chrono::steady_clock::now() - m_commit->worker->startedAt() >= kStuckCommit;
}

SaveJob::Taken SaveJob::writeBeside(QObject* guard, Done done)
{
    q7Log("SaveJob::request() A SAVE'S COMMIT HAS NOT ENDED: THE AUTOSAVE GOES BESIDE IT, line %d", __LINE__);
    Run waiting;
    add(waiting, guard, std::move(done));
    auto beside = std::make_unique<Commit>();
    beside->kind = Kind::Autosave;
    beside->written = m_writer.write(Kind::Autosave, QString(), std::nullopt);
    if (!beside->written->sink) {
        tell(std::move(waiting.continuations), m_writer.complete(Kind::Autosave, *beside->written, Outcome::Failed));
        return Taken::Beside;
    }
    m_besideContinuations = std::move(waiting.continuations);
    m_beside = std::move(beside);
    m_beside->worker = std::make_unique<BackgroundCommit>(m_beside->written->sink, *this, [this] { besideEnded(); });
    return Taken::Beside;
}

void SaveJob::besideEnded()
{
    if (!m_beside || !m_beside->hasEnded())
        return;
    takeBeside();
    // The save's own commit may have ended meanwhile, and waited for this one.
    commitEnded();
}

void SaveJob::takeBeside()
{
    std::unique_ptr<Commit> beside = std::move(m_beside);
    const bool written = m_writer.complete(Kind::Autosave, *beside->written, beside->outcome());
    tell(std::exchange(m_besideContinuations, {}), written);
}

bool SaveJob::endForProgram(std::chrono::steady_clock::time_point deadline)
{
    std::size_t dropped = m_besideContinuations.size();
    for (const Run* run : {m_current.get(), m_next.get()})
        dropped += run != nullptr ? run->continuations.size() : 0;
    // An answer to an open question, or a write posted for the next turn, is no longer heard.
    ++m_question;
    ++m_writeTurn;
    stopWatching();
    bool noneLeft = true;
    for (std::unique_ptr<Commit>* commit : {&m_beside, &m_commit}) {
        if (!*commit)
            continue;
        Commit& each = **commit;
        if (!each.worker || each.worker->waitUntil(deadline)) {
            m_writer.complete(each.kind, *each.written, each.outcome());
        } else {
            // Its worker holds all it needs and touches nothing of this job's: the program ends
            // next, and the file goes in place if the disk ever answers.
            q7Log("SaveJob::endForProgram() A COMMIT STILL RUNS AND IS LEFT TO ITSELF, line %d", __LINE__);
            each.worker->leave();
            m_writer.complete(each.kind, *each.written, Outcome::Abandoned);
            noneLeft = false;
        }
        commit->reset();
    }
    if (dropped > 0)
        q7Log("SaveJob::endForProgram() %zu WAITING ON THE SAVE DROPPED: THE PROGRAM ENDS, line %d", dropped, __LINE__);
    m_besideContinuations.clear();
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
    // The commits under way end first; their outcomes are taken here, without a question.
    const auto never = std::chrono::steady_clock::time_point::max();
    for (Commit* commit : {m_beside.get(), m_commit.get()})
        if (commit != nullptr && commit->worker)
            commit->worker->waitUntil(never);
    if (m_beside)
        takeBeside();
    if (m_commit) {
        std::unique_ptr<Commit> commit = std::move(m_commit);
        return finish(m_writer.complete(commit->kind, *commit->written, commit->outcome()));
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
