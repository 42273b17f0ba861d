/*
 * Checks how files are sorted by name and then turned into images or text streams, and how streams
 * are written back as RTF. Tests write small files into a folder of their own, call the conversion
 * and compare the class of the image, the flattened stream or the error message. Refusals are
 * tested as closely as successes: which ones carry a message, and that the stream stays empty. The
 * last test goes through the command-line driver instead, so it needs a built program. Expected
 * style indexes are looked up within the test, since the registries start afresh each time.
 */
#include "integration/text/q7_file_types.h"

#include "integration/conversions/conversions_test_support.h"
#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/file/q7_document_file.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_font_manager.h"
#include "integration/images/q7_eps_image.h"
#include "integration/images/q7_pdf_image.h"
#include "integration/images/q7_raster_image.h"
#include "integration/text/q7_platform_utils.h"
#include "integration/images/q7_render_images.h"
#include "support/child_process.h"
#include "support/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace Q7_NS;
using pw_test::describe;
using pw_test::readAll;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class FileTypes : public pw_test::ConversionsTest {};

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// the caller reads it. Binary mode and the string's own length keep line breaks and zero bytes as
// given.
void writeAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST_F(FileTypes, GroupsOfATableOfNames)
{
    // One name with all the groups it belongs to; a group not listed must be denied.
    struct Case {
        const char* name;
        bool image;
        bool text;
        std::vector<int> groups;
    };
    // None of these files exist, so the answers come from the name alone. "a.JPG" shows that the
    // case of the extension does not matter, and "f" that a name without one belongs nowhere.
    const Case cases[] = {
        {"a.JPG", true, false, {kBitmapFileGroup}},
        {"b.eps", true, false, {kVectorFileGroup, kEPSFileGroup}},
        {"c.ai", true, false, {kVectorFileGroup}},
        {"d.txt", false, true, {kPlainTextFileGroup}},
        {"e.rtf", false, true, {kMarkedUpTextFileGroup, kRTFFileGroup}},
        {"f", false, false, {}},
        {"g.tif", true, false, {kBitmapFileGroup}},
        {"h.psd", true, false, {kBitmapFileGroup}},
        {"i.icns", true, false, {kBitmapFileGroup}},
        {"j.pdf", true, false, {kVectorFileGroup}},
        {"k.cpp", false, true, {kPlainTextFileGroup, kSourceCodeFileGroup}},
        {"l.html", false, true, {kMarkedUpTextFileGroup}},
        {"m.xml", false, true, {kMarkedUpTextFileGroup}},
        {"n.unknownextension", false, false, {}},
    };
    // Each name is asked about each of these numbers, so a group too many fails just like one
    // missing: "b.eps" must answer yes for its two groups and no for the rest.
    const int allGroups[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};
    for (const Case& c : cases) {
        EXPECT_EQ(isImageFile(c.name), c.image) << c.name;
        EXPECT_EQ(isTextFile(c.name), c.text) << c.name;
        for (int group : allGroups) {
            const bool expected = std::find(c.groups.begin(), c.groups.end(), group) != c.groups.end();
            EXPECT_EQ(isFileOfType(c.name, group), expected) << c.name << " group " << group;
        }
    }
}

TEST_F(FileTypes, ImageFilesBecomeTheirRenderImages)
{
    const std::string folder = temporaryFolder();
    const std::string eps = folder + "/b.eps";
    // A complete little figure: a filled square of 72 by 72 points, one inch each way.
    writeAll(eps, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n0 0 72 72 rectfill showpage\n%%EOF\n");
    ASSERT_TRUE(isImageFile(eps));
    std::unique_ptr<RenderImage_IF> image = createRenderImageFromFile(eps);
    EXPECT_NE(dynamic_cast<EPSImage*>(image.get()), nullptr);
    EXPECT_TRUE(image->isValid());
}

TEST_F(FileTypes, ImageClassFollowsTheTypeGroupOfTheName)
{
    const std::string folder = temporaryFolder();
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n0 0 72 72 rectfill showpage\n%%EOF\n";
    const std::string pdfMagic = "%PDF-1.4\n";
    const std::string pngMagic = "\x89PNG\r\n\x1a\n";
    // The expected class of image, where None means that no object is made at all.
    enum class Kind { None, Raster, PDF, EPS };
    struct Case {
        const char* name;
        std::string bytes;
        Kind kind;
    };
    // The contents are mostly just a signature or plain nonsense, since the class must follow from
    // the name. "photo.jpg" still gives a raster image although it holds no photo, and in
    // "listing.ps.txt" the last extension decides.
    const Case cases[] = {
        // Text whose first bytes look like a picture is still text, and makes no image.
        {"notes.txt", pdfMagic + "not a picture", Kind::None},
        {"listing.ps.txt", eps, Kind::None},
        {"no-extension", pngMagic, Kind::None},
        {"page.html", pngMagic, Kind::None},
        {"picture.PNG", pngMagic, Kind::Raster},
        {"photo.jpg", "not a photo", Kind::Raster},
        {"drawing.pdf", pdfMagic, Kind::PDF},
        {"drawing.ai", pdfMagic, Kind::PDF},
        {"figure.eps", eps, Kind::EPS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        writeAll(path, c.bytes);
        const std::unique_ptr<RenderImage_IF> image = createRenderImageFromFile(path);
        switch (c.kind) {
        case Kind::None:
            // A null pointer, not an image object that is invalid.
            EXPECT_EQ(image, nullptr);
            break;
        case Kind::Raster:
            EXPECT_NE(dynamic_cast<RasterImage*>(image.get()), nullptr);
            break;
        case Kind::PDF:
            EXPECT_NE(dynamic_cast<PDFImage*>(image.get()), nullptr);
            break;
        case Kind::EPS:
            EXPECT_NE(dynamic_cast<EPSImage*>(image.get()), nullptr);
            // Validity is checked only here, because only the EPS sample is a complete picture.
            EXPECT_TRUE(image->isValid());
            break;
        }
    }
}

// Makes a pipe, a folder and a device link under five extensions, then tries each kind in a child
// process that reports one line per attempt. The parent checks that each line names the reason for
// the refusal.
TEST_F(FileTypes, NonRegularFilesAreRefusedAtOnceAsDocumentsImagesAndImports)
{
    const std::string folder = temporaryFolder();
    // Each kind under the names of a document, a picture and a text file; links to /dev/zero
    // stand for the device under those names.
    struct Kind {
        // The stem is the file name without its extension; the reason is the wording that every
        // line of the report must contain.
        const char* stem;
        const char* reason;
    };
    const Kind kinds[] = {{"pipe", "named pipe"}, {"folder", "folder"}, {"zero", "device"}};
    for (const char* extension : {".xml", ".png", ".pdf", ".eps", ".txt"}) {
        ASSERT_EQ(::mkfifo((folder + "/pipe" + extension).c_str(), 0600), 0);
        std::filesystem::create_directory(folder + "/folder" + extension);
        std::filesystem::create_symlink("/dev/zero", folder + "/zero" + extension);
    }
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.stem);
        const std::string base = folder + "/" + kind.stem;
        // A pipe without a writer blocks an ordinary open for ever, and /dev/zero never ends:
        // the child that tries is stopped long before either could finish.
        const std::string report = pw_test::runInChild(
            [&base] {
                ::alarm(20);
                // When everything is refused the report has exactly five lines: the document,
                // three images and the import. Each unexpected success adds a line of its own,
                // with a word the parent searches for.
                std::string out;
                DocumentOpenReport opened;
                if (openDocument(base + ".xml", opened))
                    out += "document opened\n";
                out += "document: " + opened.error + "\n";
                for (const char* extension : {".png", ".pdf", ".eps"}) {
                    // A new capture for each image, so the first line read below belongs to this
                    // file and not to an earlier one.
                    ScopedLogCapture log;
                    std::unique_ptr<RenderImage_IF> image = createRenderImageFromFile(base + extension);
                    // A refused image is still an object, but an invalid one; a null pointer
                    // counts as a failure here, as does a valid image.
                    if (!image || image->isValid())
                        out += std::string("image not refused: ") + extension + "\n";
                    // With nothing logged the line stays without a reason, and the parent's search
                    // for it fails.
                    const std::string line = log.lines().empty() ? std::string() : log.lines().front();
                    out += std::string("image ") + extension + ": " + line + "\n";
                }
                ContentStream text;
                std::string error;
                // Fails on reported success and also on a refusal that left items behind in the
                // stream.
                if (insertTextFile(text, base + ".txt", &error) || !text.isEmpty())
                    out += "text inserted\n";
                out += "import: " + error + "\n";
                return out;
            },
            {});
        // These three words occur in the lines for unexpected successes, so finding one means that
        // a file was accepted.
        EXPECT_EQ(report.find("opened"), std::string::npos) << report;
        EXPECT_EQ(report.find("not refused"), std::string::npos) << report;
        EXPECT_EQ(report.find("inserted"), std::string::npos) << report;
        std::istringstream lines(report);
        int lineCount = 0;
        for (std::string line; std::getline(lines, line); ++lineCount)
            EXPECT_NE(line.find(std::string(kind.reason)), std::string::npos) << line;
        // One document, three images and one import. The count catches a report that broke off
        // early, which the loop above would pass over, since it checks only the lines that are
        // there.
        EXPECT_EQ(lineCount, 5) << report;
    }
}

TEST_F(FileTypes, TextFilesAreDecodedAndEndWithOneDefaultParagraphMark)
{
    const std::string folder = temporaryFolder();
    struct Case {
        const char* name;
        std::string bytes;
        std::string items;
    };
    // Strings with zero bytes are given their length, 8, or they would end at the first zero. In
    // "le.txt" the lone surrogate D83D becomes the replacement character U+FFFD; in "be.txt" D83D
    // and DE00 form a pair and give U+1F600. In "latin.txt" the byte E9 is no valid UTF-8
    // sequence, so each byte becomes the code point of the same number.
    const Case cases[] = {
        // The last line's break ends its paragraph: no empty one after it.
        {"utf8.txt", "caf\xC3\xA9\r\nline\n", "caf\xC3\xA9\xC2\xB6line\xC2\xB6"},
        {"blank-last.txt", "line\r\n\r\n", "line\xC2\xB6\xC2\xB6"},
        {"bom.txt", "\xEF\xBB\xBFx", "x\xC2\xB6"},
        // UTF-16 with its byte-order mark, a lone surrogate among the text.
        {"le.txt", std::string("\xFF\xFE" "a\0\x3D\xD8" "b\0", 8), "a\xEF\xBF\xBD" "b\xC2\xB6"},
        {"be.txt", std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00", 8), "a\xF0\x9F\x98\x80\xC2\xB6"},
        // Not UTF-8: Latin-1.
        {"latin.txt", "caf\xE9 \xFF", "caf\xC3\xA9 \xC3\xBF\xC2\xB6"},
        {"source.cpp", "int x;", "int x;\xC2\xB6"},
        {"page.html", "<b>x</b>", "<b>x</b>\xC2\xB6"},
        {"empty.txt", "", "\xC2\xB6"},
    };
    // Looked up after the fixture has restarted the registries, as an index from before would not
    // apply.
    const int32_t defaultPara = int32_t(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex());
    for (const Case& c : cases) {
        const std::string path = folder + "/" + c.name;
        writeAll(path, c.bytes);
        ContentStream stream;
        ASSERT_TRUE(insertTextFile(stream, path)) << c.name;
        EXPECT_EQ(describe(stream), c.items) << c.name;
        // The last item is the closing paragraph mark, which is there even for an empty file.
        EXPECT_EQ((*std::prev(stream.end()))->styleIndex(), defaultPara);
    }
}

TEST_F(FileTypes, RTFFilesKeepTheirStyles)
{
    const std::string folder = temporaryFolder();
    const std::string path = folder + "/styled.rtf";
    // The space after a control word such as \b only ends that word and is not text, so the result
    // has a single space, the one after "plain".
    writeAll(path, "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0 plain {\\b bold}\\par}");
    ContentStream stream;
    ASSERT_TRUE(insertTextFile(stream, path));
    EXPECT_EQ(describe(stream), "plain bold\xC2\xB6");
    // "plain " fills items 0 to 5, so item 6 is the "b" of "bold".
    const ContentStreamItem_IF& b = **std::next(stream.begin(), 6);
    // Bold text is expressed by the name of the bold font itself, so the test needs the DejaVu
    // Sans family to be installed.
    EXPECT_EQ(ContentStyleManagerImpl::instance().getCSItemStyleHandle(uint32_t(b.styleIndex()))->font.getFontName(),
              "DejaVuSans-Bold");

    // An RTF file that is not RTF inside is refused without a message.
    writeAll(path, "not rtf");
    ContentStream refused;
    std::string error;
    EXPECT_FALSE(insertTextFile(refused, path, &error));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_TRUE(error.empty());
}

TEST_F(FileTypes, FilesThatAreNotTextOrCannotBeReadAreRefused)
{
    const std::string folder = temporaryFolder();
    writeAll(folder + "/picture.png", "\x89PNG");
    ContentStream stream;
    std::string error;
    // A file whose name is not that of a text file is refused silently; the caller gets only the
    // false result.
    EXPECT_FALSE(insertTextFile(stream, folder + "/picture.png", &error));
    EXPECT_TRUE(error.empty());
    // This file was never written.
    EXPECT_FALSE(insertTextFile(stream, folder + "/b.eps", &error));
    // The name is that of a text file, so here the failure to read it is reported, with the file's
    // name in the message.
    EXPECT_FALSE(insertTextFile(stream, folder + "/missing.txt", &error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos) << error;
    // One stream served all three attempts, so this shows that none of them added an item.
    EXPECT_TRUE(stream.isEmpty());
}

// Text costs memory per character many times its size in the file: a file beyond 64 MB is
// refused before it is read, with a message that names the limit.
TEST_F(FileTypes, TextFilesBeyondSixtyFourMegabytesAreRefusedBeforeTheyAreRead)
{
    const std::string path = temporaryFolder() + "/long.txt";
    {
        // The inner block closes the file before it is inserted, so its full size is on disk: 64
        // times 1,048,576 bytes plus one, the smallest size beyond the limit.
        std::ofstream out(path, std::ios::binary);
        const std::string megabyte(1024 * 1024, 'a');
        for (int i = 0; i < 64; ++i)
            out << megabyte;
        out << 'a';
    }
    ContentStream stream;
    std::string error;
    EXPECT_FALSE(insertTextFile(stream, path, &error));
    EXPECT_TRUE(stream.isEmpty());
    // The size is rounded up: 64 MB and one byte is told as 65 MB, so the message never gives a
    // size equal to the limit it exceeds.
    EXPECT_EQ(error, "The file \"" + path +
                         "\" is too large to insert as text: it holds 65 MB, and at most 64 MB of text can be inserted.");
    // Removed at once because of its size.
    std::filesystem::remove(path);
}

TEST_F(FileTypes, RTFFileIsWrittenAtomicallyAndReportsFailure)
{
    const std::string folder = temporaryFolder();
    const std::string path = folder + "/out.rtf";
    ContentStream stream;
    appendCodePointsFromUTF8("Hello", stream, 0);
    stream.appendParagraphSeparator(int32_t(ContentStyleManagerImpl::instance().defaultCSParaStyleIndex()));
    // A marker text, to show that a successful write leaves the caller's message alone.
    std::string error = "untouched";
    ASSERT_TRUE(writeContentStreamAsRTFFile(stream, path, error));
    EXPECT_EQ(error, "untouched");
    const std::string written = readAll(path);
    // Searching backwards from position 0 can match only at the start, so this tests how the file
    // begins.
    EXPECT_EQ(written.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(written.find("Hello"), std::string::npos);
    // Exactly one entry in the folder: no temporary file is left beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    EXPECT_FALSE(writeContentStreamAsRTFFile(stream, folder + "/no/such/folder/out.rtf", error));
    EXPECT_NE(error.find(folder + "/no/such/folder/out.rtf"), std::string::npos) << error;
    // The message carries the system's own text for the error as well as the path.
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;

    // An empty stream is refused and the earlier file stays as it was.
    ContentStream empty;
    error.clear();
    // Writes to the path of the good file, so that the comparison below can show its bytes
    // unchanged.
    EXPECT_FALSE(writeContentStreamAsRTFFile(empty, path, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readAll(path), written);
}

TEST_F(FileTypes, DriverImportsTextAndWritesRTF)
{
    // The driver is found through the environment, so the test fails at once when the variable is
    // not set.
    const char* build = std::getenv("PW_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const std::string driver = std::string(build) + "/tools/pw_driver";
    const std::string folder = temporaryFolder();
    writeAll(folder + "/in.rtf", "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0 one {\\b two}\\par three}");
    // Zero means that the shell ran and the driver ended with success.
    ASSERT_EQ(std::system((driver + " import-text " + folder + "/in.rtf " + folder + "/flow.xml").c_str()), 0);
    const std::string flow = readAll(folder + "/flow.xml");
    EXPECT_NE(flow.find("<Document "), std::string::npos) << "a whole document: " << flow;
    // The imported text sits in a frame with one column, no inset and flow number 0, the number
    // used with --flow below.
    EXPECT_NE(flow.find("<BoundedLC inset=\"0.000000\" no_columns=\"1\" gutter=\"0.000000\" flow_ID=\"0\""),
              std::string::npos)
        << "its frame holds the flow: " << flow;
    EXPECT_NE(flow.find("three"), std::string::npos) << flow;

    ASSERT_EQ(std::system((driver + " text-to-rtf " + folder + "/flow.xml " + folder + "/out.rtf --flow 0").c_str()), 0);
    ContentStream read;
    ASSERT_TRUE(PlatformUtils::getContentStreamFromRTFData(read, readAll(folder + "/out.rtf")));
    // The last paragraph had no \par in the source, yet it comes back with a mark, since the
    // import closes it.
    EXPECT_EQ(describe(read), "one two\xC2\xB6three\xC2\xB6");

    // Straight from the RTF file, styles and all.
    ASSERT_EQ(std::system((driver + " text-to-rtf " + folder + "/in.rtf " + folder + "/direct.rtf").c_str()), 0);
    // Looks for \b followed directly by another control word, which the switch-off form \b0 does
    // not match.
    EXPECT_NE(readAll(folder + "/direct.rtf").find("\\b\\"), std::string::npos);

    // The document has no flow 9, so the driver must end with an error; its message is expected
    // and kept out of the test output.
    EXPECT_NE(std::system((driver + " text-to-rtf " + folder + "/flow.xml " + folder + "/x.rtf --flow 9 2>/dev/null")
                              .c_str()),
              0);
    // A missing source file must also show in the exit status, so that scripts can notice it.
    EXPECT_NE(std::system((driver + " import-text " + folder + "/missing.txt " + folder + "/x.xml 2>/dev/null").c_str()),
              0);
}

} // namespace
