#pragma once

#include "ui/services/FileIdentity.h"
#include "ui/services/Program_IF.h"
#include "ui/services/RecentDocuments.h"
#include "ui/shell/CloseSequence.h"
#include "ui/shell/FileOpens.h"

#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace Q7_NS {

class ApplicationManagerImpl;
class DocWindowController;
class DocumentProxy;
class HelpPages;
class PWUserDefaultsManager;
class ProgramWindow;
class TaskChooserController;
class UserDefaultsStore_IF;
class WelcomePanelController;

/// The program's life with its documents: makes, opens and shows them, keeps the recent list,
/// closes and saves them all, quits only once every edited document has been reviewed, brings
/// back the task chooser when the last document closes, and serves the application's own
/// menu items (panels, appearance, help pages, About).
class AppController : public QObject, public Program_IF {
    Q_OBJECT
public:
    /// Menu tags of the appearance items; the stored "AppAppearance" is 0 follow the desktop,
    /// 1 light, 2 dark.
    static constexpr int kAppearanceSystem = 10;
    static constexpr int kAppearanceDark = 11;
    static constexpr int kAppearanceLight = 12;

    /// The questions the controller asks that tests answer themselves.
    struct Choosers {
        /// Files to open, handed to `answer` (empty when cancelled), at once or later; never
        /// once the controller has gone. Returns the dialog that asks while it does (null when
        /// none does), which is put away, as cancelled, when files handed over answer it.
        std::function<QDialog*(QWidget* parent, std::function<void(const QStringList& paths)> answer)> openFiles;
        /// The new document made on the new-document sheet; null when cancelled or refused
        /// (the refusal already told).
        std::function<std::unique_ptr<DocumentProxy>()> newDocument;
    };

    /// Everything given must outlive the controller; `help` may be null. The program's one
    /// controller is the first one made until it goes.
    AppController(ApplicationManagerImpl& manager, PWUserDefaultsManager& defaults, UserDefaultsStore_IF& store,
                  const HelpPages* help, QObject* parent = nullptr);
    ~AppController() override;

    /// The program's controller; null when none is made (tests of a bare window).
    static AppController* instance();

    void setChoosers(Choosers choosers) { m_choosers = std::move(choosers); }
    RecentDocuments& recentDocuments() override { return m_recent; }
    void clearRecentDocuments() override;
    void keepRecentDocumentsIn(QMenu& menu) override;

    // ---- the start
    /// The windows of the start, once the autosaves were offered (`recovered` of them shown): the
    /// files asked for, each shown once read (on a worker), and the welcome panel when the
    /// settings ask for it, which shows beside the documents and never holds them back. With no
    /// file asked for and nothing recovered, the start-up action follows the welcome panel once
    /// it closes (at once without it), unless a document was opened meanwhile. False when there
    /// is nothing to show: the start-up action left no window. A start whose files are all
    /// refused (and nothing else came) ends the program from its loop.
    bool showStartWindows(const QStringList& paths, int recovered);
    /// Files a later start handed over: opened from the program's own loop, at once when it is
    /// the loop turning, else once the question or dialog whose loop turns is answered; the
    /// task chooser, or its Open dialog, is put away when it waits (they are its answer). A file
    /// being opened already is that open's: its window comes forward as it shows. Without
    /// files, the last document window comes to the front.
    void openHandedFiles(const QStringList& paths);
    /// Shows the welcome panel without holding any other window back, or brings it to the front
    /// when it is up; `then` runs once it closes, instead of bringing back the task chooser
    /// when no document is left.
    WelcomePanelController* showWelcomePanel(std::function<void()> then = {});
    /// The welcome panel while it is up; null otherwise.
    WelcomePanelController* welcomePanel() const;
    /// The task chooser while it waits for an answer; null otherwise.
    TaskChooserController* taskChooser() const;

    // ---- documents
    /// The new-document sheet, then the document's window.
    void newDocument() override;
    /// Asks for files with the Open dialog, shown with `open()` over the window worked in, and
    /// opens them once it is answered.
    void openDocument() override;
    /// Opens each file in a window of its own, read on a worker while every window goes on
    /// (the window worked in says "Opening…"); a file already open, by whatever path (a link,
    /// `..`), brings its window to the front; a file that cannot be opened is named with the
    /// reason in an alert (beyond a few such files, one alert lists them all), and the others
    /// are untouched. Returns the number of files shown, coming forward or on their way.
    int openFiles(const QStringList& paths);
    bool openFile(const QString& path);
    /// A recent document, by path, as openFiles; a file gone is dropped from the list with an
    /// alert.
    bool openRecentDocument(const QString& path) override;
    /// How many files are being opened: read, or built with their questions (for tests).
    int opensUnderWay() const;
    /// Shows the document in a window of its own, which owns it from then on.
    DocWindowController* showDocument(std::unique_ptr<DocumentProxy> document);
    void showOpenedDocument(std::unique_ptr<DocumentProxy> document) override;
    void documentWindowOpened(QWidget& window) override;
    /// The open document windows, in no particular order.
    static QList<DocWindowController*> documentWindows();
    static bool hasEditedDocuments();
    bool anyDocumentEdited() const override { return hasEditedDocuments(); }
    bool anyDocumentOpen() const override { return !documentWindows().isEmpty(); }
    /// Closes every document window: each edited document is asked about once, one question
    /// at a time, then the answers are carried out together (see CloseSequence). True when all
    /// closed at once; false when the user kept one or the sequence goes on later. Asked for
    /// while a Close All or Quit is under way, it brings that one's question forward.
    bool closeAllDocuments() override;
    /// Saves every edited document (an untitled one asks for a name).
    void saveAllDocuments() override;
    /// Asks about every edited document (once, however many windows show it), carries the
    /// answers out, then ends the program; a Cancel or a failed save keeps it running with that
    /// document's windows still open, and a document whose disk does not answer its save is
    /// kept in its autosave for the next start. True when it ends at once; see
    /// closeAllDocuments.
    bool quit() override;
    bool isQuitting() const { return m_quitting; }
    /// The program ends without a question (a signal, the session's end), its edited documents
    /// autosaved: nothing more is started (no start-up action, no task chooser).
    void programEnds()
    {
        m_quitting = true;
        m_ending = true;
    }
    /// Shows the program's window without a document (ProgramWindow), once.
    void showProgramWindow();
    /// The program's window without a document while it shows; null otherwise.
    ProgramWindow* programWindow() const;

    // ---- the application's panels
    /// Runs the task chooser until it leaves a document open or is dismissed; false when it
    /// was dismissed with no document open.
    bool taskChooserPanel() override;
    void preferencesPanel() override;
    void welcomeInfoPanel() override;
    void viewOptionsPanel() override;
    void aboutPanel() override;
    bool openHelpPageForTag(int tag) override;

    // ---- appearance
    /// Applies the stored appearance, as at start.
    void setupAppearance();
    /// Tag 11 dark, 12 light, any other follows the desktop; stores the choice and applies it.
    void setAppearanceForTag(int tag) override;
    /// Whether the appearance item of the tag is ticked.
    bool appearanceTicked(int tag) const override;

signals:
    /// The recent list changed (a document opened or saved, or the list was cleared).
    void recentDocumentsChanged();

private:
    bool startSequence(bool quitting);
    void endSequence(CloseSequence::Ending ending);
    void raiseSequence();
    void windowGone();
    void afterLastWindow();
    void welcomePanelClosed();
    /// What the settings say to do at a start without documents; ends the program when that
    /// leaves no window.
    void followStartupAction();
    void noteRecent(const QString& path);
    /// Starts the opens of the files the user asked for in `asker` (null: no window); `ended`
    /// hears how many were shown once all have ended. See openFiles.
    int openRequest(const QStringList& paths, QWidget* asker, bool recent, std::function<void(int shown)> ended);
    /// Opens have ended: with nothing left to show, what follows the last window follows.
    void afterOpens();
    /// The start's files have all ended, `shown` of them shown.
    void startFilesEnded(int shown, int recovered, bool welcome);
    void showWelcomeBesideDocuments();
    bool programWindowShown() const;
    FileOpens::Program opensProgram();
    QWidget* dialogParent() const;
    /// The window whose title tells the opens the user asks for now: the document window (or
    /// the program's window) worked in, else the document window in front; null when none is
    /// shown.
    QWidget* windowWorkedIn() const;
    /// The task chooser's Open: the chooser goes on from its answer, so it is waited for.
    void openDocumentAndWait();
    /// The window of the open document that holds the file at `path` (absolute), compared as a
    /// name, or the file of that identity (the file the document last read or wrote, wherever
    /// it is now); null when none does. Looks at no disk.
    static DocWindowController* windowOfFile(const QString& path, const std::optional<FileIdentity>& file);
    /// Whether documents are on their way: shown, being opened, or handed over and waiting for
    /// the program's own loop.
    bool documentsComing() const;

    ApplicationManagerImpl& m_manager;
    PWUserDefaultsManager& m_defaults;
    UserDefaultsStore_IF& m_store;
    const HelpPages* m_help;
    RecentDocuments m_recent;
    Choosers m_choosers;
    /// The palette of the desktop, before the program chose one.
    QPalette m_desktopPalette;
    std::unique_ptr<FileOpens> m_opens;
    /// The program's window was shown only to tell opens that no window asked for.
    bool m_programWindowForOpens = false;
    bool m_quitting = false;
    /// The program ends without a question: nothing read meanwhile is shown.
    bool m_ending = false;
    /// The Close All or Quit under way; null when none is.
    QPointer<CloseSequence> m_sequence;
    /// How the last sequence ended, for a caller that hears whether it ended at once.
    std::optional<CloseSequence::Ending> m_lastEnding;
    bool m_chooserUp = false;
    /// Hand-overs waiting for the program's own loop.
    int m_handedWaiting = 0;
    bool m_lastWindowCheckQueued = false;
    QPointer<ProgramWindow> m_programWindow;
    QPointer<WelcomePanelController> m_welcome;
    std::function<void()> m_afterWelcome;
    QPointer<TaskChooserController> m_chooser;
    /// The Open dialog of the task chooser while it waits for an answer.
    QPointer<QDialog> m_chooserOpenDialog;
};

} // namespace Q7_NS
