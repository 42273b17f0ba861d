/*
 * Remembers a layout node as child positions rather than as a pointer that undo could leave stale.
 * Recording climbs from the node to the top of its tree; resolving looks the spread up afresh and
 * descends the same positions from its workspace root. A path must therefore be recorded before it
 * can be resolved.
 */
#include "core_engine/layout/q7_le_node_path.h"

#include "core_engine/foundation/q7_exception.h"
#include "core_engine/layout/q7_composite_utils.h"
#include "core_engine/layout/q7_layout_roots.h"
#include "core_engine/layout/q7_workspace.h"

#include <memory>
#include <stdexcept>

namespace Q7_NS {

LENodePath::LENodePath(PageManagerSpreads_IF& pageManager, long spreadIndex)
    : m_pageManager(&pageManager), m_spreadIndex(spreadIndex)
{
}

void LENodePath::refreshSpread()
{
    Workspace& workspace = m_pageManager->getSpreadWorkspace(m_spreadIndex);
    m_spread = workspace.getSpread();
    m_root = &workspace.getRoot();
}

void LENodePath::resolve()
{
    refreshSpread();
    // refreshSpread must run first, since the descent starts at the root it stores. If nodeAt
    // throws, m_node and m_element keep their former values.
    m_node = nodeAt(*m_root, 0);
    m_element = m_node->getDE();
}

void LENodePath::record()
{
    if (!m_node)
        throw Q7ProgramError("LENodePath", "record()", "no node to record");
    refreshSpread();
    m_element = m_node->getDE();
    m_path.clear();
    // The climb meets the innermost position first, so push_front leaves the outermost in front.
    // The top node adds no entry; recording it gives an empty path.
    for (LE_IF* node = m_node; node->hasParent(); node = node->getParent())
        m_path.push_front(CompositeUtils::getChildIndex(*node));
}

LE_IF* LENodePath::nodeAt(LE_IF& start, std::size_t from) const
{
    // Callers have always relied on an empty path failing as the deque's own range check does.
    if (from >= m_path.size())
        throw std::out_of_range("deque::_M_range_check");
    LE_IF* current = &start;
    for (std::size_t entry = from; entry < m_path.size(); ++entry) {
        const long position = m_path[entry];
        std::unique_ptr<IterRWI_IF<LE_IF*>> it = current->getChildIterator();
        // Position 2 takes two steps to the third child; with only two children the iterator ends
        // and the range error follows.
        for (long step = 0; step < position && !it->isAtEnd(); ++step)
            it->next();
        // The tree may have lost children since the path was recorded.
        if (position < 0 || it->isAtEnd())
            throw Q7RangeError("LENodePath", "nodeAt()", rangeErrorText(position, current->getChildCount()));
        current = it->current();
        if (!current)
            throw Q7ProgramError("LENodePath", "nodeAt()", "no node at a recorded position");
    }
    return current;
}

} // namespace Q7_NS
