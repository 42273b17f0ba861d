#pragma once

#include "application/q7_document_opening.h"
#include "application/q7_document_saving.h"
#include "ui/documents/SaveFileSink.h"
#include "ui/documents/SaveJob.h"
#include "application/q7_new_document.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <sys/types.h>

class QLockFile;
class QWidget;

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Q7_NS {

class ApplicationManagerImpl;
class Document;
class QtDocumentObserver;

/// What a file on disk was when this program last read or wrote it, to tell whether another
/// program has written it since.
struct DiskStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    static DiskStamp of(const QString& path);
    bool operator==(const DiskStamp&) const = default;
};

/// One open document of the program: the one owner of its engine Document, which it saves
/// atomically, autosaves into the autosave folder when it changed, and takes out of the
/// application manager's open documents when it goes. Its windows (one to four) share it and
/// are numbered here.
class DocumentProxy : public QObject {
    Q_OBJECT
public:
    using SinkFactory = std::function<std::unique_ptr<DocumentFileSink_IF>()>;

    /// A new document from the settings; null with `error` set when the settings are refused.
    static std::unique_ptr<DocumentProxy> createNew(const NewDocumentSettings& settings,
                                                    ApplicationManagerImpl& manager, QString& error);
    /// A file opened with the user's answers to its warnings; null with the refusal in `refused`.
    static std::unique_ptr<DocumentProxy> open(const QString& path, ApplicationManagerImpl& manager,
                                               DocumentOpening& refused);
    /// An autosave recovered at start-up: the document keeps the autosave as its own until it
    /// is saved, and takes back the file it was autosaved from (empty for an untitled one).
    /// The autosave is taken over only when no running program owns it (refused with 3072
    /// otherwise, and left alone); one that cannot be read is moved aside into the folder's
    /// "unreadable" folder, so that it is kept but not offered again.
    static std::unique_ptr<DocumentProxy> recover(const QString& autosavePath, const QString& originalPath,
                                                  ApplicationManagerImpl& manager, DocumentOpening& refused);
    ~DocumentProxy() override;

    Document* getQ7Document() const { return m_document.get(); }
    QString fileName() const { return m_path; }
    /// The document's name for titles: the file's name, or "Untitled-N".
    QString displayName() const;
    bool isDocumentEdited() const;
    int fileWriteStatus() const { return m_fileWriteStatus; }
    uint64_t fileSizeOnDisk() const { return m_fileSizeOnDisk; }

    /// Saves to the path (the document's own when empty) atomically, here and now: the file is
    /// committed on the calling thread (the driver, the headless program). On success the
    /// document is clean, takes the path and drops its autosave; on failure the old file is
    /// unchanged, and `error` holds the code's message. The write status is reset first. While
    /// the document's save job is busy it is refused with a message and writes nothing.
    bool save(const QString& path, QString* error = nullptr, int* errorCode = nullptr);
    /// Whether another program wrote, replaced or grew the document's file since this one last
    /// read or wrote it (a file that is gone is told by fileGoneFromDisk instead).
    bool fileChangedOnDisk() const;
    /// Whether the document's file, there when this program last read or wrote it, is no
    /// longer at its path: moved, renamed or deleted by another program.
    bool fileGoneFromDisk() const;
    /// Where the document's file went when it was moved or renamed within its folder (the
    /// same file, found by its inode); empty when it is still in place or cannot be found.
    QString fileMovedTo() const;
    /// The document's file read again as it is on disk now, with the user's answers to its
    /// warnings; null with the refusal in `refused`. This object is left as it was.
    std::unique_ptr<DocumentProxy> reopen(DocumentOpening& refused) const;
    /// The document's saves on their way to the disk: the window's Save, Save As and the
    /// close's Save ask it, and what must follow a save waits on it.
    SaveJob& saveJob() { return *m_job; }
    /// Starts a save of the document to the path (its own file when empty) as a job: it waits
    /// for a drag's drop and the pictures' conversions, asks `check` right before writing, and
    /// commits on a worker thread; `done` runs once at its end (see SaveJob::request).
    SaveJob::Taken startSave(const QString& path, QObject* guard, SaveJob::Done done, SaveJob::Check check = {});
    /// The message and code of the last save that failed, for the window to tell.
    QString lastSaveError() const { return m_lastSaveError; }
    int lastSaveErrorCode() const { return m_lastSaveErrorCode; }

    /// Writes the document into the autosave folder when it changed since the last autosave
    /// (or was never autosaved while edited), here and now; true when it wrote. `writtenSize` is
    /// the size of the autosave file written. During a drag, while a picture of the document is
    /// being converted or while its save job is busy it writes nothing: the next turn catches up.
    bool autosave(uint64_t* writtenSize = nullptr);
    /// The autosave timer's turn: the same autosave as a job of the document, committed on a
    /// worker thread; true when one began.
    bool startAutosave();
    /// The program is ending (a signal, the end of the desktop session): the document as it
    /// stands is written into its autosave at once, on this thread, waiting for no drag and no
    /// picture (a conversion still running is given up and the picture written as its source
    /// bytes); a commit under way ends first. Nothing is told to the user. True when written or
    /// when nothing was to be written; false during a long paste, whose half is no state to
    /// recover (the autosave before it stays).
    bool autosaveNow();
    /// The program ends: the document as it stands goes into its autosave now, on this thread,
    /// waiting for no drag and no picture (a running conversion is given up). A commit under way
    /// is waited for at most until `deadline`; one still running then is left to itself (its
    /// worker never joined or touched again, safely: the program ends next) and the autosave is
    /// written beside it. Nothing is asked or told; continuations waiting on the job are dropped
    /// deliberately (the program ends), not silently lost.
    enum class EndAutosave { Written, NothingToWrite, Held /* long paste */, Failed };
    EndAutosave autosaveForProgramEnd(std::chrono::steady_clock::time_point deadline);
    /// The "Save Changes" question open about this document, if any: a second close raises it
    /// rather than asking again.
    QObject* openReview() const { return m_openReview; }
    void setOpenReview(QObject* review) { m_openReview = review; }
    /// While held (an edit of many steps under way, such as a long paste), autosave writes
    /// nothing: half an edit is no state to recover; the next autosave after it catches up.
    void setAutosaveHeld(bool held) { m_autosaveHeld = held; }
    bool autosaveHeld() const { return m_autosaveHeld; }
    QString autosavePath() const { return m_autosavePath; }
    /// Autosaves every `seconds` (0 stops).
    void setAutosaveInterval(double seconds);
    /// The document is closed without loss to fear: its autosave goes.
    void closeCleanly();

    /// A document shows in at most this many windows at once.
    static constexpr int kMaxWindowControllers = 4;
    /// Takes a window on this document into its list; returns its controller number, the
    /// lowest not taken by another of its windows (1 for the first).
    int addWindowController(QWidget* window);
    /// The window has closed: it no longer counts among the document's windows.
    void removeWindowController(QWidget* window);
    /// The windows showing this document, in the order they were added.
    QList<QWidget*> windowControllers() const;
    /// Whether an autosave failure was told since the document was last saved: each of its
    /// windows hears of the failure, the user only once.
    bool autosaveFailureTold() const { return m_autosaveFailureTold; }
    void setAutosaveFailureTold(bool told) { m_autosaveFailureTold = told; }

    /// Tests write through a sink of their own (a fault-injecting one).
    void setSinkFactory(SinkFactory factory) { m_sinkFactory = std::move(factory); }

    /// The folder autosaves go into: "pagewick/autosave" in the user's data folder.
    static QString autosaveFolder();
    /// The autosave file name for a document of that name: the name cut to fit (whole
    /// characters), a unique part and ".xml", short enough that the autosave's companion files
    /// stay within the 255 bytes a file name may have.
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

public slots:
    /// A change failed half-way or could not start: the user hears what happened to the
    /// document and its history, once the event that caused it is handled.
    void receiveCommandFailed();

private:
    DocumentProxy(std::unique_ptr<Document> document, ApplicationManagerImpl& manager, QString path);
    struct PreparedWrite;
    /// The document written into a sink not committed yet: the save job's first half, on the
    /// window's thread. False when it failed (told by completeWrite).
    bool prepareWrite(SaveJob::Kind kind, const QString& target);
    /// The save job's last half, once the sink's commit ended: the document is marked saved
    /// only when it did not change since it was written. True when the file is in place.
    bool completeWrite(SaveJob::Kind kind, bool committed);
    bool completeSave(PreparedWrite& prepared);
    /// The autosave's own file and lock, made at its first write; false when told failed.
    bool makeAutosaveFile();
    /// Whether the document has changes its autosave lacks.
    bool autosaveDue() const;
    /// Whether an autosave may be written now: due, not held, and nothing under way that it
    /// would have to wait for (a drag, a picture's conversion, a save).
    bool autosaveMayStart() const;
    /// The autosave written on this thread, committed in place.
    bool autosaveInPlace(uint64_t* writtenSize);
    void removeAutosave();

    ApplicationManagerImpl& m_manager;
    std::unique_ptr<Document> m_document;
    std::unique_ptr<QtDocumentObserver> m_observer;
    QString m_path;
    QString m_autosavePath;
    /// Held while this program owns m_autosavePath, so that no other takes it for an orphan.
    std::unique_ptr<QLockFile> m_autosaveLock;
    DiskStamp m_diskStamp;
    int m_fileWriteStatus = kFileWriteNone;
    uint64_t m_fileSizeOnDisk = 0;
    /// The document's change count (Document::changeCount) its autosave holds.
    uint64_t m_autosavedChangeCount = 0;
    std::unique_ptr<PreparedWrite> m_prepared;
    std::unique_ptr<SaveJob> m_job;
    QString m_lastSaveError;
    uint64_t m_lastAutosaveSize = 0;
    int m_lastSaveErrorCode = 0;
    QPointer<QObject> m_openReview;
    FileSizeWarnings m_sizeWarnings;
    SinkFactory m_sinkFactory;
    QTimer m_autosaveTimer;
    /// The windows on the document with their controller numbers; a window deleted without
    /// closing drops out by itself.
    struct WindowEntry {
        QPointer<QWidget> window;
        int number = 0;
    };
    QList<WindowEntry> m_windows;
    bool m_autosaveFailureTold = false;
    bool m_autosaveHeld = false;
};

} // namespace Q7_NS
