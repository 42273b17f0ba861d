#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace Q7_NS {

/// Outcome of a ZIP writer operation; every operation also leaves it in zipLastResult.
enum class ZipResult : std::uint32_t {
    Ok = 0,
    CreateFailed = 0x00000200,  ///< the archive file could not be created
    WriteFailed = 0x00000400,   ///< an entry, its data or the directory could not be written
    BadArguments = 0x00010000,  ///< null handle, empty or unsafe name, null or empty memory block
};

/// The result of the latest ZIP writer operation in this process.
extern ZipResult zipLastResult;
/// Why the latest archive could not be created or written, naming the file and the system's
/// reason; empty after an archive was closed successfully.
extern std::string zipLastError;

class ZipWriter;

/// An open archive: a kind tag (2 for a ZIP writer) and the writer it owns. The archive file
/// appears at its path only when zipClose succeeds; a handle destroyed without zipClose, or
/// one whose writing failed, leaves no file behind and the previous file at the path as it was.
struct ZipHandle {
    static constexpr int kZipWriterKind = 2;

    explicit ZipHandle(std::unique_ptr<ZipWriter> aWriter);
    ~ZipHandle();
    ZipHandle(const ZipHandle&) = delete;
    ZipHandle& operator=(const ZipHandle&) = delete;

    int kind = kZipWriterKind;
    std::unique_ptr<ZipWriter> writer;
};

/// Starts a new archive for `fileName`. A non-empty `password` (may be null) encrypts the data
/// entries with the traditional PKWARE cipher. Returns null, with zipLastResult CreateFailed,
/// when the file cannot be created.
std::unique_ptr<ZipHandle> zipCreate(const char* fileName, const char* password);

/// Adds one file entry holding `length` bytes from `data`, deflated when `compress` is true
/// (names with an already-compressed suffix such as ".gz" are always stored). Backslashes in
/// the name become slashes; names are cut at 1023 bytes. A name that would not unpack as a
/// file inside the archive's folder (absolute, with a drive letter or a ".." component, or
/// ending in a slash or "/.") gives BadArguments and adds nothing; the archive stays usable.
void zipAddFromMemory(ZipHandle* handle, const char* nameInArchive, const std::uint8_t* data,
                      std::uint32_t length, bool compress);

/// Adds a folder entry; a slash is appended to the name when missing. An absolute name or one
/// with a ".." component gives BadArguments and adds nothing.
void zipAddFolder(ZipHandle* handle, const char* name);

/// Writes the central directory, closes the file and frees the writer. The archive replaces
/// the file at its path only when every entry and the directory were written.
ZipResult zipClose(std::unique_ptr<ZipHandle> handle);

/// MS-DOS date and time fields of the ZIP format (2-second resolution, years 1980 to 2107).
struct ZipDosDateTime {
    std::uint16_t date;
    std::uint16_t time;
};
ZipDosDateTime zipDosDateTime(const std::tm& local);

} // namespace Q7_NS
