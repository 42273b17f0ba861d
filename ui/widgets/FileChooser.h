#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace Q7_NS {

/// A file chooser of our own that runs no loop of its own: shown window-modal over its window
/// with `open()`, it hands its answer to a callback once it is answered and is then put away
/// for the next question (never destroyed: see FileChooser.cpp). Saving over a file that is
/// there asks first, over the chooser, which stays up for another name when the user keeps the
/// file.
class FileChooser : public QFileDialog {
    Q_OBJECT
public:
    /// The files chosen; empty when the chooser was cancelled.
    using Answer = std::function<void(const QStringList& files)>;

    /// A file to write, proposing `startPath` (its folder and name); `suffix` (without its dot)
    /// is added to a name typed without it. `answer` runs once, from the answer, with one file
    /// or none; never when `over` goes first (the chooser goes with it).
    static FileChooser* askToSave(QWidget* over, const QString& title, const QString& startPath, const QString& suffix,
                                  const QStringList& nameFilters, Answer answer);
    /// Existing files to read: one, or several with `several`; `options` are set before it shows.
    static FileChooser* askToOpen(QWidget* over, const QString& title, const QString& nameFilter, bool several,
                                  Answer answer, QFileDialog::Options options = {});

    /// The question whether to replace a file, while it is up (for tests); null otherwise.
    QMessageBox* replaceQuestion() const { return m_replaceQuestion.data(); }
    /// Asks over `over`, with `open()`, whether to replace the file at `path`; `replace` runs
    /// when the user agrees. Return and Escape keep the file. The question goes once answered.
    static QMessageBox* askToReplace(QWidget* over, const QString& path, std::function<void()> replace);

public slots:
    /// Accepts the file named, once the user agreed to replace it when it is there.
    void accept() override;

private:
    FileChooser(QWidget* over, const QString& title);
    /// A chooser over `over`: one put away, as new, or a new one.
    static FileChooser* made(QWidget* over, const QString& title);
    void show(Answer answer);
    /// Hidden and answered: kept for the next question, over no window.
    void putAway();

    QPointer<QMessageBox> m_replaceQuestion;
    /// Set once the user agreed to replace the file the chooser now accepts.
    bool m_replaceAgreed = false;
    /// The options a new chooser has, given back to one taken again.
    QFileDialog::Options m_firstOptions;
};

} // namespace Q7_NS
