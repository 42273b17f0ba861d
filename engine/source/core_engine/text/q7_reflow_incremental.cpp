// The incremental passes: after an edit, from the edited paragraph until the new lines meet
// the old ones, and the passes that go on with layout an earlier one left pending.

#include "core_engine/text/q7_reflow.h"

#include "core_engine/text/q7_reflow_pass.h"

#include "core_engine/text/q7_baseline_manager.h"
#include "core_engine/text/q7_column_flow_container.h"
#include "core_engine/text/q7_glyph_node_factory_if.h"
#include "core_engine/text/q7_layout_viewers.h"
#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_flow_cursor.h"
#include "core_engine/text/q7_le_straight_baseline.h"
#include "core_engine/text/q7_line_damage.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/document/q7_text_layout_if.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Q7_NS {

using namespace reflow_detail;

namespace {

/// The cursor mode that stops at the nodes that stand for one content item each (expansion
/// index 0), as flow cursors do.
constexpr int kDirectMapped = 1;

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

/// Where a pass starts: the line after which its new lines go (null at the flow's start), the
/// place of its first new line, and the cursor on the first old line that may still be valid.
struct PassStart {
    explicit PassStart(Flow& flow) : oldLayout(&flow, kDirectMapped) {}

    LEBaseline_IF* current = nullptr;
    LinePosition first;
    LEFlowCursor oldLayout;
};

/// What finding a pass's start came to.
enum class StartFound {
    Found,
    /// The line before the paragraph lies in overmatter: there is nothing to lay out.
    NotLaidOut,
    /// The line to go on from is gone: only a whole layout can say where the text goes.
    Lost,
};

/// The new lines go after the line that holds the mark of the paragraph before (or the line
/// where the paragraph stopped, for a pass that goes on with it); the old lines from there on
/// are replaced, empty ones included.
StartFound findPassStart(Flow& flow, const ParagraphRange& paragraph, const ParagraphResume* resume, PassStart& start)
{
    if (resume) {
        const std::optional<LinePosition> line = resumeLine(flow, *resume);
        if (!line || !putOnLastItem(flow, *resume->lineContainer, *resume->line, kDirectMapped, start.oldLayout))
            return StartFound::Lost;
        start.current = const_cast<LEBaseline_IF*>(resume->line);
        start.first = {line->container, line->line + 1};
        return StartFound::Found;
    }
    if (paragraph.start == flow.begin())
        return StartFound::Found;
    const ContentPosition mark = std::prev(paragraph.start);
    if (!findLineEndingWith(flow, mark, kDirectMapped, start.oldLayout) && !start.oldLayout.findContentPosition(mark))
        return StartFound::NotLaidOut;
    start.current = start.oldLayout.currentBaseline();
    LEFlowContainer_IF& container = const_cast<LEFlowContainer_IF&>(start.oldLayout.containerCursor()->container());
    const long index = flow.indexOfActiveFlowContainer(&container);
    const long line = container.indexOfBaseline(start.current);
    if (index < 0 || line < 0)
        return StartFound::NotLaidOut;
    start.first = {static_cast<std::size_t>(index), static_cast<std::size_t>(line) + 1};
    return StartFound::Found;
}

/// Moves the old-layout cursor to the first old line that may still be valid: the line that
/// starts with `to`'s paragraph (the layout's end when there is none), or for a pass that goes
/// on with pending layout the line after its start. `goesOn`: the pass starts after a line.
void findValidOldLayout(Flow& flow, const ParagraphIterator& to, bool pendingOnly, bool goesOn, PassStart& start)
{
    LEFlowCursor& oldLayout = start.oldLayout;
    if (pendingOnly) {
        // Walking item by item to the first paragraph would cross the whole story when no old
        // line holds it (new text): the old lines are compared from the first one on instead.
        if (goesOn && !oldLayout.moveToNextLine())
            oldLayout.moveToEnd();
        return;
    }
    if (to.isAtEnd()) {
        oldLayout.moveToEnd();
        return;
    }
    const ContentPosition valid = to.current().start;
    // Straight to the line after the one that ends the paragraph before it, from the index of
    // paragraph ends: the old lines of a long paragraph taken out (a paste undone) are not
    // walked item by item.
    if (valid != flow.begin()) {
        const MarkLines::Line noted = MarkLines::of(flow).find(flow, std::prev(valid));
        LEFlowCursor afterMark(&flow, kDirectMapped);
        if (noted.baseline && putOnLastItem(flow, *noted.container, *noted.baseline, kDirectMapped, afterMark) &&
            afterMark.moveToNextLine() && afterMark.currentContentPosition() == valid) {
            const long index = flow.indexOfActiveFlowContainer(noted.container);
            const long line = noted.container->indexOfBaseline(noted.baseline);
            if (index >= 0 && line >= 0 &&
                !lineBefore({static_cast<std::size_t>(index), static_cast<std::size_t>(line) + 1}, start.first))
                oldLayout = afterMark;
        }
    }
    if (oldLayout.isAtEnd() || oldLayout.currentContentPosition() != valid)
        moveToLineStartingWith(flow, start.first, valid, kDirectMapped, oldLayout);
}

/// What a walk over the paragraphs came to, and where it stopped if it stopped early.
struct PassWalk {
    explicit PassWalk(Flow& flow) : stop(flow.end()), deferredPosition(flow.end()) {}

    LayoutStatus status = LayoutStatus::Complete;
    /// On overflow, the first content position not laid out.
    ContentPosition stop;
    /// The paragraph the pass stopped in (a long one, between two lines), and whether the
    /// old layout from there on was still valid.
    std::optional<ParagraphRange> stoppedIn;
    bool stoppedWithinValidLayout = false;
    /// The paragraph whose line the manager refused.
    std::optional<ParagraphRange> refusedIn;
    /// The mark of the paragraph after which the pass stopped, and its position.
    const ContentStreamItem_IF* deferredAt = nullptr;
    ContentPosition deferredPosition;
    /// How many of the pending marks the pass laid out past.
    std::size_t passed = 0;
    /// A paragraph asked to go on from a line found no item there: the walk is worth nothing.
    bool lost = false;
};

/// Lays out the paragraphs from `from` on until one is refused, overflows or stops inside,
/// the flow ends, or the limit is reached at the end of a paragraph whose old layout after it
/// is still valid: only a mark whose old line exists can be where the pass stops, so the
/// edited paragraphs are laid out whole (unless one is long enough to stop between lines).
PassWalk walkParagraphs(Flow& flow, const ParagraphIterator& from, const ParagraphIterator& to, const PassLimit& limit,
                        PassContext& pass, BaselineManager& manager, const ParagraphResume* resume, bool keptWindow,
                        const std::vector<const ContentStreamItem_IF*>& pendingMarks)
{
    PassWalk walk(flow);
    const ParagraphRange& first = from.current();
    // The mark where an earlier pass stopped is passed once the paragraph after it is set.
    const ContentStreamItem_IF* startMark = first.start == flow.begin() ? nullptr : *std::prev(first.start);
    if (!pendingMarks.empty() && pendingMarks.front() == startMark)
        walk.passed = 1;
    bool withinValidLayout = to.isAtEnd() ? false : to.current().start == first.start;
    const ContentPosition validStart = to.isAtEnd() ? flow.end() : to.current().start;
    bool firstParagraph = true;
    for (ParagraphIterator walker = from; !walker.isAtEnd(); walker.advance()) {
        const ParagraphRange& range = walker.current();
        if (range.start == validStart)
            withinValidLayout = true;
        // Only the first paragraph can be one that goes on.
        const ParagraphProgress* progress = resume && firstParagraph ? &resume->progress : nullptr;
        firstParagraph = false;
        walk.status = pass.layoutParagraph(range, flow.end(), manager, walk.stop, progress, keptWindow);
        if (pass.resumeFailed()) {
            walk.lost = true;
            return walk;
        }
        if (walk.status == LayoutStatus::Deferred) {
            walk.stoppedIn = range;
            walk.stoppedWithinValidLayout = withinValidLayout;
            return walk;
        }
        if (walk.status == LayoutStatus::Refused)
            walk.refusedIn = range;
        if (walk.status != LayoutStatus::Complete)
            return walk;
        if (range.end == flow.end() || range.start == range.end)
            continue;
        const ContentStreamItem_IF* mark = *std::prev(range.end);
        if (!mark->isParagraphSeparator())
            continue;
        while (walk.passed < pendingMarks.size() && pendingMarks[walk.passed] == mark)
            ++walk.passed;
        if (withinValidLayout && limit.reached(manager)) {
            walk.deferredAt = mark;
            walk.deferredPosition = std::prev(range.end);
            return walk;
        }
    }
    return walk;
}

/// The marks pending after a stop inside the paragraph after `entry`: that one first, then those
/// the pass did not reach.
std::vector<const ContentStreamItem_IF*> marksPendingAfterStop(const ContentStreamItem_IF* entry,
                                                               const std::vector<const ContentStreamItem_IF*>& pending,
                                                               std::size_t passed)
{
    std::vector<const ContentStreamItem_IF*> still{entry};
    for (std::size_t index = passed; index < pending.size(); ++index)
        if (pending[index] != entry)
            still.push_back(pending[index]);
    return still;
}

/// The marks pending after a refusal: those the pass did not reach, after `waitingEntry` (the
/// mark of a paragraph that still waits for its rest) when there is one.
std::vector<const ContentStreamItem_IF*> marksPendingAfterRefusal(const std::vector<const ContentStreamItem_IF*>& pending,
                                                                  std::size_t passed,
                                                                  const ContentStreamItem_IF* waitingEntry)
{
    std::vector<const ContentStreamItem_IF*> remaining(pending.begin() + static_cast<long>(passed), pending.end());
    if (waitingEntry)
        remaining.insert(remaining.begin(), waitingEntry);
    return remaining;
}

/// After a pass stopped between two lines of a long paragraph: the end of the old lines it
/// replaces, the marks left pending (the one before that paragraph first), and the resume
/// that lets the next pass go on from its last line.
LinePosition settleStopInParagraph(Flow& flow, const PassWalk& walk, const PassStart& start,
                                   const ParagraphRange& paragraph, const ParagraphIterator& to, bool pendingOnly,
                                   ContentPosition passStart, const BaselineManager& manager,
                                   const std::vector<const ContentStreamItem_IF*>& pendingMarks,
                                   const std::shared_ptr<PassContext>& context,
                                   std::optional<ParagraphResume>& stoppedResume)
{
    const LinePosition layoutEnd{flow.flowContainers().size(), 0};
    const PassContext& pass = *context;
    const ContentPosition resumeAt = pass.stoppedAt().lineStart;
    LinePosition end = layoutEnd;
    if (pendingOnly) {
        end = endOfPendingLines(flow, start.first, passStart, resumeAt);
    } else {
        // The old lines of the edited paragraphs go, up to the line after the mark that ends
        // them; in the paragraphs after those, the old lines of the text laid out anew.
        const ContentPosition validStart = to.isAtEnd() ? flow.end() : to.current().start;
        LinePosition edited = start.first;
        if (to.isAtEnd())
            edited = layoutEnd;
        else if (validStart != paragraph.start)
            edited = lineAfterMark(flow, start.first, *std::prev(validStart));
        end = walk.stoppedWithinValidLayout && lineBefore(edited, layoutEnd)
                  ? endOfPendingLines(flow, edited, validStart, resumeAt)
                  : edited;
    }
    const ContentStreamItem_IF* entry = markBefore(flow, *walk.stoppedIn);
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
    flow.setPendingMarks(marksPendingAfterStop(entry, pendingMarks, walk.passed));
    stoppedResume = ParagraphResume{entry,           *walk.stoppedIn,        pass.stoppedAt(), pass.stoppedContainer(),
                                    pass.stoppedLine(), true,                 context};
    return end;
}

/// After a pass stopped at the end of a paragraph: the end of the old lines it replaces, and
/// the marks left pending (its mark first; the later stops stay, the seams it went through go).
LinePosition settleStopAtMark(Flow& flow, const PassWalk& walk, const PassStart& start, bool pendingOnly,
                              ContentPosition passStart, const BaselineManager& manager,
                              const std::vector<const ContentStreamItem_IF*>& pendingMarks)
{
    LinePosition end = pendingOnly ? endOfPendingLines(flow, start.first, passStart, std::next(walk.deferredPosition))
                                   : lineAfterMark(flow, start.first, walk.deferredAt);
    // Old lines of later text in the containers the new lines reached would come before
    // them: they go too, and their text waits for the pass that goes on from here.
    const LinePosition reached{manager.containerIndex(), 0};
    if (lineBefore(end, reached))
        end = reached;
    std::vector<const ContentStreamItem_IF*> stillPending{walk.deferredAt};
    stillPending.insert(stillPending.end(), pendingMarks.begin() + static_cast<long>(walk.passed), pendingMarks.end());
    flow.setPendingMarks(std::move(stillPending));
    return end;
}

/// After a pass that went as far as it had to: the overflow or its absence, and, where the
/// manager refused a line, the end of the old lines it replaces (the unchanged line and every
/// line after it stay, and so does every stop after it).
LinePosition settleWalkEnd(Flow& flow, const PassWalk& walk, const RepairBaselineManager& manager,
                           const std::vector<const ContentStreamItem_IF*>& pendingMarks)
{
    LinePosition end{flow.flowContainers().size(), 0};
    switch (walk.status) {
    case LayoutStatus::Overflow:
        flow.setOverflow(walk.stop);
        flow.clearLayoutPending();
        break;
    case LayoutStatus::Refused: {
        const long index = flow.indexOfActiveFlowContainer(manager.unchangedContainer());
        const long line = manager.unchangedContainer()->indexOfBaseline(manager.unchangedLine());
        if (index >= 0 && line >= 0)
            end = {static_cast<std::size_t>(index), static_cast<std::size_t>(line)};
        if (pendingMarks.empty())
            break;
        // Met among the first lines of a paragraph where an earlier pass stopped: no line
        // holds the rest of that paragraph, which still waits.
        const ContentStreamItem_IF* entry = walk.refusedIn ? markBefore(flow, *walk.refusedIn) : nullptr;
        const ContentStreamItem_IF* waiting = nullptr;
        if (walk.refusedIn && walk.passed > 0 && pendingMarks[walk.passed - 1] == entry) {
            if (const std::optional<ParagraphResume> earlier = findResume(flow, entry)) {
                const std::optional<LinePosition> lastLine = resumeLine(flow, *earlier);
                if (!lastLine || !lineBefore(*lastLine, end))
                    waiting = entry;
            }
        }
        flow.setPendingMarks(marksPendingAfterRefusal(pendingMarks, walk.passed, waiting));
        break;
    }
    case LayoutStatus::Complete:
    case LayoutStatus::Deferred:
        flow.clearOverflow();
        flow.clearLayoutPending();
        break;
    }
    return end;
}

/// The metrics of the line before the pass: a paragraph that goes on is its own previous one
/// (its metrics are kept, not found again in a text that may be as long as a book).
LineMetrics metricsBeforePass(Flow& flow, const ParagraphRange& paragraph, const ParagraphResume* resume)
{
    if (resume)
        return resume->progress.metrics;
    return paragraph.start == flow.begin() ? defaultLineMetrics() : previousParagraphMetrics(flow, paragraph);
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
    const LineMetrics previous = metricsBeforePass(flow, paragraph, resume);
    PassStart start(flow);
    switch (findPassStart(flow, paragraph, resume, start)) {
    case StartFound::Found:
        break;
    case StartFound::NotLaidOut:
        return;
    case StartFound::Lost:
        // Nowhere to go on from: everything is set again rather than left pending for ever.
        flow.clearLayoutPending();
        reflowFlow(flow);
        return;
    }
    findValidOldLayout(flow, to, pendingOnly, resume || paragraph.start != flow.begin(), start);

    // The marks where earlier passes stopped: those this pass lays out past are settled.
    const std::vector<const ContentStreamItem_IF*> pendingMarks = flow.pendingMarks();
    RepairBaselineManager manager(flow, start.current, previous, start.first.container, start.oldLayout);
    // A pass that goes on where one stopped goes on in its window.
    const bool keptWindow = resume && resume->context;
    const std::shared_ptr<PassContext> context = keptWindow ? resume->context : std::make_shared<PassContext>();
    context->setLines(&MarkLines::of(flow));
    context->setLimit(&limit);
    const PassWalk walk =
        walkParagraphs(flow, from, to, limit, *context, manager, resume, keptWindow, pendingMarks);
    context->setLimit(nullptr);
    limit.walkEnded = Clock::now();
    limit.linesSet = manager.linesAccepted();
    if (walk.lost) {
        // The line the paragraph stopped at is not where its items say: set it all again.
        flow.clearLayoutPending();
        reflowFlow(flow);
        return;
    }
    // The first text this pass lays out.
    const ContentPosition passStart = resume ? resume->progress.lineStart : paragraph.start;
    std::optional<ParagraphResume> stoppedResume;
    const LinePosition end =
        walk.stoppedIn ? settleStopInParagraph(flow, walk, start, paragraph, to, pendingOnly, passStart, manager,
                                               pendingMarks, context, stoppedResume)
        : walk.deferredAt ? settleStopAtMark(flow, walk, start, pendingOnly, passStart, manager, pendingMarks)
                          : settleWalkEnd(flow, walk, manager, pendingMarks);
    removeReplacedLines(flow, start.first, end);
    manager.commitBaselines();
    keepResumes(flow, stoppedResume);
    if (walk.deferredAt || walk.stoppedIn)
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

void reflowPending(Flow& flow, std::chrono::steady_clock::duration budget)
{
    PassLimit limit;
    if (budget != TextLayout_IF::kNoBudget)
        limit.budget = budget;
    limit.start();
    {
        // Opened here, so that the damage the pass records as it closes counts with its finish.
        const LineDamageBatch damage;
        reflowPendingWithin(flow, limit);
    }
    if (limit.walkEnded)
        passCosts().noteFinish(limit.linesSet, Clock::now() - *limit.walkEnded);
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

