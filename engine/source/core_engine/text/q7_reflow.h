#pragma once

#include "core_engine/document/q7_content_stream.h"
#include "core_engine/document/q7_paragraph_iterator.h"
#include "core_engine/text/q7_layout_item_if.h"

#include "core_engine/foundation/q7_seam.h"

#include <chrono>
#include <cstddef>
#include <functional>

namespace Q7_NS {

class BaselineManager;
class Flow;
class LEBaseline_IF;
class LEBaselineSegment_IF;
class LEFlowCursor;

/// What became of one paragraph's layout.
enum class LayoutStatus {
    /// Every line of the paragraph is set.
    Complete = 0,
    /// No baseline was left for the next line: the rest of the flow is overmatter.
    Overflow = 1,
    /// The baseline manager refused a line: an incremental pass met the unchanged layout.
    Refused = 2,
    /// The pass stopped between two lines of a long paragraph: the rest of it waits.
    Deferred = 3,
};

/// How a paragraph too long to lay out from all of its items at once is set: window by
/// window, each built for `items` content items from its first line on, with `context` more
/// on either side. Paragraphs of up to twice `items` content items are laid out whole.
struct ParagraphWindow {
    std::size_t items = 1 << 15;
    std::size_t context = 1 << 11;
};
ParagraphWindow paragraphWindow();
/// Sets the windows (tests make them small); sizes of 0 are taken as 1.
void setParagraphWindow(const ParagraphWindow& window);

/// Whether a paragraph of plain characters set whole is set from shaped words, which a font at
/// a size shapes once for every pass after, copied into its lines (the default), or from layout
/// items as every other paragraph is. Either way its lines come out the same, which tests and
/// measurements compare.
bool shapedWordLayout();
void setShapedWordLayout(bool on);

/// Lays out the whole flow through its active flow containers from scratch, and records in
/// the flow whether its text overflowed the last container.
void reflowFlow(Flow& flow);

/// Lays the flow out again after an edit, from the paragraph `from` stands at, and stops at
/// the first new line that coincides with an old one; `to` stands at the first paragraph whose
/// old layout is still valid (at its end marker when there is none). Only the lines between
/// are replaced. Nothing happens when the paragraph before `from` lies in overmatter.
/// While a layout viewer is registered the pass lays out at once only up to the end of the
/// last container a viewer shows (at least the edited paragraphs, except a long one, which may
/// stop at any line past that container), and leaves the rest pending (Flow::pendingMarks). An edit that starts beyond the point where pending layout begins
/// finishes that layout first.
void reflowFrom(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to);

/// Lays out what an earlier pass left pending, from the first pending mark on (or from the line
/// where it stopped inside a paragraph), up to the first line end after the pass has spent
/// `budget` by its own clock, which starts with the pass (then leaving the rest pending again).
void reflowPending(Flow& flow, std::chrono::steady_clock::duration budget);

/// The clock a pass with a budget reads: the steady clock, unless a test installs its own.
using LayoutPassClock = std::function<std::chrono::steady_clock::time_point()>;
using LayoutPassClockSeam = Seam<LayoutPassClock>;

/// Lays out what an earlier pass left pending, from where it stopped, up to the first line end
/// past the flow container `lastContainer` (an index among the flow's active containers), then
/// leaves the rest pending again: what a window shows, and no more.
void reflowPendingThrough(Flow& flow, std::size_t lastContainer);

/// The index (among the flow's active flow containers) of the first container whose lines may
/// be out of date; -1 when nothing is pending.
long firstPendingContainer(Flow& flow);

/// Puts the cursor (of the mode) on the laid-out item of the content position, a position of
/// the flow's own content, looking only at the lines of its paragraph, found from the line
/// that ends the paragraph before it; false (the cursor untouched) when it is not laid out there.
bool findInParagraphLines(Flow& flow, ContentPosition position, int mode, LEFlowCursor& cursor);

/// Sets the lines of one paragraph on the baselines the manager hands out. On overflow,
/// `stop` receives the first content position that was not laid out.
LayoutStatus layoutParagraph(const ParagraphRange& paragraph, ContentPosition flowEnd, BaselineManager& manager,
                             ContentPosition& stop);

/// A line of a flow's layout: the index of its container in the flow's list of active flow
/// containers and its index there. {container count, 0} is the end of the layout.
struct LinePosition {
    std::size_t container = 0;
    std::size_t line = 0;
};

/// Removes the old lines from `first` up to, not including, `end`, empty lines included;
/// the containers wholly inside are cleared.
void removeReplacedLines(Flow& flow, LinePosition first, LinePosition end);

/// Creates and attaches the nodes of the items [first, end) placed on one segment of the
/// line, with their decoration lines and link highlights. `split`: the line ends inside a word.
/// `kinds`: the runs the items may hold; kinds they surely lack are not looked for.
void placeLine(LEBaseline_IF& baseline, LayoutItemPosition first, LayoutItemPosition end,
               LEBaselineSegment_IF& segment, bool split, ContentPosition flowEnd,
               const LineRunKinds& kinds = LineRunKinds::any());

} // namespace Q7_NS
