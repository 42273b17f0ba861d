/*
 * Walks up the layout tree to the nearest node that supports an interface id, and answers two
 * questions with that walk: which graphic holds a node, and which runaround tracker belongs to its
 * spread.
 */
#include "core_engine/layout/q7_composite_utils.h"

#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_object_id_if.h"

namespace Q7_NS {

const LE_IF* findAncestorSupporting(const LE_IF* node, int id)
{
    for (const LE_IF* current = node; current; current = current->getParent()) {
        if (current->supports(id))
            return current;
    }
    return nullptr;
}

LE_IF* findAncestorSupporting(LE_IF* node, int id)
{
    // The cast selects the const overload; without it this function would call itself without end.
    return const_cast<LE_IF*>(findAncestorSupporting(static_cast<const LE_IF*>(node), id));
}

LE_IF* findEnclosingGraphic(LE_IF* node) { return findAncestorSupporting(node, kLEGraphicInterface); }

RunaroundTracker* runaroundTrackerOf(LE_IF* node)
{
    LE_IF* root = findAncestorSupporting(node, kWorkspaceLookupInterface);
    if (!root)
        return nullptr;
    WorkspaceLookup_IF* lookup = interfaceCast<WorkspaceLookup_IF>(*root, kWorkspaceLookupInterface);
    return lookup ? lookup->getRunaroundTracker() : nullptr;
}

} // namespace Q7_NS
