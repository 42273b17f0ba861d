/*
 * Exercises the layout items themselves: how wide an item is inside a line and at its end, how the
 * tab and break wrappers use the item they own, and what node an item creates. Some tests wrap a
 * hand-made glyph item, while others take items out of a built TextParagraph. A tab's width
 * depends on the position passed in, so measuring a list means carrying a running position. Tests
 * that create nodes set the glyph node factory first.
 */
#include "core_engine/text/q7_layout_items.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/text/q7_layout_item_builder.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "support/recording_glyph_node_factory.h"
#include "text_layout_fixture.h"

#include <gtest/gtest.h>

namespace Q7_NS::test {
namespace {

using LayoutItemsTest = TextLayoutTest;

/// A glyph item of the given advance, with a style of the fake font.
std::unique_ptr<GlyphLayoutItem> glyphItem(const CSItemStyle& style, double advance, double tracking = 0.0)
{
    GlyphItemFields fields;
    fields.advance = PWPosition(advance, 0.0);
    // The fields take the style's address, so the style has to outlive the item; the tests keep it
    // in a local declared earlier.
    fields.itemStyle = &style;
    fields.tracking = tracking;
    return std::make_unique<GlyphLayoutItem>(fields);
}

TEST_F(LayoutItemsTest, TabReachesTheNextStopAndAStopOfZeroOrBelowUsesTheDefault)
{
    const CSItemStyle style(m_font, kSize);
    struct Case {
        const char* name;
        double stop;
        double position;
        double width;
    };
    // Stops lie at multiples of the tab stop. From 20.0 the next is 25.4, which leaves 5.4, and
    // from -3.0 it is 0, which leaves 3.0. A position 1e-9 short of 12.7 counts as on the stop;
    // otherwise the tab would shrink to almost nothing.
    const Case cases[] = {
        {"at 0", 12.7, 0.0, 12.7},
        {"exactly on a stop moves to the next", 12.7, 12.7, 12.7},
        {"between stops", 12.7, 20.0, 5.4},
        {"a summed position a hair short of a stop", 12.7, 12.7 - 1e-9, 12.7},
        {"negative position", 12.7, -3.0, 3.0},
        {"stop of zero", 0.0, 0.0, 12.7},
        {"negative stop", -5.0, 12.7, 12.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LeftJustifiedTabLayoutItem tab(glyphItem(style, 1.0), c.stop);
        // The tolerance absorbs the 1e-9 by which the summed position misses its stop.
        EXPECT_NEAR(tab.measure(kInsideLine, c.position).x, c.width, 1e-6);
    }
    const LeftJustifiedTabLayoutItem tab(glyphItem(style, 1.0), 12.7);
    // At the line end the tab is as wide as its wrapped glyph, not the 8.1 from 30.0 to the stop
    // at 38.1.
    EXPECT_DOUBLE_EQ(tab.measure(kAtLineEnd, 30.0).x, 1.0);
    // Unlike measure(), which would give the 9.7 left to the stop, advance() returns the whole
    // stop width at 3.0.
    EXPECT_DOUBLE_EQ(tab.advance(kInsideLine, 3.0).x, 12.7);
}

TEST_F(LayoutItemsTest, TabsOfAParagraphAtZeroAndOnAStopAreBothOneStopWide)
{
    // Every glyph is 1 mm wide: the first tab starts at 0, the second at 12.7 mm.
    CSParaStyle style = paraStyle();
    style.layout.tab_stop = 12.7;
    TextParagraph paragraph(U"\t\tx", style);
    const LineMeasure measure = measureItems(paragraph.items.begin(), paragraph.items.end());
    // The running position goes from 0 to 12.7 to 25.4, and x brings it to 26.4. The paragraph
    // mark and forced break that close the list add nothing.
    EXPECT_NEAR(measure.natural, 12.7 + 12.7 + 1.0, 1e-9);

    style.layout.tab_stop = 0.0;
    TextParagraph stored(U"\t\tx", style);
    EXPECT_NEAR(measureItems(stored.items.begin(), stored.items.end()).natural, 12.7 + 12.7 + 1.0, 1e-9);
}

TEST_F(LayoutItemsTest, BreakTakesRoomOnlyAtTheLineEnd)
{
    const CSItemStyle style(m_font, kSize);
    const BreakLayoutItem hyphen(glyphItem(style, 0.75), BreakSpec{kBreakAllowed, 1, 1}, /*collapsible=*/false);
    EXPECT_EQ(hyphen.measure(kInsideLine, 0.0).x, 0.0);
    EXPECT_EQ(hyphen.advance(kInsideLine, 0.0).x, 0.0);
    EXPECT_EQ(hyphen.measure(kAtLineEnd, 0.0).x, 0.75);
    // measureWrapped() gives the wrapped hyphen's width without being told where in the line it
    // stands.
    EXPECT_EQ(hyphen.measureWrapped(5.0).x, 0.75);
    EXPECT_TRUE(hyphen.isBreakOpportunity());
    EXPECT_FALSE(hyphen.isContentItem());
    EXPECT_EQ(hyphen.description(), "BreakLayoutItem[GlyphLayoutItem[LayoutItem_IF]]");
}

TEST_F(LayoutItemsTest, NegativeTrackingClampsTheRoomAtZero)
{
    const CSItemStyle style(m_font, kSize);
    EXPECT_DOUBLE_EQ(glyphItem(style, 1.0, 0.25)->measure(kInsideLine, 0.0).x, 1.25);
    // The sum would be 1.0 - 3.0 = -2.0; an item may shrink to nothing but not pull the line back.
    EXPECT_EQ(glyphItem(style, 1.0, -3.0)->measure(kInsideLine, 0.0).x, 0.0);
}

TEST_F(LayoutItemsTest, CloneOfAWrapperCopiesTheWrappedItem)
{
    const CSItemStyle style(m_font, kSize);
    auto tab = std::make_unique<LeftJustifiedTabLayoutItem>(glyphItem(style, 1.0), 10.0);
    BreakLayoutItem original(std::move(tab), BreakSpec{kBreakAllowed, 0, 18}, /*collapsible=*/true);
    const std::unique_ptr<LayoutItem_IF> copy = original.clone();
    // Changed after cloning on purpose: if the copy shared the wrapped tab, its flag would turn
    // true as well.
    original.setCollapsible(true); // forwarded to the wrapped tab only
    EXPECT_EQ(copy->description(), "BreakLayoutItem[LeftJustifiedTabLayoutItem[GlyphLayoutItem[LayoutItem_IF]]]");
    EXPECT_TRUE(original.wrapped().isCollapsible());
    EXPECT_FALSE(static_cast<const BreakLayoutItem&>(*copy).wrapped().isCollapsible());
    // The copied break asks its own tab, which at the line end is 1.0 wide rather than the 7.0
    // left to the stop at 10.0.
    EXPECT_NEAR(copy->measure(kAtLineEnd, 3.0).x, 1.0, 1e-12);
}

TEST_F(LayoutItemsTest, GlyphItemsCreateContentNodesWithTheirPlacement)
{
    pw_test::ScopedGlyphNodeFactory nodes;
    TextParagraph paragraph(U"ab", paraStyle());
    // No break is allowed between the two letters, so index 1 is b, whose code point 98 appears in
    // the node's name.
    const std::unique_ptr<LE_IF> node = paragraph.items[1]->createNode(kInsideLine);
    ASSERT_NE(node, nullptr);
    const auto* item = interfaceCast<LE_CSItem_IF>(*node, kLECSItemInterface);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->contentPosition(), std::next(paragraph.stream.begin()));
    EXPECT_EQ(item->expansionIndex(), 0);
    EXPECT_EQ(item->expansionLength(), 1);
    EXPECT_DOUBLE_EQ(item->ascent(), FakeFont::kAscent * kSize);
    EXPECT_EQ(node->getDebugName(), "LE_CSItem[LELayoutItemStub[glyph 98]]");
}

TEST_F(LayoutItemsTest, ExpandedItemsCarryTheirIndexWithinTheExpansion)
{
    pw_test::ScopedGlyphNodeFactory nodes;
    TextParagraph paragraph(U"a", paraStyle());
    // A link laid out as its display text "xy", after the "a".
    const ContentPosition link = paragraph.stream.insertItem(
        std::next(paragraph.stream.begin()), std::make_unique<PWHyperlinkCSItem>("xy", "https://example.org", 0, 0));
    // The link was inserted after the paragraph was built, so its records, breaks and items are
    // out of date. They are redone in this order because the builder reads both the records and
    // the breaks.
    expandParagraph(paragraph.stream.begin(), std::prev(paragraph.stream.end()), paragraph.expanded, nullptr);
    paragraph.breaks->rebuild();
    LayoutItemBuilder(paragraph.expanded, *paragraph.breaks, paragraph.style, paragraph.stream.end(), nullptr,
                      paragraph.cache)
        .build(paragraph.items);
    ASSERT_EQ(paragraph.textOf(paragraph.items.begin(), paragraph.items.end()), "axy");

    // Index 2 is the y of the link, second of its two generated characters. Both x and y keep the
    // link as their content position, and the expansion index tells them apart.
    const std::unique_ptr<LE_IF> second = paragraph.items[2]->createNode(kInsideLine);
    const auto* item = interfaceCast<LE_CSItem_IF>(*second, kLECSItemInterface);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->contentPosition() == link);
    EXPECT_EQ(item->expansionIndex(), 1);
    EXPECT_EQ(item->expansionLength(), 2);
}

TEST_F(LayoutItemsTest, WithoutAGlyphNodeFactoryItemsCreateNoNodes)
{
    const GlyphNodeFactorySeam::Scoped none(nullptr);
    // Building and measuring a plain paragraph needs no factory; its absence shows when a node is
    // asked for, as a null result.
    TextParagraph paragraph(U"a", paraStyle());
    EXPECT_EQ(paragraph.items.front()->createNode(kInsideLine), nullptr);
}

} // namespace
} // namespace Q7_NS::test
