#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Q7_NS {

/// What a confined child may use: wall-clock time, and optionally address space.
struct ChildLimits {
    std::chrono::milliseconds time{30000};
    /// Bytes of address space; none leaves the parent's limit.
    std::optional<std::uint64_t> addressSpace;
    /// When given and set (from another thread), the child is killed as at the time limit:
    /// a conversion the user gave up on stops at once.
    const std::atomic<bool>* cancelled = nullptr;
};

/// How a confined child ended.
enum class ChildOutcome { Succeeded, Failed, TimedOut, NotStarted, Cancelled };

/// Runs a program (found on the PATH unless the name holds a slash) with the arguments and the
/// whole environment given, its standard streams on /dev/null. The child leads a process
/// group of its own, which is killed when the time limit passes, when it ends, and, through
/// the kernel, when this process dies first: nothing it starts outlives the call.
ChildOutcome runConfinedProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment, const ChildLimits& limits);

/// A private temporary folder for a confined child's files, "<prefix><pid>-XXXXXX" in the
/// temporary folder, removed with everything in it when the scope ends. The process id lets a
/// later run remove the folders of a process killed meanwhile (it does so as it makes one).
class PrivateTemporaryFolder {
public:
    explicit PrivateTemporaryFolder(const std::string& prefix);
    ~PrivateTemporaryFolder();
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    /// False when no folder could be made.
    bool isValid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    std::string file(const char* name) const { return m_path + "/" + name; }
    /// Writes the bytes as the folder's file name; false when they could not all be written.
    bool write(const char* name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::string m_path;
};

/// The environment of this process with TMPDIR, TEMP and TMP all naming folder.
std::vector<std::string> environmentWithTemporaryFolder(const std::string& folder);

} // namespace Q7_NS
