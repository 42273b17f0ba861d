#pragma once

#include "application/q7_document_saving.h"
#include "core_engine/foundation/q7_byte_blocks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Q7_NS {

class AtomicFileWriter;

/// A document file written through the engine's AtomicFileWriter: a locked temporary file beside
/// the target, renamed over it on commit (or dropped on cancel). The writes may run on the
/// window's thread and the commit or the cancel on a worker, one after the other.
class SaveFileSink : public DocumentFileSink_IF {
public:
    /// When the file is made. AtOnce: open() makes the temporary and each write goes to it, so
    /// that a full disk fails the very write that met it. AtCommit: open() and the writes touch
    /// no disk; the bytes are held in memory and the commit makes the temporary, writes and
    /// renames it, so that the whole of the disk's time (a share that lags or stops answering)
    /// is the worker's and the window's share of a save is the serialisation alone. A full
    /// disk then fails the commit, the target untouched; a write that finds no memory to hold
    /// its bytes fails the save.
    enum class Writing { AtOnce, AtCommit };

    explicit SaveFileSink(Writing writing = Writing::AtOnce);
    ~SaveFileSink() override;
    bool open(const std::string& path) override;
    bool write(const char* data, std::size_t size) override;
    uint64_t size() const override;
    bool commit() override;
    void cancel() override;
    /// The first failure's reason in the system's words ("No space left on device"), kept
    /// past the cancel that follows it.
    std::string errorString() const override;
    void expectOnDisk(const SeenFile& expected) override;
    bool changedOnDisk() const override;
    bool failedAtOpen() const override { return m_openFailed; }
    FileStamp committedStamp() const override;
    SeenFile committedFile() const override;
    HeldLock heldLock() const override;
    /// How long the commit waits for another writer's lock on the target (the writer's own
    /// patience unless set).
    void setLockPatience(int milliseconds) { m_lockPatienceMs = milliseconds; }

private:
    /// Makes the temporary; false, with the failure noted, when it cannot be made.
    bool openWriter();
    void noteFailure();
    void noteFailure(const std::string& reason);
    /// Hands the bytes held to the file; false, with the failure noted, when it refuses them.
    bool writeHeld();

    std::unique_ptr<AtomicFileWriter> m_writer;
    Writing m_writing;
    std::string m_path;
    bool m_opened = false;
    bool m_failed = false;
    bool m_openFailed = false;
    ByteBlocks m_held;
    std::optional<SeenFile> m_expected;
    std::optional<int> m_lockPatienceMs;
    std::string m_error;
    /// What errorString gives when no failure was noted.
    std::string m_state = "Unknown error";
};

} // namespace Q7_NS
