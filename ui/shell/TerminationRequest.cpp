#include "ui/shell/TerminationRequest.h"

#include "ui/documents/DocumentProxy.h"
#include "ui/shell/AppController.h"
#include "ui/window/DocWindowController.h"

#include "core_engine/foundation/q7_log.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSet>
#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

// The signals that end the program. A SIGHUP ignored from the start (under nohup) stays
// ignored.
constexpr int kSignals[] = {SIGTERM, SIGHUP};

// The pipe's end the handler writes to; -1 while no object catches the signals. A lock-free
// atomic: read in the handler, which may interrupt its change.
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_before[std::size(kSignals)];
bool g_caught[std::size(kSignals)] = {};

} // namespace

TerminationRequest::TerminationRequest(Autosave autosave, End end, QObject* parent)
    : QObject(parent), m_autosave(autosave ? std::move(autosave) : Autosave(&autosaveEditedDocuments)),
      m_end(end ? std::move(end) : End([] { QCoreApplication::exit(0); }))
{
    if (g_writeEnd.load() >= 0)
        return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        q7Log("TerminationRequest() NO PIPE: %s, line %d", std::strerror(errno), __LINE__);
        return;
    }
    m_readEnd.reset(ends[0]);
    m_writeEnd.reset(ends[1]);
    g_writeEnd.store(m_writeEnd.get());
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationRequest::readSignals);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction action {};
        action.sa_handler = &TerminationRequest::caught;
        sigemptyset(&action.sa_mask);
        // Whatever system call the signal comes in goes on: the work is done from the loop.
        action.sa_flags = SA_RESTART;
        if (::sigaction(kSignals[i], nullptr, &g_before[i]) != 0 ||
            (kSignals[i] == SIGHUP && g_before[i].sa_handler == SIG_IGN))
            continue;
        g_caught[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
    // The session manager's request comes within its own exchange, and is done with when the
    // call returns: the autosaves are written before it is told the program is ready.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, &TerminationRequest::sessionEnds,
                Qt::DirectConnection);
}

TerminationRequest::~TerminationRequest()
{
    if (!m_readEnd)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (g_caught[i])
            ::sigaction(kSignals[i], &g_before[i], nullptr);
        g_caught[i] = false;
    }
    g_writeEnd.store(-1);
}

void TerminationRequest::caught(int signal)
{
    // Only what a signal handler may do: the number goes down the pipe, and the loop reads it.
    const int saved = errno;
    const int end = g_writeEnd.load();
    if (end >= 0) {
        const char number = char(signal);
        [[maybe_unused]] const ssize_t written = ::write(end, &number, 1);
    }
    errno = saved;
}

void TerminationRequest::readSignals()
{
    char numbers[16];
    ssize_t got = 0;
    int last = 0;
    do {
        got = ::read(m_readEnd.get(), numbers, sizeof numbers);
        if (got > 0)
            last = numbers[got - 1];
    } while (got > 0 || (got < 0 && errno == EINTR));
    if (last != 0)
        endProgram(last == SIGHUP ? "SIGHUP" : "SIGTERM");
}

void TerminationRequest::sessionEnds(QSessionManager&)
{
    endProgram("the end of the desktop session");
}

void TerminationRequest::endProgram(const char* why)
{
    // A second signal, or one that comes in a loop the first one left running, changes nothing.
    if (m_ending)
        return;
    m_ending = true;
    const int written = m_autosave();
    std::fprintf(stderr, "pagewick: ending on %s; %d edited document%s autosaved for the next start\n", why, written,
                 written == 1 ? "" : "s");
    m_end();
}

int TerminationRequest::autosaveEditedDocuments()
{
    QSet<DocumentProxy*> done;
    int written = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (DocWindowController* window : AppController::documentWindows()) {
        DocumentProxy* document = window->proxy();
        if (document == nullptr || done.contains(document))
            continue;
        done.insert(document);
        if (!document->isDocumentEdited())
            continue;
        const EndAutosave end = document->autosaveForProgramEnd(deadline);
        if (end == EndAutosave::Written || end == EndAutosave::NothingToWrite)
            ++written;
    }
    return written;
}

} // namespace Q7_NS
