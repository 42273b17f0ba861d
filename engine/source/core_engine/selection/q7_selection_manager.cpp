/*
 * Keeps the graphics and the text selection of one window and tells a sink when either changes.
 * Graphics sit in a list sorted by stacking index, with a parallel index list, a lookup set and an
 * observer on the elements behind them, so each path that adds or removes a graphic has to update
 * them together. Text is one caret or range; setting a range trims the old highlight, asks the
 * flow's containers to draw the new one and records which container indices were told. Setters
 * build the new selection before they drop the old one, because their cursors may belong to it.
 * Paragraph growth and the range queries walk the flow's item stream, not the layout.
 */
#include "core_engine/selection/q7_selection_manager.h"

#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_le_if.h"
#include "core_engine/portrayal/q7_geometry_zoom_utilities.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_flow_cursor.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>

namespace Q7_NS {

namespace {

// Containers are handed the selection mode values themselves as highlight kinds.
constexpr int kCharacterHighlight = SelectionManager_IF::kCharacterMode;
constexpr int kParagraphHighlight = SelectionManager_IF::kParagraphMode;

/// The container cursor that stands for "from the container's start" or "to its end".
LEFlowContainerCursor openSide(const LEFlowContainer_IF& container, int mode)
{
    LEFlowContainerCursor cursor(container, mode);
    cursor.moveToEnd();
    return cursor;
}

/// The index of the cursor's container in its flow's active list; -1 in overmatter.
long containerIndexOf(const FlowCursor& cursor)
{
    const LEFlowContainer_IF* host = cursor.getLayoutHost();
    return host ? cursor.getFlow()->indexOfActiveFlowContainer(host) : -1;
}

ContentItemPosition itemOf(const FlowCursor& cursor) { return cursor.getIterator().position(); }

// Graphics without a document element add nothing, so a selection made only of those gives the
// same default bounds as an empty one.
template <class BoundsOf>
PWBounds unitedBounds(const std::vector<LE_IF*>& graphics, BoundsOf boundsOf)
{
    PWBounds bounds;
    for (LE_IF* graphic : graphics) {
        if (const DE_IF* element = graphic->getDE())
            bounds.unite(boundsOf(*element));
    }
    return bounds;
}

} // namespace

SelectionManager::SelectionManager(SelectionNotification_IF& sink) : m_sink(&sink)
{
    m_graphics.reserve(10);
    m_stackingIndices.reserve(10);
}

// Elements can outlive this manager, and the watch calls back into it through a reference, so the
// subscriptions have to end here.
SelectionManager::~SelectionManager() { unwatchAll(); }

// ---------------------------------------------------------------------------------------------
// The elements behind the selected graphics

namespace {

/// The graphics that tell of their leaving: a group passes it on to what it holds, without a
/// word of its own.
void collectHeardElements(DE_IF& element, std::vector<DE_IF*>& heard)
{
    if (!element.isGroup()) {
        heard.push_back(&element);
        return;
    }
    // Nested groups are followed down to their graphics. A group that holds none yields an empty
    // list, so nothing is heard for it.
    for (auto child = element.getChildIteratorRO(); !child->isAtEnd(); child->next())
        collectHeardElements(*child->current(), heard);
}

} // namespace

void SelectionManager::watchGraphic(LE_IF* graphic)
{
    DE_IF* element = graphic->getDE();
    // The second test keeps a repeated call from entering the same pairs in the multimap twice.
    if (element == nullptr || m_elementsOfNode.contains(graphic))
        return;
    std::vector<DE_IF*> heard;
    collectHeardElements(*element, heard);
    for (DE_IF* leaf : heard) {
        // One element may stand behind several selected nodes but is subscribed to once. The test
        // must come before the emplace below, which would make it false for every new element.
        if (!m_nodesOfElement.contains(leaf))
            m_watch.subscribe(leaf);
        m_nodesOfElement.emplace(leaf, graphic);
    }
    m_elementsOfNode.emplace(graphic, std::move(heard));
}

// Removes the graphic from both maps, then ends the subscription of each element that no other
// selected node still needs.
void SelectionManager::unwatchGraphic(const LE_IF* graphic, const DE_IF* dying)
{
    const auto found = m_elementsOfNode.find(graphic);
    if (found == m_elementsOfNode.end())
        return;
    // The list is moved out and its entry erased before anything is detached, so a nested call for
    // the same graphic finds no entry and returns at once.
    const std::vector<DE_IF*> heard = std::move(found->second);
    m_elementsOfNode.erase(found);
    for (DE_IF* leaf : heard) {
        auto [first, last] = m_nodesOfElement.equal_range(leaf);
        for (auto at = first; at != last;) {
            if (at->second == graphic)
                at = m_nodesOfElement.erase(at);
            else
                ++at;
        }
        // An element that still stands behind another selected node stays subscribed. A dying one
        // is left alone, since its own teardown is what led here.
        if (m_nodesOfElement.contains(leaf) || leaf == dying)
            continue;
        leaf->detach(&m_watch);
        // The watch's forgetSubject calls dropElement again. That is harmless here because the
        // element's last pair has just been erased, so the nested call finds no nodes.
        m_watch.forgetSubject(leaf);
    }
}

void SelectionManager::unwatchAll()
{
    // The two maps mirror each other and the subscriptions, so all three are emptied together.
    m_watch.unsubscribeAll();
    m_nodesOfElement.clear();
    m_elementsOfNode.clear();
}

void SelectionManager::dropElement(DE_IF* element, bool dying)
{
    // The nodes are copied out first because unwatchGraphic erases from the multimap being walked.
    // For a graphic inside a selected group the node found is the group's, so losing one member
    // deselects the whole group.
    std::vector<LE_IF*> nodes;
    auto [first, last] = m_nodesOfElement.equal_range(element);
    for (auto at = first; at != last; ++at)
        nodes.push_back(at->second);
    for (LE_IF* node : nodes) {
        // This has to run before removeGraphic, which unwatches without knowing which element is
        // dying. With the entry already gone, that second unwatch does nothing instead of
        // detaching from the dying element.
        unwatchGraphic(node, dying ? element : nullptr);
        // Compared, never followed: the node may go with its element.
        removeGraphic(node, /*notify=*/false);
    }
}

// ---------------------------------------------------------------------------------------------
// Graphics

long SelectionManager::stackingIndexOf(const LE_IF& graphic)
{
    const LE_IF* parent = graphic.getParent();
    if (!parent)
        throw Q7ProgramError("CompositeUtils", "getChildIndex()", "Child has no parent");
    // The index map is reused while the parent's child count is unchanged. Restacking keeps the
    // count and so goes unnoticed here; refreshStackingIndices empties the cache for that reason.
    ParentIndices& cached = m_parentIndices[parent];
    // One walk of the parent per run of additions: selecting every graphic of a layer would
    // otherwise walk the layer once per graphic.
    if (cached.indices.empty() || cached.childCount != parent->getChildCount()) {
        cached.indices.clear();
        long index = 0;
        for (auto child = parent->getChildIteratorRO(); !child->isAtEnd(); child->next())
            cached.indices.emplace(child->current(), index++);
        cached.childCount = parent->getChildCount();
    }
    const auto found = cached.indices.find(&graphic);
    // A parent that does not list the node puts it after all its children.
    return found != cached.indices.end() ? found->second : static_cast<long>(cached.childCount);
}

void SelectionManager::refreshStackingIndices()
{
    // Cached indices may predate a restacking, so each parent is walked anew.
    m_parentIndices.clear();
    std::vector<long> indices;
    indices.reserve(m_graphics.size());
    // A selected graphic since taken out of the tree stays selected, after all the others.
    for (LE_IF* graphic : m_graphics)
        indices.push_back(graphic->getParent() ? stackingIndexOf(*graphic) : std::numeric_limits<long>::max());
    // Commands may have restacked the selected graphics since they were added.
    std::vector<std::size_t> order(m_graphics.size());
    // Sorts positions rather than the graphics, so that both parallel lists can be rebuilt from
    // one order. Graphics A, B, C with indices 4, 1 and no parent give the order 1, 0, 2, that is
    // B, A, C.
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps graphics with equal indices, such as those under different parents, in
    // their present order.
    std::stable_sort(order.begin(), order.end(), [&indices](std::size_t a, std::size_t b) {
        return indices[a] < indices[b];
    });
    std::vector<LE_IF*> graphics;
    // Keeps at least the old capacity, because the swap below replaces the member's storage with
    // this one.
    graphics.reserve(std::max<std::size_t>(m_graphics.capacity(), order.size()));
    m_stackingIndices.clear();
    for (std::size_t i : order) {
        graphics.push_back(m_graphics[i]);
        m_stackingIndices.push_back(indices[i]);
    }
    m_graphics.swap(graphics);
    m_indicesFresh = true;
}

void SelectionManager::forgetStackingIndices()
{
    // The sorted lists stay as they are; only the next insertion pays for reading the indices
    // again.
    m_parentIndices.clear();
    m_indicesFresh = false;
}

void SelectionManager::insertGraphicInStackingOrder(LE_IF* graphic)
{
    if (!graphic || m_selected.contains(graphic))
        return;
    if (!m_indicesFresh)
        refreshStackingIndices();
    // Throws for a graphic without a parent, before the graphic has entered any list.
    const long index = stackingIndexOf(*graphic);
    // Equal indices keep the order of addition: the new graphic goes after them.
    const auto above = m_stackingIndices.empty() || m_stackingIndices.back() <= index
                           ? m_stackingIndices.end()
                           : std::upper_bound(m_stackingIndices.begin(), m_stackingIndices.end(), index);
    // Taken before the insertion below, which invalidates the iterator. With indices 2, 5, 5, a
    // new 3 gets offset 1 and a new 5 gets offset 3, at the end.
    const auto offset = above - m_stackingIndices.begin();
    m_stackingIndices.insert(above, index);
    m_graphics.insert(m_graphics.begin() + offset, graphic);
    m_selected.insert(graphic);
    watchGraphic(graphic);
}

void SelectionManager::addGraphic(LE_IF* graphic, bool notify)
{
    insertGraphicInStackingOrder(graphic);
    if (notify) {
        // A notification ends a run of additions: commands may restack the graphics before the
        // next one, so the indices count as stale from here. Silent additions keep them, which
        // makes selecting many graphics cheap.
        forgetStackingIndices();
        m_sink->graphicSelectionChanged();
    }
}

void SelectionManager::removeGraphic(LE_IF* graphic, bool notify)
{
    const auto found = std::find(m_graphics.begin(), m_graphics.end(), graphic);
    if (found != m_graphics.end()) {
        // Erased first, while the position of the found graphic can still be worked out from its
        // iterator.
        m_stackingIndices.erase(m_stackingIndices.begin() + (found - m_graphics.begin()));
        m_graphics.erase(found);
        m_selected.erase(graphic);
        unwatchGraphic(graphic);
    }
    if (notify) {
        forgetStackingIndices();
        m_sink->graphicSelectionChanged();
    }
}

void SelectionManager::clearGraphicSelection(bool notify)
{
    // Read before the clearing, so that clearing an empty selection does not notify.
    const bool hadGraphics = !m_graphics.empty();
    unwatchAll();
    m_graphics.clear();
    m_stackingIndices.clear();
    m_selected.clear();
    forgetStackingIndices();
    if (notify && hadGraphics)
        m_sink->graphicSelectionChanged();
}

void SelectionManager::clearSelection(bool notify)
{
    clearGraphicSelection(notify);
    clearTextSelection(notify);
}

bool SelectionManager::containsGroup() const
{
    return std::any_of(m_graphics.begin(), m_graphics.end(), [](const LE_IF* graphic) {
        const DE_IF* element = graphic->getDE();
        return element && element->isGroup();
    });
}

std::vector<DE_IF*> SelectionManager::getSelectedDENodes() const
{
    // Can be shorter than the list of graphics, as those without an element are left out; the two
    // must not be paired by index.
    std::vector<DE_IF*> elements;
    elements.reserve(m_graphics.size());
    for (LE_IF* graphic : m_graphics) {
        if (DE_IF* element = graphic->getDE())
            elements.push_back(element);
    }
    return elements;
}

PWBounds SelectionManager::getGraphicSelectionBounds() const
{
    return unitedBounds(m_graphics, [](const DE_IF& element) { return shapeBoundsInSpread(element); });
}

PWBounds SelectionManager::getSelectionOutlineBounds() const
{
    return unitedBounds(m_graphics, [](const DE_IF& element) { return outlineBoundsInSpread(element); });
}

// ---------------------------------------------------------------------------------------------
// Text

const FlowCursor* SelectionManager::getTextCursor() const
{
    return m_textSelection ? &m_textSelection->getFirstCursor() : nullptr;
}

void SelectionManager::notifyTextSelectionChanged() { m_sink->textSelectionChanged(); }

void SelectionManager::clearHighlight(long first, long end)
{
    if (!m_highlightFlow)
        return;
    const std::vector<LEFlowContainer_IF*>& containers = m_highlightFlow->flowContainers();
    // Cuts the recorded end to the present list. A highlight recorded as [1, 4) over a list since
    // shortened to 2 containers clears index 1 only.
    end = std::min(end, static_cast<long>(containers.size()));
    for (long i = std::max(first, 0L); i < end; ++i)
        containers[static_cast<std::size_t>(i)]->clearSelection();
}

void SelectionManager::forgetHighlight()
{
    m_highlightFlow = nullptr;
    m_highlightBegin = -1;
    m_highlightEnd = -1;
}

void SelectionManager::dropTextSelection()
{
    m_textSelection.reset();
    m_mode = kCaretMode;
    // Has to come before forgetHighlight, which wipes the flow and the indices this call reads.
    clearHighlight(m_highlightBegin, m_highlightEnd);
    forgetHighlight();
}

void SelectionManager::clearTextSelection(bool notify)
{
    if (!m_textSelection)
        return;
    dropTextSelection();
    if (notify)
        m_sink->textSelectionChanged();
}

void SelectionManager::forgetTextSelection(bool notify)
{
    if (!m_textSelection)
        return;
    m_textSelection.reset();
    m_mode = kCaretMode;
    // Only resets the record. Clearing the highlight instead would follow the flow pointer, and
    // the flow may be gone.
    forgetHighlight();
    if (notify)
        m_sink->textSelectionChanged();
}

void SelectionManager::setTextSelection(const FlowCursor& caret, bool notify)
{
    // The copy first: the caret may be a cursor of the selection being replaced.
    auto selection = std::make_unique<TextSelection>(caret);
    dropTextSelection();
    m_textSelection = std::move(selection);
    if (notify)
        m_sink->textSelectionChanged();
}

void SelectionManager::setEmptyTextRange(const FlowCursor& cursor, bool notify, int mode)
{
    // The copy first, as for a caret; an empty range highlights nothing.
    auto selection = std::make_unique<TextSelection>(cursor, cursor);
    dropTextSelection();
    m_textSelection = std::move(selection);
    // Set after dropTextSelection, which puts the mode back to caret.
    m_mode = mode;
    if (notify)
        m_sink->textSelectionChanged();
}

void SelectionManager::setTextRangeSelection(const FlowCursor& cursor1, const FlowCursor& cursor2, bool notify,
                                             int mode)
{
    // Checked before anything changes, since one highlight record can describe containers of a
    // single flow only.
    if (cursor1.getFlow() != cursor2.getFlow()) {
        q7Log("SelectionManager::setTextRangeSelection() cursors of two flows, the selection is kept: "
              "cursor1.getFlow().getID() == cursor2.getFlow().getID(), line %d",
              __LINE__);
        return;
    }
    if (cursor1 == cursor2) {
        // Silent, because the shared notification at the end would otherwise make two. The mode
        // becomes caret and the one passed in is not used.
        setTextSelection(cursor1, /*notify=*/false);
    } else {
        auto selection = std::make_unique<TextSelection>(cursor1, cursor2);
        m_mode = mode;
        // Every mode other than paragraph mode is drawn as a character highlight.
        const int highlightMode = mode == kParagraphMode ? kParagraphHighlight : kCharacterHighlight;
        m_textSelection = std::move(selection);
        const FlowCursor& start = m_textSelection->getStart();
        const FlowCursor& end = m_textSelection->getEnd();
        if (m_highlightFlow) {
            // Nothing of the old highlight can be reused when it lies in another flow, or when the
            // new start has no container to draw in.
            if (m_highlightFlow != start.getFlow() || start.isInOvermatter()) {
                clearHighlight(m_highlightBegin, m_highlightEnd);
                forgetHighlight();
            } else {
                const long startIndex = containerIndexOf(start);
                // Only containers that drop out of the range are cleared; the rest get their new
                // extent from highlightRange. With [1, 5) highlighted and a new range over
                // containers 2 to 3, this clears 1 and the test below clears 4.
                if (startIndex >= 0 && m_highlightBegin < startIndex)
                    clearHighlight(m_highlightBegin, startIndex);
                // An end in overmatter gives -1 and clears nothing at the back, because such a
                // range is highlighted up to the last active container.
                const long endIndex = end.isInOvermatter() ? -1 : containerIndexOf(end);
                if (endIndex >= 0 && endIndex < m_highlightEnd - 1)
                    clearHighlight(endIndex + 1, m_highlightEnd);
            }
        }
        highlightRange(start, end, highlightMode);
    }
    if (notify)
        m_sink->textSelectionChanged();
}

void SelectionManager::highlightRange(const FlowCursor& start, const FlowCursor& end, int highlightMode)
{
    const long startIndex = start.isInOvermatter() ? -1 : containerIndexOf(start);
    // A range that starts in overmatter has no container to draw it, so no highlight is recorded.
    if (startIndex < 0) {
        forgetHighlight();
        return;
    }
    Flow& flow = *start.getFlow();
    const std::vector<LEFlowContainer_IF*>& containers = flow.flowContainers();
    const auto at = [&containers](long index) -> LEFlowContainer_IF& {
        return *containers[static_cast<std::size_t>(index)];
    };
    const LEFlowContainerCursor& from = *start.layoutCursor().containerCursor();
    const int cursorMode = from.mode();
    const long endIndex = end.isInOvermatter() ? -1 : containerIndexOf(end);
    long highlightEnd = 0;
    if (endIndex == startIndex) {
        at(startIndex).setSelection(from, *end.layoutCursor().containerCursor(), highlightMode);
        highlightEnd = startIndex + 1;
    } else {
        // The end in a later container, or in overmatter: the last active container closes it.
        const long last = endIndex > startIndex ? endIndex : static_cast<long>(containers.size()) - 1;
        // With four containers, a start in container 1 and an end in overmatter, last is 3:
        // container 1 is highlighted from the start cursor on, 2 and 3 with both sides open, and
        // the recorded range is [1, 4).
        at(startIndex).setSelection(from, openSide(at(startIndex), cursorMode), highlightMode);
        for (long i = startIndex + 1; i <= last; ++i) {
            LEFlowContainer_IF& container = at(i);
            const LEFlowContainerCursor open = openSide(container, cursorMode);
            if (i == endIndex)
                container.setSelection(open, *end.layoutCursor().containerCursor(), highlightMode);
            else
                container.setSelection(open, open, highlightMode);
        }
        highlightEnd = last + 1;
    }
    // Recorded as indices with an exclusive end, which is what clearHighlight and the trimming in
    // setTextRangeSelection expect.
    m_highlightFlow = &flow;
    m_highlightBegin = startIndex;
    m_highlightEnd = highlightEnd;
}

void SelectionManager::reselectTextRange(bool notify, int mode)
{
    if (!hasTextRange())
        return;
    // Copies: setting the range replaces the selection that holds these cursors.
    const FlowCursor start = m_textSelection->getStart();
    const FlowCursor end = m_textSelection->getEnd();
    setTextRangeSelection(start, end, notify, mode);
}

// Works out the new ends on the item stream, counts the steps to them, and only then moves copies
// of the cursors by those counts. In "ab¶cd¶ef", a range from b up to before d goes one step back
// and two forward, and so covers "ab¶cd¶".
void SelectionManager::selectWholeParagraphs(bool notify)
{
    if (!hasTextRange())
        return;
    FlowCursor start = m_textSelection->getStart();
    FlowCursor end = m_textSelection->getEnd();
    const Flow& flow = *start.getFlow();
    const ContentItemPosition startItem = itemOf(start);
    const ContentItemPosition endItem = itemOf(end);

    std::size_t stepsBack = 0;
    // Stops just after the previous separator or at the flow's start. A start already at the
    // beginning of a paragraph gives no steps.
    for (ContentItemPosition first = startItem;
         first != flow.begin() && !(*std::prev(first))->isParagraphSeparator(); --first)
        ++stepsBack;

    bool endInStartParagraph = false;
    ContentItemPosition separator = startItem;
    for (; separator != flow.end() && !(*separator)->isParagraphSeparator(); ++separator)
        endInStartParagraph = endInStartParagraph || separator == endItem;
    // The loop stops on the separator without testing it, so an end right before the separator, or
    // at the flow's end, is caught here.
    endInStartParagraph = endInStartParagraph || separator == endItem;

    ContentItemPosition newEnd = endItem;
    if (endInStartParagraph) {
        // The separator belongs to its paragraph and is taken in; a last paragraph without one
        // ends at the flow's end.
        newEnd = separator == flow.end() ? separator : std::next(separator);
    } else if (endItem == flow.begin() || !(*std::prev(endItem))->isParagraphSeparator()) {
        // A range already ending at a paragraph boundary is not carried into the next one.
        while (newEnd != flow.end() && !(*newEnd)->isParagraphSeparator())
            ++newEnd;
        if (newEnd != flow.end())
            ++newEnd;
    }
    const auto stepsForward = std::distance(endItem, newEnd);

    for (std::size_t i = 0; i < stepsBack; ++i)
        start.prev();
    for (auto i = stepsForward; i > 0; --i)
        end.next();
    setTextRangeSelection(start, end, notify, kParagraphMode);
}

namespace {

/// Calls visit for each of the range's items (from the start's item up to the end's) in order.
template <class Visit>
void forEachRangeItem(const TextSelection& selection, Visit visit)
{
    const ContentItemPosition end = itemOf(selection.getEnd());
    const ContentItemPosition streamEnd = selection.getStart().getFlow()->end();
    // The second test stops the walk at the end of the stream, which cannot be dereferenced. The
    // flag passed to visit marks the item just before the range's end.
    for (ContentItemPosition item = itemOf(selection.getStart()); item != end && item != streamEnd; ++item)
        visit(**item, std::next(item) == end);
}

} // namespace

bool SelectionManager::rangeContainsParagraphEnd() const
{
    if (!hasTextRange())
        return false;
    // Answered from the mode alone, without looking at the items.
    if (m_mode == kParagraphMode)
        return true;
    bool found = false;
    forEachRangeItem(*m_textSelection, [&found](const ContentStreamItem_IF& item, bool) {
        found = found || item.isParagraphSeparator();
    });
    return found;
}

bool SelectionManager::rangeSpansParagraphs() const
{
    if (!hasTextRange())
        return false;
    int separators = 0;
    bool lastIsSeparator = false;
    forEachRangeItem(*m_textSelection, [&](const ContentStreamItem_IF& item, bool last) {
        if (item.isParagraphSeparator()) {
            ++separators;
            lastIsSeparator = last;
        }
    });
    // A single separator that closes the range leaves it within one paragraph: "ab¶" answers
    // false, "ab¶c" and "ab¶c¶" answer true.
    return separators >= 2 || (separators == 1 && !lastIsSeparator);
}

bool SelectionManager::rangeEndsWithParagraphEnd() const
{
    if (!hasTextRange())
        return false;
    bool endsWithSeparator = false;
    forEachRangeItem(*m_textSelection, [&](const ContentStreamItem_IF& item, bool last) {
        if (last)
            endsWithSeparator = item.isParagraphSeparator();
    });
    return endsWithSeparator;
}

int64_t SelectionManager::countTextRangeItems() const
{
    if (!hasTextRange())
        return 0;
    int64_t count = 0;
    // Walks the whole range on each call, so the cost grows with its length.
    forEachRangeItem(*m_textSelection, [&count](const ContentStreamItem_IF&, bool) { ++count; });
    return count;
}

} // namespace Q7_NS
