#include "ui/shell/TerminationRequest.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/shell/AppController.h"
#include "ui/shell/SettingsFileWriter.h"
#include "ui/shell/WindowOrder.h"
#include "ui/window/DocWindowController.h"

#include "core_engine/foundation/q7_interaction_services.h"
#include "core_engine/foundation/q7_log.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

/// A signal that ends the program, with what the program says of it.
struct EndSignal {
    int number;
    const char* name;
    /// Said when it ends the program at once.
    const char* atOnce;
    /// Whether it stays ignored when the program was started with it ignored: a closed
    /// terminal is not the end of a program started under nohup, nor Ctrl+C that of one started
    /// in the background.
    bool keptIgnored;
};

constexpr EndSignal kSignals[] = {
    {SIGTERM, "SIGTERM", "a further SIGTERM", false},
    {SIGHUP, "SIGHUP", "a further SIGHUP", true},
    {SIGINT, "SIGINT", "a further SIGINT", true},
    // Ctrl+\ asks for a core dump as well as the end: the edits matter more than the dump.
    {SIGQUIT, "SIGQUIT", "a further SIGQUIT", true},
};

const EndSignal* endSignal(int number)
{
    const auto found = std::find_if(std::cbegin(kSignals), std::cend(kSignals),
                                    [number](const EndSignal& each) { return each.number == number; });
    return found == std::cend(kSignals) ? nullptr : found;
}

// What goes down the pipe besides the signals' numbers: the end moved on (the watch works out
// its bounds again), and the watch is to stop.
constexpr unsigned char kWake = 0;
constexpr unsigned char kStop = 255;

// The settings' last write may take this long at an end at once; past it, the end goes on.
constexpr std::chrono::milliseconds kSettingsPatience{1000};

// The pipe's end the handler writes to; -1 while no object catches the signals. A lock-free
// atomic: read in the handler, which may interrupt its change.
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_before[std::size(kSignals)];
bool g_caught[std::size(kSignals)] = {};

[[noreturn]] void endProcessAtOnce(const char* why)
{
    SettingsFileWriter::holdWritesForExit(kSettingsPatience);
    std::fprintf(stderr, "pagewick: ended at once on %s; the autosaves written before it are kept\n", why);
    std::_Exit(0);
}

int milliseconds(TerminationRequest::Clock::duration duration)
{
    const auto count = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    return static_cast<int>(std::clamp<decltype(count)>(count, 0, 60 * 60 * 1000));
}

} // namespace

/// How far the end has come, shared by the window's thread and the watch's: what a signal does
/// and which bound is due follow from it.
class TerminationRequest::Watch {
public:
    enum class Phase {
        /// No document can be open yet: a signal ends the program at once.
        Starting,
        /// No end asked for.
        Running,
        /// A signal came; the window's thread is to take it up.
        Requested,
        /// The autosaves that wait on nothing are being written.
        Autosaving,
        /// The autosaves that may wait on a commit are being written.
        Waiting,
        /// The autosaves are written; the program ends.
        Ending,
        /// The main loop ended with no end asked for: the program quits.
        PastLoop,
        /// Ended at once; nothing more is done.
        EndedAtOnce,
    };

    std::mutex mutex;
    Phase phase = Phase::Running;
    Clock::time_point requestedAt;
    /// When the window's thread took the request up: the autosaves' bounds run from then.
    Clock::time_point takenUpAt;
    Clock::time_point endingAt;
    std::chrono::milliseconds answerPatience = kAnswerPatience;
    /// Set once an end is asked for, and never cleared: long work on the window's thread reads
    /// it between its steps, without the mutex.
    std::atomic<bool> endAsked{false};
    /// A signal that came before the waiting began: the end then waits on nothing.
    bool hurried = false;
    UniqueFd readEnd;
    UniqueFd writeEnd;
    std::thread thread;

    void tell(unsigned char byte) const
    {
        if (writeEnd)
            [[maybe_unused]] const ssize_t written = ::write(writeEnd.get(), &byte, 1);
    }

    /// How long the watch may sleep before the bound of the end's step comes due, in
    /// milliseconds; -1 for ever.
    int sleep(Clock::time_point now)
    {
        const std::lock_guard lock(mutex);
        const Bound due = bound();
        return due.why == nullptr ? -1 : milliseconds(due.at - now);
    }

    /// The bound that has come due, if any, in the words the end at once says; the end is
    /// then ended at once.
    const char* overdue(Clock::time_point now)
    {
        const std::lock_guard lock(mutex);
        const Bound due = bound();
        if (due.why == nullptr || now < due.at)
            return nullptr;
        phase = Phase::EndedAtOnce;
        return due.why;
    }

private:
    struct Bound {
        Clock::time_point at;
        /// Null when the step has no bound.
        const char* why = nullptr;
    };

    /// The bound of the step the end is at; called with the mutex held.
    Bound bound() const
    {
        switch (phase) {
        case Phase::Requested: return {requestedAt + answerPatience, "a signal the window's thread did not take up"};
        case Phase::Autosaving:
        case Phase::Waiting: return {takenUpAt + kAutosavePatience, "autosaves that did not end"};
        case Phase::Ending: return {endingAt + kClosingPatience, "an end that did not come once the autosaves were written"};
        case Phase::Starting:
        case Phase::Running:
        case Phase::PastLoop:
        case Phase::EndedAtOnce: return {};
        }
        return {};
    }
};

TerminationRequest::Clock::time_point TerminationRequest::Patience::commitDeadline() const
{
    const std::lock_guard lock(m_watch.mutex);
    return m_watch.hurried ? Clock::now() : m_watch.takenUpAt + kCommitPatience;
}

/// What long work on the window's thread asks between its steps: whether an end was asked for.
class TerminationRequest::Interruption final : public WorkInterruption_IF {
public:
    explicit Interruption(const Watch& watch) : m_watch(watch) {}
    bool stopAsked() const override { return m_watch.endAsked.load(); }

private:
    const Watch& m_watch;
};

void TerminationRequest::Patience::waitingBegins()
{
    const std::lock_guard lock(m_watch.mutex);
    if (m_watch.phase == Watch::Phase::Autosaving)
        m_watch.phase = Watch::Phase::Waiting;
}

TerminationRequest::TerminationRequest(Autosave autosave, End end, EndAtOnce endAtOnce, QObject* parent)
    : QObject(parent), m_autosave(autosave ? std::move(autosave) : Autosave(&autosaveEditedDocuments)),
      m_end(end ? std::move(end) : End([] { QCoreApplication::exit(0); })),
      m_endAtOnce(endAtOnce ? std::move(endAtOnce) : EndAtOnce(&endProcessAtOnce)), m_watch(std::make_unique<Watch>())
{
    if (g_writeEnd.load() >= 0)
        return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        q7Log("TerminationRequest() NO PIPE: %s, line %d", std::strerror(errno), __LINE__);
        return;
    }
    m_watch->readEnd.reset(ends[0]);
    m_watch->writeEnd.reset(ends[1]);
    g_writeEnd.store(ends[1]);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = &TerminationRequest::caught;
        sigemptyset(&action.sa_mask);
        // Whatever system call the signal comes in goes on: the work is done elsewhere.
        action.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i].number, nullptr, &g_before[i]) != 0 ||
            (kSignals[i].keptIgnored && g_before[i].sa_handler == SIG_IGN))
            continue;
        g_caught[i] = ::sigaction(kSignals[i].number, &action, nullptr) == 0;
    }
    // The signals are taken on a thread of their own, so that one that comes while the
    // window's thread waits (on a commit, at the end) or works without turning its loop is
    // still heard.
    m_watch->thread = std::thread([this] { watchSignals(); });
    m_interruption = std::make_unique<Interruption>(*m_watch);
    m_interruptionBefore = setWorkInterruption(m_interruption.get());
    watchApplication();
}

void TerminationRequest::watchApplication()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr || m_watchingApplication || !catching())
        return;
    m_watchingApplication = true;
    // The session manager's request comes within its own exchange, and is done with when the
    // call returns: the autosaves are written before it is told the program is ready.
    connect(application, &QGuiApplication::commitDataRequest, this, &TerminationRequest::sessionEnds,
            Qt::DirectConnection);
    connect(application, &QCoreApplication::aboutToQuit, this, &TerminationRequest::loopEnded, Qt::DirectConnection);
}

void TerminationRequest::setDocumentsMayOpen(bool may)
{
    const std::lock_guard lock(m_watch->mutex);
    if (may && m_watch->phase == Watch::Phase::Starting)
        m_watch->phase = Watch::Phase::Running;
    else if (!may && m_watch->phase == Watch::Phase::Running)
        m_watch->phase = Watch::Phase::Starting;
}

void TerminationRequest::setAnswerPatience(std::chrono::milliseconds patience)
{
    const std::lock_guard lock(m_watch->mutex);
    m_watch->answerPatience = patience;
}

TerminationRequest::~TerminationRequest()
{
    if (!catching())
        return;
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_caught[i])
            ::sigaction(kSignals[i].number, m_ignoreOnceGone ? &ignored : &g_before[i], nullptr);
        g_caught[i] = false;
    }
    g_writeEnd.store(-1);
    setWorkInterruption(m_interruptionBefore);
    m_watch->tell(kStop);
    m_watch->thread.join();
}

bool TerminationRequest::catching() const
{
    return bool(m_watch->readEnd);
}

void TerminationRequest::caught(int signal)
{
    // Only what a signal handler may do: the number goes down the pipe, and the watch reads it.
    const int saved = errno;
    const int end = g_writeEnd.load();
    if (end >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(end, &number, 1);
    }
    errno = saved;
}

void TerminationRequest::watchSignals()
{
    Watch& watch = *m_watch;
    for (;;) {
        pollfd wanted{watch.readEnd.get(), POLLIN, 0};
        // Interrupted by a signal, it looks at the pipe all the same.
        ::poll(&wanted, 1, watch.sleep(Clock::now()));
        unsigned char bytes[64];
        ssize_t got = 0;
        while ((got = ::read(watch.readEnd.get(), bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR)) {
            for (ssize_t i = 0; i < got; ++i) {
                if (bytes[i] == kStop)
                    return;
                if (bytes[i] != kWake)
                    signalled(bytes[i]);
            }
        }
        if (const char* why = watch.overdue(Clock::now()))
            m_endAtOnce(why);
    }
}

void TerminationRequest::signalled(int signal)
{
    const EndSignal* taken = endSignal(signal);
    if (taken == nullptr)
        return;
    using Phase = Watch::Phase;
    enum class Then { Nothing, AskTheWindowsThread, EndAtOnce } then = Then::Nothing;
    const char* why = taken->atOnce;
    {
        const std::lock_guard lock(m_watch->mutex);
        switch (m_watch->phase) {
        case Phase::Running:
            m_watch->phase = Phase::Requested;
            m_watch->requestedAt = Clock::now();
            m_watch->endAsked.store(true);
            then = Then::AskTheWindowsThread;
            break;
        case Phase::Requested:
        case Phase::Autosaving:
            // Nothing waits yet: the end goes on, writing every autosave, but waits on nothing
            // (SIGHUP comes right after SIGTERM from some service managers). A third signal
            // says that is not soon enough.
            if (!m_watch->hurried) {
                m_watch->hurried = true;
                break;
            }
            m_watch->phase = Phase::EndedAtOnce;
            then = Then::EndAtOnce;
            break;
        case Phase::Starting:
        case Phase::PastLoop:
            // Nothing to autosave yet, or the program quits as it was asked to; the signal is
            // the first.
            why = taken->name;
            [[fallthrough]];
        case Phase::Waiting:
        case Phase::Ending:
            m_watch->phase = Phase::EndedAtOnce;
            then = Then::EndAtOnce;
            break;
        case Phase::EndedAtOnce:
            break;
        }
    }
    switch (then) {
    case Then::Nothing: return;
    case Then::AskTheWindowsThread:
        QMetaObject::invokeMethod(this, [this, taken] { endProgram(taken->name); }, Qt::QueuedConnection);
        return;
    case Then::EndAtOnce: m_endAtOnce(why); return;
    }
}

void TerminationRequest::sessionEnds(QSessionManager&)
{
    endProgram("the end of the desktop session");
}

void TerminationRequest::loopEnded()
{
    const std::lock_guard lock(m_watch->mutex);
    // A signal taken up by no loop any more changes nothing: the program quits as it was.
    if (m_watch->phase == Watch::Phase::Starting || m_watch->phase == Watch::Phase::Running ||
        m_watch->phase == Watch::Phase::Requested)
        m_watch->phase = Watch::Phase::PastLoop;
}

void TerminationRequest::endProgram(const char* why)
{
    using Phase = Watch::Phase;
    // A second signal, or one that comes in a loop the first one left running, changes nothing.
    if (m_ending)
        return;
    {
        const std::lock_guard lock(m_watch->mutex);
        if (m_watch->phase == Phase::PastLoop || m_watch->phase == Phase::EndedAtOnce)
            return;
        m_watch->takenUpAt = Clock::now();
        if (m_watch->phase != Phase::Requested)
            m_watch->requestedAt = m_watch->takenUpAt;
        m_watch->phase = Phase::Autosaving;
        // Long work the end's own loop meets from now on (the rest of a start) stops too.
        m_watch->endAsked.store(true);
    }
    m_ending = true;
    m_watch->tell(kWake);
    Patience patience(*m_watch);
    const int written = m_autosave(patience);
    std::fprintf(stderr, "pagewick: ending on %s; %d edited document%s autosaved for the next start\n", why, written,
                 written == 1 ? "" : "s");
    {
        const std::lock_guard lock(m_watch->mutex);
        if (m_watch->phase == Phase::EndedAtOnce)
            return;
        m_watch->phase = Phase::Ending;
        m_watch->endingAt = Clock::now();
    }
    m_watch->tell(kWake);
    m_end();
}

TerminationRequest::EndOrder TerminationRequest::endOrder(const QList<DocWindowController*>& frontToBack)
{
    EndOrder order;
    for (DocWindowController* window : frontToBack) {
        DocumentProxy* document = window->proxy();
        if (document == nullptr || std::ranges::find(order.idle, document) != order.idle.end() ||
            std::ranges::find(order.saving, document) != order.saving.end())
            continue;
        if (document->saveJob().busy())
            order.saving.push_back(document);
        else if (document->isDocumentEdited())
            order.idle.push_back(document);
    }
    return order;
}

int TerminationRequest::autosaveEditedDocuments(Patience& patience)
{
    const EndOrder order = endOrder(WindowOrder::frontToBack(AppController::documentWindows()));
    int written = 0;
    const auto write = [&](DocumentProxy& document) {
        switch (document.autosaveForProgramEnd(patience.commitDeadline())) {
        case DocumentProxy::EndAutosave::Written: ++written; return;
        case DocumentProxy::EndAutosave::NothingToWrite: return;
        case DocumentProxy::EndAutosave::Held:
            q7Log("TerminationRequest: %s KEEPS ITS EARLIER AUTOSAVE: AN EDIT OF MANY STEPS IS UNDER WAY, line %d",
                  document.displayName().toStdString().c_str(), __LINE__);
            return;
        case DocumentProxy::EndAutosave::Failed:
            q7Log("TerminationRequest: %s COULD NOT BE AUTOSAVED, line %d", document.displayName().toStdString().c_str(),
                  __LINE__);
            return;
        }
    };
    for (DocumentProxy* document : order.idle)
        write(*document);
    patience.waitingBegins();
    for (DocumentProxy* document : order.saving)
        write(*document);
    return written;
}

} // namespace Q7_NS
