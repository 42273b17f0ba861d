#pragma once

#include "ui/shell/UniqueFd.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QSessionManager;

namespace Q7_NS {

class DocumentProxy;
class DocWindowController;
class WorkInterruption_IF;

/// The system asking the program to end (SIGTERM from a shutdown or `kill`, SIGHUP from a
/// logout or a closed terminal, SIGINT and SIGQUIT from Ctrl+C and Ctrl+\ in the terminal that
/// started it) or the desktop session ending: every edited document is autosaved first, front
/// to back, nothing is asked or told, and the program ends with status 0, leaving the autosaves
/// for the next start to offer. A logout never costs more than a crash, and the end is bounded:
/// a commit under way is waited for kCommitPatience at most; a further signal before any wait
/// leaves no time to wait, and one while the end waits (or a third) ends the program at once,
/// its autosaves written so far kept; so does each step of the end that overruns its patience.
/// Long work on the window's thread hears of a signal at once (workStopAsked), so that it stops
/// and the end is taken up. The signals stay taken (by a thread of its own, which also keeps the
/// bounds) until the object has gone.
class TerminationRequest : public QObject {
    Q_OBJECT
    class Watch;

public:
    using Clock = std::chrono::steady_clock;
    /// How long the end waits for a commit under way before it leaves it to itself.
    static constexpr std::chrono::milliseconds kCommitPatience{3000};
    /// How long a signal may wait for the window's thread to take it up: the grace a session
    /// gives a program between its SIGTERM and its SIGKILL, for work on the window's thread that
    /// cannot stop half-way. A thread that does not answer will write no autosave either.
    static constexpr std::chrono::milliseconds kAnswerPatience{20000};
    /// How long the autosaves may take once the window's thread has taken the request up, the
    /// wait on a commit included: past it they are stuck (on a disk that never answers), and the
    /// program ends without them.
    static constexpr std::chrono::milliseconds kAutosavePatience{8000};
    /// How long the program may take to end once its autosaves are written.
    static constexpr std::chrono::milliseconds kClosingPatience{1500};

    /// What the end's autosaves ask and tell on their way.
    class Patience {
    public:
        /// Until when a commit under way may be waited for: kCommitPatience after the request
        /// was taken up, or now once a further signal came before the waiting began.
        Clock::time_point commitDeadline() const;
        /// The autosaves that wait on nothing are written and those that may wait begin: a
        /// further signal from now on ends the program at once.
        void waitingBegins();

    private:
        friend class TerminationRequest;
        explicit Patience(Watch& watch) : m_watch(watch) {}
        Watch& m_watch;
    };

    /// Writes what must outlive the program; how many documents it wrote.
    using Autosave = std::function<int(Patience& patience)>;
    /// Ends the program once the autosaves are written.
    using End = std::function<void()>;
    /// Ends the program at once, with status 0, from any thread; `why` says what asked for it.
    using EndAtOnce = std::function<void(const char* why)>;

    /// From now on the signals and the session's end are taken here (by one object at a time;
    /// a second one catches nothing). Unless given, `autosave` is autosaveEditedDocuments,
    /// `end` ends every event loop running, so that the program returns from its main loop
    /// with status 0 (each question up answers as if dismissed, and no other loop starts), and
    /// `endAtOnce` holds the settings' writes once they are done and ends the process.
    explicit TerminationRequest(Autosave autosave = {}, End end = {}, EndAtOnce endAtOnce = {},
                                QObject* parent = nullptr);
    /// The signals end the program at once again, as they did before (or stay ignored, see
    /// ignoreSignalsOnceGone).
    ~TerminationRequest() override;
    TerminationRequest(const TerminationRequest&) = delete;
    TerminationRequest& operator=(const TerminationRequest&) = delete;

    /// Whether the signals are caught: false when another object catches them, or the pipe
    /// could not be made.
    bool catching() const;
    /// Whether a document may be open yet (true unless told otherwise): before, there is
    /// nothing to autosave, and a signal ends the program at once (status 0) rather than
    /// waiting for a window's thread that may not turn its loop for a while (a start waiting
    /// to hand its files over).
    void setDocumentsMayOpen(bool may);
    /// Takes the desktop session's end and the main loop's end from the application: the
    /// constructor does when the application is there already.
    void watchApplication();
    /// Shortens kAnswerPatience, for tests that cannot wait a session's grace.
    void setAnswerPatience(std::chrono::milliseconds patience);
    /// Once this object has gone the signals are ignored rather than given back their earlier
    /// action: the program's last steps (the statics' end, the settings' last write) are never
    /// cut short by one.
    void ignoreSignalsOnceGone() { m_ignoreOnceGone = true; }
    /// Autosaves, then ends the program; once, however often it is asked and from whatever
    /// loop. Asked once the main loop has ended (a quit under way), it does nothing.
    void endProgram(const char* why);
    /// Whether endProgram() has begun the end.
    bool ending() const { return m_ending; }

    /// Every edited document shown in a window, autosaved for the program's end in the order
    /// of endOrder.
    static int autosaveEditedDocuments(Patience& patience);
    /// The documents the end autosaves, each once: the edited ones whose save job is idle, as
    /// they need no wait, then those with a save under way, which may; each list front to back.
    struct EndOrder {
        std::vector<DocumentProxy*> idle;
        std::vector<DocumentProxy*> saving;
    };
    /// The end's order for the documents of the windows given front to back.
    static EndOrder endOrder(const QList<DocWindowController*>& frontToBack);

private:
    static void caught(int signal);
    /// The watch's thread: takes the signals from the pipe and keeps the end's bounds.
    void watchSignals();
    /// A signal taken on the watch's thread.
    void signalled(int signal);
    void sessionEnds(QSessionManager& session);
    /// The main loop has ended: the program is on its way out.
    void loopEnded();

    class Interruption;

    Autosave m_autosave;
    End m_end;
    EndAtOnce m_endAtOnce;
    std::unique_ptr<Watch> m_watch;
    std::unique_ptr<Interruption> m_interruption;
    WorkInterruption_IF* m_interruptionBefore = nullptr;
    bool m_watchingApplication = false;
    bool m_ending = false;
    bool m_ignoreOnceGone = false;
};

} // namespace Q7_NS
