#pragma once

#include "ui/widgets/FileChooserQuestion.h"

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/types.h>

class QSocketNotifier;
class QWindow;

namespace Q7_NS {

/// A file chooser over one window that never stops the program's windows: the chooser runs in a
/// program of its own (pw_file_chooser), started afresh for each question, whose waits on the
/// disk stop only itself. This dialog stands for it in the program and is never on the screen:
/// shown window-modal with `open()`, it keeps its window from keys, clicks and commands while the
/// chooser is up (a touch of the window brings the chooser forward; every other window goes on),
/// hands the answer to a callback once, and goes. The chooser asks before it replaces a file.
class FileChooser : public QDialog {
    Q_OBJECT
public:
    /// The files chosen; empty when the chooser was cancelled or could not be shown.
    using Answer = std::function<void(const QStringList& files)>;

    /// A file to write, proposing `startPath` (its folder and name); `suffix` (without its dot)
    /// is added to a name typed without it. `answer` runs once, from the answer, with one file
    /// or none; never when `over` goes first (the chooser goes with it).
    static FileChooser* askToSave(QWidget* over, const QString& title, const QString& startPath, const QString& suffix,
                                  const QStringList& nameFilters, Answer answer);
    /// Existing files to read: one, or several with `several`. `nameFilter` holds the filters
    /// separated by ";;". The chooser opens in the folder the last files were opened from.
    static FileChooser* askToOpen(QWidget* over, const QString& title, const QString& nameFilter, bool several,
                                  Answer answer);

    /// Asks over `over`, with `open()`, whether to replace the file at `path`; `replace` runs
    /// when the user agrees. Return and Escape keep the file. The question goes once answered.
    static QMessageBox* askToReplace(QWidget* over, const QString& path, std::function<void()> replace);

    ~FileChooser() override;

    /// What the chooser program is asked.
    const FileChooserQuestion& question() const { return m_question; }
    /// Brings the chooser's window to the front with the keyboard.
    void comeForward();
    /// Whether the chooser program has put its window up.
    bool chooserShown() const { return m_shown; }
    /// The chooser program's process until it has answered or ended; 0 then.
    pid_t processId() const;

    /// The chooser program later questions start, with `leading` arguments before the question's
    /// (tests start one of their own); an empty program is the program's own.
    static void setChooserProgram(const QString& program, const QStringList& leading = {});

public slots:
    /// Ends the chooser (a reject ends it unanswered); the answer runs with the files chosen
    /// when accepted, with none otherwise.
    void done(int result) override;

private:
    class Process;
    class TouchWatch;

    FileChooser(QWidget* over, FileChooserQuestion question, Answer answer);
    static FileChooser* ask(QWidget* over, FileChooserQuestion question, Answer answer);
    void start();
    void read();
    void stopReading();
    void take(const QByteArray& line);
    /// Waits, without blocking, for a chooser that ended unanswered; says so when it failed.
    void lookForTheEnd();
    void tell(const QString& why);
    /// Whether the window is one this chooser keeps from the user (its window, or a panel of it).
    bool keepsFromUser(const QWindow* window) const;
    /// A click, a key or the keyboard given to the window: the chooser comes forward when the
    /// window is one it keeps from the user.
    void touched(QWindow* window);

    FileChooserQuestion m_question;
    Answer m_answer;
    QPointer<QWidget> m_over;
    std::unique_ptr<Process> m_process;
    std::unique_ptr<QSocketNotifier> m_reading;
    std::unique_ptr<TouchWatch> m_touches;
    QByteArray m_received;
    QStringList m_files;
    bool m_shown = false;
    bool m_answered = false;
    bool m_done = false;
    QTimer m_endLook;
    QElapsedTimer m_forwarded;
};

} // namespace Q7_NS
