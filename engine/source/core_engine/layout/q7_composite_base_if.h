#pragma once

#include "core_engine/foundation/q7_iterators.h"

#include <cstddef>
#include <memory>

namespace Q7_NS {

/// The tree operations shared by the layout tree (LE_IF) and the document-element tree
/// (DE_IF), so that functions written against it (CompositeUtils) work on both.
///
/// A composite node owns its children and deleting it deletes them; a child keeps a plain
/// pointer to its parent. The operations that add and take away children are declared by each
/// tree, since the two hand children over differently: the element tree in owning pointers,
/// the layout tree in plain ones.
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
