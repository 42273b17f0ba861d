/*
 * Writes archives through the zip functions and checks them three ways: with a record parser of
 * its own, with Python's zipfile and with unzip. A test creates a handle, adds folders and memory
 * blocks and closes it; the outcome of an add is read from the global zipLastResult, so it has to
 * be looked at before the next call replaces it. Entry couples what is passed in with what must
 * come out, and the helpers derive the expected listing and folder tree from it. The fixture gives
 * a test a temporary folder of its own, which also shows whether stray files are left behind.
 */
#include "core_engine/output/q7_zip_writer.h"

#include "core_engine/output/deflate_corpus.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Q7_NS;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads little-endian, so the bytes 50 4B give 0x4B50. at() throws on a position past the end,
// which turns a truncated archive into a test failure instead of a stray read.
std::uint16_t u16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

// The upper half is widened to 32 unsigned bits before the shift, because a 16-bit value would
// otherwise be shifted as a signed int.
std::uint32_t u32(const Bytes& b, std::size_t at)
{
    return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

// Filled by position in parseZip(), so the order of the members must follow the order of the
// initializers there.
struct CentralRecord {
    std::uint16_t madeBy, needed, flags, method, time, date;
    std::uint32_t crc, compressedSize, size;
    std::uint16_t internal;
    std::uint32_t external, offset;
    std::string name;
};

// Also filled by position, in parseLocal(). The last member is not stored in the header but
// computed as the place where the entry's data begins.
struct LocalRecord {
    std::uint16_t needed, flags, method, time, date;
    std::uint32_t crc, compressedSize, size;
    std::string name;
    std::size_t dataStart;
};

/// Our own reading of the archive's records, independent of the writer's code.
struct ParsedZip {
    std::vector<CentralRecord> central;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t entriesTotal = 0;
    std::uint32_t dirSize = 0;
    std::uint32_t dirOffset = 0;
};

ParsedZip parseZip(const Bytes& b)
{
    ParsedZip z;
    // The end record is 22 bytes long when the archive has no comment, so it is looked for at
    // exactly that distance from the end of the file.
    const std::size_t end = b.size() - 22;
    EXPECT_EQ(u32(b, end), 0x06054B50u);
    z.entriesOnDisk = u16(b, end + 8);
    z.entriesTotal = u16(b, end + 10);
    z.dirSize = u32(b, end + 12);
    z.dirOffset = u32(b, end + 16);
    // The directory must reach right up to the end record, with no gap or overlap.
    EXPECT_EQ(z.dirOffset + z.dirSize, end);
    std::size_t at = z.dirOffset;
    while (at < end) {
        EXPECT_EQ(u32(b, at), 0x02014B50u);
        // The name length comes from offset 28 and the name itself starts after the 46 fixed
        // bytes. Extra-field and comment lengths are not read.
        CentralRecord r{u16(b, at + 4),  u16(b, at + 6),  u16(b, at + 8),  u16(b, at + 10),
                        u16(b, at + 12), u16(b, at + 14), u32(b, at + 16), u32(b, at + 20),
                        u32(b, at + 24), u16(b, at + 36), u32(b, at + 38), u32(b, at + 42),
                        std::string(b.begin() + static_cast<long>(at) + 46,
                                    b.begin() + static_cast<long>(at) + 46 + u16(b, at + 28))};
        // Steps over the fixed part and the name. This fits records without extra field or
        // comment; if one had them, the signature check of the next round would fail.
        at += 46 + r.name.size();
        z.central.push_back(r);
    }
    return z;
}

LocalRecord parseLocal(const Bytes& b, std::size_t at)
{
    EXPECT_EQ(u32(b, at), 0x04034B50u);
    const std::uint16_t nameLength = u16(b, at + 26);
    // The data starts after the 30 fixed bytes, the name and the extra field, whose length is at
    // offset 28. With the name "mimetype" and no extra field that is 30 + 8 = 38.
    return {u16(b, at + 4),
            u16(b, at + 6),
            u16(b, at + 8),
            u16(b, at + 10),
            u16(b, at + 12),
            u32(b, at + 14),
            u32(b, at + 18),
            u32(b, at + 22),
            std::string(b.begin() + static_cast<long>(at) + 30,
                        b.begin() + static_cast<long>(at) + 30 + nameLength),
            at + 30 + nameLength + u16(b, at + 28)};
}

/// The MS-DOS date and time of the local clock now, as one number that grows with time.
std::uint32_t dosStampNow()
{
    // Uses the writer's own conversion, and puts the date above the time so that two stamps
    // compare in order of time.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    const ZipDosDateTime d = zipDosDateTime(local);
    return static_cast<std::uint32_t>(d.date) << 16 | d.time;
}

// A file that cannot be opened gives an empty vector, which the callers' comparisons then show as
// a difference.
Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct CommandResult {
    int status;
    std::string output;
};

// Runs through the shell with error output merged in, so a failing tool's message can be shown by
// the test. The status is what pclose() returns, where 0 means the command ended with exit code 0;
// it stays -1 if the pipe could not be opened.
CommandResult run(const std::string& command)
{
    CommandResult r{-1, {}};
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return r;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        r.output += buffer;
    r.status = ::pclose(pipe);
    return r;
}

// The reference checksum comes from zlib, not from the code under test.
std::uint32_t crcOf(const std::string& data)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

const std::uint8_t* bytesOf(const std::string& s)
{
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

// nameGiven goes to the writer, nameWritten is what the archive must hold: "META-INF" becomes
// "META-INF/" and backslashes become slashes.
struct Entry {
    std::string nameGiven;
    std::string nameWritten;
    std::string data; // empty for a folder
    bool compress;
    int method; // expected: 0 stored, 8 deflated
};

/// A book-like archive: mimetype first, folders, deflated XML and text, noise and names that
/// must be stored.
std::vector<Entry> sampleEntries()
{
    // The cases include requests for compression that end differently: cover.GZ is stored because
    // of its extension, in whatever case, while bundle.tar is deflated. In "v1.2\\notes" the dot
    // belongs to the folder and is no extension. Noise and a single byte are deflated although
    // that cannot shrink them.
    return {
        {"mimetype", "mimetype", "application/epub+zip", false, 0},
        {"META-INF", "META-INF/", "", false, 0},
        {"META-INF/container.xml", "META-INF/container.xml", pwtest::xmlText(900, 1), true, 8},
        {"OPS/", "OPS/", "", false, 0},
        {"OPS/chapter1.xhtml", "OPS/chapter1.xhtml", pwtest::xmlText(250000, 2), true, 8},
        {"OPS/chapter2.xhtml", "OPS/chapter2.xhtml", pwtest::proseText(90000, 3), true, 8},
        {"OPS/noise.bin", "OPS/noise.bin", pwtest::randomBytes(40000, 4), true, 8},
        {"OPS\\images\\cover.GZ", "OPS/images/cover.GZ", pwtest::randomBytes(3000, 5), true, 0},
        {"OPS/bundle.tar", "OPS/bundle.tar", pwtest::byteRuns(70000, 6), true, 8},
        {"OPS/v1.2\\notes", "OPS/v1.2/notes", "x", true, 8},
    };
}

void addEntries(ZipHandle* zip, const std::vector<Entry>& entries)
{
    // Empty data selects a folder, so an Entry cannot describe a file of no bytes, which the
    // writer refuses anyway.
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.nameGiven);
        if (e.data.empty())
            zipAddFolder(zip, e.nameGiven.c_str());
        else
            zipAddFromMemory(zip, e.nameGiven.c_str(), bytesOf(e.data),
                             static_cast<std::uint32_t>(e.data.size()), e.compress);
        EXPECT_EQ(zipLastResult, ZipResult::Ok);
    }
}

// Prints one line per entry with the fields in the order expectedListing() builds them. testzip()
// takes no password, so it is skipped for encrypted archives; there z.read() checks the CRC while
// reading.
const char* const kPythonLister = R"(
import sys, zipfile
pwd = sys.argv[2].encode() if len(sys.argv) > 2 else None
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip() if pwd is None else None
    if bad is not None:
        print("BAD", bad)
    for i in z.infolist():
        data = z.read(i, pwd=pwd)
        print(i.filename, i.compress_type, i.flag_bits, i.file_size, len(data), i.CRC, sep="|")
)";

class ZipWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() replaces the X characters inside this string, so it has to be writable, and
        // the folder's real name is known just after the call.
        std::string pattern = (fs::temp_directory_path() / "pw_zip_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_archive = m_dir / "book.epub";
        std::ofstream(m_dir / "list.py") << kPythonLister;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string pythonListing(const std::string& password = "") const
    {
        std::string command = "python3 " + (m_dir / "list.py").string() + " " + m_archive.string();
        if (!password.empty())
            command += " " + password;
        const CommandResult r = run(command);
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }

    // The flags differ by kind: folders have 0, deflated and stored entries the value given for
    // them. The size appears twice because the script prints both the recorded size and the number
    // of bytes it read.
    static std::string expectedListing(const std::vector<Entry>& entries, int storedFlags,
                                       int deflatedFlags)
    {
        std::ostringstream out;
        for (const Entry& e : entries) {
            const int flags = e.data.empty() ? 0 : e.method == 8 ? deflatedFlags : storedFlags;
            out << e.nameWritten << '|' << e.method << '|' << flags << '|' << e.data.size() << '|'
                << e.data.size() << '|' << (e.data.empty() ? 0 : crcOf(e.data)) << '\n';
        }
        return out.str();
    }

    /// Every file in the test folder other than the lister script.
    std::vector<std::string> folderListing() const
    {
        // The order of a directory iterator is unspecified, so a caller expecting more than one
        // name has to sort the result.
        std::vector<std::string> names;
        for (const auto& f : fs::directory_iterator(m_dir)) {
            if (f.path().filename() != "list.py")
                names.push_back(f.path().filename().string());
        }
        return names;
    }

    /// Unpacks the archive with unzip into a folder of its own and checks that exactly the
    /// entries come out, inside that folder, with every byte.
    void expectUnzipRecreates(const std::vector<Entry>& entries, const std::string& password = "") const
    {
        const fs::path out = m_dir / "unpacked";
        // Clears an earlier unpacking, so leftovers cannot pass for entries of this archive. The
        // folder stays after the check and then appears in folderListing().
        fs::remove_all(out);
        const std::string options = password.empty() ? "" : " -P " + password;
        // -o overwrites without asking, since nobody could answer a prompt here.
        const CommandResult r = run("unzip -q -o" + options + " " + m_archive.string() + " -d " + out.string());
        EXPECT_EQ(r.status, 0) << r.output;
        std::map<std::string, std::string> expected; // folders end in "/" and hold nothing
        for (const Entry& e : entries) {
            // Every slash ends a parent folder that must exist: "OPS/images/cover.GZ" asks for
            // "OPS/" and "OPS/images/". The bare index expression below creates the key with an
            // empty value.
            for (std::size_t slash = e.nameWritten.find('/'); slash != std::string::npos;
                 slash = e.nameWritten.find('/', slash + 1))
                expected[e.nameWritten.substr(0, slash + 1)];
            if (!e.data.empty())
                expected[e.nameWritten] = e.data;
        }
        std::map<std::string, std::string> found;
        for (const auto& f : fs::recursive_directory_iterator(out)) {
            const std::string relative = fs::relative(f.path(), out).generic_string();
            if (f.is_directory()) {
                found[relative + "/"];
            } else {
                const Bytes b = readFile(f.path());
                found[relative] = std::string(b.begin(), b.end());
            }
        }
        // Equal counts together with a lookup of each expected name make the two sets the same, so
        // an extra file is noticed as well as a missing one.
        EXPECT_EQ(found.size(), expected.size());
        for (const auto& [name, data] : expected) {
            SCOPED_TRACE(name);
            ASSERT_EQ(found.count(name), 1u);
            // Compares inside EXPECT_TRUE so that a difference prints the two sizes and not the
            // whole contents.
            EXPECT_TRUE(found[name] == data) << found[name].size() << " bytes, not " << data.size();
        }
    }

    fs::path m_dir;
    fs::path m_archive;
};

} // namespace

TEST_F(ZipWriterTest, BookArchivePassesUnzipAndPythonWithNamesSizesAndCrcs)
{
    const std::vector<Entry> entries = sampleEntries();
    auto zip = zipCreate(m_archive.c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zipLastResult, ZipResult::Ok);
    addEntries(zip.get(), entries);
    // The handle is moved in, so it is gone after closing whatever the result.
    EXPECT_EQ(zipClose(std::move(zip)), ZipResult::Ok);
    EXPECT_EQ(zipLastResult, ZipResult::Ok);

    const CommandResult unzip = run("unzip -t " + m_archive.string());
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    EXPECT_NE(unzip.output.find("No errors detected"), std::string::npos) << unzip.output;
    // Stored entries have flags 0; deflated ones carry 2, the option bit of the compressor's level
    // 8.
    EXPECT_EQ(pythonListing(), expectedListing(entries, 0, 2));
    // Checked before unpacking, because expectUnzipRecreates() adds a folder of its own. Nothing
    // besides the finished archive may remain.
    EXPECT_EQ(folderListing(), std::vector<std::string>{"book.epub"});
    expectUnzipRecreates(entries);
}

TEST_F(ZipWriterTest, NamesThatWouldNotUnpackInPlaceAreRefusedAndTheArchiveGoesOn)
{
    const std::string data = "refused bytes";
    auto zip = zipCreate(m_archive.c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    // Unzip tools make a folder of a data entry ending in a slash (its bytes are lost), and
    // write absolute or ".." names outside the folder they unpack into.
    const char* const refusedData[] = {
        "chapter/", "chapter\\", "OPS/images/", "/etc/pw_zip_test.txt", "\\root.txt", "../up.txt",
        "OPS/../../up.txt", "OPS\\..\\up.txt", "..", "OPS/..", "C:/windows.txt", "c:drive.txt",
        ".", "OPS/.",
    };
    for (const char* name : refusedData) {
        SCOPED_TRACE(name);
        // Set back before the call so that an old result cannot pass for this one's.
        zipLastResult = ZipResult::Ok;
        zipAddFromMemory(zip.get(), name, bytesOf(data), static_cast<std::uint32_t>(data.size()), true);
        EXPECT_EQ(zipLastResult, ZipResult::BadArguments);
    }
    // A trailing slash is fine for a folder, so this list has just absolute names, names with a
    // ".." component and one with a drive letter, in both kinds of slash.
    for (const char* name : {"/abs", "../up", "OPS/../..", "D:\\folder"}) {
        SCOPED_TRACE(name);
        zipLastResult = ZipResult::Ok;
        zipAddFolder(zip.get(), name);
        EXPECT_EQ(zipLastResult, ZipResult::BadArguments);
    }

    // Dots that are part of a name are no ".." component.
    std::vector<Entry> entries = sampleEntries();
    // Names refused above have a component that is exactly "..", or end in "."; here the dots are
    // part of longer components or form a leading "./", and these entries must be accepted and
    // unpacked.
    entries.push_back({"..hidden", "..hidden", "two dots in front", true, 8});
    entries.push_back({"v..2/notes..", "v..2/notes..", pwtest::proseText(5000, 9), true, 8});
    entries.push_back({"deep/.../x", "deep/.../x", "three dots", false, 0});
    entries.push_back({"./here.txt", "./here.txt", "dot folder", false, 0});
    addEntries(zip.get(), entries);
    ASSERT_EQ(zipClose(std::move(zip)), ZipResult::Ok);

    const ParsedZip z = parseZip(readFile(m_archive));
    ASSERT_EQ(z.central.size(), entries.size());
    EXPECT_EQ(z.central[0].offset, 0u) << "nothing of a refused entry was written";
    // Changed after adding, so it affects just the comparison with the unpacked files.
    entries.back().nameWritten = "here.txt"; // unzip drops the "./"
    expectUnzipRecreates(entries);
    std::vector<std::string> left = folderListing();
    // Two names are expected here, and the listing gives them in no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"book.epub", "unpacked"}));
}

TEST_F(ZipWriterTest, RecordsCarryFinalValuesWithoutDataDescriptors)
{
    const std::vector<Entry> entries = sampleEntries();
    // Taken before and after writing, so that the entries' stamps can be checked as a range. An
    // exact value would fail whenever the clock ticks in between.
    const std::uint32_t stampBefore = dosStampNow();
    auto zip = zipCreate(m_archive.c_str(), nullptr);
    addEntries(zip.get(), entries);
    ASSERT_EQ(zipClose(std::move(zip)), ZipResult::Ok);
    const std::uint32_t stampAfter = dosStampNow();

    const Bytes b = readFile(m_archive);
    // The mimetype entry as readers of books look for it, at fixed offsets.
    EXPECT_EQ(std::string(b.begin() + 30, b.begin() + 38), "mimetype");
    // The fixed header takes 30 bytes and the name 8, so the 20 bytes of content lie at 38 to 57.
    // An extra field or compression of this first entry would move or change them.
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 58), "application/epub+zip");

    const ParsedZip z = parseZip(b);
    ASSERT_EQ(z.central.size(), entries.size());
    EXPECT_EQ(z.entriesOnDisk, entries.size());
    EXPECT_EQ(z.entriesTotal, entries.size());
    // Carries the end of one entry's data to the next round, where it must equal the next header's
    // offset. After the last entry it must equal the start of the directory, so no byte of the
    // archive is unaccounted for.
    std::size_t expectedOffset = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const CentralRecord& c = z.central[i];
        SCOPED_TRACE(e.nameWritten);
        const bool folder = e.data.empty();
        EXPECT_EQ(c.name, e.nameWritten);
        EXPECT_EQ(c.madeBy, 0x0314);
        EXPECT_EQ(c.needed, 20);
        EXPECT_EQ(c.method, e.method);
        EXPECT_EQ(c.flags, e.method == 8 ? 0x0002 : 0);
        EXPECT_EQ(c.crc, folder ? 0u : crcOf(e.data));
        EXPECT_EQ(c.size, e.data.size());
        EXPECT_EQ(c.internal, folder ? 0 : 1);
        EXPECT_EQ(c.external, folder ? 0x41FF0010u : 0x81B60000u);
        const std::uint32_t stamp = static_cast<std::uint32_t>(c.date) << 16 | c.time;
        EXPECT_GE(stamp, stampBefore) << "entries carry the local time they were added";
        EXPECT_LE(stamp, stampAfter);
        if (e.method == 0) {
            // Stored without a password, an entry takes exactly as many bytes as its data.
            EXPECT_EQ(c.compressedSize, e.data.size());
        }

        // Each local header matches its central record and the next entry follows its data.
        EXPECT_EQ(c.offset, expectedOffset);
        const LocalRecord l = parseLocal(b, c.offset);
        EXPECT_EQ(l.name, c.name);
        EXPECT_EQ(l.needed, 20);
        EXPECT_EQ(l.flags, c.flags);
        EXPECT_EQ(l.method, c.method);
        EXPECT_EQ(l.time, c.time);
        EXPECT_EQ(l.date, c.date);
        // The local header holds the final checksum and sizes too, so a reader going through the
        // file from the front needs no directory and no descriptor.
        EXPECT_EQ(l.crc, c.crc);
        EXPECT_EQ(l.compressedSize, c.compressedSize);
        EXPECT_EQ(l.size, c.size);
        expectedOffset = l.dataStart + c.compressedSize;
    }
    EXPECT_EQ(expectedOffset, z.dirOffset);
}

TEST_F(ZipWriterTest, BadArgumentsAreRefusedAndAddNothing)
{
    const std::string data = "content";
    // A null handle is accepted by all three calls and answered with BadArguments.
    EXPECT_EQ(zipClose(nullptr), ZipResult::BadArguments);
    zipAddFolder(nullptr, "A");
    EXPECT_EQ(zipLastResult, ZipResult::BadArguments);
    zipAddFromMemory(nullptr, "a.txt", bytesOf(data), 7, true);
    EXPECT_EQ(zipLastResult, ZipResult::BadArguments);

    auto zip = zipCreate(m_archive.c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    struct Case {
        const char* name;
        const char* entryName;
        const std::uint8_t* data;
        std::uint32_t length;
    };
    const Case cases[] = {
        {"empty name", "", bytesOf(data), 7},
        {"null name", nullptr, bytesOf(data), 7},
        {"null block", "a.txt", nullptr, 7},
        {"empty block", "a.txt", bytesOf(data), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zipLastResult = ZipResult::Ok;
        zipAddFromMemory(zip.get(), c.entryName, c.data, c.length, true);
        EXPECT_EQ(zipLastResult, ZipResult::BadArguments);
    }
    zipAddFolder(zip.get(), "");
    EXPECT_EQ(zipLastResult, ZipResult::BadArguments);
    // A refusal does not spoil the handle: the next valid entry is added as usual.
    zipAddFromMemory(zip.get(), "kept.txt", bytesOf(data), 7, true);
    EXPECT_EQ(zipLastResult, ZipResult::Ok);
    ASSERT_EQ(zipClose(std::move(zip)), ZipResult::Ok);

    const ParsedZip z = parseZip(readFile(m_archive));
    ASSERT_EQ(z.central.size(), 1u);
    EXPECT_EQ(z.central[0].name, "kept.txt");
    // The kept entry begins at byte 0, which shows that the refused ones wrote no header either.
    EXPECT_EQ(z.central[0].offset, 0u);
}

TEST_F(ZipWriterTest, LongNamesAreCutAt1023Bytes)
{
    const std::string name(1500, 'n');
    auto zip = zipCreate(m_archive.c_str(), nullptr);
    // The name doubles as data, of which 10 bytes are used. The test is about the name, which is
    // shortened to its first 1023 bytes and not refused.
    zipAddFromMemory(zip.get(), name.c_str(), bytesOf(name), 10, true);
    ASSERT_EQ(zipClose(std::move(zip)), ZipResult::Ok);
    const ParsedZip z = parseZip(readFile(m_archive));
    ASSERT_EQ(z.central.size(), 1u);
    EXPECT_EQ(z.central[0].name, name.substr(0, 1023));
}

TEST_F(ZipWriterTest, EmptyPasswordWritesAPlainArchive)
{
    const std::string data = pwtest::proseText(5000, 8);
    auto zip = zipCreate(m_archive.c_str(), "");
    zipAddFromMemory(zip.get(), "stored.txt", bytesOf(data), 5000, false);
    zipAddFromMemory(zip.get(), "deflated.txt", bytesOf(data), 5000, true);
    ASSERT_EQ(zipClose(std::move(zip)), ZipResult::Ok);

    const Bytes b = readFile(m_archive);
    const ParsedZip z = parseZip(b);
    ASSERT_EQ(z.central.size(), 2u);
    EXPECT_EQ(z.central[0].flags, 0);
    EXPECT_EQ(z.central[0].compressedSize, 5000u);
    EXPECT_EQ(z.central[1].flags, 2);
    // No encryption header before and no descriptor after: the stored bytes are the data.
    const LocalRecord l = parseLocal(b, 0);
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(l.dataStart),
                          b.begin() + static_cast<long>(l.dataStart) + 5000),
              data);
    // The next header follows directly after the 5000 stored bytes, which leaves no room for a
    // descriptor.
    EXPECT_EQ(z.central[1].offset, l.dataStart + 5000);
}

// Covers a folder, a stored and a deflated entry in one encrypted archive. With encryption the
// final values follow the data in a descriptor, so the offsets and sizes differ from those of a
// plain archive.
TEST_F(ZipWriterTest, PasswordEncryptsDataEntriesBehindDataDescriptors)
{
    const std::vector<Entry> entries = {
        {"OPS", "OPS/", "", false, 0},
        {"OPS/plain.txt", "OPS/plain.txt", pwtest::proseText(30000, 9), false, 0},
        {"OPS/packed.xml", "OPS/packed.xml", pwtest::xmlText(60000, 10), true, 8},
    };
    auto zip = zipCreate(m_archive.c_str(), "s3cret");
    addEntries(zip.get(), entries);
    ASSERT_EQ(zipClose(std::move(zip)), ZipResult::Ok);

    const CommandResult unzip = run("unzip -t -P s3cret " + m_archive.string());
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    // 9 is bit 0 for encryption plus bit 3 for the descriptor. The deflate option bit, seen as 2
    // in plain archives, is not set here.
    EXPECT_EQ(pythonListing("s3cret"), expectedListing(entries, 9, 9));
    // A wrong password must make unzip fail, which shows that the data really depends on it.
    EXPECT_NE(run("unzip -t -P wrong " + m_archive.string()).status, 0);
    expectUnzipRecreates(entries, "s3cret");

    const Bytes b = readFile(m_archive);
    const ParsedZip z = parseZip(b);
    ASSERT_EQ(z.central.size(), 3u);
    EXPECT_EQ(z.central[0].flags, 0) << "folders are never encrypted";
    // The 12 bytes of the encryption header count as part of the compressed size.
    EXPECT_EQ(z.central[1].compressedSize, 30000u + 12u);
    for (std::size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(entries[i].nameWritten);
        const CentralRecord& c = z.central[i];
        const LocalRecord l = parseLocal(b, c.offset);
        EXPECT_EQ(l.flags, 9);
        // The local header has no checksum yet; the true one stands in the descriptor and in the
        // directory.
        EXPECT_EQ(l.crc, 0u);
        // The compressed size already includes the encryption header, so this sum lands right
        // behind the encrypted data. There the signature, checksum, compressed size and size
        // follow, 4 bytes each.
        const std::size_t descriptor = l.dataStart + c.compressedSize;
        EXPECT_EQ(u32(b, descriptor), 0x08074B50u);
        EXPECT_EQ(u32(b, descriptor + 4), c.crc);
        EXPECT_EQ(u32(b, descriptor + 8), c.compressedSize);
        EXPECT_EQ(u32(b, descriptor + 12), c.size);
    }
}

TEST(ZipDosDateTime, PacksLocalTimeInTwoSecondSteps)
{
    std::tm t{};
    // tm counts years from 1900 and months from 0, so month 11 is December and must be packed as
    // 12.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 12;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    // Seconds are halved and rounded down: 9 becomes 4. The time is 28672 + 224 + 4 = 28900, and
    // the date has 46 as its year, counted from 1980.
    const ZipDosDateTime d = zipDosDateTime(t);
    EXPECT_EQ(d.time, 14 << 11 | 7 << 5 | 4);
    EXPECT_EQ(d.date, (2026 - 1980) << 9 | 12 << 5 | 12);

    // Month and day are still December 12 here, yet the expected date is January 1, 1980: an
    // earlier year replaces the whole date, not just the year field.
    t.tm_year = 1970 - 1900;
    EXPECT_EQ(zipDosDateTime(t).date, 0 << 9 | 1 << 5 | 1) << "clocks before 1980 clamp";
}

TEST_F(ZipWriterTest, UncreatableArchiveGivesNullAndLaterCallsAreBadArguments)
{
    // The parent folder does not exist and the writer does not create it.
    auto zip = zipCreate((m_dir / "missing" / "book.epub").c_str(), nullptr);
    EXPECT_EQ(zip, nullptr);
    EXPECT_EQ(zipLastResult, ZipResult::CreateFailed);
    EXPECT_EQ(zipCreate(m_dir.c_str(), nullptr), nullptr) << "a folder is not a file";
    EXPECT_EQ(zipLastResult, ZipResult::CreateFailed);
    // The failed handle can be passed on without a check; the later calls answer BadArguments.
    zipAddFolder(zip.get(), "OPS");
    EXPECT_EQ(zipLastResult, ZipResult::BadArguments);
    EXPECT_EQ(zipClose(std::move(zip)), ZipResult::BadArguments);
}

TEST_F(ZipWriterTest, TargetIsReplacedOnlyWhenCloseSucceeds)
{
    // The temporary stream is closed at the end of this statement, so the old content is on disk
    // before the archive is created.
    std::ofstream(m_archive) << "the previous book";
    auto zip = zipCreate(m_archive.c_str(), nullptr);
    const std::string data = pwtest::proseText(10000, 12);
    zipAddFromMemory(zip.get(), "a.txt", bytesOf(data), 10000, true);
    // Read while the new archive is still open. The target must be unchanged, so new bytes go to
    // another file until closing succeeds.
    const Bytes before = readFile(m_archive);
    EXPECT_EQ(std::string(before.begin(), before.end()), "the previous book");
    ASSERT_EQ(zipClose(std::move(zip)), ZipResult::Ok);
    EXPECT_EQ(parseZip(readFile(m_archive)).central.size(), 1u);
    EXPECT_EQ(folderListing(), std::vector<std::string>{"book.epub"});

    // An archive abandoned without closing leaves nothing behind.
    auto abandoned = zipCreate((m_dir / "other.epub").c_str(), nullptr);
    zipAddFromMemory(abandoned.get(), "a.txt", bytesOf(data), 10000, true);
    // Destroys the handle without zipClose(). This has to remove the unfinished file and must not
    // create the target.
    abandoned.reset();
    EXPECT_EQ(folderListing(), std::vector<std::string>{"book.epub"});
}

TEST_F(ZipWriterTest, FailedWriteIsReportedAndLeavesThePreviousFile)
{
    std::ofstream(m_archive) << "the previous book";
    const std::string noise = pwtest::randomBytes(300000, 13);
    const std::string text = "small";

    // Limit file sizes like a full disk would; writes past the limit fail with EFBIG.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of this signal ends the process. Ignored, it lets the write return an
    // error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Lowers the soft limit alone, which can be raised again up to the unchanged hard limit.
    // Random bytes do not compress, so the 300000 below must run past these 100000.
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    auto zip = zipCreate(m_archive.c_str(), nullptr);
    ASSERT_NE(zip, nullptr);
    zipAddFromMemory(zip.get(), "first.txt", bytesOf(text), 5, false);
    EXPECT_EQ(zipLastResult, ZipResult::Ok);
    zipAddFromMemory(zip.get(), "noise.bin", bytesOf(noise), 300000, true);
    // Results are kept in locals and checked after the limit has been lifted, because the limit
    // applies to any file this process writes.
    const ZipResult failedAdd = zipLastResult;
    zipAddFromMemory(zip.get(), "after.txt", bytesOf(text), 5, false);
    // The failure sticks: even an entry of 5 bytes is refused after it, and closing reports it
    // once more.
    const ZipResult laterAdd = zipLastResult;
    const ZipResult closed = zipClose(std::move(zip));

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(failedAdd, ZipResult::WriteFailed);
    EXPECT_EQ(laterAdd, ZipResult::WriteFailed);
    EXPECT_EQ(closed, ZipResult::WriteFailed);
    // A failed close must neither replace the target nor leave the partly written file in the
    // folder.
    const Bytes after = readFile(m_archive);
    EXPECT_EQ(std::string(after.begin(), after.end()), "the previous book");
    EXPECT_EQ(folderListing(), std::vector<std::string>{"book.epub"});
}
