#pragma once

#include "integration/images/q7_image_conversion.h"

#include "core_engine/foundation/q7_atomic_file.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Q7_NS {

class DiskTask;
class Document;
class DocumentFileSink_IF;

/// One document's save on its way to the disk, from the request to the file in place. Nothing
/// waits in a loop of its own, and the window's thread never waits on the disk: a save asked for
/// during a drag waits for the drop, one asked for while pictures of the document convert waits
/// for them, then a worker looks at the file on disk, and one whose file another program
/// changed waits for the user's answer, each as a state the window's own event loop moves on
/// from. Then the document is written into memory on the window's thread, and a worker makes
/// the temporary, writes, flushes and renames it; the job ends on the window's thread once the
/// worker says so. What must follow the save (a close, a quit, another save) waits as a
/// continuation of the job and runs once, at its end, from the program's own loop. A save to
/// another file asked for while the disk has not answered the one under way for kStuckCommit
/// does not wait behind it: that one is given up to the program and the new one goes ahead.
class SaveJob final : public QObject, private ImageConversionListener_IF {
    Q_OBJECT
public:
    /// Looking: a worker looks at the file on disk. Asking: the question about the file on disk
    /// is open. Writing: the document is written at the next turn of the loop, once the window
    /// has shown that it saves. Committing: a worker puts the file in place.
    enum class State { Idle, WaitingForDrop, WaitingForPictures, Looking, Asking, Writing, Committing };
    /// Runs once at the job's end; `written` is whether the file holds the document as it was
    /// written.
    using Done = std::function<void(bool written)>;

    /// How a save's file on disk stands against what the document last read or wrote.
    enum class DiskChange { None, Changed, Gone };
    /// What a look at a save's file on disk found, on a worker.
    struct DiskLook {
        /// The file at the target now, links followed.
        FileStamp found;
        /// How many of this program's commits had begun when it was found (SeenFile).
        std::uint64_t commitsBegun = 0;
        /// The target with every link on its way followed, where it exists.
        QString canonicalPath;
        /// For the document's own file: whether the file found still holds what the document
        /// last read or wrote, its attributes alone changed or this program's own earlier save
        /// landed over it (SeenFile::stillHeldBy).
        bool holdsKnownFile = false;
        /// Where the document's own file went when it is gone: moved or renamed within its
        /// folder (the same file, found by its inode); empty when it is not known.
        QString movedTo;
    };
    /// The user's answer about the file on disk: the path to write to (the same one to write
    /// over what is there, another one chosen to keep both), or nothing when the save is not to
    /// be written.
    using Answer = std::function<void(std::optional<QString> target)>;
    /// Puts the question about the file at `target` and returns at once; `movedTo` names where
    /// a file that is gone went, when that is known; `answer` is called once, later (a call for
    /// a question the job no longer waits for is ignored).
    using Ask = std::function<void(const QString& target, DiskChange change, const QString& movedTo, Answer answer)>;

    /// A document written into memory for its target, not committed yet: what the job commits on
    /// a worker and hands back to its writer once the commit has ended.
    struct Written {
        virtual ~Written() = default;
        /// Null when the write failed: nothing is committed then.
        std::shared_ptr<DocumentFileSink_IF> sink;
        /// The document's change count as written.
        uint64_t changes = 0;
    };
    /// How a commit ended. Abandoned: not committed, and nothing to tell (the user is asked
    /// again, the save was given up for another, or the program ends).
    enum class Outcome { Committed, Failed, ChangedOnDisk, Abandoned };

    /// What the job writes, in the hands of the document's owner.
    struct Writer {
        /// The look at `target`, made on the window's thread and run on a worker: it holds
        /// copies of all it needs and touches nothing else.
        std::function<std::function<DiskLook()>(const QString& target)> look;
        /// How the file found at `target` stands against what the document last read or wrote,
        /// or against `accepted`, the file the user agreed to write over. Touches no disk.
        std::function<DiskChange(const QString& target, const DiskLook& look, const std::optional<FileStamp>& accepted)>
            diskChange;
        /// Why the document must not be written to `target` (another open document holds that
        /// file), as the user is to be told; empty when nothing stands in the way.
        std::function<QString(const QString& target, const DiskLook& look)> refusal;
        /// Writes the document into memory for the target; the commit replaces only the file the
        /// document last read or wrote, or `accepted`, or (for another file) the one `look`
        /// found. Touches no disk. Never null.
        std::function<std::unique_ptr<Written>(const QString& target, const std::optional<FileStamp>& accepted,
                                               const DiskLook& look)>
            write;
        /// Takes the outcome of the write's commit: true when the file holds the document as
        /// written.
        std::function<bool(Written& written, Outcome outcome)> complete;
        /// The save cannot go on (refused, or no worker could be started): the user is to be
        /// told `message`.
        std::function<void(const QString& message)> fail;
    };

    /// How a request was taken.
    enum class Taken { Started, Merged, Queued, Refused };
    /// How long the disk may leave a save's look or commit unanswered before the save counts as
    /// stuck: the autosave then goes beside it, a close stops waiting for it, and a save to
    /// another file goes ahead of it.
    static constexpr std::chrono::milliseconds kStuckCommit{3000};

    SaveJob(Document& document, Writer writer, QObject* parent = nullptr);
    /// A look or a commit still running is handed to the program.
    ~SaveJob() override;
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;

    /// Asks for a save to `target`. A save asked for while another of the same file waits is
    /// the same save; one asked for while the file is committed follows it when the document
    /// changed since it was written, and is that save otherwise. A save to another file follows
    /// the one under way, or goes ahead of it once that one is stuck; it takes the place of a
    /// save that waits behind the one under way, and what waited for that one waits for it.
    /// Only a save of the file under way asked for while one to another file waits is refused.
    /// `done` runs once, at the end of the save it became part of, unless `guard` has gone by
    /// then. `ask` puts the question when the save's file changed on disk; without it such a
    /// save fails.
    Taken request(const QString& target, QObject* guard, Done done, Ask ask = {});
    /// Runs `done` once the save under way (and the one queued after it) has ended, at once
    /// when none is; dropped when `guard` has gone by then.
    void whenDone(QObject* guard, Done done);

    bool busy() const { return m_current != nullptr; }
    State state() const { return m_state; }
    /// Whether a save is under way or waits to follow it.
    bool saveAsked() const { return busy(); }
    /// Whether the disk has left the save's look or commit unanswered for kStuckCommit.
    bool stuck() const;
    /// The document's change count when the file being committed was written.
    uint64_t writtenChangeCount() const { return m_writtenChanges; }
    /// Whether the save under way, or the one asked to follow it, writes the document as it is
    /// now: false with no save under way, or when the document changed after its file was
    /// written and no save follows.
    bool writesEveryChange() const;
    /// Stops the pictures the save waits for: the save goes on without them.
    void cancelPictureWait();

    /// The program ends: nothing more is asked, waited for or written by the job. A commit under
    /// way is waited for at most until `deadline`; one still running then is left to itself.
    /// What waited on the job is dropped, deliberately, and logged. True when no commit was left.
    bool endForProgram(std::chrono::steady_clock::time_point deadline);
    /// The document closes: nothing is waited for. A save that has not ended is given up (a
    /// look or commit still running is handed to the program, which ends it or leaves it at its
    /// own end), and everything that waited hears that it was not written; a commit that had
    /// already ended is taken first.
    void endForClose();

    /// Whether a mouse button is held in the program: a drag under way may have moved graphics
    /// whose step is recorded only when it is let go.
    static bool pointerHeld();
    /// The conversions still running of pictures the document shows (body or master pages).
    static std::vector<std::shared_ptr<ImageConversion>> picturesConverting(Document& document);
    /// What the window says while a save waits for that many pictures.
    static QString pictureWaitLabel(std::size_t pictures);
    /// Tests stand in for the mouse buttons with this (null: the real ones).
    static void setPointerProbe(std::function<bool()> probe);

signals:
    /// The job moved to another state, or a save was asked to follow; the window shows what
    /// the save waits for.
    void stateChanged();

private:
    struct Continuation {
        QPointer<QObject> guard;
        bool guarded = false;
        Done done;
    };
    struct Run {
        QString target;
        Ask ask;
        /// The file on disk the user agreed to write over.
        std::optional<FileStamp> accepted;
        /// What the last look at the target found.
        DiskLook look;
        /// What the commit found: the file changed, whatever the next look makes of it.
        std::optional<DiskChange> hint;
        std::vector<Continuation> continuations;
    };
    /// A write being committed, and its worker.
    struct Commit;

    void setState(State state);
    /// Moves the job on as far as it can go now.
    void advance();
    /// Whether nothing holds the write back (a drag, pictures); otherwise the job waits for it.
    bool readyToWrite();
    /// Stops looking at the mouse buttons and the conversions: the job writes or has ended.
    void stopWatching();
    /// Starts the look at the run's target on a worker.
    void lookAtDisk();
    void lookEnded(uint64_t turn, const std::shared_ptr<DiskLook>& found);
    /// Puts the question about the file on disk when it changed: true when the job now waits
    /// for the answer.
    bool askAboutDisk(std::optional<DiskChange> found);
    void answered(uint64_t question, const FileStamp& seen, const std::optional<QString>& target);
    /// The state is Writing: the write follows at the next turn of the loop.
    void writeSoon();
    void write();
    void commitEnded();
    void finish(bool written);
    /// Ends the save under way unwritten, telling `message` through the writer.
    void fail(const QString& message);
    void tell(std::vector<Continuation> continuations, bool written);
    /// The look or the commit under way on a worker; null when none.
    const DiskTask* diskWork() const;
    /// The save under way is stuck and a save to another file waits: that one goes ahead.
    void overtakeStuck();
    static void add(Run& run, QObject* guard, Done done);
    void conversionStarted(const std::shared_ptr<ImageConversion>& conversion) override;
    void conversionEnded(const std::shared_ptr<ImageConversion>& conversion) override;

    Document& m_document;
    Writer m_writer;
    State m_state = State::Idle;
    std::unique_ptr<Run> m_current;
    std::unique_ptr<Run> m_next;
    uint64_t m_writtenChanges = 0;
    bool m_listening = false;
    /// Looks at the mouse buttons while the save waits for the drop.
    QTimer m_dropWatch;
    /// Looks again once the save under way would count as stuck, for a save that waits behind it.
    QTimer m_stuckWatch;
    /// The look at the disk under way, and when it began.
    std::unique_ptr<DiskTask> m_look;
    std::unique_ptr<Commit> m_commit;
    /// Tells the question the job waits for from an earlier one, and a write posted for the
    /// next turn (or a look's end) from one that is no longer due.
    uint64_t m_question = 0;
    uint64_t m_writeTurn = 0;
};

} // namespace Q7_NS
