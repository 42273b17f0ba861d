#pragma once

#include "core_engine/commands/q7_selection_manager_if.h"
#include "core_engine/document/q7_de_if.h"
#include "core_engine/foundation/q7_value_types.h"
#include "core_engine/selection/q7_text_selection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Q7_NS {

class DE_IF;
class Flow;

/// How a selection manager tells its owner what changed.
class SelectionNotification_IF {
public:
    virtual ~SelectionNotification_IF() = default;
    /// The text selection, its mode or its highlight changed.
    virtual void textSelectionChanged() = 0;
    /// The set of selected graphics changed.
    virtual void graphicSelectionChanged() = 0;
};

/// What one document window has selected: layout graphics in stacking order, and at most one
/// text selection (a caret or a range in one flow) with the flow containers drawing the range
/// highlighted. It changes no document data.
class SelectionManager final : public SelectionManager_IF {
public:
    /// The sink (not owned) hears every notification asked for.
    explicit SelectionManager(SelectionNotification_IF& sink);
    SelectionManager(const SelectionManager&) = delete;
    SelectionManager& operator=(const SelectionManager&) = delete;
    /// Frees the text selection; the containers keep whatever highlight they draw.
    ~SelectionManager() override;

    // ---- graphics ----
    std::vector<LE_IF*> getSelectedGraphics() const override { return m_graphics; }
    /// The same list without a copy.
    const std::vector<LE_IF*>& selectedGraphics() const { return m_graphics; }
    std::size_t numSelectedGraphics() const override { return m_graphics.size(); }
    /// Puts the graphic in stacking order and always notifies; a graphic already selected is
    /// not added again. Q7ProgramError, changing nothing, for a graphic without a parent.
    void addGraphic(LE_IF* graphic, bool notify) override;
    /// Inserts before the first selected graphic stacked above it, without notifying.
    void insertGraphicInStackingOrder(LE_IF* graphic);
    /// Takes the graphic out when selected; notifies when asked, selected or not.
    void removeGraphic(LE_IF* graphic, bool notify);
    void clearGraphicSelection(bool notify) override;
    /// The graphics (notified first), then the text selection.
    void clearSelection(bool notify) override;
    bool containsGroup() const override;
    /// The document elements of the selected graphics, in selection order.
    std::vector<DE_IF*> getSelectedDENodes() const;
    /// The union of the selected graphics' shape bounds, or of their drawn outlines' bounds, in
    /// spread coordinates; invalid bounds when nothing is selected.
    PWBounds getGraphicSelectionBounds() const;
    PWBounds getSelectionOutlineBounds() const;

    // ---- text ----
    /// Frees the text selection and clears the highlight; notifies when there was one.
    void clearTextSelection(bool notify) override;
    /// Forgets the text selection without telling any flow container: for a caller that could
    /// not clear it before a command laid its flow out anew or deleted it. Notifies as
    /// clearTextSelection does.
    void forgetTextSelection(bool notify);
    /// A caret at the cursor; always notifies when asked.
    void setTextSelection(const FlowCursor& caret, bool notify) override;
    void setEmptyTextRange(const FlowCursor& cursor, bool notify, int mode) override;
    /// A range (a caret for equal cursors) and its highlight, then one notification when asked.
    /// Cursors of two flows are refused with a log line: the selection keeps its state.
    void setTextRangeSelection(const FlowCursor& cursor1, const FlowCursor& cursor2, bool notify,
                               int mode) override;
    /// The current range again with another mode; nothing without a range.
    void reselectTextRange(bool notify, int mode);
    /// Grows the range to whole paragraphs in paragraph mode; nothing without a range.
    void selectWholeParagraphs(bool notify);
    void notifyTextSelectionChanged();

    const TextSelection* getTextSelection() const { return m_textSelection.get(); }
    /// The first cursor of the text selection; null without one.
    const FlowCursor* getTextCursor() const override;
    const FlowCursor* getSecondTextCursor() const override
    {
        return m_textSelection ? m_textSelection->getSecondCursor() : nullptr;
    }
    int getTextSelectionMode() const override { return m_mode; }
    /// A text selection whose two cursors differ.
    bool hasTextRange() const { return m_textSelection && m_textSelection->isRange(); }
    bool rangeContainsParagraphEnd() const;
    bool rangeSpansParagraphs() const;
    bool rangeEndsWithParagraphEnd() const;
    /// The items from the range's start up to its end; 0 without a range.
    int64_t countTextRangeItems() const;

    /// The flow whose containers [first, end) of its active list were told to highlight; null
    /// and (-1, -1) without a highlight.
    const Flow* highlightedFlow() const { return m_highlightFlow; }
    long highlightBegin() const { return m_highlightBegin; }
    long highlightEnd() const { return m_highlightEnd; }

private:
    /// Hears the document elements behind the selected graphics (a group's through the graphics
    /// it holds): an element that leaves the document takes its layout node out of the
    /// selection before the node is freed, whichever window's command removed it.
    class ElementWatch : public DEObserverImpl {
    public:
        explicit ElementWatch(SelectionManager& owner) : m_owner(owner) {}
        void receiveLeavingHierarchy(DE_IF* element) override { m_owner.dropElement(element, false); }
        void forgetSubject(DE_IF* element) override
        {
            DEObserverImpl::forgetSubject(element);
            m_owner.dropElement(element, true);
        }

    private:
        SelectionManager& m_owner;
    };

    void watchGraphic(LE_IF* graphic);
    /// Stops hearing the graphic's elements; a dying element is not detached from.
    void unwatchGraphic(const LE_IF* graphic, const DE_IF* dying = nullptr);
    void unwatchAll();
    /// Takes every selected node of the element out, silently: the document is mid-change.
    void dropElement(DE_IF* element, bool dying);

    /// The stacking index of a selected graphic's node among its parent's children.
    long stackingIndexOf(const LE_IF& graphic);
    /// Re-reads every selected graphic's stacking index and keeps the list in that order.
    void refreshStackingIndices();
    void forgetStackingIndices();
    void dropTextSelection();
    /// Clears the highlight of the containers [first, end) of the highlighted flow that still
    /// exist; a relayout may have shortened the list since they were recorded.
    void clearHighlight(long first, long end);
    void forgetHighlight();
    void highlightRange(const FlowCursor& start, const FlowCursor& end, int highlightMode);

    SelectionNotification_IF* m_sink;
    std::vector<LE_IF*> m_graphics;
    /// Parallel to m_graphics: each one's stacking index when it was last read.
    std::vector<long> m_stackingIndices;
    std::unordered_set<const LE_IF*> m_selected;
    /// Children's indices of the parents met since the indices were last re-read, with the
    /// child count they were read at. Valid only within one run of silent additions: any
    /// notification, removal or clearing forgets them, so that a command run between two
    /// user actions never leaves a stale order behind.
    struct ParentIndices {
        std::size_t childCount = 0;
        std::unordered_map<const LE_IF*, long> indices;
    };
    std::unordered_map<const LE_IF*, ParentIndices> m_parentIndices;
    bool m_indicesFresh = false;

    std::unique_ptr<TextSelection> m_textSelection;
    int m_mode = kCaretMode;
    /// Indices, not positions, into the flow's active container list: the list is refilled by
    /// every relayout, and a later clear must never follow a position into a refilled list.
    Flow* m_highlightFlow = nullptr;
    long m_highlightBegin = -1;
    long m_highlightEnd = -1;

    ElementWatch m_watch{*this};
    /// The selected node that each heard element stands behind, and the elements heard for each
    /// selected node.
    std::unordered_multimap<const DE_IF*, LE_IF*> m_nodesOfElement;
    std::unordered_map<const LE_IF*, std::vector<DE_IF*>> m_elementsOfNode;
};

} // namespace Q7_NS
