#include "ui/documents/DocumentClose.h"

#include "ui/documents/ClosingWindow_IF.h"
#include "ui/documents/DocumentProxy.h"
#include "ui/services/TopLevelLoop.h"

#include <QTimer>
#include <QWidget>

#include <utility>

namespace Q7_NS {

namespace {

ClosingWindow_IF* closingWindowOf(QWidget* widget) { return dynamic_cast<ClosingWindow_IF*>(widget); }

} // namespace

DocumentClose::DocumentClose(DocumentProxy& document, ClosingWindow_IF& window)
    : QObject(&document), m_document(document), m_from(&window.closingWidget())
{
}

DocumentClose::~DocumentClose()
{
    // Gone with its document, whose windows went: for whoever waits, the document is closed.
    // The document may be half gone already (this is its child): nothing of it is touched.
    if (m_ended)
        return;
    m_ended = true;
    if (const Reviewed reviewed = std::exchange(m_reviewed, {}))
        reviewed(Review::Answered);
    for (const Done& done : std::exchange(m_waiting, {}))
        done(Outcome::Closed);
}

void DocumentClose::request(ClosingWindow_IF& window, Done done)
{
    DocumentProxy* document = window.closingDocument();
    if (document == nullptr) {
        const bool closed = window.closingWidget().close();
        if (done)
            done(closed ? Outcome::Closed : Outcome::Kept);
        return;
    }
    if (DocumentClose* underWay = document->closeUnderWay()) {
        if (done)
            underWay->m_waiting.push_back(std::move(done));
        return raise(window);
    }
    auto* close = new DocumentClose(*document, window);
    document->setCloseUnderWay(close);
    if (done)
        close->m_waiting.push_back(std::move(done));
    close->whenFree(&DocumentClose::decide);
}

DocumentClose* DocumentClose::review(ClosingWindow_IF& window, Reviewed reviewed, Done done)
{
    DocumentProxy* document = window.closingDocument();
    if (document == nullptr)
        return nullptr;
    DocumentClose* close = document->closeUnderWay();
    const bool made = close == nullptr;
    if (made) {
        close = new DocumentClose(*document, window);
        document->setCloseUnderWay(close);
    }
    if (done)
        close->m_waiting.push_back(std::move(done));
    close->m_ofEnd = true;
    const bool answered = close->m_step != Step::Starting && close->m_step != Step::Asking;
    if (answered) {
        // Its answer was given to a close of its own, and is being carried out.
        if (reviewed)
            reviewed(Review::Answered);
        return close;
    }
    // Not answered yet: the answer waits for the other documents' now.
    close->m_carryOutAtOnce = false;
    close->m_reviewed = std::move(reviewed);
    if (made)
        close->whenFree(&DocumentClose::decide);
    return close;
}

void DocumentClose::raise(ClosingWindow_IF& window)
{
    const DocumentProxy* document = window.closingDocument();
    const DocumentClose* close = document != nullptr ? document->closeUnderWay() : nullptr;
    if (close != nullptr && !close->m_question.isNull())
        return close->m_question->raise();
    // Its question waits for another document's, which is the one to answer now.
    if (SaveReviewQuestion* other = SaveReviewQuestion::up();
        close != nullptr && close->m_step == Step::Asking && other != nullptr)
        return other->raise();
    // A close that waits for a dialog of one of the document's windows: that dialog is the one
    // to answer.
    if (close != nullptr) {
        for (QWidget* each : document->windowControllers())
            if (TopLevelLoop::bringDialogForward(each))
                return;
    }
    window.closingWidget().raise();
    window.closingWidget().activateWindow();
}

void DocumentClose::setStep(Step step)
{
    m_step = step;
    emit m_document.closeChanged();
}

ClosingWindow_IF* DocumentClose::window() const
{
    const QList<QWidget*> windows = m_document.windowControllers();
    if (ClosingWindow_IF* from = closingWindowOf(m_from.data()); from != nullptr && windows.contains(m_from.data()))
        return from;
    for (QWidget* each : windows)
        if (ClosingWindow_IF* window = closingWindowOf(each))
            return window;
    return nullptr;
}

void DocumentClose::whenFree(void (DocumentClose::*step)())
{
    // A dialog of any of the document's windows is answered first: its own action, then this.
    // Meanwhile the dialog is in front and the windows say what the close waits for.
    for (QWidget* each : m_document.windowControllers()) {
        if (!TopLevelLoop::mayRun(each)) {
            TopLevelLoop::runAfterDialogsOf(each, [close = QPointer<DocumentClose>(this), step] {
                if (close.isNull())
                    return;
                emit close->m_document.closeChanged();
                close->whenFree(step);
            });
            emit m_document.closeChanged();
            return;
        }
    }
    TopLevelLoop::run(this, [this, step] { (this->*step)(); });
}

bool DocumentClose::waitForSave(void (DocumentClose::*then)(), Step step)
{
    SaveJob& job = m_document.saveJob();
    if (!job.busy() || job.stuck())
        return false;
    setStep(step);
    const uint64_t turn = ++m_waitTurn;
    const auto goOn = [close = QPointer<DocumentClose>(this), turn, then] {
        if (close.isNull() || turn != close->m_waitTurn)
            return;
        ++close->m_waitTurn;
        QObject::disconnect(close->m_stuckWatch);
        close->whenFree(then);
    };
    job.whenDone(this, [goOn](bool) { goOn(); });
    // Taken up at the loop's next turn, never inside the job's own signal.
    m_stuckWatch = connect(&job, &SaveJob::stateChanged, this, [this, goOn, &job] {
        if (job.stuck())
            QTimer::singleShot(0, this, goOn);
    });
    return true;
}

void DocumentClose::decide()
{
    if (window() == nullptr)
        return end(Outcome::Closed);
    if (m_document.isDocumentEdited())
        window()->takeBackUnfinishedEdit();
    // A save under way that writes every change is the user's answer already: the close
    // follows it, with no second question, whether the disk answers it soon or late.
    const SaveJob& job = m_document.saveJob();
    if (job.busy() && job.writesEveryChange())
        return plan(Plan::FollowTheSave);
    if (!m_document.isDocumentEdited())
        return plan(Plan::Close);
    ask();
}

void DocumentClose::ask()
{
    ClosingWindow_IF* asked = window();
    if (asked == nullptr)
        return end(Outcome::Closed);
    setStep(Step::Asking);
    // One question at a time: another document's, up now, is answered first, and this
    // document is looked at again then.
    if (SaveReviewQuestion::anyUp()) {
        SaveReviewQuestion::whenNoneUp(this, [this] { whenFree(&DocumentClose::decide); });
        return;
    }
    QWidget& widget = asked->closingWidget();
    widget.raise();
    widget.activateWindow();
    const QString name = m_document.displayName();
    if (const std::optional<SaveReview::Answer> given = asked->answerWithoutQuestion(name))
        return answered(*given);
    const auto answered = [close = QPointer<DocumentClose>(this)](SaveReview::Answer answer) {
        if (!close.isNull())
            close->answered(answer);
    };
    m_question = SaveReviewQuestion::open(&widget, name, answered);
}

void DocumentClose::answered(SaveReview::Answer answer)
{
    m_question = nullptr;
    switch (answer) {
    case SaveReview::Answer::Cancel: return end(Outcome::Kept);
    case SaveReview::Answer::DontSave: return plan(Plan::DontSave);
    case SaveReview::Answer::Save: return plan(Plan::Save);
    }
}

void DocumentClose::plan(Plan plan)
{
    m_plan = plan;
    if (m_carryOutAtOnce)
        return carryOut();
    setStep(Step::Answered);
    if (const Reviewed reviewed = std::exchange(m_reviewed, {}))
        reviewed(Review::Answered);
}

void DocumentClose::goOn()
{
    m_carryOutAtOnce = true;
    if (m_step == Step::Answered)
        whenFree(&DocumentClose::carryOut);
}

void DocumentClose::keep()
{
    if (m_step == Step::Answered)
        return end(Outcome::Kept);
    // Not answered yet: it goes on as a close of its own.
    m_carryOutAtOnce = true;
    m_reviewed = nullptr;
}

void DocumentClose::carryOut()
{
    if (!m_plan)
        return decide();
    switch (*m_plan) {
    case Plan::Save: {
        ClosingWindow_IF* saving = window();
        if (saving == nullptr)
            return end(Outcome::Kept);
        setStep(Step::Saving);
        saving->saveBeforeClose([close = QPointer<DocumentClose>(this)](bool written) {
            if (!close.isNull())
                close->saved(written);
        });
        return;
    }
    case Plan::DontSave:
    case Plan::Close: return closeWindows();
    case Plan::FollowTheSave:
        setStep(Step::WaitingForSave);
        m_document.saveJob().whenDone(this, [close = QPointer<DocumentClose>(this)](bool written) {
            if (!close.isNull())
                close->followed(written);
        });
        return;
    }
}

void DocumentClose::followed(bool written)
{
    if (!m_document.isDocumentEdited())
        return closeWindows();
    // Not written (its failure told by the save itself): for the end, the document stays as it
    // does after a Save of its own; a close of its own asks about it as it stands.
    if (!written && m_ofEnd)
        return end(Outcome::Kept);
    whenFree(&DocumentClose::decide);
}

void DocumentClose::saved(bool written)
{
    if (!written)
        return end(Outcome::Kept);
    // A change made while the file was written is not in it: the user is asked about it.
    if (m_document.isDocumentEdited())
        return whenFree(&DocumentClose::decide);
    closeWindows();
}

void DocumentClose::closeWindows()
{
    setStep(Step::Closing);
    whenFree(&DocumentClose::closeNow);
}

void DocumentClose::closeNow()
{
    // A save may have been asked for from another of the document's windows since the answer:
    // the windows go once it has written, or once the disk has left it unanswered (it is the
    // program's then).
    if (waitForSave(&DocumentClose::closeNow, Step::Closing))
        return;
    // Answered once for all of them: each window closes without asking again.
    for (QWidget* each : m_document.windowControllers()) {
        if (!each->close())
            return end(Outcome::Kept);
    }
    end(Outcome::Closed);
}

void DocumentClose::end(Outcome outcome)
{
    if (m_ended)
        return;
    m_ended = true;
    // A close asked for from here on is a new one.
    if (m_document.closeUnderWay() == this) {
        m_document.setCloseUnderWay(nullptr);
        emit m_document.closeChanged();
    }
    deleteLater();
    // An end still waiting for the answer hears that the user kept the document, or that its
    // windows went.
    if (const Reviewed reviewed = std::exchange(m_reviewed, {}))
        reviewed(outcome == Outcome::Kept ? Review::Cancelled : Review::Answered);
    for (const Done& done : std::exchange(m_waiting, {}))
        done(outcome);
}

} // namespace Q7_NS
