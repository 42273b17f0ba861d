#include "core_engine/text/q7_reflow.h"

#include "core_engine/text/q7_baseline_manager.h"
#include "core_engine/text/q7_baseline_cursor.h"
#include "core_engine/text/q7_break_opportunities.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_glyph_node_factory_if.h"
#include "core_engine/text/q7_glyph_runs.h"
#include "core_engine/text/q7_layout_item_builder.h"
#include "core_engine/text/q7_layout_items.h"
#include "core_engine/text/q7_layout_viewers.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_flow_cursor.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "core_engine/text/q7_line_alignment.h"
#include "core_engine/text/q7_line_breaking.h"
#include "core_engine/text/q7_line_damage.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_para_style.h"

#include <algorithm>
#include <iterator>
#include <chrono>
#include <optional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Q7_NS {

namespace {

/// Segments within this of each other are the same width.
constexpr double kWidthTolerance = 1e-6;


/// Where the lines that end paragraphs lie in the flow laid out last, by paragraph mark: an
/// edit finds the line of the mark before its paragraph here instead of walking every line
/// of the story before it. The entries are hints, each checked against the layout before it is
/// used, so lines replaced or containers gone since they were noted cost a walk, never a fault.
class MarkLines {
public:
    struct Line {
        LEFlowContainer_IF* container = nullptr;
        const LEBaseline_IF* baseline = nullptr;
    };

    /// The index of this flow. The flows laid out last keep theirs (a document lays out a few
    /// flows in turn); the one longest unused gives its place to a new one.
    static MarkLines& of(const Flow& flow)
    {
        static std::vector<std::unique_ptr<MarkLines>> recent; // the latest first
        auto found = std::find_if(recent.begin(), recent.end(),
                                  [&flow](const std::unique_ptr<MarkLines>& index) { return index->m_flow == &flow; });
        if (found == recent.end()) {
            if (recent.size() < kKeptFlows)
                recent.push_back(std::make_unique<MarkLines>());
            found = std::prev(recent.end());
            (*found)->m_lines.clear();
            (*found)->m_flow = &flow;
        }
        std::rotate(recent.begin(), found, std::next(found));
        return *recent.front();
    }

    void note(const ContentStreamItem_IF* mark, LEFlowContainer_IF* container, const LEBaseline_IF* baseline)
    {
        m_lines[mark] = Line{container, baseline};
    }

    /// The noted line of the mark if it is still a line of the flow that ends with the mark.
    Line find(const Flow& flow, ContentPosition mark) const
    {
        const auto found = m_lines.find(*mark);
        if (found == m_lines.end())
            return {};
        const Line line = found->second;
        // Nothing noted is looked into before the flow's own lists vouch for it.
        if (flow.indexOfActiveFlowContainer(line.container) < 0 || line.container->indexOfBaseline(line.baseline) < 0)
            return {};
        const std::optional<ContentPosition> item = lastContentPosition(*line.baseline);
        if (!item || *item != mark)
            return {};
        return line;
    }

    /// As find, for the mark's item.
    Line findItem(const Flow& flow, const ContentStreamItem_IF* mark) const
    {
        const auto found = m_lines.find(mark);
        if (found == m_lines.end())
            return {};
        const Line line = found->second;
        if (flow.indexOfActiveFlowContainer(line.container) < 0 || line.container->indexOfBaseline(line.baseline) < 0)
            return {};
        const std::optional<ContentPosition> item = lastContentPosition(*line.baseline);
        if (!item || *item == const_cast<Flow&>(flow).end() || **item != mark)
            return {};
        return line;
    }

private:
    static constexpr std::size_t kKeptFlows = 4;

    const Flow* m_flow = nullptr;
    std::unordered_map<const ContentStreamItem_IF*, Line> m_lines;
};

using Clock = std::chrono::steady_clock;

/// Where a pass may leave the rest of the story for later: once its lines are past the
/// container `lastContainer`, or once the deadline has passed; at a paragraph end either way, or
/// between two lines of a paragraph long enough to be set window by window.
struct PassLimit {
    std::optional<std::size_t> lastContainer;
    Clock::time_point deadline = Clock::time_point::max();

    bool reached(const BaselineManager& manager) const
    {
        if (lastContainer && manager.containerIndex() > *lastContainer)
            return true;
        return deadline != Clock::time_point::max() && Clock::now() >= deadline;
    }
    /// Whether the pass may stop before the story's end at all.
    bool any() const { return lastContainer || deadline != Clock::time_point::max(); }
};

/// The windows of a long paragraph in a pass that may stop early: the first one enough for a
/// few columns of lines, later ones larger (the context around each costs less), but none so
/// large that building it takes more than a slice's worth of time.
constexpr std::size_t kFirstWindowItems = 1 << 13;
constexpr std::size_t kLargestWindowItems = 1 << 14;
/// A paragraph set from all of its items at once may still wait between two of its lines in
/// a pass that may stop, once it is longer than this: long enough that setting it whole would
/// overrun a layout slice, short enough that the book's ordinary paragraphs are set whole.
constexpr std::size_t kStoppableItems = 1 << 11;

/// Where the layout of a long paragraph stands between two of its lines: all that its next
/// line takes from the lines before it. The first-line indent is spent by then, and nothing
/// else passes from line to line: each line's breaks, hyphens and alignment (the last line's
/// included) come from its own items, and the items from the window built around its start.
struct ParagraphProgress {
    /// The first content item of the next line; its first expanded record starts the line.
    ContentPosition lineStart;
    /// The container the paragraph's page-dependent items were expanded for (its first line's).
    LEFlowContainer_IF* expansionContainer = nullptr;
    std::size_t windowSize = 0;
    /// The paragraph's metrics (with automatic spacing they take in every item of it).
    LineMetrics metrics;
    /// The next line's first item in the window the pass context still holds, which the next
    /// pass goes on with instead of building it again.
    LayoutItemPosition item;
};

/// The working data of one pass that is worth keeping from paragraph to paragraph: what fonts
/// answered (kept from pass to pass as well) and the records of the last expansion.
/// Everything else lives for one paragraph.
class PassContext {
public:
    /// `lines`: where the lines that end paragraphs are noted; null notes nothing.
    explicit PassContext(MarkLines* lines = nullptr) : m_lines(lines) {}
    void setLines(MarkLines* lines) { m_lines = lines; }

    /// `resume`: the paragraph goes on from there instead of from its start, in the window this
    /// context holds when `keptWindow` (the context is the one that stopped there), else in one
    /// built anew.
    LayoutStatus layoutParagraph(const ParagraphRange& paragraph, ContentPosition flowEnd, BaselineManager& manager,
                                 ContentPosition& stop, const ParagraphProgress* resume = nullptr,
                                 bool keptWindow = false);

    /// Lets the pass stop between two lines of a long paragraph once the limit is reached
    /// (layoutParagraph then answers Deferred); null: never.
    void setLimit(const PassLimit* limit) { m_limit = limit; }
    /// After Deferred: where the paragraph stands, and its last line set and that line's container.
    const ParagraphProgress& stoppedAt() const { return m_stoppedAt; }
    const LEBaseline_IF* stoppedLine() const { return m_stoppedLine; }
    LEFlowContainer_IF* stoppedContainer() const { return m_stoppedContainer; }
    /// Whether a paragraph asked to go on from a line start found no item there (the pass then
    /// answered Complete having set nothing).
    bool resumeFailed() const { return m_resumeFailed; }

private:
    /// The laid-out items of the stretch of a paragraph being set: the whole paragraph, or
    /// for a long one a window of it with room for context on both sides.
    struct Window {
        LayoutItemList items;
        /// A line whose search looked at no item from here on is set as the whole paragraph's
        /// items would set it; items.end() when the window reaches the paragraph's end.
        LayoutItemPosition decidable;
        /// The runs the items may hold beside their glyphs.
        LineRunKinds runKinds;
    };

    /// Expands the content from first to last (inclusive) for the container; with no
    /// container left, every item stands for itself (the paragraph overflows before a page
    /// could matter).
    void expandRange(ContentPosition first, ContentPosition last, LEFlowContainer_IF* container);
    /// Builds the items of the window whose lines start at content `from` (its expansion
    /// record `fromIndex`) and runs for `size` content items (0: the whole paragraph). Returns
    /// the item the lines start at; items.end() when no item stands for `from`.
    LayoutItemPosition buildWindow(const ParagraphRange& paragraph, ContentPosition flowEnd, const CSParaStyle& style,
                                   LEFlowContainer_IF* container, ContentPosition from, int64_t fromIndex,
                                   std::size_t size);
    /// Whether the line ends with the paragraph's own mark (the flow's final mark is never
    /// looked up: no paragraph follows it).
    static bool endsWithOwnMark(const ParagraphRange& paragraph, ContentPosition flowEnd, const LEBaseline_IF& line);

    MarkLines* m_lines;
    const PassLimit* m_limit = nullptr;
    ParagraphProgress m_stoppedAt;
    const LEBaseline_IF* m_stoppedLine = nullptr;
    LEFlowContainer_IF* m_stoppedContainer = nullptr;
    bool m_resumeFailed = false;
    std::shared_ptr<GlyphMetricsCache> m_cache = GlyphMetricsCache::forPass();
    ParagraphExpander m_expander;
    ExpandedItems m_expanded;
    Window m_window;
};

/// A long paragraph is set window by window, so that its items (a few hundred bytes a
/// character) never exist for the whole of a paragraph as long as a book. The context on
/// either side of a window makes what an item is (its break opportunities, its kerning) what
/// it would be among all of the paragraph's items.
ParagraphWindow g_window;

/// `from` moved on by up to n items, stopping at `end`.
ContentPosition advancedBy(ContentPosition from, std::size_t n, ContentPosition end)
{
    for (; n > 0 && from != end; --n)
        ++from;
    return from;
}

/// `from` moved back by up to n items, stopping at `start`.
ContentPosition movedBackBy(ContentPosition from, std::size_t n, ContentPosition start)
{
    for (; n > 0 && from != start; --n)
        --from;
    return from;
}

/// Whether the paragraph has more than n content items.
bool longerThan(const ParagraphRange& paragraph, std::size_t n)
{
    return advancedBy(paragraph.start, n, paragraph.end) != paragraph.end;
}

const CSParaStyle& paragraphStyleOf(const ParagraphRange& paragraph)
{
    uint32_t index = 0;
    if (paragraph.start != paragraph.end) {
        const ContentStreamItem_IF& last = **std::prev(paragraph.end);
        if (last.isParagraphSeparator())
            index = static_cast<uint32_t>(std::max<int32_t>(0, last.styleIndex()));
    }
    return *ContentStyleManagerImpl::instance().getCSParaStyleHandle(index);
}

/// The flow's final paragraph mark, drawn with its own sign; null when the flow ends otherwise.
const ContentStreamItem_IF* finalMarkOf(ContentPosition paragraphEnd, ContentPosition flowEnd)
{
    if (paragraphEnd != flowEnd)
        return nullptr;
    const ContentStreamItem_IF* last = *std::prev(paragraphEnd);
    return last->isParagraphSeparator() ? last : nullptr;
}

bool isJustified(int32_t justification)
{
    return justification >= ParagraphLayoutAttributes::FullJustify &&
           justification <= ParagraphLayoutAttributes::JustifyLastCentreRagged;
}

/// Whether the line [start, end) ends its paragraph: the item before its final break is the
/// paragraph mark's glyph.
bool endsParagraph(LayoutItemPosition start, LayoutItemPosition end, ContentPosition flowEnd)
{
    if (std::distance(start, end) < 2)
        return false;
    const LayoutItem_IF& beforeBreak = **std::prev(end, 2);
    return beforeBreak.isContentItem() && beforeBreak.contentPosition() != flowEnd &&
           (*beforeBreak.contentPosition())->isParagraphSeparator();
}

/// The widths of a piece of a split word: every item measured as inside the line.
LineMeasure measureInsideLine(LayoutItemPosition start, LayoutItemPosition end)
{
    LineMeasure measure;
    double position = 0.0;
    for (LayoutItemPosition at = start; at != end; ++at) {
        const double width = (*at)->measure(kInsideLine, position).x;
        const StretchShrink factors = (*at)->stretchShrink();
        measure.stretched += width * (1.0 + factors.stretch);
        measure.shrunk += width * (1.0 - factors.shrink);
        measure.natural += width;
        position += width;
    }
    return measure;
}

/// Whether a piece of a word too long for this segment should wait for a wider place: a later
/// segment of the line is wider, or runarounds narrow this line of a container whose later
/// lines may run its full width. Otherwise waiting would only push the rest of the flow out.
bool widerSegmentFollows(const LEBaseline_IF& baseline, std::size_t index, double width, double rightIndent,
                         const LEFlowContainer_IF* container)
{
    const LEBaselineSegments& segments = baseline.segments();
    for (std::size_t later = index + 1; later < segments.size(); ++later) {
        const double inset = later + 1 == segments.size() ? rightIndent : 0.0;
        if (segments[later]->length() - inset > width + kWidthTolerance)
            return true;
    }
    if (!container || container->isSingleLine() || !baseline.isStraight())
        return false;
    return segments[index]->length() + kWidthTolerance < baseline.getPath().length();
}

const PWHyperlinkCSItem* hyperlinkOf(const LayoutItem_IF& item, ContentPosition flowEnd)
{
    if (item.isBreakOpportunity())
        return nullptr;
    const ContentPosition source = item.contentPosition();
    if (source == flowEnd || (*source)->getCodePoint() != ContentStreamItem_IF::kHyperlinkCodePoint)
        return nullptr;
    return dynamic_cast<const PWHyperlinkCSItem*>(*source);
}

/// Hands the baseline one highlight node per run of hyperlink text on the segment.
void addLinkRuns(LEBaseline_IF& baseline, LayoutItemPosition first, LayoutItemPosition end,
                 const LEBaselineSegment_IF& segment, ContentPosition flowEnd)
{
    GlyphNodeFactory_IF* factory = GlyphNodeFactorySeam::installed().get();
    if (!factory)
        return;
    for (LayoutItemPosition at = first; at != end;) {
        const PWHyperlinkCSItem* link = hyperlinkOf(**at, flowEnd);
        if (!link) {
            ++at;
            continue;
        }
        const ContentPosition source = (*at)->contentPosition();
        LinkRunsRequest request;
        request.url = link->url();
        request.baseline = &baseline;
        // The run takes the break items between the link's glyphs, never one after the last.
        LayoutItemPosition runEnd = at;
        for (LayoutItemPosition scan = at; scan != end; ++scan) {
            const bool ownGlyph = !(*scan)->isBreakOpportunity() && (*scan)->contentPosition() == source;
            if (!ownGlyph && !(*scan)->isBreakOpportunity())
                break;
            if (ownGlyph)
                runEnd = std::next(scan);
        }
        for (; at != runEnd; ++at)
            request.runs.emplace_back((*at)->offset() + segment.startOffset(), (*at)->placedAdvance().x);
        if (auto node = factory->makeLinkNode(request))
            baseline.addLinkRuns(std::move(node));
    }
}

void PassContext::expandRange(ContentPosition first, ContentPosition last, LEFlowContainer_IF* container)
{
    if (container) {
        m_expander.expand(first, last, m_expanded, container);
        return;
    }
    m_expanded.clear();
    for (ContentPosition at = first;; ++at) {
        auto record = std::make_unique<PWExpandedCSItem>();
        record->source = at;
        m_expanded.push_back(std::move(record));
        if (at == last)
            break;
    }
}

LayoutItemPosition PassContext::buildWindow(const ParagraphRange& paragraph, ContentPosition flowEnd,
                                            const CSParaStyle& style, LEFlowContainer_IF* container,
                                            ContentPosition from, int64_t fromIndex, std::size_t size)
{
    LayoutItemList& items = m_window.items;
    // The old items point into the expanded records, which are about to be made again.
    items.clear();
    // The stretch built: the window with its context, clipped to the paragraph.
    const ContentPosition first = size == 0 ? paragraph.start : movedBackBy(from, g_window.context, paragraph.start);
    const ContentPosition limit = size == 0 ? paragraph.end : advancedBy(from, size, paragraph.end);
    const ContentPosition end = size == 0 ? paragraph.end : advancedBy(limit, g_window.context, paragraph.end);
    const bool reachesEnd = end == paragraph.end;
    expandRange(first, std::prev(end), container);
    BreakOpportunities breaks(m_expanded, style);
    breaks.rebuild();
    LayoutItemBuilder builder(m_expanded, breaks, style, flowEnd,
                              reachesEnd ? finalMarkOf(paragraph.end, flowEnd) : nullptr, *m_cache);
    builder.build(items);
    m_window.runKinds = builder.runKinds();

    const auto isRecordOf = [&](const LayoutItem_IF& item, ContentPosition content, int64_t index) {
        return item.isContentItem() && item.contentPosition() == content &&
               (**item.expandedPosition()).index == index;
    };
    LayoutItemPosition start = items.begin();
    if (first != from || fromIndex != 0) {
        while (start != items.end() && !isRecordOf(**start, from, fromIndex))
            ++start;
    }
    m_window.decidable = items.end();
    if (!reachesEnd) {
        // The first item of the first record that stands for `limit` or comes after it.
        auto record = m_expanded.begin();
        while (record != m_expanded.end() && (*record)->source != limit)
            ++record;
        for (LayoutItemPosition at = start; at != items.end(); ++at) {
            if ((*at)->isContentItem() && (*at)->expandedPosition() >= record) {
                m_window.decidable = at;
                break;
            }
        }
    }
    return start;
}

bool PassContext::endsWithOwnMark(const ParagraphRange& paragraph, ContentPosition flowEnd, const LEBaseline_IF& line)
{
    if (paragraph.end == flowEnd || paragraph.start == paragraph.end)
        return false;
    const std::optional<ContentPosition> item = lastContentPosition(line);
    return item && *item == std::prev(paragraph.end);
}

LayoutStatus PassContext::layoutParagraph(const ParagraphRange& paragraph, ContentPosition flowEnd,
                                          BaselineManager& manager, ContentPosition& stop,
                                          const ParagraphProgress* resume, bool keptWindow)
{
    m_resumeFailed = false;
    if (paragraph.start == paragraph.end)
        return LayoutStatus::Complete;
    const CSParaStyle& style = paragraphStyleOf(paragraph);
    const LineMetrics metrics = resume ? resume->metrics : lineMetricsForParagraph(paragraph);
    const ParagraphLayoutAttributes& layout = style.layout;

    // Every window is expanded for the container the paragraph starts in, as the paragraph
    // would be whole.
    LEFlowContainer_IF* const expansionContainer = resume ? resume->expansionContainer : manager.currentContainer();
    const bool mayStop = m_limit && m_limit->any();
    const std::size_t largestWindow = mayStop ? std::min(g_window.items, kLargestWindowItems) : g_window.items;
    std::size_t windowSize = resume                                        ? resume->windowSize
                             : !longerThan(paragraph, 2 * g_window.items) ? 0
                             : mayStop                                      ? std::min(g_window.items, kFirstWindowItems)
                                                                            : g_window.items;
    // One set whole waits between two lines too once it is long: its items stay with the
    // context, as a window's do, for the pass that goes on.
    const bool stopsWhole = mayStop && windowSize == 0 && (resume || longerThan(paragraph, kStoppableItems));
    const ContentPosition firstContent = resume ? resume->lineStart : paragraph.start;
    LayoutItemPosition at = resume && keptWindow
                                ? resume->item
                                : buildWindow(paragraph, flowEnd, style, expansionContainer, firstContent, 0, windowSize);
    const LayoutItemList& items = m_window.items;
    if (items.empty() || at == items.end()) {
        m_resumeFailed = resume != nullptr;
        return LayoutStatus::Complete;
    }

    const bool justified = isJustified(layout.justification_type);
    // A paragraph that goes on from one of its lines has had its first line.
    bool firstLine = resume == nullptr;
    // The window was built for the line being set, which still reached beyond it.
    bool windowStartsWithLine = false;
    for (;;) {
        std::unique_ptr<LEBaseline_IF> baseline = manager.nextBaseline(paragraph, metrics, firstLine);
        LEFlowContainer_IF* container = manager.currentContainer();
        if (!baseline) {
            stop = (*at)->contentPosition();
            return LayoutStatus::Overflow;
        }
        const double indent = firstLine ? layout.first_indent : layout.left_indent;
        LEBaselineSegments& segments = baseline->segments();
        for (std::size_t index = 0; index < segments.size() && at != items.end(); ++index) {
            LEBaselineSegment_IF& segment = *segments[index];
            const double leftInset = index == 0 ? indent : 0.0;
            const double rightInset = index + 1 == segments.size() ? layout.right_indent : 0.0;
            const double width = segment.length() - leftInset - rightInset;
            BreakSearchState state(at, items.end());
            LayoutItemPosition end = justified ? findJustifiedBreak(width, state) : findRaggedBreak(width, state);
            if (state.furthest > m_window.decidable) {
                // The line reaches into the window's context: set it from a window that starts
                // with it, a larger one if even that one is too short for the line.
                const ContentPosition lineStart = (*at)->contentPosition();
                const int64_t lineStartIndex = (**(*at)->expandedPosition()).index;
                if (windowStartsWithLine)
                    windowSize *= 2;
                else
                    windowSize = std::max(windowSize, std::min(2 * windowSize, largestWindow));
                at = buildWindow(paragraph, flowEnd, style, expansionContainer, lineStart, lineStartIndex, windowSize);
                windowStartsWithLine = true;
                if (at == items.end())
                    return LayoutStatus::Complete;
                --index;
                continue;
            }
            const bool split = end != state.candidateEnd;
            LineMeasure measure = state.candidateMeasure;
            if (split) {
                end = placeSplitWord(state, end,
                                     widerSegmentFollows(*baseline, index, width, layout.right_indent,
                                                         manager.currentContainer()));
                if (end == at)
                    continue;
                measure = measureInsideLine(at, end);
            }
            const bool lastLine = !split && endsParagraph(at, end, flowEnd);
            alignLine(layout.justification_type, at, end, segment.length(), leftInset, rightInset, measure, lastLine,
                      split);
            placeLine(*baseline, at, end, segment, split, flowEnd, m_window.runKinds);
            at = end;
            firstLine = false;
            windowStartsWithLine = false;
        }
        baseline->releaseSpareRoom();
        // Looked at before the manager takes the line, which it may drop.
        const bool endsWithMark = at == items.end() && endsWithOwnMark(paragraph, flowEnd, *baseline);
        const LEBaseline_IF* placed = baseline.get();
        if (!manager.acceptLine(std::move(baseline), metrics))
            return LayoutStatus::Refused;
        if (at == items.end()) {
            if (endsWithMark && m_lines && container)
                m_lines->note(*std::prev(paragraph.end), container, placed);
            return LayoutStatus::Complete;
        }
        // A long paragraph may wait between two lines, where the next line starts with the
        // first record of a content item: a later pass builds its window from there.
        if (m_limit && (windowSize != 0 || stopsWhole) && !firstLine && container && (*at)->isContentItem() &&
            (**(*at)->expandedPosition()).index == 0 && m_limit->reached(manager)) {
            m_stoppedAt = ParagraphProgress{(*at)->contentPosition(), expansionContainer, windowSize, metrics, at};
            m_stoppedLine = placed;
            m_stoppedContainer = container;
            return LayoutStatus::Deferred;
        }
    }
}

/// The paragraph that ends where `paragraph` starts; `paragraph` must not be the first.
ParagraphRange previousParagraph(ContentStream_IF& content, const ParagraphRange& paragraph)
{
    ParagraphRange previous{std::prev(paragraph.start), paragraph.start, false};
    while (previous.start != content.begin() && !(*std::prev(previous.start))->isParagraphSeparator()) {
        --previous.start;
        previous.hasStyledItems = previous.hasStyledItems || (*previous.start)->styleIndex() != 0;
    }
    return previous;
}

/// The metrics of the paragraph that ends where `paragraph` starts (not the first): read from
/// its mark, and its text walked only where auto line spacing asks for its fonts, since the
/// paragraph before may be a pasted one as long as a book.
LineMetrics previousParagraphMetrics(ContentStream_IF& content, const ParagraphRange& paragraph)
{
    const ParagraphRange mark{std::prev(paragraph.start), paragraph.start, false};
    if (paragraphStyleOf(mark).layout.line_spacing_type != ParagraphLayoutAttributes::Auto)
        return lineMetricsForParagraph(mark);
    return lineMetricsForParagraph(previousParagraph(content, paragraph));
}

/// Puts the cursor on a laid-out paragraph mark. A mark ends its line, so only the last node
/// of each line is looked at, not every item of the story; false when no line ends with it.
bool findLineEndingWith(Flow& flow, ContentPosition mark, int mode, LEFlowCursor& cursor)
{
    MarkLines& index = MarkLines::of(flow);
    const auto putCursorOn = [&](LEFlowContainer_IF& container, const LEBaseline_IF& baseline) {
        std::unique_ptr<PW_LEBaselineCursor_IF> onLine = baseline.createCursor(mode);
        onLine->moveToEnd();
        onLine->prev();
        const LE_CSItem_IF* found = onLine->isAtEnd() ? nullptr : onLine->currentCSItem();
        if (!found || found->contentPosition() != mark)
            return false;
        cursor = LEFlowCursor(&flow, LEFlowContainerCursor(container, *onLine));
        return true;
    };
    if (const MarkLines::Line noted = index.find(flow, mark); noted.baseline)
        return putCursorOn(*noted.container, *noted.baseline);
    // A walk over the lines, noting every paragraph end it passes for the next edit.
    for (LEFlowContainer_IF* container : flow.flowContainers()) {
        const std::size_t count = container->baselineCount();
        for (std::size_t line = 0; line < count; ++line) {
            const LEBaseline_IF& baseline = container->baselineAt(line);
            const std::optional<ContentPosition> item = lastContentPosition(baseline);
            if (!item)
                continue;
            if (*item != mark) {
                if (*item != flow.end() && (**item)->isParagraphSeparator())
                    index.note(**item, container, &baseline);
                continue;
            }
            return putCursorOn(*container, baseline);
        }
    }
    return false;
}

} // namespace

bool findInParagraphLines(Flow& flow, ContentPosition position, int mode, LEFlowCursor& cursor)
{
    if (position == flow.end())
        return false;
    const auto isMark = [&flow](ContentPosition at) { return at != flow.end() && (*at)->isParagraphSeparator(); };
    const auto startsParagraph = [&](ContentPosition at) { return at == flow.begin() || isMark(std::prev(at)); };
    // The nearer end of the paragraph is looked for, both ways in step: the caret at the end of
    // a long pasted paragraph would otherwise walk back over millions of items to its start.
    ContentPosition start = position;
    ContentPosition closing = position;
    while (!startsParagraph(start) && !isMark(closing)) {
        --start;
        if (closing != flow.end())
            ++closing;
    }
    if (!startsParagraph(start)) {
        // Back from the line the paragraph's mark ends: a paragraph whose mark is laid out is
        // laid out whole. The item's first layout item is the one taken, as going forward.
        LEFlowCursor found(&flow, mode);
        if (!findLineEndingWith(flow, closing, mode, found))
            return false;
        try {
            for (;;) {
                const ContentPosition at = found.currentContentPosition();
                if (at == position) {
                    cursor = found;
                    while (!found.isAtBegin()) {
                        found.prev();
                        if (found.currentContentPosition() != position)
                            break;
                        cursor = found;
                    }
                    return true;
                }
                // Before the paragraph: the item is not laid out where its paragraph is.
                if (found.isAtBegin() || (at != closing && isMark(at)))
                    return false;
                found.prev();
            }
        } catch (const Q7Exception&) {
            // Lines that cannot be stepped back over: the caller searches from the start.
            return false;
        }
    }
    LEFlowCursor found(&flow, mode);
    if (start != flow.begin()) {
        if (!findLineEndingWith(flow, std::prev(start), mode, found))
            return false;
        found.next();
    }
    for (; !found.isAtEnd(); found.next()) {
        const ContentPosition at = found.currentContentPosition();
        if (at == position) {
            cursor = found;
            return true;
        }
        // Past the paragraph: the item is not laid out where its paragraph is.
        if (isMark(at))
            return false;
    }
    return false;
}

ParagraphWindow paragraphWindow() { return g_window; }

void setParagraphWindow(const ParagraphWindow& window)
{
    g_window.items = std::max<std::size_t>(1, window.items);
    g_window.context = std::max<std::size_t>(1, window.context);
}

LayoutStatus layoutParagraph(const ParagraphRange& paragraph, ContentPosition flowEnd, BaselineManager& manager,
                             ContentPosition& stop)
{
    PassContext pass;
    return pass.layoutParagraph(paragraph, flowEnd, manager, stop);
}

void placeLine(LEBaseline_IF& baseline, LayoutItemPosition first, LayoutItemPosition end,
               LEBaselineSegment_IF& segment, bool split, ContentPosition flowEnd, const LineRunKinds& kinds)
{
    // The nodes are made first, so that the line's list of children grows once, to its size,
    // rather than doubling its way there and being trimmed after. A plain glyph is made as
    // its values, which a straight line keeps without a node. The entries stay plain values
    // (the rare nodes wait in a list of their own), so that a line's worth costs no more than
    // writing them.
    struct Made {
        const LayoutItem_IF* item;
        PlainGlyph glyph;
        LineEnd lineEnd;
        bool plain;
    };
    thread_local std::vector<Made> made;
    thread_local std::vector<std::unique_ptr<LE_IF>> nodes;
    made.clear();
    nodes.clear();
    for (LayoutItemPosition at = first; at != end; ++at) {
        const LineEnd lineEnd = !split && std::next(at) == end ? kAtLineEnd : kInsideLine;
        // Made in its place in the list, where the item writes its plain glyph directly.
        Made& entry = made.emplace_back(Made{at->get(), PlainGlyph{}, lineEnd, false});
        entry.plain = (*at)->createPlainGlyph(lineEnd, entry.glyph);
        if (!entry.plain) {
            std::unique_ptr<LE_IF> node = (*at)->createNode(lineEnd);
            if (!node) {
                made.pop_back();
                continue;
            }
            nodes.push_back(std::move(node));
        }
    }
    segment.willAddItemNodes(made.size());
    std::size_t nextNode = 0;
    for (const Made& entry : made) {
        if (entry.plain) {
            // A glyph item's offset is read directly (its class is final).
            const LayoutItem_IF& item = *entry.item;
            const double offset = isGlyphItem(item)
                                      ? static_cast<const GlyphLayoutItem&>(item).offset()
                                      : item.offset();
            if (segment.addPlainGlyph(entry.glyph, offset))
                continue;
        }
        // A line that keeps nodes only takes the plain glyph's node.
        std::unique_ptr<LE_IF> node = entry.plain ? entry.item->createNode(entry.lineEnd) : std::move(nodes[nextNode++]);
        segment.addItemNode(std::move(node), entry.item->offset(), entry.item->placedAdvance().x);
    }
    made.clear();
    nodes.clear();
    if (kinds.underline)
        buildUnderlineRuns(first, end, segment);
    if (kinds.strikethrough)
        buildStrikethroughRuns(first, end, segment);
    if (kinds.links)
        addLinkRuns(baseline, first, end, segment, flowEnd);
}

void reflowFlow(Flow& flow)
{
    const GlyphNodeLayoutPass nodes;
    const LineDamageBatch damage;
    // A whole pass leaves nothing for later.
    flow.clearLayoutPending();
    // Every line leaves: a long story's are recorded as damage at once, not described first.
    // Only columns hold their lines' damage back; a path records its own as it goes.
    std::size_t leaving = 0;
    for (const LEFlowContainer_IF* container : flow.flowContainers())
        if (dynamic_cast<const LEColumnFlowContainer*>(container))
            leaving += container->baselineCount();
    if (LineDamageBatch* batch = LineDamageBatch::open())
        batch->expectLeaving(leaving);
    for (LEFlowContainer_IF* container : flow.flowContainers())
        container->clearBaselines();
    PassContext pass(&MarkLines::of(flow));
    BaselineManager manager(flow);
    ContentPosition stop = flow.end();
    for (ParagraphIterator walker(flow); !walker.isAtEnd(); walker.advance()) {
        switch (pass.layoutParagraph(walker.current(), flow.end(), manager, stop)) {
        case LayoutStatus::Overflow:
            flow.setOverflow(stop);
            return;
        case LayoutStatus::Refused:
            // A full pass accepts every line; this is a manager that wants to stop.
            flow.clearOverflow();
            return;
        case LayoutStatus::Complete:
        case LayoutStatus::Deferred: // a full pass sets no limit: never
            break;
        }
    }
    flow.clearOverflow();
}

void removeReplacedLines(Flow& flow, LinePosition first, LinePosition end)
{
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    for (std::size_t index = first.container; index < containers.size() && index <= end.container; ++index) {
        LEFlowContainer_IF& container = *containers[index];
        const std::size_t from = index == first.container ? first.line : 0;
        const std::size_t to = index == end.container ? end.line : container.baselineCount();
        if (from == 0 && to >= container.baselineCount())
            container.clearBaselines();
        else
            container.removeBaselineRange(from, to);
    }
}

namespace {

/// The line after the one that ends with the mark, looking from `from` on; the end of the
/// layout when no line does (the mark lies in overmatter, or was never laid out).
LinePosition lineAfterMark(Flow& flow, LinePosition from, const ContentStreamItem_IF* mark)
{
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    for (std::size_t index = from.container; index < containers.size(); ++index) {
        const LEFlowContainer_IF& container = *containers[index];
        const std::size_t count = container.baselineCount();
        for (std::size_t line = index == from.container ? from.line : 0; line < count; ++line) {
            const std::optional<ContentPosition> item = lastContentPosition(container.baselineAt(line));
            if (item && *item != flow.end() && **item == mark)
                return {index, line + 1};
        }
    }
    return {containers.size(), 0};
}

/// Puts the cursor on the first line, from `from` on, that starts with the content position;
/// at the end of the layout when none does. A paragraph's first item starts its line, so the
/// old lines before it, of a long paragraph taken out say, are passed a line at a time, never
/// walked item by item.
void moveToLineStartingWith(Flow& flow, LinePosition from, ContentPosition position, int mode, LEFlowCursor& cursor)
{
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    for (std::size_t index = from.container; index < containers.size(); ++index) {
        LEFlowContainer_IF& container = *containers[index];
        const std::size_t count = container.baselineCount();
        for (std::size_t line = index == from.container ? from.line : 0; line < count; ++line) {
            const LEBaseline_IF& baseline = container.baselineAt(line);
            if (firstContentPosition(baseline) != position)
                continue;
            const std::unique_ptr<PW_LEBaselineCursor_IF> onLine = baseline.createCursor(mode);
            if (onLine->isAtEnd())
                continue;
            LEFlowCursor found(&flow, LEFlowContainerCursor(container, *onLine));
            // Nodes of no content item may come first: the item is looked for on this line only.
            while (!found.isAtEnd() && found.currentBaseline() == &baseline && found.currentContentPosition() != position)
                found.next();
            if (!found.isAtEnd() && found.currentContentPosition() == position) {
                cursor = found;
                return;
            }
        }
    }
    cursor.moveToEnd();
}

/// The first old line, from `first` on, that holds none of the text [rangeStart, stop) a pass
/// laid out anew, where the old lines are those an earlier pass left pending: text in order,
/// none of it erased since, but possibly with new text (a pasted paragraph's) that no line
/// holds yet. One walk along the lines and the text finds it.
LinePosition endOfPendingLines(Flow& flow, LinePosition first, ContentPosition rangeStart, ContentPosition stop)
{
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    ContentPosition at = rangeStart;
    for (std::size_t index = first.container; index < containers.size(); ++index) {
        const LEFlowContainer_IF& container = *containers[index];
        const std::size_t count = container.baselineCount();
        for (std::size_t line = index == first.container ? first.line : 0; line < count; ++line) {
            const LEBaseline_IF& baseline = container.baselineAt(line);
            const std::optional<ContentPosition> item = firstContentPosition(baseline);
            if (!item)
                continue;
            while (at != stop && at != *item)
                ++at;
            if (at == stop)
                return {index, line};
        }
    }
    return {containers.size(), 0};
}

/// Where the line that ends with the mark lies; nullopt when no line does.
std::optional<LinePosition> lineOfMark(Flow& flow, ContentPosition mark)
{
    constexpr int kDirectMapped = 1;
    LEFlowCursor cursor(&flow, kDirectMapped);
    if (!findLineEndingWith(flow, mark, kDirectMapped, cursor))
        return std::nullopt;
    LEFlowContainer_IF& container = const_cast<LEFlowContainer_IF&>(cursor.containerCursor()->container());
    const long index = flow.indexOfActiveFlowContainer(&container);
    const long line = container.indexOfBaseline(cursor.currentBaseline());
    if (index < 0 || line < 0)
        return std::nullopt;
    return LinePosition{static_cast<std::size_t>(index), static_cast<std::size_t>(line)};
}

/// The position of the first pending mark, found through its line; nullopt when no line ends
/// with it (its layout is then best done whole).
std::optional<ContentPosition> firstPendingMarkPosition(Flow& flow)
{
    const ContentStreamItem_IF* mark = flow.pendingMarks().front();
    if (!mark)
        return flow.end();
    // The line that ends with the mark: from the index of paragraph ends, else a walk.
    MarkLines& index = MarkLines::of(flow);
    if (const MarkLines::Line noted = index.findItem(flow, mark); noted.baseline)
        return *lastContentPosition(*noted.baseline);
    for (LEFlowContainer_IF* container : flow.flowContainers()) {
        const std::size_t count = container->baselineCount();
        for (std::size_t line = 0; line < count; ++line) {
            const LEBaseline_IF& baseline = container->baselineAt(line);
            const std::optional<ContentPosition> item = lastContentPosition(baseline);
            if (!item || *item == flow.end() || !(**item)->isParagraphSeparator())
                continue;
            index.note(**item, container, &baseline);
            if (**item == mark)
                return *item;
        }
    }
    return std::nullopt;
}

bool lineBefore(LinePosition a, LinePosition b)
{
    return a.container < b.container || (a.container == b.container && a.line < b.line);
}

/// Whether a pass that starts after the line of `previousMark` (the flow's start when it is
/// the end) starts no later than the layout left pending: only then can it take the pending
/// marks into account as it passes them.
bool startsWithinFreshLayout(Flow& flow, ContentPosition previousMark)
{
    const ContentStreamItem_IF* first = flow.pendingMarks().front();
    if (previousMark == flow.end())
        return true;
    if (!first)
        return false;
    if (*previousMark == first)
        return true;
    const std::optional<LinePosition> start = lineOfMark(flow, previousMark);
    const std::optional<ContentPosition> pendingMark = firstPendingMarkPosition(flow);
    if (!start || !pendingMark || *pendingMark == flow.end())
        return false;
    const std::optional<LinePosition> pending = lineOfMark(flow, *pendingMark);
    return pending && !lineBefore(*pending, *start);
}

/// Where a pass stopped inside a long paragraph, kept with the flow (Flow::layoutResume) so
/// that the next slice goes on from that line instead of setting the paragraph from its start.
/// The lines after its last line hold only text after that line, if any: none of the text
/// before it appears twice.
struct ParagraphResume {
    /// The pending mark before the paragraph; null for the flow's first paragraph.
    const ContentStreamItem_IF* entry = nullptr;
    ParagraphRange paragraph;
    ParagraphProgress progress;
    /// The last line set, and its container.
    LEFlowContainer_IF* lineContainer = nullptr;
    const LEBaseline_IF* line = nullptr;
    /// False once the text may have changed under it before a pass went through its paragraph
    /// (an edit further on finishes what is pending first): the paragraph is then set again.
    bool trusted = true;
    /// The pass context that stopped, with the window the paragraph goes on in.
    std::shared_ptr<PassContext> context;
};

/// The resumes of one flow, at most one per pending mark.
class ParagraphResumes final : public Flow::LayoutResume_IF {
public:
    std::vector<ParagraphResume> list;
};

std::vector<ParagraphResume>* resumesOf(Flow& flow)
{
    auto* resumes = dynamic_cast<ParagraphResumes*>(flow.layoutResume());
    return resumes ? &resumes->list : nullptr;
}

/// The resume of the pending mark; null when the pass that stopped after it stopped at a
/// paragraph end. A copy is taken before the resumes change.
std::optional<ParagraphResume> findResume(Flow& flow, const ContentStreamItem_IF* entry)
{
    if (const std::vector<ParagraphResume>* list = resumesOf(flow)) {
        for (const ParagraphResume& resume : *list)
            if (resume.entry == entry)
                return resume;
    }
    return std::nullopt;
}

/// Where the resume's last line lies; nullopt when it is no longer a line of the flow, or the
/// container its paragraph was expanded for is gone.
std::optional<LinePosition> resumeLine(const Flow& flow, const ParagraphResume& resume)
{
    const long index = flow.indexOfActiveFlowContainer(resume.lineContainer);
    if (index < 0 || flow.indexOfActiveFlowContainer(resume.progress.expansionContainer) < 0)
        return std::nullopt;
    const long line = resume.lineContainer->indexOfBaseline(resume.line);
    if (line < 0)
        return std::nullopt;
    return LinePosition{static_cast<std::size_t>(index), static_cast<std::size_t>(line)};
}

/// After the pending marks are set: keeps the resumes of marks still pending, `added` in place
/// of any other of its mark, and drops the rest.
void keepResumes(Flow& flow, std::optional<ParagraphResume> added, const ContentStreamItem_IF* dropped = nullptr,
                 bool drop = false)
{
    std::vector<ParagraphResume> kept;
    if (std::vector<ParagraphResume>* list = resumesOf(flow)) {
        const std::vector<const ContentStreamItem_IF*>& pending = flow.pendingMarks();
        for (ParagraphResume& resume : *list) {
            if ((added && resume.entry == added->entry) || (drop && resume.entry == dropped))
                continue;
            if (std::find(pending.begin(), pending.end(), resume.entry) != pending.end())
                kept.push_back(resume);
        }
    }
    if (added && flow.layoutPending())
        kept.push_back(std::move(*added));
    if (kept.empty()) {
        flow.setLayoutResume(nullptr);
        return;
    }
    auto resumes = std::make_unique<ParagraphResumes>();
    resumes->list = std::move(kept);
    flow.setLayoutResume(std::move(resumes));
}

/// Puts the cursor on the last item of the line; false when the line holds none.
bool putOnLastItem(Flow& flow, LEFlowContainer_IF& container, const LEBaseline_IF& line, int mode,
                   LEFlowCursor& cursor)
{
    std::unique_ptr<PW_LEBaselineCursor_IF> onLine = line.createCursor(mode);
    onLine->moveToEnd();
    onLine->prev();
    if (onLine->isAtEnd())
        return false;
    cursor = LEFlowCursor(&flow, LEFlowContainerCursor(container, *onLine));
    return true;
}

/// The pending mark before the paragraph; null for the flow's first.
const ContentStreamItem_IF* markBefore(Flow& flow, const ParagraphRange& paragraph)
{
    return paragraph.start == flow.begin() ? nullptr : *std::prev(paragraph.start);
}

/// `pendingOnly`: the pass goes on from where an earlier one stopped; the lines after its start
/// are that pass's old ones, text in order, and the first of them is where old layout may
/// still be valid. `resume`: it goes on inside the paragraph `from` stands at, after the
/// resume's line.
void reflowWithin(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to, const PassLimit& limit,
                  bool pendingOnly = false, const ParagraphResume* resume = nullptr)
{
    const GlyphNodeLayoutPass nodes;
    const LineDamageBatch damage;
    if (from.isAtEnd()) {
        // Only a content that does not end in a paragraph mark names no paragraph here; its
        // last paragraph is then unknown, and a full pass is as cheap as finding it.
        reflowFlow(flow);
        return;
    }
    const ParagraphRange& paragraph = from.current();
    const bool atFlowStart = paragraph.start == flow.begin();
    // A paragraph that goes on is its own previous one: its metrics are kept, not found again
    // in a text that may be as long as a book.
    const LineMetrics previous = resume        ? resume->progress.metrics
                                 : atFlowStart ? defaultLineMetrics()
                                               : previousParagraphMetrics(flow, paragraph);
    // The first text this pass lays out.
    const ContentPosition passStart = resume ? resume->progress.lineStart : paragraph.start;

    // The new lines go after the line that holds the previous paragraph's mark (or the line
    // where the paragraph stopped); the old lines from there on are replaced, empty ones included.
    constexpr int kDirectMapped = 1;
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    const LinePosition layoutEnd{containers.size(), 0};
    LEBaseline_IF* current = nullptr;
    LinePosition first;
    // The old layout still valid after the edit begins at `to`, a few lines after the start:
    // walking there from the start costs the edited paragraphs only, not the whole story.
    LEFlowCursor oldLayout(&flow, kDirectMapped);
    if (resume) {
        const std::optional<LinePosition> line = resumeLine(flow, *resume);
        if (!line || !putOnLastItem(flow, *resume->lineContainer, *resume->line, kDirectMapped, oldLayout)) {
            // Nowhere to go on from: everything is set again rather than left pending for ever.
            flow.clearLayoutPending();
            reflowFlow(flow);
            return;
        }
        current = const_cast<LEBaseline_IF*>(resume->line);
        first = {line->container, line->line + 1};
    } else if (!atFlowStart) {
        const ContentPosition mark = std::prev(paragraph.start);
        if (!findLineEndingWith(flow, mark, kDirectMapped, oldLayout) && !oldLayout.findContentPosition(mark))
            return;
        current = oldLayout.currentBaseline();
        LEFlowContainer_IF& container = const_cast<LEFlowContainer_IF&>(oldLayout.containerCursor()->container());
        const long index = flow.indexOfActiveFlowContainer(&container);
        const long line = container.indexOfBaseline(current);
        if (index < 0 || line < 0)
            return;
        first = {static_cast<std::size_t>(index), static_cast<std::size_t>(line) + 1};
    }
    if (pendingOnly) {
        // Walking item by item to the first paragraph would cross the whole story when no old
        // line holds it (new text): the old lines are compared from the first one on instead.
        if ((resume || !atFlowStart) && !oldLayout.moveToNextLine())
            oldLayout.moveToEnd();
    } else if (to.isAtEnd()) {
        oldLayout.moveToEnd();
    } else {
        const ContentPosition valid = to.current().start;
        // Straight to the line after the one that ends the paragraph before it, from the index
        // of paragraph ends: the old lines of a long paragraph taken out (a paste undone) are
        // not walked item by item.
        if (valid != flow.begin()) {
            const MarkLines::Line noted = MarkLines::of(flow).find(flow, std::prev(valid));
            LEFlowCursor afterMark(&flow, kDirectMapped);
            if (noted.baseline &&
                putOnLastItem(flow, *noted.container, *noted.baseline, kDirectMapped, afterMark) &&
                afterMark.moveToNextLine() && afterMark.currentContentPosition() == valid) {
                const long index = flow.indexOfActiveFlowContainer(noted.container);
                const long line = noted.container->indexOfBaseline(noted.baseline);
                if (index >= 0 && line >= 0 &&
                    !lineBefore({static_cast<std::size_t>(index), static_cast<std::size_t>(line) + 1}, first))
                    oldLayout = afterMark;
            }
        }
        if (oldLayout.isAtEnd() || oldLayout.currentContentPosition() != valid)
            moveToLineStartingWith(flow, first, valid, kDirectMapped, oldLayout);
    }

    // The marks where earlier passes stopped: those this pass lays out past are settled.
    const std::vector<const ContentStreamItem_IF*> pendingMarks = flow.pendingMarks();
    std::size_t passed = 0;
    const ContentStreamItem_IF* startMark = atFlowStart ? nullptr : *std::prev(paragraph.start);
    if (!pendingMarks.empty() && pendingMarks.front() == startMark)
        passed = 1;

    RepairBaselineManager manager(flow, current, previous, first.container, oldLayout);
    // A pass that goes on where one stopped goes on in its window.
    const bool keptWindow = resume && resume->context;
    const std::shared_ptr<PassContext> context = keptWindow ? resume->context : std::make_shared<PassContext>();
    PassContext& pass = *context;
    pass.setLines(&MarkLines::of(flow));
    pass.setLimit(&limit);
    ContentPosition stop = flow.end();
    LayoutStatus status = LayoutStatus::Complete;
    // Only a mark whose old line exists can be where the pass stops: the edited paragraphs are
    // laid out whole, unless one is long enough to stop between two of its lines.
    bool withinValidLayout = to.isAtEnd() ? false : to.current().start == paragraph.start;
    const ContentPosition validStart = to.isAtEnd() ? flow.end() : to.current().start;
    const ContentStreamItem_IF* deferredAt = nullptr;
    ContentPosition deferredPosition = flow.end();
    // The paragraph the pass stopped in (a long one, between two lines) or was refused in.
    std::optional<ParagraphRange> stoppedIn;
    bool stoppedWithinValidLayout = false;
    std::optional<ParagraphRange> refusedIn;
    bool firstParagraph = true;
    for (ParagraphIterator walker = from; !walker.isAtEnd(); walker.advance()) {
        const ParagraphRange& range = walker.current();
        if (range.start == validStart)
            withinValidLayout = true;
        const ParagraphProgress* progress = resume && firstParagraph ? &resume->progress : nullptr;
        firstParagraph = false;
        status = pass.layoutParagraph(range, flow.end(), manager, stop, progress, keptWindow);
        if (pass.resumeFailed()) {
            // The line the paragraph stopped at is not where its items say: set it all again.
            flow.clearLayoutPending();
            reflowFlow(flow);
            return;
        }
        if (status == LayoutStatus::Deferred) {
            stoppedIn = range;
            stoppedWithinValidLayout = withinValidLayout;
            break;
        }
        if (status == LayoutStatus::Refused)
            refusedIn = range;
        if (status != LayoutStatus::Complete)
            break;
        if (range.end == flow.end() || range.start == range.end)
            continue;
        const ContentStreamItem_IF* mark = *std::prev(range.end);
        if (!mark->isParagraphSeparator())
            continue;
        while (passed < pendingMarks.size() && pendingMarks[passed] == mark)
            ++passed;
        if (withinValidLayout && limit.reached(manager)) {
            deferredAt = mark;
            deferredPosition = std::prev(range.end);
            break;
        }
    }

    LinePosition end = layoutEnd;
    std::optional<ParagraphResume> stoppedResume;
    if (stoppedIn) {
        const ContentPosition resumeAt = pass.stoppedAt().lineStart;
        if (pendingOnly) {
            end = endOfPendingLines(flow, first, passStart, resumeAt);
        } else {
            // The old lines of the edited paragraphs go, up to the line after the mark that ends
            // them; in the paragraphs after those, the old lines of the text laid out anew.
            LinePosition edited = first;
            if (to.isAtEnd())
                edited = layoutEnd;
            else if (validStart != paragraph.start)
                edited = lineAfterMark(flow, first, *std::prev(validStart));
            end = stoppedWithinValidLayout && lineBefore(edited, layoutEnd)
                      ? endOfPendingLines(flow, edited, validStart, resumeAt)
                      : edited;
        }
        const ContentStreamItem_IF* entry = markBefore(flow, *stoppedIn);
        // An earlier stop in the same paragraph left its first lines and none of the rest after
        // them: they go as well, or text would follow them twice.
        if (const std::optional<ParagraphResume> earlier = findResume(flow, entry)) {
            if (const std::optional<LinePosition> line = resumeLine(flow, *earlier)) {
                const LinePosition after{line->container, line->line + 1};
                if (lineBefore(end, after))
                    end = after;
            }
        }
        const LinePosition reached{manager.containerIndex(), 0};
        if (lineBefore(end, reached))
            end = reached;
        std::vector<const ContentStreamItem_IF*> stillPending{entry};
        for (std::size_t index = passed; index < pendingMarks.size(); ++index)
            if (pendingMarks[index] != entry)
                stillPending.push_back(pendingMarks[index]);
        flow.setPendingMarks(std::move(stillPending));
        stoppedResume = ParagraphResume{entry, *stoppedIn, pass.stoppedAt(), pass.stoppedContainer(),
                                        pass.stoppedLine(), true, context};
    } else if (deferredAt) {
        end = pendingOnly ? endOfPendingLines(flow, first, passStart, std::next(deferredPosition))
                          : lineAfterMark(flow, first, deferredAt);
        // Old lines of later text in the containers the new lines reached would come before
        // them: they go too, and their text waits for the pass that goes on from here.
        const LinePosition reached{manager.containerIndex(), 0};
        if (lineBefore(end, reached))
            end = reached;
        std::vector<const ContentStreamItem_IF*> stillPending{deferredAt};
        // The later stops stay; the seams this pass went through are gone.
        stillPending.insert(stillPending.end(), pendingMarks.begin() + static_cast<long>(passed), pendingMarks.end());
        flow.setPendingMarks(std::move(stillPending));
    } else {
        switch (status) {
        case LayoutStatus::Overflow:
            flow.setOverflow(stop);
            flow.clearLayoutPending();
            break;
        case LayoutStatus::Refused: {
            // The unchanged line and every line after it stay, and so does every stop after it.
            const long index = flow.indexOfActiveFlowContainer(manager.unchangedContainer());
            const long line = manager.unchangedContainer()->indexOfBaseline(manager.unchangedLine());
            if (index >= 0 && line >= 0)
                end = {static_cast<std::size_t>(index), static_cast<std::size_t>(line)};
            if (pendingMarks.empty())
                break;
            std::vector<const ContentStreamItem_IF*> remaining(pendingMarks.begin() + static_cast<long>(passed),
                                                               pendingMarks.end());
            // Met among the first lines of a paragraph where an earlier pass stopped: no line
            // holds the rest of that paragraph, which still waits.
            const ContentStreamItem_IF* entry = refusedIn ? markBefore(flow, *refusedIn) : nullptr;
            if (refusedIn && passed > 0 && pendingMarks[passed - 1] == entry) {
                if (const std::optional<ParagraphResume> earlier = findResume(flow, entry)) {
                    const std::optional<LinePosition> lastLine = resumeLine(flow, *earlier);
                    if (!lastLine || !lineBefore(*lastLine, end))
                        remaining.insert(remaining.begin(), entry);
                }
            }
            flow.setPendingMarks(std::move(remaining));
            break;
        }
        case LayoutStatus::Complete:
        case LayoutStatus::Deferred:
            flow.clearOverflow();
            flow.clearLayoutPending();
            break;
        }
    }
    pass.setLimit(nullptr);
    removeReplacedLines(flow, first, end);
    manager.commitBaselines();
    keepResumes(flow, stoppedResume);
    if (deferredAt || stoppedIn)
        noteLayoutLeftPending();
}

/// Takes back the trust of every resume of the flow: its text changed before a pass could see
/// where.
void distrustResumes(Flow& flow)
{
    if (std::vector<ParagraphResume>* list = resumesOf(flow))
        for (ParagraphResume& resume : *list)
            resume.trusted = false;
}

} // namespace

void reflowFrom(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to)
{
    if (flow.layoutPending() && !from.isAtEnd()) {
        const ContentPosition start = from.current().start;
        const ContentPosition previousMark = start == flow.begin() ? flow.end() : std::prev(start);
        // A pass that starts among lines already out of date could not tell which of them
        // it settles: what is pending goes first. The edit may have changed a paragraph where
        // an earlier pass stopped, so none goes on from where it stopped.
        if (!startsWithinFreshLayout(flow, previousMark)) {
            distrustResumes(flow);
            flow.finishLayout();
        }
    }
    PassLimit limit;
    if (const std::optional<long> shown = lastShownContainer(flow))
        limit.lastContainer = static_cast<std::size_t>(std::max(0L, *shown));
    reflowWithin(flow, from, to, limit);
}

namespace {

/// Lays out what is pending from the first pending mark (or the line a long paragraph stopped
/// after) until the limit is reached.
void reflowPendingWithin(Flow& flow, const PassLimit& limit)
{
    if (!flow.layoutPending())
        return;
    const ContentStreamItem_IF* entry = flow.pendingMarks().front();
    const std::optional<ParagraphResume> resume = findResume(flow, entry);
    if (resume && resume->trusted && resumeLine(flow, *resume)) {
        const ParagraphIterator from = ParagraphIterator::at(flow, resume->paragraph);
        reflowWithin(flow, from, from, limit, /*pendingOnly=*/true, &*resume);
        return;
    }
    const std::optional<ContentPosition> mark = firstPendingMarkPosition(flow);
    if (!mark) {
        flow.clearLayoutPending();
        reflowFlow(flow);
        return;
    }
    if (resume) {
        // The lines after the mark may be the first lines of a paragraph whose rest no line
        // holds; none of them can be trusted to meet the new layout: they go, and the layout
        // goes on without comparing.
        LinePosition after;
        if (*mark != flow.end()) {
            const std::optional<LinePosition> line = lineOfMark(flow, *mark);
            if (!line) {
                flow.clearLayoutPending();
                reflowFlow(flow);
                return;
            }
            after = {line->container, line->line + 1};
        }
        {
            const LineDamageBatch damage;
            removeReplacedLines(flow, after, {flow.flowContainers().size(), 0});
        }
        keepResumes(flow, std::nullopt, entry, /*drop=*/true);
    }
    ParagraphIterator from(flow);
    if (*mark != flow.end()) {
        const ContentPosition next = std::next(*mark);
        if (next == flow.end()) {
            flow.clearLayoutPending();
            return;
        }
        from = ParagraphIterator::containing(flow, next);
    }
    reflowWithin(flow, from, from, limit, /*pendingOnly=*/true);
}

} // namespace

void reflowPending(Flow& flow, std::chrono::steady_clock::time_point deadline)
{
    PassLimit limit;
    limit.deadline = deadline;
    reflowPendingWithin(flow, limit);
}

long firstPendingContainer(Flow& flow)
{
    if (!flow.layoutPending())
        return -1;
    // Where a long paragraph stopped, its lines are right up to the last one set.
    if (const std::optional<ParagraphResume> resume = findResume(flow, flow.pendingMarks().front());
        resume && resume->trusted) {
        if (const std::optional<LinePosition> line = resumeLine(flow, *resume))
            return static_cast<long>(line->container);
    }
    const std::optional<ContentPosition> mark = firstPendingMarkPosition(flow);
    if (!mark || *mark == flow.end())
        return 0;
    const std::optional<LinePosition> line = lineOfMark(flow, *mark);
    return line ? static_cast<long>(line->container) : 0;
}

void reflowPendingThrough(Flow& flow, std::size_t lastContainer)
{
    PassLimit limit;
    limit.lastContainer = lastContainer;
    reflowPendingWithin(flow, limit);
}

} // namespace Q7_NS
