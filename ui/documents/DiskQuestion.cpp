/*
 * Puts the question about a file that changed on disk and turns the reply into an answer for the
 * save that waits on it. The asker opens a message box and returns; a button click later leads
 * either straight to the answer or first through a file chooser. The question object lives as a
 * child of whichever dialog is showing, so destroying that dialog also ends the question. A flag
 * keeps the answer to a single one, whichever path comes first.
 */
#include "ui/documents/DiskQuestion.h"

#include "ui/services/TopLevelLoop.h"
#include "ui/widgets/FileChooser.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace Q7_NS {

QString DiskQuestion::message(const QString& path, SaveJob::DiskChange change, const QString& movedTo)
{
    // Every change other than Gone gets this text, and movedTo is ignored for it.
    if (change != SaveJob::DiskChange::Gone)
        return tr("%1\n\nAnother program changed this file after you opened or last saved it.\n\n"
                  "Save As keeps both: this document goes to a new file.\n"
                  "Keep Mine replaces the file with this document; the other program's changes are lost.\n"
                  "Reload gives up your changes and opens the file as it is now.")
            .arg(path);
    QString text = tr("%1\n\nThis file is no longer there: another program moved, renamed or deleted it "
                      "after you opened or last saved it.")
                       .arg(path);
    if (!movedTo.isEmpty())
        text += tr("\n\nIt is now named %1.").arg(movedTo);
    text += tr("\n\nSave As saves this document to a file you choose.\n"
               "Save Here writes it at the old place again, as a new file.");
    return text;
}

// The box becomes the QObject parent and so owns the question: deleting the box deletes the
// question, whose destructor then answers.
DiskQuestion::DiskQuestion(QMessageBox& box, Answered answered, QString saveAsStart)
    : QObject(&box), m_answered(std::move(answered)), m_saveAsStart(std::move(saveAsStart))
{
}

DiskQuestion::~DiskQuestion()
{
    // Gone with its window, unanswered: nothing is written.
    answer(Answer::Cancel);
}

DiskQuestion* DiskQuestion::open(QWidget* parent, const QString& path, SaveJob::DiskChange change,
                                 const QString& movedTo, const QString& saveAsStart, Answered answered)
{
    const bool gone = change == SaveJob::DiskChange::Gone;
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("diskQuestion"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(tr(gone ? kGoneTitle : kTitle));
    // Window modality blocks the parent's window, so without a parent the whole application is
    // blocked instead.
    box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->setText(message(path, change, movedTo));
    auto* question = new DiskQuestion(*box, std::move(answered), saveAsStart);
    const auto add = [box, question](const QString& text, QMessageBox::ButtonRole role, Answer answer) {
        QPushButton* button = box->addButton(text, role);
        // The question is the connection's context object, so a click can't reach it once it is
        // destroyed.
        connect(button, &QPushButton::clicked, question, [question, answer] { question->clicked(answer); });
        return button;
    };
    QPushButton* saveAs = add(tr("Save As\u2026"), QMessageBox::AcceptRole, Answer::SaveAs);
    add(gone ? tr("Save Here") : tr("Keep Mine"), QMessageBox::DestructiveRole, Answer::Keep);
    // Reload needs a file to read. A file that is gone therefore gets three buttons (Save As, Save
    // Here, Cancel), a changed one four.
    if (!gone)
        add(tr("Reload"), QMessageBox::ResetRole, Answer::Reload);
    QPushButton* cancel = add(tr("Cancel"), QMessageBox::RejectRole, Answer::Cancel);
    box->setDefaultButton(saveAs);
    box->setEscapeButton(cancel);
    // Closed by the window manager or Escape without a button: Cancel (the destructor's answer).
    connect(box, &QDialog::finished, box, &QObject::deleteLater);
    box->open();
    return question;
}

void DiskQuestion::clicked(Answer answer)
{
    // Save As is not an answer yet, because the file has still to be chosen. The other buttons
    // settle the question here.
    if (answer == Answer::SaveAs)
        return chooseElsewhere();
    this->answer(answer);
}

void DiskQuestion::chooseElsewhere()
{
    // The cast holds because the question is still the box's child here: it is called from a click
    // on one of the box's buttons, before setParent() below moves it to the chooser.
    auto* box = static_cast<QMessageBox*>(parent());
    // The chooser asks before it replaces a file that is there, as every save's chooser does,
    // without a loop of its own.
    FileChooser* chooser = FileChooser::askToSave(
        box->parentWidget(), tr("Save As"), m_saveAsStart, QStringLiteral("pwd"),
        {tr("PWD files (*.pwd)"), tr("All files (*)")}, [question = QPointer<DiskQuestion>(this)](const QStringList& files) {
            // The question may be destroyed before the chooser reports, and the guarded pointer is
            // null then.
            if (question.isNull())
                return;
            // No file means that the chooser was given up, which cancels the whole question; the
            // box is not shown again.
            if (files.isEmpty())
                return question->answer(Answer::Cancel);
            question->answer(Answer::SaveAs, files.front());
        });
    chooser->setObjectName(QStringLiteral("diskQuestionSaveAs"));
    // The question waits in the chooser now: the box goes, the answer comes from there, and a
    // chooser that goes with its window unanswered takes the question along (Cancel).
    setParent(chooser);
}

void DiskQuestion::answer(Answer answer, const QString& chosen)
{
    // Later calls are dropped. After a click on Keep, for instance, the finished box is deleted
    // and the destructor's Cancel arrives here without effect.
    if (m_done)
        return;
    // Set before the callback runs, so that a callback which destroys the question doesn't cause a
    // second answer from the destructor.
    m_done = true;
    if (m_answered)
        m_answered(answer, chosen);
}

SaveJob::Ask DiskQuestion::asker(QWidget* window, std::function<QString()> saveAsStart, std::function<void()> reload)
{
    // The returned function may be called long after this one, so it holds the window through a
    // guarded pointer and owns its copies of both callbacks.
    return [window = QPointer<QWidget>(window), saveAsStart = std::move(saveAsStart),
            reload = std::move(reload)](const QString& target, SaveJob::DiskChange change, const QString& movedTo,
                                        SaveJob::Answer answer) {
        // With the window gone there is nothing to ask over, and the save is answered as for
        // Cancel.
        if (window.isNull())
            return answer(std::nullopt);
        const auto answered = [window, target, answer, reload](Answer given, const QString& chosen) {
            switch (given) {
            // The save hears a path or nothing: the chosen file made absolute for Save As, the
            // unchanged target for Keep, and nullopt when it is to be given up.
            case Answer::SaveAs: return answer(QFileInfo(chosen).absoluteFilePath());
            case Answer::Keep: return answer(target);
            case Answer::Reload:
                // The save is given up first; the window goes once it has ended.
                answer(std::nullopt);
                if (reload)
                    TopLevelLoop::post(window.data(), reload);
                return;
            case Answer::Cancel: return answer(std::nullopt);
            }
        };
        // The start for Save As is asked for now, when the question is put, so it reflects the
        // state at this save and not at the time the asker was made. Without such a function it is
        // an empty string.
        open(window, target, change, movedTo, saveAsStart ? saveAsStart() : QString(), answered);
    };
}

} // namespace Q7_NS
