/*
 * Checks how LayoutItemBuilder turns a paragraph's expanded characters into a list of layout
 * items: which wrapper an item gets, where break items go and what widths result. Apart from the
 * last, the tests construct a TextParagraph from the fixture, whose item list is already built,
 * and then inspect items by index. Break items count in those indices, so a character can sit
 * later in the list than in the text. Tests about drawn nodes install a recording factory first
 * and read back what was asked of it. The last test compares a reused paragraph expander with a
 * fresh one.
 */
#include "core_engine/text/q7_layout_item_builder.h"

#include "core_engine/text/q7_layout_items.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "support/recording_glyph_node_factory.h"
#include "text_layout_fixture.h"

#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_font_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Q7_NS::test {
namespace {

using LayoutItemBuilderTest = TextLayoutTest;

/// The items' descriptions, without the innermost "[LayoutItem_IF]" and brackets.
std::vector<std::string> kinds(const LayoutItemList& items)
{
    std::vector<std::string> result;
    for (const std::unique_ptr<LayoutItem_IF>& item : items) {
        std::string text = item->description();
        // Cutting at the innermost name also drops the closing brackets behind it:
        // "BreakLayoutItem[GlyphLayoutItem[LayoutItem_IF]]" becomes
        // "BreakLayoutItem[GlyphLayoutItem". That is why the expected strings in these tests look
        // unbalanced.
        text = text.substr(0, text.find("[LayoutItem_IF]"));
        result.push_back(text);
    }
    return result;
}

TEST_F(LayoutItemBuilderTest, EachItemIsMeasuredInTheSizeOfItsOwnStyle)
{
    const int32_t small = itemStyleIndex("FakeSans", 2.0);
    const int32_t large = itemStyleIndex("FakeSans", 4.0);
    const int32_t serif = itemStyleIndex("FakeSerif", 2.0);
    const TextParagraph paragraph(U"abcd", paraStyle(), std::vector<int32_t>{small, large, serif, small});
    // The fake font's advance is half the size: 2.0 gives 1.0 and 4.0 gives 2.0.
    const double expected[] = {1.0, 2.0, 1.0, 1.0};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(paragraph.items[i]->advance(kInsideLine, 0).x, expected[i]);
    }
    EXPECT_EQ(paragraph.items[1]->itemStyle()->font.base_size, 4.0);
    // The serif item is as wide as the small sans one, 1.0, so the widths can't show that the
    // right font was chosen; the name does.
    EXPECT_EQ(paragraph.items[2]->itemStyle()->font.font->getNames().fontName, "FakeSerif");
}

TEST_F(LayoutItemBuilderTest, ParagraphOfOnlyItsMarkGivesTheMarkGlyphAndTheForcedBreak)
{
    const TextParagraph last(U"", paraStyle());
    ASSERT_EQ(kinds(last.items), (std::vector<std::string>{"FilteredGlyphLayoutItem[GlyphLayoutItem",
                                                           "BreakLayoutItem[NullLayoutItem"}));
    // The fake font's glyph numbers are the code points: a section mark ends the flow.
    EXPECT_EQ(last.items[0]->glyph(), 0x00A7);
    EXPECT_TRUE(last.items[0]->isCollapsible());
    EXPECT_EQ(last.items[1]->breakSpec(), (BreakSpec{kBreakRequired, 0, kParagraphEndBreakCode}));
    EXPECT_TRUE(last.items[1]->isCollapsible());

    TextParagraph inner(U"", paraStyle());
    // Building again with the stream's end as fourth argument turns the mark into 0x00B6. The list
    // already holds the first build's items, so finding the new glyph at index 0 also relies on
    // build() replacing them.
    LayoutItemBuilder builder(inner.expanded, *inner.breaks, inner.style, inner.stream.end(), nullptr, inner.cache);
    builder.build(inner.items);
    EXPECT_EQ(inner.items[0]->glyph(), 0x00B6);
}

TEST_F(LayoutItemBuilderTest, TabIsATabItemOnlyInLeftRaggedParagraphs)
{
    const TextParagraph left(U"a\tb", paraStyle(ParagraphLayoutAttributes::LeftRagged));
    EXPECT_EQ(kinds(left.items)[2], "FilteredGlyphLayoutItem[LeftJustifiedTabLayoutItem[GlyphLayoutItem");
    EXPECT_FALSE(left.items[2]->isCollapsible());

    const TextParagraph centred(U"a\tb", paraStyle(ParagraphLayoutAttributes::CentreRagged));
    // In a centred paragraph the tab is handled as a blank is: a filtered glyph without the tab
    // wrapper, and collapsible.
    EXPECT_EQ(kinds(centred.items)[2], "FilteredGlyphLayoutItem[GlyphLayoutItem");
    EXPECT_TRUE(centred.items[2]->isCollapsible());
}

TEST_F(LayoutItemBuilderTest, BreaksAreInsertedBeforeTheirItemsAndBlanksStretch)
{
    const TextParagraph paragraph(U"a b", paraStyle());
    // In order: a, the space, the break, b, the paragraph mark and the forced break. The allowed
    // break follows the space, so the space stays on the line it ends.
    EXPECT_EQ(kinds(paragraph.items),
              (std::vector<std::string>{"GlyphLayoutItem", "FilteredGlyphLayoutItem[GlyphLayoutItem",
                                        "BreakLayoutItem[NullLayoutItem", "GlyphLayoutItem",
                                        "FilteredGlyphLayoutItem[GlyphLayoutItem", "BreakLayoutItem[NullLayoutItem"}));
    // A space is 1.0 wide here and may grow or shrink by half of that, while the letter has no
    // stretch.
    EXPECT_EQ(paragraph.items[1]->stretchShrink().stretch, 0.5);
    EXPECT_EQ(paragraph.items[1]->stretchShrink().shrink, 0.5);
    EXPECT_EQ(paragraph.items[0]->stretchShrink().stretch, 0.0);
    EXPECT_EQ(paragraph.items[2]->breakSpec(), (BreakSpec{kBreakAllowed, 0, 18}));
    // The space is drawn as a middle dot when invisibles are shown.
    EXPECT_EQ(paragraph.items[1]->glyph(), 0x00B7);
}

TEST_F(LayoutItemBuilderTest, EachInvisibleCharacterIsMarkedInItsOwnKindAndSize)
{
    pw_test::ScopedGlyphNodeFactory nodes;
    const int32_t small = itemStyleIndex("FakeSans", 2.0);
    const int32_t large = itemStyleIndex("FakeSans", 4.0);
    // Blanks of one kind and size in a row, then one of another size, then of another kind.
    const TextParagraph paragraph(U"a  b c\u00A0d e", paraStyle(),
                                  std::vector<int32_t>{small, small, small, small, large, large, large, large, small,
                                                       small});
    struct Mark {
        uint32_t glyph;
        double size;
    };
    const std::vector<Mark> expected{{0x00B7, 2.0}, {0x00B7, 2.0}, {0x00B7, 4.0},
                                     {0x2043, 4.0}, {0x00B7, 2.0}, {0x00A7, kSize}};
    Font_IF& markFont = *FontManagerImpl::instance().getDefaultFont();
    std::size_t next = 0;
    for (const std::unique_ptr<LayoutItem_IF>& item : paragraph.items) {
        // With a start of 0, rfind can match at the front alone, so this is a starts-with test. It
        // passes over letters and breaks, leaving the blanks and the paragraph mark.
        if (item->description().rfind("FilteredGlyphLayoutItem", 0) != 0)
            continue;
        SCOPED_TRACE(next);
        // Stops before a seventh mark would read past the table; the count after the loop catches
        // the opposite case of too few.
        ASSERT_LT(next, expected.size());
        const Mark& mark = expected[next++];
        EXPECT_EQ(item->itemStyle()->font.base_size, mark.size);
        // The node must be created first, because that adds the request which back() then reads.
        ASSERT_NE(item->createNode(kInsideLine), nullptr);
        const GlyphNodeRequest& drawn = nodes.factory().glyphRequests.back();
        EXPECT_TRUE(drawn.mark);
        EXPECT_EQ(drawn.glyph, static_cast<int32_t>(mark.glyph));
        // The mark is measured at the size of the character it stands for.
        const PWExtents& size = item->itemStyle()->font.effectiveSize;
        // The expected numbers come from the default font, not from the item's own, at the item's
        // effective size.
        EXPECT_EQ(drawn.advance.x, markFont.getAdvance(mark.glyph, size).x);
        EXPECT_EQ(drawn.bounds.extents.height, markFont.getGlyphBounds(mark.glyph, size).extents.height);
    }
    EXPECT_EQ(next, expected.size());
    // If both sizes gave the same advance, the width comparison in the loop would pass even for a
    // mark measured at the wrong size.
    EXPECT_NE(markFont.getAdvance(0x00B7, paragraph.items[0]->itemStyle()->font.effectiveSize).x,
              markFont.getAdvance(0x00B7, CSItemStyle(&markFont, 4.0).font.effectiveSize).x)
        << "the sizes must tell the marks apart";
}

TEST_F(LayoutItemBuilderTest, TrackingAddsToEveryGlyphOfTheStyle)
{
    CSItemStyle tracked(m_font, kSize);
    tracked.tracking = 25.0; // percent of the font width
    const auto index = static_cast<int32_t>(ContentStyleManagerImpl::instance().registerCSItemStyle(tracked));
    const TextParagraph paragraph(U"ab", paraStyle(), index);
    // 25 percent of 2.0 is 0.5, and measure() adds it to the glyph's 1.0 to give 1.5.
    EXPECT_DOUBLE_EQ(paragraph.items[0]->tracking(), 0.5);
    EXPECT_DOUBLE_EQ(paragraph.items[0]->measure(kInsideLine, 0).x, 1.5);
}

TEST_F(LayoutItemBuilderTest, UnexpandedPageNumberShowsTheMarker)
{
    pw_test::ScopedGlyphNodeFactory nodes;
    const TextParagraph paragraph(U"a\uE666", paraStyle());
    // a, the break a marker allows before it, the marker.
    ASSERT_EQ(kinds(paragraph.items)[2], "VariableLayoutItem[GlyphLayoutItem");
    // No node has been created yet, so the one request came from building the items. The factory
    // therefore has to be installed before the paragraph is constructed.
    EXPECT_EQ(nodes.factory().markerRequests, 1);
    EXPECT_DOUBLE_EQ(paragraph.items[2]->measure(kInsideLine, 0).x, pw_test::RecordingGlyphNodeFactory::kMarkerWidth);
    const std::unique_ptr<LE_IF> node = paragraph.items[2]->createNode(kInsideLine);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getDebugName(), "LE_CSItem[LELayoutItemStub[#Pn]]");

    // Other private-use characters keep their glyph.
    const TextParagraph other(U"a\uE123", paraStyle());
    EXPECT_DOUBLE_EQ(other.items[2]->measure(kInsideLine, 0).x, 1.0);
}

TEST_F(LayoutItemBuilderTest, HyphenationPointWrapsTheHyphenInTheStyleBeforeIt)
{
    // In hyphenation patterns an odd digit permits a break, so a1b allows one between a and b.
    const TestHyphenator hyphenator("1 1\na1b\n");
    const int32_t large = itemStyleIndex("FakeSans", 4.0);
    const TextParagraph paragraph(U"ab", paraStyle(ParagraphLayoutAttributes::LeftRagged, /*hyphenate=*/true), large,
                                  &hyphenator.get());
    ASSERT_EQ(kinds(paragraph.items)[1], "BreakLayoutItem[GlyphLayoutItem");
    const LayoutItem_IF& hyphen = *paragraph.items[1];
    EXPECT_EQ(hyphen.glyph(), '-');
    EXPECT_FALSE(hyphen.isCollapsible());
    // The hyphen takes no room until the line ends at it. Then it is 2.0 wide, half of the 4.0 of
    // the style before it; the default size would give 1.0.
    EXPECT_EQ(hyphen.measure(kInsideLine, 0).x, 0.0);
    EXPECT_EQ(hyphen.measure(kAtLineEnd, 0).x, 2.0);
    // The hyphen stands for no character of the text, so both positions are end iterators and must
    // not be dereferenced.
    EXPECT_TRUE(hyphen.expandedPosition() == paragraph.expanded.end());
    EXPECT_TRUE(hyphen.contentPosition() == paragraph.stream.end());
}


/// Each record as "source:generated:index/count", a generated record with its code point.
std::string recordsOf(ContentStream& stream, const ExpandedItems& records)
{
    std::string text;
    for (const std::unique_ptr<PWExpandedCSItem>& record : records) {
        // A record left from an earlier paragraph names no item of this one (-1).
        long source = 0;
        ContentPosition at = stream.begin();
        for (; at != stream.end() && at != record->source; ++at)
            ++source;
        // For "ab@c" with the link shown as xyz, the y gives "2:1:1/3=121": the link is item 2,
        // the record is generated and second of three, and 121 is the code point of y.
        text += std::to_string(at == stream.end() ? -1 : source) + ":" +
                std::to_string(record->generated) + ":" + std::to_string(record->index) + "/" +
                std::to_string(record->count);
        if (record->item)
            text += "=" + std::to_string(record->item->getCodePoint());
        text += " ";
    }
    return text;
}

TEST_F(LayoutItemBuilderTest, AnExpanderKeptFromParagraphToParagraphExpandsEachAsAFreshOneWould)
{
    // Longer and shorter paragraphs by turns, '@' a link laid out as its display text: the
    // records of one paragraph are refilled for the next, around those a link appends.
    ParagraphExpander kept;
    ExpandedItems keptRecords;
    // With an @ counting as three characters, the lengths run 8, 6, 12, 3, 12, 2 and 13, so the
    // kept list has to shrink and grow by turns while link records land in different places.
    const std::vector<std::u32string> paragraphs{U"abcdefgh", U"ab@c", U"abcdefghijkl", U"@",
                                                 U"a@b@cdef", U"ab", U"@abcdefghij"};
    for (std::size_t n = 0; n < paragraphs.size(); ++n) {
        SCOPED_TRACE(n);
        const std::u32string& text = paragraphs[n];
        // The stream lives for one round while the kept records outlast it, so expand() has to
        // renew the source of every record it keeps.
        ContentStream stream;
        for (char32_t c : text) {
            if (c == U'@')
                stream.appendItem(std::make_unique<PWHyperlinkCSItem>("xyz", "https://example.org", 0, 0));
            else
                stream.appendItem(std::make_unique<CodePointCSItem>(static_cast<int32_t>(c), 0, 0));
        }
        // Has to come last, because std::prev(stream.end()) below is taken as the separator's
        // position.
        stream.appendParagraphSeparator(0);
        kept.expand(stream.begin(), std::prev(stream.end()), keptRecords, nullptr);
        ExpandedItems fresh;
        expandParagraph(stream.begin(), std::prev(stream.end()), fresh, nullptr);
        // Records left over from a longer paragraph would show up here as a larger size.
        ASSERT_EQ(keptRecords.size(), fresh.size());
        EXPECT_EQ(recordsOf(stream, keptRecords), recordsOf(stream, fresh));
    }
}

} // namespace
} // namespace Q7_NS::test
