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

class BackgroundCommit;
class Document;
class DocumentFileSink_IF;

/// One document's save or autosave on its way to the disk, from the request to the file in
/// place. Nothing waits in a loop of its own: a save asked for during a drag waits for the drop,
/// one asked for while pictures of the document convert waits for them, one whose file another
/// program changed waits for the user's answer, each as a state the window's own event loop
/// moves on from. Then the document is written into a temporary on the window's thread, the
/// file is flushed and renamed on a worker thread, and the job ends on the window's thread once
/// the worker says so. What must follow the save (a close, a quit, another save) waits as a
/// continuation of the job and runs once, at its end, from the program's own loop.
class SaveJob final : public QObject, private ImageConversionListener_IF {
    Q_OBJECT
public:
    enum class Kind { Save, Autosave };
    /// Asking: the question about the file on disk is open. Writing: the document is written at
    /// the next turn of the loop, once the window has shown that it saves.
    enum class State { Idle, WaitingForDrop, WaitingForPictures, Asking, Writing, Committing };
    /// Runs once at the job's end; `written` is whether the file holds the document as it was
    /// written.
    using Done = std::function<void(bool written)>;

    /// How a save's file on disk stands against what the document last read or wrote.
    enum class DiskChange { None, Changed, Gone };
    /// The user's answer about the file on disk: the path to write to (the same one to write
    /// over what is there, another one chosen to keep both), or nothing when the save is not to
    /// be written.
    using Answer = std::function<void(std::optional<QString> target)>;
    /// Puts the question about the file at `target` and returns at once; `answer` is called
    /// once, later (a call for a question the job no longer waits for is ignored).
    using Ask = std::function<void(const QString& target, DiskChange change, Answer answer)>;

    /// A document written into a temporary beside its target, not committed yet: what the job
    /// commits on a worker and hands back to its writer once the commit has ended.
    struct Written {
        virtual ~Written() = default;
        /// Null when the write failed: nothing is committed then.
        std::shared_ptr<DocumentFileSink_IF> sink;
        /// The document's change count as written.
        uint64_t changes = 0;
    };
    /// How a commit ended. Abandoned: not committed, and nothing to tell (the user is asked
    /// again, or the program ends).
    enum class Outcome { Committed, Failed, ChangedOnDisk, Abandoned };

    /// What the job writes, in the hands of the document's owner, each on the window's thread.
    struct Writer {
        /// How the file at `target` stands against what the document last read or wrote, or
        /// against `accepted`, the file the user agreed to write over.
        std::function<DiskChange(const QString& target, const std::optional<FileStamp>& accepted)> diskChange;
        /// What is at `target` now, as the user is asked about it.
        std::function<FileStamp(const QString& target)> stampOf;
        /// Writes the document into a temporary for the target (the autosave's own for an
        /// autosave); the commit replaces only the file the document last read or wrote, or
        /// `accepted`. Never null.
        std::function<std::unique_ptr<Written>(Kind kind, const QString& target,
                                               const std::optional<FileStamp>& accepted)>
            write;
        /// Takes the outcome of the write's commit: true when the file holds the document as
        /// written.
        std::function<bool(Kind kind, Written& written, Outcome outcome)> complete;
    };

    /// How a request was taken. Beside: an autosave written beside a save whose commit has not
    /// ended for a while, into the autosave folder.
    enum class Taken { Started, Merged, Queued, Beside, Refused };
    /// How long a save's commit may go on before the autosave goes beside it.
    static constexpr std::chrono::milliseconds kStuckCommit{3000};

    SaveJob(Document& document, Writer writer, QObject* parent = nullptr);
    ~SaveJob() override;
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;

    /// Asks for a save (or an autosave) to `target`. A save asked for while another of the same
    /// file waits is the same save; one asked for while the file is committed follows it when
    /// the document changed since it was written, and is that save otherwise. An autosave is
    /// refused while the job is busy (its next turn catches up), unless a save's commit has
    /// gone on for kStuckCommit: it is then written beside it. `done` runs once, at the end of
    /// the save it became part of, unless `guard` has gone by then. `ask` puts the question
    /// when the save's file changed on disk; without it such a save fails.
    Taken request(Kind kind, const QString& target, QObject* guard, Done done, Ask ask = {});
    /// Runs `done` once the save under way (and the one queued after it) has ended, at once
    /// when none is; dropped when `guard` has gone by then.
    void whenDone(QObject* guard, Done done);

    bool busy() const { return m_current != nullptr; }
    State state() const { return m_state; }
    /// The kind of the save under way (Save when none).
    Kind kind() const;
    /// Whether a save (not only an autosave) is under way or waits to follow it.
    bool saveAsked() const;
    /// The document's change count when the file being committed was written.
    uint64_t writtenChangeCount() const { return m_writtenChanges; }
    /// Stops the pictures the save waits for: the save goes on without them.
    void cancelPictureWait();

    /// The program ends: nothing more is asked, waited for or written by the job. A commit under
    /// way is waited for at most until `deadline`; one still running then is left to itself.
    /// What waited on the job is dropped, deliberately, and logged. True when no commit was left.
    bool endForProgram(std::chrono::steady_clock::time_point deadline);
    /// The document closes: a save that has not written yet ends unwritten, a commit under way is
    /// waited for, and everything that waited hears the outcome.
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
        Kind kind = Kind::Save;
        QString target;
        Ask ask;
        /// The file on disk the user agreed to write over.
        std::optional<FileStamp> accepted;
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
    /// Puts the question about the file on disk when it changed: true when the job now waits
    /// for the answer.
    bool askAboutDisk(std::optional<DiskChange> found);
    void answered(uint64_t question, const FileStamp& seen, const std::optional<QString>& target);
    /// The state is Writing: the write follows at the next turn of the loop.
    void writeSoon();
    void write();
    void commitEnded();
    void finish(bool written);
    void tell(std::vector<Continuation> continuations, bool written);
    bool commitStuck() const;
    Taken writeBeside(QObject* guard, Done done);
    void besideEnded();
    /// Takes the outcome of the autosave beside the save, which has ended.
    void takeBeside();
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
    std::unique_ptr<Commit> m_commit;
    /// The autosave beside a save whose commit is stuck, with what waits for it.
    std::unique_ptr<Commit> m_beside;
    std::vector<Continuation> m_besideContinuations;
    /// Tells the question the job waits for from an earlier one, and a write posted for the
    /// next turn from one that is no longer due.
    uint64_t m_question = 0;
    uint64_t m_writeTurn = 0;
};

} // namespace Q7_NS
