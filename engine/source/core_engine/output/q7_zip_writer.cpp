/*
 * Builds a ZIP archive from memory blocks and folder names. Each entry goes out as a provisional
 * local header, an optional encryption header and its stored or deflated data, after which the
 * header is rewritten in place or, for an encrypted entry, a data descriptor follows. The entry's
 * record then waits in memory until closing writes the central directory. The free functions check
 * the handle, pass the call to its writer and leave the outcome in process-wide variables that no
 * lock guards. The deflater pulls input and pushes output through the writer itself, so the
 * running CRC and counters belong to one entry at a time.
 */
#include "core_engine/output/q7_zip_writer.h"

#include "core_engine/output/q7_deflate.h"

#include "core_engine/foundation/q7_atomic_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Q7_NS {

ZipResult zipLastResult = ZipResult::Ok;
std::string zipLastError;

namespace {

// Stored data is copied in blocks of this size: an entry of 40000 bytes takes blocks of 16384,
// 16384 and 7232.
constexpr std::size_t kTransferSize = 16384;
// Applies to the name as passed in; the slash appended to a folder name comes on top, so a stored
// name can reach 1024 bytes, well within the 16-bit length field.
constexpr std::size_t kMaxNameBytes = 1023;
constexpr std::uint16_t kVersionMadeBy = 0x0314; // UNIX, format version 2.0
constexpr std::uint16_t kVersionNeeded = 20;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
// The mode sits in the upper 16 bits, which readers interpret as UNIX permissions because the high
// byte of kVersionMadeBy says UNIX.
constexpr std::uint32_t kExternalFile = 0x81B60000;   // UNIX mode 0100666
constexpr std::uint32_t kExternalFolder = 0x41FF0010; // UNIX mode 040777, MS-DOS folder bit
constexpr std::uint32_t kEncryptionHeaderSize = 12;
// Without ZIP64 every offset and size is 32 bits and the entry count 16 bits.
constexpr std::uint64_t kMaxArchiveBytes = 0xFFFFFFFFull;
constexpr std::size_t kMaxEntries = 0xFFFF;
constexpr int kDeflateLevel = 8;

/// CRC-32 of the ZIP application note (reflected 0xEDB88320), eight bytes per step.
class Crc32 {
public:
    Crc32()
    {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            m_table[0][n] = c;
        }
        // Table t holds the CRC effect of a byte that is followed by t zero bytes, each table
        // derived from the one before. This lets update() look up eight bytes independently and
        // combine them with XOR.
        for (std::uint32_t n = 0; n < 256; ++n) {
            for (int t = 1; t < 8; ++t)
                m_table[t][n] = (m_table[t - 1][n] >> 8) ^ m_table[0][m_table[t - 1][n] & 0xFF];
        }
    }

    // One plain table step with no inversion before or after. The cipher's key update depends on
    // this raw form as much as the checksum does.
    std::uint32_t byte(std::uint32_t crc, std::uint8_t b) const
    {
        return m_table[0][(crc ^ b) & 0xFF] ^ (crc >> 8);
    }

    /// Continues a running (not yet inverted) CRC over `size` bytes.
    std::uint32_t update(std::uint32_t crc, const std::uint8_t* p, std::size_t size) const
    {
        while (size >= 8) {
            // The word is assembled by shifts, so the result does not depend on the host's byte
            // order. The cast on p[3] keeps a byte of 0x80 or more from being shifted into the
            // sign bit of an int.
            const std::uint32_t lo = crc ^ (p[0] | p[1] << 8 | p[2] << 16 |
                                            static_cast<std::uint32_t>(p[3]) << 24);
            // The earliest byte has seven bytes after it and so uses table 7, while p[7] has none
            // and uses table 0.
            crc = m_table[7][lo & 0xFF] ^ m_table[6][(lo >> 8) & 0xFF] ^
                  m_table[5][(lo >> 16) & 0xFF] ^ m_table[4][lo >> 24] ^ m_table[3][p[4]] ^
                  m_table[2][p[5]] ^ m_table[1][p[6]] ^ m_table[0][p[7]];
            p += 8;
            size -= 8;
        }
        // Handles the last zero to seven bytes one at a time.
        while (size-- > 0)
            crc = byte(crc, *p++);
        return crc;
    }

private:
    std::uint32_t m_table[8][256];
};

const Crc32& crcTable()
{
    // Built on first use and then shared by the checksum and the cipher; the language guarantees a
    // single initialisation even with several threads.
    static const Crc32 table;
    return table;
}

/// Little-endian record builder for the fixed-layout headers.
class HeaderBytes {
public:
    // Keeps only the low 16 bits of the value, low byte first: 0x0314 is stored as 14 03. Callers
    // must make sure that larger values cannot occur.
    HeaderBytes& u16(std::uint32_t v)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(v));
        m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    // Low half first, so the signature 0x04034B50 becomes the bytes 50 4B 03 04.
    HeaderBytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    HeaderBytes& text(const std::string& s)
    {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

bool hasStoredSuffix(const std::string& name)
{
    static constexpr std::string_view kSuffixes[] = {".Z",   ".zip", ".zoo", ".arc",
                                                     ".lzh", ".arj", ".gz",  ".tgz"};
    // Only the text from the last dot counts: "a.tar.GZ" is compared as ".GZ" and matches, while
    // "x.zip/readme" gives ".zip/readme" and does not.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string_view suffix = std::string_view(name).substr(dot);
    auto sameIgnoringCase = [suffix](std::string_view candidate) {
        // The four-iterator form also compares lengths, so ".zipx" does not match ".zip". Only
        // ASCII letters are folded, whatever the locale.
        return std::equal(suffix.begin(), suffix.end(), candidate.begin(), candidate.end(),
                          [](char a, char b) {
                              auto lower = [](char c) {
                                  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                                              : c;
                              };
                              return lower(a) == lower(b);
                          });
    };
    return std::any_of(std::begin(kSuffixes), std::end(kSuffixes), sameIgnoringCase);
}

enum class EntryKind { Data, Folder };

/// True when unpacking the entry (its name as written) creates what was added inside the
/// folder it is unpacked into: no absolute or drive-letter name, no ".." component, and for
/// data a last component that names a file, since unzip tools make a folder of a name ending
/// in a slash and drop its bytes.
bool unpacksInPlace(std::string_view name, EntryKind kind)
{
    // Expects backslashes to be slashes already, as makeEntryInfo leaves them; otherwise a name
    // such as "..\x" would count as one harmless component.
    if (name.empty() || name.front() == '/')
        return false;
    const bool driveLetter = name.size() >= 2 && name[1] == ':' &&
                             ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (driveLetter)
        return false;
    std::string_view last;
    // Walks the components and leaves the final one in last. "a/../b" is refused at its second
    // component, "a..b" passes because whole components are compared, and "dir/" ends with an
    // empty last, which only a folder may have.
    for (std::string_view rest = name;;) {
        const std::size_t slash = rest.find('/');
        last = rest.substr(0, slash);
        if (last == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return kind == EntryKind::Folder || (!last.empty() && last != ".");
}

} // namespace

/// One entry's directory record, kept until the central directory is written at close.
struct ZipEntryInfo {
    std::uint16_t versionMadeBy = kVersionMadeBy;
    std::uint16_t versionNeeded = kVersionNeeded;
    // Goes into the central directory, while localFlags goes into the local header. finishEntry
    // brings the two into agreement once the data is written.
    std::uint16_t flags = 0;
    std::uint16_t localFlags = 0;
    std::uint16_t method = kMethodStored;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc = 0;
    // Includes the 12 bytes of the encryption header when the entry is encrypted.
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    // Both extra lengths stay zero because no extra field is written after the name.
    std::uint16_t extraLength = 0;
    std::uint16_t centralExtraLength = 0;
    std::uint16_t commentLength = 0;
    std::uint16_t diskNumber = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    // Position of the local header from the start of the archive; both the rewrite and the central
    // directory use it.
    std::uint32_t localHeaderOffset = 0;
    std::string name;
};

/// Writes one archive through an atomic file writer, which replaces the target when the archive
/// is closed. Once any write fails the archive is spoilt: later adds and the close report
/// WriteFailed, the reason stays in zipLastError, and the temporary file is removed.
class ZipWriter final : public DeflateIO_IF {
public:
    static std::unique_ptr<ZipWriter> create(const char* fileName, const char* password);
    ~ZipWriter() override;

    ZipResult add(const char* name, const std::uint8_t* data, std::uint32_t length, bool compress,
                  EntryKind kind);
    ZipResult close();

    std::size_t readInput(std::uint8_t* buffer, std::size_t size) override;
    std::size_t writeOutput(const std::uint8_t* data, std::size_t size) override;

private:
    ZipWriter() = default;

    ZipResult spoil();
    bool writeRaw(const std::uint8_t* data, std::size_t size);
    bool writeEntryData(const std::uint8_t* data, std::size_t size);
    ZipEntryInfo makeEntryInfo(const char* rawName, std::uint32_t length, bool compress,
                               EntryKind kind) const;
    bool writeEntryBody(ZipEntryInfo& info, const std::uint8_t* data, std::uint32_t length,
                        bool encrypted);
    bool finishEntry(ZipEntryInfo& info, bool encrypted);
    bool writeLocalHeader(const ZipEntryInfo& info);
    bool rewriteLocalHeader(const ZipEntryInfo& info);
    bool writeEncryptionHeader(std::uint16_t dosTime);
    bool writeStoredData();
    bool writeDeflatedData(std::uint16_t& flags);
    bool writeCentralDirectory();
    bool finishFile();

    void initKeys();
    void updateKeys(std::uint8_t c);
    std::uint8_t encryptByte(std::uint8_t c);

    std::unique_ptr<AtomicFileWriter> m_out;
    // Empty when the archive has no password; initKeys relies on a value being present.
    std::optional<std::string> m_password;
    // Size of the archive so far and hence the offset of the next append. Rewriting a header in
    // place must not change it.
    std::uint64_t m_bytesWritten = 0;
    bool m_closed = false;
    bool m_spoilt = false;
    // True only while an entry's data passes through writeEntryData; headers, descriptors and the
    // directory go out unencrypted.
    bool m_encrypting = false;
    std::uint32_t m_keys[3] = {0, 0, 0};

    // Borrowed from the caller of add() for the length of that call and reset to null after the
    // data is written.
    const std::uint8_t* m_source = nullptr;
    std::uint32_t m_sourceLength = 0;
    std::uint32_t m_sourcePos = 0;
    // Running CRC of the plain data, not yet inverted.
    std::uint32_t m_crc = 0;
    std::uint32_t m_bytesRead = 0;
    // Bytes of entry data after compression and encryption, without the 12-byte encryption header.
    std::uint64_t m_entryBytesWritten = 0;

    std::array<std::uint8_t, kTransferSize> m_transfer{};
    // Created for the first deflated entry and reused by later ones, so it must be reset before
    // each run.
    std::unique_ptr<DeflateState> m_deflate;
    std::vector<std::uint8_t> m_scratch;
    std::vector<ZipEntryInfo> m_entries;
};

std::unique_ptr<ZipWriter> ZipWriter::create(const char* fileName, const char* password)
{
    if (fileName == nullptr || *fileName == '\0')
        return nullptr;
    std::unique_ptr<ZipWriter> writer(new ZipWriter());
    if (password != nullptr && *password != '\0')
        writer->m_password = password;
    writer->m_out = std::make_unique<AtomicFileWriter>(fileName);
    if (!writer->m_out->isOpen()) {
        zipLastError = writer->m_out->error();
        return nullptr;
    }
    return writer;
}

ZipWriter::~ZipWriter() = default;

// Records only the first failure. add() calls this again after a lower layer has already spoilt
// the archive, and the check keeps the earlier reason from being overwritten.
ZipResult ZipWriter::spoil()
{
    if (!m_spoilt)
        zipLastError = m_out->error();
    m_spoilt = true;
    m_encrypting = false;
    return ZipResult::WriteFailed;
}

// Every appended byte passes through here, which keeps m_bytesWritten equal to the file position
// and all offsets within 32 bits.
bool ZipWriter::writeRaw(const std::uint8_t* data, std::size_t size)
{
    if (m_spoilt)
        return false;
    if (m_bytesWritten + size > kMaxArchiveBytes) {
        zipLastError = "cannot write " + m_out->targetPath() + ": an archive without ZIP64 holds at most 4 GB";
        // Set directly instead of through spoil(), which would replace the message above with the
        // file writer's own error.
        m_spoilt = true;
        return false;
    }
    if (size > 0 && !m_out->write(data, size)) {
        spoil();
        return false;
    }
    m_bytesWritten += size;
    return true;
}

// Encrypts into m_scratch when needed, since the caller's block is const. Blocks must arrive in
// file order because each byte advances the cipher keys.
bool ZipWriter::writeEntryData(const std::uint8_t* data, std::size_t size)
{
    if (m_encrypting) {
        // Twice the largest block so far, so that growing stops early.
        if (m_scratch.size() < size)
            m_scratch.resize(2 * size);
        for (std::size_t i = 0; i < size; ++i)
            m_scratch[i] = encryptByte(data[i]);
        data = m_scratch.data();
    }
    if (!writeRaw(data, size))
        return false;
    m_entryBytesWritten += size;
    return true;
}

// Feeds both the deflater and the stored path, and returns 0 once the source is used up. The CRC
// is taken here because ZIP checksums the data before compression and encryption.
std::size_t ZipWriter::readInput(std::uint8_t* buffer, std::size_t size)
{
    const std::size_t n = std::min<std::size_t>(size, m_sourceLength - m_sourcePos);
    std::memcpy(buffer, m_source + m_sourcePos, n);
    m_crc = crcTable().update(m_crc, buffer, n);
    m_sourcePos += static_cast<std::uint32_t>(n);
    m_bytesRead += static_cast<std::uint32_t>(n);
    return n;
}

// Reports the whole size or 0, never a partial count, so that the deflater can notice a failed
// write.
std::size_t ZipWriter::writeOutput(const std::uint8_t* data, std::size_t size)
{
    return writeEntryData(data, size) ? size : 0;
}

// Sets the fixed start values of the traditional PKWARE cipher (0x12345678, 0x23456789 and
// 0x34567890 in hexadecimal) and mixes in the password. This happens anew for each encrypted
// entry, so that each one can be decrypted on its own.
void ZipWriter::initKeys()
{
    m_keys[0] = 305419896u;
    m_keys[1] = 591751049u;
    m_keys[2] = 878082192u;
    for (const char c : *m_password)
        updateKeys(static_cast<std::uint8_t>(c));
}

void ZipWriter::updateKeys(std::uint8_t c)
{
    const Crc32& crc = crcTable();
    // The order matters: the second key uses the new first key, and the third uses the top byte of
    // the new second key. The arithmetic relies on unsigned 32-bit wrap-around.
    m_keys[0] = crc.byte(m_keys[0], c);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = crc.byte(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
}

std::uint8_t ZipWriter::encryptByte(std::uint8_t c)
{
    // With a third key of 16, temp is 18, 18 * 19 is 342 and the mask is 342 >> 8 = 1. Cutting
    // temp to 16 bits keeps the product within 32 bits.
    const std::uint32_t temp = (m_keys[2] | 2) & 0xFFFF;
    const auto mask = static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
    // The keys advance with the plain byte, after the mask was taken from their old state; a
    // decoder can only stay in step if this order holds.
    updateKeys(c);
    return c ^ mask;
}

bool ZipWriter::writeEncryptionHeader(std::uint16_t dosTime)
{
    initKeys();
    std::uint8_t header[kEncryptionHeaderSize];
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (std::size_t i = 0; i + 1 < kEncryptionHeaderSize; ++i)
        header[i] = static_cast<std::uint8_t>(std::rand() >> 7);
    // With sizes in a data descriptor, the check byte is the high byte of the entry time.
    header[kEncryptionHeaderSize - 1] = static_cast<std::uint8_t>(dosTime >> 8);
    // Encrypting the header also advances the keys, and the entry data continues from that state.
    for (std::uint8_t& b : header)
        b = encryptByte(b);
    // Bypasses writeEntryData, which would leave these 12 bytes counted twice, as finishEntry adds
    // them itself.
    return writeRaw(header, sizeof header);
}

namespace {

// Gives 30 fixed bytes plus the name. The first write and the rewrite share it, so the name must
// not change in between, or the rewritten header would no longer fit in front of the data.
HeaderBytes localHeader(const ZipEntryInfo& info)
{
    HeaderBytes h;
    h.u32(0x04034B50).u16(info.versionNeeded).u16(info.localFlags).u16(info.method);
    h.u16(info.dosTime).u16(info.dosDate).u32(info.crc).u32(info.compressedSize);
    h.u32(info.uncompressedSize).u16(static_cast<std::uint32_t>(info.name.size()));
    h.u16(info.extraLength).text(info.name);
    return h;
}

} // namespace

bool ZipWriter::writeLocalHeader(const ZipEntryInfo& info)
{
    const HeaderBytes h = localHeader(info);
    return writeRaw(h.bytes().data(), h.bytes().size());
}

// Overwrites the provisional header at its recorded offset without moving the append position.
bool ZipWriter::rewriteLocalHeader(const ZipEntryInfo& info)
{
    if (m_spoilt)
        return false;
    const HeaderBytes h = localHeader(info);
    if (m_out->writeAt(info.localHeaderOffset, h.bytes().data(), h.bytes().size()))
        return true;
    spoil();
    return false;
}

// Writes nothing for a folder, whose source length is 0.
bool ZipWriter::writeStoredData()
{
    while (m_sourcePos < m_sourceLength) {
        const std::size_t n = readInput(m_transfer.data(), m_transfer.size());
        if (!writeEntryData(m_transfer.data(), n))
            return false;
    }
    return true;
}

bool ZipWriter::writeDeflatedData(std::uint16_t& flags)
{
    if (!m_deflate)
        m_deflate = std::make_unique<DeflateState>(*this);
    m_deflate->resetTrees();
    m_deflate->resetMatcher(kDeflateLevel, flags);
    const std::uint64_t written = m_deflate->deflate();
    // Besides the reported errors, the deflater's byte count must match what reached the archive
    // and the whole source must have been read; otherwise the entry counts as failed.
    return m_deflate->error().empty() && !m_deflate->outputFailed() && !m_spoilt &&
           written == m_entryBytesWritten && m_bytesRead == m_sourceLength;
}

// Fills in what is known before the data is written. It must run directly before the local header
// goes out, because it takes the current archive size as the header's offset.
ZipEntryInfo ZipWriter::makeEntryInfo(const char* rawName, std::uint32_t length, bool compress,
                                      EntryKind kind) const
{
    ZipEntryInfo info;
    info.name.assign(rawName, ::strnlen(rawName, kMaxNameBytes));
    // Done before the suffix test here and the path check in add(), both of which look for forward
    // slashes only.
    std::replace(info.name.begin(), info.name.end(), '\\', '/');
    const bool folder = kind == EntryKind::Folder;
    // Calling back() needs a non-empty name, which add() has checked.
    if (folder && info.name.back() != '/')
        info.name += '/';
    if (!folder && compress && !hasStoredSuffix(info.name))
        info.method = kMethodDeflated;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const ZipDosDateTime stamp = zipDosDateTime(local);
    info.dosTime = stamp.time;
    info.dosDate = stamp.date;
    info.externalAttributes = folder ? kExternalFolder : kExternalFile;
    info.internalAttributes = folder ? 0 : 1;
    const bool encrypted = m_password.has_value() && !folder;
    // Each entry starts with the descriptor flag because its CRC is not known yet; finishEntry
    // clears it for unencrypted entries.
    info.flags = kFlagDataDescriptor | (encrypted ? kFlagEncrypted : 0);
    info.localFlags = info.flags;
    // A stored size is known in advance: 100 bytes give 100, or 112 when encrypted. A deflated
    // entry keeps 0 here until finishEntry.
    if (info.method == kMethodStored && !folder)
        info.compressedSize = length + (encrypted ? kEncryptionHeaderSize : 0);
    info.uncompressedSize = folder ? 0 : length;
    info.localHeaderOffset = static_cast<std::uint32_t>(m_bytesWritten);
    return info;
}

bool ZipWriter::writeEntryBody(ZipEntryInfo& info, const std::uint8_t* data, std::uint32_t length,
                               bool encrypted)
{
    // Resets all per-entry state, so nothing carries over from the entry before. A null block
    // counts as length 0.
    m_source = data;
    m_sourceLength = data != nullptr ? length : 0;
    m_sourcePos = 0;
    m_crc = 0xFFFFFFFFu;
    m_bytesRead = 0;
    m_entryBytesWritten = 0;
    if (encrypted) {
        if (!writeEncryptionHeader(info.dosTime))
            return false;
        m_encrypting = true;
    }
    const bool written = info.method == kMethodDeflated ? writeDeflatedData(info.flags)
                                                        : writeStoredData();
    // Switched off before finishEntry runs, since the data descriptor must be written in plain
    // form.
    m_encrypting = false;
    m_source = nullptr;
    return written;
}

// Settles the CRC and sizes from the counters gathered while writing, then puts them where a
// reader will look for them.
bool ZipWriter::finishEntry(ZipEntryInfo& info, bool encrypted)
{
    info.crc = m_sourceLength == 0 ? 0 : m_crc ^ 0xFFFFFFFFu;
    info.compressedSize =
        static_cast<std::uint32_t>(m_entryBytesWritten + (encrypted ? kEncryptionHeaderSize : 0));
    info.uncompressedSize = m_bytesRead;
    if (encrypted) {
        // The header already went out encrypted in front of the data, so it cannot be
        // rewritten; the final values follow the data instead.
        info.flags = info.localFlags;
        HeaderBytes descriptor;
        descriptor.u32(0x08074B50).u32(info.crc).u32(info.compressedSize);
        descriptor.u32(info.uncompressedSize);
        return writeRaw(descriptor.bytes().data(), descriptor.bytes().size());
    }
    // The rewritten header carries the real CRC and sizes and no descriptor follows, so the flag
    // has to go from both headers.
    info.flags &= static_cast<std::uint16_t>(~kFlagDataDescriptor);
    info.localFlags = info.flags;
    return rewriteLocalHeader(info);
}

// Bad arguments leave the archive usable, whereas a failure after the header has gone out spoils
// it, because the partial entry cannot be taken back.
ZipResult ZipWriter::add(const char* rawName, const std::uint8_t* data, std::uint32_t length,
                         bool compress, EntryKind kind)
{
    if (rawName == nullptr || *rawName == '\0')
        return ZipResult::BadArguments;
    if (kind == EntryKind::Data && (data == nullptr || length == 0))
        return ZipResult::BadArguments;
    if (m_spoilt || m_closed)
        return ZipResult::WriteFailed;
    if (m_entries.size() >= kMaxEntries)
        return spoil();

    ZipEntryInfo info = makeEntryInfo(rawName, length, compress, kind);
    // Refused before anything is written, so the archive takes further entries.
    if (!unpacksInPlace(info.name, kind))
        return ZipResult::BadArguments;
    const bool encrypted = (info.flags & kFlagEncrypted) != 0;
    if (!writeLocalHeader(info))
        return spoil();
    if (!writeEntryBody(info, kind == EntryKind::Data ? data : nullptr, length, encrypted))
        return spoil();
    if (!finishEntry(info, encrypted))
        return spoil();
    // Recorded only once complete, so the central directory lists finished entries alone.
    m_entries.push_back(std::move(info));
    return ZipResult::Ok;
}

bool ZipWriter::writeCentralDirectory()
{
    // The directory starts where the last entry ended. A single stored, unencrypted "a.txt" of 5
    // bytes gives start 40 (30 + 5 + 5), one 51-byte record and a 22-byte end record, 113 bytes in
    // all.
    const std::uint64_t start = m_bytesWritten;
    for (const ZipEntryInfo& e : m_entries) {
        HeaderBytes h;
        h.u32(0x02014B50).u16(e.versionMadeBy).u16(e.versionNeeded).u16(e.flags).u16(e.method);
        h.u16(e.dosTime).u16(e.dosDate).u32(e.crc).u32(e.compressedSize).u32(e.uncompressedSize);
        h.u16(static_cast<std::uint32_t>(e.name.size())).u16(e.centralExtraLength);
        h.u16(e.commentLength).u16(e.diskNumber).u16(e.internalAttributes);
        h.u32(e.externalAttributes).u32(e.localHeaderOffset).text(e.name);
        if (!writeRaw(h.bytes().data(), h.bytes().size()))
            return false;
    }
    // Fits the 16-bit fields because add() stops at kMaxEntries.
    const auto count = static_cast<std::uint32_t>(m_entries.size());
    HeaderBytes end;
    // Both disk numbers are 0 and the count appears twice, for this disk and in total, as the
    // archive is a single volume.
    end.u32(0x06054B50).u16(0).u16(0).u16(count).u16(count);
    end.u32(static_cast<std::uint32_t>(m_bytesWritten - start)).u32(static_cast<std::uint32_t>(start));
    end.u16(0);
    return writeRaw(end.bytes().data(), end.bytes().size());
}

bool ZipWriter::finishFile()
{
    if (m_out->commit())
        return true;
    zipLastError = m_out->error();
    return false;
}

ZipResult ZipWriter::close()
{
    if (m_closed)
        return ZipResult::WriteFailed;
    // A spoilt archive skips the directory and, through the test below, the commit, so the target
    // file is not replaced.
    const bool written = !m_spoilt && writeCentralDirectory();
    // Set whatever the outcome, so a later add or second close reports WriteFailed.
    m_closed = true;
    m_entries.clear();
    if (!written || !finishFile()) {
        m_out->discard();
        return ZipResult::WriteFailed;
    }
    zipLastError.clear();
    return ZipResult::Ok;
}

ZipHandle::ZipHandle(std::unique_ptr<ZipWriter> aWriter)
    : writer(std::move(aWriter))
{
}

// Defined here, where ZipWriter is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
ZipHandle::~ZipHandle() = default;

namespace {

// Gives null for a null handle or a foreign kind tag, which the callers report as BadArguments.
ZipWriter* usableWriter(ZipHandle* handle)
{
    if (handle == nullptr || handle->kind != ZipHandle::kZipWriterKind)
        return nullptr;
    return handle->writer.get();
}

} // namespace

std::unique_ptr<ZipHandle> zipCreate(const char* fileName, const char* password)
{
    std::unique_ptr<ZipWriter> writer = ZipWriter::create(fileName, password);
    if (!writer) {
        zipLastResult = ZipResult::CreateFailed;
        return nullptr;
    }
    zipLastResult = ZipResult::Ok;
    return std::make_unique<ZipHandle>(std::move(writer));
}

void zipAddFromMemory(ZipHandle* handle, const char* nameInArchive, const std::uint8_t* data,
                      std::uint32_t length, bool compress)
{
    ZipWriter* writer = usableWriter(handle);
    zipLastResult = writer == nullptr
                        ? ZipResult::BadArguments
                        : writer->add(nameInArchive, data, length, compress, EntryKind::Data);
}

void zipAddFolder(ZipHandle* handle, const char* name)
{
    ZipWriter* writer = usableWriter(handle);
    zipLastResult = writer == nullptr ? ZipResult::BadArguments
                                      : writer->add(name, nullptr, 0, false, EntryKind::Folder);
}

// Takes the handle over, so the writer is freed on return whether or not closing succeeded.
ZipResult zipClose(std::unique_ptr<ZipHandle> handle)
{
    ZipWriter* writer = usableWriter(handle.get());
    zipLastResult = writer == nullptr ? ZipResult::BadArguments : writer->close();
    return zipLastResult;
}

ZipDosDateTime zipDosDateTime(const std::tm& local)
{
    // The format counts years from 1980 in seven bits; clamp clocks outside that range.
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    // A clock before 1980 becomes 1980-01-01 00:00:00 as a whole, since clamping the year alone
    // would leave an arbitrary day in 1980. After 2107 only the year is clamped.
    const bool early = local.tm_year + 1900 < 1980;
    const int month = early ? 1 : local.tm_mon + 1;
    const int day = early ? 1 : local.tm_mday;
    const int hour = early ? 0 : local.tm_hour;
    const int minute = early ? 0 : local.tm_min;
    // A leap second of 60 would be stored as 30, beyond the field's highest valid value of 29.
    const int second = early ? 0 : std::min(local.tm_sec, 59);
    // For 2024-03-15 13:45:30 the date is 44 << 9 | 3 << 5 | 15 = 0x586F and the time is 13 << 11
    // | 45 << 5 | 15 = 0x6DAF.
    return {static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day),
            static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2)};
}

} // namespace Q7_NS
