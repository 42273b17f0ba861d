#include "core_engine/text/q7_reflow.h"

#include "core_engine/text/q7_reflow_pass.h"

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
#include "core_engine/text/q7_line_items.h"

#include "core_engine/document/q7_content_stream_items.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_object_id_if.h"
#include "core_engine/styles/q7_content_style_manager.h"
#include "core_engine/styles/q7_cs_item_style.h"
#include "core_engine/styles/q7_cs_para_style.h"
#include "core_engine/styles/q7_font_manager.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <chrono>
#include <optional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>
namespace Q7_NS {

using namespace reflow_detail;

namespace {

/// Segments within this of each other are the same width.
constexpr double kWidthTolerance = 1e-6;

/// The windows of a long paragraph in a pass that may stop early: the first one enough for a
/// few columns of lines, later ones larger (the context around each costs less), but none so
/// large that building it takes more than a slice's worth of time.
constexpr std::size_t kFirstWindowItems = 1 << 13;
constexpr std::size_t kLargestWindowItems = 1 << 14;
/// A paragraph set from all of its items at once may still wait between two of its lines in
/// a pass that may stop, once it is longer than this: long enough that setting it whole would
/// overrun a layout slice, short enough that the book's ordinary paragraphs are set whole.
constexpr std::size_t kStoppableItems = 1 << 11;
/// The smallest window a pass with a budget builds however little time is left: a few lines.
constexpr std::size_t kSmallestWindowItems = 1 << 9;
/// Builds and finishes this small say too little about the machine's pace to go by.
constexpr std::size_t kTimedWindowItems = 1 << 8;
constexpr std::size_t kTimedFinishLines = 8;

/// A long paragraph is set window by window, so that its items (a few hundred bytes a
/// character) never exist for the whole of a paragraph as long as a book. The context on
/// either side of a window makes what an item is (its break opportunities, its kerning) what
/// it would be among all of the paragraph's items.
ParagraphWindow g_window;

bool g_shapedWords = true;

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
/// Whether the item stands for a content item, and which.
bool isContentItem(LayoutItemPosition at) { return (*at)->isContentItem(); }
bool isContentItem(ShapedItemPosition at) { return at->isContentItem(); }
ContentPosition contentPositionOf(LayoutItemPosition at) { return (*at)->contentPosition(); }
ContentPosition contentPositionOf(ShapedItemPosition at) { return at->position; }

template <LineItemPosition Position>
bool endsParagraph(Position start, Position end, ContentPosition flowEnd)
{
    if (std::distance(start, end) < 2)
        return false;
    const Position beforeBreak = std::prev(end, 2);
    return isContentItem(beforeBreak) && contentPositionOf(beforeBreak) != flowEnd &&
           (*contentPositionOf(beforeBreak))->isParagraphSeparator();
}

/// The widths of a piece of a split word: every item measured as inside the line.
template <LineItemPosition Position>
LineMeasure measureInsideLine(Position start, Position end)
{
    LineMeasure measure;
    double position = 0.0;
    for (Position at = start; at != end; ++at) {
        const double width = LineItems<Position>::measure(at, kInsideLine, position).x;
        const StretchShrink factors = LineItems<Position>::stretchShrink(at);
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
    return PWHyperlinkCSItem::from(*source);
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

} // namespace

namespace reflow_detail {

Clock::time_point passClockNow()
{
    const LayoutPassClock& clock = LayoutPassClockSeam::installed();
    return clock ? clock() : Clock::now();
}

PassCosts& passCosts()
{
    thread_local PassCosts costs;
    return costs;
}

namespace {

double milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

void takeIn(double& figure, double sample) { figure = figure > 0.0 ? (figure + sample) / 2.0 : sample; }

} // namespace

void PassCosts::noteWindow(std::size_t items, Clock::duration took)
{
    if (items >= kTimedWindowItems && took > Clock::duration::zero())
        takeIn(windowItemsPerMs, static_cast<double>(items) / milliseconds(took));
}

void PassCosts::noteFinish(std::size_t lines, Clock::duration took)
{
    if (lines >= kTimedFinishLines)
        takeIn(finishMsPerLine, milliseconds(took) / static_cast<double>(lines));
}

Clock::duration PassLimit::timeLeft(std::size_t lines) const
{
    if (!budget)
        return Clock::duration::max();
    const auto finishing = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(passCosts().finishMsPerLine * static_cast<double>(lines)));
    return *budget - (passClockNow() - started) - finishing;
}

MarkLines& MarkLines::of(const Flow& flow)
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

MarkLines::Line MarkLines::find(const Flow& flow, ContentPosition mark) const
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

MarkLines::Line MarkLines::findItem(const Flow& flow, const ContentStreamItem_IF* mark) const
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

std::size_t PassContext::takeShapedWindow(ContentPosition first, ContentPosition from, int64_t fromIndex,
                                          std::size_t built, Clock::time_point buildStart)
{
    m_window.isShaped = true;
    m_window.runKinds = LineRunKinds{false, false, false};
    m_window.decidable = m_window.shaped.size();
    passCosts().noteWindow(built, Clock::now() - buildStart);
    std::size_t start = 0;
    // Every shaped glyph stands for a plain character, the first (and only) record of its item.
    if (first != from || fromIndex != 0) {
        while (start != m_window.shaped.size() &&
               !(m_window.shaped[start].isContentItem() && m_window.shaped[start].position == from && fromIndex == 0))
            ++start;
    }
    return start;
}

std::size_t PassContext::buildWindow(const ParagraphRange& paragraph, ContentPosition flowEnd,
                                     const CSParaStyle& style, LEFlowContainer_IF* container, ContentPosition from,
                                     int64_t fromIndex, std::size_t size)
{
    LayoutItemList& items = m_window.items;
    // The old items point into the expanded records, which are about to be made again.
    items.clear();
    m_window.shaped.clear();
    m_window.isShaped = false;
    m_runs.clear();
    m_lastRun[0] = m_lastRun[1] = 0;
    // The stretch built: the window with its context, clipped to the paragraph.
    const ContentPosition first = size == 0 ? paragraph.start : movedBackBy(from, g_window.context, paragraph.start);
    const ContentPosition limit = size == 0 ? paragraph.end : advancedBy(from, size, paragraph.end);
    const ContentPosition end = size == 0 ? paragraph.end : advancedBy(limit, g_window.context, paragraph.end);
    const bool reachesEnd = end == paragraph.end;
    const Clock::time_point buildStart = Clock::now();
    // A paragraph set whole from shaped words where it can be: its lines are those its layout
    // items would set. A hyphenated one takes its breaks from its records.
    if (size == 0 && g_shapedWords && !style.layout.hyphenate) {
        if (m_shaper.build(paragraph.start, paragraph.end, style, flowEnd, finalMarkOf(paragraph.end, flowEnd),
                           *m_cache, m_window.shaped))
            return takeShapedWindow(first, from, fromIndex, m_window.shaped.size(), buildStart);
    }
    expandRange(first, std::prev(end), container);
    BreakOpportunities breaks(m_expanded, style);
    breaks.rebuild();
    LayoutItemBuilder builder(m_expanded, breaks, style, flowEnd,
                              reachesEnd ? finalMarkOf(paragraph.end, flowEnd) : nullptr, *m_cache);
    if (size == 0 && g_shapedWords && style.layout.hyphenate && builder.buildShaped(m_window.shaped))
        return takeShapedWindow(first, from, fromIndex, m_expanded.size(), buildStart);
    builder.build(items);
    m_window.runKinds = builder.runKinds();
    passCosts().noteWindow(m_expanded.size(), Clock::now() - buildStart);

    const auto isRecordOf = [&](const LayoutItem_IF& item, ContentPosition content, int64_t index) {
        return item.isContentItem() && item.contentPosition() == content &&
               (**item.expandedPosition()).index == index;
    };
    LayoutItemPosition start = items.begin();
    if (first != from || fromIndex != 0) {
        while (start != items.end() && !isRecordOf(**start, from, fromIndex))
            ++start;
    }
    m_window.decidable = items.size();
    if (!reachesEnd) {
        // The first item of the first record that stands for `limit` or comes after it.
        auto record = m_expanded.begin();
        while (record != m_expanded.end() && (*record)->source != limit)
            ++record;
        for (LayoutItemPosition at = start; at != items.end(); ++at) {
            if ((*at)->isContentItem() && (*at)->expandedPosition() >= record) {
                m_window.decidable = static_cast<std::size_t>(at - items.begin());
                break;
            }
        }
    }
    return static_cast<std::size_t>(start - items.begin());
}

ContentPosition PassContext::contentPositionAt(std::size_t index) const
{
    return m_window.isShaped ? m_window.shaped[index].position : m_window.items[index]->contentPosition();
}

bool PassContext::startsContentItem(std::size_t index) const
{
    if (m_window.isShaped)
        return m_window.shaped[index].isContentItem();
    const LayoutItem_IF& item = *m_window.items[index];
    return item.isContentItem() && (**item.expandedPosition()).index == 0;
}

bool PassContext::endsWithOwnMark(const ParagraphRange& paragraph, ContentPosition flowEnd, const LEBaseline_IF& line)
{
    if (paragraph.end == flowEnd || paragraph.start == paragraph.end)
        return false;
    const std::optional<ContentPosition> item = lastContentPosition(line);
    return item && *item == std::prev(paragraph.end);
}

/// What every line of the paragraph being set shares, and where its lines stand.
struct PassContext::Setting {
    Setting(const ParagraphRange& paragraph, ContentPosition flowEnd, const CSParaStyle& style, const LineMetrics& metrics)
        : paragraph(paragraph), flowEnd(flowEnd), style(style), metrics(metrics)
    {
    }

    const ParagraphRange& paragraph;
    ContentPosition flowEnd;
    const CSParaStyle& style;
    LineMetrics metrics;
    /// Every window is expanded for the container the paragraph starts in, as the paragraph
    /// would be whole.
    LEFlowContainer_IF* expansionContainer = nullptr;
    std::size_t largestWindow = 0;
    /// The content items of the current window; 0 while the paragraph is set whole.
    std::size_t windowSize = 0;
    /// A paragraph set whole that may still wait between two of its lines.
    bool stopsWhole = false;
    bool justified = false;
    /// The first item not yet placed, by its index in the window.
    std::size_t at = 0;
    /// A paragraph that goes on from one of its lines has had its first line.
    bool firstLine = true;
    /// The window was built for the line being set, which still reached beyond it.
    bool windowStartsWithLine = false;
};

PassContext::Setting PassContext::startParagraph(const ParagraphRange& paragraph, ContentPosition flowEnd,
                                                 BaselineManager& manager, const ParagraphProgress* resume,
                                                 bool keptWindow)
{
    const CSParaStyle& style = paragraphStyleOf(paragraph);
    Setting setting(paragraph, flowEnd, style, resume ? resume->metrics : lineMetricsForParagraph(paragraph));
    setting.expansionContainer = resume ? resume->expansionContainer : manager.currentContainer();
    const bool mayStop = m_limit && m_limit->any();
    const bool budgeted = m_limit && m_limit->budget;
    // A pass with a budget keeps to windows whose items (with their context) the item pools
    // keep between windows: larger ones would have their memory given back and taken anew,
    // page by page, every time.
    setting.largestWindow = std::min(g_window.items, budgeted ? kFirstWindowItems : mayStop ? kLargestWindowItems
                                                                                           : g_window.items);
    if (resume) {
        setting.windowSize = resume->windowSize;
    } else if (budgeted) {
        // Set whole only when building all of it fits the time left.
        const std::size_t first = windowWithinBudget(std::min(g_window.items, kFirstWindowItems));
        setting.windowSize = longerThan(paragraph, first) ? first : 0;
    } else {
        setting.windowSize = !longerThan(paragraph, 2 * g_window.items) ? 0
                             : mayStop                                    ? std::min(g_window.items, kFirstWindowItems)
                                                                          : g_window.items;
    }
    // One set whole waits between two lines too once it is long: its items stay with the
    // context, as a window's do, for the pass that goes on.
    setting.stopsWhole = mayStop && setting.windowSize == 0 && (resume || longerThan(paragraph, kStoppableItems));
    setting.justified = isJustified(style.layout.justification_type);
    setting.firstLine = resume == nullptr;
    const ContentPosition firstContent = resume ? resume->lineStart : paragraph.start;
    setting.at = resume && keptWindow ? resume->item
                                      : buildWindow(paragraph, flowEnd, style, setting.expansionContainer, firstContent,
                                                    0, setting.windowSize);
    return setting;
}

bool PassContext::buildWindowForLine(Setting& setting)
{
    // The line reaches into the window's context: it is set from a window that starts with
    // it, a larger one if even that one is too short for the line. (Only layout items make
    // windows: a paragraph is set from shaped items only whole.)
    const LayoutItem_IF& first = *m_window.items[setting.at];
    const ContentPosition lineStart = first.contentPosition();
    const int64_t lineStartIndex = (**first.expandedPosition()).index;
    if (setting.windowStartsWithLine)
        setting.windowSize *= 2;
    else
        setting.windowSize = windowWithinBudget(
            std::max(setting.windowSize, std::min(2 * setting.windowSize, setting.largestWindow)));
    setting.at = buildWindow(setting.paragraph, setting.flowEnd, setting.style, setting.expansionContainer, lineStart,
                             lineStartIndex, setting.windowSize);
    setting.windowStartsWithLine = true;
    return setting.at != m_window.size();
}

template <LineItemPosition Position>
PassContext::SegmentSet PassContext::setSegmentOf(Position begin, Position listEnd, Setting& setting,
                                                  LEBaseline_IF& baseline, std::size_t index, double indent,
                                                  const BaselineManager& manager, LineInk& ink)
{
    const ParagraphLayoutAttributes& layout = setting.style.layout;
    LEBaselineSegments& segments = baseline.segments();
    LEBaselineSegment_IF& segment = *segments[index];
    const double leftInset = index == 0 ? indent : 0.0;
    const double rightInset = index + 1 == segments.size() ? layout.right_indent : 0.0;
    const double width = segment.length() - leftInset - rightInset;
    const Position start = begin + static_cast<std::ptrdiff_t>(setting.at);
    BasicBreakSearchState<Position> state(start, listEnd);
    Position end = setting.justified ? findJustifiedBreak(width, state) : findRaggedBreak(width, state);
    if (state.furthest > begin + static_cast<std::ptrdiff_t>(m_window.decidable))
        return buildWindowForLine(setting) ? SegmentSet::WindowBuilt : SegmentSet::NoItem;
    const bool split = end != state.candidateEnd;
    LineMeasure measure = state.candidateMeasure;
    if (split) {
        end = placeSplitWord(state, end,
                             widerSegmentFollows(baseline, index, width, layout.right_indent, manager.currentContainer()));
        if (end == start)
            return SegmentSet::Passed;
        measure = measureInsideLine(start, end);
    }
    const bool lastLine = !split && endsParagraph(start, end, setting.flowEnd);
    alignLine(layout.justification_type, start, end, segment.length(), leftInset, rightInset, measure, lastLine, split);
    if constexpr (std::is_same_v<Position, ShapedItemPosition>)
        placeShapedLine(start, end, segment, split, ink);
    else
        placeLine(baseline, start, end, segment, split, setting.flowEnd, m_window.runKinds);
    setting.at = static_cast<std::size_t>(end - begin);
    setting.firstLine = false;
    setting.windowStartsWithLine = false;
    return SegmentSet::Placed;
}

PassContext::SegmentSet PassContext::setSegment(Setting& setting, LEBaseline_IF& baseline, std::size_t index,
                                                double indent, const BaselineManager& manager, LineInk& ink)
{
    if (m_window.isShaped)
        return setSegmentOf(m_window.shaped.begin(), m_window.shaped.end(), setting, baseline, index, indent, manager,
                            ink);
    return setSegmentOf(m_window.items.cbegin(), m_window.items.cend(), setting, baseline, index, indent, manager, ink);
}

const PassContext::KnownRun* PassContext::knownRun(const ShapedItem& item)
{
    std::size_t& last = m_lastRun[item.mark ? 1 : 0];
    if (last < m_runs.size() && m_runs[last].style == item.style && m_runs[last].mark == item.mark)
        return &m_runs[last];
    for (std::size_t index = 0; index < m_runs.size(); ++index) {
        if (m_runs[index].style == item.style && m_runs[index].mark == item.mark) {
            last = index;
            return &m_runs[index];
        }
    }
    return nullptr;
}

bool PassContext::plainGlyphOf(const ShapedItem& item, PlainGlyph& glyph)
{
    if (const KnownRun* known = knownRun(item)) {
        // What the factory does for every further glyph of the run: its ink must be the one
        // the run has for that glyph.
        if (!holdsInk(*known, item))
            return false;
        glyph = LEBaselineBase::plainGlyphWith(item.position, item.drawn, known->details);
        return true;
    }
    GlyphNodeFactory_IF* factory = GlyphNodeFactorySeam::installed().get();
    if (!factory)
        return false;
    // Asked as the layout item asks: a character's own glyph, or its mark in the mark font.
    GlyphNodeRequest request;
    request.glyph = static_cast<int32_t>(item.drawn);
    request.style = item.style;
    request.substituteFont = item.mark ? FontManagerImpl::instance().getDefaultFont() : nullptr;
    request.bounds = item.metrics->bounds;
    request.mark = item.mark;
    CSItemPlacement placement;
    placement.contentPosition = item.position;
    placement.ascent = item.style->font.effectiveMetrics.ascent;
    placement.descent = item.style->font.effectiveMetrics.descent;
    placement.baselineShift = item.style->font.baselineShift;
    placement.expansionIndex = 0;
    placement.expansionLength = 1;
    if (!factory->makePlainGlyph(request, placement, glyph))
        return false;
    m_runs.push_back(KnownRun{item.style, item.mark, &GlyphRunStyle::at(static_cast<uint32_t>(glyph.run)),
                              LEBaselineBase::detailBitsOf(glyph),
                              std::make_unique<std::array<const GlyphMetrics*, 256>>()});
    return true;
}

std::unique_ptr<LE_IF> PassContext::nodeOf(const ShapedItem& item, LineEnd lineEnd)
{
    if (m_plainRecord.empty())
        m_plainRecord.push_back(std::make_unique<PWExpandedCSItem>());
    if (item.kind == ShapedItem::Kind::Break) {
        // A hyphenation point's hyphen, as makeBreakItem makes it.
        GlyphItemFields fields;
        fields.expandedPosition = m_plainRecord.cend();
        fields.contentPosition = item.position;
        fields.glyph = static_cast<int32_t>(item.drawn);
        fields.advance = item.metrics->advance;
        fields.glyphBounds = &item.metrics->bounds;
        fields.itemStyle = item.style;
        fields.secondaryIndex = item.secondaryIndex;
        fields.tracking = item.tracking;
        fields.contentItem = false;
        return GlyphLayoutItem(fields).createNode(lineEnd);
    }
    m_plainRecord.front()->source = item.position;
    const ExpandedPosition record = m_plainRecord.cbegin();
    const StretchShrink factors = item.stretchy ? StretchShrink{0.5, 0.5} : StretchShrink{};
    std::unique_ptr<LayoutItem_IF> layoutItem =
        std::make_unique<GlyphLayoutItem>(record, item.position, static_cast<int32_t>(item.drawn), *item.metrics,
                                          item.style, item.secondaryIndex, PWPosition(), item.tracking, factors,
                                          item.collapsible);
    if (item.mark)
        layoutItem = std::make_unique<FilteredGlyphLayoutItem>(std::move(layoutItem), static_cast<int32_t>(item.drawn),
                                                               FontManagerImpl::instance().getDefaultFont(),
                                                               *item.metrics);
    return layoutItem->createNode(lineEnd);
}

void PassContext::placeShapedLine(ShapedItemPosition first, ShapedItemPosition end, LEBaselineSegment_IF& segment,
                                  bool split, LineInk& ink)
{
    // As placeLine: the line's room is made once for every glyph and the hyphen at its end.
    const bool hyphenAtEnd = !split && first != end && std::prev(end)->kind == ShapedItem::Kind::Break &&
                             std::prev(end)->breakSpec.hyphen != 0;
    std::size_t count = hyphenAtEnd ? 1 : 0;
    for (ShapedItemPosition at = first; at != end; ++at)
        count += at->kind == ShapedItem::Kind::Glyph ? 1 : 0;
    segment.willAddItemNodes(count);
    const double segmentStart = segment.startOffset();
    // The common case, a glyph of a run met before on a straight line, is written to the line
    // directly, as its segment would pass it on. A line's glyphs alternate between a text's
    // run and its blanks' marks: the run, palette slot and noted inks of each are kept apart.
    // The ink is united in a copy of the line's union that lives in registers, not in memory
    // every write to the line's list could have changed.
    std::optional<LEBaselineBase::KeptWriter> writer;
    if (ink.line)
        writer.emplace(*ink.line);
    LEStraightBaseline::InkUnion united = ink.united;
    struct Known {
        const CSItemStyle* style = nullptr;
        const KnownRun* run = nullptr;
        const GlyphMetrics** noted = nullptr;
        uint32_t slot = LEBaselineBase::KeptWriter::kNoSlot;
    };
    std::array<Known, 2> knownOf{};
    const auto forget = [&] { knownOf = {}; };
    for (ShapedItemPosition at = first; at != end; ++at) {
        const ShapedItem& item = *at;
        if (item.kind == ShapedItem::Kind::Break) {
            if (hyphenAtEnd && std::next(at) == end) {
                if (writer)
                    writer->done();
                if (std::unique_ptr<LE_IF> node = nodeOf(item, kAtLineEnd))
                    segment.addItemNode(std::move(node), item.offset, item.placedWidth);
            }
            continue;
        }
        if (writer && writer->open()) {
            Known& known = knownOf[item.mark ? 1 : 0];
            if (item.style != known.style) {
                known.style = item.style;
                known.run = knownRun(item);
                known.slot = known.run ? writer->slotOf(known.run->details) : LEBaselineBase::KeptWriter::kNoSlot;
                known.noted = known.run ? known.run->noted->data() : nullptr;
            }
            if (known.slot != LEBaselineBase::KeptWriter::kNoSlot &&
                (known.noted[item.drawn % 256] == item.metrics || holdsInk(*known.run, item))) {
                const double along = segmentStart + item.offset;
                if (writer->write(item.position, item.drawn, known.slot, along)) {
                    united.add(item.metrics->bounds, along);
                    continue;
                }
            }
        }
        // Through the segment; the runs known and the line's palette may grow here.
        if (writer)
            writer->done();
        forget();
        PlainGlyph glyph{};
        if (!plainGlyphOf(item, glyph)) {
            const LineEnd lineEnd = !split && std::next(at) == end ? kAtLineEnd : kInsideLine;
            if (std::unique_ptr<LE_IF> node = nodeOf(item, lineEnd))
                segment.addItemNode(std::move(node), item.offset, item.placedWidth);
        } else if (segment.addPlainGlyph(glyph, item.offset)) {
            if (ink.line)
                united.add(item.metrics->bounds, segment.startOffset() + item.offset);
        } else {
            // A segment that keeps no plain glyphs takes the node the glyph's values make.
            segment.addItemNode(LEGlyphCSItem::make(glyph), item.offset, item.placedWidth);
        }
        if (writer)
            writer->reopen();
    }
    ink.united = united;
}

bool PassContext::setLine(Setting& setting, LEBaseline_IF& baseline, const BaselineManager& manager)
{
    const ParagraphLayoutAttributes& layout = setting.style.layout;
    const double indent = setting.firstLine ? layout.first_indent : layout.left_indent;
    const std::size_t segments = baseline.segments().size();
    // The shaped glyphs' ink, united as they are placed on a straight line.
    LineInk ink;
    if (m_window.isShaped)
        ink.line = dynamic_cast<LEStraightBaseline*>(&baseline);
    if (ink.line)
        ink.united.follow(*ink.line);
    for (std::size_t index = 0; index < segments && setting.at != m_window.size(); ++index) {
        switch (setSegment(setting, baseline, index, indent, manager, ink)) {
        case SegmentSet::Placed:
        case SegmentSet::Passed:
            break;
        case SegmentSet::WindowBuilt:
            // The same segment again, from the window built for the line.
            --index;
            break;
        case SegmentSet::NoItem:
            return false;
        }
    }
    if (ink.line)
        ink.line->takeKeptGlyphBounds(ink.united);
    return true;
}

std::size_t PassContext::windowWithinBudget(std::size_t wanted) const
{
    const double rate = passCosts().windowItemsPerMs;
    if (!m_limit || !m_limit->budget || rate <= 0.0)
        return wanted;
    const double left = std::max(0.0, std::chrono::duration<double, std::milli>(m_limit->timeLeft(0)).count());
    const double items = rate * left / 2.0 - 2.0 * static_cast<double>(g_window.context);
    const std::size_t least = std::min(kSmallestWindowItems, wanted);
    return items <= static_cast<double>(least) ? least : std::min(wanted, static_cast<std::size_t>(items));
}

bool PassContext::mayWaitBefore(const Setting& setting, const BaselineManager& manager,
                                const LEFlowContainer_IF* container) const
{
    // A paragraph may wait between two lines where the next line starts with the first record
    // of a content item: a later pass builds its window from there, or goes on in the items
    // this context keeps.
    if (!m_limit || setting.firstLine || !container || !startsContentItem(setting.at))
        return false;
    // Past the containers a window shows only a long one waits; any once the time is spent,
    // since a paragraph of a few thousand characters on a loaded machine would overrun a slice.
    const bool longParagraph = setting.windowSize != 0 || setting.stopsWhole;
    return (longParagraph && m_limit->pastContainer(manager)) || m_limit->timeSpent(manager);
}

LayoutStatus PassContext::layoutParagraph(const ParagraphRange& paragraph, ContentPosition flowEnd,
                                          BaselineManager& manager, ContentPosition& stop,
                                          const ParagraphProgress* resume, bool keptWindow)
{
    m_resumeFailed = false;
    if (paragraph.start == paragraph.end)
        return LayoutStatus::Complete;
    Setting setting = startParagraph(paragraph, flowEnd, manager, resume, keptWindow);
    if (m_window.size() == 0 || setting.at == m_window.size()) {
        m_resumeFailed = resume != nullptr;
        return LayoutStatus::Complete;
    }
    for (;;) {
        std::unique_ptr<LEBaseline_IF> baseline = manager.nextBaseline(paragraph, setting.metrics, setting.firstLine);
        LEFlowContainer_IF* container = manager.currentContainer();
        if (!baseline) {
            stop = contentPositionAt(setting.at);
            return LayoutStatus::Overflow;
        }
        if (!setLine(setting, *baseline, manager))
            return LayoutStatus::Complete;
        baseline->releaseSpareRoom();
        // Looked at before the manager takes the line, which it may drop.
        // (A window built for a line changes the items.)
        const bool endsWithMark = setting.at == m_window.size() && endsWithOwnMark(paragraph, flowEnd, *baseline);
        const LEBaseline_IF* placed = baseline.get();
        if (!manager.acceptLine(std::move(baseline), setting.metrics))
            return LayoutStatus::Refused;
        if (setting.at == m_window.size()) {
            if (endsWithMark && m_lines && container)
                m_lines->note(*std::prev(paragraph.end), container, placed);
            return LayoutStatus::Complete;
        }
        if (mayWaitBefore(setting, manager, container)) {
            m_stoppedAt = ParagraphProgress{contentPositionAt(setting.at), setting.expansionContainer,
                                            setting.windowSize, setting.metrics, setting.at};
            m_stoppedLine = placed;
            m_stoppedContainer = container;
            return LayoutStatus::Deferred;
        }
    }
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
        if (onLine->isAtEnd() || onLine->currentContentPosition() != mark)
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

} // namespace reflow_detail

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

bool shapedWordLayout() { return g_shapedWords; }

void setShapedWordLayout(bool on) { g_shapedWords = on; }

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

} // namespace Q7_NS
