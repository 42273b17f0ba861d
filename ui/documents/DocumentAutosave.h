#pragma once

#include "ui/documents/DiskTask.h"

#include "application/q7_autosave_origin.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLockFile;

namespace Q7_NS {

class Document;
class DocumentFileSink_IF;

/// The autosave of one document: its file in the autosave folder, with the lock that says this
/// program owns it and the companion that names the file the document came from and what that
/// file was when the document last read or wrote it; which of the
/// document's changes it holds; and the timer whose turns ask for it. The document writes its
/// bytes into memory; everything the autosave does on the disk (the folder made, the lock
/// taken, the companion, the commit, the removal) is a task of its own on a worker, each after
/// the one before, so that a folder that stops answering never stops the window and never holds
/// up the document's saves: only the autosave's own next turn waits (it is skipped).
class DocumentAutosave final : public QObject {
    Q_OBJECT
public:
    /// How long an autosave's commit may go on before it counts as stuck (a home folder on a
    /// disk that hangs).
    static constexpr std::chrono::milliseconds kStuckCommit{3000};
    /// Runs on the window's thread once the autosave's commit has ended: whether it is in place,
    /// and why not in the system's words.
    using Ended = std::function<void(bool written, const std::string& reason)>;

    explicit DocumentAutosave(Document& document, QObject* parent = nullptr);
    /// What still runs on the disk (a commit, a removal, the lock let go) is handed to the
    /// program, which waits for it at its end.
    ~DocumentAutosave() override;

    /// The autosave's file; empty before its first write and once removed.
    QString path() const { return m_path; }
    /// Takes over a recovered autosave whose lock was taken, with the origin its companion
    /// holds: the document's own until it is saved or closed. What killed writes of it left
    /// goes now.
    void adopt(const QString& path, std::unique_ptr<QLockFile> lock, const AutosaveOrigin& origin);
    /// Commits the autosave, whose bytes `sink` holds, to its file at `path` (the one it has,
    /// or a new one in the autosave folder before its first write): on a worker, after what the
    /// autosave did before, the folder is made and the lock taken the first time, the companion
    /// holding `origin` (where the document came from, and what that file was) is written
    /// until it is in place and whenever the origin changed, then the sink is committed.
    /// `ended` hears of it on this thread. False, `ended` never called, with `reason` set, when
    /// no worker could be started.
    bool commit(std::shared_ptr<DocumentFileSink_IF> sink, const QString& path, const AutosaveOrigin& origin,
                Ended ended, std::string& reason);
    /// Whether a commit of the autosave is under way, and whether it has gone on for
    /// kStuckCommit.
    bool committing() const;
    bool commitStuck() const;
    /// The program ends: waits for the autosave's work under way at most until `deadline`;
    /// true when none is left running. The ends of those that ended are posted to this object,
    /// for the caller to take (QCoreApplication::sendPostedEvents).
    bool waitUntil(DiskTask::Clock::time_point deadline);
    /// Whether the document has changes its autosave lacks.
    bool due() const;
    /// An autosave of the document as it was at `changes`, `size` bytes, is in place.
    void noteWritten(uint64_t changes, uint64_t size);
    uint64_t lastSize() const { return m_lastSize; }
    /// Removes the autosave, its companion and what killed writes of either left, on a worker
    /// once the autosave's commit under way has ended (it would put back what is removed); the
    /// lock goes last. From here on the autosave has no file. The user gave its changes up (the
    /// document closed without a save): until the removal is done a note of it is kept in the
    /// user's runtime folder, so that a program that ends first never offers it again.
    void remove();
    /// The same once the document was saved to `savedTo`, put in place as `saved`, which the
    /// note names: the next start removes the autosave once it finds that file still holding
    /// the save or later work.
    void removeAfterSave(const QString& savedTo, const FileStamp& saved);

    /// While held (an edit of many steps under way, such as a long paste), nothing is written:
    /// half an edit is no state to recover; the next autosave after it catches up.
    void setHeld(bool held) { m_held = held; }
    bool held() const { return m_held; }
    /// Asks for an autosave every `seconds` (0 stops).
    void setInterval(double seconds);
    void stop() { m_timer.stop(); }
    /// Whether a failure was told since the document was last saved: each of its windows hears
    /// of a failure, the user only once.
    bool failureTold() const { return m_failureTold; }
    void setFailureTold(bool told) { m_failureTold = told; }

    /// The lock beside an autosave that says which program owns it.
    static std::unique_ptr<QLockFile> lockFor(const QString& autosavePath);
    /// Removes an autosave the user declined, with its companion and what killed writes of
    /// either left.
    static void discard(const QString& autosavePath);
    /// The companion of the autosave at that path.
    static QString companionOf(const QString& autosavePath);
    /// The notes of removals asked for and never done (the program ended first), for the start
    /// to honour; a note whose autosave is gone is dropped on the way.
    static std::vector<AutosaveRemovalNote> leftRemovals();
    /// Drops the note of the autosave's removal, once the start has dealt with the autosave.
    static void forgetRemoval(const QString& autosavePath);
    /// Where the notes of removals under way are kept: a folder of the user's runtime folder,
    /// which lives in memory and so answers when the home folder does not.
    static QString removalNotesFolder();

signals:
    /// The timer's turn.
    void turn();
    /// A commit of the autosave began.
    void commitStarted();

private:
    /// What the autosave's tasks keep on the disk's side: touched by them alone, one after the
    /// other.
    struct Files;
    /// Starts `work` after the autosave's last task; null, with `reason` set, when it cannot.
    DiskTask* startTask(DiskTask::Work work, DiskTask::Ended ended, std::string& reason);
    /// Runs `work` after the autosave's last task, on a worker (here when no loop would hear
    /// one); false when no worker could be started.
    bool runOnDisk(const DiskTask::Work& work);
    /// Drops the tasks that have ended.
    void prune();
    /// Removes the autosave's files, noting the removal (see remove) with the file the document
    /// was saved to, if any, and that file as the save left it.
    void removeNoting(const QString& savedTo, const FileStamp& saved);

    Document& m_document;
    QString m_path;
    std::shared_ptr<Files> m_files;
    /// Whether the disk's side may hold a file or a lock of the autosave's: one was adopted, or
    /// a commit began since the last removal.
    bool m_hasFiles = false;
    /// The tasks not known to have ended, oldest first; the last is what the next one follows.
    std::vector<std::unique_ptr<DiskTask>> m_tasks;
    /// The commit under way, among m_tasks; null when none.
    DiskTask* m_commit = nullptr;
    DiskTask::Clock::time_point m_commitStarted;
    /// The document's change count (Document::changeCount) the autosave holds.
    uint64_t m_changes = 0;
    uint64_t m_lastSize = 0;
    QTimer m_timer;
    bool m_held = false;
    bool m_failureTold = false;
};

} // namespace Q7_NS
