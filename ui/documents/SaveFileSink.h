#pragma once

#include "application/q7_document_saving.h"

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
    SaveFileSink();
    ~SaveFileSink() override;
    bool open(const std::string& path) override;
    /// Handed to the file at once, so that a full disk fails the very write that met it.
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

    std::unique_ptr<AtomicFileWriter> m_writer;
    std::optional<FileStamp> m_expected;
    std::string m_error;
    /// What errorString gives when no failure was noted.
    std::string m_state = "Unknown error";
};

} // namespace Q7_NS
