/*
 * Implements the wrapper by sending each operation through wrapped(), which checks that a node is
 * there and hands it out. Parent, children, location and cached state thus stay in the wrapped
 * node, and the wrapper adds only ownership. Once a call is forwarded, the wrapped node runs with
 * itself as the object, so calls it makes on itself do not come back to a decorator's overrides. A
 * subclass must override each entry point whose result it wants to change.
 */
#pragma once

// The member definitions of LE_IFWrapperT, for the sources that instantiate it: layout for
// LE_IF, and the folders whose wrappers expose an extension of LE_IF.

#include "core_engine/layout/q7_le_wrapper.h"

#include "core_engine/foundation/q7_exception.h"

#include <utility>

namespace Q7_NS {

// A null node is accepted here; the error comes with the first forwarded call.
template <class I>
LE_IFWrapperT<I>::LE_IFWrapperT(std::unique_ptr<LE_IF> wrapped) : m_wrapped(std::move(wrapped)) {}

template <class I>
LE_IFWrapperT<I>::~LE_IFWrapperT() = default;

// Const, yet it returns a mutable node, because a const unique_ptr does not make its pointee
// const. This lets const and non-const forwarders share one check.
template <class I>
LE_IF& LE_IFWrapperT<I>::wrapped() const
{
    if (!m_wrapped)
        throw Q7ProgramError("LE_IFWrapper", "wrapped()", "no wrapped node");
    return *m_wrapped;
}

template <class I>
std::unique_ptr<LE_IF> LE_IFWrapperT<I>::clone() const { return wrapped().clone(); }

// As wrapped() yields a non-const reference, this const version calls the wrapped node's non-const
// overload. The same holds for the other const and non-const pairs below.
template <class I>
const LE_IF* LE_IFWrapperT<I>::getParent() const { return wrapped().getParent(); }
template <class I>
LE_IF* LE_IFWrapperT<I>::getParent() { return wrapped().getParent(); }
template <class I>
void LE_IFWrapperT<I>::setParent(LE_IF* parent) { wrapped().setParent(parent); }
// The wrapped node receives the child, so by the LE_IF contract the child's parent is the wrapped
// node and not the wrapper. If wrapped() throws, the child is deleted as the parameter is
// destroyed.
template <class I>
void LE_IFWrapperT<I>::appendChild(std::unique_ptr<LE_IF> child) { wrapped().appendChild(std::move(child)); }
// The iterator must come from this node's getChildIterator, which walks the wrapped node's list,
// the same list the insertion changes.
template <class I>
void LE_IFWrapperT<I>::insertChild(IterRWI_IF<LE_IF*>& position, std::unique_ptr<LE_IF> child)
{
    wrapped().insertChild(position, std::move(child));
}
template <class I>
bool LE_IFWrapperT<I>::detachChild(LE_IF* child) { return wrapped().detachChild(child); }
template <class I>
void LE_IFWrapperT<I>::detachAllChildren() { wrapped().detachAllChildren(); }
template <class I>
bool LE_IFWrapperT<I>::deleteChild(LE_IF* child) { return wrapped().deleteChild(child); }
template <class I>
void LE_IFWrapperT<I>::deleteAllChildren() { wrapped().deleteAllChildren(); }
template <class I>
bool LE_IFWrapperT<I>::hasChild(const LE_IF* child) const { return wrapped().hasChild(child); }
template <class I>
bool LE_IFWrapperT<I>::isComposite() const { return wrapped().isComposite(); }
template <class I>
bool LE_IFWrapperT<I>::hasChildren() const { return wrapped().hasChildren(); }
template <class I>
bool LE_IFWrapperT<I>::hasParent() const { return wrapped().hasParent(); }
template <class I>
std::size_t LE_IFWrapperT<I>::getChildCount() const { return wrapped().getChildCount(); }
template <class I>
std::unique_ptr<IterRWI_IF<LE_IF*>> LE_IFWrapperT<I>::getChildIterator() { return wrapped().getChildIterator(); }
template <class I>
std::unique_ptr<IterRO_IF<LE_IF*>> LE_IFWrapperT<I>::getChildIteratorRO() const
{
    return wrapped().getChildIteratorRO();
}
template <class I>
const LE_IF* LE_IFWrapperT<I>::getFirstChild() const { return wrapped().getFirstChild(); }
template <class I>
LE_IF* LE_IFWrapperT<I>::getFirstChild() { return wrapped().getFirstChild(); }
template <class I>
const LE_IF* LE_IFWrapperT<I>::getLastChild() const { return wrapped().getLastChild(); }
template <class I>
LE_IF* LE_IFWrapperT<I>::getLastChild() { return wrapped().getLastChild(); }

template <class I>
std::string LE_IFWrapperT<I>::getDebugName() const { return wrapped().getDebugName(); }
template <class I>
bool LE_IFWrapperT<I>::supports(int id) const { return wrapped().supports(id); }
// The pointer returned belongs to the wrapped node, so calls made through that interface bypass
// the decorator.
template <class I>
const ObjectInterface_IF* LE_IFWrapperT<I>::getInterface(int id) const { return wrapped().getInterface(id); }
template <class I>
ObjectInterface_IF* LE_IFWrapperT<I>::getInterface(int id) { return wrapped().getInterface(id); }
template <class I>
int LE_IFWrapperT<I>::getObjectID() const { return wrapped().getObjectID(); }

template <class I>
void LE_IFWrapperT<I>::update() { wrapped().update(); }
template <class I>
void LE_IFWrapperT<I>::finishUpdate() { wrapped().finishUpdate(); }

// Children are portrayed from inside the wrapped node, and any culling there consults its own
// bounds. A decorator that draws beyond them must override this as well as the bounds methods.
template <class I>
void LE_IFWrapperT<I>::portray(StyledView_IF& view, const PWLocation& parentLocation, const PortrayContext& context,
                           bool cull)
{
    wrapped().portray(view, parentLocation, context, cull);
}

template <class I>
PWBounds LE_IFWrapperT<I>::getBounds() const { return wrapped().getBounds(); }
template <class I>
PWBounds LE_IFWrapperT<I>::getStyledBounds() const { return wrapped().getStyledBounds(); }
template <class I>
PWBounds LE_IFWrapperT<I>::getRenderBounds(PWView_IF& view) const { return wrapped().getRenderBounds(view); }

// The tolerance goes on by reference, so a change made by the wrapped node reaches the caller. A
// wrapped node that reports itself hands the visitor its own address, not the wrapper's.
template <class I>
bool LE_IFWrapperT<I>::hit(PWView_IF& view, const PWPosition& point, double& tolerance, LEVisitor_IF* visitor,
                       bool suppressVisit)
{
    return wrapped().hit(view, point, tolerance, visitor, suppressVisit);
}

template <class I>
bool LE_IFWrapperT<I>::hasDE() const { return wrapped().hasDE(); }
template <class I>
const DE_IF* LE_IFWrapperT<I>::getDE() const { return wrapped().getDE(); }
template <class I>
DE_IF* LE_IFWrapperT<I>::getDE() { return wrapped().getDE(); }
template <class I>
const LE_IF* LE_IFWrapperT<I>::getDEOwner() const { return wrapped().getDEOwner(); }
template <class I>
LE_IF* LE_IFWrapperT<I>::getDEOwner() { return wrapped().getDEOwner(); }
template <class I>
bool LE_IFWrapperT<I>::isGroup() const { return wrapped().isGroup(); }
template <class I>
bool LE_IFWrapperT<I>::isInGroup() const { return wrapped().isInGroup(); }
template <class I>
const LE_IF* LE_IFWrapperT<I>::getOutermostGroup() const { return wrapped().getOutermostGroup(); }
template <class I>
LE_IF* LE_IFWrapperT<I>::getOutermostGroup() { return wrapped().getOutermostGroup(); }
// The location is stored once, in the wrapped node. With the wrapped node at (3, 4), a climb that
// starts at the wrapper reads (3, 4) and moves straight to the wrapper's parent, so the offset is
// not applied twice.
template <class I>
void LE_IFWrapperT<I>::setLocation(const PWLocation& location) { wrapped().setLocation(location); }
template <class I>
PWLocation LE_IFWrapperT<I>::getLocation() const { return wrapped().getLocation(); }
// The reported node is passed on as given, and a null area stays null, so its meaning of styled
// bounds is kept.
template <class I>
void LE_IFWrapperT<I>::recordChange(const LE_IF* node, const PWBounds* area) { wrapped().recordChange(node, area); }
template <class I>
PWPathDef LE_IFWrapperT<I>::getOutline() const { return wrapped().getOutline(); }
// A subclass that caches bounds of its own must override this, clear them and still forward, or
// the caches behind the wrapped node stay outdated.
template <class I>
void LE_IFWrapperT<I>::invalidateBounds() { wrapped().invalidateBounds(); }

} // namespace Q7_NS
