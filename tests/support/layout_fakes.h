#pragma once

#include "core_engine/foundation/q7_collections.h"
#include "core_engine/geometry/q7_path.h"
#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_le_host.h"
#include "core_engine/layout/q7_workspace.h"

#include <memory>
#include <string>
#include <vector>

namespace pw_test {

/// An opaque stand-in for a document-model pointer (DE_IF*, Spread*, RunaroundTracker*): the
/// layout tree only hands such pointers on and cannot look inside them, so a token that is
/// never dereferenced tells them apart in tests.
template <class T>
T* token(const void* object)
{
    return reinterpret_cast<T*>(const_cast<void*>(object));
}

/// The rectangle with origin (x, y) and extents w × h.
Q7_NS::PWBounds rect(double x, double y, double w, double h);

/// A geometry policy of a fixed rectangle, drawn as its outline path; styled and render bounds
/// add fixed margins (the render margin in device units, so it follows the zoom).
struct BoxImpl {
    BoxImpl() = default;
    explicit BoxImpl(const Q7_NS::PWBounds& box, double styledMargin = 0.0, double renderMarginDevice = 0.0);

    static const char* name() { return "BoxImpl"; }
    Q7_NS::PWBounds getBounds() const { return box; }
    Q7_NS::PWBounds getStyledBounds() const;
    Q7_NS::PWBounds getRenderBounds(Q7_NS::PWView_IF& view) const;
    void draw(Q7_NS::StyledView_IF& view) const;

    Q7_NS::PWBounds box;
    Q7_NS::PWPathDef outline;
    double styledMargin = 0.0;
    double renderMarginDevice = 0.0;
};

using BoxLeaf = Q7_NS::LEHost<BoxImpl, Q7_NS::LE_IF, Q7_NS::CompositeLeafImpl>;
using BoxGroup = Q7_NS::LEHost<BoxImpl, Q7_NS::LE_IF, Q7_NS::CompositeNodeImpl>;

/// Appends the child, which the parent owns from then on, and returns it for the test to watch.
template <class T>
T* appendOwned(Q7_NS::LE_IF& parent, std::unique_ptr<T> child)
{
    T* watched = child.get();
    parent.appendChild(std::move(child));
    return watched;
}

/// Lists the node at the end of the parent's children through the child iterator, which takes a
/// plain pointer, and sets its parent: for tests of a list that holds a node it does not own or
/// holds one node twice.
void listAtEnd(Q7_NS::LE_IF& parent, Q7_NS::LE_IF* child);

/// A leaf box at a location.
std::unique_ptr<BoxLeaf> boxLeaf(const Q7_NS::PWBounds& box, const Q7_NS::PWLocation& location = {});
Q7_NS::PWLocation at(double x, double y, double angle = 0.0);

/// A box leaf that is a hit target, as graphic nodes are: it reports itself to the visitor
/// when the point lies in its box widened by the tolerance.
class TargetLeaf : public Q7_NS::LEHostImpl<BoxImpl, Q7_NS::LE_IF, Q7_NS::CompositeLeafImpl> {
public:
    TargetLeaf(std::string name, const Q7_NS::PWBounds& box);
    std::unique_ptr<Q7_NS::LE_IF> clone() const override;
    std::string getDebugName() const override { return m_name; }
    bool hit(Q7_NS::PWView_IF& view, const Q7_NS::PWPosition& point, double& tolerance, Q7_NS::LEVisitor_IF* visitor,
             bool suppressVisit) override;

private:
    std::string m_name;
};

/// A plain group that writes "delete <name>" to a shared log when it goes.
class LoggedGroup : public Q7_NS::LEHost<Q7_NS::LENullImpl, Q7_NS::LE_IF, Q7_NS::CompositeNodeImpl> {
public:
    LoggedGroup(std::string name, std::vector<std::string>& log);
    ~LoggedGroup() override;
    std::unique_ptr<Q7_NS::LE_IF> clone() const override;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

/// Collects the nodes a hit test reports, in order.
class HitRecorder : public Q7_NS::LEVisitor_IF {
public:
    void visit(Q7_NS::LE_IF& node) override { visited.push_back(&node); }
    std::vector<Q7_NS::LE_IF*> visited;
};

/// An LERoot that writes "delete twin <name>" to a shared log when it goes.
class LoggedTwin : public Q7_NS::LERoot {
public:
    LoggedTwin(Q7_NS::LETwinElement_IF& element, std::string name, std::vector<std::string>& log);
    ~LoggedTwin() override;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

/// A document element as the layout tree sees it. Its twin is a LoggedTwin over it; making the
/// twin, joining the hierarchy and destruction are written to a shared log; it persists as
/// <Fake name="..."/>.
class FakeTwinElement : public Q7_NS::LETwinElement_IF {
public:
    FakeTwinElement(std::string name, std::vector<std::string>& log);
    ~FakeTwinElement() override;

    Q7_NS::DE_IF* asDE() override { return token<Q7_NS::DE_IF>(this); }
    const Q7_NS::DE_IF* asDE() const override { return token<Q7_NS::DE_IF>(this); }
    Q7_NS::PWLocation getLocation() const override { return m_location; }
    void setLocation(const Q7_NS::PWLocation& location) override { m_location = location; }
    std::unique_ptr<Q7_NS::LE_IF> createLE() override;
    void joinedHierarchy() override;
    void persist(Q7_NS::Archiver_IF& archiver) const override;

    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
    Q7_NS::PWLocation m_location;
};

/// A layer's element root that owns its elements in order and writes them in order.
class FakeLayerElementRoot : public Q7_NS::LayerElementRoot_IF {
public:
    Q7_NS::DE_IF* asDE() override { return token<Q7_NS::DE_IF>(this); }
    void appendElement(std::unique_ptr<Q7_NS::LETwinElement_IF> element) override;
    void persistChildren(Q7_NS::Archiver_IF& archiver) const override;

    std::vector<std::unique_ptr<Q7_NS::LETwinElement_IF>> elements;
};

/// A factory of FakeLayerElementRoot for workspaces.
Q7_NS::LayerElementRootFactory fakeLayerRoots();

/// A page manager holding workspaces; an index outside them is the spread sequence's
/// Q7RangeError.
class FakePageManager : public Q7_NS::PageManagerSpreads_IF {
public:
    /// Appends a spread (a token) with a workspace of that many layers.
    Q7_NS::Workspace& addSpread(std::size_t layerCount);
    Q7_NS::Workspace& getSpreadWorkspace(long index) override;

private:
    Q7_NS::ArraySequence<Q7_NS::Workspace*, Q7_NS::PtrCollectionManagerPolicy> m_workspaces;
};

} // namespace pw_test
