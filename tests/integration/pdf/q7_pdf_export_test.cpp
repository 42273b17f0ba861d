/*
 * Builds small documents in memory, exports them to PDF and checks the files by running
 * command-line PDF tools and parsing their text output. Many tests loop over one table of the
 * three exporters, so pages, reader spreads and booklets must meet the same expectations. Layout
 * is given in millimetres and PDF coordinates in points, both measured from the lower-left corner.
 * Failure tests first put a file with known contents at the target path, then require that it is
 * unchanged and alone in its folder. The last test needs no document and feeds handmade JPEG
 * headers to the embedding check.
 */
#include "integration/pdf/q7_pdf_export.h"

#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/portrayal/q7_element_layout_factory_impl.h"
#include "core_engine/portrayal/q7_text_link_nodes.h"
#include "core_engine/render/q7_render_styles.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/canvas/q7_cairo_targets.h"
#include "integration/images/q7_cairo_image_utils.h"
#include "integration/images/q7_raster_image.h"
#include "integration/pdf/q7_pdf_page_boxes.h"
#include "integration/render_test_support.h"
#include "integration/pdf/pdf_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <sstream>

using namespace Q7_NS;
using pw_test::PdfPage;
using pw_test::runCommand;
using pw_test::temporaryPath;

namespace {

// Points per millimetre, about 2.8346: a page of 210 mm with 3 and 5 mm of bleed is 218 mm wide,
// or 617.95 pt.
constexpr double kPt = 72.0 / 25.4;

using Exporter = std::function<OutputResult(Document&, const std::string&)>;

// One exporter with the name that failure messages show. The name also serves as a file name and
// is compared with "pages" in the picture test, so renaming an entry can switch off a check.
struct ExportKind {
    const char* name;
    Exporter run;
};

// The order matters: the test of unusable settings picks entries 0 and 2 by position.
const ExportKind kExportKinds[] = {
    {"pages", exportPagesToPDF},
    {"reader spreads", exportReaderSpreadsToPDF},
    {"booklet", exportBookletToPDF},
};

// The sides are passed as left, right, top, bottom, not clockwise. Bleed is switched on in each
// call, and the mark length is stored even when marks are off.
void useBleed(Document& document, double left, double right, double top, double bottom, bool marks, double length)
{
    BleedInfo& bleed = document.getBleed();
    bleed.left = left;
    bleed.right = right;
    bleed.top = top;
    bleed.bottom = bottom;
    bleed.use = true;
    bleed.exportCutMarks = marks;
    bleed.cutMarkLength = length;
}

void writeFile(const std::string& path, const std::string& text)
{
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before an exporter or tool opens it.
    std::ofstream(path, std::ios::binary) << text;
}

/// Files left in a folder besides the one expected (temporary files of a failed export).
std::vector<std::string> otherFiles(const std::string& folder, const std::string& expected)
{
    std::vector<std::string> found;
    // Only direct entries are listed, subfolders included, and they are compared by file name
    // without the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != expected)
            found.push_back(entry.path().filename().string());
    }
    return found;
}

/// Puts the drawing context into cairo's error state when drawn, as a failing drawing call
/// would.
struct ContextBreakerImpl {
    static const char* name() { return "ContextBreakerImpl"; }
    PWBounds getBounds() const { return PWBounds(PWPosition(0, 0), PWPosition(10, 10)); }
    PWBounds getStyledBounds() const { return getBounds(); }
    PWBounds getRenderBounds(PWView_IF&) const { return getBounds(); }
    void draw(StyledView_IF& view) const
    {
        // A zero scale cannot be inverted, so cairo puts the context into an error state that
        // stays until the context is destroyed, and later drawing calls on it do nothing. Canvases
        // of another type are left alone.
        if (auto* canvas = dynamic_cast<PWCairoCanvas*>(view.getCanvas()))
            cairo_scale(canvas->renderContext().drawingContext(), 0.0, 0.0);
    }
};
using ContextBreaker = LEHost<ContextBreakerImpl, LE_IF, CompositeLeafImpl>;

/// A box as pdfinfo -box prints it: left, bottom, right, top in points.
using PdfBox = std::vector<double>;

/// Every page's boxes ("MediaBox", "TrimBox", "BleedBox" ...) by 1-based page number.
std::map<int, std::map<std::string, PdfBox>> pdfBoxes(const std::string& pdf)
{
    // Giving a page range makes pdfinfo print the boxes of each page with its number, which the
    // pattern below relies on. The high last page is cut down to the real page count.
    const std::string info = runCommand("pdfinfo -box -f 1 -l 100000 '" + pdf + "' 2>/dev/null").output;
    std::map<int, std::map<std::string, PdfBox>> boxes;
    // "Page 1 TrimBox: 25.51 28.35 620.79 870.24" is stored as four numbers under page 1 and
    // "TrimBox". Lines such as the page size do not match because the name must end in "Box".
    const std::regex line(R"re(Page +([0-9]+) +([A-Za-z]+Box): +([-0-9.]+) +([-0-9.]+) +([-0-9.]+) +([-0-9.]+))re");
    for (auto it = std::sregex_iterator(info.begin(), info.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        // Pages or boxes that were not printed get no entry, so callers that use at() fail with an
        // exception instead of comparing an invented box.
        boxes[std::stoi(m[1])][m[2]] = {std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6])};
    }
    return boxes;
}

/// A box in millimetres from the page's lower-left corner, in points.
PdfBox mmBox(double left, double bottom, double right, double top)
{
    return {left * kPt, bottom * kPt, right * kPt, top * kPt};
}

void expectBox(const PdfBox& got, const PdfBox& expected, const std::string& what)
{
    // A failed assertion leaves only this helper, not the calling test. It must come before the
    // loop, which would otherwise read past the end of a short box.
    ASSERT_EQ(got.size(), 4u) << what;
    // pdfinfo rounds to two decimals, which alone can shift a coordinate by 0.005 pt; the
    // tolerance lies just above that.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], expected[i], 0.006) << what << ", coordinate " << i;
}

/// The value pdfinfo prints for a field ("Title", "Creator" ...), or "" without one.
std::string pdfInfoField(const std::string& pdf, const std::string& field)
{
    // UTF-8 output is requested so that titles beyond ASCII can be compared byte for byte with the
    // document's strings.
    std::istringstream lines(runCommand("pdfinfo -enc UTF-8 '" + pdf + "' 2>/dev/null").output);
    std::string line;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can match only at the start of the line. For "Title:
        // Report" the value search then starts at index 6, after the colon, and skips the padding.
        if (line.rfind(field + ":", 0) == 0)
            return line.substr(line.find_first_not_of(' ', field.size() + 1));
    }
    return "";
}

class PdfExport : public pw_test::OutputTest {};

/// One image as pdfimages -list sees it.
struct PdfImage {
    // Separates pictures ("image") from other entries such as soft masks, which pdfimages lists as
    // rows of their own.
    std::string type;
    int width = 0;
    int height = 0;
    std::string colour;
    // "jpeg" means that the PDF holds JPEG data as such; "image" means pixels stored in another
    // way, as for a PNG.
    std::string encoding;
};

std::vector<PdfImage> pdfImages(const std::string& pdf)
{
    std::istringstream lines(runCommand("pdfimages -list '" + pdf + "' 2>/dev/null").output);
    std::vector<PdfImage> images;
    std::string line;
    // The first two lines are the column titles and a rule. Reading inside the condition also ends
    // the loop when the tool printed nothing, leaving the list empty.
    for (int skip = 0; skip < 2 && std::getline(lines, line); ++skip) {
    }
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        int page = 0;
        int number = 0;
        PdfImage image;
        std::string components;
        std::string bits;
        // A row counts only when all nine leading columns can be read; the columns after the
        // encoding are ignored. Page, number, components and bits are read just to step over them.
        if (fields >> page >> number >> image.type >> image.width >> image.height >> image.colour >> components >> bits
                   >> image.encoding)
            images.push_back(image);
    }
    return images;
}

/// `width` x `height` pixels in `format` ("jpeg", "png"), red on the left, blue on the
/// right, with a grey noise that a resampling would change.
std::vector<uint8_t> pictureBytes(int width, int height, const char* format, bool grey = false)
{
    QImage image(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The noise runs from 0 to 31, so 220 + 31 = 251 still fits a colour byte, and the
            // grey version reaches at most 31 * 4 = 124.
            const int noise = (x * 7 + y * 13) % 32;
            image.setPixel(x, y, grey ? qRgb(noise * 4, noise * 4, noise * 4)
                                      : (x < width / 2 ? qRgb(220 + noise, noise, noise) : qRgb(noise, noise, 220 + noise)));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed write is recorded
    // and the bytes written so far are still returned.
    EXPECT_TRUE(writer.write(image));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

/// The JPEG with an Exif segment saying its pixels are to be turned a quarter clockwise.
std::vector<uint8_t> withOrientation(std::vector<uint8_t> jpeg, uint8_t orientation)
{
    const uint8_t exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,  'M', 'M', 0, 0x2A, 0, 0, 0, 8,
                            0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0, 0, 0};
    // A JPEG must begin with its two-byte start marker, so the segment goes directly behind it and
    // ahead of everything else in the file.
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    return jpeg;
}

/// The red, green and blue of the first page's pixel at (x, y) millimetres from its lower-left
/// corner, rendered at 72 per inch; empty when it could not be rendered.
std::vector<int> colourAt(const std::string& pdf, double pageHeightMm, double xMm, double yMm)
{
    // At 72 per inch one pixel is one point. The tool counts rows from the top, hence the flipped
    // y: on a page 297 mm high, (30, 40) becomes pixel (85, 729).
    const long px = std::lround(xMm / 25.4 * 72);
    const long py = std::lround((pageHeightMm - yMm) / 25.4 * 72);
    const std::string prefix = pdf + ".colour";
    const std::string command = "pdftoppm -singlefile -r 72 -f 1 -l 1 -x " + std::to_string(px) + " -y "
        + std::to_string(py) + " -W 1 -H 1 '" + pdf + "' '" + prefix + "' 2>/dev/null";
    // With -singlefile the output name is the prefix plus ".ppm", without a page number, so the
    // name read below is known in advance.
    if (runCommand(command).status != 0)
        return {};
    const std::string image = pw_test::readAll(prefix + ".ppm");
    // Removed once it is in memory, so that it neither stays in the folder nor gets taken for the
    // result of a later call.
    std::remove((prefix + ".ppm").c_str());
    if (image.size() < 5 || image.compare(0, 2, "P6") != 0)
        return {};
    // The crop is a single pixel, so the last three bytes are its colour whatever the header's
    // length. The step through unsigned char keeps values above 127 from turning negative.
    const auto at = [&image](std::size_t back) { return static_cast<int>(static_cast<unsigned char>(image[image.size() - back])); };
    return {at(3), at(2), at(1)};
}

/// Places the bytes' picture on the page's workspace at (20, 20), 60 mm wide.
void placePicture(Document& document, std::vector<uint8_t> bytes)
{
    // 60 by 60 mm is the frame that the picture is fitted into, not its final size: a picture of
    // 600 by 400 pixels fills 60 by 40 mm of it.
    auto image = makeImageDE(std::make_unique<RasterImage>(std::move(bytes)), PWExtents(60, 60));
    image->setHasStroke(false);
    image->setLocation(PWLocation(PWPosition(20, 20), PWOrientation(0)));
    document.getBodyPages().getSpread(0).getWorkspace().getLayer(0).appendGraphic(std::move(image));
}

} // namespace

TEST_F(PdfExport, EveryKindOfExportPassesQpdfCheck)
{
    PW_REQUIRE_TOOL("qpdf");
    struct Doc {
        const char* name;
        uint64_t pages;
        bool facing;
        bool bleed;
    };
    const Doc docs[] = {{"single-sided with bleed and marks", 3, false, true}, {"facing pages", 5, true, false}};
    for (const Doc& d : docs) {
        auto document = makeDocument(d.pages, d.facing);
        nameEveryPage(*document);
        // Asking for an identifier gives page 1 a named destination, so that the structure check
        // covers destinations too.
        document->getPageGUID(0);
        if (d.bleed)
            useBleed(*document, 3, 3, 3, 3, true, 6);
        for (const ExportKind& kind : kExportKinds) {
            // One of the names contains a space, so the path has to stay quoted in the shell
            // command.
            const std::string pdf = temporaryPath(std::string(kind.name) + ".pdf");
            const OutputResult result = kind.run(*document, pdf);
            ASSERT_TRUE(result.ok) << d.name << ", " << kind.name << ": " << result.error;
            // qpdf returns 0 only without errors and warnings, so a file that is merely repairable
            // fails here as well.
            EXPECT_EQ(runCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").status, 0) << d.name << ", "
                                                                                          << kind.name;
        }
    }
}

TEST_F(PdfExport, A4WithBleedAndCutMarksIsTrimmedBleedClippedAndMarked)
{
    PW_REQUIRE_TOOL("pdfinfo");
    PW_REQUIRE_TOOL("pdftoppm");
    auto document = makeDocument(1, false);
    useBleed(*document, 3, 3, 3, 3, true, 6);
    Page& page = document->getBodyPages().getPage(0);
    // Black from 20 mm beyond the left edge to 5 mm inside it: the clip must keep the cut-mark
    // margin clear of it.
    addBox(page, PWBounds(PWPosition(-20, -20), PWPosition(5, 320)));
    addLabel(page, U"Trim", 10, 150);
    const std::string pdf = temporaryPath("marks.pdf");
    const OutputResult result = exportPagesToPDF(*document, pdf);
    ASSERT_TRUE(result.ok) << result.error;

    // Each side gains 3 mm of bleed and 6 mm for marks: 210 + 18 = 228 mm is 646.299 pt, and 297 +
    // 18 = 315 mm is 892.913 pt.
    EXPECT_EQ(pw_test::pdfPageSizes(pdf), std::vector<std::string>{"646.299 x 892.913 pts"});
    const double height = 315.0;
    // The trimmed page starts at x = 9 and its bleed at x = 6. So x = 7 lies in the black bleed,
    // while x = 3 lies in the margin that the clip must keep white although the box reaches that
    // far.
    EXPECT_LT(pw_test::greyAt(pdf, 1, height, 7, 150), 64) << "bleed inside the clip";
    EXPECT_GT(pw_test::greyAt(pdf, 1, height, 3, 150), 230) << "cut-mark margin outside the clip";
    // Marks on the extension of the trim edges: x = 9 and 219, y = 9 and 306.
    const double marks[][2] = {{9, 3}, {9, 312}, {219, 3}, {219, 312}, {3, 9}, {225, 9}, {3, 306}, {225, 306}};
    for (const auto& m : marks)
        EXPECT_LT(pw_test::greyAt(pdf, 1, height, m[0], m[1], 600), 128) << "mark at " << m[0] << ", " << m[1];
    // Each mark continues a single trim edge, so the square where two margins meet has no line
    // through it. A frame drawn around the page by mistake would show up at other points than
    // these.
    EXPECT_GT(pw_test::greyAt(pdf, 1, height, 3, 3, 600), 230) << "nothing in the corner itself";

    const std::vector<PdfPage> pages = pw_test::readPdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].words.size(), 1u);
    EXPECT_EQ(pages[0].words[0].text, "Trim");
    // The page's corner sits at (9, 9): the label 10 mm into the page is 19 mm from the edge.
    EXPECT_NEAR(pages[0].words[0].xMin, 19 * kPt, 1.5);
}

TEST_F(PdfExport, FacingPagesMirrorTheBleedOnLeftHandPages)
{
    PW_REQUIRE_TOOL("pdftotext");
    auto document = makeDocument(3, true);
    useBleed(*document, 3, 5, 0, 0, false, 6);
    PageManager& body = document->getBodyPages();
    for (int64_t n = 0; n < 3; ++n)
        addLabel(body.getPage(n), U"Edge", 10, 150);
    const std::string pdf = temporaryPath("facing.pdf");
    const OutputResult result = exportPagesToPDF(*document, pdf);
    ASSERT_TRUE(result.ok) << result.error;

    const std::vector<PdfPage> pages = pw_test::readPdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (const PdfPage& p : pages) {
        // 210 mm plus bleeds of 3 and 5 mm. The mirrored pages have the same width, so only the
        // position of the label can reveal which side got which bleed.
        EXPECT_NEAR(p.width, 218 * kPt, 0.01);
        // The labels stand 10 mm inside their pages and the bleed reaches at most 5 mm into a
        // neighbour, so a second word would mean that the neighbour was not clipped.
        ASSERT_EQ(p.words.size(), 1u) << "the neighbouring page may show only in the bleed";
    }
    // Page 1 (right-hand) has 3 mm at its left, page 2 (left-hand) 5 mm, page 3 3 mm again.
    EXPECT_NEAR(pages[1].words[0].xMin - pages[0].words[0].xMin, 2 * kPt, 0.01);
    EXPECT_NEAR(pages[2].words[0].xMin, pages[0].words[0].xMin, 0.01);
}

TEST_F(PdfExport, BookletSidesFollowTheFoldingOrderWithBlankHalves)
{
    PW_REQUIRE_TOOL("pdftotext");
    struct Case {
        uint64_t pages;
        // One entry for each printed side: the words expected on its left half, then those on its
        // right half.
        std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> sides;
    };
    // The page count is rounded up to a multiple of four. Five pages fill eight halves in the
    // order 8-1, 2-7, 6-3, 4-5, and the halves for 6, 7 and 8 stay empty. One page still makes two
    // sides, the second wholly blank.
    const Case cases[] = {
        {5, {{{}, {"P1"}}, {{"P2"}, {}}, {{}, {"P3"}}, {{"P4"}, {"P5"}}}},
        {1, {{{}, {"P1"}}, {{}, {}}}},
        {4, {{{"P4"}, {"P1"}}, {{"P2"}, {"P3"}}}},
    };
    for (const Case& c : cases) {
        auto document = makeDocument(c.pages, false);
        nameEveryPage(*document);
        const std::string pdf = temporaryPath("booklet.pdf");
        const OutputResult result = exportBookletToPDF(*document, pdf);
        ASSERT_TRUE(result.ok) << result.error;
        const std::vector<PdfPage> sides = pw_test::readPdfPages(pdf);
        ASSERT_EQ(sides.size(), c.sides.size()) << c.pages << " pages";
        for (std::size_t s = 0; s < sides.size(); ++s) {
            // Without bleed or marks the spine is exactly the middle of the sheet, 210 mm from
            // either edge, so splitting the words there tells the two pages apart.
            const double spine = sides[s].width / 2;
            EXPECT_NEAR(sides[s].width, 420 * kPt, 0.01);
            EXPECT_EQ(sides[s].wordsBetween(0, spine), c.sides[s].first) << c.pages << " pages, side " << s + 1;
            EXPECT_EQ(sides[s].wordsBetween(spine, sides[s].width), c.sides[s].second)
                << c.pages << " pages, side " << s + 1;
        }
    }
}

TEST_F(PdfExport, BookletHalvesAreCutAtTheSpineAndMarkedOnlyWhereThereArePages)
{
    PW_REQUIRE_TOOL("pdftoppm");
    PW_REQUIRE_TOOL("pdfinfo");
    auto document = makeDocument(1, true);
    // In this facing document the 5 mm bleed lies on the outer edge of both halves. The 3 mm value
    // would be on the spine side and does not enter the sheet width of 442 mm.
    useBleed(*document, 3, 5, 2, 4, true, 6);
    // Black over the whole page and 30 mm beyond it on every side.
    addBox(document->getBodyPages().getPage(0), PWBounds(PWPosition(-30, -30), PWPosition(240, 327)));
    const std::string pdf = temporaryPath("booklet-marks.pdf");
    const OutputResult result = exportBookletToPDF(*document, pdf);
    ASSERT_TRUE(result.ok) << result.error;

    // Sheet: 2 x 210 + 5 + 5 + 12 = 442 by 297 + 2 + 4 + 12 = 315; spine at 5 + 6 + 210 = 221.
    EXPECT_EQ(pw_test::pdfPageSizes(pdf),
              (std::vector<std::string>{"1252.91 x 892.913 pts", "1252.91 x 892.913 pts"}));
    const double h = 315;
    EXPECT_GT(pw_test::greyAt(pdf, 1, h, 150, 150), 230) << "the blank left half";
    // Page 1 runs from the spine at 221 to 431, its bleed to 436 and the mark margin to 442. The
    // samples at 223, 433 and 438 each hit one of these zones.
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 223, 150), 64) << "page 1 just right of the spine";
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 433, 150), 64) << "page 1's outer bleed";
    EXPECT_GT(pw_test::greyAt(pdf, 1, h, 438, 150), 230) << "the cut-mark margin";
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 221, 3, 600), 128) << "fold mark at the foot";
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 221, 312, 600), 128) << "fold mark at the head";
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 11, 3, 600), 128) << "cut mark of the left half's outer edge";
    // The outer trim edge of the left half lies at 6 + 5 = 11 mm. It is marked although that half
    // is blank, because the other half of the same side holds a page.
    EXPECT_GT(pw_test::greyAt(pdf, 2, h, 221, 3, 600), 230) << "a side without pages has no marks";
    EXPECT_GT(pw_test::greyAt(pdf, 2, h, 11, 3, 600), 230) << "a side without pages has no marks";
}

TEST_F(PdfExport, ReaderSpreadsPairPagesLikeABook)
{
    PW_REQUIRE_TOOL("pdftotext");
    struct Case {
        const char* name;
        uint64_t pages;
        bool facing;
        std::vector<double> widths;
        std::vector<std::string> texts;
    };
    // The first page stands alone and the rest are paired, so an even count leaves the last page
    // single: four pages give widths of 210, 420 and 210 mm. Single-sided documents are paired in
    // the same way as facing ones.
    const Case cases[] = {
        {"single-sided, even count", 4, false, {210, 420, 210}, {"P1", "P2 P3", "P4"}},
        {"single-sided, odd count", 5, false, {210, 420, 420}, {"P1", "P2 P3", "P4 P5"}},
        {"facing pages", 4, true, {210, 420, 210}, {"P1", "P2 P3", "P4"}},
    };
    for (const Case& c : cases) {
        auto document = makeDocument(c.pages, c.facing);
        nameEveryPage(*document);
        const std::string pdf = temporaryPath("spreads.pdf");
        const OutputResult result = exportReaderSpreadsToPDF(*document, pdf);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        const std::vector<PdfPage> pages = pw_test::readPdfPages(pdf);
        ASSERT_EQ(pages.size(), c.widths.size()) << c.name;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_NEAR(pages[i].width, c.widths[i] * kPt, 0.01) << c.name << ", page " << i + 1;
            EXPECT_EQ(pages[i].text(), c.texts[i]) << c.name << ", page " << i + 1;
        }
    }
}

TEST_F(PdfExport, MasterPagesAreDrawnUnderTheirBodyPages)
{
    PW_REQUIRE_TOOL("pdftotext");
    auto document = makeDocument(3, false);
    nameEveryPage(*document);
    PageManager& master = document->getMasterPages();
    // The three master pages carry different labels so that the output shows which one was drawn
    // under which body page, not merely that some master was drawn.
    addLabel(master.getPage(0), U"First", 20, 250);
    addLabel(master.getPage(1), U"Middle", 20, 250);
    addLabel(master.getPage(2), U"Last", 20, 250);
    const std::string pdf = temporaryPath("masters.pdf");
    const OutputResult result = exportPagesToPDF(*document, pdf);
    ASSERT_TRUE(result.ok) << result.error;
    const std::vector<PdfPage> pages = pw_test::readPdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].text(), "First P1");
    EXPECT_EQ(pages[1].text(), "Middle P2");
    EXPECT_EQ(pages[2].text(), "Last P3");
    // Single-sided pages have one spread each, so after the export the cache points at the last of
    // the three, index 2.
    EXPECT_EQ(document->getMasterBodyCache().bodySpreadIndex, 2);
    EXPECT_EQ(document->getMasterBodyCache().value, 0);
}

TEST_F(PdfExport, PagesWithIdentifiersAreDestinationsThatInternalLinksLeadTo)
{
    PW_REQUIRE_TOOL("pdfinfo");
    PW_REQUIRE_TOOL("qpdf");
    // The pages hold nothing but the link: a blank page keeps its destination and links too.
    auto document = makeDocument(3, false);
    const std::string first = document->getPageGUID(0);
    const std::string third = document->getPageGUID(2);
    // Identifiers are requested for the first and third pages only. This guards the count at the
    // end: if the middle spread had one too, the export would contain a third name.
    ASSERT_FALSE(document->getBodyPages().getSpread(1).hasGUIDs());
    const ColourVal blue = pw_test::rgb(0, 0, 1);
    const auto highlight =
        RenderStylePools::instance()->pooled(FillRenderStyle(FillAttributes(), blue, true, blue, 0));
    // The link on page 1 names the identifier of page 3 after "page#". That makes it a jump within
    // the document, which the export has to turn into a named destination.
    addNode(document->getBodyPages().getPage(0),
            std::make_unique<PW_LE_CSLinkSegment>(std::string(kInternalLinkScheme) + "://page#" + third,
                                    PWBounds(PWPosition(0, 0), PWPosition(30, 6)), highlight),
            20, 100);

    for (const ExportKind& kind : kExportKinds) {
        const std::string pdf = temporaryPath("links.pdf");
        const OutputResult result = kind.run(*document, pdf);
        ASSERT_TRUE(result.ok) << kind.name << ": " << result.error;
        const std::string dests = runCommand("pdfinfo -dests '" + pdf + "'").output;
        // pdfinfo prints destination names in double quotes, so including them in the search
        // demands the whole name and not a part of a longer one.
        EXPECT_NE(dests.find('"' + first + '"'), std::string::npos) << kind.name << ":\n" << dests;
        EXPECT_NE(dests.find('"' + third + '"'), std::string::npos) << kind.name << ":\n" << dests;
        EXPECT_EQ(runCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").status, 0) << kind.name;

        const std::string plain = pdf + ".qdf";
        // Links are normally stored in compressed streams. Rewriting the file in qpdf's plain form
        // without object streams leaves the dictionaries as readable text that a string search can
        // find.
        ASSERT_EQ(runCommand("qpdf --qdf --object-streams=disable '" + pdf + "' '" + plain + "'").status, 0);
        const std::string text = pw_test::readAll(plain);
        EXPECT_NE(text.find("/Subtype /Link"), std::string::npos) << kind.name;
        // The link must carry the same name that the destination list shows; a link to a name that
        // no page defines would lead nowhere.
        EXPECT_NE(text.find("/Dest (" + third + ")"), std::string::npos) << kind.name;
    }
    // Only pages whose spread has identifiers get a destination.
    const std::string pdf = temporaryPath("pages.pdf");
    ASSERT_TRUE(exportPagesToPDF(*document, pdf).ok);
    const std::string dests = runCommand("pdfinfo -dests '" + pdf + "'").output;
    EXPECT_EQ(std::count(dests.begin(), dests.end(), '\n'), 3) << dests; // a heading and two names
}

TEST_F(PdfExport, TextIsRealTextInSubsetEmbeddedFonts)
{
    PW_REQUIRE_TOOL("pdftotext");
    PW_REQUIRE_TOOL("pdffonts");
    auto document = makeDocument(1, false);
    addLabel(document->getBodyPages().getPage(0), U"Quick brown fox", 20, 200);
    const std::string pdf = temporaryPath("text.pdf");
    ASSERT_TRUE(exportPagesToPDF(*document, pdf).ok);
    const std::vector<PdfPage> pages = pw_test::readPdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // Text drawn as outlines would look the same on paper but give no words here, so this also
    // proves that the glyphs map back to characters.
    EXPECT_EQ(pages[0].text(), "Quick brown fox");
    const std::string fonts = runCommand("pdffonts '" + pdf + "'").output;
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("yes yes"), std::string::npos) << "embedded as a subset:\n" << fonts;
    EXPECT_NE(runCommand("qpdf --show-npages '" + pdf + "'").output.find('1'), std::string::npos);
}

TEST_F(PdfExport, UnusableSettingsAreRefusedAndTheOldFileStays)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // Applied to a fresh document of two pages for each run, so that one bad setting cannot
        // hide behind another.
        std::function<void(Document&)> spoil;
        // A part of the message that names the offending page or setting, so a refusal for some
        // other reason does not pass.
        const char* mentions;
    };
    // NaN needs cases of its own because any ordering comparison with it is false, so a test such
    // as "width <= 0" lets it through. The bad bleed cases switch marks off with a valid length,
    // leaving the bleed as the only fault.
    const Case cases[] = {
        {"zero page width", [](Document& d) { d.getBodyPages().getPage(1).size.width = 0; }, "Page 2"},
        {"negative page height", [](Document& d) { d.getBodyPages().getPage(0).size.height = -5; }, "Page 1"},
        {"page size not a number", [nan](Document& d) { d.getBodyPages().getPage(0).size.width = nan; }, "size"},
        {"infinite page size", [inf](Document& d) { d.getBodyPages().getPage(0).size.height = inf; }, "size"},
        {"huge page", [](Document& d) { d.getBodyPages().getPage(0).size.height = 1e9; }, "larger"},
        {"negative bleed", [](Document& d) { useBleed(d, -3, 3, 3, 3, false, 6); }, "left bleed"},
        {"bleed not a number", [nan](Document& d) { useBleed(d, 3, nan, 3, 3, false, 6); }, "right bleed"},
        {"infinite bleed", [inf](Document& d) { useBleed(d, 3, 3, inf, 3, false, 6); }, "top bleed"},
        {"zero mark length", [](Document& d) { useBleed(d, 3, 3, 3, 3, true, 0); }, "cut mark length"},
        {"negative mark length", [](Document& d) { useBleed(d, 3, 3, 3, 3, true, -1); }, "cut mark length"},
        {"infinite mark length", [inf](Document& d) { useBleed(d, 3, 3, 3, 3, true, inf); }, "cut mark length"},
    };
    for (const Case& c : cases) {
        // Chosen by position: single pages and booklet.
        for (const ExportKind& kind : {kExportKinds[0], kExportKinds[2]}) {
            auto document = makeDocument(2, false);
            c.spoil(*document);
            const std::string pdf = temporaryPath("old.pdf");
            writeFile(pdf, "old contents");
            const OutputResult result = kind.run(*document, pdf);
            EXPECT_FALSE(result.ok) << c.name << ", " << kind.name;
            EXPECT_NE(result.error.find(c.mentions), std::string::npos)
                << c.name << ", " << kind.name << ": " << result.error;
            // The settings are refused without touching the target, so a failed export never costs
            // the user the previous file.
            EXPECT_EQ(pw_test::readAll(pdf), "old contents") << c.name << ", " << kind.name;
            const std::string folder = std::filesystem::path(pdf).parent_path().string();
            EXPECT_TRUE(otherFiles(folder, "old.pdf").empty()) << c.name << ", " << kind.name;
        }
    }
}

TEST_F(PdfExport, WriteAndDrawingFailuresAreReportedAndLeaveNothingBehind)
{
    auto document = makeDocument(2, false);
    nameEveryPage(*document);
    const OutputResult unwritable = exportPagesToPDF(*document, "/nonexistent-folder/out.pdf");
    EXPECT_FALSE(unwritable.ok);
    EXPECT_NE(unwritable.error.find("/nonexistent-folder/out.pdf"), std::string::npos) << unwritable.error;
    // A missing folder is an error to report, not something for the export to create.
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder"));
    EXPECT_FALSE(exportBookletToPDF(*document, "").ok);

    // A drawing call that breaks the cairo context on page 2 fails the export instead of
    // writing a page with whatever was left.
    addNode(document->getBodyPages().getPage(1), std::make_unique<ContextBreaker>(ContextBreakerImpl()), 50, 50);
    // Page 1 has been drawn by the time page 2 breaks the context, so there is partial output to
    // throw away. Each exporter must do that and leave the older file as it was.
    for (const ExportKind& kind : kExportKinds) {
        const std::string pdf = temporaryPath("old.pdf");
        writeFile(pdf, "old contents");
        const OutputResult result = kind.run(*document, pdf);
        EXPECT_FALSE(result.ok) << kind.name;
        EXPECT_NE(result.error.find("failed"), std::string::npos) << kind.name << ": " << result.error;
        EXPECT_EQ(pw_test::readAll(pdf), "old contents") << kind.name;
        EXPECT_TRUE(otherFiles(std::filesystem::path(pdf).parent_path().string(), "old.pdf").empty()) << kind.name;
    }
}

TEST_F(PdfExport, BleedPagesCarryTrimAndBleedBoxesInsideTheirMarks)
{
    PW_REQUIRE_TOOL("pdfinfo");
    PW_REQUIRE_TOOL("qpdf");
    struct Case {
        const char* name;
        uint64_t pages;
        bool facing;
        bool marks;
        Exporter run;
        std::vector<std::string> media;             // pdfinfo's page sizes
        // Worked out from the lower left: the trim starts at 6 + 3 = 9 and 6 + 4 = 10 mm and ends
        // at 9 + 210 = 219 and 10 + 297 = 307. Page 2 of the facing document starts at 6 + 5 = 11
        // instead.
        std::vector<std::vector<PdfBox>> trimBleed; // per page: trim, bleed (millimetres)
    };
    // A4 with bleeds left 3, right 5, top 2, bottom 4 and 6 mm marks: 230 x 315 mm pages, the
    // trim 6 mm plus the bleed inside the edges, the bleed box 6 mm inside.
    const Case cases[] = {
        {"single-sided", 2, false, true, exportPagesToPDF, {"651.969 x 892.913 pts", "651.969 x 892.913 pts"},
         {{mmBox(9, 10, 219, 307), mmBox(6, 6, 224, 309)}, {mmBox(9, 10, 219, 307), mmBox(6, 6, 224, 309)}}},
        // Left-hand pages of a facing document swap the left and right bleed.
        {"facing", 2, true, true, exportPagesToPDF, {"651.969 x 892.913 pts", "651.969 x 892.913 pts"},
         {{mmBox(9, 10, 219, 307), mmBox(6, 6, 224, 309)}, {mmBox(11, 10, 221, 307), mmBox(6, 6, 224, 309)}}},
        // Without marks the bleed box is the whole page.
        {"no marks", 2, false, false, exportPagesToPDF, {"617.953 x 858.898 pts", "617.953 x 858.898 pts"},
         {{mmBox(3, 4, 213, 301), mmBox(0, 0, 218, 303)}, {mmBox(3, 4, 213, 301), mmBox(0, 0, 218, 303)}}},
        // A booklet sheet is cut around both pages, with bleed on its outer edges only.
        {"booklet", 4, false, true, exportBookletToPDF, {"1247.24 x 892.913 pts", "1247.24 x 892.913 pts"},
         {{mmBox(9, 10, 429, 307), mmBox(6, 6, 434, 309)}, {mmBox(9, 10, 429, 307), mmBox(6, 6, 434, 309)}}},
    };
    // The booklet case is single-sided, so its outer bleeds are 3 mm on the left and 5 mm on the
    // right: 6 + 3 + 420 + 5 + 6 = 440 mm, or 1247.24 pt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = makeDocument(c.pages, c.facing);
        nameEveryPage(*document);
        document->getPageGUID(0);
        useBleed(*document, 3, 5, 2, 4, c.marks, 6);
        const std::string pdf = temporaryPath("boxes.pdf");
        const OutputResult result = c.run(*document, pdf);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(pw_test::pdfPageSizes(pdf), c.media);
        const auto boxes = pdfBoxes(pdf);
        // Comparing the counts first keeps the lookups by page number below from throwing on a
        // page that is absent.
        ASSERT_EQ(boxes.size(), c.trimBleed.size());
        for (std::size_t n = 0; n < c.trimBleed.size(); ++n) {
            const auto& page = boxes.at(static_cast<int>(n) + 1);
            expectBox(page.at("TrimBox"), c.trimBleed[n][0], "trim of page " + std::to_string(n + 1));
            expectBox(page.at("BleedBox"), c.trimBleed[n][1], "bleed of page " + std::to_string(n + 1));
        }
        // Rewriting the file keeps it sound and keeps its text and destinations.
        EXPECT_EQ(runCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").status, 0);
        EXPECT_NE(pw_test::readPdfPages(pdf)[0].text().find('P'), std::string::npos);
        EXPECT_NE(runCommand("pdfinfo -dests '" + pdf + "'").output.find(document->getPageGUID(0)), std::string::npos);
    }

    // Without bleed every box is the page.
    auto plain = makeDocument(1, false);
    const std::string pdf = temporaryPath("plain.pdf");
    ASSERT_TRUE(exportPagesToPDF(*plain, pdf).ok);
    const auto boxes = pdfBoxes(pdf);
    ASSERT_EQ(boxes.size(), 1u);
    for (const char* box : {"TrimBox", "BleedBox"})
        expectBox(boxes.at(1).at(box), mmBox(0, 0, 210, 297), box);
}

TEST_F(PdfExport, TheFileIsPutInPlaceOnlyWhenItsPageBoxesCouldBeSet)
{
    const std::string pdf = temporaryPath("old.pdf");
    writeFile(pdf, "old contents");
    // The trim box comes first, then the bleed box that encloses it. The values are in points and
    // are compared below without conversion.
    const PDFPageBoxes boxes{PWBounds(PWPosition(10, 10), PWPosition(90, 90)), PWBounds(PWPosition(5, 5), PWPosition(95, 95))};
    {
        // Boxes for a second page that was never drawn or ended: the file has one page.
        CairoPDFFileRenderContext context(pdf);
        context.setDeviceExtents(PWExtents(100, 100));
        ASSERT_TRUE(context.prepare());
        ASSERT_TRUE(context.beginPage(PWExtents(100, 100)));
        context.setPageBoxes(boxes);
        cairo_rectangle(context.drawingContext(), 10, 10, 20, 20);
        cairo_fill(context.drawingContext());
        // Ends the first page. The second one is begun and given boxes but never ended, which
        // leaves two sets of boxes for a file of one page.
        context.endPage();
        ASSERT_TRUE(context.beginPage(PWExtents(100, 100)));
        context.setPageBoxes(boxes);
        // Capture starts just before finish(), so the message found can only come from there or
        // from later in this block.
        ScopedLogCapture log;
        EXPECT_FALSE(context.finish());
        EXPECT_TRUE(log.contains("could not set the page boxes")) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    // Checked after the block, when the context has been destroyed, so neither finish() nor the
    // destructor may leave a temporary file or replace the old one.
    EXPECT_EQ(pw_test::readAll(pdf), "old contents");
    EXPECT_TRUE(otherFiles(std::filesystem::path(pdf).parent_path().string(), "old.pdf").empty());

    struct Case {
        const char* name;
        std::string input;
        std::size_t boxCount;
        bool ok;
    };
    const std::string onePage = temporaryPath("one.pdf");
    {
        CairoPDFFileRenderContext context(onePage);
        ASSERT_TRUE(context.prepare());
        // Ending the page without beginning one still yields a page, so the cases below can count
        // on a valid input with exactly one.
        context.endPage();
        ASSERT_TRUE(context.finish());
    }
    const std::string garbage = temporaryPath("garbage.pdf");
    // The header alone looks like a PDF, so the copy has to fail on the missing structure behind
    // it and not on the first bytes.
    writeFile(garbage, "%PDF-1.5\nnot really\n");
    for (const Case& c : {Case{"one page, one box", onePage, 1, true}, Case{"one page, no box", onePage, 0, true},
                          Case{"one page, two boxes", onePage, 2, false}, Case{"not a PDF", garbage, 1, false},
                          Case{"no file", temporaryPath("missing.pdf"), 1, false}}) {
        const std::string out = temporaryPath("out.pdf");
        std::string error;
        // Holds the same boxes boxCount times, one entry per page. An empty list is accepted for a
        // page without boxes, but two entries for one page are an error.
        const std::vector<std::optional<PDFPageBoxes>> list(c.boxCount, boxes);
        EXPECT_EQ(copyWithPageBoxes(c.input, out, list, error), c.ok) << c.name;
        // The error text and the return value must agree: text on failure, nothing on success.
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
        if (c.ok && c.boxCount > 0)
            expectBox(pdfBoxes(out).at(1).at("TrimBox"), {10, 10, 90, 90}, c.name);
    }
}

TEST_F(PdfExport, TheFileCarriesTheDocumentsTitleAndAuthorAndNamesThisProgram)
{
    PW_REQUIRE_TOOL("pdfinfo");
    struct Case {
        std::string title;
        std::string author;
        // What pdfinfo should print. It differs from the input only where the title is not valid
        // UTF-8: the single byte 0xff comes back as one replacement character.
        std::string shownTitle;
        std::string shownAuthor;
    };
    const Case cases[] = {
        {"Spring catalogue \u2014 \u00dcbersicht", "Ada Lovelace", "Spring catalogue \u2014 \u00dcbersicht",
         "Ada Lovelace"},
        // Bytes that are not UTF-8 cost the title a replacement character, not the export.
        {"Bad \xff byte", "", "Bad \ufffd byte", ""},
    };
    for (const Case& c : cases) {
        auto document = makeDocument(2, false);
        nameEveryPage(*document);
        document->title = c.title;
        document->author = c.author;
        for (const ExportKind& kind : kExportKinds) {
            const std::string pdf = temporaryPath("info.pdf");
            const OutputResult result = kind.run(*document, pdf);
            ASSERT_TRUE(result.ok) << kind.name << ": " << result.error;
            EXPECT_EQ(pdfInfoField(pdf, "Title"), c.shownTitle) << kind.name;
            // An empty author is expected back as an empty string, which is also what the helper
            // returns when the tool prints no such line.
            EXPECT_EQ(pdfInfoField(pdf, "Author"), c.shownAuthor) << kind.name;
            EXPECT_EQ(pdfInfoField(pdf, "Creator"), "Pagewick Vuzuzuzaz") << kind.name;
        }
    }
}

TEST_F(PdfExport, PlacedPicturesKeepTheirPixelsAndJPEGsTheirEncoding)
{
    PW_REQUIRE_TOOL("pdfimages");
    PW_REQUIRE_TOOL("pdftoppm");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int width;
        int height;
        const char* colour;
        const char* encoding;
        PWPosition red;  // where the page shows the picture's red half, in millimetres
        PWPosition blue; // and its blue half
    };
    // Placed at (20, 20) and fitted into 60 x 60 mm: a 3:2 picture covers (20, 20)-(80, 60)
    // with red on the left; turned a quarter clockwise, (20, 20)-(60, 80) with red on top.
    const std::vector<uint8_t> photo = pictureBytes(600, 400, "jpeg");
    // The grey case leaves its sample points empty because colours are sampled only for "rgb"
    // entries. The turned JPEG expects 400 by 600 pixels, the sides of its 600 by 400 source
    // swapped.
    std::vector<Case> cases = {
        {"colour JPEG", photo, 600, 400, "rgb", "jpeg", {30, 40}, {70, 40}},
        {"grey JPEG", pictureBytes(300, 200, "jpeg", true), 300, 200, "gray", "jpeg", {}, {}},
        {"PNG", pictureBytes(600, 400, "png"), 600, 400, "rgb", "image", {30, 40}, {70, 40}},
        // Turned by its Exif orientation when decoded; its bytes would show it unturned.
        {"turned JPEG", withOrientation(photo, 6), 400, 600, "rgb", "image", {40, 70}, {40, 30}},
    };
    // Needs Ghostscript to make its input, so without that tool this one case is left out while
    // the others still run.
    if (pw_test::haveTool("gs")) {
        // Ghostscript writes CMYK JPEGs inverted, as most programs do: embedded as they stand
        // they would show in the complementary colours.
        const std::string cmyk = temporaryPath("cmyk.jpg");
        // At 72 per inch 600 by 400 pixels are as many points, so the two rectangles of 300 points
        // fill the left half red and the right half blue, as in the other pictures.
        ASSERT_EQ(runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=jpegcmyk -g600x400 -r72 -sOutputFile='" + cmyk
                             + "' -c '1 0 0 setrgbcolor 0 0 300 400 rectfill 0 0 1 setrgbcolor 300 0 300 400 "
                               "rectfill showpage' >/dev/null 2>&1")
                      .status,
                  0);
        const std::string bytes = pw_test::readAll(cmyk);
        cases.push_back({"CMYK JPEG", std::vector<uint8_t>(bytes.begin(), bytes.end()), 600, 400, "rgb", "image",
                         {30, 40}, {70, 40}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const ExportKind& kind : kExportKinds) {
            auto document = makeDocument(1, false);
            placePicture(*document, c.bytes);
            const std::string pdf = temporaryPath("picture.pdf");
            const OutputResult result = kind.run(*document, pdf);
            ASSERT_TRUE(result.ok) << kind.name << ": " << result.error;
            const std::vector<PdfImage> images = pdfImages(pdf);
            ASSERT_FALSE(images.empty()) << kind.name;
            // The listing can hold masks besides the picture, so the first entry of type "image"
            // is taken rather than simply the first row.
            const auto picture = std::find_if(images.begin(), images.end(),
                                              [](const PdfImage& image) { return image.type == "image"; });
            ASSERT_NE(picture, images.end()) << kind.name;
            EXPECT_EQ(picture->width, c.width) << kind.name;
            EXPECT_EQ(picture->height, c.height) << kind.name;
            EXPECT_EQ(picture->colour, c.colour) << kind.name;
            EXPECT_EQ(picture->encoding, c.encoding) << kind.name;
            if (std::string(c.encoding) == "jpeg") {
                // The photo's own bytes, not a re-encoding of its pixels.
                EXPECT_LT(std::filesystem::file_size(pdf), c.bytes.size() + 20000) << kind.name;
            }
            // Where the page export puts the page, the picture shows the right way round.
            if (std::string(kind.name) == "pages" && std::string(c.colour) == "rgb") {
                // Only the page export leaves the page's corner at the sheet's corner here. In the
                // booklet the page sits on the right half, where these coordinates would miss the
                // picture.
                const std::vector<int> red = colourAt(pdf, 297, c.red.x, c.red.y);
                const std::vector<int> blue = colourAt(pdf, 297, c.blue.x, c.blue.y);
                // An empty result means that the page could not be rendered; stopping here keeps
                // the lines below from indexing an empty vector.
                ASSERT_EQ(red.size(), 3u);
                ASSERT_EQ(blue.size(), 3u);
                // The source has 220 to 251 in the strong channel and 0 to 31 in the weak one.
                // Limits of 180 and 80 leave room for JPEG loss but still catch swapped or
                // inverted colours.
                EXPECT_TRUE(red[0] > 180 && red[2] < 80) << red[0] << " " << red[1] << " " << red[2];
                EXPECT_TRUE(blue[2] > 180 && blue[0] < 80) << blue[0] << " " << blue[1] << " " << blue[2];
            }
        }
    }
}

TEST(JPEGEmbedding, OnlyFramesEveryPDFReaderDecodesPassAsTheyStand)
{
    // SOI, a DHT table of no entries, then a frame with `components` components.
    const auto jpeg = [](uint8_t frame, uint8_t precision, uint8_t components) {
        std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x02};
        // The segment length counts itself, the precision, both dimensions and the component
        // count, which makes 8 bytes, plus 3 for each component: 17 for three components.
        const uint8_t length = static_cast<uint8_t>(8 + 3 * components);
        for (uint8_t b : {uint8_t(0xFF), frame, uint8_t(0), length, precision, uint8_t(0), uint8_t(40), uint8_t(0),
                          uint8_t(60), components})
            bytes.push_back(b);
        for (uint8_t i = 0; i < components; ++i)
            bytes.insert(bytes.end(), {uint8_t(i + 1), 0x11, 0x00});
        bytes.insert(bytes.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0xFF, 0xD9});
        return bytes;
    };
    std::vector<uint8_t> filled = jpeg(0xC0, 8, 3);
    // Offset 6 is where the frame's marker begins, after the 2-byte start marker and the 4-byte
    // table. A marker may be preceded by any number of 0xFF bytes, so this must still pass.
    filled.insert(filled.begin() + 6, {0xFF, 0xFF}); // fill bytes before the frame's marker
    std::vector<uint8_t> truncated = jpeg(0xC0, 8, 3);
    // Cuts the data in the middle of the frame's width, before the component count, so the check
    // must test the remaining length before it reads on.
    truncated.resize(14);
    // The scan starts without a frame before it, so nothing states the precision or the components
    // and the answer has to be no.
    const std::vector<uint8_t> scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0, 0xFF, 0xD9};
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool embeddable;
    };
    // Frames 0xC0, 0xC1 and 0xC2 pass with 8 bits and one or three components; changing any one of
    // these is enough for a refusal. The empty case may pass a null pointer with size 0, which
    // must not be read.
    for (const Case& c : {Case{"baseline colour", jpeg(0xC0, 8, 3), true}, Case{"extended grey", jpeg(0xC1, 8, 1), true},
                          Case{"progressive colour", jpeg(0xC2, 8, 3), true}, Case{"fill bytes", filled, true},
                          Case{"CMYK", jpeg(0xC0, 8, 4), false}, Case{"two components", jpeg(0xC0, 8, 2), false},
                          Case{"12 bits", jpeg(0xC1, 12, 3), false}, Case{"lossless", jpeg(0xC3, 8, 3), false},
                          Case{"arithmetic", jpeg(0xC9, 8, 3), false}, Case{"truncated frame", truncated, false},
                          Case{"scan before any frame", scanFirst, false}, Case{"PNG", png, false},
                          Case{"empty", {}, false}})
        EXPECT_EQ(CairoImageUtils::isEmbeddableJPEG(c.bytes.data(), c.bytes.size()), c.embeddable) << c.name;
}
