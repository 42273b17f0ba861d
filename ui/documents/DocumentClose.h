#pragma once

#include "ui/documents/SaveReview.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace Q7_NS {

class ClosingWindow_IF;
class DocumentProxy;

/// Closing one document: asks "Save Changes" once (every close asked for meanwhile, from the
/// close button, Ctrl+W, Close All or Quit, joins it and hears its one outcome), saves when told
/// to, then closes every window of the document. A save under way that writes every change is
/// the answer already: the close follows it, asking nothing, however long the disk takes. One
/// question is up in the program at a time. Each step runs from the program's own loop once no
/// dialog of the document's windows is open: never inside a nested loop, never under a dialog.
/// Owned by the document while it runs.
class DocumentClose final : public QObject {
public:
    enum class Outcome { Closed, Kept };
    using Done = std::function<void(Outcome outcome)>;
    /// How the end of the documents (Close All, Quit) hears that a document is answered for:
    /// Cancelled when the user kept it.
    enum class Review { Answered, Cancelled };
    using Reviewed = std::function<void(Review review)>;
    /// Answered: the answer waits for goOn(). WaitingForSave: the save under way ends first.
    enum class Step { Starting, Asking, Answered, WaitingForSave, Saving, Closing };

    /// Closes the document the window shows, or joins its close under way (its question comes
    /// to the front); `done` hears the outcome once. A window without a document object
    /// closes at once.
    static void request(ClosingWindow_IF& window, Done done);
    /// The end's review of the document: its close (made now, or the one under way, taken over
    /// before its answer is carried out) asks as request() does but carries the answer out only
    /// at goOn(). `reviewed` hears once that the document is answered for (at once when its
    /// close was carrying an answer out already), `done` the outcome. Null for a window without
    /// a document object.
    static DocumentClose* review(ClosingWindow_IF& window, Reviewed reviewed, Done done);
    /// Brings the question of the document's close under way to the front; the window itself
    /// when none is open.
    static void raise(ClosingWindow_IF& window);

    ~DocumentClose() override;
    /// Carries the answer out once every document of the end is answered for; every later
    /// answer of this close is carried out at once.
    void goOn();
    /// The end stopped at another document's Cancel: a close that has not begun to carry its
    /// answer out keeps the document.
    void keep();
    Step step() const { return m_step; }
    /// Whether the document's windows are being closed: they close without asking again.
    bool closing() const { return m_step == Step::Closing; }
    /// Whether the close waits for a save of the document: its Save, or one under way.
    bool waitsForSave() const { return m_step == Step::WaitingForSave || m_step == Step::Saving; }

private:
    /// What the close does once answered: the save under way is the answer when it writes
    /// every change, and a document without changes just closes.
    enum class Plan { Save, DontSave, FollowTheSave, Close };

    DocumentClose(DocumentProxy& document, ClosingWindow_IF& window);
    /// Moves on to the step; the document's windows hear of it (DocumentProxy::closeChanged).
    void setStep(Step step);
    /// The window to ask over and save with: the one the close was asked from while it is
    /// there, else another of the document's.
    ClosingWindow_IF* window() const;
    /// Runs the step once no dialog of the document's windows is open, from the program's loop.
    void whenFree(void (DocumentClose::*step)());
    /// While a save of the document is under way and the disk answers it, waits for it in
    /// `step` and then runs `then` (once it ends, or once the disk leaves it unanswered): true
    /// when it waits.
    bool waitForSave(void (DocumentClose::*then)(), Step step);
    void decide();
    void ask();
    void answered(SaveReview::Answer answer);
    /// The answer is known: carried out now, or once the end has every document's answer.
    void plan(Plan plan);
    void carryOut();
    void followed(bool written);
    void saved(bool written);
    void closeWindows();
    void closeNow();
    void end(Outcome outcome);

    DocumentProxy& m_document;
    QPointer<QWidget> m_from;
    std::vector<Done> m_waiting;
    /// The end's wait for the answer; empty once told, or for a close of one window.
    Reviewed m_reviewed;
    /// Whether answers are carried out at once: false while an end waits for the other
    /// documents' answers.
    bool m_carryOutAtOnce = true;
    /// Whether the close is the end's (Close All, Quit): a save it follows that fails keeps the
    /// document rather than asking about it.
    bool m_ofEnd = false;
    std::optional<Plan> m_plan;
    QPointer<SaveReviewQuestion> m_question;
    Step m_step = Step::Starting;
    /// Tells the wait for a save that is due from one that was already taken up.
    uint64_t m_waitTurn = 0;
    QMetaObject::Connection m_stuckWatch;
    bool m_ended = false;
};

} // namespace Q7_NS
