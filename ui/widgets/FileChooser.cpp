#include "ui/widgets/FileChooser.h"

#include "ui/widgets/FileDialogRoom.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <memory>
#include <utility>

namespace Q7_NS {

FileChooser::FileChooser(QWidget* over, const QString& title) : QFileDialog(over, title)
{
    setObjectName(QStringLiteral("fileChooser"));
    // The question about a file that is there is ours: Qt's own runs a loop of its own.
    setOption(QFileDialog::DontConfirmOverwrite);
    giveFileDialogRoom(*this);
}

FileChooser* FileChooser::askToSave(QWidget* over, const QString& title, const QString& startPath,
                                    const QString& suffix, const QStringList& nameFilters, Answer answer)
{
    auto* chooser = new FileChooser(over, title);
    chooser->setAcceptMode(QFileDialog::AcceptSave);
    chooser->setDefaultSuffix(suffix);
    if (!nameFilters.isEmpty())
        chooser->setNameFilters(nameFilters);
    if (!startPath.isEmpty()) {
        chooser->setDirectory(QFileInfo(startPath).absolutePath());
        chooser->selectFile(startPath);
    }
    chooser->show(std::move(answer));
    return chooser;
}

FileChooser* FileChooser::askToOpen(QWidget* over, const QString& title, const QString& nameFilter, bool several,
                                    Answer answer, QFileDialog::Options options)
{
    auto* chooser = new FileChooser(over, title);
    if (options != QFileDialog::Options())
        chooser->setOptions(chooser->options() | options);
    chooser->setAcceptMode(QFileDialog::AcceptOpen);
    chooser->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!nameFilter.isEmpty())
        chooser->setNameFilter(nameFilter);
    chooser->show(std::move(answer));
    return chooser;
}

void FileChooser::show(Answer answer)
{
    auto told = std::make_shared<Answer>(std::move(answer));
    connect(this, &QDialog::finished, this, [this, told](int result) {
        const QStringList files = result == QDialog::Accepted ? selectedFiles() : QStringList();
        // Gone once the answer has run: the answer may still read the chooser's state.
        deleteLater();
        if (*told)
            std::exchange(*told, Answer())(files);
    });
    open();
}

void FileChooser::accept()
{
    const QStringList files = selectedFiles();
    const bool replaces = acceptMode() == QFileDialog::AcceptSave && files.size() == 1 && QFileInfo(files.front()).isFile();
    if (!replaces || std::exchange(m_replaceAgreed, false))
        return QFileDialog::accept();
    if (m_replaceQuestion)
        return;
    m_replaceQuestion = askToReplace(this, files.front(), [this] {
        // The chooser was blocked under the question: it still names that file.
        m_replaceAgreed = true;
        accept();
    });
}

QMessageBox* FileChooser::askToReplace(QWidget* over, const QString& path, std::function<void()> replace)
{
    const QFileInfo file(path);
    auto* question = new QMessageBox(QMessageBox::Warning, tr("Replace the File?"),
                                     tr("\u201c%1\u201d already exists in \u201c%2\u201d.")
                                         .arg(file.fileName(), file.absolutePath()),
                                     QMessageBox::NoButton, over);
    question->setObjectName(QStringLiteral("replaceQuestion"));
    question->setInformativeText(tr("Replacing it overwrites what it holds."));
    QPushButton* agree = question->addButton(tr("Replace"), QMessageBox::AcceptRole);
    agree->setObjectName(QStringLiteral("replaceButton"));
    QPushButton* keep = question->addButton(QMessageBox::Cancel);
    // Return keeps the file: a name proposed and confirmed by reflex must not cost the old file.
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QDialog::finished, question, [question, agree, replace = std::move(replace)] {
        if (question->clickedButton() == agree && replace)
            replace();
    });
    question->open();
    return question;
}

} // namespace Q7_NS
