#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace Q7_NS {

/// A file on disk as the system knows it, by its device and inode: one file whatever path
/// reaches it (a symbolic link, a hard link, a path through `..`).
class FileIdentity {
public:
    /// The identity of the file at `path`, links followed; nothing when no file is there. It
    /// looks at the disk on the calling thread: never the window's (a share may not answer).
    static std::optional<FileIdentity> of(const QString& path);
    /// Whether both paths reach one file that is there.
    static bool sameFile(const QString& first, const QString& second);

    /// The file the system numbers so (as a stamp taken of it gives them).
    FileIdentity(std::uint64_t device, std::uint64_t inode) : m_device(device), m_inode(inode) {}

    bool operator==(const FileIdentity&) const = default;

private:

    std::uint64_t m_device;
    std::uint64_t m_inode;
};

} // namespace Q7_NS
