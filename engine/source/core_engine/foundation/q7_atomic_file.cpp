#include "core_engine/foundation/q7_atomic_file.h"

#include <algorithm>
#include <chrono>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <streambuf>
#include <string_view>
#include <ctime>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

/// Links followed before a chain counts as a loop (the kernel's own limit).
constexpr int kMostLinksFollowed = 40;
constexpr std::size_t kSuffixLength = 8;
constexpr std::size_t kHashLength = 16;
/// The longest file name, where the folder does not say (Linux's NAME_MAX).
constexpr std::size_t kUsualLongestName = 255;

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

/// The system's reason for an error number; unlike strerror, safe on any thread (a commit runs
/// on a worker). The C library gives one of two strerror_r's: the overloads take either.
[[maybe_unused]] std::string reasonText(const char* given, const char*)
{
    return given;
}
[[maybe_unused]] std::string reasonText(int result, const char* buffer)
{
    return result == 0 ? std::string(buffer) : "Unknown error";
}
std::string reasonFor(int errorNumber)
{
    char buffer[256] = {};
    return reasonText(::strerror_r(errorNumber, buffer, sizeof buffer), buffer);
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// FNV-1a: the same for a name in every run and build, as a cut temporary's name must be.
std::uint64_t nameHash(const std::string& name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

/// How every temporary file beside writtenPath starts; kSuffixLength hex digits end it. The
/// file's whole name is in it ("." + name + ".tmp-"), so that a temporary is told by its name
/// alone from another document's. A name too long for that to fit the folder's longest name is
/// cut at a whole character and followed by a hash of the whole, ending ".tmp~" where a whole
/// name's ends ".tmp-": no two names share a pattern either way.
std::string temporaryPrefix(const std::string& writtenPath)
{
    const std::string name = nameOf(writtenPath);
    const long longest = ::pathconf(folderOf(writtenPath).c_str(), _PC_NAME_MAX);
    const std::size_t room = longest > 0 ? static_cast<std::size_t>(longest) : kUsualLongestName;
    const std::string whole = "." + name + ".tmp-";
    if (whole.size() + kSuffixLength <= room)
        return whole;
    char hash[kHashLength + 1];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(nameHash(name)));
    // "." before the cut name, "." before the hash, ".tmp~" and the unique part after it.
    const std::size_t fixed = 1 + 1 + kHashLength + 5 + kSuffixLength;
    std::size_t cut = std::min(room > fixed ? room - fixed : 0, name.size());
    // UTF-8's continuation bytes are 10xxxxxx: the cut goes back to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return "." + name.substr(0, cut) + "." + hash + ".tmp~";
}

bool isTemporaryName(std::string_view name, const std::string& prefix)
{
    if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

/// Removes the file of that name in the folder when it is a leftover: a regular file (not a
/// link) of this user's whose lock nobody holds, as a killed writer's is. True when removed.
bool removeIfLeftover(int folder, const char* name)
{
    // Looked at before it is opened: opening a pipe or a device can block or have effects.
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid())
        return false;
    // For writing where it may be: a network file system grants the exclusive lock only to a
    // descriptor open for writing. Never following a link, never blocking.
    constexpr int kHow = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(folder, name, O_RDWR | kHow);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(folder, name, O_RDONLY | kHow);
    if (fd < 0)
        return false;
    struct stat opened {};
    struct stat still {};
    // Removed under its lock, and only while the name still names the file that was looked at.
    const bool removed = ::fstat(fd, &opened) == 0 && sameFile(opened, named) && S_ISREG(opened.st_mode) &&
                         opened.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::fstatat(folder, name, &still, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(still, opened) &&
                         ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

/// Removes the leftovers named as temporaries with that prefix are, in that folder alone.
int removeLeftoversIn(const std::string& folder, const std::string& prefix)
{
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    DIR* listing = ::fdopendir(folderFd);
    if (listing == nullptr) {
        ::close(folderFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        // The name first: nothing else in the folder is looked at.
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (removeIfLeftover(folderFd, entry->d_name))
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

/// Creates a new temporary file with the prefix and takes its lock, giving its descriptor and
/// path; -1 with errorNumber set when it cannot. Another writer's removal of leftovers may find
/// the file in the instant before the lock is taken: a file lost so is let go and another name
/// is taken, so that the file handed out is locked and in place.
int createLocked(const std::string& prefixPath, mode_t mode, std::string& path, int& errorNumber)
{
    std::random_device random;
    errorNumber = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[kSuffixLength + 1];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        const std::string candidate = prefixPath + suffix;
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            errorNumber = errno;
            if (errorNumber == EEXIST)
                continue;
            return -1;
        }
        // Another's removal holds the lock this instant and takes the file. A file system
        // without locks (another error) only means that this file, left by a kill, is not
        // recognised later: no removal can lock it either.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            errorNumber = EAGAIN;
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::lstat(candidate.c_str(), &named) != 0 || !sameFile(opened, named)) {
            ::close(fd);
            errorNumber = EAGAIN;
            continue;
        }
        path = candidate;
        return fd;
    }
    return -1;
}

/// What tests hold a commit in its rename with (AtomicFileWriter::setRenameProbe).
struct RenameProbe {
    std::mutex mutex;
    std::function<void(const std::string&)> probe;
};

RenameProbe& renameProbe()
{
    static auto* probe = new RenameProbe;
    return *probe;
}

/// The probe as it is now, called on a copy: a test may set another meanwhile.
void probeRename(const std::string& writtenPath)
{
    std::function<void(const std::string&)> probe;
    {
        const std::lock_guard lock(renameProbe().mutex);
        probe = renameProbe().probe;
    }
    if (probe)
        probe(writtenPath);
}

/// Takes the exclusive lock on the descriptor, waiting for another holder until `until` at most.
bool lockUntil(int fd, std::chrono::steady_clock::time_point until)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            // A file system without such locks: nothing to wait for.
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        const struct timespec step = {0, 10 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
    }
}

/// This program's commits that look at their target, from their start until a while after they
/// landed: what a later writer of the same file takes for the file's own past rather than for
/// another program's change. Never destroyed: a commit left running at the program's end may
/// still come to it.
class OwnCommits {
public:
    /// A file a commit put in place: its stamp and the digest of its bytes.
    struct Version {
        FileStamp stamp;
        ContentDigest content;
    };

    static OwnCommits& instance()
    {
        static auto* commits = new OwnCommits;
        return *commits;
    }

    std::uint64_t begun() const
    {
        const std::lock_guard lock(m_mutex);
        return m_begun;
    }

    /// A commit to the file at `path` (links followed) that expects `expected` begins; its number.
    std::uint64_t begin(const std::string& path, const FileStamp& expected)
    {
        const std::lock_guard lock(m_mutex);
        m_records.push_back({m_begun, path, expected, {}, {}, false, false});
        return m_begun++;
    }

    void holdLock(std::uint64_t number, bool held)
    {
        const std::lock_guard lock(m_mutex);
        if (Record* record = find(number))
            record->holdsLock = held;
    }

    void landed(std::uint64_t number, const FileStamp& replaced, const Version& put)
    {
        const std::lock_guard lock(m_mutex);
        Record* record = find(number);
        if (record == nullptr)
            return;
        record->replaced = replaced;
        record->put = put;
        record->landed = true;
        forgetOldest();
    }

    /// A commit that put nothing in place is nobody's past.
    void forget(std::uint64_t number)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_records, [number](const Record& record) { return record.number == number; });
    }

    /// The versions that commits to `path` begun before `before` put in place in a line from
    /// `seen`: each replaced the file `seen` describes or one put in place earlier in the line.
    std::vector<Version> landedSince(const std::string& path, const FileStamp& seen, std::uint64_t before) const
    {
        std::vector<Version> line;
        const auto inLine = [&](const FileStamp& stamp) {
            return stamp == seen || std::any_of(line.begin(), line.end(),
                                                [&stamp](const Version& version) { return version.stamp == stamp; });
        };
        const std::lock_guard lock(m_mutex);
        for (const Record& record : m_records) {
            if (record.number >= before || !record.landed || record.path != path)
                continue;
            if (inLine(record.expected) || inLine(record.replaced))
                line.push_back(record.put);
        }
        return line;
    }

    /// Whether a commit of this program other than `except` holds the lock of the file at `path`.
    bool lockHeld(const std::string& path, std::uint64_t except) const
    {
        const std::lock_guard lock(m_mutex);
        return std::any_of(m_records.begin(), m_records.end(), [&](const Record& record) {
            return record.number != except && record.holdsLock && record.path == path;
        });
    }

private:
    struct Record {
        std::uint64_t number;
        std::string path;
        FileStamp expected;
        FileStamp replaced;
        Version put;
        bool landed;
        bool holdsLock;
    };
    /// How many landed commits are remembered: a later save that lags behind more of this
    /// program's saves of its file than this is asked about the file.
    static constexpr std::size_t kMostLanded = 64;

    Record* find(std::uint64_t number)
    {
        const auto found = std::find_if(m_records.begin(), m_records.end(),
                                        [number](const Record& record) { return record.number == number; });
        return found == m_records.end() ? nullptr : &*found;
    }

    void forgetOldest()
    {
        const auto landedCount = std::count_if(m_records.begin(), m_records.end(),
                                               [](const Record& record) { return record.landed; });
        if (static_cast<std::size_t>(landedCount) <= kMostLanded)
            return;
        const auto oldest = std::find_if(m_records.begin(), m_records.end(),
                                         [](const Record& record) { return record.landed; });
        m_records.erase(oldest);
    }

    mutable std::mutex m_mutex;
    std::uint64_t m_begun = 0;
    std::deque<Record> m_records;
};

/// Whether `found` holds what `seen` described, or what this program's commits put in place
/// over it: the same stamp, or the change time alone moved over the same bytes (`bytesNow`
/// reads them, once, only then).
template <class ReadBytes>
bool holdsSeen(const SeenFile& seen, const std::string& writtenPath, const FileStamp& found, ReadBytes bytesNow)
{
    std::vector<OwnCommits::Version> versions = {{seen.stamp, seen.content}};
    for (OwnCommits::Version& later : OwnCommits::instance().landedSince(writtenPath, seen.stamp, seen.commitsBegun))
        versions.push_back(std::move(later));
    for (const OwnCommits::Version& version : versions) {
        if (found == version.stamp)
            return true;
    }
    std::optional<ContentDigest> now;
    for (const OwnCommits::Version& version : versions) {
        if (!version.content.known || !version.stamp.differsOnlyInChangeTime(found))
            continue;
        if (!now)
            now = bytesNow();
        if (now->sameBytesAs(version.content))
            return true;
    }
    return false;
}

} // namespace

FileStamp FileStamp::ofStatus(const struct stat& status)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.inode = static_cast<std::uint64_t>(status.st_ino);
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    stamp.changedSeconds = static_cast<std::int64_t>(status.st_ctim.tv_sec);
    stamp.changedNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec);
    return stamp;
}

FileStamp FileStamp::of(const std::string& path)
{
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return {};
    return ofStatus(status);
}

FileStamp FileStamp::ofOpen(int fd)
{
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return {};
    return ofStatus(status);
}

SeenFile SeenFile::of(const std::string& path)
{
    // Counted before the look: a commit that begins while it is made is not taken for older.
    SeenFile seen;
    seen.commitsBegun = OwnCommits::instance().begun();
    seen.stamp = FileStamp::of(path);
    return seen;
}

bool SeenFile::stillHeldBy(const std::string& path, const FileStamp& found) const
{
    int linkError = 0;
    const std::string writtenPath = followLinks(path, linkError);
    return holdsSeen(*this, writtenPath.empty() ? path : writtenPath, found,
                     [&path] { return ContentDigest::ofFile(path); });
}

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
    /// The digest of the bytes handed to the file so far, in order.
    ContentDigest digest() const { return m_hasher.digest(); }

    bool flush()
    {
        if (failed())
            return false;
        const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
        resetArea();
        m_hasher.add(m_area.data(), pending);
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
    ContentHasher m_hasher;
    std::array<char, 1 << 16> m_area{};
};

/// A commit as the program's other writers know it: begun when made, forgotten when it puts
/// nothing in place, kept for a while once landed.
class AtomicFileWriter::OwnCommit {
public:
    /// None is known for an empty path (a commit that does not look at its target).
    OwnCommit(const std::string& writtenPath, const FileStamp& expected) : m_known(!writtenPath.empty())
    {
        if (m_known)
            m_number = OwnCommits::instance().begin(writtenPath, expected);
    }
    OwnCommit(const OwnCommit&) = delete;
    OwnCommit& operator=(const OwnCommit&) = delete;
    ~OwnCommit()
    {
        if (m_known && !m_landed)
            OwnCommits::instance().forget(m_number);
    }

    std::uint64_t number() const { return m_known ? m_number : ~std::uint64_t(0); }
    void holdLock(bool held)
    {
        if (m_known)
            OwnCommits::instance().holdLock(m_number, held);
    }
    /// What the rename replaced; nothing there before it, until set.
    FileStamp replaced;
    /// About to land as `put`; forgotten still unless it lands.
    void landing(const OwnCommits::Version& put)
    {
        if (m_known)
            OwnCommits::instance().landed(m_number, replaced, put);
    }
    void landed(const SeenFile& put)
    {
        landing({put.stamp, put.content});
        m_landed = true;
    }
    bool hasLanded() const { return m_landed; }

private:
    bool m_known;
    bool m_landed = false;
    std::uint64_t m_number = 0;
};

int AtomicFileWriter::removeLeftovers(const std::string& targetPath)
{
    int linkError = 0;
    const std::string writtenPath = followLinks(targetPath, linkError);
    if (writtenPath.empty())
        return 0;
    return removeLeftoversIn(folderOf(writtenPath), temporaryPrefix(writtenPath));
}

void AtomicFileWriter::setRenameProbe(std::function<void(const std::string& writtenPath)> probe)
{
    const std::lock_guard lock(renameProbe().mutex);
    renameProbe().probe = std::move(probe);
}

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
        m_errorNumber = EISDIR;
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
    const std::string prefix = temporaryPrefix(m_writtenPath);
    removeLeftoversIn(folder, prefix);
    // Until it takes the permissions of the file it replaces, the new file is its owner's
    // alone; a new document gets what the umask leaves of 0666.
    int errorNumber = 0;
    const int fd = createLocked(folder + "/" + prefix, exists ? 0600 : 0666, m_temporaryPath, errorNumber);
    if (fd < 0) {
        fail("cannot create a temporary file beside " + m_targetPath, errorNumber);
        return;
    }
    if (exists)
        ::fchmod(fd, existing.st_mode & 07777);
    m_fd = fd;
    m_buffer->attach(fd);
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
    // The digest of the appended bytes no longer tells what the file holds.
    m_contentKnown = false;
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
    if (!m_error.empty())
        return false;
    // A failure that the system gave no reason for is named by its step alone.
    m_error = errorNumber != 0 ? step + ": " + reasonFor(errorNumber) : step;
    m_errorNumber = errorNumber;
    return false;
}

std::string AtomicFileWriter::systemReason() const
{
    return m_errorNumber != 0 ? reasonFor(m_errorNumber) : m_error;
}

bool AtomicFileWriter::flush()
{
    return isOpen() && flushBuffer();
}

bool AtomicFileWriter::flushBuffer()
{
    if (m_buffer->flush() && !m_stream->fail())
        return true;
    if (m_error.empty())
        fail("cannot write " + m_targetPath, m_buffer->errorNumber());
    return false;
}

void AtomicFileWriter::expectTarget(const SeenFile& expected)
{
    m_expected = expected;
    m_checkTarget = true;
}

AtomicFileWriter::Replaced AtomicFileWriter::replaceTarget(OwnCommit& own)
{
    const char* from = m_temporaryPath.c_str();
    const char* to = m_writtenPath.c_str();
    if (!m_checkTarget)
        return ::rename(from, to) == 0 ? Replaced::Done : Replaced::Failed;
    if (!m_expected.stamp.exists) {
        // Nothing may be there: the rename itself refuses a file made meanwhile, where the file
        // system can tell (a network one may not). One made meanwhile may still be this
        // program's earlier commit of the same new file: looked at under its lock.
        announceLanding(own);
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return Replaced::Done;
        if (errno != EEXIST && errno != EINVAL && errno != ENOSYS)
            return Replaced::Failed;
        if (errno != EEXIST && !FileStamp::of(m_writtenPath).exists)
            return ::rename(from, to) == 0 ? Replaced::Done : Replaced::Failed;
    }
    return replaceLocked(own);
}

AtomicFileWriter::Replaced AtomicFileWriter::replaceLocked(OwnCommit& own)
{
    // Another writer holds the lock only for its own look and rename; one that holds it for
    // long (a program stopped, a commit stuck on a disk that hangs) is not waited for without
    // end, and the patience is the whole commit's, however often the file is found replaced.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_lockPatienceMs);
    // A file replaced each time its lock is had is a writer racing this one: not waited out.
    constexpr int kMostFilesLocked = 8;
    for (int round = 0; round < kMostFilesLocked; ++round) {
        // The file to be replaced is locked while it is looked at and replaced: a writer of
        // another program replacing it at this moment waits, and then finds it replaced. A file
        // system without such locks leaves only the instant between the look and the rename.
        const int held = ::open(m_writtenPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (held < 0)
            return Replaced::TargetChanged;
        if (!lockUntil(held, until)) {
            ::close(held);
            m_lockHolder = OwnCommits::instance().lockHeld(m_writtenPath, own.number()) ? LockHolder::ThisProgram
                                                                                          : LockHolder::AnotherProgram;
            return Replaced::LockHeld;
        }
        own.holdLock(true);
        const FileStamp locked = FileStamp::ofOpen(held);
        const FileStamp named = FileStamp::of(m_writtenPath);
        // Replaced while its lock was waited for: the file there now is the one to look at.
        if (!named.sameFileAs(locked)) {
            own.holdLock(false);
            ::close(held);
            continue;
        }
        Replaced outcome = Replaced::TargetChanged;
        if (named == locked &&
            holdsSeen(m_expected, m_writtenPath, locked, [held] { return ContentDigest::ofOpenFile(held); })) {
            own.replaced = locked;
            announceLanding(own);
            probeRename(m_writtenPath);
            outcome = ::rename(m_temporaryPath.c_str(), m_writtenPath.c_str()) == 0 ? Replaced::Done : Replaced::Failed;
        }
        const int reason = errno;
        // Known as landed before the lock is let go: a later writer of this program waiting for
        // it then finds its file and takes it for its own.
        if (outcome == Replaced::Done)
            noteLanded(own);
        own.holdLock(false);
        ::close(held);
        errno = reason;
        return outcome;
    }
    return Replaced::TargetChanged;
}

bool AtomicFileWriter::commit(const FinishingStep& finishing)
{
    m_targetChanged = false;
    m_lockHolder = LockHolder::Nobody;
    if (!isOpen())
        return fail("nothing to commit for " + m_targetPath, 0);
    // Known to this program's later writers of the file from here: what it puts in place is
    // the file's own past to them, and its hold on the target's lock is waited for.
    OwnCommit own(m_checkTarget ? m_writtenPath : std::string(), m_expected.stamp);
    if (!flushBuffer()) {
        discard();
        return false;
    }
    std::string finishingError;
    if (finishing) {
        // It edits the file in place: the digest of what was appended no longer tells.
        m_contentKnown = false;
        if (!finishing(m_temporaryPath, finishingError)) {
            discard();
            return fail("cannot write " + m_targetPath + (finishingError.empty() ? "" : ": " + finishingError), 0);
        }
    }
    if (::fsync(m_fd) != 0) {
        const int reason = errno;
        discard();
        return fail("cannot flush " + m_targetPath + " to the disk", reason);
    }
    // The lock is held until the file has its final name, so that no other writer takes it
    // for a stale temporary file.
    switch (replaceTarget(own)) {
    case Replaced::Done: break;
    case Replaced::TargetChanged:
        discard();
        m_targetChanged = true;
        return fail("cannot replace " + m_targetPath + ": another program changed it since it was read", 0);
    case Replaced::LockHeld: {
        discard();
        const std::string waited = std::to_string((m_lockPatienceMs + 999) / 1000) + " s";
        if (m_lockHolder == LockHolder::ThisProgram)
            return fail("cannot replace " + m_targetPath + ": an earlier save of it has not been put in place for " +
                            waited,
                        0);
        return fail("cannot replace " + m_targetPath + ": another program has been writing it for " + waited, 0);
    }
    case Replaced::Failed: {
        const int reason = errno;
        discard();
        return fail("cannot replace " + m_targetPath, reason);
    }
    }
    noteLanded(own);
    ::close(m_fd);
    m_fd = -1;
    m_temporaryPath.clear();
    m_committed = true;
    m_error.clear();
    m_errorNumber = 0;
    syncFolder(folderOf(m_writtenPath));
    return true;
}

void AtomicFileWriter::announceLanding(OwnCommit& own)
{
    // Told before the rename: a later look of this program that finds the file in the instant
    // between the rename and noteLanded knows it all the same, by its inode, its length, its
    // modification time and its bytes (the rename moves the change time). Until the rename
    // nothing can be found with this file's inode; a commit that fails is forgotten.
    own.landing({FileStamp::ofOpen(m_fd), m_contentKnown ? m_buffer->digest() : ContentDigest{}});
}

void AtomicFileWriter::noteLanded(OwnCommit& own)
{
    if (own.hasLanded())
        return;
    // Taken from the descriptor once renamed (the rename changes the inode's change time): the
    // stamp of the file this writer put in place, never that of one another program puts there
    // a moment later.
    m_committedFile.stamp = FileStamp::ofOpen(m_fd);
    m_committedFile.content = m_contentKnown ? m_buffer->digest() : ContentDigest{};
    // Any commit begun from here on began after this file was in place.
    m_committedFile.commitsBegun = OwnCommits::instance().begun();
    own.landed(m_committedFile);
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
