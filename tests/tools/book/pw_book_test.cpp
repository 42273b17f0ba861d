/*
 * Checks the text and the documents that pw_book makes for benchmarks. The text tests compare
 * generateText byte for byte with a Python script when that can be run, and pin its size and word
 * count. The document tests install fake colours and fonts first, then walk the built book's flow,
 * frames and graphics and compare them with figures that follow from the page geometry. The flow
 * test ties the two halves together: it reads the flow back and expects generateText's output.
 */
#include "book/pw_book.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_layout_containers.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_workspace.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "support/commands.h"
#include "support/fake_colours.h"
#include "support/fake_fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Q7_NS;

namespace {

/// The reference generator beside the repository; empty when it is not there.
std::string referenceGenerator()
{
    // An unset variable and an absent script both give an empty string, which the caller turns
    // into a skipped test.
    const char* source = std::getenv("PW_SOURCE_DIR");
    if (!source)
        return {};
    const std::filesystem::path script = std::filesystem::path(source) / ".." / "shared" / "bench" / "textgen.py";
    return std::filesystem::exists(script) ? script.string() : std::string();
}

/// What `python3 script arguments` prints; nullopt when it cannot run.
std::optional<std::string> runReference(const std::string& script, const std::string& arguments)
{
    // The quotes keep a path with spaces in one piece, while the arguments stay bare so that the
    // shell splits them.
    pw_test::CommandResult result = pw_test::runCommand("python3 '" + script + "' " + arguments);
    if (result.status != 0)
        return std::nullopt;
    // The output is a member of a local, which a plain return would copy; the move avoids that.
    return std::move(result.output);
}

// Splits at whitespace of any kind, so a line feed parts words as a space does and a run of blanks
// counts once.
std::size_t countWords(const std::string& text)
{
    std::istringstream words(text);
    std::size_t count = 0;
    for (std::string word; words >> word;)
        ++count;
    return count;
}

TEST(BenchmarkBookText, GivesTheReferenceGeneratorsBytes)
{
    const std::string script = referenceGenerator();
    if (script.empty())
        GTEST_SKIP() << "textgen.py is not beside the repository";
    struct Case {
        const char* name;
        int pages;
        uint64_t seed;
        int wordsPerPage;
    };
    const Case cases[] = {
        {"one page", 1, pw_book::kDefaultSeed, pw_book::kWordsPerPage},
        {"headline book", 200, pw_book::kDefaultSeed, pw_book::kWordsPerPage},
        {"other seed, paragraphs cut short", 3, 12345, 37},
        {"nothing", 0, pw_book::kDefaultSeed, pw_book::kWordsPerPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> expected = runReference(
            script, std::to_string(c.pages) + " " + std::to_string(c.seed) + " " + std::to_string(c.wordsPerPage));
        // The skip leaves the whole test, so the remaining cases are not tried either.
        if (!expected)
            GTEST_SKIP() << "python3 cannot run textgen.py";
        const std::string text = pw_book::generateText(c.pages, c.seed, c.wordsPerPage);
        // The sizes go first because a mismatch prints two readable numbers. The contents are
        // compared inside EXPECT_TRUE, as EXPECT_EQ would print both texts in full on failure.
        EXPECT_EQ(text.size(), expected->size());
        EXPECT_TRUE(text == *expected);
    }
}

TEST(BenchmarkBookText, HasExactlyFiveHundredWordsAPage)
{
    const std::string text = pw_book::generateText(200);
    EXPECT_EQ(text.size(), 713513u);
    // 200 pages of 500 words make 100000; below, 3 pages of 37 words make 111.
    EXPECT_EQ(countWords(text), 100000u);
    // The text does not end in a paragraph mark, which is why the flow test expects one item more
    // than the text has bytes.
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(countWords(pw_book::generateText(3, 7, 37)), 111u);
}

class BenchmarkBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::FakeColourManager::install();
        std::vector<test::FakeFontTraits> fonts = test::standardFontTraits();
        test::FakeFontTraits dejaVu;
        // makeBenchmarkBook throws when this font is not installed, so it joins the standard ones
        // before any book is built.
        dejaVu.name = pw_book::kFontName;
        dejaVu.displayName = "DejaVu Sans";
        fonts.push_back(dejaVu);
        m_fonts = test::installFonts(fonts);
    }

    test::InstalledFonts m_fonts;
};

TEST_F(BenchmarkBookTest, LinksOneTwoColumnFrameAPageIntoOneFlow)
{
    const int pages = 4;
    std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(pages, 6);
    PageManager& body = book->getBodyPages();
    ASSERT_EQ(body.getPageCount(), static_cast<std::size_t>(pages));
    Flow& flow = pw_book::bookFlow(*book);

    // The flow holds the generated text, '\n' as paragraph marks, and its own final mark.
    const std::string text = pw_book::generateText(pages);
    // The sum takes one flow item for each byte of text: five bytes "ab\ncd" would make six items
    // with the final mark.
    ASSERT_EQ(flow.size(), text.size() + 1);
    std::string stored;
    std::size_t marks = 0;
    const CSParaStyle* style = nullptr;
    for (auto it = flow.begin(); it != flow.end(); ++it) {
        if ((*it)->isParagraphSeparator()) {
            ++marks;
            const auto* paragraph = ContentStyleManagerImpl::instance().getCSParaStyleHandle((*it)->styleIndex());
            // The first separator sets the style and later ones must give the same pointer, so the
            // checks after the loop speak for every paragraph.
            EXPECT_TRUE(style == nullptr || style == paragraph);
            style = paragraph;
            // The last separator is the flow's own mark and has no line feed in the generated
            // text, so it is left out of the comparison.
            if (std::next(it) != flow.end())
                stored += '\n';
            continue;
        }
        EXPECT_EQ((*it)->styleIndex(), 0);
        stored += static_cast<char>((*it)->getCodePoint());
    }
    EXPECT_EQ(stored, text);
    EXPECT_EQ(countWords(stored), static_cast<std::size_t>(pages * pw_book::kWordsPerPage));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->itemStyle.font.font->getNames().fontName, "DejaVuSans");
    // Sizes are held in millimetres: 10 points are 10 * 25.4 / 72, about 3.528 mm.
    EXPECT_NEAR(style->itemStyle.font.base_size, 10.0 * 25.4 / 72.0, 1e-9);
    EXPECT_EQ(style->layout.line_spacing_type, ParagraphLayoutAttributes::Absolute);
    EXPECT_EQ(style->layout.line_spacing, 120);
    EXPECT_EQ(style->layout.justification_type, ParagraphLayoutAttributes::LeftRagged);
    EXPECT_FALSE(style->layout.hyphenate);
    EXPECT_EQ(style->layout.padding_before, 0.0);
    EXPECT_EQ(style->layout.padding_after, 0.0);

    // One frame a page, in page order, 170 x 257 mm at the margins, two columns 82.5 mm wide.
    ASSERT_EQ(flow.lcInfos().size(), static_cast<std::size_t>(pages));
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p);
        const LayoutContainer_IF* link = flow.lcInfos()[static_cast<std::size_t>(p)].layoutContainer();
        const auto* frame = dynamic_cast<const BoundedLayoutContainer*>(link);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->noColumns(), 2u);
        EXPECT_DOUBLE_EQ(frame->gutter(), 5.0);
        EXPECT_DOUBLE_EQ(frame->inset(), 0.0);
        // The 170 mm frame less the 5 mm gutter leaves 165 mm, halved between two columns.
        EXPECT_DOUBLE_EQ(frame->columnWidth(), 82.5);
        EXPECT_DOUBLE_EQ(frame->columnHeight(), 257.0);
        const PWBounds outline = frame->outline()->bounds();
        EXPECT_DOUBLE_EQ(outline.origin.x, 20.0);
        EXPECT_DOUBLE_EQ(outline.origin.y, 20.0);
        // A4 is 210 x 297 mm; taking 20 mm from both sides of each dimension leaves 170 x 257.
        EXPECT_DOUBLE_EQ(outline.extents.width, 170.0);
        EXPECT_DOUBLE_EQ(outline.extents.height, 257.0);
    }
    EXPECT_EQ(book->getMargins().left, 20.0);
    EXPECT_EQ(book->getMargins().bottom, 20.0);
}

TEST_F(BenchmarkBookTest, GraphicsAreSpreadOverThePagesInTheBottomMargin)
{
    struct Case {
        const char* name;
        int pages;
        int graphics;
        std::vector<std::size_t> perPage;
    };
    // The counts fit graphic i going to page i * pages / graphics, rounded down. Two over four
    // pages land on 0 and 2; five over two pages land on 0, 0, 0, 1, 1, which gives 3 and 2.
    const Case cases[] = {
        {"none", 3, 0, {0, 0, 0}},
        {"fewer than pages", 4, 2, {1, 0, 1, 0}},
        {"more than pages", 2, 5, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Document> book = pw_book::makeBenchmarkBook(c.pages, c.graphics);
        std::vector<std::size_t> perPage(static_cast<std::size_t>(c.pages), 0);
        std::size_t count = 0;
        for (int p = 0; p < c.pages; ++p) {
            Page& page = book->getBodyPages().getPage(p);
            // The walk covers the layer of the whole spread, so counting by page relies on each
            // spread having one page. Pages sharing a spread would have its graphics counted once
            // for each of them.
            DE_IF& root = *page.spread->getWorkspace().getLayer(0).getDocumentRoot().asDE();
            for (auto it = root.getChildIterator(); !it->isAtEnd(); it->next()) {
                auto* element = dynamic_cast<DEGraphic*>(it->current());
                ASSERT_NE(element, nullptr);
                // Text frames are told apart by their flow; what remains are the rectangles.
                if (element->getBoundedLayoutContainer()->hasFlow())
                    continue;
                ++perPage[static_cast<std::size_t>(p)];
                ++count;
                const PWBounds bounds = element->getGraphic()->getOutline()->bounds();
                EXPECT_DOUBLE_EQ(bounds.extents.width, 30.0);
                EXPECT_DOUBLE_EQ(bounds.extents.height, 20.0);
                const PWPosition at = element->getLocation().position;
                // The rectangle must stay between the side margins, 20 and 210 - 20 = 190 mm from
                // the page's left edge. It starts at the page's bottom edge and is 20 mm high, so
                // it ends where the text frame begins.
                EXPECT_GE(at.x, page.position.x + 20.0);
                EXPECT_LE(at.x + 30.0, page.position.x + 190.0);
                EXPECT_DOUBLE_EQ(at.y, page.position.y);
                EXPECT_TRUE(element->getGraphicStyle().has_fill);
                EXPECT_TRUE(element->getGraphicStyle().has_stroke);
                // One point in millimetres, about 0.353.
                EXPECT_NEAR(element->getGraphicStyle().getStrokeWidth(), 25.4 / 72.0, 1e-12);
            }
        }
        EXPECT_EQ(count, static_cast<std::size_t>(c.graphics));
        EXPECT_EQ(perPage, c.perPage);
    }
}

TEST_F(BenchmarkBookTest, RefusesBadCountsAndAMissingFont)
{
    EXPECT_THROW(pw_book::makeBenchmarkBook(0), std::invalid_argument);
    EXPECT_THROW(pw_book::makeBenchmarkBook(2, -1), std::invalid_argument);
    // Swapped in after the count checks, so those fail for their counts and this one, with a valid
    // count, for the font.
    m_fonts = test::installStandardFonts();
    EXPECT_THROW(pw_book::makeBenchmarkBook(1), Q7Exception);
}

} // namespace
