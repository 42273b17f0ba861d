#pragma once

#include "ui/services/FileIdentity.h"
#include "ui/shell/OpenErrorText.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QShortcut;
class QWidget;

namespace Q7_NS {

class ApplicationManagerImpl;
class DocWindowController;
class DocumentProxy;

/// The program's opens of document files under way: each file is looked at and read on a
/// worker, and its document built (its questions asked) from the program's own loop, while every
/// window goes on. One document per file: a file open already, or being opened, by whatever path
/// it comes, is that one. The window the user asked in says "Opening…" (the program's window
/// when none did); Escape there, or closing it, gives its opens up.
class FileOpens : public QObject {
    Q_OBJECT
public:
    /// What the opens need of the program.
    struct Program {
        /// The window of the open document that holds the file at the path (absolute; compared
        /// as a name, without a look at the disk) or, when given, the file of that identity (the
        /// file each document last read or wrote, wherever it is now); null when none does.
        std::function<DocWindowController*(const QString& path, const std::optional<FileIdentity>& file)> windowOf;
        /// Brings a document's window forward (once its save has ended).
        std::function<void(DocWindowController& window)> bringForward;
        /// Shows an opened document in a window of its own.
        std::function<void(std::unique_ptr<DocumentProxy> document)> show;
        /// Tells the refusals of one request, of `asked` files.
        std::function<void(const QList<OpenErrorText::Refusal>& refused, int asked)> refuse;
        /// A recent document found gone: it leaves the list.
        std::function<void(const QString& path)> forgetRecent;
        /// Whether the program is ending: a file read meanwhile is not shown.
        std::function<bool()> ending;
        /// Shows the window that tells the opens no window asked for (null when none can show);
        /// placeToTellDone() once it tells none any more.
        std::function<QWidget*()> showPlaceToTell;
        std::function<void()> placeToTellDone;
    };

    /// The files of one request: a chooser's answer, a recent document, a hand-over, the
    /// command line.
    struct Request {
        QStringList paths;
        /// The window the user asked in (a document window or the program's window tell the
        /// opens); null or another window: none.
        QWidget* asker = nullptr;
        /// From a list of recent documents: a file no longer there is said to be gone, and
        /// forgotten.
        bool recent = false;
        /// Runs once every file of the request is shown, brought forward, refused (the
        /// refusals told) or given up, with how many are shown or brought forward.
        std::function<void(int shown)> ended;
    };

    /// How long the opens no window asked for go untold before the program's window comes up
    /// to tell them: a quick open shows its document and nothing else.
    static constexpr std::chrono::milliseconds kTellAfter{250};

    /// The manager and everything the program's callbacks use must outlive the opens.
    FileOpens(ApplicationManagerImpl& manager, Program program, QObject* parent = nullptr);
    /// The opens still being read are given up.
    ~FileOpens() override;
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    /// Starts the request's opens: a file open already comes forward at once, one being opened
    /// is that open's. Returns how many of its files are shown, coming forward or on their way
    /// (all but those refused at once, for want of a thread).
    int open(Request request);
    /// Whether the file at the path (absolute) is being opened by that name.
    bool underWay(const QString& path) const;
    /// How many opens are under way: being read, or built with their questions.
    int count() const { return static_cast<int>(m_openings.size()); }
    /// Gives up the opens the window tells that are still being read (Escape there, the
    /// window closing): nothing of them shows, and nothing is said.
    void giveUpIn(const QObject* window);
    /// Runs `then` from the program's loop once no open is left but those whose disk has not
    /// answered for OpenJob::kSilence, which are given up then: the program's end lets the
    /// files chosen before it show, and waits for no disk.
    void settleThen(std::function<void()> then);

private:
    struct Batch;
    struct Opening;
    /// A window telling opens, with its Escape.
    struct Teller {
        QPointer<QWidget> window;
        QPointer<QShortcut> escape;
        QMetaObject::Connection gone;
    };

    /// Asks the program's loop to build each open read whose turn it is.
    void buildWhatIsDue();
    bool inTurn(const Opening& opening) const;
    void build(Opening& opening);
    /// What the read brought, when it settles the open without a document of its own: a file
    /// open already or being opened, or one that cannot be read. True when it ended the open.
    bool settledByLook(Opening& opening, const QString& unusable, bool missing);
    /// The open has ended: shown (or brought forward, or joined) or not, with its refusal when
    /// it has one.
    void end(Opening& opening, bool shown, const QString& refusal = QString());
    void endIfDone(const std::shared_ptr<Batch>& batch);
    Opening* byPath(const QString& path) const;
    /// Another open of the file that has been read and is being built.
    Opening* beingBuilt(const FileIdentity& file, const Opening& besides) const;
    /// The window that tells what the asker asked for; null when it cannot.
    static QWidget* tellerOf(QWidget* asker);
    /// Every telling window says what it tells now; the opens no window asked for go to the
    /// program's window after kTellAfter.
    void tell();
    void tellUntold();
    /// The telling window is being destroyed: what it told that is still being read is given up.
    void tellerGone(const QObject* window);
    /// Gives up the opens still being read that `matches`; what waited on their requests hears
    /// from the loop.
    void giveUp(const std::function<bool(const Opening&)>& matches);
    /// Runs what waits for the opens to settle once they have.
    void settleWhenDue();
    static void setNote(QWidget& window, const QStringList& names, bool silent);

    ApplicationManagerImpl& m_manager;
    Program m_program;
    std::vector<std::unique_ptr<Opening>> m_openings;
    /// The windows that tell opens now, by their object (also while it is being destroyed).
    std::map<const QObject*, Teller> m_tellers;
    QPointer<QWidget> m_placeToTell;
    QTimer m_untold;
    /// What waits for the opens to settle (settleThen).
    std::function<void()> m_settled;
};

} // namespace Q7_NS
