#include "ui/widgets/FileChooser.h"

#include "ui/widgets/FileDialogRoom.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <vector>
#include <utility>

namespace Q7_NS {

namespace {

/// Choosers answered and put away for the next question. A chooser's folder model reads the
/// folders it shows on a thread of its own, and destroying the model waits for that thread: on
/// a share that stopped answering (a folder beside the one shown is enough) that wait never
/// ends, and the window with it. So an answered chooser is hidden and kept, never destroyed,
/// and the next question takes it again. Never destroyed itself, for the same reason.
std::vector<QPointer<FileChooser>>& spareChoosers()
{
    static auto* const spare = new std::vector<QPointer<FileChooser>>;
    return *spare;
}

} // namespace

FileChooser::FileChooser(QWidget* over, const QString& title) : QFileDialog(over, title)
{
    // The question about a file that is there is ours: Qt's own runs a loop of its own.
    setOption(QFileDialog::DontConfirmOverwrite);
    m_firstOptions = options();
    giveFileDialogRoom(*this);
}

FileChooser* FileChooser::made(QWidget* over, const QString& title)
{
    std::vector<QPointer<FileChooser>>& spare = spareChoosers();
    while (!spare.empty()) {
        QPointer<FileChooser> chooser = spare.back();
        spare.pop_back();
        if (chooser.isNull())
            continue;
        // As a new one starts: over the window asking, with nothing of the last question's.
        chooser->setParent(over, chooser->windowFlags());
        chooser->setWindowTitle(title);
        chooser->setOptions(chooser->m_firstOptions);
        chooser->setAcceptMode(QFileDialog::AcceptOpen);
        chooser->setFileMode(QFileDialog::AnyFile);
        chooser->setDefaultSuffix(QString());
        chooser->setNameFilters({tr("All files (*)")});
        chooser->m_replaceAgreed = false;
        chooser->setObjectName(QStringLiteral("fileChooser"));
        return chooser;
    }
    auto* chooser = new FileChooser(over, title);
    chooser->setObjectName(QStringLiteral("fileChooser"));
    return chooser;
}

FileChooser* FileChooser::askToSave(QWidget* over, const QString& title, const QString& startPath,
                                    const QString& suffix, const QStringList& nameFilters, Answer answer)
{
    FileChooser* chooser = made(over, title);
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
    FileChooser* chooser = made(over, title);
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
    disconnect(this, &QDialog::finished, nullptr, nullptr);
    connect(this, &QDialog::finished, this, [this, told](int result) {
        const QStringList files = result == QDialog::Accepted ? selectedFiles() : QStringList();
        // Put away once the answer has run (the answer may still read the chooser's state),
        // free of the window it stood over, which may go.
        QTimer::singleShot(0, this, [this] { putAway(); });
        if (*told)
            std::exchange(*told, Answer())(files);
    });
    open();
}

void FileChooser::putAway()
{
    if (isVisible())
        return;
    disconnect(this, &QDialog::finished, nullptr, nullptr);
    // The name field's completion list is a popup of its own: left open, a reparenting would
    // show it again, holding the keyboard and the mouse.
    for (QCompleter* completer : findChildren<QCompleter*>())
        if (completer->popup() != nullptr)
            completer->popup()->hide();
    setParent(nullptr, windowFlags());
    spareChoosers().push_back(this);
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
