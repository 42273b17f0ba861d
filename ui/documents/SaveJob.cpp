#include "ui/documents/SaveJob.h"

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

} // namespace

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
    // A commit under way ends before what it writes from goes away.
    if (m_worker.joinable())
        m_worker.join();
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

void SaveJob::add(Run& run, QObject* guard, Done done)
{
    if (done)
        run.continuations.push_back({guard, guard != nullptr, std::move(done)});
}

SaveJob::Taken SaveJob::request(Kind kind, const QString& target, QObject* guard, Done done, Check check)
{
    if (!m_current) {
        m_current = std::make_unique<Run>(Run{kind, target, std::move(check), {}});
        add(*m_current, guard, std::move(done));
        advance();
        return Taken::Started;
    }
    // Half a turn of the autosave timer is no loss: the next one catches up.
    if (kind == Kind::Autosave)
        return Taken::Refused;
    if (m_next) {
        if (m_next->target != target)
            return Taken::Refused;
        add(*m_next, guard, std::move(done));
        return Taken::Merged;
    }
    // Not written yet, or written with every change made since: the save under way is this one.
    const bool sameSave = m_current->kind == Kind::Save && m_current->target == target;
    if (sameSave && (m_state != State::Committing || m_document.changeCount() == m_writtenChanges)) {
        add(*m_current, guard, std::move(done));
        return Taken::Merged;
    }
    m_next = std::make_unique<Run>(Run{kind, target, std::move(check), {}});
    add(*m_next, guard, std::move(done));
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
    // A question asked right before the write may run the events that would move the job on.
    if (!m_current || m_state == State::Committing || m_writing)
        return;
    // A drag under way has moved graphics whose step is recorded at the drop: the file gets
    // the place the user drops them at, however long the button is held.
    if (pointerHeld()) {
        if (!m_dropWatch.isActive())
            m_dropWatch.start();
        setState(State::WaitingForDrop);
        return;
    }
    m_dropWatch.stop();
    // The file gets the converted pictures, never their placeholders.
    if (!picturesConverting(m_document).empty()) {
        if (!m_listening) {
            ImageConversions::addListener(this);
            m_listening = true;
        }
        q7Log("SaveJob::advance() THE SAVE WAITS FOR PICTURES, line %d", __LINE__);
        setState(State::WaitingForPictures);
        return;
    }
    stopWatching();
    write();
}

void SaveJob::stopWatching()
{
    m_dropWatch.stop();
    if (m_listening) {
        ImageConversions::removeListener(this);
        m_listening = false;
    }
}

void SaveJob::write()
{
    Run& run = *m_current;
    // The question about the file on disk is asked now, after any wait, of the file as it is
    // now: another program may have written it while the save waited.
    if (run.check) {
        m_writing = true;
        const std::optional<QString> target = run.check(run.target);
        m_writing = false;
        if (!m_current)
            return;
        if (!target)
            return finish(false);
        run.target = *target;
    }
    if (!m_writer.prepare(run.kind, run.target))
        return finish(m_writer.complete(run.kind, false));
    m_writtenChanges = m_document.changeCount();
    setState(State::Committing);
    DocumentFileSink_IF* sink = m_writer.sink();
    const QCoreApplication* application = QCoreApplication::instance();
    // Without the window's event loop there is nobody to hear the worker: the commit runs here.
    if (application == nullptr || QThread::currentThread() != application->thread())
        return commitEnded(m_generation, sink->commit());
    m_worker = std::thread([this, sink, generation = m_generation] {
        bool committed = false;
        try {
            committed = sink->commit();
        } catch (...) {
            committed = false;
        }
        m_committed = committed;
        QMetaObject::invokeMethod(
            this, [this, generation, committed] { commitEnded(generation, committed); }, Qt::QueuedConnection);
    });
}

void SaveJob::commitEnded(uint64_t generation, bool committed)
{
    if (generation != m_generation)
        return;
    if (m_worker.joinable())
        m_worker.join();
    if (!m_current || m_state != State::Committing)
        return;
    ++m_generation;
    finish(m_writer.complete(m_current->kind, committed));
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
    // What waited may close windows: it runs from the program's own loop, never inside a
    // dialog's or a drag's, and after any dialog of its window is answered.
    for (Continuation& continuation : run->continuations) {
        if (continuation.guarded && continuation.guard.isNull())
            continue;
        TopLevelLoop::run(continuation.guarded ? continuation.guard.data() : nullptr,
                          [done = std::move(continuation.done), written] { done(written); });
    }
    if (m_current && m_state == State::Idle)
        advance();
}

void SaveJob::finishInPlace()
{
    m_next.reset();
    if (m_state == State::Committing) {
        if (m_worker.joinable())
            m_worker.join();
        // The worker's word is still queued; its outcome is taken here, and nothing that
        // waited runs: the program is ending.
        m_current->continuations.clear();
        commitEnded(m_generation, m_committed);
        return;
    }
    m_current.reset();
    stopWatching();
    m_state = State::Idle;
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
