/*
 * Checks how pages are grouped into spreads, how edits renumber them, how large the pasteboard is,
 * when page identifiers come into being and what reading attributes does to the pages. Where
 * grouping matters, spreadsOf flattens the manager into nested lists of page numbers, so one
 * comparison covers both the grouping and the numbering. Pages and spreads are counted from 0.
 */
#include "core_engine/document/q7_de_factory.h"
#include "core_engine/document/q7_de_graphic.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/document/q7_page_manager.h"
#include "core_engine/foundation/q7_exception.h"
#include "support/geometry.h"
#include "support/persisted.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

const PWExtents kA4(210, 297);

/// The page numbers of each spread, in order.
std::vector<std::vector<int64_t>> spreadsOf(PageManager& pages)
{
    std::vector<std::vector<int64_t>> result;
    for (std::size_t s = 0; s < pages.getSpreadCount(); ++s) {
        std::vector<int64_t> numbers;
        for (std::size_t p = 0; p < pages.getSpread(s).getPageCount(); ++p)
            numbers.push_back(pages.getSpread(s).pageAt(p).pageNumber);
        result.push_back(numbers);
    }
    return result;
}

using Spreads = std::vector<std::vector<int64_t>>;

TEST(PageManager, FacingPagesMakeASingleFirstSpreadThenPairs)
{
    PageManager four(nullptr, kA4, 4, 1, true, 0);
    // An even total leaves the last page alone on its spread, and the conversion below gives it a
    // partner.
    EXPECT_EQ(spreadsOf(four), (Spreads{{0}, {1, 2}, {3}}));
    four.convertLastSinglePageToSpread();
    EXPECT_EQ(spreadsOf(four), (Spreads{{0}, {1, 2}, {3, 4}}));
    // The added page starts one A4 width, 210, to the right of its spread's left page.
    EXPECT_EQ(four.getSpread(2).pageAt(1).position.x, 210.0);

    PageManager five(nullptr, kA4, 5, 1, true, 0);
    // Five pages end in the full pair 3 and 4, so there is a second page to drop.
    EXPECT_TRUE(five.canConvertLastSpreadToSinglePage());
    five.convertLastSpreadToSinglePage();
    EXPECT_EQ(spreadsOf(five), (Spreads{{0}, {1, 2}, {3}}));
    EXPECT_EQ(five.getPageCount(), 4u);

    // The count stays at four: with facing pages this call adds no page.
    five.insertPage(0);
    EXPECT_EQ(spreadsOf(five), (Spreads{{0}, {1, 2}, {3}})) << "facing pages only renumber";
}

TEST(PageManager, InsertDetachAndMoveRenumber)
{
    PageManager pages(nullptr, kA4, 3, 1, false, 1);
    // The address follows one spread through the steps below; equal addresses show that the object
    // itself is moved and not copied.
    Spread* second = &pages.getSpread(1);
    pages.insertPage(0);
    EXPECT_EQ(spreadsOf(pages), (Spreads{{0}, {1}, {2}, {3}}));
    EXPECT_EQ(&pages.getSpread(2), second);
    EXPECT_EQ(pages.getSpread(0).pageAt(0).master, 1);

    // Detaching passes ownership to the caller and leaves three spreads, so index 3 below is one
    // past the last and the insertion appends.
    std::unique_ptr<Spread> taken = pages.detachSpread(2);
    EXPECT_EQ(pages.getPageCount(), 3u);
    pages.insertSpreadObject(std::move(taken), 3);
    EXPECT_EQ(&pages.getSpread(3), second);
    pages.moveSpread(3, 0);
    EXPECT_EQ(&pages.getSpread(0), second);
    EXPECT_EQ(second->pageAt(0).pageNumber, 0);

    // Four spreads have the indices 0 to 3, so 4 is the first target out of range.
    EXPECT_THROW(pages.moveSpread(0, 4), Q7RangeError);
    EXPECT_THROW(pages.detachSpread(9), Q7RangeError);
    EXPECT_THROW(pages.getPage(4), Q7RangeError);
    // Unlike getPage, this lookup reports a missing page with -1, which callers have to test for.
    EXPECT_EQ(pages.getSpreadIdxForPageIdx(4), -1);
}

TEST(PageManager, PasteboardAndPageNumbering)
{
    PageManager facing(nullptr, kA4, 1, 1, true, 0);
    // The facing width exceeds the single one by a page: 978.6 - 768.6 = 210. The height is 1.2
    // times 297.
    EXPECT_NEAR(facing.getPasteboardExtents().width, 978.6, 1e-9);
    EXPECT_NEAR(facing.getPasteboardExtents().height, 356.4, 1e-9);
    PageManager single(nullptr, kA4, 1, 1, false, 0);
    EXPECT_NEAR(single.getPasteboardExtents().width, 768.6, 1e-9);

    NumberManager numbers;
    // The start page counts from 1, so 3 means index 2, which becomes page 1; earlier pages give
    // -1.
    numbers.startPage = 3;
    EXPECT_EQ(numbers.getPageNumber(0), -1);
    EXPECT_EQ(numbers.getPageNumber(1), -1);
    EXPECT_EQ(numbers.getPageNumber(2), 1);
    EXPECT_EQ(numbers.getPageNumber(3), 2);
}

TEST(PageManager, PageIdentifiersAreMadeOnDemand)
{
    PageManager pages(nullptr, kA4, 3, 1, true, 0);
    EXPECT_EQ(pages.getPageGUID(7), "");
    // Page 2 lies on this spread, so this must be checked before its identifier is requested.
    EXPECT_FALSE(pages.getSpread(1).hasGUIDs());
    const std::string guid = pages.getPageGUID(2);
    // Thirty-two hex digits and four hyphens; the digit at index 14 is the UUID version. The
    // assertion keeps that index inside the string.
    ASSERT_EQ(guid.size(), 36u);
    EXPECT_EQ(guid[14], '4');
    for (char c : guid) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '-' || std::isdigit(u) || std::isupper(u)) << guid;
    }
    EXPECT_EQ(pages.findPageByGUID(guid), 2);
    EXPECT_NE(pages.getPageGUID(1), guid);
    EXPECT_EQ(pages.findPageByGUID("nothing"), -1);
    EXPECT_NE(persisted(pages.getSpread(1)).find("<PageGUID>"), std::string::npos);
}

TEST(PageManager, AppendingAPageMovesGraphicsOnThePasteboardRight)
{
    PageManager pages(nullptr, kA4, 2, 1, true, 0);
    Spread& spread = pages.getSpread(1);
    auto onPage = makeDefaultTextDE();
    auto beyond = makeDefaultTextDE();
    // Spread 1 holds only page 1, which ends at 210, so 260 is on the pasteboard. The appended
    // page pushes it to 260 + 210 = 470.
    beyond->setLocation(PWLocation(PWPosition(260, 0), PWOrientation(0)));
    // Taken before the moves below empty the owning pointers.
    DEGraphic* staying = onPage.get();
    DEGraphic* moving = beyond.get();
    spread.getWorkspace().getLayer(0).appendGraphic(std::move(onPage));
    spread.getWorkspace().getLayer(0).appendGraphic(std::move(beyond));
    pages.appendPage();
    EXPECT_EQ(staying->getLocation().position.x, 0.0);
    EXPECT_EQ(moving->getLocation().position.x, 470.0);
}

TEST(PageManager, ReadingRebuildsThePagesAndRejectsImpossibleCounts)
{
    PageManager pages(nullptr, kA4, 4, 1, true, 0);
    // Without attributes the four facing pages are replaced by a single page that is not facing.
    pages.readAttributes({});
    EXPECT_EQ(pages.getPageCount(), 1u);
    EXPECT_FALSE(pages.isFacingPages());
    pages.readAttributes({{"no_of_pages", "5"}, {"facing_pages", "1"}});
    EXPECT_EQ(spreadsOf(pages), (Spreads{{0}, {1, 2}, {3, 4}}));
    for (const char* count : {"0", "-3", "999999999"})
        EXPECT_THROW(pages.readAttributes({{"no_of_pages", count}}), Q7RangeError) << count;
    EXPECT_EQ(pages.getPageCount(), 5u) << "a failed read changes nothing";
    const std::string xml = persisted(pages);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(xml.rfind("<Body no_of_pages=\"5\" facing_pages=\"1\"", 0), 0u) << xml;
}

} // namespace
} // namespace Q7_NS::test
