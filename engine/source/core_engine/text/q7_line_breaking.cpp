#include "core_engine/text/q7_line_breaking.h"

#include "core_engine/text/q7_layout_items.h"

#include <iterator>

namespace Q7_NS {
namespace {

bool endsAtForcedBreak(const BreakSearchState& state)
{
    if (state.candidateEnd == state.candidateStart)
        return false;
    return (*std::prev(state.candidateEnd))->breakSpec().kind == kBreakRequired;
}

bool endsAtHyphenationPoint(const BreakSearchState& state)
{
    if (state.candidateEnd == state.candidateStart)
        return false;
    return (*std::prev(state.candidateEnd))->breakSpec().hyphen != 0;
}

/// Just after the first break opportunity at or after from, or end.
LayoutItemPosition afterNextBreak(LayoutItemPosition from, LayoutItemPosition end)
{
    for (LayoutItemPosition at = from; at != end; ++at) {
        const LayoutItem_IF& item = **at;
        // A glyph item is never a break: most items are passed over without a virtual call.
        if (isGlyphItem(item))
            continue;
        if (item.isBreakOpportunity())
            return std::next(at);
    }
    return end;
}

void measureCandidate(BreakSearchState& state)
{
    state.measureCandidate();
}

// Inlined into the measuring loops: a call per item cost more than its few sums.
[[gnu::always_inline]] inline void addItem(LineMeasure& measure, const LayoutItem_IF& item, LineEnd lineEnd,
                                           double& position)
{
    double width;
    StretchShrink factors;
    // Nearly every item is a glyph: its class is final, so its width and factors are read
    // without the two virtual calls.
    if (isGlyphItem(item)) {
        const auto& glyph = static_cast<const GlyphLayoutItem&>(item);
        width = glyph.measure(lineEnd, position).x;
        factors = glyph.stretchShrink();
    } else {
        width = item.measure(lineEnd, position).x;
        factors = item.stretchShrink();
    }
    measure.stretched += width * (1.0 + factors.stretch);
    measure.shrunk += width * (1.0 - factors.shrink);
    measure.natural += width;
    position += width;
}

} // namespace

BreakSearchState::BreakSearchState(LayoutItemPosition lineStart, LayoutItemPosition listEnd)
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

void BreakSearchState::measureCandidate()
{
    const LayoutItemPosition start = candidateStart;
    const LayoutItemPosition end = candidateEnd;
    if (end > furthest)
        furthest = end;
    LineMeasure measure;
    if (start == end) {
        candidateMeasure = measure;
        return;
    }
    LayoutItemPosition kept = end;
    while (kept != start && (*std::prev(kept))->isCollapsible())
        --kept;
    double position = 0.0;
    LayoutItemPosition insideEnd = kept;
    if (kept == end) {
        insideEnd = std::prev(end);
        addItem(measure, **insideEnd, kAtLineEnd, position);
    }
    // The items inside the line are measured from the final item's width on. When that and
    // the start are those of an earlier measure, only the items after it are new: the sums
    // run in the same order either way, so the result equals a measure from the start.
    const auto reusable = [&](const InsideMeasure& earlier) {
        return start == lineStart && earlier.from == position && earlier.end <= insideEnd && earlier.end >= start;
    };
    if (reusable(inside)) {
        previousInside = inside;
    } else if (reusable(previousInside)) {
        inside = previousInside;
    } else {
        inside = InsideMeasure{start, position, position, LineMeasure()};
        previousInside = inside;
    }
    for (; inside.end != insideEnd; ++inside.end)
        addItem(inside.measure, **inside.end, kInsideLine, inside.position);
    // The final item's widths first, then the line's: measureItems adds them in this order too.
    measure.stretched += inside.measure.stretched;
    measure.shrunk += inside.measure.shrunk;
    measure.natural += inside.measure.natural;
    candidateMeasure = measure;
}

void BreakSearchState::takeFirstWord()
{
    candidateStart = lineStart;
    candidateEnd = firstWordEnd;
    candidateMeasure = firstWordMeasure;
}

LineMeasure measureItems(LayoutItemPosition start, LayoutItemPosition end)
{
    BreakSearchState state(start, start);
    state.candidateStart = start;
    state.candidateEnd = end;
    state.measureCandidate();
    return state.candidateMeasure;
}

void advanceCandidate(BreakSearchState& state)
{
    if (state.candidateEnd == state.listEnd) {
        state.candidateStart = state.listEnd;
        state.candidateMeasure = LineMeasure();
        return;
    }
    state.candidateEnd = afterNextBreak(state.candidateEnd, state.listEnd);
    measureCandidate(state);
}

void stepBackToPreviousBreak(BreakSearchState& state)
{
    if (state.candidateIsEndRange()) {
        state.candidateStart = state.lineStart;
        state.candidateEnd = state.listEnd;
        measureCandidate(state);
        return;
    }
    if (state.candidateEnd == state.firstWordEnd || state.candidateEnd == state.lineStart)
        return;
    // The candidate's final item is its own break; look for the one before it.
    LayoutItemPosition at = std::prev(state.candidateEnd);
    const LayoutItemPosition least = std::prev(state.firstWordEnd);
    while (at != least) {
        --at;
        if ((*at)->isBreakOpportunity())
            break;
    }
    state.candidateEnd = std::next(at);
    measureCandidate(state);
}

LayoutItemPosition splitWord(double width, const BreakSearchState& state)
{
    double sum = 0.0;
    for (LayoutItemPosition at = state.lineStart; at != state.firstWordEnd; ++at) {
        const LayoutItem_IF& item = **at;
        // The room an item takes inside the line, tracking included, as the line measures it.
        sum += item.measure(kInsideLine, sum).x;
        if (sum > width)
            return at;
    }
    return state.firstWordEnd;
}

LayoutItemPosition findRaggedBreak(double width, BreakSearchState& state)
{
    state.takeFirstWord();
    if (state.lineStart == state.listEnd)
        return state.candidateEnd;
    for (;;) {
        if (endsAtForcedBreak(state) && state.candidateMeasure.natural <= width)
            return state.candidateEnd;
        if (state.candidateMeasure.natural > width) {
            if (state.candidateIsFirstWord())
                return splitWord(width, state);
            stepBackToPreviousBreak(state);
            return state.candidateEnd;
        }
        if (state.candidateEnd == state.listEnd)
            return state.candidateEnd;
        advanceCandidate(state);
    }
}

LayoutItemPosition findJustifiedBreak(double width, BreakSearchState& state)
{
    state.takeFirstWord();
    if (state.lineStart == state.listEnd)
        return state.candidateEnd;
    for (;;) {
        if (endsAtForcedBreak(state) && width >= state.candidateMeasure.natural)
            return state.candidateEnd;
        if (!endsAtHyphenationPoint(state) && state.candidateMeasure.natural >= width)
            return resolveOverfullLine(width, state);
        if (state.candidateEnd == state.listEnd)
            return state.candidateEnd;
        advanceCandidate(state);
    }
}

LayoutItemPosition resolveOverfullLine(double width, BreakSearchState& state)
{
    if (state.candidateMeasure.shrunk <= width)
        return state.candidateEnd;

    BreakSearchState previous = state;
    bool foundPrevious = false;
    while (!previous.candidateIsFirstWord()) {
        stepBackToPreviousBreak(previous);
        if (!endsAtHyphenationPoint(previous)) {
            foundPrevious = true;
            break;
        }
    }
    BreakSearchState hyphenated = state;
    if (foundPrevious) {
        if (previous.candidateMeasure.stretched >= width) {
            state = previous;
            return state.candidateEnd;
        }
        state = findHyphenationBreak(width, previous, state, hyphenated) ? hyphenated : previous;
        return state.candidateEnd;
    }
    BreakSearchState firstWord = state;
    firstWord.takeFirstWord();
    if (findHyphenationBreak(width, firstWord, state, hyphenated)) {
        state = hyphenated;
        return state.candidateEnd;
    }
    return splitWord(width, state);
}

bool findHyphenationBreak(double width, const BreakSearchState& lower, const BreakSearchState& overfull,
                          BreakSearchState& result)
{
    BreakSearchState candidate = overfull;
    const auto stepToHyphenationPoint = [&]() {
        for (;;) {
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
    while (candidate.candidateMeasure.natural > width && candidate.candidateMeasure.shrunk > width) {
        if (!stepToHyphenationPoint())
            return false;
    }
    result = candidate;
    return true;
}

LayoutItemPosition placeSplitWord(const BreakSearchState& state, LayoutItemPosition splitEnd, bool widerSegmentFollows)
{
    const auto pieceItems = static_cast<std::size_t>(std::distance(state.lineStart, splitEnd));
    if (pieceItems >= kMinimumSplitItems)
        return splitEnd;
    if (widerSegmentFollows)
        return state.lineStart;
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
        if (end != state.candidateEnd)
            end = placeSplitWord(state, end, /*widerSegmentFollows=*/false);
        lineEnds.push_back(end);
        start = end;
    }
}

} // namespace Q7_NS
