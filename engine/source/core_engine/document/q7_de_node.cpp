/*
 * Moves ownership of elements in and out of the tree: children are stored as raw pointers in a
 * list but arrive and leave as unique_ptr. Attaching sets the parent pointer once the list has
 * taken the child, and detaching a single child undoes both. The remaining functions walk the same
 * links, downwards to copy or write the children and upwards to turn a local location into a
 * spread one.
 */
#include "core_engine/document/q7_de_node.h"

#include "core_engine/foundation/q7_archiver.h"
#include "core_engine/foundation/q7_exception.h"
#include "core_engine/foundation/q7_number.h"

#include <algorithm>
#include <exception>

namespace Q7_NS {

DENodeBase::~DENodeBase()
{
    DEChildList children = std::move(m_children);
    for (DE_IF* child : children)
        delete child;
}

void DENodeBase::appendChild(std::unique_ptr<DE_IF> child)
{
    if (!child)
        throw Q7ProgramError("CompositeContextNode", "appendChild", "null child");
    try {
        // Uses get(), not release(): ownership is given up only once the list holds the pointer.
        m_children.push_back(child.get());
    } catch (const std::exception& e) {
        throw Q7Exception("CompositeContextNode", "appendChild", e.what());
    }
    child.release()->setParent(this);
}

void DENodeBase::insertChild(IterRWI_IF<DE_IF*>& position, std::unique_ptr<DE_IF> child)
{
    if (!child)
        throw Q7ProgramError("CompositeContextNode", "insertChild", "null child");
    // The iterator does the insertion, so it has to walk this node's own list; with another node's
    // iterator the child would land there while its parent points here.
    position.insert(child.get());
    child.release()->setParent(this);
}

std::unique_ptr<DE_IF> DENodeBase::detachChild(DE_IF* child)
{
    if (!child || !hasChild(child))
        return nullptr;
    // No equal entry may stay behind: the pointer is about to get a new owner, and the destructor
    // would delete a leftover a second time.
    m_children.remove(child);
    child->setParent(nullptr);
    return std::unique_ptr<DE_IF>(child);
}

DetachedElements DENodeBase::detachAllChildren()
{
    DetachedElements detached;
    // Reserving first puts the only allocation before any child changes hands, so a failure leaves
    // the list owning everything.
    detached.reserve(m_children.size());
    for (DE_IF* child : m_children)
        if (child)
            detached.emplace_back(child);
    m_children.clear();
    return detached;
}

bool DENodeBase::deleteChild(DE_IF* child)
{
    return detachChild(child) != nullptr;
}

void DENodeBase::deleteAllChildren()
{
    DEChildList children = std::move(m_children);
    // A moved-from list is valid but not guaranteed empty, hence the explicit clear before any
    // child's destructor runs.
    m_children.clear();
    for (DE_IF* child : children)
        delete child;
}

bool DENodeBase::hasChild(const DE_IF* child) const
{
    return std::find(m_children.begin(), m_children.end(), child) != m_children.end();
}

std::unique_ptr<IterRWI_IF<DE_IF*>> DENodeBase::getChildIterator()
{
    return std::make_unique<IterRWIStdContainerAdapter<DEChildList, RemovalPolicyForPtr<DE_IF*>>>(m_children);
}

std::unique_ptr<IterRO_IF<DE_IF*>> DENodeBase::getChildIteratorRO() const
{
    return std::make_unique<IterROStdContainerAdapter<DEChildList>>(m_children);
}

void DENodeBase::cloneChildrenFrom(const DENodeBase& source)
{
    for (const DE_IF* child : source.m_children)
        if (child)
            appendChild(child->clone());
}

void DENodeBase::notify(void (DEObserver_IF::*operation)(DE_IF*))
{
    notifyObservers([this, operation](DEObserver_IF& observer) { (observer.*operation)(this); });
}

void DENodeBase::writeChildren(Archiver_IF& archiver) const
{
    for (const DE_IF* child : m_children)
        if (child)
            child->asPersist().persist(archiver);
}

void addLocationAttributes(PlainAttributes& attributes, const PWLocation& location)
{
    attributes.addDouble("x", location.position.x);
    attributes.addDouble("y", location.position.y);
    attributes.addDouble("angle", location.orientation.angle);
}

PWLocation readLocationAttributes(const AttributeList& attributes)
{
    PWLocation location;
    for (const Attribute& attribute : attributes) {
        if (attribute.first == "x")
            location.position.x = parseSingle(attribute.second);
        else if (attribute.first == "y")
            location.position.y = parseSingle(attribute.second);
        else if (attribute.first == "angle")
            location.orientation.angle = parseSingle(attribute.second);
    }
    return location;
}

Group_IF* asGroup(DE_IF& element)
{
    return element.isGroup() ? dynamic_cast<Group_IF*>(element.getInterface(kGroupInterface)) : nullptr;
}

const Group_IF* asGroup(const DE_IF& element)
{
    return element.isGroup() ? dynamic_cast<const Group_IF*>(element.getInterface(kGroupInterface)) : nullptr;
}

void deLocationToGlobal(const DE_IF* element, PWLocation& location)
{
    // Goes from the element outwards, because each frame is given in its parent's. Without
    // rotation, (1, 2) in an element at (10, 20) whose parent is at (100, 0) becomes (11, 22),
    // then (111, 22). A null element leaves the location unchanged.
    for (const DE_IF* node = element; node; node = node->getParent()) {
        const PWLocation frame = node->getLocation();
        location.position = frame.apply(location.position);
        location.orientation.angle += frame.orientation.angle;
    }
}

const GraphicStyle& defaultGraphicStyle()
{
    static const GraphicStyle style;
    return style;
}

} // namespace Q7_NS
