#pragma once

#include "integration/images/q7_image_conversion.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace Q7_NS {

class Document;
class DocumentFileSink_IF;

/// One document's save or autosave on its way to the disk, from the request to the file in
/// place. Nothing waits in a loop of its own: a save asked for during a drag waits for the drop,
/// one asked for while pictures of the document convert waits for them, each as a state the
/// window's own event loop moves on from. Then the document is written into the sink on the
/// window's thread, the file is flushed and renamed on a worker thread, and the job ends on the
/// window's thread once the worker says so. What must follow the save (a close, a quit, another
/// save) waits as a continuation of the job and runs once, at its end.
class SaveJob final : public QObject, private ImageConversionListener_IF {
    Q_OBJECT
public:
    enum class Kind { Save, Autosave };
    enum class State { Idle, WaitingForDrop, WaitingForPictures, Committing };
    /// Runs once at the job's end; `written` is whether the file holds the document as it was
    /// written.
    using Done = std::function<void(bool written)>;
    /// Asked right before the document is written, after any wait: the path to write to, or
    /// nothing when the save is not to be written (the user's answer to a question about the
    /// file on disk, say).
    using Check = std::function<std::optional<QString>(const QString& target)>;

    /// What the job writes, in the hands of the document's owner: `prepare` writes the document
    /// into a sink that is not committed yet (on the window's thread), `complete` takes the
    /// outcome of its commit (on the window's thread again).
    struct Writer {
        std::function<bool(Kind kind, const QString& target)> prepare;
        std::function<bool(Kind kind, bool committed)> complete;
        /// The sink `prepare` left to commit; null when it failed.
        std::function<DocumentFileSink_IF*()> sink;
    };

    /// How a request was taken.
    enum class Taken { Started, Merged, Queued, Refused };

    SaveJob(Document& document, Writer writer, QObject* parent = nullptr);
    ~SaveJob() override;
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;

    /// Asks for a save (or an autosave) to `target`. A save asked for while another of the same
    /// file waits is the same save; one asked for while the file is committed follows it when
    /// the document changed since it was written, and is that save otherwise. An autosave is
    /// refused while the job is busy (its next turn catches up). `done` runs once, at the end of
    /// the save it became part of, unless `guard` has gone by then.
    Taken request(Kind kind, const QString& target, QObject* guard, Done done, Check check = {});
    /// Runs `done` once the save under way (and the one queued after it) has ended, at once
    /// when none is; dropped when `guard` has gone by then.
    void whenDone(QObject* guard, Done done);

    bool busy() const { return m_current != nullptr; }
    State state() const { return m_state; }
    /// The kind of the save under way (Save when none).
    Kind kind() const;
    /// The document's change count when the file being committed was written.
    uint64_t writtenChangeCount() const { return m_writtenChanges; }
    /// Stops the pictures the save waits for: the save goes on without them.
    void cancelPictureWait();
    /// Lets a commit under way end on this thread and drops what waits: the program is ending.
    void finishInPlace();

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
    /// The job moved to another state; the window shows what the save waits for.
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
        Check check;
        std::vector<Continuation> continuations;
    };

    void setState(State state);
    /// Moves the job on as far as it can go now.
    void advance();
    /// Stops looking at the mouse buttons and the conversions: the job writes or has ended.
    void stopWatching();
    void write();
    void commitEnded(uint64_t generation, bool committed);
    void finish(bool written);
    void startNext();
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
    /// Set while the question before the write is asked.
    bool m_writing = false;
    /// Looks at the mouse buttons while the save waits for the drop.
    QTimer m_dropWatch;
    std::thread m_worker;
    /// Tells a commit's end from that of an earlier one taken in place.
    uint64_t m_generation = 0;
    std::atomic<bool> m_committed = false;
};

} // namespace Q7_NS
