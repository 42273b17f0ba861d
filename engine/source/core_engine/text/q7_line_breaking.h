#pragma once

#include "core_engine/text/q7_layout_item_if.h"
#include "core_engine/text/q7_shaped_items.h"

#include <cstddef>
#include <vector>

namespace Q7_NS {

/// Three widths of a run of items (mm): every blank stretched, every blank shrunk, natural.
struct LineMeasure {
    double stretched = 0.0;
    double shrunk = 0.0;
    double natural = 0.0;
};

/// Where a line search stands: the line start, the end of the first word (just after the
/// first break opportunity at or after the start, or the list end) and the candidate line,
/// which always ends just after a break opportunity or at the list end. A candidate equal to
/// the end range (both ends at the list end) means there is none. Cheap to copy. Position is
/// LayoutItemPosition (layout items) or ShapedItemPosition (shaped items).
template <LineItemPosition Position>
struct BasicBreakSearchState {
    Position lineStart;
    Position listEnd;
    Position firstWordEnd;
    LineMeasure firstWordMeasure;
    Position candidateStart;
    Position candidateEnd;
    LineMeasure candidateMeasure;

    /// A search of the items from lineStart to listEnd, with the first word as candidate.
    BasicBreakSearchState(Position lineStart, Position listEnd);

    /// The items from lineStart to insideEnd as measured inside a line from insideFrom: the
    /// part of the last measure that the next candidate of the same search can extend instead
    /// of measuring the line again from its start.
    struct InsideMeasure {
        Position end;
        double from = 0.0;
        double position = 0.0;
        LineMeasure measure;
    };
    InsideMeasure inside;
    /// The inside measure before the last extension: a step back usually returns to it.
    InsideMeasure previousInside;
    /// Just after the last item the search has looked at: what lies beyond cannot have
    /// changed its outcome.
    Position furthest;

    bool candidateIsEndRange() const { return candidateStart == listEnd && candidateEnd == listEnd; }
    bool candidateIsFirstWord() const { return candidateStart == lineStart && candidateEnd == firstWordEnd; }
    void takeFirstWord();
    /// Measures the candidate again, as measureItems does.
    void measureCandidate();
};

using BreakSearchState = BasicBreakSearchState<LayoutItemPosition>;
using ShapedBreakSearchState = BasicBreakSearchState<ShapedItemPosition>;

/// The widths of the items from start to end as a line ending there: trailing collapsible
/// items are left out, a final item that is not collapsible is measured as the line's end (a
/// hyphenation point counts its hyphen) and the items before it from the position after it.
template <LineItemPosition Position>
LineMeasure measureItems(Position start, Position end);

/// As measureItems, for layout items whatever kind of iterator the caller holds.
inline LineMeasure measureItems(LayoutItemPosition start, LayoutItemPosition end)
{
    return measureItems<LayoutItemPosition>(start, end);
}

/// The end (exclusive) of the line a ragged paragraph sets in `width` mm from the state's line
/// start, over every break opportunity. Equal to the state's candidate end when the line ends
/// at a break opportunity; otherwise the first word was split, and the line start itself
/// means that not even one item fits.
template <LineItemPosition Position>
Position findRaggedBreak(double width, BasicBreakSearchState<Position>& state);
/// As findRaggedBreak for justified paragraphs: a line may be compressed down to its shrunk
/// width, and a hyphenation point is used only when the previous ordinary break would leave a
/// line that cannot be stretched to the width.
template <LineItemPosition Position>
Position findJustifiedBreak(double width, BasicBreakSearchState<Position>& state);

/// Moves the candidate end forward to just after the next break opportunity (or to the list
/// end; from the list end the candidate becomes the end range) and measures it again.
template <LineItemPosition Position>
void advanceCandidate(BasicBreakSearchState<Position>& state);
template <LineItemPosition Position>
void stepBackToPreviousBreak(BasicBreakSearchState<Position>& state);
template <LineItemPosition Position>
Position resolveOverfullLine(double width, BasicBreakSearchState<Position>& state);
/// The latest candidate between lower (exclusive) and overfull that ends at a hyphenation
/// point and fits the width (naturally or shrunk); false when there is none.
template <LineItemPosition Position>
bool findHyphenationBreak(double width, const BasicBreakSearchState<Position>& lower,
                          const BasicBreakSearchState<Position>& overfull, BasicBreakSearchState<Position>& result);
/// The first item from the line start with which the items' advances and kerning exceed the
/// width; the first word's end when they never do.
template <LineItemPosition Position>
Position splitWord(double width, const BasicBreakSearchState<Position>& state);

/// The fewest items of a split word that are placed in a segment while a wider segment may
/// still follow; shorter pieces wait for it.
inline constexpr std::size_t kMinimumSplitItems = 20;

/// Whether a line search's split end is placed in this segment. A piece of at least
/// kMinimumSplitItems items is; a shorter one waits for a wider segment. When no later
/// segment is wider, waiting would push the rest of the flow out of its containers, so the
/// piece is placed and at least one item with it (a single item wider than every segment
/// is placed overhanging). Returns the end to place, or the line start to try the next segment.
template <LineItemPosition Position>
Position placeSplitWord(const BasicBreakSearchState<Position>& state, Position splitEnd, bool widerSegmentFollows);

/// Which search sets a paragraph's lines.
enum class LineSearch { Ragged, Justified };

/// Breaks a whole paragraph into lines of one width, as a single tall column takes them (no
/// later segment is wider): lineEnds receives the end of every line, the last being the
/// list's end. For tools and measurements; the reflow driver searches segment by segment.
void breakIntoLines(const LayoutItemList& items, double width, LineSearch search,
                    std::vector<LayoutItemPosition>& lineEnds);

} // namespace Q7_NS
