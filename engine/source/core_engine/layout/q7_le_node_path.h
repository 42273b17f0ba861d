#pragma once

#include "core_engine/layout/q7_layout_document_if.h"
#include "core_engine/layout/q7_le_if.h"

#include <deque>

namespace Q7_NS {

class LEWorkspaceRoot;

/// Finds a layout node again after other commands have run (undo and redo recreate and
/// reorder nodes): the page manager, the spread index and the child positions from the
/// spread's workspace root down to the node, outermost first. The path counts positions, so
/// after siblings were reordered it resolves to whichever node now holds the position.
class LENodePath {
public:
    /// The page manager is not owned and must outlive the path.
    LENodePath(PageManagerSpreads_IF& pageManager, long spreadIndex);

    /// The node to record next; not owned.
    void setNode(LE_IF* node) { m_node = node; }
    LE_IF* getNode() const { return m_node; }
    DE_IF* getElement() const { return m_element; }
    Spread* getSpread() const { return m_spread; }
    LEWorkspaceRoot* getRoot() const { return m_root; }
    const std::deque<long>& getPath() const { return m_path; }
    long getSpreadIndex() const { return m_spreadIndex; }

    /// Looks the spread up again and walks the path down from its workspace root, setting the
    /// node and its element. Q7RangeError for a spread index that names no spread;
    /// std::out_of_range for an empty path; Q7RangeError when a recorded position lies
    /// beyond the children the tree now has.
    void resolve();
    /// Records the current node's position: the spread is looked up again, the element taken
    /// from the node, and the path rebuilt from the node up to the top of its tree.
    /// Q7ProgramError when no node is set.
    void record();
    /// Walks down from `start` through the path entries from position `from` to the end and
    /// returns the last node reached; the errors of resolve.
    LE_IF* nodeAt(LE_IF& start, std::size_t from) const;

private:
    void refreshSpread();

    PageManagerSpreads_IF* m_pageManager;
    long m_spreadIndex;
    Spread* m_spread = nullptr;
    LEWorkspaceRoot* m_root = nullptr;
    LE_IF* m_node = nullptr;
    DE_IF* m_element = nullptr;
    std::deque<long> m_path;
};

} // namespace Q7_NS
