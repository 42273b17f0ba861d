#pragma once

#include "ui/documents/SaveReview.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace Q7_NS {

class ClosingWindow_IF;
class DocumentProxy;

/// Closing one document: it waits for the document's save under way, asks "Save Changes" once
/// (every close asked for meanwhile, from the close button, Ctrl+W, Close All or Quit, joins it
/// and hears its one outcome), saves when told to, then closes every window of the document.
/// Each step runs from the program's own loop once no dialog of the document's windows is open:
/// never inside a nested loop, never under a dialog. Owned by the document while it runs.
class DocumentClose final : public QObject {
public:
    enum class Outcome { Closed, Kept };
    using Done = std::function<void(Outcome outcome)>;
    /// WaitingForSave: a save of the document (or its autosave) ends first.
    enum class Step { Starting, WaitingForSave, Asking, Saving, Closing };

    /// Closes the document the window shows, or joins its close under way (its question comes
    /// to the front); `done` hears the outcome once. A window without a document object
    /// closes at once.
    static void request(ClosingWindow_IF& window, Done done);
    /// Brings the question of the document's close under way to the front; the window itself
    /// when none is open.
    static void raise(ClosingWindow_IF& window);

    ~DocumentClose() override;
    Step step() const { return m_step; }
    /// Whether the document's windows are being closed: they close without asking again.
    bool closing() const { return m_step == Step::Closing; }

private:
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
    void saved(bool written);
    void closeWindows();
    void closeNow();
    void end(Outcome outcome);

    DocumentProxy& m_document;
    QPointer<QWidget> m_from;
    std::vector<Done> m_waiting;
    QPointer<SaveReviewQuestion> m_question;
    Step m_step = Step::Starting;
    /// Tells the wait for a save that is due from one that was already taken up.
    uint64_t m_waitTurn = 0;
    QMetaObject::Connection m_stuckWatch;
    bool m_ended = false;
};

} // namespace Q7_NS
