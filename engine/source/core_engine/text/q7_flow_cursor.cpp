/*
 * Keeps a text caret in two forms at once: a position in the flow's content and a position among
 * its laid-out lines. The content position is the lasting one, while the laid-out one is found
 * again from it, on demand, once the flow's layout epoch has moved on. Steps by item move both
 * together; moves by line go through the layout and then copy the result back to the content.
 * Content with no laid-out place, the overmatter, is held as a layout cursor at its end. A click
 * becomes a caret through the nearest flow container.
 */
#include "core_engine/text/q7_flow_cursor.h"

#include "core_engine/text/q7_le_baseline_if.h"
#include "core_engine/text/q7_le_flow_container_if.h"
#include "core_engine/text/q7_le_layout_item.h"
#include "core_engine/text/q7_reflow.h"

#include "core_engine/document/q7_flow.h"
#include "core_engine/foundation/q7_iterators.h"
#include "core_engine/foundation/q7_log.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_object_id_if.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <vector>

namespace Q7_NS {

namespace {

/// The mode of the layout cursors built from a flow alone: one position per content item.
constexpr int kDirectMapped = 1;
/// The mode of a click, which maps to every laid-out glyph.
constexpr int kAllMapped = 2;

// Goes depth first and stops at a container, so containers nested inside another one are not
// listed.
void collectFlowContainers(LE_IF& node, std::vector<LEFlowContainer_IF*>& out)
{
    if (auto* container = dynamic_cast<LEFlowContainer_IF*>(&node)) {
        out.push_back(container);
        return;
    }
    std::unique_ptr<IterRO_IF<LE_IF*>> children = node.getChildIteratorRO();
    if (!children)
        return;
    for (children->first(); !children->isAtEnd(); children->next())
        collectFlowContainers(*children->current(), out);
}

/// How far the point lies outside the bounds (0 inside or on the edge).
double distanceOutside(const PWBounds& bounds, const PWPosition& point)
{
    // At most one of the outer terms is positive. For x from 10 to 30, a point at 35 gives
    // max(-25, 0, 5) = 5, and one at 20 gives max(-10, 0, -10) = 0.
    const double dx = std::max({bounds.origin.x - point.x, 0.0, point.x - (bounds.origin.x + bounds.extents.width)});
    const double dy = std::max({bounds.origin.y - point.y, 0.0, point.y - (bounds.origin.y + bounds.extents.height)});
    return std::hypot(dx, dy);
}

int64_t expansionIndexAt(const LEFlowCursor& cursor)
{
    const LE_CSItem_IF* item = cursor.currentCSItem();
    return item ? item->expansionIndex() : 0;
}

} // namespace

// The point is in graphicNode's coordinates. Only descendants are considered, and the strict
// comparison lets the first container found win a tie, as when several contain the point at
// distance 0. Null if no container has valid bounds.
LEFlowContainer_IF* leGraphicHitOrNearest(LE_IF& graphicNode, const PWPosition& point)
{
    std::vector<LEFlowContainer_IF*> containers;
    std::unique_ptr<IterRO_IF<LE_IF*>> children = graphicNode.getChildIteratorRO();
    if (children) {
        for (children->first(); !children->isAtEnd(); children->next())
            collectFlowContainers(*children->current(), containers);
    }
    PWLocation global(point, PWOrientation());
    leLocationToGlobal(graphicNode, global);
    LEFlowContainer_IF* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (LEFlowContainer_IF* container : containers) {
        const PWBounds bounds = container->getBounds();
        if (!bounds.valid)
            continue;
        // Each container's bounds are in its own coordinates, so the global point is mapped into
        // each one before measuring.
        const double distance = distanceOutside(bounds, text_detail::mapIntoNode(*container, global.position));
        if (distance < nearestDistance) {
            nearest = container;
            nearestDistance = distance;
        }
    }
    return nearest;
}

FlowCursor::FlowCursor(Flow* flow)
    : m_flow(flow)
    , m_content(*flow, flow->begin())
    , m_layout(flow, kDirectMapped)
    , m_layoutEpoch(Flow::layoutEpoch())
{
}

FlowCursor::FlowCursor(Flow* flow, LE_IF& graphicNode, const PWPosition& point)
    : m_flow(flow)
    , m_content(*flow, flow->end())
    , m_layout(flow, kDirectMapped)
    , m_layoutEpoch(Flow::layoutEpoch())
{
    LEFlowContainer_IF* container = leGraphicHitOrNearest(graphicNode, point);
    // The nearest container may belong to a different flow. The caret then stays at the end of
    // this one, where m_content was initialised.
    if (!container || flow->indexOfActiveFlowContainer(container) < 0) {
        m_layout.moveToEnd();
        return;
    }
    PWLocation global(point, PWOrientation());
    leLocationToGlobal(graphicNode, global);
    LEFlowCursor hit(flow, container->cursorForPoint(global.position, kAllMapped));
    // Only a flow with no laid-out item maps a click nowhere; its start is its end.
    if (hit.isAtEnd())
        return;
    // A page number or hyperlink lays out as several glyphs of one content item: snap to the
    // nearer boundary of that item.
    const LE_CSItem_IF* item = hit.currentCSItem();
    if (item && item->expansionIndex() != 0) {
        // With an expansion length of 4, index 3 goes forward (6 > 4), while indexes 1 and 2 go
        // back; an exact half counts as back.
        if (2 * item->expansionIndex() > item->expansionLength()) {
            while (!hit.isAtEnd() && expansionIndexAt(hit) != 0)
                hit.next();
            // The expanded item was the last one laid out, so there is no following item to stop
            // on. Stepping back onto its last glyph lets the loop below return to its first.
            if (hit.isAtEnd())
                hit.prev();
        }
        while (!hit.isAtBegin() && expansionIndexAt(hit) != 0)
            hit.prev();
    }
    // The flow's own cursors keep one position per content item: take that of the item reached.
    m_content = ContentStream_IF::ContentStreamCursor(*flow, hit.currentContentPosition());
    resync();
}

FlowCursor::FlowCursor(const FlowCursor& other)
    : m_flow(other.m_flow)
    , m_content(other.m_content)
    , m_layout(other.layout())
    , m_layoutEpoch(other.m_layoutEpoch)
{
}

FlowCursor& FlowCursor::operator=(const FlowCursor& other)
{
    if (this != &other) {
        // Must come before the epoch is copied: other.layout() may refresh other and change its
        // m_layoutEpoch.
        m_layout = other.layout();
        m_flow = other.m_flow;
        m_content = other.m_content;
        m_layoutEpoch = other.m_layoutEpoch;
    }
    return *this;
}

// Builds the cursor in memory the caller supplies, which must be large enough and suitably
// aligned. The caller also has to end its lifetime by calling the destructor, not delete.
FlowCursor* FlowCursor::create(void* storage, Flow* flow)
{
    return new (storage) FlowCursor(flow);
}

// Every use of the laid-out position after a possible layout change has to come through here, as
// m_layout itself may be stale. It refreshes even a const cursor.
LEFlowCursor& FlowCursor::layout() const
{
    if (m_layoutEpoch != Flow::layoutEpoch()) {
        // The old position may name freed lines: only its goal, a plain value, is read.
        const bool hadGoal = m_layout.hasGoal();
        const double goal = m_layout.goalDistance();
        findLayout();
        if (hadGoal && !m_layout.isAtEnd())
            m_layout.setGoalDistance(goal);
    }
    return m_layout;
}

void FlowCursor::findLayout() const
{
    m_layoutEpoch = Flow::layoutEpoch();
    if (m_content.isAtEnd()) {
        m_layout = LEFlowCursor(m_flow, kDirectMapped);
        m_layout.moveToEnd();
        return;
    }
    // A search from the flow's start would pass every item of a long story before the caret.
    if (findInParagraphLines(*m_flow, m_content.position(), kDirectMapped, m_layout))
        return;
    // Fallback when the paragraph's lines do not yield the position: search from the flow's start
    // with a fresh cursor.
    m_layout = LEFlowCursor(m_flow, kDirectMapped);
    m_layout.findContentPosition(m_content.position());
}

void FlowCursor::moveToStart()
{
    m_content.first();
    m_layout = LEFlowCursor(m_flow, kDirectMapped);
    m_layoutEpoch = Flow::layoutEpoch();
}

void FlowCursor::moveToEnd()
{
    // Moving the content first means a stale layout is refreshed straight to its end, without a
    // search for the old position.
    m_content.toEnd();
    layout().moveToEnd();
}

void FlowCursor::next()
{
    if (m_content.isAtEnd())
        return;
    // Fetched before the content moves. If a stale layout were refreshed afterwards, it would be
    // found at the new item and next() would then skip one.
    LEFlowCursor& laidOut = layout();
    m_content.next();
    laidOut.next();
}

void FlowCursor::prev()
{
    if (m_content.isAtFirst())
        return;
    LEFlowCursor& laidOut = layout();
    m_content.previous();
    laidOut.prev();
    // Stepping back from the layout's end reaches the last laid-out item, which may lie well
    // before the content. With items 0 to 5 laid out and the content going from 9 to 8, the layout
    // lands on 5 and is put back at its end; going from 6 to 5, they agree and it stays.
    if (!laidOut.isAtEnd() && laidOut.currentContentPosition() != m_content.position())
        laidOut.moveToEnd();
}

void FlowCursor::setIterator(ContentPosition position)
{
    m_content = ContentStream_IF::ContentStreamCursor(*m_flow, position);
    resync();
}

void FlowCursor::resync()
{
    // A fresh start: the goal of earlier line moves is not kept.
    findLayout();
}

// For use after the layout cursor has been moved; the content position then follows it.
void FlowCursor::takeContentFromLayout()
{
    m_content = ContentStream_IF::ContentStreamCursor(*m_flow, layout().currentContentPosition());
}

void FlowCursor::moveToLineStart()
{
    if (isInOvermatter())
        return;
    layout().moveToLineStart();
    takeContentFromLayout();
}

bool FlowCursor::moveToPrevLine()
{
    LEFlowCursor& laidOut = layout();
    // From overmatter, the line above is the last one laid out, so the caret goes to the last
    // laid-out item. If there is none, nothing moves and the result is false.
    if (laidOut.isAtEnd()) {
        laidOut.prev();
        if (laidOut.isAtEnd())
            return false;
    } else if (!laidOut.moveToPrevLine()) {
        return false;
    }
    takeContentFromLayout();
    return true;
}

bool FlowCursor::moveToNextLine()
{
    LEFlowCursor& laidOut = layout();
    if (laidOut.isAtEnd() || !laidOut.moveToNextLine())
        return false;
    takeContentFromLayout();
    return true;
}

bool FlowCursor::atStart() const
{
    return m_content.isAtFirst();
}

bool FlowCursor::atEnd() const
{
    return m_content.isAtEnd();
}

bool FlowCursor::isBeforeLastItem() const
{
    // The end test must come first, since std::next may not be applied to the end position. Of
    // three items, the first two give true; the third and the end give false.
    return !m_content.isAtEnd() && std::next(m_content.position()) != m_flow->end();
}

const LEFlowContainer_IF* FlowCursor::getLayoutHost() const
{
    const LEFlowContainerCursor* cursor = layout().containerCursor();
    return cursor ? &cursor->container() : nullptr;
}

const LE_IF* FlowCursor::getLayoutItem() const
{
    return layout().currentNode();
}

// The global place of the container holding the caret, not of the caret within it.
PWLocation FlowCursor::getLocation() const
{
    const LEFlowContainer_IF* host = getLayoutHost();
    if (!host) {
        q7Log("FlowCursor: WARNING: returning default zero location, ");
        return PWLocation();
    }
    PWLocation location;
    leLocationToGlobal(*host, location);
    return location;
}

Spread* FlowCursor::getSpread() const
{
    const LEFlowContainer_IF* host = getLayoutHost();
    if (!host) {
        q7Log("FlowCursor: WARNING: in overmatter, no current spread");
        return nullptr;
    }
    // The spread is found through the nearest ancestor offering the workspace lookup, so a
    // container outside such a tree gives null.
    LE_IF* root = findAncestorSupporting(const_cast<LE_IF*>(static_cast<const LE_IF*>(host)), kWorkspaceLookupInterface);
    if (!root)
        return nullptr;
    WorkspaceLookup_IF* lookup = interfaceCast<WorkspaceLookup_IF>(*root, kWorkspaceLookupInterface);
    return lookup ? lookup->getSpread() : nullptr;
}

bool FlowCursor::operator==(const FlowCursor& other) const
{
    return m_flow == other.m_flow && m_content.position() == other.m_content.position() &&
           layout() == other.layout();
}

// Laid-out positions sort before overmatter. Within overmatter the layout cursors are all at the
// end and cannot tell positions apart, so the content decides. Both cursors must be of the same
// flow.
bool FlowCursor::operator<(const FlowCursor& other) const
{
    if (isInOvermatter() != other.isInOvermatter())
        return !isInOvermatter();
    if (!isInOvermatter())
        return layout() < other.layout();
    const ContentPosition mine = m_content.position();
    const ContentPosition theirs = other.m_content.position();
    if (mine == theirs)
        return false;
    // Walking back from the end, the later of the two is met first.
    for (ContentPosition at = m_flow->end();; --at) {
        if (at == theirs)
            return true;
        // Stopping at the start keeps the walk from stepping before the first item. With mine at
        // 7, theirs at 9 and the end at 10, the walk meets 9 first and returns true. Its cost
        // grows with the distance from the flow's end.
        if (at == mine || at == m_flow->begin())
            return false;
    }
}

} // namespace Q7_NS
