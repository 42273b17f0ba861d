/*
 * Implements the two root nodes of layout trees. A change reported by a lower node climbs through
 * the hosts' recordChange to the workspace root, which maps it to spread coordinates and gathers
 * it per node until clearChangeBounds. The other root keeps no location of its own and reads and
 * writes it through its document element.
 */
#include "core_engine/layout/q7_layout_roots.h"

namespace Q7_NS {

LEWorkspaceRoot::LEWorkspaceRoot(Spread* spread, RunaroundTracker* tracker) : m_spread(spread), m_tracker(tracker) {}

LEWorkspaceRoot::LEWorkspaceRoot(const LEWorkspaceRoot& other)
    : Base(other),
      WorkspaceLookup_IF(other),
      m_spread(other.m_spread),
      m_tracker(other.m_tracker),
      m_changeBounds(other.m_changeBounds)
{
}

LEWorkspaceRoot::~LEWorkspaceRoot() = default;

std::string LEWorkspaceRoot::getDebugName() const { return "LEWorkspaceRoot[LEHostImpl]"; }

std::unique_ptr<LE_IF> LEWorkspaceRoot::clone() const
{
    // The copy constructor brings no children along, so they are cloned and appended in a second
    // step.
    std::unique_ptr<LEWorkspaceRoot> copy(new LEWorkspaceRoot(*this));
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

PWBounds LEWorkspaceRoot::getBounds() const { layout_detail::throwNotSupported("LEWorkspaceRoot", "getBounds()"); }

PWBounds LEWorkspaceRoot::getStyledBounds() const
{
    layout_detail::throwNotSupported("LEWorkspaceRoot", "getStyledBounds()");
}

PWBounds LEWorkspaceRoot::getRenderBounds(PWView_IF&) const
{
    layout_detail::throwNotSupported("LEWorkspaceRoot", "getRenderBounds(view)");
}

bool LEWorkspaceRoot::hit(PWView_IF&, const PWPosition&, double&, LEVisitor_IF*, bool)
{
    layout_detail::throwNotSupported("LEWorkspaceRoot", "hit()");
}

void LEWorkspaceRoot::recordChange(const LE_IF* node, const PWBounds* area)
{
    // The cache is dropped before the null check, so a call without a node still forces the bounds
    // to be computed again.
    forgetCachedBounds();
    if (!node)
        return;
    PWLocation global;
    leLocationToGlobal(*node, global);
    const PWBounds changed = transformBounds(area ? *area : node->getStyledBounds(), global);
    // emplace leaves an existing entry untouched, so a repeated change has to be united with it: x
    // from 0 to 10, then from 20 to 30, is kept as 0 to 30.
    auto [entry, inserted] = m_changeBounds.emplace(node, changed);
    if (!inserted)
        entry->second.unite(changed);
}

bool LEWorkspaceRoot::supports(int id) const { return id == kWorkspaceLookupInterface; }

const ObjectInterface_IF* LEWorkspaceRoot::getInterface(int id) const
{
    if (id != kWorkspaceLookupInterface)
        return nullptr;
    return static_cast<const WorkspaceLookup_IF*>(this);
}

ObjectInterface_IF* LEWorkspaceRoot::getInterface(int id)
{
    if (id != kWorkspaceLookupInterface)
        return nullptr;
    return static_cast<WorkspaceLookup_IF*>(this);
}

LERoot::LERoot(LETwinElement_IF& element) : m_element(&element) {}

LERoot::LERoot(const LERoot& other) : Base(other), m_element(other.m_element) {}

LERoot::~LERoot() = default;

std::string LERoot::getDebugName() const { return "LERoot"; }

std::unique_ptr<LE_IF> LERoot::clone() const
{
    std::unique_ptr<LERoot> copy(new LERoot(*this));
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

const DE_IF* LERoot::getDE() const { return m_element->asDE(); }
DE_IF* LERoot::getDE() { return m_element->asDE(); }

void LERoot::setLocation(const PWLocation& location)
{
    // The parent's cached bounds place this node by its location and go stale here; this node's
    // own cache is in its own frame and stays valid.
    m_element->setLocation(location);
    if (LE_IF* parent = getParent())
        parent->invalidateBounds();
}

PWLocation LERoot::getLocation() const { return m_element->getLocation(); }

} // namespace Q7_NS
