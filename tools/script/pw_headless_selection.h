#pragma once

// The driver's selection while no selection manager exists: graphics kept in stacking order,
// each watched so that a graphic leaving the tree (or destroyed) leaves the selection with it.

#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/text/q7_flow_cursor.h"

#include <optional>
#include <utility>
#include <vector>

namespace pw_tools {

/// A selection without a window: graphics of one spread in stacking order and a text selection.
class HeadlessSelection : public Q7_NS::SelectionManager_IF, public Q7_NS::DEObserverImpl {
public:
    HeadlessSelection() = default;
    HeadlessSelection(const HeadlessSelection&) = delete;
    HeadlessSelection& operator=(const HeadlessSelection&) = delete;
    ~HeadlessSelection() override = default;

    std::vector<Q7_NS::LE_IF*> getSelectedGraphics() const override;
    std::size_t numSelectedGraphics() const override { return m_graphics.size(); }
    void addGraphic(Q7_NS::LE_IF* graphic, bool notify) override;
    void clearGraphicSelection(bool notify) override;
    void clearSelection(bool notify) override;
    void clearTextSelection(bool notify) override;
    bool containsGroup() const override;
    const Q7_NS::FlowCursor* getTextCursor() const override { return m_first ? &*m_first : nullptr; }
    int getTextSelectionMode() const override { return m_mode; }
    void setTextRangeSelection(const Q7_NS::FlowCursor& first, const Q7_NS::FlowCursor& second, bool notify,
                               int mode) override;
    void setTextSelection(const Q7_NS::FlowCursor& cursor, bool notify) override;

    /// The active end of a text range; null for a caret or without a text selection.
    const Q7_NS::FlowCursor* getSecondCursor() const { return m_second ? &*m_second : nullptr; }

    /// The selected elements, back-most first.
    std::vector<Q7_NS::DE_IF*> selectedElements() const;

    void forgetSubject(Q7_NS::DE_IF* element) override;
    void receiveLeavingHierarchy(Q7_NS::DE_IF* element) override;

private:
    void drop(Q7_NS::DE_IF* element);

    /// Each selected element with its layout node.
    std::vector<std::pair<Q7_NS::DE_IF*, Q7_NS::LE_IF*>> m_graphics;
    std::optional<Q7_NS::FlowCursor> m_first;
    std::optional<Q7_NS::FlowCursor> m_second;
    int m_mode = kCaretMode;
};

} // namespace pw_tools
