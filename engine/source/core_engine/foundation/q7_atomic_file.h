#pragma once

#include "core_engine/foundation/q7_content_digest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

struct stat;

namespace Q7_NS {

/// Writes all of it to the descriptor, going on after an interruption or a short write; false,
/// with errno set, when the system refuses the rest (a full disk).
bool writeWhole(int fd, const char* data, std::size_t size);

/// What a file on disk is: which file (device and inode), how long, when it was last written
/// and when its inode last changed; to tell whether another program has written, replaced or
/// removed it since. The change time is the one no program can set back: a rewrite of the same
/// length whose modification time was given back (touch -r, cp --preserve=timestamps) still
/// shows in it.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    /// The file at the path, links followed; one that is not there, or cannot be looked at,
    /// does not exist.
    static FileStamp of(const std::string& path);
    /// The file open on the descriptor.
    static FileStamp ofOpen(int fd);
    /// The file a look (stat, fstat, lstat) found.
    static FileStamp ofStatus(const struct stat& status);
    bool operator==(const FileStamp&) const = default;
    /// Whether both name one file (device and inode), whatever was done to it since.
    bool sameFileAs(const FileStamp& other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    /// Whether `other` is this file of this length and modification time whose change time
    /// alone moved: what a change of its permissions, owner, links or extended attributes, or
    /// a read that set its access time, leaves; and also what a rewrite of the same length
    /// with its modification time given back leaves, which only its bytes tell apart.
    bool differsOnlyInChangeTime(const FileStamp& other) const
    {
        return sameFileAs(other) && size == other.size && modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds && *this != other;
    }
};

/// A file as this program last saw it: its stamp, a digest of its bytes where they went through
/// this program whole (read or written), and how many of this program's commits had begun by
/// then. From these a later look tells a change of the content from the file's own later life:
/// its attributes changed (the change time alone moved, over the same bytes), or commits of this
/// program begun before it was seen landed over it (an older save held up by its disk).
struct SeenFile {
    FileStamp stamp;
    ContentDigest content;
    std::uint64_t commitsBegun = 0;

    /// The file at the path now, links followed; its bytes unknown.
    static SeenFile of(const std::string& path);
    /// Whether `found`, the file at `path` now, still holds what this one held as far as this
    /// program can tell: the same stamp; the change time alone moved and the bytes, read here,
    /// are the same; or what this program's commits begun before this was seen put in place
    /// over it, judged the same way. Reads the file only where the change time alone moved:
    /// never called on the window's thread.
    bool stillHeldBy(const std::string& path, const FileStamp& found) const;
};

/// Whose lock on its target a commit gave up waiting for.
enum class LockHolder { Nobody, AnotherProgram, ThisProgram };

/// Replaces a file as a whole or not at all: the new content goes to a hidden temporary file in
/// the target's folder (so the rename stays on one file system), which is flushed to the disk
/// and then renamed over the target. Until commit succeeds the old file stays as it was; a
/// writer that is dropped or discarded removes its temporary file. A target that is a symbolic
/// link is written where the link leads, and the link stays.
///
/// A writer holds a lock on its temporary file from the moment it has one until it is renamed
/// or removed; the lock of a killed process goes with it. That is how what a killed write left
/// is told from a write under way: such a leftover is removed when the next writer for the same
/// target starts, or when that document is opened (removeLeftovers), and only when it is a
/// regular file of this user's, in the folder the target is written in, with exactly the name
/// a temporary of that target has, and nobody holds its lock. Nothing else is ever removed.
///
/// The writes and the commit may run on different threads (written on the window's thread,
/// committed on a worker), one after the other, never at once: commit touches nothing but this
/// object and the file system.
///
/// A writer told what the target must still be (expectTarget) replaces it only while it is:
/// right before the rename, under a lock on the file replaced that another writer of this kind
/// takes too, it looks again, and when another program wrote, replaced, created or removed the
/// file meanwhile nothing is replaced and targetChanged() says so. Such a writer's commit is
/// known to the program's later writers of the same file from its start until a while after it
/// landed: a later one that expects the file it replaced waits for its lock and takes what it
/// put in place for the file expected.
class AtomicFileWriter {
public:
    /// How long a commit waits for another writer's lock on the file it replaces before it
    /// gives up, the target untouched.
    static constexpr int kLockPatienceMs = 30000;

    /// A last step on the complete temporary file before it replaces the target (a repair
    /// that edits the file in place); false, with a reason, abandons the write.
    using FinishingStep = std::function<bool(const std::string& temporaryPath, std::string& reason)>;

    /// Removes the temporary files that killed writes to targetPath (or to where a link there
    /// leads) left, by the rule above; the number removed.
    static int removeLeftovers(const std::string& targetPath);
    /// Tests hold a commit that looks at its target in its rename with this, under the target's
    /// lock, as a disk that hangs there does; it is called with the path about to be replaced.
    /// Set while no commit runs; null: none.
    static void setRenameProbe(std::function<void(const std::string& writtenPath)> probe);

    /// Creates the temporary file, locked, after removing the leftovers of killed writes to the
    /// same target; isOpen() tells whether that worked, error() why not.
    explicit AtomicFileWriter(std::string targetPath);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    bool isOpen() const { return m_fd >= 0 && !m_committed; }
    /// The temporary file's stream; write failures stay in its state for commit to find.
    std::ostream& stream();
    /// Appends bytes; false once any write has failed (commit then reports why).
    bool write(const void* data, std::size_t size);
    /// Hands what the stream holds to the file now, so that a refusal (a full disk) is seen at
    /// the write that met it rather than at a later one.
    bool flush();
    /// Overwrites bytes written earlier, at offset from the start (a header patched once its
    /// values are known); the next write still appends.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    /// Bytes appended so far.
    std::uint64_t size() const;
    /// The commit replaces the target only while it still holds what `expected` describes (none
    /// there, for an expected stamp that does not exist), by SeenFile::stillHeldBy.
    void expectTarget(const SeenFile& expected);
    /// The same for exactly that file: nothing but the same stamp will do.
    void expectTarget(const FileStamp& expected) { expectTarget(SeenFile{expected, {}, 0}); }
    /// How long the commit waits for another writer's lock on the target (kLockPatienceMs
    /// unless set).
    void setLockPatience(int milliseconds) { m_lockPatienceMs = milliseconds; }
    /// Flushes and syncs the temporary file and renames it over the target. False, with
    /// error() set and the target untouched, when any step fails.
    bool commit(const FinishingStep& finishing = {});
    /// Drops what was written; the target stays as it was.
    void discard();
    /// Whether the last commit failed because the target was no longer the expected file.
    bool targetChanged() const { return m_targetChanged; }
    /// The file the commit put in place, as it was when renamed (not there before a commit).
    const FileStamp& committedStamp() const { return m_committedFile.stamp; }
    /// The same with the digest of the bytes written (unknown once writeAt or a finishing step
    /// changed them in place).
    const SeenFile& committedFile() const { return m_committedFile; }
    /// Whose lock on the target the last commit gave up waiting for; Nobody when it did not.
    LockHolder lockHeldBy() const { return m_lockHolder; }

    /// What went wrong first, naming the file, the step and the system's reason; empty after
    /// success.
    const std::string& error() const { return m_error; }
    /// The first failure's reason in the system's words ("No space left on device"); error()
    /// for a failure the system gave no reason for.
    std::string systemReason() const;
    const std::string& targetPath() const { return m_targetPath; }

private:
    class Buffer;

    /// Notes the failure unless an earlier one is noted: the first is the cause.
    bool fail(const std::string& step, int errorNumber);
    bool flushBuffer();
    enum class Replaced { Done, Failed, TargetChanged, LockHeld };
    class OwnCommit;
    /// Renames the temporary over the target, once the target is found as expected; the reason
    /// of a failure in errno, the file replaced in `own`.
    Replaced replaceTarget(OwnCommit& own);
    /// The look under the target's lock: the file the path names is locked, looked at and
    /// replaced when it holds what is expected. One replaced while its lock was waited for
    /// (this program's earlier commit landing) is locked and looked at in its turn.
    Replaced replaceLocked(OwnCommit& own);
    /// The file is about to be renamed into place: the program's other writers know it by its
    /// temporary's stamp and digest.
    void announceLanding(OwnCommit& own);
    /// The file is in place: its stamp and digest are taken, and the program's other writers
    /// know it as this commit's.
    void noteLanded(OwnCommit& own);

    std::string m_targetPath;
    /// The file that is replaced: the target, or where a symbolic link there leads.
    std::string m_writtenPath;
    std::string m_temporaryPath;
    int m_fd = -1;
    std::unique_ptr<Buffer> m_buffer;
    std::unique_ptr<std::ostream> m_stream;
    std::string m_error;
    int m_errorNumber = 0;
    bool m_committed = false;
    SeenFile m_expected;
    bool m_checkTarget = false;
    bool m_targetChanged = false;
    LockHolder m_lockHolder = LockHolder::Nobody;
    int m_lockPatienceMs = kLockPatienceMs;
    /// Whether the bytes appended are all the file holds (no writeAt, no finishing step).
    bool m_contentKnown = true;
    SeenFile m_committedFile;
};

} // namespace Q7_NS
