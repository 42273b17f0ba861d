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
    /// When the bytes written go to the file. AtOnce: a full disk fails the very write that met
    /// it. AtCommit: they are held in memory and the commit writes them, so that the window's
    /// share of a save is the serialisation alone and the disk's time is the worker's; a full
    /// disk then fails the commit, the target untouched. Past kMostHeldBytes (a file of large
    /// pictures) the bytes held and all that follow go to the file at once.
    enum class Writing { AtOnce, AtCommit };
    static constexpr std::size_t kMostHeldBytes = std::size_t(256) << 20;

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
    void expectOnDisk(const FileStamp& expected) override;
    bool changedOnDisk() const override;
    FileStamp committedStamp() const override;

private:
    void noteFailure();
    /// Hands the bytes held to the file; false, with the failure noted, when it refuses them.
    bool writeHeld();

    std::unique_ptr<AtomicFileWriter> m_writer;
    Writing m_writing;
    ByteBlocks m_held;
    std::optional<FileStamp> m_expected;
    std::string m_error;
    /// What errorString gives when no failure was noted.
    std::string m_state = "Unknown error";
};

} // namespace Q7_NS
