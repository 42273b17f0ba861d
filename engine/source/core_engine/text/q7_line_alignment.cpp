/*
 * Works out a paragraph's line metrics from its styles, sets the items of a finished line along
 * its width, and collects underline and strikethrough runs from the placed items. Alignment enters
 * through alignLine, which marks trailing blanks and then either places items at natural widths or
 * hands over to justifyLine, which picks compressing, stretching or plain placement. The marks and
 * the placed offsets live on the items themselves and are read again later. So decoration runs
 * must be built after alignLine has run on the same line.
 */
#include "core_engine/text/q7_line_alignment.h"

#include "core_engine/render/q7_render_styles.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/text/q7_layout_items.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_line_items.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Q7_NS {

namespace {

// Stretch or shrink room at or below this counts as none, which keeps a tiny divisor from
// producing huge ratios.
constexpr double kTolerance = 1e-6;

/// Places the items from `from` to `end` at natural widths from `offset`.
template <LineItemPosition Position>
void placeNatural(Position from, Position end, double offset)
{
    // An empty range must leave here, because std::prev(end) below would step in front of the
    // first item.
    if (from == end)
        return;
    // Only the last item is placed as the line's end: the loop does not ask each item.
    const Position last = std::prev(end);
    for (auto it = from; it != last; ++it)
        offset += LineItems<Position>::placeNaturally(it, kInsideLine, offset);
    LineItems<Position>::placeNaturally(last, kAtLineEnd, offset);
}

// Leaves lineGap and the two style pointers alone. All five values are doubles in a row, so a
// swapped pair still compiles; keep the order at each call.
void setWidths(LineMetrics& metrics, double lineHeight, double ascent, double descent, double topAscent,
               double bottomDescent)
{
    metrics.lineHeight = lineHeight;
    metrics.ascent = ascent;
    metrics.descent = descent;
    metrics.topAscent = topAscent;
    metrics.bottomDescent = bottomDescent;
}

} // namespace

// Fills in the styles only: the numeric fields keep the values a fresh LineMetrics has.
// Registering the paragraph style's item style yields an index, through which the manager's own
// handle is fetched.
LineMetrics defaultLineMetrics()
{
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    LineMetrics metrics;
    metrics.paraStyle = styles.getCSParaStyleHandle(styles.defaultCSParaStyleIndex());
    metrics.itemStyle = styles.getCSItemStyleHandle(styles.registerCSItemStyle(metrics.paraStyle->itemStyle));
    return metrics;
}

// The result points into the given style instead of copying it, so the style must outlive the
// metrics. Descents go through fabs and are therefore positive depths whatever sign the font uses,
// which lets later code add them and compare them with max.
LineMetrics lineMetricsForStyle(const CSParaStyle& style)
{
    LineMetrics metrics;
    metrics.paraStyle = &style;
    metrics.itemStyle = &style.itemStyle;
    const MarkupFont& font = style.itemStyle.font;
    setWidths(metrics, style.lineHeight, font.stretchedMetrics.ascent, std::fabs(font.stretchedMetrics.descent),
              font.effectiveAscent, std::fabs(font.effectiveDescent));
    metrics.lineGap = style.lineGap;
    return metrics;
}

// An empty paragraph, one whose last item is no separator, and a separator with a negative style
// index all fall back to style 0.
LineMetrics lineMetricsForParagraph(const ParagraphRange& paragraph)
{
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    // A paragraph's only mark is its last item: looked at there, not found by walking a
    // paragraph that may be as long as a book.
    uint32_t index = 0;
    if (paragraph.start != paragraph.end) {
        const ContentStreamItem_IF& last = **std::prev(paragraph.end);
        if (last.isParagraphSeparator())
            index = static_cast<uint32_t>(std::max<int32_t>(0, last.styleIndex()));
    }
    const CSParaStyle* style = styles.getCSParaStyleHandle(index);
    LineMetrics metrics = lineMetricsForStyle(*style);
    // Replaces the pointer into the paragraph style, set by lineMetricsForStyle, with the handle
    // of the registered item style.
    metrics.itemStyle = styles.getCSItemStyleHandle(styles.registerCSItemStyle(style->itemStyle));
    if (style->layout.line_spacing_type == ParagraphLayoutAttributes::Auto)
        mergeAutoLineMetrics(metrics, paragraph);
    return metrics;
}

// Takes the largest value of each measure over the styled items before the separator. If every
// item has its own style, these maxima replace the paragraph's values, even with smaller ones; one
// item with index 0 is enough to keep the paragraph's values as a floor. With a paragraph line
// height of 20 and runs of 12 and 16, the result is 16 when all items are styled and 20 otherwise.
// The line gap is not merged.
void mergeAutoLineMetrics(LineMetrics& metrics, const ParagraphRange& paragraph)
{
    if (!paragraph.hasStyledItems)
        return;
    ContentStyleManagerImpl& styles = ContentStyleManagerImpl::instance();
    LineMetrics most;
    bool any = false;
    bool all = true;
    // Runs of one style are the rule: each run is looked up once, however long the paragraph.
    int32_t previous = -1;
    for (auto it = paragraph.start; it != paragraph.end && !(*it)->isParagraphSeparator(); ++it) {
        const int32_t index = (*it)->styleIndex();
        if (index == previous)
            continue;
        previous = index;
        // Index 0 means the item has no style of its own and uses the paragraph's, so it adds
        // nothing to the maxima but rules out replacing the paragraph's values.
        if (index == 0) {
            all = false;
            continue;
        }
        const MarkupFont& font = styles.getCSItemStyleHandle(static_cast<uint32_t>(index))->font;
        most.lineHeight = std::max(most.lineHeight, font.getAutoLineHeight());
        most.ascent = std::max(most.ascent, font.stretchedMetrics.ascent);
        most.descent = std::max(most.descent, std::fabs(font.stretchedMetrics.descent));
        most.topAscent = std::max(most.topAscent, font.effectiveAscent);
        most.bottomDescent = std::max(most.bottomDescent, std::fabs(font.effectiveDescent));
        any = true;
    }
    // Without a single styled item the maxima hold nothing from the text, so the metrics stay as
    // they came.
    if (!any)
        return;
    if (all) {
        setWidths(metrics, most.lineHeight, most.ascent, most.descent, most.topAscent, most.bottomDescent);
        return;
    }
    setWidths(metrics, std::max(metrics.lineHeight, most.lineHeight), std::max(metrics.ascent, most.ascent),
              std::max(metrics.descent, most.descent), std::max(metrics.topAscent, most.topAscent),
              std::max(metrics.bottomDescent, most.bottomDescent));
}

// Distance from the last baseline of one paragraph to the first of the next. The two paddings
// collapse into the larger instead of adding up: before 12, after 8, descent 4, gap 2 and ascent
// 15 give 12 + 4 + 2 + 15 = 33. A missing paragraph style counts as no padding.
double paragraphLeading(const LineMetrics& next, const LineMetrics& previous)
{
    const double before = next.paraStyle ? next.paraStyle->layout.padding_before : 0.0;
    const double after = previous.paraStyle ? previous.paraStyle->layout.padding_after : 0.0;
    return std::max(before, after) + previous.descent + previous.lineGap + next.ascent;
}

template <LineItemPosition Position>
void alignLine(int32_t justification, Position start, Position end, double segmentLength, double leftInset,
               double rightInset, const LineMeasure& measure, bool lastLine, bool split)
{
    using Items = LineItems<Position>;
    // Walks back from the end over collapsible items and marks each as trailing, stopping at the
    // first that is not. This has to precede placement, since the compressing and stretching loops
    // ask for the mark. A split line gets no marks here, and trailingStart stays at end.
    Position trailingStart = end;
    if (!split) {
        while (trailingStart != start && Items::isCollapsible(std::prev(trailingStart))) {
            --trailingStart;
            Items::setTrailing(trailingStart);
        }
    }
    if (justification >= ParagraphLayoutAttributes::FullJustify && justification <= 6) {
        justifyLine(justification, start, end, trailingStart, segmentLength, leftInset, rightInset, measure,
                    lastLine);
        return;
    }
    // Ragged lines keep natural widths and only the starting offset differs. With a segment of
    // 200, insets of 10 and 20 and a natural width of 120, centring starts at 10 + 50 * 0.5 = 35
    // and right alignment at 200 - 20 - 120 = 60. Other values start at the left inset.
    double offset = leftInset;
    if (justification == ParagraphLayoutAttributes::CentreRagged)
        offset = leftInset + (segmentLength - leftInset - rightInset - measure.natural) * 0.5;
    else if (justification == ParagraphLayoutAttributes::RightRagged)
        offset = segmentLength - rightInset - measure.natural;
    placeNatural(start, end, offset);
}

template <LineItemPosition Position>
void justifyLine(int32_t justification, Position start, Position end, Position trailingStart, double segmentLength,
                 double leftInset, double rightInset, const LineMeasure& measure, bool lastLine)
{
    const double available = segmentLength - leftInset - rightInset;
    // Checked before the last-line rule, so a last line that is too wide is compressed like the
    // others.
    if (available < measure.natural) {
        compressLine(start, end, available, leftInset, measure);
        return;
    }
    if (available == measure.natural) {
        placeNatural(start, end, leftInset);
        return;
    }
    // FullJustify stretches the last line too; the other justified modes leave it at natural width
    // and only choose where it starts: centred for 6, right for 5, otherwise left.
    if (justification == ParagraphLayoutAttributes::FullJustify || !lastLine) {
        stretchLine(start, end, trailingStart, available, leftInset, measure);
        return;
    }
    double offset = leftInset;
    if (justification == 6)
        offset = leftInset + (available - measure.natural) * 0.5;
    else if (justification == 5)
        offset = segmentLength - rightInset - measure.natural;
    placeNatural(start, end, offset);
}

template <LineItemPosition Position>
void compressLine(Position start, Position end, double available, double leftInset, const LineMeasure& measure)
{
    using Items = LineItems<Position>;
    const double shrinkRoom = measure.natural - measure.shrunk;
    const double ratio = (measure.natural - available) / shrinkRoom;
    // The ratio is computed before the room is checked, so a zero room can give infinity or NaN.
    // Written as a negated comparison, the test catches a NaN room as well. Such a line is set at
    // natural widths and overruns the available width.
    if (!(shrinkRoom > kTolerance) || !std::isfinite(ratio)) {
        placeNatural(start, end, leftInset);
        return;
    }
    double offset = leftInset;
    for (auto it = start; it != end; ++it) {
        auto placed = Items::measure(it, std::next(it) == end ? kAtLineEnd : kInsideLine, offset);
        // Trailing items keep their measured advance; the others are scaled, and the offset moves
        // on by the scaled value so later items follow.
        if (!Items::isTrailing(it))
            placed.x *= 1.0 - Items::stretchShrink(it).shrink * ratio;
        Items::place(it, offset, placed);
        offset += placed.x;
    }
}

// Fills the slack in one of two ways: by widening items that can stretch or, when the line has no
// stretch room, by adding equal gaps between glyphs. With natural 90, stretched 110 and available
// 100 the ratio is 0.5, so an item with stretch 0.6 grows by a factor of 1.3.
template <LineItemPosition Position>
void stretchLine(Position start, Position end, Position trailingStart, double available, double leftInset,
                 const LineMeasure& measure)
{
    using Items = LineItems<Position>;
    const double slack = available - measure.natural;
    const double stretchRoom = measure.stretched - measure.natural;
    if (std::fabs(stretchRoom) > kTolerance) {
        const double ratio = slack / stretchRoom;
        double offset = leftInset;
        for (auto it = start; it != end; ++it) {
            auto placed = Items::measure(it, std::next(it) == end ? kAtLineEnd : kInsideLine, offset);
            if (!Items::isTrailing(it))
                placed.x *= 1.0 + Items::stretchShrink(it).stretch * ratio;
            Items::place(it, offset, placed);
            offset += placed.x;
        }
        return;
    }
    // No blanks: the slack is spread as letter spacing over the gaps after the glyphs.
    Position lastVisible = trailingStart == start ? end : std::prev(trailingStart);
    int count = 0;
    // Counting backwards and leaving out start gives one gap fewer than there are glyphs: four
    // glyphs without break opportunities make 3 gaps, so a slack of 6 adds 2 to each. A lone
    // visible item gives 0, and the check below then avoids dividing by it.
    if (lastVisible != end) {
        for (auto it = lastVisible; it != start; --it)
            if (it == lastVisible || !Items::isBreakOpportunity(it))
                ++count;
    }
    if (count < 1) {
        placeNatural(start, end, leftInset);
        return;
    }
    const double gap = slack / count;
    double offset = leftInset;
    for (auto it = start; it != end; ++it) {
        const LineEnd lineEnd = std::next(it) == end ? kAtLineEnd : kInsideLine;
        auto placed = Items::measure(it, lineEnd, offset);
        // No gap follows the last visible item, or it would be pushed off the right edge. The item
        // is measured again from the shifted offset but still placed at the unshifted one; the gap
        // goes into its advance and so moves the next item.
        if (it != lastVisible && !Items::isTrailing(it) && !Items::isBreakOpportunity(it)) {
            placed = Items::measure(it, lineEnd, offset + gap);
            placed.x += gap;
        }
        Items::place(it, offset, placed);
        offset += placed.x;
    }
}

// The alignment of both kinds of item list.
#define PW_LINE_ALIGNMENT_INSTANCES(Position)                                                                       \
    template void alignLine<Position>(int32_t, Position, Position, double, double, double, const LineMeasure&, bool, \
                                      bool);                                                                        \
    template void justifyLine<Position>(int32_t, Position, Position, Position, double, double, double,              \
                                        const LineMeasure&, bool);                                                  \
    template void compressLine<Position>(Position, Position, double, double, const LineMeasure&);                   \
    template void stretchLine<Position>(Position, Position, Position, double, double, const LineMeasure&);

// The template bodies are in this source file, so other files can link only against the instances
// made here. A new position type needs its own line.
PW_LINE_ALIGNMENT_INSTANCES(LayoutItemPosition)
PW_LINE_ALIGNMENT_INSTANCES(ShapedItemPosition)

#undef PW_LINE_ALIGNMENT_INSTANCES

namespace {

enum class Decoration { Underline, Strikethrough };

// Trailing items count as undecorated, so a line does not run on under the blanks at the end. An
// item without a style has no decoration either.
bool decorated(const LayoutItem_IF& item, Decoration kind)
{
    const CSItemStyle* style = item.itemStyle();
    if (!style)
        return false;
    // The style's flag first: most text has neither decoration, and asking is cheaper.
    const bool flagged = kind == Decoration::Underline ? style->underline : style->strikethrough;
    return flagged && !item.isTrailing();
}

// Start, glyph centre and end along the line, read from the placement: offset 10, centre 4 and
// advance 9 give 10, 14 and 19.
DecorationEntry entryOf(const LayoutItem_IF& item)
{
    return DecorationEntry{item.offset(), item.offset() + item.glyphBounds().centre.x,
                           item.offset() + item.placedAdvance().x};
}

// Groups neighbouring decorated items into runs of one colour and alpha. Thickness and height come
// from the first item's font, and a font change alone does not end a run, so the stroke stays
// level across it.
void buildRuns(LayoutItemPosition start, LayoutItemPosition end, LEBaselineSegment_IF& segment, Decoration kind)
{
    auto it = start;
    while (it != end) {
        if (!decorated(**it, kind)) {
            ++it;
            continue;
        }
        const CSItemStyle& style = *(*it)->itemStyle();
        const MarkupFont& font = style.font;
        StrokeAttributes attributes;
        attributes.hairline = false;
        attributes.width = font.effectiveMetrics.underlineThickness;
        attributes.alpha = style.overall_alpha;
        attributes.miterLimit = 10.0;
        DecorationRun run;
        run.style = RenderStylePools::instance()->pooled(StrokeRenderStyle(attributes, style.colour, /*antialias=*/true, 0));
        // Strikethrough sits at half the x-height, and both kinds follow the font's baseline
        // shift: an x-height of 8 with a shift of 3 gives 7.
        run.verticalOffset = kind == Decoration::Underline
                                 ? font.effectiveMetrics.underlinePosition + font.baselineShift
                                 : font.effectiveMetrics.xHeight * 0.5 + font.baselineShift;
        run.entries.push_back(entryOf(**it));
        for (++it; it != end && decorated(**it, kind); ++it) {
            const CSItemStyle& next = *(*it)->itemStyle();
            // Leaves the iterator on the item that differs, so the outer loop opens the next run
            // with it and no item is skipped.
            if (!(next.colour == style.colour) || next.overall_alpha != style.overall_alpha)
                break;
            run.entries.push_back(entryOf(**it));
        }
        segment.addDecorationLine(run);
    }
}

} // namespace

void buildUnderlineRuns(LayoutItemPosition start, LayoutItemPosition end, LEBaselineSegment_IF& segment)
{
    buildRuns(start, end, segment, Decoration::Underline);
}

// Walks the line separately from the underline pass, so an item with both decorations ends up in a
// run of each kind.
void buildStrikethroughRuns(LayoutItemPosition start, LayoutItemPosition end, LEBaselineSegment_IF& segment)
{
    buildRuns(start, end, segment, Decoration::Strikethrough);
}

} // namespace Q7_NS
