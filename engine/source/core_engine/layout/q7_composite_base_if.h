#pragma once

#include "core_engine/foundation/q7_iterators.h"

#include <cstddef>
#include <memory>

namespace Q7_NS {

/// The tree operations shared by the layout tree (LE_IF) and the document-element tree
/// (DE_IF), so that functions written against it (CompositeUtils) work on both.
///
/// A composite node owns its children: appending or inserting hands the child over, and
/// deleting the node deletes them. A child keeps a plain pointer to its parent. Leaves reject
/// the operations that would give them children.
template <class T>
class CompositeBase_IF {
public:
    virtual ~CompositeBase_IF() = default;

    /// A new node of the same kind with the same location and deep copies of the children,
    /// with no parent.
    virtual std::unique_ptr<T> clone() const = 0;

    virtual const T* getParent() const = 0;
    virtual T* getParent() = 0;
    /// Stores the pointer and does nothing else; the composite operations call it on the child.
    virtual void setParent(T* parent) = 0;

    /// Adds the child at the end of the list (the front of the stacking order), takes it over
    /// and sets its parent to this node.
    virtual void appendChild(T* child) = 0;
    /// Inserts the child before the iterator's current position (the iterator then rests on
    /// it), takes it over and sets its parent.
    virtual void insertChild(IterRWI_IF<T*>& position, T* child) = 0;
    /// Removes every entry of the child and clears its parent; the child is not deleted and
    /// belongs to the caller. Returns whether it was a child.
    virtual bool detachChild(T* child) = 0;
    /// Empties the list without deleting or re-parenting the children.
    virtual void detachAllChildren() = 0;
    /// detachChild, then deletes the child when it was there; returns detachChild's answer.
    virtual bool deleteChild(T* child) = 0;
    virtual void deleteAllChildren() = 0;

    virtual bool hasChild(const T* child) const = 0;
    virtual bool isComposite() const = 0;
    virtual bool hasChildren() const = 0;
    virtual bool hasParent() const = 0;
    virtual std::size_t getChildCount() const = 0;

    /// Iterators over the children, at the first child. Removing through the read-write
    /// iterator deletes the removed child.
    virtual std::unique_ptr<IterRWI_IF<T*>> getChildIterator() = 0;
    virtual std::unique_ptr<IterRO_IF<T*>> getChildIteratorRO() const = 0;

    /// Callers ask only nodes that have children.
    virtual const T* getFirstChild() const = 0;
    virtual T* getFirstChild() = 0;
    virtual const T* getLastChild() const = 0;
    virtual T* getLastChild() = 0;
};

} // namespace Q7_NS
