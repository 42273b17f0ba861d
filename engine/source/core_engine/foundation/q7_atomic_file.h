#pragma once

#include <fstream>
#include <string>

namespace Q7_NS {

/// Replaces a file as a whole or not at all: the new content goes to a hidden temporary file in
/// the target's folder (so the rename stays on one file system), which is flushed to the disk
/// and then renamed over the target. Until commit succeeds the old file stays as it was; a
/// writer that is dropped or discarded removes its temporary file.
class AtomicFileWriter {
public:
    /// Creates the temporary file; isOpen() tells whether that worked, error() why not.
    explicit AtomicFileWriter(std::string targetPath);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    bool isOpen() const { return !m_temporaryPath.empty() && !m_committed; }
    /// The temporary file's stream; write failures stay in its state for commit to find.
    std::ostream& stream() { return m_out; }
    /// Flushes and syncs the temporary file and renames it over the target. False, with
    /// error() set and the target untouched, when any step fails.
    bool commit();
    /// Drops what was written; the target stays as it was.
    void discard();

    /// What went wrong, naming the step and the system's reason; empty after success.
    const std::string& error() const { return m_error; }
    const std::string& targetPath() const { return m_targetPath; }

private:
    bool fail(const std::string& step, int errorNumber);

    std::string m_targetPath;
    std::string m_temporaryPath;
    std::ofstream m_out;
    std::string m_error;
    bool m_committed = false;
};

} // namespace Q7_NS
