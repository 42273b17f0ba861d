#pragma once

// The driver's selection: the engine's selection manager without a window, with what a window
// would otherwise take care of. A graphic leaving the tree (or destroyed) leaves the selection
// with it, and the text selection is forgotten whenever a command runs, is undone or redone,
// since the command may have laid its flow out anew or deleted it.

#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/document/q7_document.h"
#include "core_engine/selection/q7_selection_manager.h"
#include "core_engine/selection/q7_text_selection.h"
#include "core_engine/selection/q7_text_style_accessor.h"

#include <map>
#include <vector>

namespace pw_tools {

/// A selection without a window: graphics of one spread in stacking order and a text selection,
/// with the text selection's style summary. Graphics that leave the document leave it too (the
/// selection manager watches them).
class HeadlessSelection : public Q7_NS::SelectionManager_IF,
                          private Q7_NS::SelectionNotification_IF {
public:
    HeadlessSelection();
    HeadlessSelection(const HeadlessSelection&) = delete;
    HeadlessSelection& operator=(const HeadlessSelection&) = delete;
    ~HeadlessSelection() override;

    /// Forgets the text selection after every command the document runs, undoes or redoes.
    void watch(Q7_NS::Document& document);

    std::vector<Q7_NS::LE_IF*> getSelectedGraphics() const override { return m_manager.getSelectedGraphics(); }
    std::size_t numSelectedGraphics() const override { return m_manager.numSelectedGraphics(); }
    void addGraphic(Q7_NS::LE_IF* graphic, bool notify) override { m_manager.addGraphic(graphic, notify); }
    void clearGraphicSelection(bool notify) override { m_manager.clearGraphicSelection(notify); }
    void clearSelection(bool notify) override;
    void clearTextSelection(bool notify) override { m_manager.clearTextSelection(notify); }
    bool containsGroup() const override { return m_manager.containsGroup(); }
    const Q7_NS::FlowCursor* getTextCursor() const override { return m_manager.getTextCursor(); }
    const Q7_NS::FlowCursor* getSecondTextCursor() const override { return m_manager.getSecondTextCursor(); }
    int getTextSelectionMode() const override { return m_manager.getTextSelectionMode(); }
    void setTextRangeSelection(const Q7_NS::FlowCursor& first, const Q7_NS::FlowCursor& second, bool notify,
                               int mode) override
    {
        m_manager.setTextRangeSelection(first, second, notify, mode);
    }
    void setTextSelection(const Q7_NS::FlowCursor& cursor, bool notify) override
    {
        m_manager.setTextSelection(cursor, notify);
    }
    void setEmptyTextRange(const Q7_NS::FlowCursor& cursor, bool notify, int mode) override
    {
        m_manager.setEmptyTextRange(cursor, notify, mode);
    }

    const Q7_NS::SelectionManager& manager() const { return m_manager; }
    /// The active end of a text range; null for a caret or without a text selection.
    const Q7_NS::FlowCursor* getSecondCursor() const
    {
        const Q7_NS::TextSelection* text = m_manager.getTextSelection();
        return text != nullptr ? text->getSecondCursor() : nullptr;
    }

    /// The selected elements, back-most first.
    std::vector<Q7_NS::DE_IF*> selectedElements() const { return m_manager.getSelectedDENodes(); }
    /// The style summary of the text selection as it is now.
    const Q7_NS::TextStyleAccessor& textSummary();

private:
    /// Forgets the text selection when the document reports a command, unless the command left
    /// it on items that are still in one of the document's flows (a text command's caret).
    class DocumentWatch : public Q7_NS::DocumentObserverImpl {
    public:
        explicit DocumentWatch(Q7_NS::SelectionManager& manager) : m_manager(manager) {}
        void receiveDocumentCommandDone(Q7_NS::Document& document) override { check(document); }
        void receiveDocumentCommandUndone(Q7_NS::Document& document) override { check(document); }
        void check(Q7_NS::Document& document);

    private:
        Q7_NS::SelectionManager& m_manager;
    };

    void textSelectionChanged() override {}
    void graphicSelectionChanged() override {}

    Q7_NS::SelectionManager m_manager;
    Q7_NS::TextStyleAccessor m_summary;
    DocumentWatch m_watch;
};

} // namespace pw_tools
