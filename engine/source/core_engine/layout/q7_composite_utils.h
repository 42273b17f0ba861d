#pragma once

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_composite_base_if.h"
#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_le_if.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Q7_NS {

/// Position and stacking order of a node among its siblings, for either tree (LE_IF or DE_IF):
/// the graphic order commands apply each operation to an element and to its layout twin so
/// that both lists keep the same order. A node without a parent is a Q7ProgramError
/// ("CompositeUtils", operation, "Child has no parent").
class CompositeUtils {
public:
    CompositeUtils() = delete;

    /// The number of siblings before the node; the child count when the parent does not list it.
    template <class T>
    static long getChildIndex(const CompositeBase_IF<T>& node)
    {
        const T* parent = node.getParent();
        if (!parent)
            throw Q7ProgramError("CompositeUtils", "getChildIndex()", "Child has no parent");
        long index = 0;
        for (std::unique_ptr<IterRO_IF<T*>> it = parent->getChildIteratorRO(); !it->isAtEnd(); it->next()) {
            if (it->current() == static_cast<const T*>(&node))
                return index;
            ++index;
        }
        return index;
    }

    /// Moves the node to the end of its parent's list, the front of the stacking order.
    template <class T>
    static void bringChildToFront(CompositeBase_IF<T>& node)
    {
        T* parent = node.getParent();
        if (!parent)
            throw Q7ProgramError("CompositeUtils", "bringChildToFront()", "Child has no parent");
        parent->appendChild(takeChild(*parent, static_cast<T*>(&node)));
    }

    /// Moves the node to the start of its parent's list, the back of the stacking order.
    template <class T>
    static void sendChildToBack(CompositeBase_IF<T>& node)
    {
        T* parent = node.getParent();
        if (!parent)
            throw Q7ProgramError("CompositeUtils", "sendChildToBack()", "Child has no parent");
        std::unique_ptr<T> child = takeChild(*parent, static_cast<T*>(&node));
        std::unique_ptr<IterRWI_IF<T*>> first = parent->getChildIterator();
        parent->insertChild(*first, std::move(child));
    }

private:
    /// Detaches the child and hands over its owner; a detached layout node belongs to the
    /// caller, though its tree's detachChild only says whether it was there.
    template <class T>
    static std::unique_ptr<T> takeChild(T& parent, T* child)
    {
        if constexpr (std::is_same_v<decltype(parent.detachChild(child)), bool>) {
            parent.detachChild(child);
            return std::unique_ptr<T>(child);
        } else {
            return parent.detachChild(child);
        }
    }
};

/// The node itself when it supports the interface id, else its first ancestor that does;
/// null when none does (or for a null node).
const LE_IF* findAncestorSupporting(const LE_IF* node, int id);
LE_IF* findAncestorSupporting(LE_IF* node, int id);
/// The graphic node (interface 20) holding the node, the node itself included, or null.
LE_IF* findEnclosingGraphic(LE_IF* node);
/// The runaround tracker of the spread whose workspace root holds the node, or null.
RunaroundTracker* runaroundTrackerOf(LE_IF* node);

/// The child of the layout parent at the position the element holds among its own siblings:
/// the element's twin while the two lists are in step. Null when the layout parent has fewer
/// children than that.
template <class T>
LE_IF* graphicUnderIndex(const CompositeBase_IF<T>& element, LE_IF& layoutParent)
{
    const long index = CompositeUtils::getChildIndex(element);
    std::unique_ptr<IterRWI_IF<LE_IF*>> it = layoutParent.getChildIterator();
    for (long step = 0; step < index && !it->isAtEnd(); ++step)
        it->next();
    return it->isAtEnd() ? nullptr : it->current();
}

} // namespace Q7_NS
