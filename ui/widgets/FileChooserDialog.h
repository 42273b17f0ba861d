#pragma once

#include "ui/widgets/FileChooserQuestion.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

namespace Q7_NS {

/// The file dialog the chooser program shows for one question: the toolkit's own, never the
/// desktop's, with room for its columns, asking before it replaces a file that is there (the
/// dialog stays up for another name when the user keeps the file). What the name field says
/// when Return is pressed in it is what is chosen: a path typed whole, in any folder.
class FileChooserDialog : public QFileDialog {
    Q_OBJECT
public:
    /// The question's dialog, open in `folder` with the question's name proposed.
    FileChooserDialog(const FileChooserQuestion& question, const QString& folder);

    /// Asks over `over`, with `open()`, whether to replace the file at `path`; `replace` runs
    /// when the user agrees. Return and Escape keep the file. The question goes once answered.
    static QMessageBox* askToReplace(QWidget* over, const QString& path, std::function<void()> replace);
    /// The question whether to replace a file, while it is up (for tests); null otherwise.
    QMessageBox* replaceQuestion() const { return m_replaceQuestion.data(); }

    /// Whether the path names a folder that answers.
    using FolderLook = std::function<bool(const QString& path)>;
    /// The folder to open in: `proposed` when a look at it on a worker says within `budget` that
    /// it is a folder, else the documents folder, else the home folder. A look that never comes
    /// back holds nothing of the caller's.
    static QString startFolder(const QString& proposed, std::chrono::milliseconds budget, FolderLook look = isFolder);
    static bool isFolder(const QString& path);

public slots:
    /// Accepts the file named, once the user agreed to replace it when it is there.
    void accept() override;

private:
    QPointer<QMessageBox> m_replaceQuestion;
    /// Set once the user agreed to replace the file the dialog now accepts.
    bool m_replaceAgreed = false;
};

} // namespace Q7_NS
