/*
 * Decides where the lines of a paragraph end. A search state holds a candidate line that starts as
 * the first word; the ragged and justified searches push its end forward break by break, measuring
 * each time, until it is too wide, the items run out or a forced break fits. They then keep that
 * candidate, step back to an earlier break or split the first word. Callers read the outcome from
 * both the returned position and the state: breakIntoLines compares the two, and an end that
 * differs from candidateEnd goes through placeSplitWord before the next line starts there.
 */
#include "core_engine/text/q7_line_breaking.h"

#include "core_engine/text/q7_line_items.h"

#include <iterator>

namespace Q7_NS {
namespace {

template <LineItemPosition Position>
bool endsAtForcedBreak(const BasicBreakSearchState<Position>& state)
{
    // An empty candidate has no final item, and std::prev would step in front of its start.
    if (state.candidateEnd == state.candidateStart)
        return false;
    return LineItems<Position>::breakSpec(std::prev(state.candidateEnd)).kind == kBreakRequired;
}

template <LineItemPosition Position>
bool endsAtHyphenationPoint(const BasicBreakSearchState<Position>& state)
{
    if (state.candidateEnd == state.candidateStart)
        return false;
    return LineItems<Position>::breakSpec(std::prev(state.candidateEnd)).hyphen != 0;
}

/// Just after the first break opportunity at or after from, or end.
template <LineItemPosition Position>
Position afterNextBreak(Position from, Position end)
{
    for (Position at = from; at != end; ++at) {
        // An item that reports itself a plain glyph is not asked for a break, so it cannot end a
        // word here.
        if (LineItems<Position>::isPlainGlyph(at))
            continue;
        if (LineItems<Position>::isBreakOpportunity(at))
            return std::next(at);
    }
    // Without a further break the last word runs to the list end.
    return end;
}

// Inlined into the measuring loops: a call per item cost more than its few sums.
template <LineItemPosition Position>
[[gnu::always_inline]] inline void addItem(LineMeasure& measure, Position at, LineEnd lineEnd, double& position)
{
    StretchShrink factors;
    // The factors are handed to this call and read only afterwards, so it has to come before the
    // sums. A width of 2 with stretch 0.5 and shrink 0.25 adds 3 to stretched, 1.5 to shrunk and 2
    // to natural.
    const double width = LineItems<Position>::width(at, lineEnd, position, factors);
    measure.stretched += width * (1.0 + factors.stretch);
    measure.shrunk += width * (1.0 - factors.shrink);
    measure.natural += width;
    position += width;
}

} // namespace

// candidateEnd and furthest are copied from the member firstWordEnd, so the struct must keep
// declaring it before them. Both inside measures start empty at position 0, ready to be extended
// by the first candidate.
template <LineItemPosition Position>
BasicBreakSearchState<Position>::BasicBreakSearchState(Position lineStart, Position listEnd)
    : lineStart(lineStart)
    , listEnd(listEnd)
    , firstWordEnd(afterNextBreak(lineStart, listEnd))
    , candidateStart(lineStart)
    , candidateEnd(firstWordEnd)
    , inside{lineStart, 0.0, 0.0, LineMeasure()}
    , previousInside{lineStart, 0.0, 0.0, LineMeasure()}
    , furthest(firstWordEnd)
{
    measureCandidate();
    firstWordMeasure = candidateMeasure;
}

template <LineItemPosition Position>
void BasicBreakSearchState<Position>::measureCandidate()
{
    const Position start = candidateStart;
    const Position end = candidateEnd;
    // Stepping back does not lower this mark, because the items beyond the shorter candidate have
    // already influenced the search.
    if (end > furthest)
        furthest = end;
    LineMeasure measure;
    if (start == end) {
        candidateMeasure = measure;
        return;
    }
    // For "a b blank" kept ends after b, and a and b are both measured as inside items from
    // position 0. For "a b hyphenation point" kept equals end, so the point is measured first, as
    // the line's end, and a starts from the position after it.
    Position kept = end;
    while (kept != start && LineItems<Position>::isCollapsible(std::prev(kept)))
        --kept;
    double position = 0.0;
    Position insideEnd = kept;
    if (kept == end) {
        insideEnd = std::prev(end);
        addItem(measure, insideEnd, kAtLineEnd, position);
    }
    // The items inside the line are measured from the final item's width on. When that and
    // the start are those of an earlier measure, only the items after it are new: the sums
    // run in the same order either way, so the result equals a measure from the start.
    const auto reusable = [&](const InsideMeasure& earlier) {
        // Sums can be extended but not cut back, so an earlier measure must not reach past
        // insideEnd. The starting position must match exactly, since it is passed into the width
        // of every item that follows.
        return start == lineStart && earlier.from == position && earlier.end <= insideEnd && earlier.end >= start;
    };
    if (reusable(inside)) {
        // Saved before the extension: after candidates ending at items 10 and 15, inside stands at
        // 15 and previousInside at 10, so stepping back to 10 measures no inside item again. A
        // second step back finds neither usable and measures from the start.
        previousInside = inside;
    } else if (reusable(previousInside)) {
        inside = previousInside;
    } else {
        inside = InsideMeasure{start, position, position, LineMeasure()};
        previousInside = inside;
    }
    for (; inside.end != insideEnd; ++inside.end)
        addItem(inside.measure, inside.end, kInsideLine, inside.position);
    // The final item's widths first, then the line's: measureItems adds them in this order too.
    measure.stretched += inside.measure.stretched;
    measure.shrunk += inside.measure.shrunk;
    measure.natural += inside.measure.natural;
    candidateMeasure = measure;
}

template <LineItemPosition Position>
void BasicBreakSearchState<Position>::takeFirstWord()
{
    // Restores the measure kept by the constructor; the inside measures and furthest stay as they
    // are.
    candidateStart = lineStart;
    candidateEnd = firstWordEnd;
    candidateMeasure = firstWordMeasure;
}

template <LineItemPosition Position>
LineMeasure measureItems(Position start, Position end)
{
    // An empty search range makes the constructor measure nothing; the real range is then set by
    // hand.
    BasicBreakSearchState<Position> state(start, start);
    state.candidateStart = start;
    state.candidateEnd = end;
    state.measureCandidate();
    return state.candidateMeasure;
}

template <LineItemPosition Position>
void advanceCandidate(BasicBreakSearchState<Position>& state)
{
    if (state.candidateEnd == state.listEnd) {
        state.candidateStart = state.listEnd;
        state.candidateMeasure = LineMeasure();
        return;
    }
    // candidateEnd is not the list end here, so the new end lies at least one item further on and
    // the searches make progress.
    state.candidateEnd = afterNextBreak(state.candidateEnd, state.listEnd);
    state.measureCandidate();
}

template <LineItemPosition Position>
void stepBackToPreviousBreak(BasicBreakSearchState<Position>& state)
{
    // Undoes the last advance: from the end range the candidate becomes everything up to the list
    // end again.
    if (state.candidateIsEndRange()) {
        state.candidateStart = state.lineStart;
        state.candidateEnd = state.listEnd;
        state.measureCandidate();
        return;
    }
    // The first word is the floor. The state then stays unchanged, so a loop that steps back must
    // test for the first word itself or it would not end.
    if (state.candidateEnd == state.firstWordEnd || state.candidateEnd == state.lineStart)
        return;
    // The candidate's final item is its own break; look for the one before it.
    Position at = std::prev(state.candidateEnd);
    // With breaks at items 3, 7 and 9 and the candidate ending after 9, the walk passes 8, stops
    // at 7 and sets the end to 8. It goes no lower than item 3, the last of the first word.
    const Position least = std::prev(state.firstWordEnd);
    while (at != least) {
        --at;
        if (LineItems<Position>::isBreakOpportunity(at))
            break;
    }
    state.candidateEnd = std::next(at);
    state.measureCandidate();
}

template <LineItemPosition Position>
Position splitWord(double width, const BasicBreakSearchState<Position>& state)
{
    double sum = 0.0;
    for (Position at = state.lineStart; at != state.firstWordEnd; ++at) {
        // The room an item takes inside the line, tracking included, as the line measures it.
        sum += LineItems<Position>::measure(at, kInsideLine, sum).x;
        // The end is exclusive, so the item that overflows starts the next line: three items of 4
        // in a width of 10 sum to 4, 8, 12, and two are kept. An exact fit passes.
        if (sum > width)
            return at;
    }
    return state.firstWordEnd;
}

template <LineItemPosition Position>
Position findRaggedBreak(double width, BasicBreakSearchState<Position>& state)
{
    state.takeFirstWord();
    if (state.lineStart == state.listEnd)
        return state.candidateEnd;
    for (;;) {
        // A forced break ends the line even when more would fit, but only if the line fits;
        // otherwise the overflow test below handles it.
        if (endsAtForcedBreak(state) && state.candidateMeasure.natural <= width)
            return state.candidateEnd;
        if (state.candidateMeasure.natural > width) {
            if (state.candidateIsFirstWord())
                return splitWord(width, state);
            // For a width of 50 and candidates of 30, 46 and 55, this returns to 46. The state
            // moves too, so its candidateEnd matches the returned end.
            stepBackToPreviousBreak(state);
            return state.candidateEnd;
        }
        if (state.candidateEnd == state.listEnd)
            return state.candidateEnd;
        advanceCandidate(state);
    }
}

template <LineItemPosition Position>
Position findJustifiedBreak(double width, BasicBreakSearchState<Position>& state)
{
    state.takeFirstWord();
    if (state.lineStart == state.listEnd)
        return state.candidateEnd;
    for (;;) {
        if (endsAtForcedBreak(state) && width >= state.candidateMeasure.natural)
            return state.candidateEnd;
        // A hyphenation point does not stop the search, however wide the candidate; the next
        // ordinary break does, and resolveOverfullLine then looks back at the points passed over.
        if (!endsAtHyphenationPoint(state) && state.candidateMeasure.natural >= width)
            return resolveOverfullLine(width, state);
        if (state.candidateEnd == state.listEnd)
            return state.candidateEnd;
        advanceCandidate(state);
    }
}

template <LineItemPosition Position>
Position resolveOverfullLine(double width, BasicBreakSearchState<Position>& state)
{
    // Natural 104 and shrunk 98 in a width of 100 is kept: shrinking the blanks makes it fit.
    if (state.candidateMeasure.shrunk <= width)
        return state.candidateEnd;

    // Stepping back works on a copy, because state must remain the upper bound for the hyphenation
    // search.
    BasicBreakSearchState<Position> previous = state;
    bool foundPrevious = false;
    while (!previous.candidateIsFirstWord()) {
        stepBackToPreviousBreak(previous);
        if (!endsAtHyphenationPoint(previous)) {
            foundPrevious = true;
            break;
        }
    }
    BasicBreakSearchState<Position> hyphenated = state;
    if (foundPrevious) {
        // In a width of 100, a previous line that stretches to 103 is taken without a hyphen. One
        // that reaches only 95 gives way to a fitting hyphenation point between the two breaks,
        // and is still used if there is none.
        if (previous.candidateMeasure.stretched >= width) {
            state = previous;
            return state.candidateEnd;
        }
        state = findHyphenationBreak(width, previous, state, hyphenated) ? hyphenated : previous;
        return state.candidateEnd;
    }
    // No ordinary break precedes the overfull one, so only hyphenation points after the first word
    // can help before that word is split.
    BasicBreakSearchState<Position> firstWord = state;
    firstWord.takeFirstWord();
    if (findHyphenationBreak(width, firstWord, state, hyphenated)) {
        state = hyphenated;
        return state.candidateEnd;
    }
    return splitWord(width, state);
}

template <LineItemPosition Position>
bool findHyphenationBreak(double width, const BasicBreakSearchState<Position>& lower,
                          const BasicBreakSearchState<Position>& overfull, BasicBreakSearchState<Position>& result)
{
    BasicBreakSearchState<Position> candidate = overfull;
    const auto stepToHyphenationPoint = [&]() {
        for (;;) {
            // Reaching lower ends the search, and the first-word test covers the case where
            // stepping back no longer moves the candidate.
            if (candidate.candidateEnd == lower.candidateEnd || candidate.candidateIsFirstWord())
                return false;
            stepBackToPreviousBreak(candidate);
            if (candidate.candidateEnd == lower.candidateEnd)
                return false;
            if (endsAtHyphenationPoint(candidate))
                return true;
        }
    };
    if (!stepToHyphenationPoint())
        return false;
    // The walk runs backwards, so the first point that fits is the latest one. Fitting either
    // naturally or shrunk is enough; result is written only on success.
    while (candidate.candidateMeasure.natural > width && candidate.candidateMeasure.shrunk > width) {
        if (!stepToHyphenationPoint())
            return false;
    }
    result = candidate;
    return true;
}

template <LineItemPosition Position>
Position placeSplitWord(const BasicBreakSearchState<Position>& state, Position splitEnd, bool widerSegmentFollows)
{
    const auto pieceItems = static_cast<std::size_t>(std::distance(state.lineStart, splitEnd));
    if (pieceItems >= kMinimumSplitItems)
        return splitEnd;
    // A piece of 12 items waits when a wider segment follows, and the returned line start leaves
    // this segment without it. Otherwise all 12 are placed.
    if (widerSegmentFollows)
        return state.lineStart;
    // Not even one item fits. Placing it anyway moves the flow on; breakIntoLines would otherwise
    // repeat the same start forever.
    if (splitEnd == state.lineStart && state.lineStart != state.listEnd)
        return std::next(state.lineStart);
    return splitEnd;
}

void breakIntoLines(const LayoutItemList& items, double width, LineSearch search,
                    std::vector<LayoutItemPosition>& lineEnds)
{
    lineEnds.clear();
    for (LayoutItemPosition start = items.begin(); start != items.end();) {
        BreakSearchState state(start, items.end());
        LayoutItemPosition end =
            search == LineSearch::Ragged ? findRaggedBreak(width, state) : findJustifiedBreak(width, state);
        // A different end means the search did not settle on its candidate, so the piece rules
        // decide; they return an end beyond start here.
        if (end != state.candidateEnd)
            end = placeSplitWord(state, end, /*widerSegmentFollows=*/false);
        lineEnds.push_back(end);
        start = end;
    }
}

// The searches over both kinds of item list.
#define PW_LINE_SEARCH_INSTANCES(Position)                                                                          \
    template struct BasicBreakSearchState<Position>;                                                                \
    template LineMeasure measureItems<Position>(Position, Position);                                                \
    template Position findRaggedBreak<Position>(double, BasicBreakSearchState<Position>&);                          \
    template Position findJustifiedBreak<Position>(double, BasicBreakSearchState<Position>&);                       \
    template void advanceCandidate<Position>(BasicBreakSearchState<Position>&);                                     \
    template void stepBackToPreviousBreak<Position>(BasicBreakSearchState<Position>&);                              \
    template Position resolveOverfullLine<Position>(double, BasicBreakSearchState<Position>&);                      \
    template bool findHyphenationBreak<Position>(double, const BasicBreakSearchState<Position>&,                    \
                                                 const BasicBreakSearchState<Position>&,                            \
                                                 BasicBreakSearchState<Position>&);                                 \
    template Position splitWord<Position>(double, const BasicBreakSearchState<Position>&);                          \
    template Position placeSplitWord<Position>(const BasicBreakSearchState<Position>&, Position, bool);

// The template bodies live in this source file, so other units link against these instances. A
// template newly declared in the header for use elsewhere needs its own entry in the macro.
PW_LINE_SEARCH_INSTANCES(LayoutItemPosition)
PW_LINE_SEARCH_INSTANCES(ShapedItemPosition)

#undef PW_LINE_SEARCH_INSTANCES

} // namespace Q7_NS
