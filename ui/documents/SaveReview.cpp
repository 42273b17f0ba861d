#include "ui/documents/SaveReview.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace Q7_NS {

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
    box->open();
    return question;
}

SaveReviewQuestion::~SaveReviewQuestion()
{
    // Gone with its window, unanswered: the document is kept.
    answer(SaveReview::Answer::Cancel);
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
    for (const Answered& waiting : std::exchange(m_waiting, {}))
        waiting(answer);
}

} // namespace Q7_NS
