/*
 * Supplies boxes, groups, twins, layer roots and a page manager that stand in for document objects
 * in layout tests. Several of them append to a string log shared by pointer, so a test can check
 * the order of creation, joining and deletion. That log must outlive the objects, since their
 * destructors still write to it.
 */
#include "support/layout_fakes.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/geometry/q7_geometry_utilities.h"
#include "core_engine/layout/q7_composite_policies.h"

#include <utility>

using namespace Q7_NS;

namespace pw_test {

PWBounds rect(double x, double y, double w, double h)
{
    return PWBounds(PWPosition(x, y), PWPosition(x + w, y + h));
}

PWLocation at(double x, double y, double angle) { return PWLocation(PWPosition(x, y), PWOrientation(angle)); }

BoxImpl::BoxImpl(const PWBounds& box, double styledMargin, double renderMarginDevice)
    : box(box), outline(box), styledMargin(styledMargin), renderMarginDevice(renderMarginDevice)
{
}

PWBounds BoxImpl::getStyledBounds() const { return layout_detail::widenBounds(box, styledMargin); }

PWBounds BoxImpl::getRenderBounds(PWView_IF& view) const
{
    // The device margin is scaled by the view and added outside the styled bounds: a margin of 2
    // at a device scale of 0.5 widens them by 1.
    return layout_detail::widenBounds(getStyledBounds(), renderMarginDevice * view.getDeviceScale());
}

void BoxImpl::draw(StyledView_IF& view) const { view.portray(outline, 0); }

void listAtEnd(LE_IF& parent, LE_IF* child)
{
    std::unique_ptr<IterRWI_IF<LE_IF*>> end = parent.getChildIterator();
    while (!end->isAtEnd())
        end->next();
    // The iterator lists the node without taking it over, as insertChild would.
    end->insert(child);
    // The parent link and the bounds are handled by hand here, after the iterator has listed the
    // node.
    child->setParent(&parent);
    parent.invalidateBounds();
}

std::unique_ptr<BoxLeaf> boxLeaf(const PWBounds& box, const PWLocation& location)
{
    auto leaf = std::make_unique<BoxLeaf>(BoxImpl(box));
    leaf->setLocation(location);
    return leaf;
}

TargetLeaf::TargetLeaf(std::string name, const PWBounds& box) : LEHostImpl(BoxImpl(box)), m_name(std::move(name)) {}

std::unique_ptr<LE_IF> TargetLeaf::clone() const
{
    // The new leaf gets only name and box from the constructor, so the location is copied
    // separately.
    auto copy = std::make_unique<TargetLeaf>(m_name, impl().box);
    copy->setLocation(getLocation());
    return copy;
}

bool TargetLeaf::hit(PWView_IF&, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor, bool suppressVisit)
{
    // The tolerance widens the box only for this test; the caller's value is left as it is.
    if (!isPositionInBounds(layout_detail::widenBounds(impl().box, tolerance), point))
        return false;
    // Suppressing the visit, or passing no visitor, silences the report but not the result: the
    // hit still returns true.
    if (visitor && !suppressVisit)
        visitor->visit(*this);
    return true;
}

LoggedGroup::LoggedGroup(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(&log) {}

LoggedGroup::~LoggedGroup() { m_log->push_back("delete " + m_name); }

std::unique_ptr<LE_IF> LoggedGroup::clone() const
{
    // The suffix keeps the two apart in the shared log: a group "a" logs "delete a" and its clone
    // "delete a copy".
    auto copy = std::make_unique<LoggedGroup>(m_name + " copy", *m_log);
    copy->setLocation(getLocation());
    layout_detail::appendClonesOf(childList(), *copy);
    return copy;
}

LoggedTwin::LoggedTwin(LETwinElement_IF& element, std::string name, std::vector<std::string>& log)
    : LERoot(element), m_name(std::move(name)), m_log(&log)
{
}

LoggedTwin::~LoggedTwin() { m_log->push_back("delete twin " + m_name); }

FakeTwinElement::FakeTwinElement(std::string name, std::vector<std::string>& log)
    : m_name(std::move(name)), m_log(&log)
{
}

FakeTwinElement::~FakeTwinElement() { m_log->push_back("delete element " + m_name); }

std::unique_ptr<LE_IF> FakeTwinElement::createLE()
{
    // The entry is written before the twin exists. The twin gets the same name and log, so its
    // later "delete twin" line can be matched to this one.
    m_log->push_back("createLE " + m_name);
    return std::make_unique<LoggedTwin>(*this, m_name, *m_log);
}

void FakeTwinElement::joinedHierarchy() { m_log->push_back("joined " + m_name); }

void FakeTwinElement::persist(Archiver_IF& archiver) const { archiver.emptyElement("Fake", {{"name", m_name}}); }

void FakeLayerElementRoot::appendElement(std::unique_ptr<LETwinElement_IF> element)
{
    elements.push_back(std::move(element));
}

void FakeLayerElementRoot::persistChildren(Archiver_IF& archiver) const
{
    for (const std::unique_ptr<LETwinElement_IF>& element : elements)
        element->persist(archiver);
}

LayerElementRootFactory fakeLayerRoots()
{
    // Each call of the factory makes a new, empty root, so layers do not share elements.
    return [] { return std::make_unique<FakeLayerElementRoot>(); };
}

Workspace& FakePageManager::addSpread(std::size_t layerCount)
{
    const std::size_t index = m_workspaces.size();
    // The token is this manager's address plus index + 1, which gives each spread a different
    // value: the first is one byte past the address, the second two. It serves as an identity and
    // must not be dereferenced.
    auto workspace = std::make_unique<Workspace>(token<Spread>(reinterpret_cast<const char*>(this) + index + 1),
                                                 nullptr, layerCount, fakeLayerRoots());
    m_workspaces.append(workspace.get());
    // Releasing only after the append keeps the workspace owned if appending throws; from here the
    // list holds the pointer.
    return *workspace.release();
}

// A negative index turns into a huge unsigned one, -1 into 18446744073709551615, and so falls
// outside the sequence like any index that is too large.
Workspace& FakePageManager::getSpreadWorkspace(long index) { return *m_workspaces.at(static_cast<uint64_t>(index)); }

} // namespace pw_test
