#pragma once

#include "core_engine/foundation/q7_atomic_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Q7_NS {

class Document;

/// The outcome of the last write of a document file.
enum FileWriteStatus : int {
    kFileWriteNone = -1,
    kFileWritten = 0,
    kFileOpenFailed = 1,
    kFileWriteFailed = 2,
    kFileTooLarge = 3,
};

/// A document file must be smaller than 2^31 bytes; this is the largest size allowed.
inline constexpr uint64_t kMaxDocumentFileSize = 2147483647ULL;

/// Another writer's lock on a save's file that the commit gave up waiting for: whose, and how
/// long it was waited for.
struct HeldLock {
    LockHolder holder = LockHolder::Nobody;
    int waitedSeconds = 0;
};

/// Where a document file is written: a new file beside the target that replaces the target
/// only on commit, so that the old file stays whole whatever fails before.
class DocumentFileSink_IF {
public:
    virtual ~DocumentFileSink_IF() = default;

    virtual bool open(const std::string& path) = 0;
    virtual bool write(const char* data, std::size_t size) = 0;
    /// The bytes written so far, as the file holds them.
    virtual uint64_t size() const = 0;
    /// Replaces the target with what was written; false, the target untouched, when it cannot.
    virtual bool commit() = 0;
    /// Drops what was written; the target stays as it was.
    virtual void cancel() = 0;
    /// What the last failure was, for logs.
    virtual std::string errorString() const = 0;
    /// From here on the commit replaces the target only while it still holds what `expected`
    /// describes (SeenFile::stillHeldBy); otherwise it fails, nothing replaced, and
    /// changedOnDisk() says so. A sink that cannot tell takes no notice.
    virtual void expectOnDisk(const SeenFile& expected) { static_cast<void>(expected); }
    /// Whether the last commit failed because the target was no longer the file expected.
    virtual bool changedOnDisk() const { return false; }
    /// Whether the file could not even be made (no permission, no such folder): for a sink that
    /// makes its file at commit, the failure open() would otherwise have met.
    virtual bool failedAtOpen() const { return false; }
    /// The file as the commit put it in place; one that does not exist before a commit
    /// succeeded, or from a sink that cannot tell.
    virtual FileStamp committedStamp() const { return {}; }
    /// The same with the digest of the bytes it holds, where the sink knows it.
    virtual SeenFile committedFile() const { return SeenFile{committedStamp(), {}, 0}; }
    /// Whose lock on the target the last commit gave up waiting for (Nobody when it did not).
    virtual HeldLock heldLock() const { return {}; }
};

/// Writes the whole document through the sink and leaves it there, not committed, for the
/// caller to commit (on any thread) or cancel: kFileWritten when all of it was written and the
/// file is below the size limit (2^31 bytes); otherwise the sink is cancelled. `writtenSize` is
/// the size of what was written.
FileWriteStatus writeDocumentTemporary(const Document& document, DocumentFileSink_IF& sink, const std::string& path,
                                       uint64_t& writtenSize);
/// writeDocumentTemporary, then the commit: the file replaces the target only when it is whole.
FileWriteStatus writeDocumentFile(const Document& document, DocumentFileSink_IF& sink, const std::string& path,
                                  uint64_t& writtenSize);
/// The size the document's file has, counted as it is written out, without a file: what a
/// save that failed part-way would have written.
uint64_t documentFileSize(const Document& document);

/// The error a failed save reports: its code (512 cannot open, 640 cannot write, 263 too
/// large) and message for the path and the sizes as text; nullopt for a status that is not a
/// failure.
struct SaveError {
    int code = 0;
    std::string message;
};
std::optional<SaveError> saveErrorFor(FileWriteStatus status, const std::string& path, const std::string& sizeText,
                                      const std::string& maximumText);
/// The error of a save whose commit gave up waiting for another writer's lock on its file (code
/// 640, the file not written): who holds it and for how long, never a full disk.
SaveError heldLockErrorFor(const HeldLock& held, const std::string& path);

/// Warns as a document grows towards the size limit: from 1,000,000,000 bytes (lower band),
/// 1,500,000,000 (middle) and 1,800,000,000 (upper), at the first save in a band and then at
/// every 10th, 5th or 2nd. One per document object; the counts are never reset.
class FileSizeWarnings {
public:
    /// After a successful save of that size: the warning's message to show, or nullopt. Each
    /// save in a band advances that band's count.
    std::optional<std::string> afterSave(uint64_t size, const std::string& path, const std::string& sizeText,
                                         const std::string& maximumText);

private:
    uint64_t m_lower = 10;
    uint64_t m_middle = 5;
    uint64_t m_upper = 2;
};

/// The warning's title and the help page its "More Info" button opens.
inline constexpr const char* kFileSizeWarningTitle = "Document File Size Warning";
inline constexpr int kFileSizeHelpTag = 2100;

} // namespace Q7_NS
