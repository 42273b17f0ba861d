/*
 * Exports small documents to PDF and inspects the files with outside tools, such as qpdf for
 * structure, pdfinfo for sizes and destinations, pdftotext for words and pdftoppm for grey values.
 * A test builds a document, sets bleed or adds nodes, runs one or more exporters to a path in its
 * temporary folder and looks at the OutputResult before the file. Layout positions are in
 * millimetres and PDF sizes in points, with kPt between them. The last two tests spoil the
 * document or the drawing and check that an existing file survives with no stray file beside it.
 */
#include "integration/pdf/q7_pdf_export.h"

#include "core_engine/document/q7_document.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/portrayal/q7_text_link_nodes.h"
#include "core_engine/render/q7_render_styles.h"
#include "integration/canvas/q7_cairo_canvas.h"
#include "integration/render_test_support.h"
#include "pdf/pdf_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

using namespace Q7_NS;
using pw_test::PdfPage;
using pw_test::runCommand;
using pw_test::temporaryPath;

namespace {

// Points per millimetre, at 72 points and 25.4 mm to the inch: 210 mm is about 595.28 points.
constexpr double kPt = 72.0 / 25.4;

using Exporter = std::function<OutputResult(Document&, const std::string&)>;

struct ExportKind {
    const char* name;
    Exporter run;
};

// The refusal test picks entries by index, 0 for pages and 2 for the booklet, so a change of order
// changes what it covers.
const ExportKind kExportKinds[] = {
    {"pages", exportPagesToPDF},
    {"reader spreads", exportReaderSpreadsToPDF},
    {"booklet", exportBookletToPDF},
};

// Lengths are in millimetres. Bleed is switched on whatever the values, and the mark length is
// stored even when marks are off, so a caller can set up both valid and unusable settings.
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
    std::ofstream(path, std::ios::binary) << text;
}

/// Files left in a folder besides the one expected (temporary files of a failed export).
std::vector<std::string> otherFiles(const std::string& folder, const std::string& expected)
{
    std::vector<std::string> found;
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
        // A scale of zero has no inverse, so cairo marks the context with a lasting error and
        // ignores the drawing calls that follow. The cast leaves views with another kind of canvas
        // untouched.
        if (auto* canvas = dynamic_cast<PWCairoCanvas*>(view.getCanvas()))
            cairo_scale(canvas->renderContext().drawingContext(), 0.0, 0.0);
    }
};
using ContextBreaker = LEHost<ContextBreakerImpl, LE_IF, CompositeLeafImpl>;

class PdfExport : public pw_test::OutputTest {};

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
        // The call is made for its effect: page 1 gets an identifier, and with it a named
        // destination for qpdf to check.
        document->getPageGUID(0);
        if (d.bleed)
            useBleed(*document, 3, 3, 3, 3, true, 6);
        for (const ExportKind& kind : kExportKinds) {
            const std::string pdf = temporaryPath(std::string(kind.name) + ".pdf");
            const OutputResult result = kind.run(*document, pdf);
            ASSERT_TRUE(result.ok) << d.name << ", " << kind.name << ": " << result.error;
            // The quotes matter, as "reader spreads.pdf" has a space. qpdf also ends with a
            // non-zero status for mere warnings, so status 0 means neither errors nor warnings.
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

    // The sheet grows by bleed and mark length on both sides: 210 + 2 x (3 + 6) = 228 mm wide and
    // 297 + 18 = 315 mm high, converted here to points.
    EXPECT_EQ(pw_test::pdfPageSizes(pdf), std::vector<std::string>{"646.299 x 892.913 pts"});
    const double height = 315.0;
    // From the left edge, 0 to 6 mm is mark margin, 6 to 9 mm is bleed, and the page begins at 9
    // mm. The box reaches from 9 - 20 = -11 to 14 mm, so without the clip the point at 3 mm would
    // be black too.
    EXPECT_LT(pw_test::greyAt(pdf, 1, height, 7, 150), 64) << "bleed inside the clip";
    EXPECT_GT(pw_test::greyAt(pdf, 1, height, 3, 150), 230) << "cut-mark margin outside the clip";
    // Marks on the extension of the trim edges: x = 9 and 219, y = 9 and 306.
    const double marks[][2] = {{9, 3}, {9, 312}, {219, 3}, {219, 312}, {3, 9}, {225, 9}, {3, 306}, {225, 306}};
    for (const auto& m : marks)
        EXPECT_LT(pw_test::greyAt(pdf, 1, height, m[0], m[1], 600), 128) << "mark at " << m[0] << ", " << m[1];
    // The marks stay in line with the trim edges and do not meet, so the point at (3, 3), on
    // neither trim line, is blank.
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
    // Marks are off, so the 6 mm mark length adds nothing and a page is 210 + 3 + 5 = 218 mm wide.
    // The label sits 10 mm into its page, thus 13 mm from the edge on right-hand pages and 15 mm
    // on the left-hand one.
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
        EXPECT_NEAR(p.width, 218 * kPt, 0.01);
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
        std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> sides;
    };
    // Pages are laid out for folding in fours, and places without a page stay blank. Five pages
    // round up to eight, so the sides pair 8 with 1, 2 with 7, 6 with 3 and 4 with 5, where pages
    // 6, 7 and 8 do not exist. One page rounds up to four, which gives a second side with both
    // halves blank.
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
        // Fatal, because the loop indexes c.sides by the sides read from the file.
        ASSERT_EQ(sides.size(), c.sides.size()) << c.pages << " pages";
        for (std::size_t s = 0; s < sides.size(); ++s) {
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
    // The four bleeds differ so that a mix-up of sides shows. Page 1 is a right-hand page, so its
    // outer edge has the 5 mm bleed.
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
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 223, 150), 64) << "page 1 just right of the spine";
    // Page 1 runs from 221 to 431 mm, its bleed to 436 and the mark margin to 442, so 433 and 438
    // lie on either side of the clip.
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 433, 150), 64) << "page 1's outer bleed";
    EXPECT_GT(pw_test::greyAt(pdf, 1, h, 438, 150), 230) << "the cut-mark margin";
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 221, 3, 600), 128) << "fold mark at the foot";
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 221, 312, 600), 128) << "fold mark at the head";
    // The left half has no page, yet its outer trim edge at 221 - 210 = 11 mm is marked, because
    // the side holds page 1.
    EXPECT_LT(pw_test::greyAt(pdf, 1, h, 11, 3, 600), 128) << "cut mark of the left half's outer edge";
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
    // Page 1 stands alone and the rest pair up as 2 and 3, 4 and 5. With four pages the last has
    // no partner and its sheet is 210 mm wide instead of 420; with five it has one. Facing pages
    // must give the same result as single-sided ones.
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
    // The three master pages serve the first, the middle and the last body page, so a document of
    // three pages meets each of them once.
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
    // The export leaves this cache on the last body spread, index 2 of three.
    EXPECT_EQ(document->getMasterBodyCache().bodySpreadIndex, 2);
    EXPECT_EQ(document->getMasterBodyCache().value, 0);
}

TEST_F(PdfExport, PagesWithIdentifiersAreDestinationsThatInternalLinksLeadTo)
{
    PW_REQUIRE_TOOL("pdfinfo");
    PW_REQUIRE_TOOL("qpdf");
    // The pages hold nothing but the link: a blank page keeps its destination and links too.
    auto document = makeDocument(3, false);
    // Asking for an identifier creates it. Pages 1 and 3 have one from here on, while page 2 was
    // not asked for and its spread has none, which the assertion confirms.
    const std::string first = document->getPageGUID(0);
    const std::string third = document->getPageGUID(2);
    ASSERT_FALSE(document->getBodyPages().getSpread(1).hasGUIDs());
    const ColourVal blue = pw_test::rgb(0, 0, 1);
    const auto highlight =
        RenderStylePools::instance()->pooled(FillRenderStyle(FillAttributes(), blue, true, blue, 0));
    // The target names page 3 by its identifier, not its number, and the link must come out as a
    // PDF destination of the same name.
    addNode(document->getBodyPages().getPage(0),
            new PW_LE_CSLinkSegment(std::string(kInternalLinkScheme) + "://page#" + third,
                                    PWBounds(PWPosition(0, 0), PWPosition(30, 6)), highlight),
            20, 100);

    for (const ExportKind& kind : kExportKinds) {
        const std::string pdf = temporaryPath("links.pdf");
        const OutputResult result = kind.run(*document, pdf);
        ASSERT_TRUE(result.ok) << kind.name << ": " << result.error;
        const std::string dests = runCommand("pdfinfo -dests '" + pdf + "'").output;
        EXPECT_NE(dests.find('"' + first + '"'), std::string::npos) << kind.name << ":\n" << dests;
        EXPECT_NE(dests.find('"' + third + '"'), std::string::npos) << kind.name << ":\n" << dests;
        EXPECT_EQ(runCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").status, 0) << kind.name;

        const std::string plain = pdf + ".qdf";
        // PDF objects are usually compressed. The QDF form without object streams writes them as
        // plain text, so the dictionaries can be found by a string search.
        ASSERT_EQ(runCommand("qpdf --qdf --object-streams=disable '" + pdf + "' '" + plain + "'").status, 0);
        const std::string text = pw_test::readAll(plain);
        EXPECT_NE(text.find("/Subtype /Link"), std::string::npos) << kind.name;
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
    EXPECT_EQ(pages[0].text(), "Quick brown fox");
    const std::string fonts = runCommand("pdffonts '" + pdf + "'").output;
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
    // pdffonts prints the columns for embedded and subset next to each other, which is why two yes
    // in a row are looked for.
    EXPECT_NE(fonts.find("yes yes"), std::string::npos) << "embedded as a subset:\n" << fonts;
    EXPECT_NE(runCommand("qpdf --show-npages '" + pdf + "'").output.find('1'), std::string::npos);
}

TEST_F(PdfExport, UnusableSettingsAreRefusedAndTheOldFileStays)
{
    // Not a number and infinity need cases of their own: NaN fails each ordered comparison and
    // infinity counts as positive, so a check such as width <= 0 would let both through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(Document&)> spoil;
        const char* mentions;
    };
    // Page indexes count from 0 and messages from 1, so getPage(1) is reported as "Page 2". A bad
    // mark length comes with good bleeds, and a bad bleed with marks off and a good length, so one
    // setting is wrong at a time.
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
        for (const ExportKind& kind : {kExportKinds[0], kExportKinds[2]}) {
            // A new document for each run keeps one case's damage out of the next.
            auto document = makeDocument(2, false);
            c.spoil(*document);
            const std::string pdf = temporaryPath("old.pdf");
            writeFile(pdf, "old contents");
            const OutputResult result = kind.run(*document, pdf);
            EXPECT_FALSE(result.ok) << c.name << ", " << kind.name;
            EXPECT_NE(result.error.find(c.mentions), std::string::npos)
                << c.name << ", " << kind.name << ": " << result.error;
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
    // The folder does not exist, and the export must neither create it nor hide which path failed.
    const OutputResult unwritable = exportPagesToPDF(*document, "/nonexistent-folder/out.pdf");
    EXPECT_FALSE(unwritable.ok);
    EXPECT_NE(unwritable.error.find("/nonexistent-folder/out.pdf"), std::string::npos) << unwritable.error;
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder"));
    EXPECT_FALSE(exportBookletToPDF(*document, "").ok);

    // A drawing call that breaks the cairo context on page 2 fails the export instead of
    // writing a page with whatever was left.
    addNode(document->getBodyPages().getPage(1), new ContextBreaker(ContextBreakerImpl()), 50, 50);
    for (const ExportKind& kind : kExportKinds) {
        const std::string pdf = temporaryPath("old.pdf");
        writeFile(pdf, "old contents");
        const OutputResult result = kind.run(*document, pdf);
        EXPECT_FALSE(result.ok) << kind.name;
        EXPECT_NE(result.error.find("failed"), std::string::npos) << kind.name << ": " << result.error;
        // A failed export must leave its target as it was, so the earlier contents are still there
        // and no partly written file lies beside them.
        EXPECT_EQ(pw_test::readAll(pdf), "old contents") << kind.name;
        EXPECT_TRUE(otherFiles(std::filesystem::path(pdf).parent_path().string(), "old.pdf").empty()) << kind.name;
    }
}
