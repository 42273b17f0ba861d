/*
 * Imitates a graphic in a layout tree closely enough to test text wrap. TrackedSpread::add puts a
 * node in the tree and registers it with the tracker; updateWrapRegions then asks the tracker
 * which runarounds lie above the node and notes whether the result changed, and applyWrapChange
 * consumes that note. Counters record both steps.
 */
#include "support/fake_graphic_node.h"

#include "core_engine/layout/q7_composite_utils.h"
#include "support/layout_fakes.h"

namespace pw_test {

using namespace Q7_NS;

namespace {

// Compares position by position, so order counts. The lists are gathered from a set of pointers,
// which keeps the same nodes in the same order from one update to the next.
bool sameBounds(const std::vector<PWBounds>& a, const std::vector<PWBounds>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i].origin == b[i].origin) || !(a[i].extents == b[i].extents))
            return false;
    return true;
}

} // namespace

FakeGraphicNode::FakeGraphicNode(std::string name) : m_name(std::move(name))
{
    runaround.setSource(&source);
}

std::unique_ptr<LE_IF> FakeGraphicNode::clone() const
{
    // The constructor ties the copy's runaround to the copy's own source. Runaround settings,
    // counters and wrap state are not carried over, and flow is shared because it is not owned.
    auto copy = std::make_unique<FakeGraphicNode>(m_name);
    copy->source = source;
    copy->flow = flow;
    copy->frame = frame;
    return copy;
}

const ObjectInterface_IF* FakeGraphicNode::getInterface(int id) const
{
    return supports(id) ? static_cast<const LEGraphic_IF*>(this) : nullptr;
}

ObjectInterface_IF* FakeGraphicNode::getInterface(int id)
{
    return supports(id) ? static_cast<LEGraphic_IF*>(this) : nullptr;
}

void FakeGraphicNode::applyWrapChange()
{
    // Outside a flow a pending change stays pending; inside one it is counted once, and a repeated
    // call does nothing.
    if (flow == nullptr || !m_wrapChanged)
        return;
    ++wrapApplications;
    m_wrapChanged = false;
}

bool FakeGraphicNode::updateWrapRegions()
{
    ++wrapUpdates;
    RunaroundTracker* tracker = runaroundTrackerOf(this);
    std::set<LEGraphic_IF*> above = tracker ? tracker->getRunaroundsAbove(*this) : std::set<LEGraphic_IF*>();
    filterRunaroundsByBounds(above, frame);
    std::vector<PWBounds> wrap;
    for (LEGraphic_IF* graphic : above)
        wrap.push_back(graphic->getRunaround()->getBounds());
    // Must be compared before m_wrap is replaced. Without a tracker the new list is empty, which
    // counts as a change if the last one was not.
    m_wrapChanged = !sameBounds(wrap, m_wrap);
    m_wrap = std::move(wrap);
    return m_wrapChanged;
}

void FakeGraphicNode::collectAffectedFlows(std::set<Flow*>& flows)
{
    if (RunaroundTracker* tracker = runaroundTrackerOf(this))
        tracker->collectFlowsAffectedBy(*this, flows);
}

void FakeGraphicNode::enableRunaround(double x, double y, double w, double h, double outset)
{
    source = PWPathDef(PWBounds(w, h));
    runaround.setSource(&source);
    runaround.setType(Runaround::kBoundingBox);
    runaround.setOutset(outset);
    runaround.setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
    runaround.setEnabled(true);
    runaround.update();
}

void FakeGraphicNode::moveRunaround(double x, double y)
{
    runaround.setLocation(PWLocation(PWPosition(x, y), PWOrientation(0.0)));
}

// Members are built in declaration order, so the tracker receives the address of a root that is
// not constructed yet; its constructor may keep that pointer but must not use it.
TrackedSpread::TrackedSpread() : tracker(&root), root(nullptr, &tracker) {}

FakeGraphicNode& TrackedSpread::add(const std::string& name)
{
    auto* node = pw_test::appendOwned(root, std::make_unique<FakeGraphicNode>(name));
    tracker.addFlowGraphic(*node);
    return *node;
}

} // namespace pw_test
