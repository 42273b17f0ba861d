#include "ui/documents/SaveReview.h"

#include "ui/services/Program_IF.h"
#include "ui/services/StandardKeys.h"
#include "ui/services/TopLevelLoop.h"

#include <QAction>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

#include <functional>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

/// The questions shown and not answered yet.
QList<SaveReviewQuestion*>& questionsUp()
{
    static QList<SaveReviewQuestion*> up;
    return up;
}

/// Work waiting for the last question up to be answered.
struct WaitingForNone {
    QPointer<QObject> guard;
    std::function<void()> then;
};

std::vector<WaitingForNone>& waitingForNone()
{
    static std::vector<WaitingForNone> waiting;
    return waiting;
}

void runWaitingForNone()
{
    // A question asked by the first of them holds the rest back again.
    while (!SaveReviewQuestion::anyUp() && !waitingForNone().empty()) {
        WaitingForNone next = std::move(waitingForNone().front());
        waitingForNone().erase(waitingForNone().begin());
        if (!next.guard.isNull())
            next.then();
    }
}

/// Quit pressed while the box has the keyboard: the program's Quit, from its own loop, which
/// finds this question up and takes its answer for the document.
void quitFromQuestion(QMessageBox& box)
{
    auto* quit = new QAction(&box);
    quit->setShortcut(StandardKeys::keys(QKeySequence::Quit));
    quit->setShortcutContext(Qt::WindowShortcut);
    box.addAction(quit);
    QObject::connect(quit, &QAction::triggered, &box, [] {
        TopLevelLoop::post(nullptr, [] {
            if (Program_IF* program = Program_IF::instance())
                program->quit();
        });
    });
}

} // namespace

std::unique_ptr<QMessageBox> SaveReview::makeBox(QWidget* parent, const QString& displayName)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName(QStringLiteral("saveReview"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QObject::tr("Save Changes"));
    box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->setText(QObject::tr("Do you want to save the changes made to the document \u201C%1\u201D?").arg(displayName));
    box->setInformativeText(QObject::tr("Your changes will be lost if you don't save them."));
    // Each answer has its key, so that the keyboard alone can give any of them.
    QPushButton* save = box->addButton(QMessageBox::Save);
    save->setText(QObject::tr("&Save"));
    box->addButton(QMessageBox::Discard)->setText(QObject::tr("Do&n't Save"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    return box;
}

SaveReview::Answer SaveReview::answerOf(const QMessageBox& box)
{
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save: return Answer::Save;
    case QMessageBox::Discard: return Answer::DontSave;
    default: return Answer::Cancel;
    }
}

SaveReviewQuestion::SaveReviewQuestion(QMessageBox& box) : QObject(&box) {}

SaveReviewQuestion* SaveReviewQuestion::open(QWidget* parent, const QString& displayName, Answered answered)
{
    QMessageBox* box = SaveReview::makeBox(parent, displayName).release();
    auto* question = new SaveReviewQuestion(*box);
    question->join(std::move(answered));
    QObject::connect(box, &QDialog::finished, question, [question, box] {
        box->deleteLater();
        question->answer(SaveReview::answerOf(*box));
    });
    quitFromQuestion(*box);
    questionsUp().append(question);
    box->open();
    return question;
}

SaveReviewQuestion::~SaveReviewQuestion()
{
    // Gone with its window, unanswered: the document is kept.
    answer(SaveReview::Answer::Cancel);
}

SaveReviewQuestion* SaveReviewQuestion::up() { return questionsUp().isEmpty() ? nullptr : questionsUp().front(); }

void SaveReviewQuestion::whenNoneUp(QObject* guard, std::function<void()> then)
{
    if (guard == nullptr || !then)
        return;
    if (!anyUp() && waitingForNone().empty())
        return then();
    waitingForNone().push_back({guard, std::move(then)});
}

QMessageBox* SaveReviewQuestion::box() const { return static_cast<QMessageBox*>(parent()); }

void SaveReviewQuestion::join(Answered answered)
{
    if (answered)
        m_waiting.push_back(std::move(answered));
}

void SaveReviewQuestion::raise()
{
    box()->raise();
    box()->activateWindow();
}

void SaveReviewQuestion::answer(SaveReview::Answer answer)
{
    if (m_answered)
        return;
    m_answered = true;
    questionsUp().removeAll(this);
    for (const Answered& waiting : std::exchange(m_waiting, {}))
        waiting(answer);
    // The next close's question follows from the program's own loop, never from inside this
    // box's answer.
    if (!anyUp())
        TopLevelLoop::post(nullptr, &runWaitingForNone);
}

} // namespace Q7_NS
