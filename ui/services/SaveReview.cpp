/*
 * Puts the save question as a modal message box and turns the clicked button into an answer. ask()
 * builds the box with makeBox(), blocks in exec() until it is finished, then has answerOf() read
 * it while the box still exists. Building and reading need no modal loop of their own.
 */
#include "ui/services/SaveReview.h"

#include <QMessageBox>
#include <QPushButton>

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
    // Only the label changes: answerOf() goes by the standard button, so translated text cannot
    // alter the answer.
    save->setText(QObject::tr("&Save"));
    box->addButton(QMessageBox::Discard)->setText(QObject::tr("Do&n't Save"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    return box;
}

SaveReview::Answer SaveReview::answerOf(const QMessageBox& box)
{
    // A box with no clicked button gives NoButton, which lands in the default case, so changes are
    // dropped only on an explicit Discard.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Save: return Answer::Save;
    case QMessageBox::Discard: return Answer::DontSave;
    default: return Answer::Cancel;
    }
}

SaveReview::Answer SaveReview::ask(QWidget* parent, const QString& displayName)
{
    const std::unique_ptr<QMessageBox> box = makeBox(parent, displayName);
    box->exec();
    return answerOf(*box);
}

} // namespace Q7_NS
