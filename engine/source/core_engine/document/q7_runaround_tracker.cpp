/*
 * Numbers a spread's graphics by a walk of the layout tree and uses the numbers to find the text
 * frames whose wrap a graphic changes, then passes their flows to the installed text layout.
 * Runarounds and frames share one counter, which makes orders comparable across the two lists.
 * Graphics joining or leaving only set a flag; the queries read the lists as they stand, so a
 * rescan must come first. Flows gather in a set, so one running through several frames is laid out
 * once per pass.
 */
#include "core_engine/document/q7_runaround_tracker.h"

#include "core_engine/document/q7_le_graphic_if.h"
#include "core_engine/document/q7_runaround.h"
#include "core_engine/document/q7_text_layout_if.h"

#include "core_engine/geometry/q7_path_operations.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_le_if.h"

#include <algorithm>
#include <memory>

namespace Q7_NS {

namespace {

// 0 is also the order of the first graphic listed, so it does not prove absence. In
// collectFlowsAffectedBy it selects no frames below, since none has a lower order.
int64_t orderIn(const std::vector<RunaroundTracker::Entry>& entries, const LEGraphic_IF& graphic)
{
    for (const RunaroundTracker::Entry& entry : entries)
        if (entry.graphic == &graphic)
            return entry.order;
    return 0;
}

/// Whether the frame's wrap changed: the stored flag, or a recomputation that says so. Both
/// run, so that the frame's wrap is current afterwards.
bool frameWrapChanged(LEGraphic_IF& frame)
{
    const bool flagged = frame.wrapChanged();
    const bool recomputed = frame.updateWrapRegions();
    return flagged || recomputed;
}

void addFrameFlow(LEGraphic_IF& frame, std::set<Flow*>& flows)
{
    if (Flow* flow = frame.getFrameFlow())
        flows.insert(flow);
}

} // namespace

// No room is reserved: a long document has a tracker per spread, most with a few graphics.
RunaroundTracker::RunaroundTracker(LEWorkspaceRoot* root) : m_root(root) {}

// The graphic is not recorded here: one that joins or leaves shifts the numbers of those after it,
// so both lists are rebuilt together.
void RunaroundTracker::addRunaroundGraphic(LEGraphic_IF&)
{
    m_rescan = true;
}

void RunaroundTracker::removeRunaroundGraphic(LEGraphic_IF&)
{
    m_rescan = true;
}

void RunaroundTracker::addFlowGraphic(LEGraphic_IF&)
{
    m_rescan = true;
}

void RunaroundTracker::removeFlowGraphic(LEGraphic_IF&)
{
    m_rescan = true;
}

void RunaroundTracker::rescan()
{
    m_rescan = false;
    m_flowGraphics.clear();
    m_runaroundGraphics.clear();
    m_counter = 0;
    if (m_root != nullptr)
        scanNode(*m_root);
}

void RunaroundTracker::scanNode(LE_IF& node)
{
    if (auto* graphic = interfaceCast<LEGraphic_IF>(node, kLEGraphicInterface)) {
        const bool runaround = graphic->hasRunaround();
        const bool inFlow = graphic->isInFlow();
        if (runaround)
            m_runaroundGraphics.push_back({graphic, m_counter});
        if (inFlow)
            m_flowGraphics.push_back({graphic, m_counter});
        // Counts once for a graphic in both lists. A picture with a runaround, a plain box, a text
        // frame and a text frame with its own runaround, met in that order, get 0, none, 1 and 2,
        // so the last one affects the frame at 1.
        if (runaround || inFlow)
            ++m_counter;
    }
    const std::unique_ptr<IterRO_IF<LE_IF*>> child = node.getChildIteratorRO();
    for (child->first(); !child->isAtEnd(); child->next())
        scanNode(*child->current());
}

void RunaroundTracker::rescanIfNeeded()
{
    if (m_rescan)
        rescan();
}

void RunaroundTracker::rescanAndRelayout()
{
    rescan();
    relayoutWrappedFlows();
}

void RunaroundTracker::rescanAndUpdateWraps()
{
    rescan();
    if (m_runaroundGraphics.empty())
        return;
    for (const Entry& entry : m_flowGraphics)
        entry.graphic->updateWrapRegions();
}

void RunaroundTracker::relayoutWrappedFlows()
{
    std::set<Flow*> flows;
    for (const Entry& entry : m_flowGraphics) {
        // Each pending wrap is applied before the recomputation below. Flows are gathered even
        // when no runaround is left, and are laid out whatever updateWrapRegions returns.
        entry.graphic->applyWrapChange();
        addFrameFlow(*entry.graphic, flows);
    }
    if (!m_runaroundGraphics.empty()) {
        for (const Entry& entry : m_flowGraphics)
            entry.graphic->updateWrapRegions();
    }
    relayout(flows);
}

void RunaroundTracker::reflowAfterGraphicsChanged(const std::vector<LEGraphic_IF*>& graphics)
{
    // Old numbers cannot tell which frames lie below, so the given graphics are ignored and every
    // framed flow is laid out.
    if (m_rescan) {
        rescan();
        relayoutWrappedFlows();
        return;
    }
    std::set<Flow*> flows;
    for (LEGraphic_IF* graphic : graphics)
        graphic->collectAffectedFlows(flows);
    relayout(flows);
}

void RunaroundTracker::collectAffectedFlows(const std::vector<LEGraphic_IF*>& graphics, std::set<Flow*>& flows)
{
    for (LEGraphic_IF* graphic : graphics)
        graphic->collectAffectedFlows(flows);
}

void RunaroundTracker::collectChangedFramesBelow(int64_t order, std::set<Flow*>& flows)
{
    for (const Entry& entry : m_flowGraphics) {
        // Strictly below: a runaround at 5 reaches frames 0 to 4, and a frame with its own
        // runaround does not wrap around itself.
        if (entry.order >= order)
            continue;
        if (frameWrapChanged(*entry.graphic))
            addFrameFlow(*entry.graphic, flows);
    }
}

void RunaroundTracker::collectFlowsAffectedBy(LEGraphic_IF& graphic, std::set<Flow*>& flows)
{
    if (graphic.hasRunaround())
        collectChangedFramesBelow(orderIn(m_runaroundGraphics, graphic), flows);
    if (graphic.isInFlow() && frameWrapChanged(graphic))
        addFrameFlow(graphic, flows);
}

void RunaroundTracker::collectChangedFrames(const std::vector<LEGraphic_IF*>& graphics,
                                            std::vector<LEGraphic_IF*>& frames)
{
    const auto add = [&frames](LEGraphic_IF& frame) {
        if (frame.getFrameFlow() != nullptr && std::find(frames.begin(), frames.end(), &frame) == frames.end())
            frames.push_back(&frame);
    };
    for (LEGraphic_IF* graphic : graphics) {
        if (graphic->hasRunaround()) {
            const int64_t order = orderIn(m_runaroundGraphics, *graphic);
            for (const Entry& entry : m_flowGraphics)
                if (entry.order < order && frameWrapChanged(*entry.graphic))
                    add(*entry.graphic);
        }
        if (graphic->isInFlow() && frameWrapChanged(*graphic))
            add(*graphic);
    }
}

void RunaroundTracker::collectFlowsBelow(int64_t order, std::set<Flow*>& flows)
{
    collectChangedFramesBelow(order, flows);
}

int64_t RunaroundTracker::getStackingOrder(const LEGraphic_IF& graphic) const
{
    // Looks in the runaround list alone, so a plain text frame gets 0 whatever its place.
    return orderIn(m_runaroundGraphics, graphic);
}

std::set<LEGraphic_IF*> RunaroundTracker::getRunaroundsAbove(const LEGraphic_IF& graphic) const
{
    std::set<LEGraphic_IF*> above;
    if (m_runaroundGraphics.empty())
        return above;
    const int64_t order = orderIn(m_flowGraphics, graphic);
    // For a frame at 3, runarounds at 4 and 6 are kept and its own at 3 is not. The set orders
    // them by address, not by stacking.
    for (const Entry& entry : m_runaroundGraphics)
        if (entry.order > order)
            above.insert(entry.graphic);
    return above;
}

void RunaroundTracker::relayout(const std::set<Flow*>& flows)
{
    TextLayout_IF* layout = textLayout();
    if (layout == nullptr)
        return;
    for (Flow* flow : flows)
        layout->reflowFlow(*flow);
}

void filterRunaroundsByBounds(std::set<LEGraphic_IF*>& graphics, const PWBounds& box)
{
    const PWPosition boxMax = box.origin + PWPosition(box.extents.width, box.extents.height);
    for (auto it = graphics.begin(); it != graphics.end();) {
        const Runaround* runaround = (*it)->getRunaround();
        bool meets = runaround != nullptr;
        if (meets) {
            const PWBounds& bounds = runaround->getBounds();
            const PWPosition max = bounds.origin + PWPosition(bounds.extents.width, bounds.extents.height);
            // Boxes miss each other when one starts past the other's end on either axis. With a
            // box ending at x = 100, a runaround starting at 100 stays and one starting at 100.5
            // goes.
            meets = !(box.origin.y > max.y || bounds.origin.y > boxMax.y || box.origin.x > max.x
                      || bounds.origin.x > boxMax.x);
        }
        it = meets ? std::next(it) : graphics.erase(it);
    }
}

bool subtractRunaroundOutlines(const std::set<LEGraphic_IF*>& graphics, const PWPath_IF& area, PWPathDef& result)
{
    result = PWPathDef(area);
    for (LEGraphic_IF* graphic : graphics) {
        const Runaround* runaround = graphic->getRunaround();
        if (runaround == nullptr)
            continue;
        // Each cut starts from the result of the last, and goes to a separate path because result
        // is also an input. isEnabled is not consulted here, so the set must hold only graphics
        // whose runaround counts.
        PWPathDef difference;
        // A failed cut (logged by the operation) leaves the frame's area whole: text then
        // runs over the graphic instead of vanishing.
        if (pathDifference(difference, result, runaround->getOutline()))
            result = std::move(difference);
    }
    return true;
}

} // namespace Q7_NS
