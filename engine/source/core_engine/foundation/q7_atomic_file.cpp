#include "core_engine/foundation/q7_atomic_file.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <streambuf>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

/// Links followed before a chain counts as a loop (the kernel's own limit).
constexpr int kMostLinksFollowed = 40;
/// Characters of the target's name kept in a temporary file's name.
constexpr std::size_t kNameKept = 64;
constexpr std::size_t kSuffixLength = 8;

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Where a write to path lands: the path itself, or the end of the chain of symbolic links
/// that starts there (which need not exist yet). Empty, with errorNumber set, for a chain too
/// long or unreadable.
std::string followLinks(const std::string& path, int& errorNumber)
{
    std::string current = path;
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        struct stat link {};
        if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        std::string leadsTo(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), leadsTo.data(), leadsTo.size());
        if (length < 0) {
            errorNumber = errno;
            return {};
        }
        leadsTo.resize(static_cast<std::size_t>(length));
        if (leadsTo.empty()) {
            errorNumber = ENOENT;
            return {};
        }
        current = leadsTo.front() == '/' || current.find('/') == std::string::npos
            ? leadsTo
            : folderOf(current) + "/" + leadsTo;
    }
    errorNumber = ELOOP;
    return {};
}

/// Without this the rename itself may be lost in a crash even though the data was synced.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool isTemporaryName(const std::string& name, const std::string& prefix)
{
    if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (std::isxdigit(static_cast<unsigned char>(name[i])) == 0)
            return false;
    }
    return true;
}

/// Removes the temporary files of earlier writes to the same target that nobody writes any
/// more: a writer holds a lock on its temporary file until it is done, and the lock of a
/// killed process is gone with it.
void removeStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name, prefix))
            continue;
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(listing);
}

} // namespace

bool writeWhole(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

/// The stream's buffer: appends to the temporary file and keeps the system's reason for the
/// first failed write, which an ofstream would lose.
class AtomicFileWriter::Buffer : public std::streambuf {
public:
    Buffer() { resetArea(); }

    void attach(int fd) { m_fd = fd; }

    bool failed() const { return m_errorNumber != 0; }
    int errorNumber() const { return m_errorNumber; }
    std::uint64_t appended() const { return m_flushed + static_cast<std::uint64_t>(pptr() - pbase()); }

    bool flush()
    {
        if (failed())
            return false;
        const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
        resetArea();
        if (m_fd < 0 || !writeWhole(m_fd, m_area.data(), pending)) {
            m_errorNumber = m_fd < 0 ? EBADF : errno;
            return false;
        }
        m_flushed += pending;
        return true;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (!flush())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return flush() ? 0 : -1; }

private:
    void resetArea() { setp(m_area.data(), m_area.data() + m_area.size()); }

    int m_fd = -1;
    int m_errorNumber = 0;
    std::uint64_t m_flushed = 0;
    std::array<char, 1 << 16> m_area{};
};

AtomicFileWriter::AtomicFileWriter(std::string targetPath) : m_targetPath(std::move(targetPath))
{
    m_buffer = std::make_unique<Buffer>();
    m_stream = std::make_unique<std::ostream>(m_buffer.get());
    int linkError = 0;
    m_writtenPath = followLinks(m_targetPath, linkError);
    if (m_writtenPath.empty()) {
        fail("cannot follow the link " + m_targetPath, linkError);
        return;
    }
    struct stat existing {};
    const bool exists = ::stat(m_writtenPath.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        m_error = "cannot write " + m_targetPath + ": it is a folder";
        return;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        m_error = "cannot write " + m_targetPath + ": it is not a regular file";
        return;
    }
    if (exists && ::access(m_writtenPath.c_str(), W_OK) != 0) {
        fail("cannot write " + m_targetPath, errno);
        return;
    }
    const std::string folder = folderOf(m_writtenPath);
    const std::string prefix = "." + nameOf(m_writtenPath).substr(0, kNameKept) + ".tmp-";
    removeStaleTemporaries(folder, prefix);
    std::random_device random;
    int lastError = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[kSuffixLength + 1];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        const std::string candidate = folder + "/" + prefix + suffix;
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            lastError = errno;
            if (lastError == EEXIST)
                continue;
            break;
        }
        // The lock marks the file as being written; a file system without locks only means
        // that this file, if left behind, is not recognised as stale later.
        ::flock(fd, LOCK_EX | LOCK_NB);
        // The new file keeps the permissions of the one it replaces.
        if (exists)
            ::fchmod(fd, existing.st_mode & 07777);
        m_fd = fd;
        m_temporaryPath = candidate;
        m_buffer->attach(fd);
        return;
    }
    fail("cannot create a temporary file beside " + m_targetPath, lastError);
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

std::ostream& AtomicFileWriter::stream()
{
    return *m_stream;
}

bool AtomicFileWriter::write(const void* data, std::size_t size)
{
    if (!isOpen() || m_buffer->failed())
        return false;
    m_stream->write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!m_stream->fail())
        return true;
    return fail("cannot write " + m_targetPath, m_buffer->errorNumber());
}

bool AtomicFileWriter::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (!isOpen() || !flushBuffer())
        return false;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t done = ::pwrite(m_fd, bytes, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            m_stream->setstate(std::ios::badbit);
            return fail("cannot write " + m_targetPath, done == 0 ? EIO : errno);
        }
        bytes += done;
        size -= static_cast<std::size_t>(done);
        offset += static_cast<std::uint64_t>(done);
    }
    return true;
}

std::uint64_t AtomicFileWriter::size() const
{
    return m_buffer->appended();
}

bool AtomicFileWriter::fail(const std::string& step, int errorNumber)
{
    // A failure that the system gave no reason for is named by its step alone.
    m_error = errorNumber != 0 ? step + ": " + std::strerror(errorNumber) : step;
    return false;
}

bool AtomicFileWriter::flushBuffer()
{
    if (m_buffer->flush() && !m_stream->fail())
        return true;
    if (m_error.empty())
        fail("cannot write " + m_targetPath, m_buffer->errorNumber());
    return false;
}

bool AtomicFileWriter::commit(const FinishingStep& finishing)
{
    if (!isOpen())
        return fail(m_error.empty() ? "nothing to commit for " + m_targetPath : m_error, 0);
    if (!flushBuffer()) {
        const std::string reason = m_error;
        discard();
        m_error = reason;
        return false;
    }
    std::string finishingError;
    if (finishing && !finishing(m_temporaryPath, finishingError)) {
        discard();
        return fail("cannot write " + m_targetPath + (finishingError.empty() ? "" : ": " + finishingError), 0);
    }
    if (::fsync(m_fd) != 0) {
        const int reason = errno;
        discard();
        return fail("cannot flush " + m_targetPath + " to the disk", reason);
    }
    // The lock is held until the file has its final name, so that no other writer takes it
    // for a stale temporary file.
    if (::rename(m_temporaryPath.c_str(), m_writtenPath.c_str()) != 0) {
        const int reason = errno;
        discard();
        return fail("cannot replace " + m_targetPath, reason);
    }
    ::close(m_fd);
    m_fd = -1;
    m_temporaryPath.clear();
    m_committed = true;
    m_error.clear();
    syncFolder(folderOf(m_writtenPath));
    return true;
}

void AtomicFileWriter::discard()
{
    if (!m_temporaryPath.empty()) {
        ::unlink(m_temporaryPath.c_str());
        m_temporaryPath.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_stream->setstate(std::ios::badbit);
}

} // namespace Q7_NS
