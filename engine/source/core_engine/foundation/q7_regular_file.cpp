#include "core_engine/foundation/q7_regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

/// What a path that is no regular file is, for the refusal; empty for a regular file.
std::string kindOfNonRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode))
        return "it is a named pipe (FIFO), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}

std::string sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kMegabyte = 1024 * 1024;
    if (bytes >= kMegabyte && bytes % kMegabyte == 0)
        return std::to_string(bytes / kMegabyte) + " MB";
    return std::to_string(bytes) + " bytes";
}

} // namespace

RegularFileReader::RegularFileReader(const std::string& path) : m_path(path)
{
    // The type is checked on the name first: opening a device or a pipe can itself block or
    // have effects, and only a regular file is opened at all.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        m_error = "The file " + path + " cannot be opened: " + std::strerror(errno);
        return;
    }
    if (std::string kind = kindOfNonRegular(named.st_mode); !kind.empty()) {
        m_error = "The file " + path + " cannot be read: " + kind;
        return;
    }
    // Non-blocking, so that a pipe put in the file's place since the check cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        m_error = "The file " + path + " cannot be opened: " + std::strerror(errno);
        return;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        m_error = "The file " + path + " cannot be opened: " + std::strerror(errno);
        ::close(fd);
        return;
    }
    if (std::string kind = kindOfNonRegular(opened.st_mode); !kind.empty()) {
        m_error = "The file " + path + " cannot be read: " + kind;
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(opened.st_size);
}

RegularFileReader::~RegularFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::size_t RegularFileReader::read(void* buffer, std::size_t count)
{
    if (m_fd < 0 || count == 0)
        return 0;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, count);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EINTR)
            continue;
        m_error = "The file " + m_path + " cannot be read: " + std::strerror(errno);
        return 0;
    }
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path, std::uint64_t maxBytes,
                                                         std::string& error)
{
    RegularFileReader file(path);
    if (!file.isOpen()) {
        error = file.error();
        return std::nullopt;
    }
    const std::string tooLarge = "The file " + path + " cannot be read: it is larger than " + sizeText(maxBytes);
    if (file.size() > maxBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(file.size()));
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const std::size_t got = file.read(chunk, sizeof chunk);
        if (got == 0)
            break;
        // The size at the open is only a hint: the file may grow while it is read.
        if (bytes.size() + got > maxBytes) {
            error = tooLarge;
            return std::nullopt;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (!file.error().empty()) {
        error = file.error();
        return std::nullopt;
    }
    error.clear();
    return bytes;
}

} // namespace Q7_NS
