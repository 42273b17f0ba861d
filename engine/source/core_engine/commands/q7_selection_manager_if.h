#pragma once

#include <cstddef>
#include <vector>

namespace Q7_NS {

class FlowCursor;
class LE_IF;

/// The selection of a presentation context as the commands use it: graphics of the current
/// spread in stacking order, and a text selection (a caret or a range of one flow) with its
/// mode. Each change tells the selection's owner only when asked to (notify), so that several
/// silent changes can be announced once.
class SelectionManager_IF {
public:
    /// How a text range was made: 1 by characters, 2 by words, 5 by whole paragraphs.
    enum TextSelectionMode : int { kCaretMode = 0, kCharacterMode = 1, kWordMode = 2, kParagraphMode = 5 };

    virtual ~SelectionManager_IF() = default;

    /// The selected layout graphics, back-most first.
    virtual std::vector<LE_IF*> getSelectedGraphics() const = 0;
    virtual std::size_t numSelectedGraphics() const = 0;
    /// Adds the graphic in stacking order, before the first selected one above it.
    virtual void addGraphic(LE_IF* graphic, bool notify) = 0;
    /// Empties the graphic selection; notifies only when asked and it was not empty.
    virtual void clearGraphicSelection(bool notify) = 0;
    /// The graphic selection, then the text selection.
    virtual void clearSelection(bool notify) = 0;
    virtual void clearTextSelection(bool notify) = 0;
    /// Whether a selected graphic is a group.
    virtual bool containsGroup() const = 0;

    /// The first cursor of the text selection (the caret when collapsed); null without one.
    virtual const FlowCursor* getTextCursor() const = 0;
    /// The active end of a range (the cursor given second); null for a caret or without a
    /// text selection.
    virtual const FlowCursor* getSecondTextCursor() const { return nullptr; }
    virtual int getTextSelectionMode() const = 0;
    /// A range between two cursors on one flow (equal cursors too), with its mode.
    virtual void setTextRangeSelection(const FlowCursor& first, const FlowCursor& second, bool notify, int mode) = 0;
    /// A caret at the cursor.
    virtual void setTextSelection(const FlowCursor& cursor, bool notify) = 0;
    /// A range of no items at the cursor, with its mode: unlike a caret it still has two ends,
    /// which the range commands extend from.
    virtual void setEmptyTextRange(const FlowCursor& cursor, bool notify, int mode) = 0;
};

} // namespace Q7_NS
