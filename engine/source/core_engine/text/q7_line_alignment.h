#pragma once

#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/text/q7_layout_item_if.h"
#include "core_engine/text/q7_line_breaking.h"

namespace Q7_NS {

class CSItemStyle;
class CSParaStyle;
class LEBaselineSegment_IF;

/// The vertical measures of a paragraph's lines (mm): line height and gap of its paragraph
/// style, the ascent and descent of its font (descent positive downwards), and the top ascent
/// and bottom descent that include sub- and superscript shifts.
struct LineMetrics {
    const CSParaStyle* paraStyle = nullptr;
    const CSItemStyle* itemStyle = nullptr;
    double lineHeight = 0.0;
    double lineGap = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    double topAscent = 0.0;
    double bottomDescent = 0.0;
};

/// The default paragraph and item styles with every length 0: the "previous metrics" of a
/// full relayout.
LineMetrics defaultLineMetrics();
/// Metrics of a paragraph style alone (no look at the text).
LineMetrics lineMetricsForStyle(const CSParaStyle& style);
/// The paragraph's metrics; auto line spacing takes the tallest character style of its text.
LineMetrics lineMetricsForParagraph(const ParagraphRange& paragraph);
/// Nothing for a paragraph without styled items (ParagraphRange::hasStyledItems): only
/// those can change the metrics, and a paragraph as long as a book is then not walked.
void mergeAutoLineMetrics(LineMetrics& metrics, const ParagraphRange& paragraph);
/// Distance from the last baseline of `previous` to the first of `next`: the larger of the
/// space before and after, plus the previous descent and gap, plus the next ascent.
double paragraphLeading(const LineMetrics& next, const LineMetrics& previous);

/// Gives the items of a line segment their offsets and placed advances for the paragraph's
/// justification type (ParagraphLayoutAttributes::Justification). Trailing blanks are marked
/// (unless the line ends in a split word) and hang beyond the aligned text. Position is
/// LayoutItemPosition or ShapedItemPosition.
template <LineItemPosition Position>
void alignLine(int32_t justification, Position start, Position end, double segmentLength, double leftInset,
               double rightInset, const LineMeasure& measure, bool lastLine, bool split);
/// The justified types (3 to 6); `trailingStart` is the first trailing blank or `end`.
template <LineItemPosition Position>
void justifyLine(int32_t justification, Position start, Position end, Position trailingStart, double segmentLength,
                 double leftInset, double rightInset, const LineMeasure& measure, bool lastLine);
/// Shrinks the shrinkable items of an overfull line. Without shrink room (or with a line
/// that needs none) the items keep their natural widths: never a division by zero.
template <LineItemPosition Position>
void compressLine(Position start, Position end, double available, double leftInset, const LineMeasure& measure);
template <LineItemPosition Position>
void stretchLine(Position start, Position end, Position trailingStart, double available, double leftInset,
                 const LineMeasure& measure);

// For layout items, whatever kind of iterator the caller holds.
inline void alignLine(int32_t justification, LayoutItemPosition start, LayoutItemPosition end, double segmentLength,
                      double leftInset, double rightInset, const LineMeasure& measure, bool lastLine, bool split)
{
    alignLine<LayoutItemPosition>(justification, start, end, segmentLength, leftInset, rightInset, measure, lastLine,
                                  split);
}
inline void justifyLine(int32_t justification, LayoutItemPosition start, LayoutItemPosition end,
                        LayoutItemPosition trailingStart, double segmentLength, double leftInset, double rightInset,
                        const LineMeasure& measure, bool lastLine)
{
    justifyLine<LayoutItemPosition>(justification, start, end, trailingStart, segmentLength, leftInset, rightInset,
                                    measure, lastLine);
}
inline void compressLine(LayoutItemPosition start, LayoutItemPosition end, double available, double leftInset,
                         const LineMeasure& measure)
{
    compressLine<LayoutItemPosition>(start, end, available, leftInset, measure);
}
inline void stretchLine(LayoutItemPosition start, LayoutItemPosition end, LayoutItemPosition trailingStart,
                        double available, double leftInset, const LineMeasure& measure)
{
    stretchLine<LayoutItemPosition>(start, end, trailingStart, available, leftInset, measure);
}

/// The underline and strikethrough runs of a placed line, handed to the segment.
void buildUnderlineRuns(LayoutItemPosition start, LayoutItemPosition end, LEBaselineSegment_IF& segment);
void buildStrikethroughRuns(LayoutItemPosition start, LayoutItemPosition end, LEBaselineSegment_IF& segment);

} // namespace Q7_NS
