/*
 * Checks how a line is placed in its segment and what is worked out around it: paragraph leading,
 * decoration runs and line metrics. The alignment tests measure a range of items, hand the measure
 * to alignLine and read the result back from the items, since alignLine writes the offsets and
 * placed advances into them. Decoration runs are built from those offsets, so a line has to be
 * aligned before its underlines are collected.
 */
#include "text_layout_fixture.h"

#include "core_engine/styles/q7_colour.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_line_alignment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace Q7_NS::test {
namespace {

using AlignmentTest = TextLayoutTest;

/// The line "ab cd " (FakeSans: every glyph 1 mm) without its paragraph end.
struct Line {
    explicit Line(const CSParaStyle& style, const std::u32string& text = U"ab cd ") : paragraph(text, style)
    {
        // The last item of the list is left out of the range, and the measure is taken over that
        // same range, as alignLine gets both.
        end = std::prev(paragraph.items.end());
        measure = measureItems(paragraph.items.begin(), end);
    }
    LayoutItemPosition begin() const { return paragraph.items.begin(); }
    /// The end of the last glyph that is not trailing.
    double visibleEnd() const
    {
        // Later glyphs overwrite the result, so the last visible one decides; a line without any
        // gives 0.
        double result = 0.0;
        for (auto it = begin(); it != end; ++it)
            if (!(*it)->isTrailing() && !(*it)->isBreakOpportunity())
                result = (*it)->offset() + (*it)->placedAdvance().x;
        return result;
    }
    TextParagraph paragraph;
    LayoutItemPosition end;
    LineMeasure measure;
};

TEST_F(AlignmentTest, RaggedLinesAlignTheirVisibleTextAndLetTrailingBlanksHang)
{
    struct Case {
        int32_t justification;
        double firstOffset;
    };
    // Segment 20 mm, insets 2 and 3: the visible text "ab cd" is 5 mm wide.
    for (const Case& c : {Case{ParagraphLayoutAttributes::LeftRagged, 2.0},
                          Case{ParagraphLayoutAttributes::RightRagged, 20.0 - 3.0 - 5.0},
                          Case{ParagraphLayoutAttributes::CentreRagged, 2.0 + (15.0 - 5.0) * 0.5}}) {
        Line line(paraStyle(c.justification));
        // "ab cd" counts 5 mm; the blank after it is not part of the natural width.
        ASSERT_DOUBLE_EQ(line.measure.natural, 5.0);
        alignLine(c.justification, line.begin(), line.end, 20.0, 2.0, 3.0, line.measure, false, false);
        // The room between the insets is 20 - 2 - 3 = 15. The text starts at 2 on the left, at 12
        // on the right and at 2 + 5 = 7 in the centre, and ends 5 mm further on.
        EXPECT_DOUBLE_EQ((*line.begin())->offset(), c.firstOffset) << c.justification;
        EXPECT_DOUBLE_EQ(line.visibleEnd(), c.firstOffset + 5.0) << c.justification;
        EXPECT_TRUE((*std::prev(line.end))->isTrailing());
    }
}

TEST_F(AlignmentTest, RightRaggedLineEndsAtTheLengthLessTheInset)
{
    Line line(paraStyle(ParagraphLayoutAttributes::RightRagged));
    alignLine(ParagraphLayoutAttributes::RightRagged, line.begin(), line.end, 30.0, 0.0, 4.0, line.measure, false,
              false);
    // 30 - 4 = 26: the inset is taken from the far end, and the trailing blank does not push the
    // text back.
    EXPECT_DOUBLE_EQ(line.visibleEnd(), 26.0);
}

TEST_F(AlignmentTest, JustifiedLinesStretchBlanksOrKeepNaturalWidthsOnTheLastLine)
{
    Line full(paraStyle(ParagraphLayoutAttributes::FullJustify));
    // The text is 5 mm wide in a line of 6, so 1 mm has to be spread. The flag after the measure
    // marks the last line.
    alignLine(ParagraphLayoutAttributes::FullJustify, full.begin(), full.end, 6.0, 0.0, 0.0, full.measure, true, false);
    EXPECT_NEAR(full.visibleEnd(), 6.0, 1e-9); // the last line of full_justify stretches too

    Line last(paraStyle(ParagraphLayoutAttributes::JustifyLastLeftRagged));
    alignLine(ParagraphLayoutAttributes::JustifyLastLeftRagged, last.begin(), last.end, 6.0, 0.0, 0.0, last.measure,
              true, false);
    // The same width and the same flag, but this justification leaves the last line at its natural
    // 5 mm.
    EXPECT_DOUBLE_EQ(last.visibleEnd(), 5.0);
}

TEST_F(AlignmentTest, JustifiedLineWithoutBlanksIsLetterSpaced)
{
    Line line(paraStyle(ParagraphLayoutAttributes::FullJustify), U"abcd");
    ASSERT_DOUBLE_EQ(line.measure.natural, 4.0);
    alignLine(ParagraphLayoutAttributes::FullJustify, line.begin(), line.end, 7.0, 0.0, 0.0, line.measure, false,
              false);
    // 7 - 4 = 3 mm of slack is shared by the three gaps between four glyphs, 1 mm each. The second
    // glyph starts at 1 + 1 = 2 and the last one ends at 4 + 3 = 7.
    EXPECT_NEAR(line.visibleEnd(), 7.0, 1e-9);
    EXPECT_NEAR((*std::next(line.begin()))->offset(), 2.0, 1e-9); // 3 mm of slack over the 3 gaps
}

TEST_F(AlignmentTest, CompressingALineNeverDividesByZero)
{
    // "abcd" has no blank: natural and shrunk widths are equal, so there is no shrink room.
    Line line(paraStyle(ParagraphLayoutAttributes::FullJustify), U"abcd");
    ASSERT_DOUBLE_EQ(line.measure.natural, line.measure.shrunk);
    // 3 mm available between insets of 1 and 1: overfull, so the line is compressed.
    alignLine(ParagraphLayoutAttributes::FullJustify, line.begin(), line.end, 5.0, 1.0, 1.0, line.measure, false,
              false);
    // The glyphs keep their width: the line starts at the inset of 1 and ends at 1 + 4 = 5, which
    // is 1 mm beyond the right inset beginning at 4.
    EXPECT_DOUBLE_EQ((*line.begin())->offset(), 1.0);
    EXPECT_DOUBLE_EQ(line.visibleEnd(), 5.0);
    // The shrink room is 4 - 4 = 0. Used as a divisor it would give infinite or undefined
    // advances, which the end position alone might not reveal.
    for (auto it = line.begin(); it != line.end; ++it)
        EXPECT_TRUE(std::isfinite((*it)->placedAdvance().x));

    // With blanks the blanks shrink: "ab cd" in 4.5 mm of 5.
    Line spaced(paraStyle(ParagraphLayoutAttributes::FullJustify), U"ab cd");
    // The missing 0.5 mm comes out of the single blank between the words.
    alignLine(ParagraphLayoutAttributes::FullJustify, spaced.begin(), spaced.end, 4.5, 0.0, 0.0, spaced.measure,
              false, false);
    EXPECT_NEAR(spaced.visibleEnd(), 4.5, 1e-9);
}

TEST_F(AlignmentTest, ParagraphLeadingTakesTheLargerOfTheSpacesAround)
{
    CSParaStyle previousStyle = paraStyle();
    CSParaStyle nextStyle = paraStyle();
    previousStyle.layout.padding_after = 3.0;
    nextStyle.layout.padding_before = 5.0;
    LineMetrics previous = lineMetricsForStyle(previousStyle);
    LineMetrics next = lineMetricsForStyle(nextStyle);
    // Set by hand so that the sums below do not depend on the font's own metrics.
    previous.descent = 0.5;
    previous.lineGap = 0.25;
    next.ascent = 1.5;
    // Of 3 after and 5 before only the larger counts, they are not added: 5 + 0.5 + 0.25 + 1.5 =
    // 7.25.
    EXPECT_DOUBLE_EQ(paragraphLeading(next, previous), 5.0 + 0.5 + 0.25 + 1.5);
    // The metrics are not built again, yet the result changes to 5.25: they refer to the style and
    // do not copy its spacing, so the style has to outlive them.
    nextStyle.layout.padding_before = 1.0;
    EXPECT_DOUBLE_EQ(paragraphLeading(next, previous), 3.0 + 0.5 + 0.25 + 1.5);
}

/// A segment that keeps the decoration runs handed to it.
class RunRecorder : public LEBaselineSegment_IF {
public:
    // Fixed answers that merely satisfy the interface; the tests look at nothing but the runs.
    double length() const override { return 100.0; }
    double startOffset() const override { return 0.0; }
    PWPosition startPoint() const override { return {}; }
    PWPosition endPoint() const override { return {}; }
    void portrayGuide(StyledView_IF&) const override {}
    // The node is passed by value, so it is destroyed when the call returns.
    void addItemNode(std::unique_ptr<LE_IF>, const double&, const double&) override {}
    // Stores a copy, so the run can be examined after the builder has returned.
    void addDecorationLine(const DecorationRun& run) override { runs.push_back(run); }
    std::vector<DecorationRun> runs;
};

TEST_F(AlignmentTest, AnUnderlineThatChangesColourBecomesTwoLines)
{
    ColourManagerBody& colours = ColourManagerBody::instance();
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    CSItemStyle red(m_font, kSize);
    red.underline = true;
    red.colour = colours.makeRGBColour(1, 0, 0);
    // A copy of red with another colour, so colour is the only thing that can separate the runs.
    CSItemStyle blue = red;
    blue.colour = colours.makeRGBColour(0, 0, 1);
    const auto r = static_cast<int32_t>(styles.registerCSItemStyle(red));
    const auto b = static_cast<int32_t>(styles.registerCSItemStyle(blue));
    const CSParaStyle style = paraStyle();
    // One style index per character: a and b are red, c and d blue. The blank and e use index 0,
    // which brings no underline, as the count of two runs shows.
    TextParagraph paragraph(U"abcd e", style, std::vector<int32_t>{r, r, b, b, 0, 0});
    const LayoutItemPosition end = std::prev(paragraph.items.end());
    // Gives the glyphs their offsets, from which the runs take their start and end.
    alignLine(0, paragraph.items.begin(), end, 20.0, 0.0, 0.0, measureItems(paragraph.items.begin(), end), true,
              false);

    RunRecorder segment;
    buildUnderlineRuns(paragraph.items.begin(), end, segment);
    // An assertion and not an expectation, because the lines below index both runs.
    ASSERT_EQ(segment.runs.size(), 2u);
    EXPECT_EQ(segment.runs[0].entries.size(), 2u);
    EXPECT_DOUBLE_EQ(segment.runs[0].entries.front().start, 0.0);
    // Four glyphs of 1 mm: the blue run ends where d ends, and the blank after it is not
    // underlined.
    EXPECT_DOUBLE_EQ(segment.runs[1].entries.back().end, 4.0);
    EXPECT_NE(segment.runs[0].style, segment.runs[1].style);
    EXPECT_DOUBLE_EQ(segment.runs[0].verticalOffset, red.font.effectiveMetrics.underlinePosition);

    RunRecorder struck;
    buildStrikethroughRuns(paragraph.items.begin(), end, struck);
    // The underline flag alone gives no strikethrough.
    EXPECT_TRUE(struck.runs.empty());
}

TEST_F(AlignmentTest, AutoLineSpacingTakesTheTallestCharacterStyle)
{
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    CSParaStyle style = paraStyle();
    style.layout.line_spacing_type = ParagraphLayoutAttributes::Auto;
    // The line height is worked out again after the spacing type changes, and both happen before
    // the style is registered and its index taken.
    style.updateLineHeight();
    const auto paraIndex = static_cast<int32_t>(styles.registerCSParaStyle(style));
    const int32_t big = itemStyleIndex("FakeSans", 4.0 * kSize);

    ContentStream stream;
    stream.appendItem(std::make_unique<CodePointCSItem>('a', 0, 0));
    stream.appendItem(std::make_unique<CodePointCSItem>('b', big, 0));
    // The paragraph separator carries the index of the paragraph style in the place where letters
    // carry that of their character style.
    stream.appendItem(std::make_unique<CodePointCSItem>(0x2029, paraIndex, 0));
    const LineMetrics metrics = lineMetricsForParagraph(ParagraphRange{stream.begin(), stream.end(), true});
    const LineMetrics plain = lineMetricsForStyle(style);
    // One letter at four times the size sets the height for the paragraph: 1.2 times the largest
    // size, although a is of normal size.
    EXPECT_DOUBLE_EQ(metrics.lineHeight, 4.0 * kSize * 1.2);
    EXPECT_GT(metrics.topAscent, plain.topAscent);
    // The gap is that of the paragraph style and does not grow with the large letter.
    EXPECT_DOUBLE_EQ(metrics.lineGap, plain.lineGap);
}

} // namespace
} // namespace Q7_NS::test
