#include "ui/documents/DocumentAutosave.h"

#include "ui/documents/SaveFileSink.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_atomic_file.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/foundation/q7_regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace Q7_NS {

namespace {

QString originOf(const QString& autosavePath) { return DocumentAutosave::companionOf(autosavePath); }

/// Removes the file and what killed writes of it left, by the writer's one rule.
void removeWithLeftovers(const QString& path)
{
    QFile::remove(path);
    AtomicFileWriter::removeLeftovers(QFile::encodeName(path).toStdString());
}

/// The system's words for an error number, safe on any thread.
QString systemWords(int errorNumber)
{
    return QString::fromStdString(std::error_code(errorNumber, std::generic_category()).message());
}

/// Writes a few bytes as a whole file through the saves' own writer; the writer's reason when
/// it cannot.
std::string writeSmallFile(const QString& path, const std::string& bytes)
{
    SaveFileSink file;
    if (file.open(QFile::encodeName(path).toStdString()) && file.write(bytes.data(), bytes.size()) && file.commit())
        return std::string();
    file.cancel();
    return file.errorString().empty() ? std::string("cannot be written") : file.errorString();
}

/// A note's file, named after the autosave's (whose unique part keeps notes of different
/// autosave folders apart).
QString noteFileOf(const QString& autosavePath)
{
    return DocumentAutosave::removalNotesFolder() + QLatin1Char('/') + QFileInfo(autosavePath).fileName();
}

/// The note of one removal, written by a task of its own beside the removal (which may wait
/// behind a commit the disk does not answer) and dropped by the removal once it is done; a
/// removal done first leaves no note to write.
struct RemovalNote {
    std::mutex mutex;
    bool removed = false;
    /// The note in place; empty while none is.
    QString written;

    bool write(const AutosaveRemovalNote& note)
    {
        const std::lock_guard lock(mutex);
        if (removed)
            return true;
        const QString autosavePath = QFile::decodeName(note.autosavePath.c_str());
        const QString file = noteFileOf(autosavePath);
        if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
            q7Log("RemovalNote::write() NO FOLDER FOR %s, line %d", QFile::encodeName(file).constData(), __LINE__);
            return false;
        }
        if (const std::string failure = writeSmallFile(file, note.toBytes()); !failure.empty()) {
            q7Log("RemovalNote::write() %s: %s, line %d", QFile::encodeName(file).constData(), failure.c_str(),
                  __LINE__);
            return false;
        }
        written = file;
        return true;
    }

    void settle()
    {
        const std::lock_guard lock(mutex);
        removed = true;
        if (!written.isEmpty())
            QFile::remove(written);
        written.clear();
    }
};

bool isRegularFile(const QString& path)
{
    struct stat found {};
    return ::lstat(QFile::encodeName(path).constData(), &found) == 0 && S_ISREG(found.st_mode);
}

} // namespace

struct DocumentAutosave::Files {
    /// The file the lock is for; empty while the autosave has none.
    QString path;
    std::unique_ptr<QLockFile> lock;
    /// What the companion in place beside it holds; none while none is.
    std::optional<AutosaveOrigin> companion;
    /// Why the last commit failed, in a whole sentence for the user.
    QString failure;

    /// Takes the autosave's place at `wanted` (its folder too) and its lock; true when they are
    /// there, at once when they were.
    bool reserve(const QString& wanted)
    {
        if (path == wanted)
            return true;
        const QString folder = QFileInfo(wanted).absolutePath();
        if (!QDir().mkpath(folder)) {
            failure = DocumentAutosave::tr("The folder %1 cannot be made.").arg(folder);
            return false;
        }
        // The lock goes first, so that no other program starting now takes the autosave for an
        // orphan.
        std::unique_ptr<QLockFile> taken = lockFor(wanted);
        if (!taken->tryLock(0)) {
            failure = DocumentAutosave::tr("%1: the autosave cannot be locked (%2).")
                          .arg(wanted, taken->error() == QLockFile::PermissionError
                                           ? systemWords(EACCES)
                                           : DocumentAutosave::tr("it is in use"));
            return false;
        }
        path = wanted;
        lock = std::move(taken);
        companion.reset();
        return true;
    }

    /// Where the document came from and what its file was, so that a recovered document knows
    /// its file and a later start can tell a file saved after the autosave: a few bytes, through
    /// the saves' own writer, committed before the autosave so that an autosave is never found
    /// without it (a save drops the autosave; the file's stamp may yet be taken again, as after
    /// a change of its attributes alone).
    bool writeCompanion(const AutosaveOrigin& origin)
    {
        if (companion == origin)
            return true;
        if (const std::string reason = writeSmallFile(originOf(path), origin.toBytes()); !reason.empty()) {
            failure = DocumentAutosave::tr("%1: %2").arg(originOf(path), QString::fromStdString(reason));
            return false;
        }
        companion = origin;
        return true;
    }

    void removeAll()
    {
        if (path.isEmpty())
            return;
        discard(path);
        // The lock goes last: until the autosave is gone nobody else may take it.
        lock.reset();
        path.clear();
        companion.reset();
    }
};

DocumentAutosave::DocumentAutosave(Document& document, QObject* parent)
    : QObject(parent), m_document(document), m_files(std::make_shared<Files>())
{
    connect(&m_timer, &QTimer::timeout, this, &DocumentAutosave::turn);
}

DocumentAutosave::~DocumentAutosave()
{
    m_timer.stop();
    // The lock is let go on the disk's side too: an autosave kept for the next start (the
    // program's end keeps them) is then free for it to offer. Without a worker the lock goes
    // with the last task that holds the files, or here when none runs.
    if (m_hasFiles)
        runOnDisk([files = m_files] {
            files->lock.reset();
            return true;
        });
    m_commit = nullptr;
    for (std::unique_ptr<DiskTask>& task : m_tasks)
        DiskTask::handToProgram(std::move(task));
}

std::unique_ptr<QLockFile> DocumentAutosave::lockFor(const QString& autosavePath)
{
    // The lock holds the owner's process id (and name and host), which a later start checks
    // against the running processes.
    auto lock = std::make_unique<QLockFile>(autosavePath + QStringLiteral(".lock"));
    // Only a dead owner frees an autosave: a program may run for weeks without touching it.
    lock->setStaleLockTime(0);
    return lock;
}

void DocumentAutosave::discard(const QString& autosavePath)
{
    removeWithLeftovers(autosavePath);
    removeWithLeftovers(originOf(autosavePath));
}

QString DocumentAutosave::companionOf(const QString& autosavePath) { return autosavePath + QStringLiteral(".origin"); }

QString DocumentAutosave::removalNotesFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/pagewick-autosave-removals");
}

std::vector<AutosaveRemovalNote> DocumentAutosave::leftRemovals()
{
    // A note is a few lines; anything longer is no note of ours.
    constexpr std::uint64_t kLongestNote = 64 * 1024;
    std::vector<AutosaveRemovalNote> notes;
    const QString folder = removalNotesFolder();
    DIR* listing = folder.isEmpty() ? nullptr : ::opendir(QFile::encodeName(folder).constData());
    if (listing == nullptr)
        return notes;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') || !name.ends_with(".xml"))
            continue;
        const QString file = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        if (!isRegularFile(file))
            continue;
        std::string error;
        const auto bytes = readRegularFile(QFile::encodeName(file).toStdString(), kLongestNote, error);
        std::optional<AutosaveRemovalNote> note;
        if (bytes)
            note = AutosaveRemovalNote::fromBytes(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        // A note of another autosave's name, or of one removed since, is of no use to anyone.
        if (!note || QFileInfo(QFile::decodeName(note->autosavePath.c_str())).fileName() !=
                         QFile::decodeName(entry->d_name) ||
            !isRegularFile(QFile::decodeName(note->autosavePath.c_str()))) {
            QFile::remove(file);
            continue;
        }
        notes.push_back(std::move(*note));
    }
    ::closedir(listing);
    return notes;
}

void DocumentAutosave::forgetRemoval(const QString& autosavePath)
{
    const QString folder = removalNotesFolder();
    if (!folder.isEmpty())
        QFile::remove(noteFileOf(autosavePath));
}

void DocumentAutosave::prune()
{
    // The commit stays until its end is heard: dropped before, it would never be.
    std::erase_if(m_tasks, [this](const std::unique_ptr<DiskTask>& task) {
        return task.get() != m_commit && task->hasEnded();
    });
}

bool DocumentAutosave::runOnDisk(const DiskTask::Work& work)
{
    // Without the window's event loop (the driver, a headless run) the calling thread does the
    // disk's work, in turn.
    if (!DiskTask::heardOnThisThread()) {
        waitUntil(DiskTask::Clock::time_point::max());
        work();
        return true;
    }
    std::string reason;
    if (startTask(work, {}, reason) != nullptr)
        return true;
    q7Log("DocumentAutosave: NO WORKER (%s), line %d", reason.c_str(), __LINE__);
    return false;
}

DiskTask* DocumentAutosave::startTask(DiskTask::Work work, DiskTask::Ended ended, std::string& reason)
{
    prune();
    const DiskTask* after = m_tasks.empty() ? nullptr : m_tasks.back().get();
    std::unique_ptr<DiskTask> task = DiskTask::start(std::move(work), *this, std::move(ended), reason, after);
    if (!task)
        return nullptr;
    m_tasks.push_back(std::move(task));
    return m_tasks.back().get();
}

void DocumentAutosave::adopt(const QString& path, std::unique_ptr<QLockFile> lock, const AutosaveOrigin& origin)
{
    m_path = path;
    m_hasFiles = true;
    m_files->path = path;
    m_files->lock = std::move(lock);
    m_files->companion = origin;
    // Half-written autosaves of the program that was killed: a hidden copy of what the user
    // may yet choose to discard. Swept here, as the autosave itself was just read here: a
    // recovery is an opening, which reads its file on the window's thread.
    AtomicFileWriter::removeLeftovers(QFile::encodeName(path).toStdString());
    AtomicFileWriter::removeLeftovers(QFile::encodeName(originOf(path)).toStdString());
}

bool DocumentAutosave::commit(std::shared_ptr<DocumentFileSink_IF> sink, const QString& path,
                              const AutosaveOrigin& origin, Ended ended, std::string& reason)
{
    // The commit's own outcome, read on this thread once its end is heard.
    struct Outcome {
        bool reserved = false;
        bool written = false;
        QString failure;
    };
    auto outcome = std::make_shared<Outcome>();
    auto work = [files = m_files, sink, path, origin, outcome] {
        files->failure.clear();
        if (files->reserve(path) && files->writeCompanion(origin)) {
            outcome->reserved = true;
            if (sink->commit())
                return outcome->written = true;
            files->failure = tr("%1: %2").arg(path, QString::fromStdString(sink->errorString()));
        } else {
            sink->cancel();
        }
        outcome->failure = files->failure;
        return false;
    };
    auto heard = [this, outcome, path, ended = std::move(ended)] {
        m_commit = nullptr;
        prune();
        if (!outcome->reserved && m_path == path)
            // The place was never had (the folder or the lock refused): the next turn takes a
            // new one.
            m_path.clear();
        if (ended)
            ended(outcome->written, outcome->failure.toStdString());
    };
    // Without the window's event loop there is nobody to hear a worker: the commit runs here.
    if (!DiskTask::heardOnThisThread()) {
        waitUntil(DiskTask::Clock::time_point::max());
        m_path = path;
        m_hasFiles = true;
        emit commitStarted();
        work();
        heard();
        return true;
    }
    m_commit = startTask(std::move(work), std::move(heard), reason);
    if (m_commit == nullptr)
        return false;
    m_path = path;
    m_hasFiles = true;
    emit commitStarted();
    m_commitStarted = DiskTask::Clock::now();
    return true;
}

bool DocumentAutosave::committing() const { return m_commit != nullptr; }

bool DocumentAutosave::commitStuck() const
{
    return m_commit != nullptr && DiskTask::Clock::now() - m_commitStarted >= kStuckCommit;
}

bool DocumentAutosave::waitUntil(DiskTask::Clock::time_point deadline)
{
    bool noneLeft = true;
    for (const std::unique_ptr<DiskTask>& task : m_tasks)
        if (!task->waitForEnd(deadline))
            noneLeft = false;
    return noneLeft;
}

bool DocumentAutosave::due() const
{
    return m_document.isModified() && (m_document.changeCount() != m_changes || m_path.isEmpty());
}

void DocumentAutosave::noteWritten(uint64_t changes, uint64_t size)
{
    m_changes = changes;
    m_lastSize = size;
}

void DocumentAutosave::remove() { removeNoting(QString(), FileStamp()); }

void DocumentAutosave::removeAfterSave(const QString& savedTo, const FileStamp& saved)
{
    removeNoting(savedTo, saved);
}

void DocumentAutosave::removeNoting(const QString& savedTo, const FileStamp& saved)
{
    m_changes = m_document.changeCount();
    const QString removed = m_path;
    m_path.clear();
    if (!m_hasFiles)
        return;
    m_hasFiles = false;
    auto note = std::make_shared<RemovalNote>();
    const auto removal = [files = m_files, note] {
        files->removeAll();
        note->settle();
        return true;
    };
    // Without the window's event loop the removal is done here and now: nothing to note.
    if (!DiskTask::heardOnThisThread()) {
        runOnDisk(removal);
        return;
    }
    // After the commit under way, which would put back what is removed; the note beside it,
    // never behind it.
    std::string reason;
    if (startTask(removal, {}, reason) != nullptr) {
        if (!removed.isEmpty()) {
            AutosaveRemovalNote content{QFile::encodeName(removed).toStdString(),
                                        QFile::encodeName(savedTo).toStdString(), std::nullopt};
            // A sink that cannot tell what it put in place leaves the autosave's own time to
            // compare with.
            if (!savedTo.isEmpty() && saved.exists)
                content.saved = saved;
            DiskTask::handToProgram(
                DiskTask::start([note, content] { return note->write(content); }, *this, {}, reason));
        }
        return;
    }
    q7Log("DocumentAutosave: NO WORKER (%s), line %d", reason.c_str(), __LINE__);
    // Without a worker it is removed here, unless a task still runs on the disk: the window
    // never waits for one, and an autosave left in place is only offered again.
    prune();
    if (m_tasks.empty())
        removal();
    else
        q7Log("DocumentAutosave::remove() THE AUTOSAVE STAYS, line %d", __LINE__);
}

void DocumentAutosave::setInterval(double seconds)
{
    if (seconds > 0.0)
        m_timer.start(static_cast<int>(seconds * 1000.0));
    else
        m_timer.stop();
}

} // namespace Q7_NS
