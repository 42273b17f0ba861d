/*
 * Writes small documents as print spools, or submits them as CUPS jobs, and checks what comes out.
 * Spools are real PDF files, so they are read back with command-line tools and compared in points,
 * while documents are laid out in millimetres. Failure checks look for the detail a user needs in
 * the error text: the path, the page number, the queue or the page count. The job test that needs
 * a real printer skips itself when the queue is absent.
 */
#include "integration/pdf/q7_cups_printing.h"

#include "integration/render_test_support.h"
#include "integration/pdf/pdf_fixture.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Q7_NS;
using pw_test::PdfPage;

namespace {

constexpr double kPt = 72.0 / 25.4;

class Printing : public pw_test::OutputTest {};

} // namespace

TEST_F(Printing, EachBodyPageIsOnePrintPageOfExactlyThePageArea)
{
    PW_REQUIRE_TOOL("pdftotext");
    PW_REQUIRE_TOOL("pdfinfo");
    auto document = makeDocument(3, true);
    nameEveryPage(*document);
    BleedInfo& bleed = document->getBleed();
    bleed.use = true;
    bleed.left = bleed.right = 5;
    // The result is dropped: the page is asked for its identifier before spooling so that the last
    // check has one to look for among the destinations.
    document->getPageGUID(1);
    const std::string pdf = pw_test::temporaryPath("spool.pdf");
    const OutputResult result = writePrintSpool(*document, pdf);
    ASSERT_TRUE(result.ok) << result.error;

    EXPECT_EQ(pw_test::pdfPageSizes(pdf), std::vector<std::string>(3, "595.276 x 841.89 pts"));
    const std::vector<PdfPage> pages = pw_test::readPdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Page 3 is the right page of its spread: its left neighbour stays off the sheet.
        ASSERT_EQ(pages[i].words.size(), 1u) << "page " << i + 1;
        std::string label = "P"; // appended, not "P" + ..., which gcc 12 -O3 flags falsely (-Wrestrict)
        label += std::to_string(i + 1);
        EXPECT_EQ(pages[i].words[0].text, label);
        // 20 mm is 56.7 pt. Had the 5 mm bleed been added to the sheet, the label would move by
        // 14.2 pt, far beyond the tolerance of 1.5.
        EXPECT_NEAR(pages[i].words[0].xMin, 20 * kPt, 1.5) << "page " << i + 1;
    }
    const std::string dests = pw_test::runCommand("pdfinfo -dests '" + pdf + "'").output;
    EXPECT_EQ(dests.find(document->getPageGUID(1)), std::string::npos) << "printing adds no destinations";
}

TEST_F(Printing, SpoolFailuresAreReported)
{
    auto document = makeDocument(2, false);
    const OutputResult unwritable = writePrintSpool(*document, "/nonexistent-folder/spool.pdf");
    EXPECT_FALSE(unwritable.ok);
    EXPECT_NE(unwritable.error.find("/nonexistent-folder/spool.pdf"), std::string::npos) << unwritable.error;
    // Page indexes count from 0 but messages count from 1, so spoiling index 1 must be reported as
    // "Page 2".
    document->getBodyPages().getPage(1).size.width = -1;
    const OutputResult badSize = writePrintSpool(*document, pw_test::temporaryPath("spool.pdf"));
    EXPECT_FALSE(badSize.ok);
    EXPECT_NE(badSize.error.find("Page 2"), std::string::npos) << badSize.error;
    EXPECT_FALSE(printDocument(*document, PrintRequest{"", 0, "", 0, 0}).ok) << "no copies";
}

TEST_F(Printing, AJobTheQueueRefusesIsAFailureWithCupsMessage)
{
    auto document = makeDocument(1, false);
    const OutputResult result = printDocument(*document, PrintRequest{"pw-no-such-queue", 1, "", 0, 0});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("pw-no-such-queue"), std::string::npos) << result.error;
}

TEST(PrintPageMapping, BookletPrintingBlanksPageTwoOfAnOddCount)
{
    struct Case {
        int page;
        uint64_t count;
        PrintPageMapping mapping;
        int mapped;
    };
    // The expected value 0 stands for a blank side. Page 2 of 3 becomes 0 in a booklet, while page
    // 2 of 4 stays 2 because the count is even; direct printing keeps page 2 of 3.
    const Case cases[] = {
        {2, 3, PrintPageMapping::Booklet, 0}, {1, 3, PrintPageMapping::Booklet, 1},
        {3, 3, PrintPageMapping::Booklet, 3}, {2, 4, PrintPageMapping::Booklet, 2},
        {2, 3, PrintPageMapping::Direct, 2},  {2, 1, PrintPageMapping::Booklet, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapPrintPage(c.page, c.count, c.mapping), c.mapped)
            << c.page << " of " << c.count << (c.mapping == PrintPageMapping::Booklet ? " booklet" : "");
}

TEST_F(Printing, ACupsPdfQueueTakesTheJob)
{
    // Only on machines with the cups-pdf printer set up under its usual name.
    cups_dest_t* queue = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "PDF", nullptr);
    if (!queue)
        GTEST_SKIP() << "no cups-pdf queue named PDF";
    // cupsGetNamedDest hands over an allocated destination that the caller must free. Only its
    // existence matters here, since the job names the queue by its string.
    cupsFreeDests(1, queue);
    auto document = makeDocument(2, false);
    nameEveryPage(*document);
    const OutputResult result = printDocument(*document, PrintRequest{"PDF", 1, "Pagewick print test", 0, 0});
    EXPECT_TRUE(result.ok) << result.error;
}

TEST_F(Printing, APageRangePrintsThosePagesOnlyAndARangeOutsideTheDocumentWritesNothing)
{
    PW_REQUIRE_TOOL("pdftotext");
    auto document = makeDocument(5, false);
    nameEveryPage(*document);
    document->title = "Annual report";
    const std::string pdf = pw_test::temporaryPath("range.pdf");
    // Both ends are 1-based and included: 2 to 4 of five pages gives three sheets, labelled P2, P3
    // and P4.
    ASSERT_TRUE(writePrintSpool(*document, pdf, 2, 4).ok);
    EXPECT_NE(pw_test::runCommand("pdfinfo '" + pdf + "'").output.find("Annual report"), std::string::npos)
        << "a spool kept as a file carries the title";
    const std::vector<PdfPage> pages = pw_test::readPdfPages(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        ASSERT_EQ(pages[i].words.size(), 1u);
        EXPECT_EQ(pages[i].words[0].text, "P" + std::to_string(i + 2));
    }
    const std::string refused = pw_test::temporaryPath("refused.pdf");
    // The ranges start before page 1, end after page 5 and run backwards. The first pair spells
    // out its type so that the list's element type can be deduced for the others.
    for (const auto& [first, last] : {std::pair<uint64_t, uint64_t>{0, 3}, {4, 6}, {3, 2}}) {
        const OutputResult result = writePrintSpool(*document, refused, first, last);
        EXPECT_FALSE(result.ok) << first << "-" << last;
        EXPECT_NE(result.error.find("5 pages"), std::string::npos) << result.error;
    }
    EXPECT_FALSE(std::filesystem::exists(refused));
    // The range is checked before the job goes to any queue.
    const OutputResult job = printDocument(*document, PrintRequest{"pw-no-such-queue", 1, "", 6, 6});
    // Both the queue and the range are unusable in this request, so an error giving the page count
    // shows which check came first.
    EXPECT_FALSE(job.ok);
    EXPECT_NE(job.error.find("5 pages"), std::string::npos) << job.error;
}
