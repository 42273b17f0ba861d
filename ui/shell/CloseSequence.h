#pragma once

#include "ui/documents/DocumentClose.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace Q7_NS {

class DocWindowController;
class DocumentProxy;

/// Closing every document for Close All or Quit: each document is answered for first, one
/// question at a time, and a Cancel at any of them keeps them all; then every answer is carried
/// out at once, the saves side by side. For the program's end, a document whose save the disk
/// leaves unanswered for SaveJob::kStuckCommit is kept in its autosave instead (where the
/// autosave folder answers), its commit handed to the program, and the user is told: one share
/// that stopped never holds the end, nor the other documents, back.
class CloseSequence final : public QObject {
public:
    /// ClosedAll: every document closed, or kept in its autosave for the program's end. Kept:
    /// a document stays open (a Cancel, a failed save, an autosave the disk did not answer
    /// either, or a Close All's close that follows a save the disk does not answer).
    enum class Ending { ClosedAll, Kept };
    using Ended = std::function<void(Ending ending)>;

    /// How long a document kept in its autosave may take to be written there: past it the
    /// autosave folder does not answer either, and the document stays open.
    static constexpr std::chrono::milliseconds kAutosavePatience{3000};
    /// How long the word that documents were kept in their autosaves waits for its OK before
    /// the program ends all the same: with the save's stuck time and the autosave's patience,
    /// the end stays within the grace a session gives a program (20 s).
    static constexpr std::chrono::milliseconds kToldPatience{8000};

    /// The documents of the windows, each once, in the order given (the one whose question is
    /// up first); `ended` hears once how it went, from start() on.
    CloseSequence(const QList<DocWindowController*>& windows, bool quitting, Ended ended, QObject* parent = nullptr);
    void start();
    /// The program ends once the documents are closed: a Quit asked during a Close All.
    void setQuitting();
    bool quitting() const { return m_quitting; }
    /// Brings forward what the sequence waits for: the question up, or the window it waits on.
    void raise();

private:
    enum class Phase { Reviewing, CarryingOut, Telling, Ended };
    enum class State {
        Waiting,
        Reviewing,
        Answered,
        CarryingOut,
        Closed,
        Kept,
        /// Its save is stuck: its autosave is being written for the program's end.
        Keeping,
        KeptInAutosave,
        /// Its save is stuck and its autosave could not be written either.
        NotKept,
    };
    struct Entry {
        QPointer<DocWindowController> window;
        QPointer<DocumentProxy> document;
        QPointer<DocumentClose> close;
        State state = State::Waiting;
        std::chrono::steady_clock::time_point keepingSince;
        bool autosaving = false;
    };

    /// Asks for the next document's answer, and carries every answer out once all are in.
    void reviewNext();
    void reviewed(std::size_t index, DocumentClose::Review review);
    void closed(std::size_t index, DocumentClose::Outcome outcome);
    /// A Cancel: every document answered for so far is kept.
    void cancel();
    void carryOut();
    /// Looks at every document whose answer is carried out: a stuck save for the end, an
    /// autosave under way, and whether all are done.
    void evaluate();
    bool stuckSave(const Entry& entry) const;
    /// Writes the document's autosave for the end, after any still being committed.
    void keepInAutosave(std::size_t index);
    void autosaved(std::size_t index, bool written);
    void finish();
    /// Says which documents are kept in their autosaves, then ends.
    void tellKept(const QStringList& names);
    void tellNotKept(Entry& entry);
    void end(Ending ending);

    std::vector<Entry> m_entries;
    bool m_quitting;
    Ended m_ended;
    Phase m_phase = Phase::Reviewing;
    /// Set while reviewNext() runs: an answer given at once lets its loop go on.
    bool m_reviewing = false;
    bool m_evaluating = false;
    QTimer m_watch;
    QPointer<QWidget> m_told;
};

} // namespace Q7_NS
