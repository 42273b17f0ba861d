#include "ui/widgets/FileChooserDialog.h"

#include "ui/widgets/FileDialogRoom.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>

#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace Q7_NS {

FileChooserDialog::FileChooserDialog(const FileChooserQuestion& question, const QString& folder)
    : QFileDialog(nullptr, question.title)
{
    setObjectName(QStringLiteral("fileChooser"));
    setOption(QFileDialog::DontUseNativeDialog);
    // The question about a file that is there is ours: the toolkit's runs a loop of its own.
    setOption(QFileDialog::DontConfirmOverwrite);
    const bool saving = question.kind == FileChooserQuestion::Kind::Save;
    setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (saving)
        setFileMode(QFileDialog::AnyFile);
    else
        setFileMode(question.kind == FileChooserQuestion::Kind::OpenSeveral ? QFileDialog::ExistingFiles
                                                                           : QFileDialog::ExistingFile);
    setDefaultSuffix(question.suffix);
    if (!question.nameFilters.isEmpty())
        setNameFilters(question.nameFilters);
    setDirectory(folder);
    if (!question.name.isEmpty())
        selectFile(question.name);
    giveFileDialogRoom(*this);
}

void FileChooserDialog::accept()
{
    // Return in the name field chooses what the field says. The dialog keeps its list's
    // selection in step with the name typed, key by key, and takes that selection over the field;
    // but for a path typed whole the selection trails the text (a folder the typing passed
    // through; the folder shown, for a file in it), and the folder was opened instead of the
    // file chosen, the field emptied.
    auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = findChild<QListView*>(QStringLiteral("listView"));
    if (name != nullptr && sender() == name && !name->text().isEmpty() && list != nullptr && list->selectionModel())
        list->selectionModel()->clearSelection();

    const QStringList files = selectedFiles();
    const bool replaces =
        acceptMode() == QFileDialog::AcceptSave && files.size() == 1 && QFileInfo(files.front()).isFile();
    if (!replaces || std::exchange(m_replaceAgreed, false))
        return QFileDialog::accept();
    if (m_replaceQuestion)
        return;
    m_replaceQuestion = askToReplace(this, files.front(), [this] {
        // The dialog was blocked under the question: it still names that file.
        m_replaceAgreed = true;
        accept();
    });
}

QMessageBox* FileChooserDialog::askToReplace(QWidget* over, const QString& path, std::function<void()> replace)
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

bool FileChooserDialog::isFolder(const QString& path) { return QFileInfo(path).isDir(); }

QString FileChooserDialog::startFolder(const QString& proposed, std::chrono::milliseconds budget, FolderLook look)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    std::vector<std::pair<QString, std::shared_future<bool>>> looks;
    for (const QString& candidate : {proposed, documents}) {
        if (candidate.isEmpty())
            continue;
        // Each on a worker of its own that holds only its own copies: a share that stopped
        // keeps the worker, never the chooser.
        auto answer = std::make_shared<std::promise<bool>>();
        looks.emplace_back(candidate, answer->get_future().share());
        std::thread([answer, look, candidate] { answer->set_value(look(candidate)); }).detach();
    }
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (const auto& [candidate, answer] : looks) {
        if (answer.wait_until(deadline) == std::future_status::ready && answer.get())
            return candidate;
    }
    return QDir::homePath();
}

} // namespace Q7_NS
