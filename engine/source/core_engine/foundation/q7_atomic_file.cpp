#include "core_engine/foundation/q7_atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

} // namespace

AtomicFileWriter::AtomicFileWriter(std::string targetPath) : m_targetPath(std::move(targetPath))
{
    struct stat existing {};
    const bool exists = ::stat(m_targetPath.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        m_error = "cannot write " + m_targetPath + ": it is a folder";
        return;
    }
    if (exists && ::access(m_targetPath.c_str(), W_OK) != 0) {
        fail("cannot write " + m_targetPath, errno);
        return;
    }
    const std::size_t slash = m_targetPath.rfind('/');
    const std::string base = slash == std::string::npos ? m_targetPath : m_targetPath.substr(slash + 1);
    const std::string stem = (slash == std::string::npos ? std::string() : m_targetPath.substr(0, slash + 1)) +
                             "." + base.substr(0, 64) + ".tmp-";
    std::random_device random;
    int lastError = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        const std::string candidate = stem + suffix;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            lastError = errno;
            if (lastError == EEXIST)
                continue;
            break;
        }
        // The new file keeps the permissions of the one it replaces.
        if (exists)
            ::fchmod(fd, existing.st_mode & 07777);
        ::close(fd);
        m_out.open(candidate, std::ios::binary | std::ios::trunc);
        if (!m_out.is_open()) {
            lastError = errno;
            ::unlink(candidate.c_str());
            break;
        }
        m_temporaryPath = candidate;
        return;
    }
    fail("cannot create a temporary file beside " + m_targetPath, lastError);
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::fail(const std::string& step, int errorNumber)
{
    m_error = errorNumber != 0 ? step + ": " + std::strerror(errorNumber) : step;
    return false;
}

bool AtomicFileWriter::commit()
{
    if (!isOpen())
        return fail(m_error.empty() ? "nothing to commit for " + m_targetPath : m_error, 0);
    m_out.flush();
    const bool written = !m_out.fail();
    m_out.close();
    if (!written || m_out.fail()) {
        const int reason = errno;
        discard();
        return fail("cannot write " + m_targetPath, reason);
    }
    const int fd = ::open(m_temporaryPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int reason = errno;
        if (fd >= 0)
            ::close(fd);
        discard();
        return fail("cannot flush " + m_targetPath + " to the disk", reason);
    }
    ::close(fd);
    if (::rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        const int reason = errno;
        discard();
        return fail("cannot replace " + m_targetPath, reason);
    }
    m_temporaryPath.clear();
    m_committed = true;
    m_error.clear();
    syncFolder(folderOf(m_targetPath));
    return true;
}

void AtomicFileWriter::discard()
{
    if (m_out.is_open())
        m_out.close();
    if (!m_temporaryPath.empty()) {
        ::unlink(m_temporaryPath.c_str());
        m_temporaryPath.clear();
    }
}

} // namespace Q7_NS
