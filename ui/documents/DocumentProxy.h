#pragma once

#include "ui/documents/DocumentAutosave.h"
#include "ui/documents/SaveFileSink.h"
#include "ui/documents/SaveJob.h"

#include "application/q7_document_opening.h"
#include "application/q7_document_saving.h"
#include "application/q7_new_document.h"
#include "core_engine/foundation/q7_atomic_file.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace Q7_NS {

class ApplicationManagerImpl;
class Document;
class DocumentClose;
class QtDocumentObserver;

/// What a file on disk was when this program last read or wrote it, to tell whether another
/// program has written it since: the engine's stamp with the digest of the bytes read or
/// written, for a path as the desktop gives it.
struct DiskStamp : SeenFile {
    DiskStamp() = default;
    explicit DiskStamp(const SeenFile& seen) : SeenFile(seen) {}
    /// The file at the path now; its bytes unknown.
    static DiskStamp of(const QString& path);
};

/// A document file as it was read for an open, on whatever thread read it (the open's worker,
/// or the driver's own): what the file was when the read began, then its bytes, or why there are
/// none.
struct DocumentFileRead {
    /// The file's absolute path.
    QString path;
    /// Taken before the read: a change made while it ran is one this program never saw. Its
    /// stamp tells which file was read too (device and inode), whatever path reached it.
    DiskStamp seen;
    std::optional<std::string> bytes;
    /// The reader's refusal in its words when there are no bytes: no regular file, too large,
    /// unreadable.
    std::string error;
    /// The read was given up on request (the open abandoned, the program ending).
    bool stopped = false;
};

/// What the program's end made of a document's autosave (DocumentProxy::autosaveForProgramEnd).
enum class EndAutosave { Written, NothingToWrite, Held /* long paste */, Failed };

/// One open document of the program: the one owner of its engine Document, which it saves
/// atomically (through its save job), hands to its autosave when it changed, and takes out of
/// the application manager's open documents when it goes. Its windows (one to four) share it
/// and are numbered here.
class DocumentProxy : public QObject {
    Q_OBJECT
public:
    using SinkFactory = std::function<std::unique_ptr<DocumentFileSink_IF>()>;
    using EndAutosave = Q7_NS::EndAutosave;

    /// A new document from the settings; null with `error` set when the settings are refused.
    static std::unique_ptr<DocumentProxy> createNew(const NewDocumentSettings& settings,
                                                    ApplicationManagerImpl& manager, QString& error);
    /// A file read and opened here and now, with the user's answers to its warnings; null with
    /// the refusal in `refused`. For a thread that may wait on the disk (the driver, a headless
    /// run): the program's windows read on a worker (readFile) and open what it read (opened).
    static std::unique_ptr<DocumentProxy> open(const QString& path, ApplicationManagerImpl& manager,
                                               DocumentOpening& refused);
    /// Reads the document file at `path` (made absolute) on the calling thread, the look at what
    /// the file is first; `stop` (when given) is asked between the pieces whether to give up.
    /// Touches nothing but the file system and the result: safe on a worker.
    static DocumentFileRead readFile(const QString& path, const std::function<bool()>& stop = {});
    /// The document built from what a read brought, with the user's answers to its warnings,
    /// without a look at the disk; null with the refusal in `refused` (the reader's words, or
    /// kOpenErrorInterrupted for a read given up).
    static std::unique_ptr<DocumentProxy> opened(DocumentFileRead read, ApplicationManagerImpl& manager,
                                                 DocumentOpening& refused);
    /// How an autosave comes back.
    enum class Recovery {
        /// As the document it was made from, after the user's OK: the document takes back its
        /// file (none for an untitled one) and, as its base, that file as the autosave's origin
        /// recorded it, so that a file changed since is asked about at the first save.
        AsDocument,
        /// As a new, untitled document the user asked for (the file was saved after the
        /// autosave): nothing it does is saved over the file.
        AsUntitledCopy,
    };
    /// An autosave recovered at start-up, with the origin its companion holds and the
    /// document's file as the start found it (`fileNow`; none when it was not looked at, or did
    /// not answer): the document keeps the autosave as its own until it is saved or closed, and
    /// nothing here looks at the document's file. The autosave is taken over only when no
    /// running program owns it (refused with 3072 otherwise, and left alone); one the user
    /// declines goes, with what killed writes of it left; one that cannot be read is moved
    /// aside into the folder's "unreadable" folder, so that it is kept but not offered again.
    static std::unique_ptr<DocumentProxy> recover(const QString& autosavePath, const AutosaveOrigin& origin,
                                                  ApplicationManagerImpl& manager, DocumentOpening& refused,
                                                  Recovery how = Recovery::AsDocument,
                                                  const std::optional<FileStamp>& fileNow = std::nullopt);
    ~DocumentProxy() override;

    Document* getQ7Document() const { return m_document.get(); }
    QString fileName() const { return m_path; }
    /// The document's name for titles: the file's name, or "Untitled-N".
    QString displayName() const;
    bool isDocumentEdited() const;
    int fileWriteStatus() const { return m_fileWriteStatus; }
    uint64_t fileSizeOnDisk() const { return m_fileSizeOnDisk; }

    /// Saves to the path (the document's own when empty) atomically, here and now: the file is
    /// looked at and committed on the calling thread (the driver, the headless program), and
    /// another program's lock on it is waited for at most AtomicFileWriter::kLockPatienceMs. On success the
    /// document is clean, takes the path and drops its autosave; on failure the old file is
    /// unchanged, and `error` holds the code's message. The write status is reset first. While
    /// the document's save job is busy, or when another program changed its file since it was
    /// read or written, it is refused with a message and writes nothing.
    bool save(const QString& path, QString* error = nullptr, int* errorCode = nullptr);
    /// Whether another program wrote, replaced or grew the document's file since this one last
    /// read or wrote it (a file that is gone is told by fileGoneFromDisk instead). These three
    /// look at the disk on the calling thread: the saves never use them.
    bool fileChangedOnDisk() const;
    /// Whether the document's file, there when this program last read or wrote it, is no
    /// longer at its path: moved, renamed or deleted by another program.
    bool fileGoneFromDisk() const;
    /// Where the document's file went when it was moved or renamed within its folder (the
    /// same file, found by its inode); empty when it is still in place or cannot be found.
    QString fileMovedTo() const;
    /// The document's file as a read of it brought it again (see readFile), with the user's
    /// answers to its warnings; null with the refusal in `refused`. This object is left as it
    /// was.
    std::unique_ptr<DocumentProxy> reopened(DocumentFileRead read, DocumentOpening& refused) const;
    /// The document's saves on their way to the disk: the window's Save, Save As and the
    /// close's Save ask it, and what must follow a save waits on it.
    SaveJob& saveJob() { return *m_job; }
    /// Starts a save of the document to the path (its own file when empty) as a job: it waits
    /// for a drag's drop and the pictures' conversions, has `ask` put the question when the
    /// file on disk is not the one the document last read or wrote, and commits on a worker
    /// thread; `done` runs once at its end (see SaveJob::request).
    SaveJob::Taken startSave(const QString& path, QObject* guard, SaveJob::Done done, SaveJob::Ask ask = {});
    /// The message and code of the last save that failed, for the window to tell.
    QString lastSaveError() const { return m_lastSaveError; }
    int lastSaveErrorCode() const { return m_lastSaveErrorCode; }

    /// The document's one autosave: written into memory when it changed since the last autosave
    /// (or was never autosaved while edited) and committed into the autosave folder on a
    /// worker, apart from the document's saves; true when one began, and `done` hears at its
    /// end (from the program's own loop) whether it was written. During a drag, while a picture
    /// of the document is being converted, while its last autosave is still being committed or
    /// while a save is under way it writes nothing (the next turn catches up), but beside a save
    /// that has waited on the disk for SaveJob::kStuckCommit.
    bool autosave(SaveJob::Done done = {});
    /// The program ends: the document as it stands goes into its autosave now, waiting for no
    /// drag and no picture (a running conversion is given up). A save's commit under way is
    /// waited for at most until `deadline`; one still running then is left to itself (its
    /// worker never joined or touched again, safely: the program ends next) and the autosave is
    /// written beside it. The autosave's own commit is waited for until `autosaveDeadline`
    /// (`deadline` when not given). Nothing is asked or told; continuations waiting on the job
    /// are dropped deliberately (the program ends), not silently lost.
    EndAutosave autosaveForProgramEnd(std::chrono::steady_clock::time_point deadline,
                                      std::optional<std::chrono::steady_clock::time_point> autosaveDeadline = {});
    /// The document closes with nothing to fear for, and the window waits for nothing: a save
    /// that has not ended is given up (what still runs on the disk is the program's),
    /// everything that waited hears how, and the autosave goes once its own commit has ended.
    void closeCleanly();
    /// The document's autosave: its file, what it holds, its timer.
    DocumentAutosave& autosaves() { return *m_autosave; }
    QString autosavePath() const;
    /// While held (an edit of many steps under way, such as a long paste), autosave writes
    /// nothing: half an edit is no state to recover; the next autosave after it catches up.
    void setAutosaveHeld(bool held);
    bool autosaveHeld() const;
    /// Autosaves every `seconds` (0 stops).
    void setAutosaveInterval(double seconds);
    /// Whether an autosave failure was told since the document was last saved: each of its
    /// windows hears of the failure, the user only once.
    bool autosaveFailureTold() const;
    void setAutosaveFailureTold(bool told);

    /// The close of the document under way, if any: a second close joins it rather than
    /// asking again. Owned by this object while it runs.
    DocumentClose* closeUnderWay() const { return m_close; }
    void setCloseUnderWay(DocumentClose* close) { m_close = close; }

    /// A document shows in at most this many windows at once.
    static constexpr int kMaxWindowControllers = 4;
    /// Takes a window on this document into its list; returns its controller number, the
    /// lowest not taken by another of its windows (1 for the first).
    int addWindowController(QWidget* window);
    /// The window has closed: it no longer counts among the document's windows.
    void removeWindowController(QWidget* window);
    /// The windows showing this document, in the order they were added.
    QList<QWidget*> windowControllers() const;

    /// Tests write through a sink of their own (a fault-injecting one).
    void setSinkFactory(SinkFactory factory) { m_sinkFactory = std::move(factory); }
    /// The file the document last read or wrote, as it was then; one that does not exist for a
    /// document that never had a file.
    FileStamp diskStamp() const { return m_diskStamp.stamp; }

    /// The folder autosaves go into: "pagewick/autosave" in the user's data folder.
    static QString autosaveFolder();
    /// The autosave file name for a document of that name: the name cut to fit (whole
    /// characters), a unique part and ".xml", short enough that the autosave's companion files
    /// and their temporaries stay within the 255 bytes a file name may have.
    static QString autosaveFileName(const QString& documentName);
    /// The document name an autosave's file name was made from (as cut to fit); empty for a
    /// file name that is no autosave's.
    static QString documentNameOfAutosave(const QString& autosavePath);
    /// Whether a running program (this one included) owns the autosave at that path.
    static bool autosaveInUse(const QString& autosavePath);
    /// Moves an autosave (with the file naming its origin) into the "unreadable" folder beside
    /// it; its new path, or empty when it could not be moved.
    static QString setAutosaveAside(const QString& autosavePath);

signals:
    /// The document was saved to its file (which may be new).
    void documentSaved();
    /// An autosave was due and could not be written; `reason` says why in the system's words.
    void autosaveFailed(const QString& reason);
    /// A close of the document began, moved on or ended: its windows say what it waits for.
    void closeChanged();

public slots:
    /// A change failed half-way or could not start: the user hears what happened to the
    /// document and its history, once the event that caused it is handled.
    void receiveCommandFailed();

private:
    DocumentProxy(std::unique_ptr<Document> document, ApplicationManagerImpl& manager, QString path);
    struct PreparedWrite;
    /// The document written into memory for a save, on the window's thread: the save job's
    /// first half; nothing touches the disk. A failed write has no sink (told by completeSave).
    std::unique_ptr<SaveJob::Written> writeForSave(const QString& target, const std::optional<FileStamp>& accepted,
                                                   const SaveJob::DiskLook& look);
    /// The document written into memory for its autosave; nothing touches the disk.
    std::unique_ptr<PreparedWrite> writeForAutosave();
    /// The save job's last half, once the commit ended or was given up: the document is marked
    /// saved only when it did not change since it was written. True when the file is in place.
    bool completeWrite(SaveJob::Written& written, SaveJob::Outcome outcome);
    /// A save that did not put its file in place gives back the title it took from the file's
    /// name.
    void takeBackGivenTitle(const PreparedWrite& prepared);
    bool completeSave(PreparedWrite& prepared);
    /// The autosave's commit has ended: true when it is in place; a failure is told (once, by
    /// the windows) unless `tell` is false.
    bool completeAutosave(PreparedWrite& prepared, bool written, const std::string& failure, bool tell);
    /// Starts the autosave's commit; `ended` hears at its end whether it was written. False when
    /// it could not begin (the failure told as the autosave's).
    bool startAutosave(std::function<void(bool written)> ended, bool tell);
    void noteSaveFailure(const PreparedWrite& prepared, FileWriteStatus status, SaveJob::Outcome outcome,
                         const std::string& reason);
    /// The look a save makes at `target` on a worker: a copy of all it needs.
    std::function<SaveJob::DiskLook()> lookAt(const QString& target) const;
    /// How the file a look found at `target` stands against what the document last read or
    /// wrote (or the file the user agreed to write over); a file other than the document's own
    /// is not asked about.
    SaveJob::DiskChange diskChange(const QString& target, const SaveJob::DiskLook& look,
                                   const std::optional<FileStamp>& accepted) const;
    /// Why the document must not be saved over the file a look found at `target`: another
    /// open document of this program holds that file (by whatever name it was reached).
    QString refusalFor(const QString& target, const SaveJob::DiskLook& look) const;
    /// What the commit to `target` must find there before it replaces it; none for a file the
    /// document never had.
    std::optional<SeenFile> expectedOnDisk(const QString& target, const std::optional<FileStamp>& accepted,
                                           const SaveJob::DiskLook& look) const;

    ApplicationManagerImpl& m_manager;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<QtDocumentObserver> m_observer;
    QString m_path;
    DiskStamp m_diskStamp;
    int m_fileWriteStatus = kFileWriteNone;
    uint64_t m_fileSizeOnDisk = 0;
    std::unique_ptr<DocumentAutosave> m_autosave;
    std::unique_ptr<SaveJob> m_job;
    QString m_lastSaveError;
    int m_lastSaveErrorCode = 0;
    DocumentClose* m_close = nullptr;
    FileSizeWarnings m_sizeWarnings;
    SinkFactory m_sinkFactory;
    /// The windows on the document with their controller numbers; a window deleted without
    /// closing drops out by itself.
    struct WindowEntry {
        QPointer<QWidget> window;
        int number = 0;
    };
    QList<WindowEntry> m_windows;
};

} // namespace Q7_NS
