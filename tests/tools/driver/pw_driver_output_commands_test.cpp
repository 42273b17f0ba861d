// The driver's book and output commands, run as a user's script runs them, their files
// checked with the tools a user would check them with (skipped when a tool is missing).

#include "support/commands.h"
#include "support/driver_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using pw_test::haveTool;
using pw_test::readAll;

/// The value of a "Name: value" line of pdfinfo.
std::string pdfInfo(const std::string& pdf, const std::string& name)
{
    // When pdfinfo fails there is no matching line and the result is empty, so the caller's
    // comparison fails.
    std::istringstream lines(pw_test::runCommand("pdfinfo '" + pdf + "' 2>/dev/null").output);
    for (std::string line; std::getline(lines, line);) {
        // The colon belongs to the match, so a name that merely begins a longer label is not taken
        // for it.
        if (line.starts_with(name + ":")) {
            // The search starts behind the colon and passes the padding: "Pages:    5" gives "5".
            // A label with nothing but blanks after it gives an empty string.
            const std::size_t value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return {};
}

/// Width and height from a PNG's header; zeros when the bytes are no PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string& bytes)
{
    // A PNG opens with an 8-byte signature, then a chunk length of 4 bytes and the type IHDR at
    // offset 12. Width and height follow at 16 and 20, so 24 bytes are the least that can be read.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // PNG numbers have the high byte first: 00 00 02 53 gives 2 * 256 + 83 = 595. The cast to
    // uint8_t stops a byte above 127 from being sign-extended into the higher bits.
    auto word = [&](std::size_t at) {
        uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

// Turns page sizes into points, and into pixels at zoom 1: 210 mm give about 595.28.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;

// The tests hold the driver to three exit codes: 0 for success, 1 when a well-formed request
// cannot be carried out, and 2 when the arguments themselves are refused.
class DriverOutputCommands : public pw_test::DriverFixture {
protected:
    DriverOutputCommands() : DriverFixture("pw_driver_output_") {}

    /// A document of plain A4 pages made by the driver itself.
    std::string newDocument(const std::string& name, int pages, bool facing = false)
    {
        const std::string arguments =
            "new --pages " + std::to_string(pages) + (facing ? " --facing " : " ") + path(name);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a string.
        EXPECT_EQ(run(arguments), 0) << err();
        return path(name);
    }
    /// A document whose one frame holds the text.
    std::string textDocument(const std::string& name, const std::string& text)
    {
        // The stream is a temporary, so the file is flushed and closed before the driver reads it.
        // It stays beside the document as name.txt, and the test of all writers imports it again.
        std::ofstream(path(name + ".txt"), std::ios::binary) << text;
        EXPECT_EQ(run("import-text " + path(name + ".txt") + " " + path(name)), 0) << err();
        return path(name);
    }
};

TEST_F(DriverOutputCommands, GenBookWritesTheBookThatReadsBackByteIdentical)
{
    // Four text frames and six rectangles make the ten graphics that info reports.
    ASSERT_EQ(run("gen-book --pages 4 --graphics 6 " + path("book.q7")), 0) << err();
    ASSERT_EQ(run("info " + path("book.q7")), 0) << err();
    // One frame per page, all in one flow, and the rectangles besides.
    EXPECT_EQ(out(), "pages: 4\nspreads: 4\nmaster spreads: 3\nlayers: 1\nflows: 1\ngraphics: 10\n");

    // Another run, a second later, writes the same bytes: colour profiles included.
    ::sleep(1);
    // The pause puts the two writes in different seconds, so a time of day stored in the file
    // would show up as differing bytes.
    ASSERT_EQ(run("roundtrip " + path("book.q7") + " " + path("copy.q7")), 0) << err();
    EXPECT_EQ(readAll(folder / "copy.q7"), readAll(folder / "book.q7"));
}

TEST_F(DriverOutputCommands, GenBookRefusesBadCountsWithoutWriting)
{
    // Covers zero, negative, too large and non-numeric counts. 1e3 is refused although it could be
    // read as a number, and in the last case the output path stands where the count belongs.
    for (const char* arguments : {"--pages 0", "--pages -3", "--pages 100001", "--pages x", "--graphics -1",
                                  "--graphics 1e3", "--pages"}) {
        EXPECT_EQ(run(std::string("gen-book ") + arguments + " " + path("bad.q7")), 2) << arguments;
        EXPECT_FALSE(exists("bad.q7")) << arguments;
    }
    // Valid options, but no path to write to.
    EXPECT_EQ(run("gen-book --pages 2"), 2);
}

TEST_F(DriverOutputCommands, RenderDrawsTheChosenSpreadAtTheZoom)
{
    const std::string document = newDocument("three.q7", 3, true);
    struct Case {
        const char* spread;
        double zoom;
        int pagesAcross;
    };
    // Facing pages: page 1 alone, then 2 and 3 side by side.
    for (const Case& c : {Case{"1", 1.0, 1}, Case{"2", 0.5, 2}, Case{"2", 2.0, 2}}) {
        // Zoom 1 leaves the option out, so the first case also checks the default.
        const std::string zoom = c.zoom == 1.0 ? std::string() : " --zoom " + std::to_string(c.zoom);
        ASSERT_EQ(run("render " + document + " --spread " + c.spread + zoom + " " + path("spread.png")), 0) << err();
        const auto [width, height] = pngSize(readAll(folder / "spread.png"));
        // One pixel of tolerance allows for rounding to whole pixels. Spread 2 at zoom 0.5 is 2 *
        // 210 * 2.8346 * 0.5, about 595.3 pixels wide, and about 420.9 high.
        EXPECT_NEAR(width, c.pagesAcross * 210.0 * kPointsPerMillimetre * c.zoom, 1.0) << c.spread << " " << c.zoom;
        EXPECT_NEAR(height, 297.0 * kPointsPerMillimetre * c.zoom, 1.0) << c.spread << " " << c.zoom;
    }
}

TEST_F(DriverOutputCommands, RenderRefusesBadRequestsAndKeepsTheOldImage)
{
    const std::string document = newDocument("one.q7", 1);
    std::ofstream(path("old.png")) << "old";
    // The document has one spread, so 2 is a valid number that leads nowhere: status 1, where
    // spread 0 below gets 2.
    EXPECT_EQ(run("render " + document + " --spread 2 " + path("old.png")), 1);
    EXPECT_NE(err().find("no spread 2"), std::string::npos) << err();
    EXPECT_EQ(readAll(folder / "old.png"), "old");

    EXPECT_EQ(run("render " + path("missing.q7") + " --spread 1 " + path("new.png")), 1);
    EXPECT_EQ(run("render " + document + " --spread 1 " + path("no-folder/new.png")), 1);
    // C's number parsing accepts nan and inf, so they need a refusal of their own. The last case
    // lacks the spread.
    for (const char* arguments : {"--spread 0", "--spread 1 --zoom 0", "--spread 1 --zoom -1", "--spread 1 --zoom nan",
                                  "--spread 1 --zoom inf", "--zoom 1"}) {
        EXPECT_EQ(run("render " + document + " " + arguments + " " + path("new.png")), 2) << arguments;
    }
    // A zoom that would make an image of absurd size is the renderer's refusal, not a crash.
    EXPECT_EQ(run("render " + document + " --spread 1 --zoom 1000 " + path("new.png")), 1);
    // One check at the end serves every refused request above that named new.png, as none may
    // leave a file.
    EXPECT_FALSE(exists("new.png"));
}

TEST_F(DriverOutputCommands, RenderWithASelectionDrawsTheGraphicsHandles)
{
    ASSERT_EQ(run("gen-book --pages 2 --graphics 2 " + path("book.q7")), 0) << err();
    ASSERT_EQ(run("render " + path("book.q7") + " --spread 1 " + path("plain.png")), 0) << err();
    ASSERT_EQ(run("render " + path("book.q7") + " --spread 1 --select 1 " + path("selected.png")), 0) << err();
    // With equal sizes established, the differing bytes below come from what was drawn and not
    // from a larger image.
    EXPECT_EQ(pngSize(readAll(folder / "selected.png")), pngSize(readAll(folder / "plain.png")));
    EXPECT_NE(readAll(folder / "selected.png"), readAll(folder / "plain.png"));

    // Graphic 99 is a proper number with nothing behind it, hence status 1; the malformed ones
    // below give 2.
    EXPECT_EQ(run("render " + path("book.q7") + " --spread 1 --select 99 " + path("none.png")), 1);
    EXPECT_NE(err().find("no graphic 99"), std::string::npos) << err();
    for (const char* bad : {"--select 0", "--select x", "--select -1"})
        EXPECT_EQ(run("render " + path("book.q7") + " --spread 1 " + bad + " " + path("none.png")), 2) << bad;
    EXPECT_FALSE(exists("none.png"));
}

TEST_F(DriverOutputCommands, ExportPDFMakesEachKindOfExport)
{
    PW_REQUIRE_TOOL("pdfinfo");
    const std::string document = newDocument("five.q7", 5);
    struct Case {
        const char* options;
        const char* pages;
        const char* size;
    };
    // The sizes in points follow from A4. Marks make the width 210 + 2 * 6 = 222 mm, or 629.291
    // points, and the height 309 mm, or 875.906. A booklet side holds two pages, so it is 2 *
    // 595.276 wide. pdfinfo gives the size of the first page, which is why spreads still show A4:
    // page 1 stands alone.
    const Case cases[] = {
        {"", "5", "595.276 x 841.89 pts (A4)"},
        // No bleed, so the marks add their 6 mm length on every side.
        {"--marks", "5", "629.291 x 875.906 pts"},
        // Single-sided: page 1 alone, then (2, 3) and (4, 5).
        {"--spreads", "3", "595.276 x 841.89 pts (A4)"},
        // Five pages fill two sheets, four sides.
        {"--booklet", "4", "1190.55 x 841.89 pts (A3)"},
    };
    for (const Case& c : cases) {
        const std::string pdf = path("out.pdf");
        // Without this, an export that wrote nothing could be judged by the file of the case
        // before.
        std::filesystem::remove(pdf);
        ASSERT_EQ(run("export-pdf " + document + " " + pdf + " " + c.options), 0) << c.options << ": " << err();
        EXPECT_EQ(pdfInfo(pdf, "Pages"), c.pages) << c.options;
        EXPECT_EQ(pdfInfo(pdf, "Page size"), c.size) << c.options;
        // qpdf is an extra check on the file's structure; when it is absent the page counts and
        // sizes are still tested.
        if (haveTool("qpdf")) {
            EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0) << c.options;
        }
    }
}

TEST_F(DriverOutputCommands, ExportPDFFailuresLeaveNoFile)
{
    const std::string document = newDocument("one.q7", 1);
    EXPECT_EQ(run("export-pdf " + document + " " + path("no-folder/out.pdf")), 1);
    EXPECT_NE(err().find("no-folder/out.pdf"), std::string::npos) << err();
    EXPECT_EQ(run("export-pdf " + path("missing.q7") + " " + path("out.pdf")), 1);
    // Spreads and booklet are two ways to arrange the pages and exclude each other.
    EXPECT_EQ(run("export-pdf " + document + " " + path("out.pdf") + " --spreads --booklet"), 2);
    EXPECT_EQ(run("export-pdf " + document + " " + path("out.pdf") + " --bleed"), 2);
    EXPECT_FALSE(exists("out.pdf"));

    // A bleed no PDF page can have is refused with a message before anything is written.
    std::string bytes = readAll(document);
    // The saved document is edited as text. The search for left_bleed starts at the Bleed element,
    // so an attribute of that name further up is not touched.
    const std::size_t bleed = bytes.find("<Bleed ");
    ASSERT_NE(bleed, std::string::npos) << bytes;
    const std::size_t left = bytes.find("left_bleed=\"", bleed);
    ASSERT_NE(left, std::string::npos);
    // The value runs from behind the opening quote to the next quote, and that stretch alone is
    // replaced, whatever its length.
    const std::size_t value = left + std::string("left_bleed=\"").size();
    bytes.replace(value, bytes.find('"', value) - value, "-20000");
    std::ofstream(path("bad-bleed.q7"), std::ios::binary) << bytes;
    std::ofstream(path("old.pdf")) << "old";
    EXPECT_EQ(run("export-pdf " + path("bad-bleed.q7") + " " + path("old.pdf") + " --marks"), 1);
    EXPECT_FALSE(err().empty());
    // The export had a file to overwrite, so its survival shows that the refusal came before the
    // target was touched.
    EXPECT_EQ(readAll(folder / "old.pdf"), "old");
}

TEST_F(DriverOutputCommands, EveryWriterKeepsLinksSaysWhyAndLeavesNoTemporaryFile)
{
    const std::string document = textDocument("doc.q7", "Some text to write out.");
    // Each command writing its file to OUT.
    struct Writer {
        const char* name;
        std::string command;
    };
    const Writer writers[] = {
        {"doc.q7", "roundtrip " + document + " OUT"},
        {"import.q7", "import-text " + path("doc.q7.txt") + " OUT"},
        {"spread.png", "render " + document + " --spread 1 OUT"},
        {"pages.pdf", "export-pdf " + document + " OUT"},
        {"spool.pdf", "print " + document + " --to-file OUT"},
        {"book.epub", "export-epub " + document + " OUT"},
        {"flow.rtf", "text-to-rtf " + document + " OUT"},
    };
    const auto command = [this](const Writer& w, const std::filesystem::path& out) {
        std::string line = w.command;
        // The first OUT is replaced, so nothing before it in the command may contain those
        // letters.
        line.replace(line.find("OUT"), 3, out.string());
        return driver + " " + line;
    };
    const auto entries = [](const std::filesystem::path& place) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(place))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the lists comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Permissions bind the superuser only without its power to override them.
    const std::string asUser = ::geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search " : "";
    // A root process passes permission checks through its capabilities. setpriv takes these from
    // the driver's bounding set, so the read-only folder below refuses root as well.
    if (!asUser.empty())
        PW_REQUIRE_TOOL("setpriv");
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        // A folder for each writer, so the listings below show what that one command left behind.
        const std::filesystem::path place = folder / (std::string("w-") + w.name);
        std::filesystem::create_directories(place / "real");
        const std::filesystem::path target = place / "real" / w.name;
        std::ofstream(target) << "old";

        // Through a symbolic link, beside the temporary file a killed run left: the file the
        // link leads to is replaced, the link stays, and the stale file goes.
        const std::filesystem::path link = place / w.name;
        // A relative target is resolved from the link's own folder, so the link leads to real/
        // beside it.
        std::filesystem::create_symlink(std::filesystem::path("real") / w.name, link);
        std::ofstream(place / "real" / ("." + std::string(w.name) + ".tmp-0badf00d")) << "half";
        const pw_test::CommandResult written = pw_test::runCommand(command(w, link) + " 2>&1");
        ASSERT_EQ(written.status, 0) << written.output;
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_NE(readAll(target), "old");
        // A single name proves two things: the command's own temporary file is gone and so is the
        // stale one planted above.
        EXPECT_EQ(entries(place / "real"), std::vector<std::string>{w.name});
        // The new contents become the yardstick for the failing runs that follow.
        const std::string good = readAll(target);

        // A disk that refuses the write: the system's reason, the old file, nothing else.
        const pw_test::CommandResult full = pw_test::runCommand(
            "sh -c \"trap '' XFSZ; ulimit -f 0; exec " + command(w, target) + "\" 2>&1");
        // The size limit of zero makes a write to a file fail. With XFSZ ignored the driver gets
        // EFBIG back from the write instead of being killed by the signal, so it can still report
        // the reason.
        EXPECT_NE(full.status, 0) << full.output;
        EXPECT_NE(full.output.find(std::strerror(EFBIG)), std::string::npos) << full.output;
        EXPECT_EQ(readAll(target), good);
        EXPECT_EQ(entries(place / "real"), std::vector<std::string>{w.name});

        // A read-only folder: the same.
        std::filesystem::permissions(place / "real", std::filesystem::perms::owner_write |
                                                         std::filesystem::perms::group_write |
                                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove);
        const pw_test::CommandResult readOnly =
            pw_test::runCommand(asUser + command(w, place / "real" / "new") + " 2>&1");
        // Write permission returns straight after the run, as files cannot be removed from a
        // folder without it.
        std::filesystem::permissions(place / "real", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        EXPECT_NE(readOnly.status, 0) << readOnly.output;
        EXPECT_NE(readOnly.output.find(std::strerror(EACCES)), std::string::npos) << readOnly.output;
        // The run was to create "new" there, so an unchanged list rules out both that file and a
        // temporary one.
        EXPECT_EQ(entries(place / "real"), std::vector<std::string>{w.name});
        // The C library gives this text for an error number it does not know, so it would mean
        // that the real reason was lost on the way.
        for (const std::string& output : {full.output, readOnly.output})
            EXPECT_EQ(output.find("Unknown error"), std::string::npos) << output;
    }
}

TEST_F(DriverOutputCommands, PipesFoldersAndDevicesAreRefusedAsInputAtOnce)
{
    // Opening a pipe for reading normally waits for a writer, and here none ever comes.
    ASSERT_EQ(::mkfifo(path("pipe.q7").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder.txt"));
    // The device is reached through a link, so the driver has to judge what the link leads to.
    // Reading /dev/zero would never end.
    std::filesystem::create_symlink("/dev/zero", path("zero.txt"));
    struct Case {
        std::string arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"info " + path("pipe.q7"), "named pipe"},
        {"export-pdf " + path("pipe.q7") + " " + path("out.pdf"), "named pipe"},
        {"import-text " + path("pipe.txt") + " " + path("out.q7"), "named pipe"},
        {"import-text " + path("folder.txt") + " " + path("out.q7"), "folder"},
        {"import-text " + path("zero.txt") + " " + path("out.q7"), "device"},
        {"text-to-rtf " + path("pipe.txt") + " " + path("out.rtf"), "named pipe"},
        {"text-to-rtf " + path("zero.txt") + " " + path("out.rtf"), "device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // A read that blocks or never ends is stopped by the timeout and fails the case.
        const pw_test::CommandResult result = pw_test::runCommand("timeout 20 " + driver + " " + c.arguments + " 2>&1");
        // timeout exits with 124 when it has to step in, so status 1 can be told apart from a
        // driver that hung.
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
    }
    EXPECT_FALSE(exists("out.pdf") || exists("out.q7") || exists("out.rtf"));
}

TEST_F(DriverOutputCommands, PrintWritesOnePageAreaPerBodyPage)
{
    PW_REQUIRE_TOOL("pdfinfo");
    const std::string document = newDocument("three.q7", 3, true);
    ASSERT_EQ(run("print " + document + " --to-file " + path("spool.pdf")), 0) << err();
    // Three pages in facing layout form two spreads, so a count of 3 shows that printing goes by
    // page.
    EXPECT_EQ(pdfInfo(path("spool.pdf"), "Pages"), "3");
    EXPECT_EQ(pdfInfo(path("spool.pdf"), "Page size"), "595.276 x 841.89 pts (A4)");

    // The queue options belong to a real print job, not to a file.
    EXPECT_EQ(run("print " + document + " --to-file " + path("spool2.pdf") + " --copies 2"), 2);
    // These runs have no --to-file, so a count let through would go on to a real queue; status 2
    // means it was stopped at the arguments.
    for (const char* copies : {"0", "-1", "two", "10000"})
        EXPECT_EQ(run("print " + document + " --copies " + copies), 2) << copies;
    EXPECT_EQ(run("print " + document + " --to-file " + path("no-folder/spool.pdf")), 1);
    EXPECT_FALSE(exists("spool2.pdf"));
}

TEST_F(DriverOutputCommands, PrintToAQueueThatDoesNotExistFails)
{
    const std::string document = newDocument("one.q7", 1);
    // The name is chosen so that no system is likely to have such a queue.
    EXPECT_EQ(run("print " + document + " --printer pw-driver-test-no-such-queue"), 1);
    EXPECT_NE(err().find("pw_driver print: "), std::string::npos) << err();
}

/// The entries of a ZIP file in order, from its local headers, with their compression
/// methods; stops at the first thing that is not a local header.
std::vector<std::pair<std::string, int>> zipEntries(const std::string& zip)
{
    // ZIP numbers have the low byte first, the reverse of PNG. Neither reader checks its bounds;
    // the loop condition guarantees the 30 header bytes they are used on.
    auto u16 = [&](std::size_t at) { return static_cast<uint8_t>(zip[at]) | static_cast<uint8_t>(zip[at + 1]) << 8; };
    auto u32 = [&](std::size_t at) { return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16; };
    std::vector<std::pair<std::string, int>> entries;
    std::size_t at = 0;
    // A local header has 30 fixed bytes before the name. The central directory starts with another
    // signature, so the loop ends there.
    while (at + 30 <= zip.size() && zip.compare(at, 4, "PK\x03\x04") == 0) {
        const int flags = u16(at + 6);
        const int method = u16(at + 8);
        const uint32_t compressed = u32(at + 18);
        const std::size_t nameLength = u16(at + 26);
        const std::size_t extraLength = u16(at + 28);
        if (flags & 0x8 || at + 30 + nameLength > zip.size())
            break; // sizes in a data descriptor: the central directory would be needed
        entries.emplace_back(zip.substr(at + 30, nameLength), method);
        // Name, extra field and data follow the fixed part. For an 8-byte name, no extra field and
        // 20 bytes of data the next header is 30 + 8 + 20 = 58 bytes on.
        at += 30 + nameLength + extraLength + compressed;
    }
    return entries;
}

TEST_F(DriverOutputCommands, ExportEPUBWritesABookReadersAccept)
{
    // The text holds the characters that XML reserves, so the chapter is readable as XML only if
    // they were escaped.
    const std::string document =
        textDocument("text.q7", "A first paragraph & <more>.\nThe second one, \"quoted\".\n");
    ASSERT_EQ(run("export-epub " + document + " " + path("book.epub")), 0) << err();
    const std::string zip = readAll(folder / "book.epub");
    const auto entries = zipEntries(zip);
    ASSERT_FALSE(entries.empty());
    // EPUB wants the mimetype entry first and uncompressed, which is method 0, so that its text
    // can be found at a fixed place.
    EXPECT_EQ(entries.front(), (std::pair<std::string, int>("mimetype", 0)));
    // Offset 38 is the 30-byte header plus the 8 letters of "mimetype", so the match also shows
    // that there is no extra field between.
    EXPECT_EQ(zip.substr(38, 20), "application/epub+zip");

    // A plain return and not a skip: the checks above have run and their result should count.
    if (!haveTool("unzip"))
        return;
    const std::string chapter = pw_test::runCommand("unzip -p '" + path("book.epub") + "' OPS/chapter1.xhtml").output;
    EXPECT_NE(chapter.find("A first paragraph &amp; &lt;more&gt;."), std::string::npos) << chapter;
    if (haveTool("xmllint")) {
        // With --noout xmllint prints nothing but its complaints, so empty output means
        // well-formed XML.
        const std::string check = "unzip -p '" + path("book.epub") + "' OPS/chapter1.xhtml | xmllint --noout - 2>&1";
        EXPECT_EQ(pw_test::runCommand(check).output, "");
    }
}

TEST_F(DriverOutputCommands, ExportEPUBRefusesWhatItCannotExport)
{
    // A new document has pages but no text, which leaves nothing to export.
    const std::string empty = newDocument("empty.q7", 1);
    EXPECT_EQ(run("export-epub " + empty + " " + path("book.epub")), 1);
    EXPECT_NE(err().find("has no text flow"), std::string::npos) << err();

    const std::string document = textDocument("text.q7", "Words.\n");
    // A flow number that is well formed but not in the document gives 1; one that is no number
    // gives 2 below.
    EXPECT_EQ(run("export-epub " + document + " " + path("book.epub") + " --flow 987654"), 1);
    EXPECT_NE(err().find("no text flow 987654"), std::string::npos) << err();
    EXPECT_EQ(run("export-epub " + document + " " + path("book.epub") + " --flow x"), 2);
    EXPECT_EQ(run("export-epub " + document + " " + path("no-folder/book.epub")), 1);
    EXPECT_FALSE(err().empty());
    // Covers the refusals above that named book.epub, the document without text included.
    EXPECT_FALSE(exists("book.epub"));

    // The imported text is flow 0.
    EXPECT_EQ(run("export-epub " + document + " " + path("flow0.epub") + " --flow 0"), 0) << err();
    EXPECT_TRUE(exists("flow0.epub"));
}

} // namespace
