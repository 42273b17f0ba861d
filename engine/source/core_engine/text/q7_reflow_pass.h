#pragma once

// What the whole and the incremental passes of the reflow share: the pass context that sets a
// paragraph's lines, where a pass may stop, and the index of the lines that end paragraphs.
// Not part of text layout's interface (q7_reflow.h is).

#include "core_engine/text/q7_baseline_manager.h"
#include "core_engine/text/q7_glyph_metrics_cache.h"
#include "core_engine/text/q7_layout_item_builder.h"
#include "core_engine/text/q7_line_alignment.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "core_engine/text/q7_reflow.h"
#include "core_engine/text/q7_shaped_items.h"
#include "core_engine/text/q7_shaped_paragraph.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Q7_NS::reflow_detail {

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
    static MarkLines& of(const Flow& flow);

    void note(const ContentStreamItem_IF* mark, LEFlowContainer_IF* container, const LEBaseline_IF* baseline)
    {
        m_lines[mark] = Line{container, baseline};
    }

    /// The noted line of the mark if it is still a line of the flow that ends with the mark.
    Line find(const Flow& flow, ContentPosition mark) const;
    /// As find, for the mark's item.
    Line findItem(const Flow& flow, const ContentStreamItem_IF* mark) const;

private:
    static constexpr std::size_t kKeptFlows = 4;

    const Flow* m_flow = nullptr;
    std::unordered_map<const ContentStreamItem_IF*, Line> m_lines;
};

using Clock = std::chrono::steady_clock;

/// What a pass with a budget reads the time from (LayoutPassClockSeam, else the steady clock).
Clock::time_point passClockNow();

/// What the parts of a pass that cannot stop half-way took lately on this thread, which a pass
/// with a budget plans in: building a window of items, and finishing the pass (its lines put
/// into their containers with their bounds and damage).
struct PassCosts {
    /// Items of a window built per millisecond; 0 until a build was timed.
    double windowItemsPerMs = 0.0;
    /// Milliseconds of finishing per line set.
    double finishMsPerLine = 0.0;

    /// Takes in a timed build of `items` items or finish of `lines` lines (short ones say too
    /// little to go by), halfway from the last figure.
    void noteWindow(std::size_t items, Clock::duration took);
    void noteFinish(std::size_t lines, Clock::duration took);
};
PassCosts& passCosts();

/// Where a pass may leave the rest of the story for later: once its lines are past the
/// container `lastContainer`, at a paragraph end or between two lines of a paragraph long
/// enough to be set window by window (what a window shows is laid out whole); or once it has
/// spent its budget by its own clock, at the end of any line, keeping in hand what finishing
/// the lines it set will take.
struct PassLimit {
    std::optional<std::size_t> lastContainer;
    /// What the pass may spend, counted from start(); none: the pass is not limited in time.
    std::optional<Clock::duration> budget;
    Clock::time_point started{};

    /// Starts the pass's clock.
    void start()
    {
        if (budget)
            started = passClockNow();
    }
    bool pastContainer(const BaselineManager& manager) const
    {
        return lastContainer && manager.containerIndex() > *lastContainer;
    }
    /// What is left of the budget, with finishing `lines` lines kept in hand (none without one).
    Clock::duration timeLeft(std::size_t lines) const;
    bool timeSpent(const BaselineManager& manager) const
    {
        return budget && timeLeft(manager.linesAccepted()) <= Clock::duration::zero();
    }
    bool reached(const BaselineManager& manager) const { return pastContainer(manager) || timeSpent(manager); }
    /// Whether the pass may stop before the story's end at all.
    bool any() const { return lastContainer || budget; }

    /// When the pass's walk over the paragraphs ended and how many lines it set, for the time
    /// its finish takes to be noted.
    mutable std::optional<Clock::time_point> walkEnded;
    mutable std::size_t linesSet = 0;
};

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
    /// The next line's first item (its index) in the window the pass context still holds,
    /// which the next pass goes on with instead of building it again.
    std::size_t item = 0;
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
    /// for a long one a window of it with room for context on both sides; for a paragraph of
    /// plain characters set whole, its shaped items instead.
    struct Window {
        LayoutItemList items;
        ShapedItems shaped;
        bool isShaped = false;
        /// A line whose search looked at no item from this index on is set as the whole
        /// paragraph's items would set it; the size when the window reaches the paragraph's end.
        std::size_t decidable = 0;
        /// The runs the items may hold beside their glyphs.
        LineRunKinds runKinds;

        std::size_t size() const { return isShaped ? shaped.size() : items.size(); }
    };
    /// A line's shaped glyphs' ink, united as they are placed on a straight line.
    struct LineInk {
        LEStraightBaseline* line = nullptr;
        LEStraightBaseline::InkUnion united;
    };
    /// The run the glyph node factory gave a style's plain glyphs (or its marks) in the
    /// paragraph being set: the factory is asked once per style, not once per glyph.
    struct KnownRun {
        const CSItemStyle* style;
        bool mark;
        const GlyphRunStyle* run;
        /// The run and expansion bits of its glyphs (LEBaselineBase::detailBitsOf).
        std::uint64_t details;
        /// The metrics of glyphs whose ink the run was found to hold, by glyph number modulo
        /// the table's size: the metrics of a font at a size are one record per glyph while
        /// the paragraph is set, so a glyph met again needs no second look at the run's ink.
        std::unique_ptr<std::array<const GlyphMetrics*, 256>> noted;
    };
    /// The style's known run, the last one found first; null before the factory was asked.
    const KnownRun* knownRun(const ShapedItem& item);
    /// Whether the run holds the ink of the item's glyph (GlyphRunStyle::noteInk).
    static bool holdsInk(const KnownRun& known, const ShapedItem& item)
    {
        const GlyphMetrics*& noted = (*known.noted)[item.drawn % 256];
        if (noted == item.metrics)
            return true;
        if (!known.run->noteInk(static_cast<int32_t>(item.drawn), item.metrics->bounds))
            return false;
        noted = item.metrics;
        return true;
    }

    /// Expands the content from first to last (inclusive) for the container; with no
    /// container left, every item stands for itself (the paragraph overflows before a page
    /// could matter).
    void expandRange(ContentPosition first, ContentPosition last, LEFlowContainer_IF* container);
    /// Builds the items of the window whose lines start at content `from` (its expansion
    /// record `fromIndex`) and runs for `size` content items (0: the whole paragraph). Returns
    /// the item the lines start at; items.end() when no item stands for `from`.
    std::size_t buildWindow(const ParagraphRange& paragraph, ContentPosition flowEnd, const CSParaStyle& style,
                            LEFlowContainer_IF* container, ContentPosition from, int64_t fromIndex, std::size_t size);
    /// Makes the shaped items just built the window, whose lines start at content `from` (its
    /// record `fromIndex`), `built` items built since buildStart; returns the item they start at.
    std::size_t takeShapedWindow(ContentPosition first, ContentPosition from, int64_t fromIndex, std::size_t built,
                                 Clock::time_point buildStart);
    struct Setting;
    /// What came of setting one segment of a line.
    enum class SegmentSet {
        Placed,
        /// Nothing was placed: the piece of a split word waits for a wider segment.
        Passed,
        /// The line reached past the window: the segment is set again from a window built for it.
        WindowBuilt,
        /// The window built for the line found no item for its start.
        NoItem,
    };

    /// The paragraph's style, metrics, window and first item.
    Setting startParagraph(const ParagraphRange& paragraph, ContentPosition flowEnd, BaselineManager& manager,
                           const ParagraphProgress* resume, bool keptWindow);
    /// Sets the items of one line on the baseline's segments, from the first not yet placed;
    /// false when a window built for the line found no item for its start.
    bool setLine(Setting& setting, LEBaseline_IF& baseline, const BaselineManager& manager);
    /// Breaks the items that fit the segment (less the indents that fall on it), aligns and
    /// places them.
    SegmentSet setSegment(Setting& setting, LEBaseline_IF& baseline, std::size_t index, double indent,
                          const BaselineManager& manager, LineInk& ink);
    /// setSegment over the window's items of one kind.
    template <LineItemPosition Position>
    SegmentSet setSegmentOf(Position begin, Position listEnd, Setting& setting, LEBaseline_IF& baseline,
                            std::size_t index, double indent, const BaselineManager& manager, LineInk& ink);
    /// placeLine for shaped items: each glyph goes to the segment as the plain glyph (or, on a
    /// segment that keeps none, the node) its layout item would have made, and a hyphenation
    /// point at the line's end as its hyphen's node.
    void placeShapedLine(ShapedItemPosition first, ShapedItemPosition end, LEBaselineSegment_IF& segment, bool split,
                         LineInk& ink);
    /// The plain glyph the layout item of a shaped glyph would make; false where it would make
    /// a node instead.
    bool plainGlyphOf(const ShapedItem& item, PlainGlyph& glyph);
    /// The node the layout item of a shaped item would make at a line end or inside a line.
    std::unique_ptr<LE_IF> nodeOf(const ShapedItem& item, LineEnd lineEnd);
    /// The content position of the window's item at the index; whether it starts a content item.
    ContentPosition contentPositionAt(std::size_t index) const;
    bool startsContentItem(std::size_t index) const;
    /// Builds the window that starts with the line being set; false when no item stands for
    /// its start there.
    bool buildWindowForLine(Setting& setting);
    /// The window size `wanted`, or in a pass with a budget a smaller one that building leaves
    /// time for (with its context, in half the time left); never under a line's worth.
    std::size_t windowWithinBudget(std::size_t wanted) const;
    /// Whether the pass stops before the next line, having reached its limit inside a paragraph
    /// long enough to wait between two lines.
    bool mayWaitBefore(const Setting& setting, const BaselineManager& manager, const LEFlowContainer_IF* container) const;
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
    ShapedParagraphBuilder m_shaper;
    /// The one record a shaped glyph's node is made from: a plain character stands for itself.
    ExpandedItems m_plainRecord;
    Window m_window;
    std::vector<KnownRun> m_runs;
    /// The runs of m_runs found last for a glyph and for a mark.
    std::size_t m_lastRun[2] = {0, 0};
};

/// The metrics of the paragraph that ends where `paragraph` starts (not the first).
LineMetrics previousParagraphMetrics(ContentStream_IF& content, const ParagraphRange& paragraph);
/// Puts the cursor on a laid-out paragraph mark; false when no line ends with it.
bool findLineEndingWith(Flow& flow, ContentPosition mark, int mode, LEFlowCursor& cursor);

} // namespace Q7_NS::reflow_detail
