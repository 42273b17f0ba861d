#include "ui/shell/CloseSequence.h"

#include "ui/documents/DocumentAutosave.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/documents/SaveJob.h"
#include "ui/window/DocWindowController.h"

#include "core_engine/foundation/q7_log.h"

#include <QMessageBox>

#include <algorithm>
#include <utility>

namespace Q7_NS {

namespace {

/// How often the documents whose answers are carried out are looked at: a save counts as
/// stuck, and an autosave ends, without a word to anybody.
constexpr int kWatchMs = 100;

bool questionUp(const DocWindowController& window)
{
    const DocumentProxy* document = window.proxy();
    const DocumentClose* close = document != nullptr ? document->closeUnderWay() : nullptr;
    return close != nullptr && close->step() == DocumentClose::Step::Asking;
}

} // namespace

CloseSequence::CloseSequence(const QList<DocWindowController*>& windows, bool quitting, Ended ended, QObject* parent)
    : QObject(parent), m_quitting(quitting), m_ended(std::move(ended))
{
    // The document whose question is up is answered first: that answer is the sequence's own.
    QList<DocWindowController*> ordered = windows;
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const DocWindowController* window) { return questionUp(*window); });
    for (DocWindowController* window : ordered) {
        DocumentProxy* document = window->proxy();
        const bool seen = document != nullptr && std::ranges::any_of(m_entries, [document](const Entry& entry) {
                              return entry.document == document;
                          });
        if (seen)
            continue;
        Entry entry;
        entry.window = window;
        entry.document = document;
        m_entries.push_back(std::move(entry));
    }
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &CloseSequence::evaluate);
}

void CloseSequence::start() { reviewNext(); }

void CloseSequence::setQuitting()
{
    m_quitting = true;
    if (m_phase == Phase::CarryingOut)
        evaluate();
}

void CloseSequence::raise()
{
    if (m_told) {
        m_told->raise();
        m_told->activateWindow();
        return;
    }
    const auto waitedOn = std::ranges::find_if(m_entries, [](const Entry& entry) {
        return !entry.window.isNull() && (entry.state == State::Reviewing || entry.state == State::CarryingOut);
    });
    if (waitedOn != m_entries.end())
        waitedOn->window->raiseCloseQuestion();
}

void CloseSequence::reviewNext()
{
    // Re-entered from an answer given at once: the loop below goes on with the next document.
    if (m_reviewing || m_phase != Phase::Reviewing)
        return;
    m_reviewing = true;
    const auto asking = [this] {
        return std::ranges::any_of(m_entries, [](const Entry& entry) { return entry.state == State::Reviewing; });
    };
    for (std::size_t index = 0; index < m_entries.size() && m_phase == Phase::Reviewing && !asking(); ++index) {
        Entry& entry = m_entries[index];
        if (entry.state != State::Waiting)
            continue;
        // Gone with an earlier window of its document, or closed by the user meanwhile.
        if (entry.window.isNull() || !entry.window->isVisible()) {
            entry.state = State::Closed;
            continue;
        }
        // A window without a document object has nothing to ask: it closes with the others.
        if (entry.document.isNull()) {
            entry.state = State::Answered;
            continue;
        }
        entry.state = State::Reviewing;
        const QPointer<CloseSequence> self(this);
        entry.close = DocumentClose::review(
            *entry.window,
            [self, index](DocumentClose::Review review) {
                if (!self.isNull())
                    self->reviewed(index, review);
            },
            [self, index](DocumentClose::Outcome outcome) {
                if (!self.isNull())
                    self->closed(index, outcome);
            });
    }
    m_reviewing = false;
    const bool allAnswered = std::ranges::none_of(m_entries, [](const Entry& entry) {
        return entry.state == State::Waiting || entry.state == State::Reviewing;
    });
    if (m_phase == Phase::Reviewing && allAnswered)
        carryOut();
}

void CloseSequence::reviewed(std::size_t index, DocumentClose::Review review)
{
    Entry& entry = m_entries[index];
    if (entry.state != State::Reviewing)
        return;
    switch (review) {
    case DocumentClose::Review::Cancelled: entry.state = State::Kept; return cancel();
    case DocumentClose::Review::Answered: entry.state = State::Answered; return reviewNext();
    }
}

void CloseSequence::closed(std::size_t index, DocumentClose::Outcome outcome)
{
    Entry& entry = m_entries[index];
    switch (entry.state) {
    case State::Keeping:
    case State::KeptInAutosave:
    case State::NotKept:
        // Its close ends as the stuck save is given up; one that closed had its save answered
        // after all.
        if (outcome == DocumentClose::Outcome::Closed)
            entry.state = State::Closed;
        return;
    case State::Waiting:
    case State::Reviewing:
    case State::Answered:
    case State::CarryingOut:
    case State::Closed:
    case State::Kept: break;
    }
    entry.state = outcome == DocumentClose::Outcome::Closed ? State::Closed : State::Kept;
    if (m_phase == Phase::CarryingOut)
        evaluate();
}

void CloseSequence::cancel()
{
    if (m_phase != Phase::Reviewing)
        return;
    m_phase = Phase::Ended;
    for (Entry& entry : m_entries) {
        if (entry.state != State::Answered)
            continue;
        entry.state = State::Kept;
        if (!entry.close.isNull())
            entry.close->keep();
    }
    end(Ending::Kept);
}

void CloseSequence::carryOut()
{
    m_phase = Phase::CarryingOut;
    // All marked first: a close that ends at once looks at the others before this goes on.
    for (Entry& entry : m_entries) {
        if (entry.state == State::Answered)
            entry.state = State::CarryingOut;
    }
    for (Entry& entry : m_entries) {
        if (entry.state != State::CarryingOut)
            continue;
        if (!entry.close.isNull()) {
            entry.close->goOn();
            continue;
        }
        if (entry.document.isNull() && !entry.window.isNull())
            entry.state = entry.window->close() ? State::Closed : State::Kept;
        else
            entry.state = State::Closed;
    }
    m_watch.start();
    evaluate();
}

bool CloseSequence::stuckSave(const Entry& entry) const
{
    return !entry.document.isNull() && !entry.close.isNull() && entry.close->waitsForSave() &&
           entry.document->saveJob().stuck();
}

void CloseSequence::evaluate()
{
    // Re-entered from a close that ends inside a step of this one: the outer look goes on.
    if (m_phase != Phase::CarryingOut || m_evaluating)
        return;
    m_evaluating = true;
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        Entry& entry = m_entries[index];
        if (entry.state == State::CarryingOut && m_quitting && stuckSave(entry)) {
            q7Log("CloseSequence: %s: THE DISK DOES NOT ANSWER ITS SAVE: KEPT IN ITS AUTOSAVE FOR THE END, line %d",
                  entry.document->displayName().toStdString().c_str(), __LINE__);
            entry.state = State::Keeping;
            entry.keepingSince = std::chrono::steady_clock::now();
        }
        // Typed into after its autosave, while the others still save: written again.
        if (entry.state == State::KeptInAutosave && !entry.document.isNull() && entry.document->autosaves().due()) {
            entry.state = State::Keeping;
            entry.keepingSince = std::chrono::steady_clock::now();
        }
        if (entry.state == State::Keeping)
            keepInAutosave(index);
    }
    // A Close All leaves a close that follows a stuck save to itself: its window goes once the
    // disk answers.
    const bool pending = std::ranges::any_of(m_entries, [this](const Entry& entry) {
        return entry.state == State::Keeping ||
               (entry.state == State::CarryingOut && (m_quitting || !stuckSave(entry)) && !entry.close.isNull());
    });
    m_evaluating = false;
    if (!pending)
        finish();
}

void CloseSequence::keepInAutosave(std::size_t index)
{
    Entry& entry = m_entries[index];
    if (entry.document.isNull()) {
        entry.state = State::Closed;
        return;
    }
    DocumentAutosave& autosave = entry.document->autosaves();
    const bool overdue = std::chrono::steady_clock::now() - entry.keepingSince > kAutosavePatience;
    if (!entry.autosaving && !autosave.committing() && !autosave.due()) {
        entry.state = State::KeptInAutosave;
        return;
    }
    if (overdue) {
        q7Log("CloseSequence: %s: ITS AUTOSAVE DID NOT END EITHER: THE DOCUMENT STAYS OPEN, line %d",
              entry.document->displayName().toStdString().c_str(), __LINE__);
        entry.state = State::NotKept;
        return;
    }
    // An earlier autosave still being committed ends first; a drag or a conversion lets the
    // next look try again.
    if (entry.autosaving || autosave.committing())
        return;
    const QPointer<CloseSequence> self(this);
    // Its end may be heard before the call returns.
    entry.autosaving = true;
    if (!entry.document->autosave([self, index](bool written) {
            if (!self.isNull())
                self->autosaved(index, written);
        }))
        entry.autosaving = false;
}

void CloseSequence::autosaved(std::size_t index, bool written)
{
    Entry& entry = m_entries[index];
    entry.autosaving = false;
    // Refused by the folder (full, or not writable): waiting longer does not help.
    if (!written && entry.state == State::Keeping)
        entry.state = State::NotKept;
    evaluate();
}

void CloseSequence::finish()
{
    m_watch.stop();
    m_phase = Phase::Ended;
    const auto gone = [](const Entry& entry) {
        return entry.state == State::Closed || entry.state == State::KeptInAutosave;
    };
    QStringList kept;
    for (Entry& entry : m_entries) {
        if (entry.state == State::NotKept)
            tellNotKept(entry);
        if (entry.state == State::KeptInAutosave && !entry.document.isNull())
            kept.append(entry.document->displayName());
    }
    if (!std::ranges::all_of(m_entries, gone))
        return end(Ending::Kept);
    // The stuck commits are the program's now, which waits for them a moment at its end; the
    // windows wait for none of them, and go leaving the autosaves for the next start (a window
    // left open would refuse the program's end).
    for (Entry& entry : m_entries) {
        if (entry.state == State::KeptInAutosave && !entry.window.isNull())
            entry.window->closeKeepingAutosave();
    }
    if (!kept.isEmpty())
        return tellKept(kept);
    end(Ending::ClosedAll);
}

void CloseSequence::tellKept(const QStringList& names)
{
    m_phase = Phase::Telling;
    const QString text =
        names.size() == 1
            ? tr("The disk of the document \u201C%1\u201D does not answer: its changes are kept in an autosave, "
                 "which Pagewick Vuzuzuzaz offers when it starts next.")
                  .arg(names.front())
            : tr("The disks of these documents do not answer: their changes are kept in autosaves, which Pagewick "
                 "Vuzuzuzaz offers when it starts next.\n\n%1")
                  .arg(names.join(QLatin1Char('\n')));
    auto* box = new QMessageBox(QMessageBox::Information, tr("Changes Kept in an Autosave"), text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("keptInAutosave"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The program is ending: nothing is begun behind it.
    box->setWindowModality(Qt::ApplicationModal);
    m_told = box;
    connect(box, &QDialog::finished, this, [this] {
        if (m_phase == Phase::Telling)
            end(Ending::ClosedAll);
    });
    // Nobody may be there to read it (a quit before a logout): the end comes all the same.
    QTimer::singleShot(kToldPatience, box, [box] { box->done(QMessageBox::Ok); });
    box->open();
}

void CloseSequence::tellNotKept(Entry& entry)
{
    if (entry.document.isNull() || entry.window.isNull())
        return;
    auto* box = new QMessageBox(
        QMessageBox::Warning, tr("Unable to Save"),
        tr("The disk of the document \u201C%1\u201D does not answer, and its autosave could not be written either: "
           "the document stays open. Save As can put it in another folder.")
            .arg(entry.document->displayName()),
        QMessageBox::Ok, entry.window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void CloseSequence::end(Ending ending)
{
    m_phase = Phase::Ended;
    m_watch.stop();
    if (const Ended ended = std::exchange(m_ended, {}))
        ended(ending);
}

} // namespace Q7_NS
