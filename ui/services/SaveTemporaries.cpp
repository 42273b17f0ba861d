#include "ui/services/SaveTemporaries.h"

#include "core_engine/foundation/q7_atomic_file.h"
#include "core_engine/foundation/q7_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Q7_NS {

namespace {

constexpr std::string_view kEntrySuffix = ".entry";
constexpr std::string_view kEntryHeading = "pagewick save temporary 1\n";
/// An entry without its record and with no writer is one whose process died in the instant
/// between making it and filling it in, or one being made this very moment: only the first
/// grows old.
constexpr std::time_t kUnfilledEntryAge = 60;
/// The random characters that make a temporary's name unique.
constexpr std::size_t kRandomPart = 6;
/// Links followed before the path itself is written (a loop).
constexpr int kMostLinksFollowed = 128;

/// The system's reason for an error number, safe on the thread a commit runs on.
std::string reasonFor(int errorNumber)
{
    char buffer[256];
    const char* text = ::strerror_r(errorNumber, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text).toStdString();
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

/// Without this the rename may be lost in a crash even though the file's data was flushed.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

/// The name a temporary beside `path` starts with: the file's own, cut at a whole character
/// when the name and its seven characters more would not fit the folder's longest name.
std::string temporaryStem(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = (longest > 16 ? static_cast<std::size_t>(longest) : 255u) - kRandomPart - 1;
    if (name.size() > room) {
        // UTF-8's continuation bytes are 10xxxxxx: the cut goes back to the start of a character.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name + ".";
}

std::string randomCharacters(std::size_t count)
{
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += kCharacters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kCharacters - 1))];
    return text;
}

/// What an entry records of its temporary.
struct Record {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

std::string recordText(const Record& record)
{
    return std::string(kEntryHeading) + "pid " + std::to_string(::getpid()) + "\ndevice " +
           std::to_string(record.device) + "\ninode " + std::to_string(record.inode) + "\npath " +
           std::to_string(record.path.size()) + "\n" + record.path + "\n";
}

/// Reads "<word> <number>\n" at `at`, moving past it.
template <typename Number>
bool readNumberLine(std::string_view text, std::size_t& at, std::string_view word, Number& number)
{
    if (text.substr(at, word.size() + 1) != std::string(word) + " ")
        return false;
    at += word.size() + 1;
    const char* begin = text.data() + at;
    const auto [end, failure] = std::from_chars(begin, text.data() + text.size(), number);
    if (failure != std::errc() || end == text.data() + text.size() || *end != '\n')
        return false;
    at = static_cast<std::size_t>(end - text.data()) + 1;
    return true;
}

/// An entry's record; false for one not (or not wholly) written.
bool parseRecord(std::string_view text, Record& record)
{
    if (!text.starts_with(kEntryHeading))
        return false;
    std::size_t at = kEntryHeading.size();
    long long pid = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::size_t length = 0;
    if (!readNumberLine(text, at, "pid", pid) || !readNumberLine(text, at, "device", device) ||
        !readNumberLine(text, at, "inode", inode) || !readNumberLine(text, at, "path", length))
        return false;
    if (length == 0 || text.size() != at + length + 1 || text.back() != '\n')
        return false;
    record.device = static_cast<dev_t>(device);
    record.inode = static_cast<ino_t>(inode);
    record.path = std::string(text.substr(at, length));
    return true;
}

bool readAll(int fd, std::string& text)
{
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(chunk, static_cast<std::size_t>(got));
        // No record is this long: not an entry of ours.
        if (text.size() > 1 << 16)
            return false;
    }
}

/// Removes the temporary an ended save left, when its path still names the very file
/// recorded. True when the entry has served: the file is gone, or another file (not ours)
/// is there now; false to keep it for a later sweep (the folder cannot be reached now).
bool removeLeftover(const Record& record, int& removed)
{
    struct stat now {};
    if (::lstat(record.path.c_str(), &now) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (now.st_dev != record.device || now.st_ino != record.inode || !S_ISREG(now.st_mode))
        return true;
    if (::unlink(record.path.c_str()) == 0) {
        ++removed;
        return true;
    }
    return errno == ENOENT;
}

} // namespace

/// An entry in the journal, locked for as long as this process writes its temporary: a lock
/// held through flock ends with the process however it ends, which is how a sweep tells a
/// killed save's entry from one still being written.
class SaveTemporary::JournalEntry {
public:
    /// A new, locked entry not yet filled in; null when the journal cannot be written.
    static std::unique_ptr<JournalEntry> make()
    {
        const QString folder = SaveJournal::folder();
        if (!QDir().mkpath(folder)) {
            q7Log("SaveTemporary::JournalEntry::make() CANNOT MAKE %s, line %d", folder.toStdString().c_str(),
                  __LINE__);
            return nullptr;
        }
        const std::string stem = QFile::encodeName(folder).toStdString() + "/" + std::to_string(::getpid()) + "-";
        int lastError = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = stem + randomCharacters(12) + std::string(kEntrySuffix);
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                lastError = errno;
                if (lastError == EEXIST)
                    continue;
                break;
            }
            // A sweep that opened the entry before this lock was taken may hold it a moment; it
            // leaves an unfilled entry alone while the entry is new.
            while (::flock(fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    lastError = errno;
                    ::unlink(path.c_str());
                    ::close(fd);
                    return failed(folder, lastError);
                }
            }
            return std::unique_ptr<JournalEntry>(new JournalEntry(path, fd));
        }
        return failed(folder, lastError);
    }

    /// Names the temporary, once it is there; false when the entry could not be written.
    bool record(const Record& record)
    {
        const std::string text = recordText(record);
        return writeWhole(m_fd, text.data(), text.size());
    }

    /// The entry goes before its lock does: no sweep ever finds it unlocked.
    ~JournalEntry()
    {
        ::unlink(m_path.c_str());
        ::close(m_fd);
    }

    JournalEntry(const JournalEntry&) = delete;
    JournalEntry& operator=(const JournalEntry&) = delete;

private:
    JournalEntry(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    static std::unique_ptr<JournalEntry> failed(const QString& folder, int errorNumber)
    {
        // The save goes on without an entry: only its temporary, if it is killed, is not known
        // for a leftover later.
        q7Log("SaveTemporary::JournalEntry::make() CANNOT WRITE AN ENTRY IN %s: %s, line %d",
              folder.toStdString().c_str(), reasonFor(errorNumber).c_str(), __LINE__);
        return nullptr;
    }

    std::string m_path;
    int m_fd;
};

std::unique_ptr<SaveTemporary> SaveTemporary::create(const std::string& target, std::string& error)
{
    SaveJournal::sweep();
    const QString targetName = QFile::decodeName(QByteArray::fromStdString(target));
    QFileInfo existing(targetName);
    if (existing.exists() && !existing.isWritable()) {
        error = QStringLiteral("Existing file %1 is not writable").arg(targetName).toStdString();
        return nullptr;
    }
    if (existing.isDir()) {
        error = "Filename refers to a directory";
        return nullptr;
    }
    // A link is written where it leads, so that the link stays; a chain that never ends is
    // written in its place.
    QString written = targetName;
    if (existing.isSymLink()) {
        int depth = kMostLinksFollowed;
        while (--depth > 0 && existing.isSymLink())
            existing.setFile(existing.symLinkTarget());
        if (depth > 0)
            written = existing.filePath();
    }
    // The journal is read by programs started elsewhere.
    if (QFileInfo(written).isRelative())
        written = QFileInfo(written).absoluteFilePath();
    struct stat replaced {};
    const std::string writtenPath = QFile::encodeName(written).toStdString();
    const bool replaces = ::stat(writtenPath.c_str(), &replaced) == 0;

    std::unique_ptr<SaveTemporary> temporary(new SaveTemporary);
    temporary->m_target = writtenPath;
    // Entered in the journal before the temporary is there, so that its record is all that
    // is left to write once it is.
    temporary->m_entry = JournalEntry::make();
    // Until it takes the replaced file's permissions it is the owner's alone; a new file gets
    // what the umask leaves of 0666.
    const mode_t mode = replaces ? 0600 : 0666;
    const std::string stem = temporaryStem(writtenPath);
    int lastError = 0;
    for (int attempt = 0; attempt < 100 && temporary->m_fd < 0; ++attempt) {
        const std::string candidate = stem + randomCharacters(kRandomPart);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            temporary->m_fd = fd;
            temporary->m_path = candidate;
        } else if ((lastError = errno) != EEXIST) {
            break;
        }
    }
    if (temporary->m_fd < 0) {
        error = reasonFor(lastError);
        return nullptr;
    }
    struct stat made {};
    if (temporary->m_entry &&
        (::fstat(temporary->m_fd, &made) != 0 ||
         !temporary->m_entry->record({made.st_dev, made.st_ino, temporary->m_path}))) {
        q7Log("SaveTemporary::create() CANNOT RECORD %s: %s, line %d", temporary->m_path.c_str(),
              reasonFor(errno).c_str(), __LINE__);
        temporary->m_entry.reset();
    }
    if (replaces)
        ::fchmod(temporary->m_fd, replaced.st_mode & 0777);
    return temporary;
}

SaveTemporary::~SaveTemporary()
{
    remove();
}

void SaveTemporary::remove()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
    // Last, once nothing is left for the entry to name.
    m_entry.reset();
}

bool SaveTemporary::write(const char* data, std::size_t size, std::string& error)
{
    if (m_fd < 0) {
        error = reasonFor(EBADF);
        return false;
    }
    if (!writeWhole(m_fd, data, size)) {
        error = reasonFor(errno);
        return false;
    }
    m_size += size;
    return true;
}

bool SaveTemporary::commit(std::string& error)
{
    if (m_fd < 0) {
        error = reasonFor(EBADF);
        return false;
    }
    const auto fail = [this, &error](int errorNumber) {
        error = reasonFor(errorNumber);
        remove();
        return false;
    };
    // A file system that cannot flush (EINVAL) keeps the file as well as it can.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail(errno);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0 && errno != EINTR)
        return fail(errno);
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    m_path.clear();
    syncFolder(folderOf(m_target));
    m_entry.reset();
    return true;
}

void SaveTemporary::cancel()
{
    remove();
}

QString SaveJournal::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/pagewick/saves-under-way";
}

int SaveJournal::sweep()
{
    const std::string folder = QFile::encodeName(SaveJournal::folder()).toStdString();
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* found = ::readdir(listing)) {
        const std::string_view name = found->d_name;
        if (!name.ends_with(kEntrySuffix))
            continue;
        const std::string path = folder + "/" + std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat entry {};
        // Locked: its save is still being written, by this program or another.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &entry) != 0 || !S_ISREG(entry.st_mode) ||
            entry.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        std::string text;
        Record record;
        bool served = false;
        if (readAll(fd, text) && parseRecord(text, record))
            served = removeLeftover(record, removed);
        else
            served = std::time(nullptr) - entry.st_mtim.tv_sec > kUnfilledEntryAge;
        if (served)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

} // namespace Q7_NS
